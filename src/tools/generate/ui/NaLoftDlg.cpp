/*
 * Shows how many curves a loft has and turns button clicks into callbacks supplied by the owner;
 * it does no geometry itself. The owner pushes the count in through setCount and fills in finish,
 * next and previous, while the closed check passes from one use to the next through a static flag.
 */
#include "tools/generate/ui/NaLoftDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Returned by reference, so the constructor's read and accept's write reach the same flag.
bool& NaLoftDlg::rememberedClosed() {
    static bool closed = false;
    return closed;
}

NaLoftDlg::NaLoftDlg() : NaGenerateToolDlg(QStringLiteral("ロフト")) {
    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->addWidget(new QLabel(QStringLiteral("連結される曲線を順に選んでください。"), this), 0, 0,
                    1, 4);
    grid->addWidget(new QLabel(QStringLiteral("現在の曲線数："), this), 1, 0);
    countEdit = new QLineEdit(this);
    countEdit->setReadOnly(true);
    countEdit->setFixedWidth(40);
    grid->addWidget(countEdit, 1, 1);
    closedCheck = new QCheckBox(QStringLiteral("閉じた曲面を作成"), this);
    grid->addWidget(closedCheck, 2, 0, 1, 3);
    okButton = new QPushButton(QStringLiteral("完了"), this);
    okButton->setDefault(true);
    grid->addWidget(okButton, 2, 3);
    previousButton = new QPushButton(QStringLiteral("前へ"), this);
    nextButton = new QPushButton(QStringLiteral("次へ"), this);
    grid->addWidget(previousButton, 3, 0);
    grid->addWidget(nextButton, 3, 1);
    cancelButton = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    grid->addWidget(cancelButton, 3, 3);
    closedCheck->setChecked(rememberedClosed());
    // These three start disabled, and nothing in the dialog enables them later.
    okButton->setEnabled(false);
    previousButton->setEnabled(false);
    nextButton->setEnabled(false);
    setCount(0);
    connect(okButton, &QPushButton::clicked, this, &NaLoftDlg::accept);
    connect(cancelButton, &QPushButton::clicked, this, &NaLoftDlg::reject);
    // The callback is tested at click time, so it may be set after construction; an empty
    // std::function would throw if called.
    connect(nextButton, &QPushButton::clicked, this, [this] {
        if (next) next();
    });
    connect(previousButton, &QPushButton::clicked, this, [this] {
        if (previous) previous();
    });
}

bool NaLoftDlg::isClosed() const {
    return closedCheck->isChecked();
}

void NaLoftDlg::setCount(int count) {
    m_count = count;
    countEdit->setText(QString::number(count));
}

// The check is stored before finish runs, so it is kept whatever finish does to the dialog.
void NaLoftDlg::accept() {
    rememberedClosed() = isClosed();
    if (finish) finish();
}

/*
 * Edits a working copy of the arc import choice, taken from the remembered default when the dialog
 * is built. Radio button clicks and OK both go through readControls(), which checks the angle text
 * before it changes the copy. Only an OK that passes this check writes the copy back as the
 * default and closes the dialog.
 */
#include "fileio/ui/NaReadArcSetupDlg.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"

// An empty result means the text was accepted, and only then is angle written. Surrounding blanks
// are ignored, and text that parses to infinity or NaN is refused as not a number.
QString naCheckArcImportAngle(const QString& text, double& angle) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return QStringLiteral("数字を入力してください。");
    // Both limits are themselves allowed: 0.001 and 180 pass, while 0 and 180.5 get the range
    // message.
    if (v < 0.001 || v > 180)
        return QStringLiteral("%1 から %2 までの数字を入力してください。")
            .arg(QStringLiteral("0.001"), QStringLiteral("180"));
    angle = v;
    return QString();
}

NaReadArcSetupDlg::NaReadArcSetupDlg(QWidget* parent)
    : QDialog(parent), m_choice(naDefaultArcImportChoice()) {
    setWindowTitle(QStringLiteral("ポリラインの円弧"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("読み取り方法の指定："), this), 0, 0, 1, 3);
    m_lines = new QRadioButton(QStringLiteral("直線で分割して近似"), this);
    m_arcs = new QRadioButton(QStringLiteral("円弧図形を作成"), this);
    auto* group = new QButtonGroup(this);
    group->addButton(m_lines, 0);
    group->addButton(m_arcs, 1);
    grid->addWidget(m_lines, 1, 0, 1, 3);
    m_angleLabel = new QLabel(QStringLiteral("最大角度："), this);
    m_angle = new Na3DViewInputEdit(this);
    m_angle->setValueKind(3);
    grid->addWidget(m_angleLabel, 2, 0);
    grid->addWidget(m_angle, 2, 1);
    grid->addWidget(m_arcs, 3, 0, 1, 3);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    grid->addWidget(ok, 4, 1, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok, &QPushButton::clicked, this, &NaReadArcSetupDlg::accept);
    // Unlike toggled, clicked is not emitted by setChecked(), so the initial check below does not
    // run onModeClicked() and the angle field's enabled state is set separately.
    connect(m_lines, &QRadioButton::clicked, this, &NaReadArcSetupDlg::onModeClicked);
    connect(m_arcs, &QRadioButton::clicked, this, &NaReadArcSetupDlg::onModeClicked);

    (m_choice.mode == 0 ? m_lines : m_arcs)->setChecked(true);
    // Up to eight significant digits without trailing zeros: 22.5 is shown as "22.5".
    m_angle->setText(QString::number(m_choice.maxAngle, 'g', 8));
    m_angle->setEnabled(m_choice.mode == 0);
    m_angleLabel->setEnabled(m_choice.mode == 0);
}

bool NaReadArcSetupDlg::readControls(QString* message) {
    double angle = m_choice.maxAngle;
    const QString refused = naCheckArcImportAngle(m_angle->text(), angle);
    if (!refused.isEmpty()) {
        if (message) *message = refused;
        return false;
    }
    m_choice.mode = m_lines->isChecked() ? 0 : 1;
    m_choice.maxAngle = angle;
    return true;
}

void NaReadArcSetupDlg::onModeClicked() {
    if (!readControls(nullptr)) {
        // The angle cannot be read yet: the mode still follows the buttons.
        m_choice.mode = m_lines->isChecked() ? 0 : 1;
    }
    const bool lines = m_lines->isChecked();
    m_angle->setEnabled(lines);
    m_angleLabel->setEnabled(lines);
}

void NaReadArcSetupDlg::accept() {
    QString message;
    if (!readControls(&message)) {
        naMessage(message, QMessageBox::Warning, this);
        m_angle->setFocus();
        // Selected so that typing replaces the refused text.
        m_angle->selectAll();
        return;
    }
    naSetDefaultArcImportChoice(m_choice);
    QDialog::accept();
}

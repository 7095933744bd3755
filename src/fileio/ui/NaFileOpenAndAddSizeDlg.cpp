#include "fileio/ui/NaFileOpenAndAddSizeDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

NaFileOpenAndAddSizeDlg::NaFileOpenAndAddSizeDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("読み込む場所を指定"));
    auto* layout = new QVBoxLayout(this);
    auto* where = new QButtonGroup(this);
    m_atCursor = new QRadioButton(QStringLiteral("三次元カーソルの位置にあわせる"), this);
    m_keepPosition = new QRadioButton(QStringLiteral("ファイルの位置を変更しない"), this);
    where->addButton(m_atCursor);
    where->addButton(m_keepPosition);
    layout->addWidget(m_atCursor);
    auto* sizeBox = new QGroupBox(this);
    auto* sizeLayout = new QVBoxLayout(sizeBox);
    auto* sizes = new QButtonGroup(this);
    const QString texts[3] = {QStringLiteral("カーソルのサイズに合わせる"),
                              QStringLiteral("位置のみを合わせる"),
                              QStringLiteral("比率を変更しない")};
    for (int i = 0; i < 3; ++i) {
        m_sizes[i] = new QRadioButton(texts[i], sizeBox);
        sizes->addButton(m_sizes[i], i);
        sizeLayout->addWidget(m_sizes[i]);
    }
    layout->addWidget(sizeBox);
    layout->addWidget(m_keepPosition);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const NaImportPlacementChoice& c = naImportPlacementChoice();
    (c.atCursor ? m_atCursor : m_keepPosition)->setChecked(true);
    m_sizes[c.sizeMode >= 0 && c.sizeMode < 3 ? c.sizeMode : 0]->setChecked(true);
    updateSizeButtons();
    connect(m_atCursor, &QRadioButton::toggled, this, [this] { updateSizeButtons(); });
}

NaFileOpenAndAddSizeDlg::~NaFileOpenAndAddSizeDlg() {
    naImportPlacementChoice() = choice();
}

NaImportPlacementChoice NaFileOpenAndAddSizeDlg::choice() const {
    NaImportPlacementChoice c;
    c.atCursor = m_atCursor->isChecked();
    for (int i = 0; i < 3; ++i)
        if (m_sizes[i]->isChecked()) c.sizeMode = i;
    return c;
}

void NaFileOpenAndAddSizeDlg::updateSizeButtons() {
    for (QRadioButton* b : m_sizes) b->setEnabled(m_atCursor->isChecked());
}

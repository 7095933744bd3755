/*
 * Carries two options from one dialog to the next: the constructor copies the static values into
 * the members and the check boxes, toggles refresh the members, and the destructor writes them
 * back.
 */
#include "viewmanager/NaPartSelDlg.h"

#include <QCheckBox>
#include <QVBoxLayout>

bool& NaPartSelDlg::storedOnlySelectedFigures() {
    static bool value = false;
    return value;
}

bool& NaPartSelDlg::storedFrontSideOnly() {
    static bool value = false;
    return value;
}

NaPartSelDlg::NaPartSelDlg(QWidget* parent)
    : QDialog(parent),
      m_onlySelected(storedOnlySelectedFigures()),
      m_frontOnly(storedFrontSideOnly()) {
    setWindowTitle(QStringLiteral("図形の部分選択"));
    auto* layout = new QVBoxLayout(this);
    onlySelectedCheck = new QCheckBox(QStringLiteral("選択されている図形のみ"), this);
    frontOnlyCheck = new QCheckBox(QStringLiteral("表側のみ"), this);
    onlySelectedCheck->setChecked(m_onlySelected);
    frontOnlyCheck->setChecked(m_frontOnly);
    layout->addWidget(onlySelectedCheck);
    layout->addWidget(frontOnlyCheck);
    // Connected only after both boxes are set: otherwise checking the first box would run
    // exchange(), which would read the still unchecked second box and overwrite m_frontOnly before
    // it was shown.
    connect(onlySelectedCheck, &QCheckBox::toggled, this, [this] { exchange(); });
    connect(frontOnlyCheck, &QCheckBox::toggled, this, [this] { exchange(); });
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

NaPartSelDlg::~NaPartSelDlg() {
    storedOnlySelectedFigures() = m_onlySelected;
    storedFrontSideOnly() = m_frontOnly;
}

void NaPartSelDlg::exchange() {
    m_onlySelected = onlySelectedCheck->isChecked();
    m_frontOnly = frontOnlyCheck->isChecked();
}

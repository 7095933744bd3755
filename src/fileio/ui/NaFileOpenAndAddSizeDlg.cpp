/*
 * Offers two placements and, under the first, three sizings for imported figures. The constructor
 * checks the buttons from two file-level variables and the destructor writes the checked state
 * back, which carries the choices from one dialog to the next. In between, the buttons alone hold
 * the state.
 */
#include "fileio/ui/NaFileOpenAndAddSizeDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
int g_placement = 1;
int g_sizing = 0;
}  // namespace

NaFileOpenAndAddSizeDlg::NaFileOpenAndAddSizeDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NaFileOpenAndAddSizeDlg"));
    setWindowTitle(QStringLiteral("読み込む場所を指定"));
    auto* layout = new QVBoxLayout(this);
    // All five buttons have the dialog as parent, so without two groups Qt would treat them as one
    // exclusive set.
    auto* where = new QButtonGroup(this);
    placements_[0] = new QRadioButton(QStringLiteral("三次元カーソルの位置にあわせる"), this);
    placements_[1] = new QRadioButton(QStringLiteral("ファイルの位置を変更しない"), this);
    auto* how = new QButtonGroup(this);
    sizings_[0] = new QRadioButton(QStringLiteral("カーソルのサイズに合わせる"), this);
    sizings_[1] = new QRadioButton(QStringLiteral("位置のみを合わせる"), this);
    sizings_[2] = new QRadioButton(QStringLiteral("比率を変更しない"), this);
    for (int i = 0; i < 2; ++i) where->addButton(placements_[i], i);
    for (int i = 0; i < 3; ++i) how->addButton(sizings_[i], i);
    layout->addWidget(placements_[0]);
    for (QRadioButton* b : sizings_) {
        b->setContentsMargins(20, 0, 0, 0);
        layout->addWidget(b);
    }
    layout->addWidget(placements_[1]);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // A stored value out of range still checks a button: placement 5 would give 1, sizing 5 would
    // give 0.
    placements_[g_placement == 0 ? 0 : 1]->setChecked(true);
    sizings_[g_sizing >= 0 && g_sizing <= 2 ? g_sizing : 0]->setChecked(true);
    connect(placements_[0], &QRadioButton::toggled, this, [this] { updateSizingButtons(); });
    // Needed once by hand, because the connection is made after the initial check and so misses
    // it.
    updateSizingButtons();
}

// Runs however the dialog was closed, not just after OK. The buttons still exist here, as Qt
// deletes child widgets in the base destructor, after this body.
NaFileOpenAndAddSizeDlg::~NaFileOpenAndAddSizeDlg() {
    // The choices shown when the dialog closes are offered again next time.
    g_placement = placement();
    g_sizing = sizing();
}

int NaFileOpenAndAddSizeDlg::placement() const {
    return placements_[0]->isChecked() ? 0 : 1;
}

int NaFileOpenAndAddSizeDlg::sizing() const {
    for (int i = 0; i < 3; ++i)
        if (sizings_[i]->isChecked()) return i;
    return 0;
}

bool NaFileOpenAndAddSizeDlg::sizingEnabled() const {
    return sizings_[0]->isEnabled();
}

int NaFileOpenAndAddSizeDlg::lastPlacement() {
    return g_placement;
}

int NaFileOpenAndAddSizeDlg::lastSizing() {
    return g_sizing;
}

void NaFileOpenAndAddSizeDlg::updateSizingButtons() {
    for (QRadioButton* b : sizings_) b->setEnabled(placements_[0]->isChecked());
}

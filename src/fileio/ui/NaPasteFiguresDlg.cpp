/*
 * Asks how pasted figures are placed and carries both choices from one dialog to the next in
 * file-level variables. The constructor checks the buttons from those variables and the destructor
 * writes the final state back, so the static getters reflect a dialog's choices only once it has
 * been destroyed.
 */
#include "fileio/ui/NaPasteFiguresDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "fileio/ui/NaOkCancelBox.h"

namespace {
int s_lastPlacement = 0;
int s_lastFit = 0;
}  // namespace

NaPasteFiguresDlg::NaPasteFiguresDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NaPasteFiguresDlg"));
    setWindowTitle(QStringLiteral("図形の貼り付け"));
    auto* layout = new QVBoxLayout(this);
    auto* where = new QButtonGroup(this);
    auto* how = new QButtonGroup(this);
    placements_[0] = new QRadioButton(QStringLiteral("三次元カーソルの位置にあわせる"), this);
    placements_[1] = new QRadioButton(QStringLiteral("図形の位置を変更しない"), this);
    fits_[0] = new QRadioButton(QStringLiteral("カーソルのサイズに合わせる"), this);
    fits_[1] = new QRadioButton(QStringLiteral("位置のみを合わせる"), this);
    fits_[2] = new QRadioButton(QStringLiteral("比率を変更しない"), this);
    // All five buttons share one parent and would exclude each other; the two groups keep
    // placement and fit independent.
    for (int i = 0; i < 2; ++i) where->addButton(placements_[i], i);
    for (int i = 0; i < 3; ++i) how->addButton(fits_[i], i);
    layout->addWidget(placements_[0]);
    for (QRadioButton* b : fits_) {
        b->setContentsMargins(20, 0, 0, 0);
        layout->addWidget(b);
    }
    layout->addWidget(placements_[1]);
    layout->addWidget(naOkCancelBox(this));
    placements_[s_lastPlacement == 1 ? 1 : 0]->setChecked(true);
    fits_[s_lastFit >= 0 && s_lastFit <= 2 ? s_lastFit : 0]->setChecked(true);
    // One button's signal is enough because the pair is exclusive. It is connected after the
    // initial checks, so the call below sets the starting state.
    connect(placements_[0], &QRadioButton::toggled, this, [this] { updateFitButtons(); });
    updateFitButtons();
}

NaPasteFiguresDlg::~NaPasteFiguresDlg() {
    // The buttons are still alive here: child widgets are deleted by the base class destructors,
    // which run after this body.
    s_lastPlacement = placement();
    s_lastFit = fit();
}

int NaPasteFiguresDlg::placement() const {
    return placements_[0]->isChecked() ? 0 : 1;
}

int NaPasteFiguresDlg::fit() const {
    for (int i = 0; i < 3; ++i)
        if (fits_[i]->isChecked()) return i;
    return 0;
}

bool NaPasteFiguresDlg::fitButtonsEnabled() const {
    return fits_[0]->isEnabled();
}

int NaPasteFiguresDlg::lastPlacement() {
    return s_lastPlacement;
}

int NaPasteFiguresDlg::lastFit() {
    return s_lastFit;
}

void NaPasteFiguresDlg::updateFitButtons() {
    for (QRadioButton* b : fits_) b->setEnabled(placements_[0]->isChecked());
}

/*
 * Edits the cursor's three sizes as offsets from the sizes it had at opening. The fields are read
 * into `sizes`, checked and turned into a delta; setSizeDelta then builds the final sizes, writes
 * them to the cursor and the fields and redraws. m_initial stays fixed after construction and is
 * the base of each delta, while m_current holds what was last applied. ok, apply, cubeToggled and
 * reset all go through setSizeDelta, so the cube rule is worked out in one place.
 */
#include "navigation/ui/NaExRd3DCursorDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

namespace {
// Cube mode carried from one dialog to the next: the constructor reads it and the destructor
// stores it.
bool g_cube = false;
}

NaExRd3DCursorDlg::NaExRd3DCursorDlg(Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("三次元カーソルの拡大/縮小")) {
    setObjectName(QStringLiteral("219"));
    auto* grid = new QGridLayout(this);
    const int ids[3] = {1237, 1239, 1241};
    grid->addWidget(makeXyzBox(this, QStringLiteral("大きさ"), ids, m_edits), 0, 0, 3, 1);
    m_cube = new QCheckBox(QStringLiteral("立方体"), this);
    m_cube->setObjectName(QStringLiteral("1790"));
    m_cube->setChecked(g_cube);
    auto* applyButton = new QPushButton(QStringLiteral("適用"), this);
    applyButton->setObjectName(QStringLiteral("1078"));
    applyButton->setAutoDefault(false);
    auto* zero = new QPushButton(QStringLiteral("0"), this);
    zero->setObjectName(QStringLiteral("1621"));
    zero->setAutoDefault(false);
    const auto [okButton, cancel] = makeOkCancel();
    grid->addWidget(m_cube, 3, 0);
    grid->addWidget(okButton, 0, 1);
    grid->addWidget(cancel, 1, 1);
    grid->addWidget(applyButton, 2, 1);
    grid->addWidget(zero, 3, 1);
    connect(applyButton, &QPushButton::clicked, this, &NaExRd3DCursorDlg::apply);
    connect(zero, &QPushButton::clicked, this, &NaExRd3DCursorDlg::reset);
    connect(m_cube, &QCheckBox::clicked, this, &NaExRd3DCursorDlg::cubeToggled);
    onOk = [this] { ok(); };
    cancelClears(notCancelled);

    // With no manager or no cursor the opening sizes stay 0, 0, 0.
    if (const Na3DCursorDObject* cursor = manager ? manager->get3DCursor() : nullptr)
        m_initial = {cursor->m_sizeX, cursor->m_sizeY, cursor->m_sizeZ};
    m_current = m_initial;
    for (int k = 0; k < 3; ++k) sizes[k] = static_cast<float>(m_initial[k]);
    // A remembered cube mode makes the cursor cubic at once, but m_initial and m_current keep the
    // real opening sizes. With 2, 3, 4 at opening the fields show 2, 2, 2 and "0" can still bring
    // back 2, 3, 4.
    if (isCube()) {
        sizes[1] = sizes[2] = sizes[0];
        if (Na3DCursorDObject* cursor = manager ? manager->get3DCursor() : nullptr)
            cursor->m_sizeX = cursor->m_sizeY = cursor->m_sizeZ = sizes[0];
        m_edits[1]->setEnabled(false);
        m_edits[2]->setEnabled(false);
    }
    writeFields();
    // Taken after the cube adjustment, so the Apply reference matches what the fields show.
    m_repeat.reset(shown());
}

// The check box is a child widget and is destroyed only after this body has run, so it can still
// be read here.
NaExRd3DCursorDlg::~NaExRd3DCursorDlg() {
    g_cube = isCube();
}

bool NaExRd3DCursorDlg::isCube() const {
    return m_cube->isChecked();
}

void NaExRd3DCursorDlg::readFields() {
    for (int k = 0; k < 3; ++k) sizes[k] = static_cast<float>(value(m_edits[k]));
}

void NaExRd3DCursorDlg::writeFields() {
    for (int k = 0; k < 3; ++k) setValue(m_edits[k], sizes[k]);
}

// The delta counts from the opening sizes and not from the current ones, so calls don't add up:
// with an opening X of 2, calling twice with dx = 1 gives 3 both times. The cursor gets the double
// values, the fields their float copies.
void NaExRd3DCursorDlg::setSizeDelta(double dx, double dy, double dz, bool keep) {
    const std::array<double, 3> s = NaCursorMath::sizesFromDelta(m_initial, {dx, dy, dz}, isCube());
    if (Na3DCursorDObject* cursor = m_manager ? m_manager->get3DCursor() : nullptr) {
        cursor->m_sizeX = s[0];
        cursor->m_sizeY = s[1];
        cursor->m_sizeZ = s[2];
    }
    for (int k = 0; k < 3; ++k) sizes[k] = static_cast<float>(s[k]);
    writeFields();
    m_current = s;
    if (m_manager) m_manager->redrawViews(0);
    // With `keep` the old reference survives, which lets the next Apply go on from it.
    if (!keep) m_repeat.reset(s);
}

void NaExRd3DCursorDlg::getSizeDelta(double& dx, double& dy, double& dz) const {
    dx = m_current[0] - m_initial[0];
    dy = m_current[1] - m_initial[1];
    dz = m_current[2] - m_initial[2];
}

// Tests `sizes`, so readFields has to run first. In cube mode only X counts, because Y and Z are
// about to be replaced by it.
bool NaExRd3DCursorDlg::checkSizes() {
    const bool cube = isCube();
    if (sizes[0] > 0 && (cube || (sizes[1] > 0 && sizes[2] > 0))) return true;
    naMessage(QStringLiteral("大きさは、０より大きな値を指定して下さい。"), QMessageBox::Warning,
              this);
    return false;
}

// A refused size returns before endTool, which leaves the dialog open for correction.
void NaExRd3DCursorDlg::ok() {
    readFields();
    if (!checkSizes()) return;
    bool changed = false;
    // The tolerance absorbs small rounding from the float fields: against a current size of 2, an
    // entry of 2.00004 changes nothing and 2.0001 is applied.
    for (int k = 0; k < 3; ++k)
        if (std::fabs(sizes[k] - m_current[k]) > 5e-05) changed = true;
    if (changed)
        setSizeDelta(sizes[0] - m_initial[0], sizes[1] - m_initial[1], sizes[2] - m_initial[2],
                     false);
    endTool();
}

void NaExRd3DCursorDlg::apply() {
    readFields();
    if (!checkSizes()) return;
    // Y and Z must follow X before the step is computed, since shown() hands all three to
    // m_repeat.
    if (isCube()) sizes[1] = sizes[2] = sizes[0];
    // The step returns absolute sizes, and setSizeDelta adds m_initial again, so it is subtracted
    // here: opening 2 and target 5 give a delta of 3.
    const std::array<double, 3> target = m_repeat.step(shown(), m_initial);
    setSizeDelta(target[0] - m_initial[0], target[1] - m_initial[1], target[2] - m_initial[2],
                 true);
}

// The click arrives after the box has changed, so isCube() already tells the new mode. Leaving
// cube mode changes no size; it only opens the Y and Z fields again.
void NaExRd3DCursorDlg::cubeToggled() {
    readFields();
    if (isCube()) {
        sizes[1] = sizes[2] = sizes[0];
        if (m_manager) m_manager->beginUpdate();
        setSizeDelta(sizes[0] - m_initial[0], sizes[1] - m_initial[1], sizes[2] - m_initial[2],
                     false);
        if (m_manager) {
            m_manager->endUpdate();
            m_manager->redrawViews(0);
        }
        m_edits[1]->setEnabled(false);
        m_edits[2]->setEnabled(false);
        writeFields();
    } else {
        m_edits[1]->setEnabled(true);
        m_edits[2]->setEnabled(true);
    }
}

void NaExRd3DCursorDlg::reset() {
    const bool cubic = std::fabs(m_initial[0] - m_initial[1]) <= 5e-05 &&
                       std::fabs(m_initial[0] - m_initial[2]) <= 5e-05;
    // Cube mode has to go first when the opening sizes differ; otherwise 2, 3, 4 would come back
    // as 2, 2, 2. setChecked doesn't emit clicked, so cubeToggled won't run and the two fields are
    // enabled here.
    if (!cubic && isCube()) {
        m_cube->setChecked(false);
        m_edits[1]->setEnabled(true);
        m_edits[2]->setEnabled(true);
    }
    for (int k = 0; k < 3; ++k) sizes[k] = static_cast<float>(m_initial[k]);
    if (m_manager) m_manager->beginUpdate();
    setSizeDelta(0, 0, 0, false);
    if (m_manager) {
        m_manager->endUpdate();
        m_manager->redrawViews(0);
    }
    writeFields();
}

/*
 * Scales the selected control points about a centre, with the factors and the centre kept in user
 * coordinates and mirrored in six fields. beginScaling() has to run on entry, since it resets the
 * factors and takes the centre and box from the selection. Typed values come in through
 * readFields(); Apply, the unit button, the same-ratio box and mouse drags then meet in
 * applyScale(), which limits the factors, shows them and hands them to the session. Leaving goes
 * through commitOrDrop(), which settles the pending record.
 */
#include "tools/transform/NaMoveCPointExpandDlg.h"

#include <QCheckBox>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "app/NaDlgExpandButton.h"
#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "tools/transform/NaMoveCPointSession.h"
#include "tools/transform/NaTransformFields.h"
#include "viewmanager/Na3DViewManager.h"

NaMoveCPointExpandDlg::NaMoveCPointExpandDlg(Na3DViewManager* manager, NaMoveCPointSession* session)
    : NaToolDialog(manager, QStringLiteral("制御点の拡大/縮小")), m_session(session) {
    setObjectName(QStringLiteral("426"));
    NaScaleFields f;
    f.build(this, QStringLiteral("選択中心"), 1542);
    // Fields 0 to 2 hold the factors and 3 to 5 the centre; the index arithmetic in the rest of
    // the class relies on this order.
    for (int k = 0; k < 6; ++k) m_edits[k] = f.edits[k];
    m_sameBox = f.same;
    m_centreBox = f.given;
    m_apply = f.apply;
    m_selectionCentre = f.centre;
    m_centrePart = f.centrePart;
    m_expand = f.expand;
    QPushButton* one = f.one;
    QPushButton* closeButton = f.close;

    showLowerPart(m_centrePart, m_expand, m_collapsed);
    showFields();

    connect(m_apply, &QPushButton::clicked, this, &NaMoveCPointExpandDlg::apply);
    connect(one, &QPushButton::clicked, this, &NaMoveCPointExpandDlg::unitFactors);
    // clicked is not emitted by setChecked(), so the handlers can correct their own box without
    // being called again.
    connect(m_sameBox, &QCheckBox::clicked, this, [this](bool on) { setSameRatio(on); });
    connect(m_centreBox, &QCheckBox::clicked, this, [this](bool on) { setCentreMode(on); });
    connect(m_selectionCentre, &QPushButton::clicked, this,
            &NaMoveCPointExpandDlg::useSelectionCentre);
    connect(m_expand, &QToolButton::clicked, this, &NaMoveCPointExpandDlg::toggleCollapsed);
    connect(closeButton, &QPushButton::clicked, this, [this] { reject(); });
    // OK and cancel both run leave(), so cancelling keeps a scaling whose factors differ from 1
    // instead of taking it back.
    onOk = onCancel = [this] { leave(); };
}

void NaMoveCPointExpandDlg::showFields() {
    for (int k = 0; k < 3; ++k) setValue(m_edits[k], m_factors[k]);
    const double c[3] = {m_centre.x, m_centre.y, m_centre.z};
    for (int k = 0; k < 3; ++k) setPreciseValue(m_edits[3 + k], c[k]);
}

void NaMoveCPointExpandDlg::beginScaling() {
    m_factors = m_dragStart = {1, 1, 1};
    // With an empty selection the factors still return to 1, but the centre, box and repeat state
    // of the previous visit stay.
    if (m_session && !m_session->selection().empty()) {
        Na3DPoint c = m_session->selectionMean(true);
        m_box = m_session->selectionBounds();
        // What rounding of the points left beside 0 is 0; a centre a small part has is kept.
        double magnitude = 0;
        // The largest absolute coordinate of the box is the scale against which rounding is
        // judged: a box from -300 to 120 gives 300.
        for (int k = 0; k < 3; ++k)
            magnitude = std::max({magnitude, std::abs(m_box.max[k]), std::abs(m_box.min[k])});
        naZeroRounding(c, magnitude);
        m_selectionCentreUcs = m_centre = c;
        m_repeat = NaTransformMath::ScaleApplyRepeat();
    }
    showFields();
}

bool NaMoveCPointExpandDlg::readFields() {
    double v[6];
    // The numbers go to a local array first, so one unreadable field leaves the stored factors and
    // centre untouched.
    if (!naReadNumbers(m_edits, 6, v)) return false;
    m_factors = {v[0], v[1], v[2]};
    m_centre = Na3DPoint(v[3], v[4], v[5]);
    return true;
}

void NaMoveCPointExpandDlg::applyScale(const std::array<double, 3>& f, bool fromApply) {
    // Limiting comes before showFields() and scaleSelection(), so the fields show the factors the
    // session gets.
    for (int k = 0; k < 3; ++k) m_factors[k] = NaTransformMath::clampScaleFactor(f[k]);
    showFields();
    if (m_manager) m_manager->beginUpdate();
    if (m_session) m_session->scaleSelection(m_factors, m_centre);
    // Factors from a drag or a button become the new basis for Apply's repetition. Apply's own
    // factors come out of m_repeat.next(), and storing them here would overwrite the step it
    // repeats.
    if (!fromApply) m_repeat.last = m_repeat.step = f;
    if (m_manager) m_manager->endUpdate();
    if (onRedraw) onRedraw();
}

void NaMoveCPointExpandDlg::commitOrDrop() {
    if (!m_session || !m_session->hasPendingCommand()) return;
    bool scaled = false;
    // One differing axis is enough: {1, 2, 1} is filed, {1, 1, 1} is dropped. The test uses the
    // stored factors and not the fields, so leave() reads the fields first.
    for (double f : m_factors)
        if (std::abs(f - 1.0) > NaEpsilon) scaled = true;
    if (scaled)
        m_session->commitCommand();
    else
        m_session->dropPendingCommand();
}

void NaMoveCPointExpandDlg::apply() {
    if (!readFields()) return;
    std::array<double, 3> f = m_factors;
    // The first field decides for the three axes, so {2, 1, 1} is applied as {2, 2, 2}.
    if (m_sameRatio) f[1] = f[2] = f[0];
    applyScale(m_repeat.next(f), true);
}

void NaMoveCPointExpandDlg::unitFactors() {
    m_factors = {1, 1, 1};
    showFields();
    applyScale({1, 1, 1}, false);
}

void NaMoveCPointExpandDlg::setSameRatio(bool on) {
    m_sameBox->setChecked(on);
    if (!readFields()) {
        // m_sameRatio still holds the old state here, so the box falls back to it when a field
        // cannot be read.
        m_sameBox->setChecked(m_sameRatio);
        return;
    }
    m_sameRatio = on;
    m_edits[1]->setEnabled(!on);
    m_edits[2]->setEnabled(!on);
    if (on) {
        // Three factors become one and are applied at once, so that the points match the locked
        // fields.
        const double f = NaTransformMath::farthestFromOne(m_factors);
        applyScale({f, f, f}, false);
    }
    showFields();
}

// The two directions differ. Switching on needs no valid fields, since it resets the factors
// itself. Switching off has to read the fields, because a typed centre exists only there until
// then; if that fails, the mode stays on and the box is checked again. Apply is disabled while the
// centre is being chosen.
void NaMoveCPointExpandDlg::setCentreMode(bool on) {
    if (on) {
        m_centreMode = true;
        m_centreBox->setChecked(true);
        for (int k = 3; k < 6; ++k) m_edits[k]->setReadOnly(false);
        m_selectionCentre->setEnabled(true);
        m_apply->setEnabled(false);
        // The factors return to 1 before the centre can change, so a factor chosen about the old
        // centre is not carried over to the new one.
        applyScale({1, 1, 1}, false);
    } else {
        if (!readFields()) {
            m_centreBox->setChecked(true);
            return;
        }
        m_centreMode = false;
        m_centreBox->setChecked(false);
        for (int k = 3; k < 6; ++k) m_edits[k]->setReadOnly(true);
        m_selectionCentre->setEnabled(false);
        m_apply->setEnabled(true);
    }
    showFields();
    // The handler's prompt and cursor depend on centreMode(), so they have to be asked for again.
    if (onPromptChanged) onPromptChanged();
}

void NaMoveCPointExpandDlg::useSelectionCentre() {
    m_centre = m_selectionCentreUcs;
    showFields();
}

void NaMoveCPointExpandDlg::setCentre(const Na3DPoint& world) {
    // The conversion works in place, hence the copy. Without a document the coordinates are taken
    // over unconverted, and getCentre() mirrors this.
    Na3DPoint p = world;
    if (m_manager && m_manager->document()) m_manager->document()->PointWorldToUCS(p);
    m_centre = p;
    showFields();
}

Na3DPoint NaMoveCPointExpandDlg::getCentre() const {
    Na3DPoint p = m_centre;
    if (m_manager && m_manager->document()) m_manager->document()->PointUCSToWorld(p);
    return p;
}

void NaMoveCPointExpandDlg::leave() {
    // An unreadable field keeps the panel open with the record still pending. Otherwise the record
    // is settled before onLeave, because that callback switches the tool to another sub-mode.
    if (!readFields()) return;
    commitOrDrop();
    if (onLeave) onLeave();
}

void NaMoveCPointExpandDlg::toggleCollapsed() {
    flipLowerPart(m_collapsed, m_centrePart, m_expand);
}

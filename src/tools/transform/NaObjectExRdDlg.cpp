/*
 * Connects the scale panel's fields and buttons to a state object that does the scaling. Scaling
 * actions let the state change the figures between beginUpdate and endUpdate, then write back the
 * factors the state reports and redraw. The figures therefore change while the panel is open, and
 * commit(), run at the latest by the destructor, files the result. The centre is in user
 * coordinates, and readFields passes it to the state only in the given-centre mode.
 */
#include "tools/transform/NaObjectExRdDlg.h"

#include <QCheckBox>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "app/NaDlgExpandButton.h"
#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "tools/transform/NaTransformFields.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

bool g_same = false;
bool g_collapsed = false;

}  // namespace

NaObjectExRdDlg::NaObjectExRdDlg(Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("図形の拡大/縮小")),
      m_state(manager ? manager->document() : nullptr),
      m_same(g_same) {
    setObjectName(QStringLiteral("164"));
    NaScaleFields f;
    f.build(this, QStringLiteral("図形中心"), 1486);
    for (int k = 0; k < 6; ++k) m_edits[k] = f.edits[k];
    m_sameBox = f.same;
    m_givenBox = f.given;
    m_apply = f.apply;
    m_figureCentre = f.centre;
    m_full = f.centrePart;
    m_expand = f.expand;
    QPushButton* one = f.one;
    QPushButton* close = f.close;

    connect(m_apply, &QPushButton::clicked, this, &NaObjectExRdDlg::apply);
    connect(one, &QPushButton::clicked, this, &NaObjectExRdDlg::unitFactors);
    connect(m_sameBox, &QCheckBox::clicked, this, [this](bool on) { setSameFactor(on); });
    connect(m_givenBox, &QCheckBox::clicked, this, [this](bool on) { setGivenCentre(on); });
    connect(m_figureCentre, &QPushButton::clicked, this, &NaObjectExRdDlg::useFigureCentre);
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_expand, &QToolButton::clicked, this,
            [this] { flipLowerPart(g_collapsed, m_full, m_expand); });
    // Both ways out just end the tool; neither undoes the scaling, which the destructor files.
    onOk = onCancel = [this] { endTool(); };
    m_sameBox->setChecked(m_same);
    m_edits[1]->setEnabled(!m_same);
    m_edits[2]->setEnabled(!m_same);
    showLowerPart(m_full, m_expand, g_collapsed);
    writeFields();
}

NaObjectExRdDlg::~NaObjectExRdDlg() {
    commit();
    g_same = m_same;
}

void NaObjectExRdDlg::setFigures(const std::vector<int>& indices) {
    if (!m_manager || !m_manager->document()) return;
    m_state.setFigures(indices);
    shownCentre = m_state.centre();
    writeFields();
}

bool NaObjectExRdDlg::readFields() {
    double v[6];
    if (!naReadNumbers(m_edits, 6, v)) return false;
    factors = {v[0], v[1], v[2]};
    // The disabled Y and Z fields may hold old numbers, so X is copied over them: 2, 1, 1 becomes
    // 2, 2, 2.
    if (m_same) factors[1] = factors[2] = factors[0];
    const Na3DPoint centre(v[3], v[4], v[5]);
    // Outside the given-centre mode the centre fields are only a display, and the state keeps its
    // own unrounded centre.
    if (m_given) m_state.setCentre(centre);
    shownCentre = centre;
    return true;
}

void NaObjectExRdDlg::writeFields() {
    for (int k = 0; k < 3; ++k) setValue(m_edits[k], factors[k]);
    // What rounding of the figures' box left beside 0 shows as 0.
    Na3DPoint shown = shownCentre;
    const NaTransformMath::Box& box = m_state.unionBox();
    // The size is taken from the box as well as the centre, because a centre near 0 says nothing
    // about how large the coordinates behind its rounding error were.
    double magnitude = naLargestCoordinate(shown);
    for (int k = 0; k < 3; ++k)
        magnitude = std::max({magnitude, std::abs(box.max[k]), std::abs(box.min[k])});
    naZeroRounding(shown, magnitude);
    const double c[3] = {shown.x, shown.y, shown.z};
    for (int k = 0; k < 3; ++k) setValue(m_edits[3 + k], c[k]);
}

void NaObjectExRdDlg::redraw() {
    if (!m_manager) return;
    if (CTalvixDoc* doc = m_manager->document()) doc->m_sceneChanged = true;
    m_manager->redrawViews(0);
}

void NaObjectExRdDlg::scaleTo(const std::array<double, 3>& f) {
    if (!m_manager || !m_manager->document()) return;
    m_manager->beginUpdate();
    m_state.applyScale(f, false);
    m_manager->endUpdate();
    // The state may have limited the factors, so the fields show what it reports, not what was
    // asked for.
    factors = m_state.shownFactors();
    writeFields();
    redraw();
}

void NaObjectExRdDlg::apply() {
    if (!m_manager || !m_manager->document() || !readFields()) return;
    m_manager->beginUpdate();
    m_state.apply(factors);
    m_manager->endUpdate();
    factors = m_state.shownFactors();
    writeFields();
    redraw();
}

void NaObjectExRdDlg::unitFactors() {
    factors = {1, 1, 1};
    writeFields();
    scaleTo(factors);
}

void NaObjectExRdDlg::setSameFactor(bool on) {
    m_same = on;
    m_sameBox->setChecked(on);
    m_edits[1]->setEnabled(!on);
    m_edits[2]->setEnabled(!on);
    if (on && readFields()) scaleTo({factors[0], factors[0], factors[0]});
}

void NaObjectExRdDlg::setGivenCentre(bool on) {
    if (on) {
        m_given = true;
        m_givenBox->setChecked(true);
        for (int k = 3; k < 6; ++k) m_edits[k]->setReadOnly(false);
        m_figureCentre->setEnabled(true);
        m_apply->setEnabled(false);
        // Entering the mode takes the scaling back to 1, so the centre is chosen on the unscaled
        // figures.
        scaleTo({1, 1, 1});
    } else {
        // m_given is still true here, so this read hands a typed centre to the state. If it fails,
        // the click has already cleared the box, so it is ticked again and the mode stays on.
        if (!readFields()) {
            m_givenBox->setChecked(true);
            return;
        }
        m_given = false;
        m_givenBox->setChecked(false);
        for (int k = 3; k < 6; ++k) m_edits[k]->setReadOnly(true);
        m_figureCentre->setEnabled(false);
        m_apply->setEnabled(true);
    }
    if (m_manager) m_manager->updatePrompt();
}

void NaObjectExRdDlg::useFigureCentre() {
    m_state.setCentre(m_state.figureCentre());
    shownCentre = m_state.centre();
    writeFields();
}

void NaObjectExRdDlg::setCentre(const Na3DPoint& world) {
    Na3DPoint p = world;
    if (m_manager && m_manager->document()) m_manager->document()->PointWorldToUCS(p);
    m_state.setCentre(p);
    shownCentre = p;
    writeFields();
}

void NaObjectExRdDlg::commit() {
    if (m_committed || !m_manager || !m_manager->document()) return;
    m_committed = true;
    // Factors typed but not yet applied still count: with 1 applied and 2 in the X field, the
    // figures are scaled before filing. If a field is unreadable, the state goes on with the last
    // applied scaling.
    if (readFields()) {
        const auto& applied = m_state.appliedFactors();
        bool differs = false;
        for (int k = 0; k < 3; ++k)
            if (!naSameButForRounding(factors[k], applied[k])) differs = true;
        if (differs) {
            m_manager->beginUpdate();
            m_state.applyScale(factors, false);
            m_manager->endUpdate();
        }
    }
    m_state.commit();
}

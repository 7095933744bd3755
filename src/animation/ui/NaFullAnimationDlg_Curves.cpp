// The key-frame window's curve commands: adding and deleting curves, the five break commands,
// typed display ranges and joint values, the edit modes and the buttons' enabling.
#include <QToolButton>
#include <cmath>
#include <memory>

#include "animation/NaAnimationCurveEdits.h"
#include "animation/ui/NaFullAnimationDlg.h"
#include "animation/ui/NaFullAnimationDlg_DrawFrame.h"
#include "animation/ui/NaFullAnimation_AddAnimationCurveDlg.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeGroupAnimationDataCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaUpdateJointDialogsCommand.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "viewmanager/Na3DViewManager.h"

using namespace NaAnimationCurveEdits;

namespace {

// Degrees per radian. Rotations are held in radians and typed in degrees, so values are multiplied
// by this on the way to the user and divided by it on the way back: 180 typed becomes about
// 3.14159.
constexpr double kDegree = 57.29577951308232;

void inform(const wchar_t* text, QWidget* parent) {
    naMessage(QString::fromWCharArray(text), QMessageBox::Information, parent);
}

// Hands back a new curve that the caller has to pass on or delete. Null stays null, so a joint
// without a curve does not gain one through the copy.
Na2DNurbsCurve* copyOf(const Na2DNurbsCurve* c) {
    return c ? new Na2DNurbsCurve(*c) : nullptr;
}

}  // namespace

void NaFullAnimationDlg::setEditMode(int mode) {
    // A mode outside 0 to 2 is pulled to the nearer end, so 5 becomes 2, and one of the three
    // buttons below is checked whatever was passed.
    m_editMode = std::clamp(mode, 0, 2);
    // The position in this array is the mode: 1872 goes with mode 0 (selecting breaks on the
    // graph), 1858 with mode 1 (dragging control points) and 1873 with mode 2 (cutting with a
    // line). The graph reads the same numbers through editMode(), so the order must not change.
    const int ids[3] = {1872, 1858, 1873};
    for (int k = 0; k < 3; ++k) button(ids[k])->setChecked(k == m_editMode);
    m_graph->update();
}

// Gathers one Enabling over both curves of the selected joints and sets the buttons from the
// total. It has to run again after break flags change, as selectInRect does, or the buttons keep
// showing the former selection.
void NaFullAnimationDlg::updateEditButtons() {
    Enabling e;
    for (size_t i = 0; i < m_selected.size(); ++i) {
        const Na2DNurbsCurve *c[2] = {nullptr, nullptr};
        float r[4];
        m_selected[i]->getAnimationData(c[0], r[0], r[1], c[1], r[2], r[3]);
        // Flags are looked up by channel and by the joint's position in m_selected. The size test
        // covers flag lists that are shorter than the selection.
        for (int ch = 0; ch < 2; ++ch)
            if (c[ch] && i < m_breaks[ch].size()) addEnabling(e, *c[ch], m_breaks[ch][i]);
    }
    button(1884)->setEnabled(e.deleteBreaks);
    button(1867)->setEnabled(e.crease);
    button(1868)->setEnabled(e.uncrease);
    button(1871)->setEnabled(e.smooth);
    button(1870)->setEnabled(e.flatten);
}

// Works in two passes. The first collects the knot values of the selected breaks without touching
// a joint, so an empty selection ends with the message and no undo step. The second rebuilds the
// curves of the recorded joints and files them as one composite, which makes the command a single
// undo step. The edit gets a curve and its selected values and returns the changed curve.
template <class Edit>
void NaFullAnimationDlg::runBreakCommand(const wchar_t* name, const wchar_t* emptyMessage,
                                         Edit edit) {
    CTalvixDoc* doc = document();
    if (!doc) return;
    struct Recorded {
        size_t index;
        std::vector<double> values[2];
    };
    std::vector<Recorded> recorded;
    for (size_t i = 0; i < m_selected.size(); ++i) {
        const Na2DNurbsCurve *c[2] = {nullptr, nullptr};
        float r[4];
        m_selected[i]->getAnimationData(c[0], r[0], r[1], c[1], r[2], r[3]);
        Recorded rec{i, {}};
        for (int ch = 0; ch < 2; ++ch)
            if (c[ch] && i < m_breaks[ch].size())
                rec.values[ch] = selectedValues(*c[ch], m_breaks[ch][i]);
        // One selected break on either curve is enough to record the joint, because both of its
        // curves are replaced together later.
        if (!rec.values[0].empty() || !rec.values[1].empty()) recorded.push_back(rec);
    }
    if (recorded.empty()) {
        inform(emptyMessage, this);
        return;
    }
    auto* composite = new NaCommandComposite(name);
    for (const Recorded& rec : recorded) {
        Na3DViewFigureGroup* joint = m_selected[rec.index];
        const Na2DNurbsCurve *c[2] = {nullptr, nullptr};
        float r[4];
        joint->getAnimationData(c[0], r[0], r[1], c[1], r[2], r[3]);
        // The command is built before setAnimationData, while the joint still has the curves that
        // undo must bring back.
        composite->add(new NaChangeGroupAnimationDataCommand(joint));
        Na2DNurbsCurve* made[2] = {nullptr, nullptr};
        for (int ch = 0; ch < 2; ++ch) {
            if (!c[ch]) continue;
            // A curve without selected breaks is copied as it is. Leaving null here would take
            // that curve away from the joint.
            made[ch] = rec.values[ch].empty() ? new Na2DNurbsCurve(*c[ch])
                                              : new Na2DNurbsCurve(edit(*c[ch], rec.values[ch]));
        }
        joint->setAnimationData(made[0], r[0], r[1], made[1], r[2], r[3]);
        // Flags are kept by knot position, and the edit may have changed the number of knots, so
        // old flags could mark different breaks. Both channels are cleared before the selection is
        // refreshed.
        m_breaks[0][rec.index].clear();
        m_breaks[1][rec.index].clear();
    }
    refreshSelection();
    doc->AddCommand(composite);
}

void NaFullAnimationDlg::onDeleteBreaks() {
    runBreakCommand(L"区切りの削除（アニメーション曲線）",
                    L"この操作は、アニメーション曲線の区切りを選択してから行って下さい。",
                    deleteBreaks);
}

void NaFullAnimationDlg::onCrease() {
    runBreakCommand(L"折り目の設定（アニメーション曲線）",
                    L"この操作は、アニメーション曲線の区切りを選択してから行って下さい。", crease);
}

void NaFullAnimationDlg::onUncrease() {
    runBreakCommand(L"折り目解除（アニメーション曲線）",
                    L"この操作は、アニメーション曲線の折り目を選択してから行って下さい。",
                    uncrease);
}

void NaFullAnimationDlg::onFlatten() {
    runBreakCommand(
        L"平らにする（アニメーション曲線）",
        L"この操作は、間を平らにする２つのアニメーション曲線の区切りを選択してから行って下さい。",
        flatten);
}

void NaFullAnimationDlg::onSmooth() {
    runBreakCommand(
        L"滑らかにする（アニメーション曲線）",
        L"この操作は、両隣の頂点を滑らかにするアニメーション曲線の折り目を選択してから行って下さい。",
        smooth);
}

// Gives curves to the selected joints that lack them. A single joint of a kind other than 4 may be
// shaped through the dialog; several joints, or a joint of kind 4, get flat curves without a
// question. Everything up to the dialog only reads, so cancelling needs no undo.
void NaFullAnimationDlg::onAddCurves() {
    CTalvixDoc* doc = document();
    if (!doc) return;
    if (m_selected.empty()) {
        inform(L"追加されたアニメーション曲線はありません。", this);
        return;
    }
    bool allPlain = true;
    for (Na3DViewFigureGroup* g : m_selected) allPlain &= g->getKind() == 0;
    if (allPlain) {
        inform(L"グループにはアニメーションの設定ができません。", this);
        return;
    }
    std::vector<Na3DViewFigureGroup*> joints;
    for (Na3DViewFigureGroup* g : m_selected) {
        const int kind = g->getKind();
        if (kind < 1 || kind > 5) continue;
        // Kind 4 has two curves and counts as lacking when either is missing; the other kinds need
        // just the first.
        const bool lacks = kind == 4 ? (!g->m_animationCurve1 || !g->m_animationCurve2)
                                     : !g->m_animationCurve1;
        if (lacks) joints.push_back(g);
    }
    if (joints.empty()) {
        inform(L"追加されたアニメーション曲線はありません。", this);
        return;
    }
    bool shaped = false;
    int shape = 0;
    float start = 0, end = 0;
    if (joints.size() == 1 && joints[0]->getKind() != 4) {
        Na3DViewFigureGroup* g = joints[0];
        const int kind = g->getKind();
        // The dialog works in degrees for kind 2, so a stored value of 0.5 is offered as about
        // 28.65. The suggested end value is 180 for kind 2, 2 for kind 3 and 1 for the rest.
        start = static_cast<float>(kind == 2 ? g->m_value1 * kDegree : g->m_value1);
        end = kind == 2 ? 180.0f : kind == 3 ? 2.0f : 1.0f;
        // When addCurveDialog is set, it is called in place of the real dialog. Both ways leave
        // their results in shape, start and end, and false means that nothing is added.
        const bool accepted = addCurveDialog ? addCurveDialog(shape, start, end) : [&] {
            NaFullAnimation_AddAnimationCurveDlg dlg(this);
            dlg.start = start;
            dlg.end = end;
            dlg.begin();
            if (dlg.exec() != QDialog::Accepted) return false;
            shape = dlg.shape;
            start = dlg.start;
            end = dlg.end;
            return true;
        }();
        if (!accepted) return;
        shaped = true;
    }
    if (m_manager) m_manager->beginUpdate();
    auto* composite = new NaCommandComposite(L"アニメーションデータの追加");
    for (Na3DViewFigureGroup* g : joints) {
        composite->add(new NaChangeGroupAnimationDataCommand(g));
        Na2DNurbsCurve d1, d2;
        g->makeConstantAnimationCurves(d1, d2);
        const Na2DNurbsCurve *c1 = nullptr, *c2 = nullptr;
        float r[4];
        g->getAnimationData(c1, r[0], r[1], c2, r[2], r[3]);
        if (g->getKind() == 4) {
            // A curve that the joint already has is kept, and only the missing one is filled with
            // the flat curve.
            g->setAnimationData(new Na2DNurbsCurve(c1 ? *c1 : d1), r[0], r[1],
                                new Na2DNurbsCurve(c2 ? *c2 : d2), r[2], r[3]);
            continue;
        }
        auto* first = new Na2DNurbsCurve(c1 ? *c1 : d1);
        if (shaped) {
            // Turns the dialog's degrees back into radians for kind 2: an end of 180 becomes about
            // 3.14159. Other kinds pass through with a factor of 1.
            const double f = g->getKind() == 2 ? 1.0 / kDegree : 1.0;
            shapeCurve(*first, shape, start * f, end * f);
        }
        g->setAnimationData(first, r[0], r[1], nullptr, r[2], r[3]);
        if (shaped) {
            // The joint takes the new curve's value at the document's time.
            Na2DPoint q;
            // The value change goes into the same composite as the curve, so one undo takes back
            // both.
            if (first->getPoint(q, doc->m_animationTime))
                g->setJointValues(composite, q.y, 0, false, doc->m_animationTime);
        }
    }
    doc->AddCommand(composite);
    if (m_manager) m_manager->endUpdate();
    rebuildGroupTree();
    // A flat curve stays at the joint's present value, so the views need a redraw only when a
    // shaped curve may have moved the joint.
    if (shaped && m_manager) m_manager->redrawViews(0);
}

// Takes the curves from the selected joints that have at least one, as a single undo step. For
// kind 4 a second curve alone is enough to qualify.
void NaFullAnimationDlg::onDeleteCurves() {
    CTalvixDoc* doc = document();
    if (!doc) return;
    std::vector<Na3DViewFigureGroup*> joints;
    for (Na3DViewFigureGroup* g : m_selected) {
        const int kind = g->getKind();
        if (kind < 1 || kind > 5) continue;
        if (g->m_animationCurve1 || (kind == 4 && g->m_animationCurve2)) joints.push_back(g);
    }
    if (joints.empty()) {
        inform(L"削除されたアニメーション曲線はありません。", this);
        return;
    }
    auto* composite = new NaCommandComposite(L"アニメーションデータの削除");
    for (Na3DViewFigureGroup* g : joints) {
        composite->add(new NaChangeGroupAnimationDataCommand(g));
        // Curves and bounds are set by one call, so the present bounds are passed back along with
        // the two nulls.
        g->setAnimationData(nullptr, g->m_rangeTop1, g->m_rangeBottom1, nullptr, g->m_rangeTop2,
                            g->m_rangeBottom2);
    }
    doc->AddCommand(composite);
    rebuildGroupTree();
}

// Applies the typed bounds to the first selected joint only, and returns before making a command
// when nothing has really changed.
void NaFullAnimationDlg::applyDisplayRanges() {
    CTalvixDoc* doc = document();
    if (!doc || m_selected.empty()) return;
    Na3DViewFigureGroup* g = m_selected.front();
    const int kind = g->getKind();
    const double f = (kind == 2 || kind == 4) ? kDegree : 1.0;
    const Na2DNurbsCurve *c1 = nullptr, *c2 = nullptr;
    float r[4];
    g->getAnimationData(c1, r[0], r[1], c2, r[2], r[3]);
    // Typed bounds: 1886/1894 (one-value joints) or 1888/1898 and 1887/1896 (free rotations).
    float typed[4] = {r[0], r[1], r[2], r[3]};
    if (kind == 4) {
        // Fields 3 and 4 bound the first curve and 6 and 7 the second; fields 5 and 8 hold the
        // joint values that applyJointValues reads. With f in degrees per radian, 90 is stored as
        // about 1.5708.
        typed[0] = float(m_fields[3] / f), typed[1] = float(m_fields[4] / f);
        typed[2] = float(m_fields[6] / f), typed[3] = float(m_fields[7] / f);
    } else {
        typed[0] = float(m_fields[0] / f), typed[1] = float(m_fields[1] / f);
    }
    bool same = true;
    // The difference is multiplied by f and so compared in the units the user sees. Rounding from
    // the conversion therefore does not create an undo step.
    for (int k = 0; k < 4; ++k) same &= std::fabs((typed[k] - r[k]) * f) < 0.0001;
    if (same) return;
    auto* composite = new NaCommandComposite(L"表示範囲の変更（アニメーション曲線）");
    composite->add(new NaChangeGroupAnimationDataCommand(g));
    Na2DNurbsCurve* first = copyOf(c1);
    Na2DNurbsCurve* second = copyOf(c2);
    // A joint keeps its bounds with its curves: one without curves takes the flat ones the graph
    // shows at its value (as a drag on the graph gives them), or the bounds typed would be gone.
    const bool curvesAdded = !c1 && kind >= 1 && kind <= 5;
    if (curvesAdded) {
        Na2DNurbsCurve flat1, flat2;
        g->makeConstantAnimationCurves(flat1, flat2);
        first = new Na2DNurbsCurve(flat1);
        if (kind == 4 && !second) second = new Na2DNurbsCurve(flat2);
    }
    g->setAnimationData(first, typed[0], typed[1], second, typed[2], typed[3]);
    doc->AddCommand(composite);
    // The tree marks the joint that now has curves. The fields stay as they are (with the focus
    // where the user left it), showing the bounds read back.
    if (curvesAdded)
        if (QTreeWidgetItem* item = itemOf(g)) setItemLook(item, g);
    showFieldsOf(g);
    updateEditButtons();
    m_graph->update();
}

// Sets the first selected joint to the typed value or values at the document's time. Kind 0 has no
// value to set and is left alone.
void NaFullAnimationDlg::applyJointValues() {
    CTalvixDoc* doc = document();
    if (!doc || m_selected.empty()) return;
    Na3DViewFigureGroup* g = m_selected.front();
    const int kind = g->getKind();
    if (kind == 0) return;
    // Both start from the joint's present values. For kinds other than 4, b stays untouched and so
    // always passes the comparison below.
    double a = g->m_value1, b = g->m_value2;
    if (kind == 4) {
        a = m_fields[5] / kDegree;
        b = m_fields[8] / kDegree;
    } else {
        a = kind == 2 ? m_fields[2] / kDegree : m_fields[2];
    }
    if (std::fabs(a - g->m_value1) < 1e-6 && std::fabs(b - g->m_value2) < 1e-6) return;
    auto* composite = new NaUpdateJointDialogsCommand({g}, doc->getViewHooks());
    composite->m_name = L"アニメーション曲線の変更";
    // The value change and the filing of the command lie between beginUpdate and endUpdate; no
    // return may be placed between them, or the update would stay open.
    if (m_manager) m_manager->beginUpdate();
    g->setJointValues(composite, a, b, false, doc->m_animationTime);
    doc->AddCommand(composite);
    if (m_manager) {
        m_manager->endUpdate();
        m_manager->redrawViews(0);
    }
    updateJointValueFields();
    m_graph->update();
}

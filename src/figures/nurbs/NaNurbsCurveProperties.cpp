/*
 * Folds the properties of several curve figures into one set of values, checks that set and writes
 * it back. gather starts from the first figure and raises a mixed flag where the others differ;
 * validate and apply pass over flagged values, so figures that differ keep their own. validate
 * belongs before apply, because it corrects low values in place and answers with a text for those
 * it refuses. The step functions keep single increments in range.
 */
#include "figures/nurbs/NaNurbsCurveProperties.h"

#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/nurbs/Na3DVNCurveCPropCommand.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/NaNurbsPropertyCommon.h"
#include "foundation/NaConstants.h"
#include "nurbs/NaShapeRestructure.h"

namespace NaNurbsCurvePropertyRules {

// Only a single figure is described in detail; otherwise, also for none, the text is just the
// count. A figure without a curve reads as open with degree 0 and no points.
std::wstring infoText(const std::vector<Na3DViewNurbsCurve*>& figures) {
    if (figures.size() != 1) return std::to_wstring(figures.size()) + L"本の曲線";
    const Na3DNurbsCurve* c = figures.front()->curve();
    const bool closed = c && c->isClosed();
    std::wstring text = closed ? L"閉じた曲線" : L"開いた曲線";
    text += L"\r\n次数:" + std::to_wstring(c ? c->getDegree() : 0);
    text += L"\r\n制御点数：" + std::to_wstring(c ? c->getControlPointCount() : 0);
    return text;
}

NaNurbsCurveProperties gather(const std::vector<Na3DViewNurbsCurve*>& figures) {
    NaNurbsCurveProperties p;
    if (figures.empty()) return p;
    Na3DViewNurbsCurve* first = figures.front();
    const Na3DNurbsCurve* fc = first->curve();
    p.drawControlPolygon = first->m_drawControlPolygon;
    p.drawCurve = first->m_drawCurve;
    p.closed = fc && fc->isClosed();
    p.divisions = first->m_divisions;
    // A figure without a curve counts as open and of degree 1, both here and in the loop, so that
    // two such figures do not show up as mixed.
    p.degree = fc ? fc->getDegree() : 1;
    p.radius = first->m_renderRadius;
    p.material = first->getMaterial();
    if (p.material) p.color = p.material->m_diffuseColor;
    float minRadius = p.radius, maxRadius = p.radius;
    for (Na3DViewNurbsCurve* f : figures) {
        const Na3DNurbsCurve* c = f->curve();
        if (f->getMaterial() != p.material) p.materialMixed = true;
        if (f->m_drawCurve != p.drawCurve || f->m_drawControlPolygon != p.drawControlPolygon)
            p.drawMixed = true;
        if (f->m_divisions != p.divisions) p.divisionsMixed = true;
        if ((c && c->isClosed()) != p.closed) p.closedMixed = true;
        if ((c ? c->getDegree() : 1) != p.degree) p.degreeMixed = true;
        minRadius = std::min(minRadius, f->m_renderRadius);
        maxRadius = std::max(maxRadius, f->m_renderRadius);
        // One figure in a bone group is enough to lock the degree for the whole selection.
        if (Na3DViewFigureGroup* g = f->getGroup(); g && g->isBone()) p.degreeEditable = false;
    }
    // Radii are one within NaEpsilon as it stands for curves of their size.
    NaPointBounds box;
    for (Na3DViewNurbsCurve* f : figures) {
        if (!f->curve() || f->curve()->isEmpty()) continue;
        double b[6];
        f->curve()->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        box.add(b[0], b[1], b[2]);
        box.add(b[3], b[4], b[5]);
    }
    // Comparing the smallest with the largest radius makes the answer independent of which figure
    // comes first.
    p.radiusMixed = maxRadius - minRadius > naLengthTolerance(NaEpsilon, box.extent());
    p.info = infoText(figures);
    return p;
}

// An empty result means accepted. Values below the minimum are raised without a message, while
// values above the maximum stay as they are and return the range text.
std::wstring validate(NaNurbsCurveProperties& p) {
    if (!p.degreeMixed) {
        if (p.degree < kMinDegree) p.degree = kMinDegree;
        if (p.degree > kMaxDegree) return NaNurbsPropertyCommon::integerRangeText(0, kMaxDegree);
    }
    if (!p.divisionsMixed) {
        if (p.divisions < kMinDivisions) p.divisions = kMinDivisions;
        if (p.divisions > kMaxDivisions)
            return NaNurbsPropertyCommon::integerRangeText(0, kMaxDivisions);
    }
    // Written as a negation so that NaN, which fails every comparison, is refused along with
    // negative and infinite radii.
    if (!p.radiusMixed && !(p.radius >= 0.0f && std::isfinite(p.radius)))
        return NaNurbsPropertyCommon::realMinText(0.0);
    return std::wstring();
}

// Stepping down from 1 gives 0 and is held at 1.
int stepDegree(int value, int step) {
    const int v = value + step;
    return v <= 0 ? 1 : std::min(v, kMaxDegree);
}

// Stepping has its own upper limit, separate from the kMaxDivisions that validate applies.
int stepDivisions(int value, int step) {
    return std::clamp(value + step, kMinDivisions, kSpinMaxDivisions);
}

void apply(NaCommandComposite* composite, const std::vector<Na3DViewNurbsCurve*>& figures,
           const NaNurbsCurveProperties& p, CTalvixDoc* document) {
    NaDocumentViewHooks* hooks = document ? document->getViewHooks() : nullptr;
    if (hooks) hooks->beginUpdate();
    Na3DViewMaterial* material = p.material;
    // The material for a colour is obtained once, ahead of the loop, so that all figures share it.
    if (!p.materialMixed && p.materialFromColor)
        material = NaNurbsPropertyCommon::materialForColor(document, p.color, composite);
    for (Na3DViewNurbsCurve* f : figures) {
        // Recorded before the first change to the figure, so that undo can return to its earlier
        // values.
        composite->add(new Na3DVNCurveCPropCommand(f));
        if (!p.materialMixed && material) f->setMaterial(material);
        if (!p.divisionsMixed) f->m_divisions = std::max(1, p.divisions);
        if (!p.drawMixed) {
            f->m_drawControlPolygon = p.drawControlPolygon;
            f->m_drawCurve = p.drawCurve;
        }
        if (!p.radiusMixed) f->m_renderRadius = p.radius;
        Na3DNurbsCurve* c = f->curve();
        // Only when both values are mixed is there nothing to set. If just the degree is mixed,
        // say 2 and 3, and closed is true, each curve is closed and keeps its own degree.
        if (c && !(p.degreeMixed && p.closedMixed)) {
            const int q = p.degreeMixed || !p.degreeEditable ? c->getDegree() : p.degree;
            const bool closed = p.closedMixed ? c->isClosed() : p.closed;
            NaShapeRestructure::restructureCurve(*c, q, closed);
            c->recalcBoundingBox();
        }
        // Restructuring can change the knots, so the old break point selection is dropped and the
        // corner flags are derived anew.
        f->clearBreakPointSelection();
        f->updateDrawPoints();
        f->updateCornerFlags();
    }
    if (hooks) hooks->endUpdate();
}

}  // namespace NaNurbsCurvePropertyRules

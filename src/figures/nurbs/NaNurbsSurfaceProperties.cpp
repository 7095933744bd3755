/*
 * Holds the surface property dialog's rules apart from its widgets. The values start in gather,
 * are adjusted by the step functions and keepOneDisplay, pass through validate and end in apply. A
 * mixed flag travels with its value all the way: validate skips a mixed number and apply leaves
 * that property of each figure alone. Validation has to come before applying, since apply itself
 * does not check the upper limits.
 */
#include "figures/nurbs/NaNurbsSurfaceProperties.h"

#include <algorithm>
#include <set>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/nurbs/Na3DVNSurfaceCPropCommand.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/nurbs/NaNurbsPropertyCommon.h"
#include "foundation/NaOpenGLTexture.h"
#include "nurbs/NaShapeRestructure.h"

namespace NaNurbsSurfacePropertyRules {

namespace {

// Indexed by texture channel, so the order must follow the channel numbers, from 0 standard to 6
// emission.
const wchar_t* const kChannelLabels[Na3DViewNurbsSurface::kChannelCount] = {
    L"標準テクスチャ:",   L"凹凸テクスチャ:",         L"透明度テクスチャ:", L"光沢テクスチャ:",
    L"反射率テクスチャ:", L"クリッピングテクスチャ:", L"発光テクスチャ:"};

}  // namespace

std::wstring summaryText(const std::vector<Na3DViewNurbsSurface*>& figures) {
    std::wstring text;
    if (figures.size() == 1) {
        const Na3DNurbsSurface* s = figures.front()->surface();
        // Direction 1 is written as horizontal and 2 as vertical. A figure without a surface reads
        // as open, with degree 0 and no control points.
        auto dir = [&](int d, const wchar_t* side, const wchar_t* degree, const wchar_t* count) {
            text += side;
            text += s && s->isClosed(d) ? L"閉じています。" : L"開いています。";
            text += degree + std::to_wstring(s ? s->getDegree(d) : 0) + L"\r\n";
            text += count + std::to_wstring(s ? s->getControlPointCount(d) : 0) + L"\r\n";
        };
        dir(1, L"横:", L"横次数:", L"横制御点数:");
        dir(2, L"縦:", L"縦次数:", L"縦制御点数:");
    } else {
        text += L"曲面数：" + std::to_wstring(figures.size()) + L"\r\n";
    }
    int trims = 0;
    for (const Na3DViewNurbsSurface* f : figures) trims += f->getTrimCount();
    if (trims > 0) text += L"面上線の数:" + std::to_wstring(trims) + L"\r\n";
    for (int c = 0; c < Na3DViewNurbsSurface::kChannelCount; ++c) {
        // The set sorts the names and drops repeats, so a texture shared by three surfaces is
        // listed once.
        std::set<std::wstring> names;
        bool used = false;
        for (const Na3DViewNurbsSurface* f : figures) {
            const NaSurfaceTexMapping* m = f->getTexture(c);
            if (!m) continue;
            // Set before the texture pointer is tested: a mapping without a texture still gives
            // its channel a heading, with no name below it.
            used = true;
            if (m->texture) names.insert(m->texture->m_name);
        }
        if (!used) continue;
        text += L"\r\n";
        text += kChannelLabels[c];
        text += L"\r\n";
        for (const std::wstring& n : names) text += n + L"\r\n";
    }
    return text;
}

NaNurbsSurfaceProperties gather(const std::vector<Na3DViewNurbsSurface*>& figures) {
    NaNurbsSurfaceProperties p;
    if (figures.empty()) return p;
    Na3DViewNurbsSurface* first = figures.front();
    const Na3DNurbsSurface* fs = first->surface();
    p.material = first->getMaterial();
    if (p.material) p.color = p.material->m_diffuseColor;
    // A missing surface counts as open with degree 1. The loop below substitutes the same values,
    // so two figures without a surface do not count as differing.
    p.degreeU = fs ? fs->getDegree(1) : 1;
    p.degreeV = fs ? fs->getDegree(2) : 1;
    p.closedU = fs && fs->isClosed(1);
    p.closedV = fs && fs->isClosed(2);
    p.divisions = first->m_divisions;
    p.wireframe = first->m_wireframeDisplay;
    p.surface = first->m_surfaceDisplay;
    p.controlPolygon = first->m_controlPolygonDisplay;
    // The first figure is included because the trim and bone tests must see it too; compared with
    // itself it raises no mixed flag.
    for (Na3DViewNurbsSurface* f : figures) {
        const Na3DNurbsSurface* s = f->surface();
        if (f->getMaterial() != p.material) p.colorMixed = true;
        if (f->m_wireframeDisplay != p.wireframe || f->m_surfaceDisplay != p.surface ||
            f->m_controlPolygonDisplay != p.controlPolygon)
            p.displayMixed = true;
        if ((s && s->isClosed(1)) != p.closedU) p.closedUMixed = true;
        if ((s && s->isClosed(2)) != p.closedV) p.closedVMixed = true;
        if (f->m_divisions != p.divisions) p.divisionsMixed = true;
        if ((s ? s->getDegree(1) : 1) != p.degreeU) p.degreeUMixed = true;
        if ((s ? s->getDegree(2) : 1) != p.degreeV) p.degreeVMixed = true;
        if (f->isTrimmed()) p.trimmed = true;
        // One figure in a bone group locks degrees and closed flags for the whole selection.
        if (Na3DViewFigureGroup* g = f->getGroup(); g && g->isBone()) p.structureEditable = false;
    }
    if (p.trimmed) p.structureEditable = false;
    p.summary = summaryText(figures);
    return p;
}

std::wstring validate(NaNurbsSurfaceProperties& p) {
    // The pairs hold pointers so that raising a degree below 1 writes back into `p`. A mixed
    // degree is skipped, as its number is only the first figure's. With degrees 0 and 26, the
    // first becomes 1 and the second returns the message, so `p` may already be altered when a
    // value is refused.
    for (auto [value, mixed] : {std::pair<int*, bool>{&p.degreeU, p.degreeUMixed},
                                std::pair<int*, bool>{&p.degreeV, p.degreeVMixed}}) {
        if (mixed) continue;
        if (*value < 1) *value = 1;
        if (*value > kMaxDegree) return NaNurbsPropertyCommon::integerRangeText(0, kMaxDegree);
    }
    if (!p.divisionsMixed) {
        if (p.divisions < 1) p.divisions = 1;
        if (p.divisions > kMaxDivisions)
            return NaNurbsPropertyCommon::integerRangeText(0, kMaxDivisions);
    }
    return std::wstring();
}

// Stepping down from 1 gives 0 and so stays at 1; stepping up from 25 stays at 25.
int stepDegree(int value, int step) {
    const int v = value + step;
    return v <= 0 ? 1 : std::min(v, kMaxDegree);
}

int stepDivisions(int value, int step) {
    const int v = value + step;
    if (v == 0) return 1;
    // Values above the spin limit and negative ones both land on it: a typed 50 stepped down by
    // one gives 49 and becomes 20, and 3 with a step of -5 gives -2 and also becomes 20.
    if (v > kSpinMaxDivisions || v < 0) return kSpinMaxDivisions;
    return v;
}

// Expects the flags as they stand after the clearing and does nothing while one is still on. The
// mode switched back on is never the one just cleared, so the user's click keeps its effect.
void keepOneDisplay(NaNurbsSurfaceProperties& p, int cleared) {
    if (p.wireframe || p.surface || p.controlPolygon) return;
    if (cleared == 2)
        p.surface = true;
    else if (cleared == 0)
        p.controlPolygon = true;
    else
        p.wireframe = true;
}

// Writes the accepted values to the figures between the hooks' begin and end calls, which must
// stay paired. A null document only drops the hooks and the making of a material from a colour.
void apply(NaCommandComposite* composite, const std::vector<Na3DViewNurbsSurface*>& figures,
           const NaNurbsSurfaceProperties& p, CTalvixDoc* document) {
    NaDocumentViewHooks* hooks = document ? document->getViewHooks() : nullptr;
    if (hooks) hooks->beginUpdate();
    Na3DViewMaterial* material = p.material;
    // Done once before the loop, so that all figures share the material and its creation record
    // stands ahead of their property records.
    if (!p.colorMixed && p.materialFromColor)
        material = NaNurbsPropertyCommon::materialForColor(document, p.color, composite);
    for (Na3DViewNurbsSurface* f : figures) {
        // Must come before the first change to the figure, since the record is there to keep its
        // earlier state.
        composite->add(new Na3DVNSurfaceCPropCommand(f));
        if (!p.colorMixed && material) f->setMaterial(material);
        if (!p.displayMixed) {
            f->m_controlPolygonDisplay = p.controlPolygon;
            f->m_wireframeDisplay = p.wireframe;
            f->m_surfaceDisplay = p.surface;
        }
        if (!p.divisionsMixed) f->m_divisions = std::max(1, p.divisions);
        Na3DNurbsSurface* s = f->surface();
        if (s && p.structureEditable && !f->isTrimmed()) {
            // A mixed value falls back to the figure's own. With U degrees 3 and 5 left mixed and
            // V set to 2, the figures end with degrees 3 by 2 and 5 by 2.
            const int du = p.degreeUMixed ? s->getDegree(1) : p.degreeU;
            const int dv = p.degreeVMixed ? s->getDegree(2) : p.degreeV;
            const bool cu = p.closedUMixed ? s->isClosed(1) : p.closedU;
            const bool cv = p.closedVMixed ? s->isClosed(2) : p.closedV;
            NaShapeRestructure::restructureSurface(*s, du, dv, cu, cv);
            // The restructuring works on the surface in place, so the box is computed again from
            // the result.
            s->recalcBoundingBox();
        }
        f->restoreBreakLineSelection({});
        f->updateCornerFlags();
        // Comes last so that the display data is built from the final material, divisions and
        // shape.
        f->updateDisplayData();
    }
    if (hooks) hooks->endUpdate();
}

}  // namespace NaNurbsSurfacePropertyRules

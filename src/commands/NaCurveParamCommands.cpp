// Surface directions reversed or exchanged, and uniform spacing of the spans between break
// points.
#include <algorithm>

#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "document/CTalvixDoc.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/nurbs/Na3DVNCurveCPropCommand.h"
#include "figures/nurbs/Na3DVNSurfaceCPropCommand.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"

namespace NaCurveCommands {

namespace {

// 0: reverse v, 1: reverse u, 2: exchange u and v.
void changeDirections(CTalvixDoc& doc, unsigned id, int how, const wchar_t* name) {
    NaCommandFrame frame(doc, id);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigNurbsSurface};
    if (!frame.select(request, indices) || !frame.dropBoneBound(indices, kNaBoneMoveMessage))
        return;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(name);
    for (int i : indices) {
        auto* f = dynamic_cast<Na3DViewNurbsSurface*>(frame.figure(i));
        if (!f || !f->surface()) continue;
        // Both commands are built while f still holds its old surface, so they must come before
        // setGeometry. The change is made on a copy, not on the surface in place.
        auto* properties = new Na3DVNSurfaceCPropCommand(f);
        auto* change = new NaChangeFigureCommand(f);
        auto* s = new Na3DNurbsSurface(*f->surface());
        // reverse takes the number of the direction, 1 for u and 2 for v, so how = 0 passes 2.
        if (how == 2)
            NaCurveSurfaceOps::swapSurfaceUV(*s);
        else
            s->reverse(how == 1 ? 1 : 2);
        f->setGeometry(s);
        step->add(properties);
        step->add(change);
    }
    frame.record(step);
    frame.endUpdate();
}

}  // namespace

void flipSurfacesV(CTalvixDoc& doc) {
    changeDirections(doc, kFlipSurfaceV, 0, L"曲面縦反転");
}
void flipSurfacesH(CTalvixDoc& doc) {
    changeDirections(doc, kFlipSurfaceH, 1, L"曲面横反転");
}
void swapSurfacesUV(CTalvixDoc& doc) {
    changeDirections(doc, kSwapSurfaceUV, 2, L"曲面の方向交換");
}

// Gives all real spans between break points one width and keeps the empty ones empty, so repeated
// knots stay repeated. Break point k is knot d + k. Open, degree 3, four break points:
// 0,0,0,0,1,1,4,4,4,4 has two real spans over a length of 4, so h is 2 and the result is
// 0,0,0,0,2,2,4,4,4,4. On false, out is left as it was.
bool uniformKnots(std::vector<double>& out, const std::vector<double>& knots, int degree,
                  bool closed, int breakCount) {
    const int d = degree, c = breakCount;
    // Makes sure that the highest knot read through real() exists: d + c - 1 when open, d + c when
    // closed. A count of 0, as for a direction without break lines, ends here too.
    if (d < 1 || c < 1 || static_cast<int>(knots.size()) < d + c + (closed ? 1 : 0)) return false;
    const double t0 = knots[static_cast<size_t>(d)];
    const double t1 = knots[knots.size() - static_cast<size_t>(d) - 1];
    // Whether the span that ends at break point k has a width. Spans of 5e-5 or less count as
    // empty and come out with width 0.
    auto real = [&](int k) {
        return knots[static_cast<size_t>(d + k)] - knots[static_cast<size_t>(d + k - 1)] > 5e-5;
    };
    // A closed direction has one span more, from its last break point round to the first.
    const int last = closed ? c : c - 1;
    int m = 0;
    for (int k = 1; k <= last; ++k) m += real(k) ? 1 : 0;
    // Without a real span (a trimmed surface's direction) there is nothing to space.
    if (m == 0) return false;
    // Dividing by the real spans alone keeps the whole length t1 - t0.
    const double h = (t1 - t0) / m;
    std::vector<double> b = {t0};
    for (int k = 1; k <= last; ++k) b.push_back(b.back() + (real(k) ? h : 0.0));
    // makeUniform passes the same vector for u and then v, and the closed case below only appends,
    // so the old knots must go first.
    out.clear();
    if (!closed) {
        out.assign(static_cast<size_t>(d), b.front());
        out.insert(out.end(), b.begin(), b.end());
        out.insert(out.end(), static_cast<size_t>(d), b.back());
        return true;
    }
    // The width of span k counted round the closed direction: k = -1 is the last span and k = c
    // the first.
    auto L = [&](int k) {
        const int j = ((k % c) + c) % c;
        return b[static_cast<size_t>(j + 1)] - b[static_cast<size_t>(j)];
    };
    // The closed vector is the last d spans, all c spans, then the first d again, so the widths
    // repeat across the seam; that makes c + 2d + 1 knots, counted from 0 and not from t0. Degree
    // 2 with widths 1, 1, 0 gives 0,1,1,2,3,3,4,5.
    double sum = 0;
    out.push_back(0);
    for (int k = c - d; k < c; ++k) out.push_back(sum += L(k));
    for (int k = 0; k < c; ++k) out.push_back(sum += L(k));
    for (int k = 0; k < d; ++k) out.push_back(sum += L(k));
    return true;
}

void makeUniform(CTalvixDoc& doc, const Ask<NaUniformOptions>& ask) {
    NaCommandFrame frame(doc, kMakeUniform);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigNurbsCurve, kFigNurbsSurface};
    if (!frame.select(request, indices)) return;
    // The whole list decides, hidden figures included; one bone-bound figure refuses it all.
    std::vector<Na3DViewNurbsCurve*> curves;
    std::vector<Na3DViewNurbsSurface*> surfaces;
    bool boneMet = false;
    for (int i = 0; i < frame.figureCount(); ++i) {
        Na3DViewFigureBase* f = frame.figure(i);
        if (!f->isSelected()) continue;
        auto* c = dynamic_cast<Na3DViewNurbsCurve*>(f);
        auto* s = dynamic_cast<Na3DViewNurbsSurface*>(f);
        if (!c && !s) continue;
        if (NaCommandFrame::isBoneBound(f)) {
            boneMet = true;
        } else if (c) {
            curves.push_back(c);
        } else {
            surfaces.push_back(s);
        }
    }
    if (boneMet) {
        NaCommandFrame::message(kNaBoneVertexMessage);
        return;
    }
    if (curves.empty() && surfaces.empty()) {
        NaCommandFrame::message(L"この操作は、曲線や曲面を選択してから行って下さい。");
        return;
    }
    NaUniformOptions options;
    // The options concern surfaces only, so with curves alone nothing is asked and the curves are
    // respaced in any case.
    if (!surfaces.empty() && ask && !ask(options)) return;
    // With no curves and neither direction chosen nothing would change, so no step is recorded.
    if (curves.empty() && !options.u && !options.v) return;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"曲線・曲面を等間隔にする");
    for (Na3DViewNurbsCurve* f : curves) {
        step->add(new Na3DVNCurveCPropCommand(f));
        const Na3DNurbsCurve* c = f->curve();
        std::vector<double> knots;
        // Starts as a copy of the old curve, so when uniformKnots returns false the figure gets
        // the same geometry back. Otherwise only the knots change; the control points stay, and
        // the curve's shape may shift with the new spacing.
        auto* changed = new Na3DNurbsCurve(*c);
        if (c && uniformKnots(knots, c->getKnots(), c->getDegree(), c->isClosed(),
                              f->getBreakPointCount()))
            changed->setData(knots, c->getHControlPoints(), c->getDegree(), c->isClosed());
        f->setGeometry(changed);
        f->rebindToBone();
    }
    for (Na3DViewNurbsSurface* f : surfaces) {
        step->add(new Na3DVNSurfaceCPropCommand(f));
        const Na3DNurbsSurface* s = f->surface();
        // The two directions are respaced independently; one that is not chosen, or that
        // uniformKnots refuses, keeps the knots read here.
        std::vector<double> ku = s->getKnots(1), kv = s->getKnots(2);
        std::vector<double> knots;
        // A trimmed surface has no break lines: its directions stay as they are.
        if (options.u &&
            uniformKnots(knots, ku, s->getDegree(1), s->isClosed(1), f->getBreakLineCount(1)))
            ku = knots;
        if (options.v &&
            uniformKnots(knots, kv, s->getDegree(2), s->isClosed(2), f->getBreakLineCount(2)))
            kv = knots;
        auto* changed = new Na3DNurbsSurface(*s);
        changed->setData(ku, kv, s->getControlPointCount(1), s->getControlPointCount(2),
                         s->getHControlNet(), s->getDegree(1), s->getDegree(2), s->isClosed(1),
                         s->isClosed(2));
        f->setGeometry(changed);
        // Comes after setGeometry, when f already holds its new surface.
        f->rebindToBone();
    }
    frame.record(step);
    frame.endUpdate();
}

}  // namespace NaCurveCommands

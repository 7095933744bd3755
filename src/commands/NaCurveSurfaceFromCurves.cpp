// Surfaces from curves: a ruled surface between two curves and a Coons patch inside four.
#include <algorithm>

#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "figures/NaModelTolerance.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaKnotBasis.h"

namespace NaCurveCommands {

namespace {

using namespace NaCurveSurfaceOps;

// Degree only goes up here: a curve already at or above the asked degree is left alone and counts
// as success. Callers pass the highest degree of the curves they pair, so both end up equal. Asked
// for 3, a degree 2 curve is raised by one and a degree 3 curve stays.
bool raiseTo(Na3DNurbsCurve& c, int degree) {
    return c.getDegree() >= degree || elevateCurveDegree(c, degree - c.getDegree());
}

// Both curves get each other's interior knots on their normalised ranges.
bool unifyKnots(Na3DNurbsCurve& a, Na3DNurbsCurve& b, int degree) {
    // Both lists are collected before either curve changes, so knots inserted into a cannot
    // influence what b receives.
    std::vector<double> forA, forB;
    if (!collectKnotsToUnify(forA, forB, a.getKnots(), b.getKnots(), degree)) return false;
    for (double t : forA) insertCurveKnot(a, t, 1);
    for (double t : forB) insertCurveKnot(b, t, 1);
    // Callers pair the control points of the two curves by index, so unequal counts after the
    // insertions are a failure.
    return a.getControlPointCount() == b.getControlPointCount();
}

// The figure gets its own heap copy, so callers may pass a surface from their stack. The figure is
// appended to the command before the command is recorded.
void addSurface(NaCommandFrame& frame, const Na3DNurbsSurface& surface, Na3DViewMaterial* material,
                Na3DViewFigureGroup* group, const wchar_t* name) {
    auto* figure = new Na3DViewNurbsSurface(new Na3DNurbsSurface(surface), material);
    auto* add = new NaAddCommand(&frame.document());
    add->m_name = name;
    frame.append(add, figure, group);
    frame.record(add);
}

}  // namespace

// Cuts a closed curve at a knot and rewrites it as an open, clamped one whose first and last
// control points coincide. The work is done on the copy T, and c is written only by the final
// setData, so an earlier failure leaves c as it was.
bool openClosedCurveForRuling(Na3DNurbsCurve& c) {
    const int M = c.getDegree();
    Na3DNurbsCurve T = c;
    if (!c.isClosed() || !shiftClosedCurveSeam(T, 1)) return false;
    double t = 0;
    if (!T.getKnot(t, static_cast<unsigned>(M + 1))) return false;
    // A knot repeated as often as the degree makes the curve pass through a control point, so it
    // can be cut there without changing shape. Only the missing repeats are inserted: degree 3
    // with a simple knot needs two more.
    const int r = T.getKnotMultiplicity(t);
    if (M - r > 0) insertCurveKnot(T, t, M - r);
    shiftClosedCurveSeam(T, 0);
    const std::vector<Na3DHPoint>& tp = T.getHControlPoints();
    const int n = static_cast<int>(tp.size());
    if (n < M) return false;
    // The list starts at index M - 1 and, after wrapping round, ends at the same index. With M = 3
    // and 7 points it takes 2 to 6, then 0 to 2, which makes 8 points with point 2 at both ends.
    std::vector<Na3DHPoint> points(tp.begin() + (M - 1), tp.end());
    points.insert(points.end(), tp.begin(), tp.begin() + M);
    const std::vector<double>& tk = T.getKnots();
    const int N = static_cast<int>(tk.size());
    // V must hold at least one knot, since its front and back are read below.
    if (2 * M - 1 >= N - M) return false;
    std::vector<double> V(tk.begin() + (2 * M - 1), tk.begin() + (N - M));
    // Each end value is added M times to the one already in V, which clamps the curve. With M = 3
    // and 14 knots, V takes indices 5 to 10, and 6 + 3 + 3 = 12 matches 8 points + degree + 1.
    std::vector<double> knots(static_cast<size_t>(M), V.front());
    knots.insert(knots.end(), V.begin(), V.end());
    knots.insert(knots.end(), static_cast<size_t>(M), V.back());
    const double first = V.front();
    for (double& k : knots) k -= first;
    return c.setData(knots, points, M, false);
}

// The curves run along u and four rows of control points lead from A to B along v. The degree must
// not be below that of either curve, because raiseTo never lowers one. The output is assigned only
// on success.
bool ruledSurface(Na3DNurbsSurface& out, const Na3DNurbsCurve& curveA, const Na3DNurbsCurve& curveB,
                  int degree) {
    if (curveA.isEmpty() || curveB.isEmpty()) return false;
    Na3DNurbsCurve A = curveA, B = curveB;
    if (!raiseTo(A, degree) || !raiseTo(B, degree)) return false;
    // The surface closes in u only when both curves are closed. If just one is, that one is cut
    // open so that both have the same kind of knots and points before they are unified.
    bool closed = A.isClosed();
    if (A.isClosed() != B.isClosed()) {
        closed = false;
        if (!openClosedCurveForRuling(A.isClosed() ? A : B)) return false;
    }
    if (!unifyKnots(A, B, degree)) return false;
    const std::vector<Na3DHPoint>& a = A.getHControlPoints();
    const std::vector<Na3DHPoint>& b = B.getHControlPoints();
    const size_t n = a.size();
    std::vector<Na3DHPoint> net = a;
    // The inner rows lie at one and two thirds between paired points, in homogeneous coordinates.
    // Evenly spaced rows keep the cubic in v straight: 0 and 3 give 1 and 2.
    for (size_t k = 0; k < n; ++k) net.push_back((a[k] * 2.0 + b[k]) * (1.0 / 3));
    for (size_t k = 0; k < n; ++k) net.push_back((a[k] + b[k] * 2.0) * (1.0 / 3));
    net.insert(net.end(), b.begin(), b.end());
    Na3DNurbsSurface s(A.getKnots(), {0, 0, 0, 0, 1, 1, 1, 1}, static_cast<int>(n), 4, net, degree,
                       3, closed, false, true, 0.1);
    if (s.isEmpty()) return false;
    out = s;
    return true;
}

void surfaceBetweenTwoCurves(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kSurfaceBetweenCurves);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigNurbsCurve};
    if (!frame.select(request, indices)) return;
    // One curve bounds nothing: there is no second curve to read.
    if (indices.size() < 2) return;
    // The highest degree in the selection serves as the common one, since curves can only be
    // raised to meet it.
    int M = 0;
    for (int i : indices)
        if (auto* c = dynamic_cast<Na3DViewNurbsCurve*>(frame.figure(i)))
            if (c->curve()) M = std::max(M, c->curve()->getDegree());
    auto* a = static_cast<Na3DViewNurbsCurve*>(frame.figure(indices[0]));
    auto* b = static_cast<Na3DViewNurbsCurve*>(frame.figure(indices[1]));
    frame.beginUpdate();
    Na3DNurbsSurface s;
    if (!a->curve() || !b->curve() || !ruledSurface(s, *a->curve(), *b->curve(), M)) return;
    // A material or group is inherited only when both curves share it; otherwise the surface gets
    // the document's first material and no group.
    addSurface(
        frame, s, a->getMaterial() == b->getMaterial() ? a->getMaterial() : doc.m_materials.front(),
        a->getGroup() == b->getGroup() ? a->getGroup() : nullptr, L"二つの曲線の間に曲面を作成");
    frame.endUpdate();
}

bool coonsSurface(Na3DNurbsSurface& out, std::vector<Na3DNurbsCurve> curves) {
    if (curves.size() != 4) return false;
    auto ends = [](const Na3DNurbsCurve& c, Na3DPoint& s, Na3DPoint& e) {
        return c.getControlPoint(s, 0) &&
               c.getControlPoint(e, static_cast<unsigned>(c.getControlPointCount() - 1));
    };
    // The corners meet within the points' 1e-7 as it stands for curves of this size.
    NaPointBounds box;
    for (const Na3DNurbsCurve& c : curves)
        for (const Na3DHPoint& h : c.getHControlPoints())
            box.add(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
    const double same = naLengthTolerance(1e-7, box.extent());
    auto meet = [same](const Na3DPoint& a, const Na3DPoint& b) { return naSameWithin(a, b, same); };
    Na3DPoint P0, P1, I, J;
    if (!ends(curves[0], P0, P1)) return false;
    bool atP0 = false, atP1 = false;
    for (size_t k = 1; k < 4; ++k) {
        Na3DPoint s, e;
        if (!ends(curves[k], s, e)) return false;
        if (meet(s, P0)) {
            I = e;
            atP0 = true;
        } else if (meet(e, P0)) {
            I = s;
            atP0 = true;
        } else if (meet(s, P1)) {
            J = e;
            atP1 = true;
        } else if (meet(e, P1)) {
            J = s;
            atP1 = true;
        }
    }
    if (!atP0 || !atP1) return false;
    Na3DNurbsCurve C0 = curves[0], Ca, Cb, Cc;
    bool hasA = false, hasB = false, hasC = false;
    for (size_t k = 1; k < 4; ++k) {
        Na3DPoint s, e;
        // The result needs no test, because the pass above has already read the ends of the same
        // curves.
        ends(curves[k], s, e);
        Na3DNurbsCurve c = curves[k];
        if (meet(s, P0) && meet(e, I)) {
            Ca = c, hasA = true;
        } else if (meet(s, I) && meet(e, P0)) {
            c.reverse(), Ca = c, hasA = true;
        } else if (meet(s, I) && meet(e, J)) {
            Cc = c, hasC = true;
        } else if (meet(s, J) && meet(e, I)) {
            c.reverse(), Cc = c, hasC = true;
        } else if (meet(s, P1) && meet(e, J)) {
            Cb = c, hasB = true;
        } else if (meet(s, J) && meet(e, P1)) {
            c.reverse(), Cb = c, hasB = true;
        }
    }
    // Three curves have to fill three roles, so two curves on the same side leave another role
    // empty and end here.
    if (!hasA || !hasB || !hasC) return false;
    // Opposite sides must agree in degree and knots, as they share one parameter direction; u and
    // v may differ from each other.
    const int du = std::max(C0.getDegree(), Cc.getDegree());
    const int dv = std::max(Ca.getDegree(), Cb.getDegree());
    if (!raiseTo(C0, du) || !raiseTo(Cc, du) || !raiseTo(Ca, dv) || !raiseTo(Cb, dv)) return false;
    if (!unifyKnots(C0, Cc, du) || !unifyKnots(Ca, Cb, dv)) return false;
    const std::vector<Na3DHPoint>& c0 = C0.getHControlPoints();
    const std::vector<Na3DHPoint>& cc = Cc.getHControlPoints();
    const std::vector<Na3DHPoint>& ca = Ca.getHControlPoints();
    const std::vector<Na3DHPoint>& cb = Cb.getHControlPoints();
    const int nu = static_cast<int>(c0.size()), nv = static_cast<int>(ca.size());
    if (nu < 2 || nv < 2) return false;
    auto h = [](const Na3DPoint& p) { return Na3DHPoint(p.x, p.y, p.z, 1); };
    std::vector<Na3DHPoint> net = c0;
    // The first and last rows are c0 and cc themselves, so the corners come from them and the ends
    // of ca and cb are skipped. Each row between starts with ca and ends with cb, which keeps all
    // four borders exact.
    for (int K = 1; K <= nv - 2; ++K) {
        const double t = double(K) / (nv - 1);
        const Na3DHPoint A = h(P0 * (1 - t) + I * t), B = h(P1 * (1 - t) + J * t);
        const size_t k = static_cast<size_t>(K);
        net.push_back(ca[k]);
        for (int i = 1; i <= nu - 2; ++i) {
            const double s = double(i) / (nu - 1);
            const size_t c = static_cast<size_t>(i);
            // Both blends between opposite sides contain the corners' bilinear patch, so it is
            // subtracted once. For a flat square of side 3 with points at thirds, the point at s =
            // t = 1/3 is (1,1) + (1,1) - (1,1) = (1,1), and its weight is 1 + 1 - 1 = 1.
            net.push_back(c0[c] * (1 - t) + cc[c] * t + ca[k] * (1 - s) + cb[k] * s -
                          (A * (1 - s) + B * s));
        }
        net.push_back(cb[k]);
    }
    net.insert(net.end(), cc.begin(), cc.end());
    Na3DNurbsSurface s(C0.getKnots(), Ca.getKnots(), nu, nv, net, du, dv, false, false, true, 0.1);
    if (s.isEmpty()) return false;
    out = s;
    return true;
}

void surfaceInsideFourCurves(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kSurfaceInsideCurves);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigNurbsCurve};
    if (!frame.select(request, indices)) return;
    // Closed and empty curves are dropped rather than refused, so four open curves still work when
    // a closed one is selected with them.
    std::vector<Na3DViewNurbsCurve*> open;
    for (int i : indices)
        if (auto* c = dynamic_cast<Na3DViewNurbsCurve*>(frame.figure(i)))
            if (c->curve() && !c->curve()->isEmpty() && !c->curve()->isClosed()) open.push_back(c);
    const wchar_t* refusal =
        L"この操作は、閉じていない，互いにつながっている四つの曲線を選択してから"
        L"行って下さい。";
    std::vector<Na3DNurbsCurve> curves;
    for (Na3DViewNurbsCurve* c : open) curves.push_back(*c->curve());
    Na3DNurbsSurface s;
    if (open.size() != 4 || !coonsSurface(s, curves)) {
        NaCommandFrame::message(refusal);
        return;
    }
    Na3DViewMaterial* material = open[0]->getMaterial();
    Na3DViewFigureGroup* group = open[0]->getGroup();
    // Any difference among the four falls back to the first document material or to no group. The
    // group is compared with that of the first curve, since the local may already have been
    // cleared.
    for (Na3DViewNurbsCurve* c : open) {
        if (c->getMaterial() != material) material = doc.m_materials.front();
        if (c->getGroup() != open[0]->getGroup()) group = nullptr;
    }
    frame.beginUpdate();
    addSurface(frame, s, material, group, L"四つの曲線の内部に曲面を作成");
    frame.endUpdate();
}

}  // namespace NaCurveCommands

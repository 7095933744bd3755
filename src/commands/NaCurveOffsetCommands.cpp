// The control-point 2D offset of planar curves.
#include <cmath>

#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "commands/NaNurbsFrame.h"
#include "commands/NaOffsetPlane.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "foundation/NaLinePlane.h"

namespace NaCurveCommands {

namespace {

// Divides the weights out, so that sides and crossings are worked out in real space; offsetInFrame
// multiplies them in again.
std::vector<Na3DPoint> cartesianPoints(const Na3DNurbsCurve& c) {
    std::vector<Na3DPoint> out;
    for (const Na3DHPoint& h : c.getHControlPoints())
        out.emplace_back(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
    return out;
}

}  // namespace

// Passes the polygon's sides and the chord from first to last point on to naOffsetPlaneNormal. A
// false result, also given for a curve without points, makes offsetCurves2D leave the curve out.
bool curvePlaneNormal(Na3DPoint& normal, const Na3DNurbsCurve& curve, const Na3DPoint& xAxis,
                      const Na3DPoint& yAxis, const Na3DPoint& zAxis) {
    const std::vector<Na3DPoint> P = cartesianPoints(curve);
    if (P.empty()) return false;
    // The sides of the control polygon; the closing side of a closed curve takes no part.
    std::vector<Na3DPoint> sides;
    for (size_t k = 1; k < P.size(); ++k) sides.push_back(P[k] - P[k - 1]);
    return naOffsetPlaneNormal(normal, sides, P.back() - P.front(), xAxis, yAxis, zAxis);
}

namespace {

// The offset of a curve of 1 to 1024 units (the crossings of the moved edges judged as such).
Na3DNurbsCurve offsetInFrame(const Na3DNurbsCurve& curve, const Na3DPoint& N, double d) {
    const std::vector<Na3DPoint> P = cartesianPoints(curve);
    const int n = static_cast<int>(P.size());
    const bool closed = curve.isClosed();
    // The number of edges: a closed polygon has one more, from the last point back to the first.
    // An open curve without points gives -1, hence the max below.
    const int m = closed ? n : n - 1;
    // Wraps the index both ways: with n = 4, at(4) is point 0 and at(-1) is point 3.
    auto at = [&P, n](int k) { return P[static_cast<size_t>(((k % n) + n) % n)]; };
    std::vector<Na3DPoint> o(static_cast<size_t>(std::max(m, 0)));
    for (int k = 0; k < m; ++k) {
        o[static_cast<size_t>(k)] = naOffsetDirection(at(k + 1) - at(k), N);
    }
    std::vector<Na3DPoint> moved;
    // Each edge gives the new place of its start point, where it crosses the edge before it after
    // both have moved by d. The last edge of an open curve also gives its end point, so moved has
    // one point for each source point, in the same order. For (0,0), (4,0), (4,3) with d = 1 and
    // directions (0,-1) and (1,0), the points go to (0,-1), (5,-1) and (5,3).
    for (int k = 0; k < m; ++k) {
        const Na3DPoint A = at(k), B = at(k + 1), ok = o[static_cast<size_t>(k)];
        if (closed || k > 0) {
            const int p = k > 0 ? k - 1 : m - 1;
            const Na3DPoint op = o[static_cast<size_t>(p)];
            Na3DPoint x;
            // Where no crossing is found, the point moves by d along the offset direction of the
            // edge that starts there.
            if (intersectLines(x, Na3DSegment(A + ok * d, B + ok * d),
                               Na3DSegment(at(p) + op * d, A + op * d)))
                moved.push_back(x);
            else
                moved.push_back(A + ok * d);
        } else {
            moved.push_back(A + ok * d);
        }
        if (!closed && k == m - 1) moved.push_back(B + ok * d);
    }
    // A single point has no edge to give a direction, so it stays where it is.
    if (n == 1) moved = P;
    std::vector<Na3DHPoint> h;
    const std::vector<Na3DHPoint>& source = curve.getHControlPoints();
    for (size_t i = 0; i < moved.size() && i < source.size(); ++i) {
        // moved[i] takes the weight of source[i], which is why the order above must hold. Knots
        // and degree carry over unchanged.
        const double w = source[i][3];
        h.emplace_back(moved[i].x * w, moved[i].y * w, moved[i].z * w, w);
    }
    Na3DNurbsCurve out;
    out.setData(curve.getKnots(), h, curve.getDegree(), closed);
    return out;
}

}  // namespace

// The distance is a length and scales with the curve; the normal does not. At f = 4 a distance of
// 0.5 is worked as 2 and comes back as 0.5.
Na3DNurbsCurve offsetControlPoints(const Na3DNurbsCurve& curve, const Na3DPoint& N, double d) {
    const double f = naCurvesFrameScale({&curve});
    if (f == 1) return offsetInFrame(curve, N, d);
    return naScaled(offsetInFrame(naScaled(curve, f), N, d * f), 1 / f);
}

// The source curves stay. Each offset becomes a new figure with the display attributes, material
// and group of its source, and all of them form one recorded step.
void offsetCurves2D(CTalvixDoc& doc, const Ask<NaCurveOffsetOptions>& ask) {
    NaCommandFrame frame(doc, kOffsetCurves2D);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigNurbsCurve};
    if (!frame.select(request, indices) || !frame.dropBoneBound(indices)) return;
    Na3DPoint origin, xAxis, yAxis, zAxis;
    doc.GetCurrentUCSFrame(origin, xAxis, yAxis, zAxis);
    // accepted and normals are filled together: index k is a curve in one and its normal in the
    // other.
    std::vector<Na3DViewNurbsCurve*> accepted;
    std::vector<Na3DPoint> normals;
    for (int i : indices) {
        auto* c = dynamic_cast<Na3DViewNurbsCurve*>(frame.figure(i));
        Na3DPoint N;
        if (!c || !c->curve() || c->curve()->isEmpty() ||
            !curvePlaneNormal(N, *c->curve(), xAxis, yAxis, zAxis))
            continue;
        accepted.push_back(c);
        normals.push_back(N);
    }
    // With no curve left the command ends here; otherwise it goes on with the accepted ones after
    // the notice.
    if (accepted.size() < indices.size()) {
        if (accepted.empty()) {
            NaCommandFrame::message(L"平面上にない曲線はオフセットできません。");
            return;
        }
        NaCommandFrame::message(L"平面上にない曲線がありました。これらはオフセットされません。");
    }
    NaCurveOffsetOptions options;
    // Without an ask the default options hold. A refusal ends the command before any figure or
    // step is made.
    if (ask && !ask(options)) return;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"曲線の制御点オフセット");
    auto* add = new NaAddCommand(&doc);
    step->add(add);
    for (size_t k = 0; k < accepted.size(); ++k) {
        Na3DViewNurbsCurve* c = accepted[k];
        const Na3DNurbsCurve moved = offsetControlPoints(*c->curve(), normals[k], options.distance);
        if (moved.isEmpty()) continue;
        auto* f = new Na3DViewNurbsCurve;
        f->copyDisplayAttributes(c);
        f->setGeometry(new Na3DNurbsCurve(moved));
        f->setMaterial(c->getMaterial());
        frame.append(add, f, c->getGroup());
    }
    frame.record(step);
    frame.endUpdate();
}

}  // namespace NaCurveCommands

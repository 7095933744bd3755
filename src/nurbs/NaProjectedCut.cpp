/*
 * Finds where a drawn stroke crosses a curve or a surface's knot lines in window coordinates. The
 * stroke becomes flat segments and the curve a flat copy with the same knots, so a parameter found
 * on the copy is used directly for the original. A box test discards distant pairs, then
 * crossPiece refines several starts and keeps one crossing per segment. The surface search first
 * builds an iso-curve for each knot in the parameter range and lets all of them compete for the
 * same per-segment result.
 */
#include "nurbs/NaProjectedCut.h"

#include <algorithm>
#include <cmath>

#include "foundation/Na3DSegment.h"
#include "foundation/NaConstants.h"
#include "foundation/NaIntersection.h"
#include "nurbs/NaCurveSurfaceOps.h"

namespace NaProjectedCut {

namespace {

struct Box2 {
    double maxX, maxY, minX, minY;
};

Box2 curveBox(const Na3DNurbsCurve& c) {
    double mx, my, mz, nx, ny, nz;
    c.getBoundingBox(mx, my, mz, nx, ny, nz);
    return {mx, my, nx, ny};
}

// Only a strict gap separates the boxes, so touching boxes and the flat box of a horizontal or
// vertical piece still count as overlapping.
bool overlaps(const Box2& a, const Box2& b) {
    return !(a.maxX < b.minX || b.maxX < a.minX || a.maxY < b.minY || b.maxY < a.minY);
}

// The best crossing of one stroke piece so far.
struct PieceBest {
    // Starts huge so that the first accepted crossing wins; param means something only once dir is
    // not 0.
    double distance = NaHugeValue;
    double param = 0;
    int dir = 0;  // 0: none yet
};

// Tries the n + 1 starts over the planar curve's range against one piece and keeps the crossing
// nearest to the piece's start when it beats the piece's best.
void crossPiece(PieceBest& best, const Na3DNurbsCurve& planar, int controlCount,
                const Na3DSegment& piece, int dir) {
    double t0, t1;
    if (!planar.getParamRange(t0, t1)) return;
    // At least one step, which avoids a division by zero. A range of 0 to 1 with n = 4 is started
    // at 0, 0.25, 0.5, 0.75 and 1.
    const int n = std::max(1, controlCount);
    for (int i = 0; i <= n; ++i) {
        double t = t0 + i * (t1 - t0) / n;
        if (!NaCurveSurfaceOps::refineCurveLineCrossing(t, planar, piece)) continue;
        Na3DPoint q;
        if (!planar.getPoint(q, t)) continue;
        q.z = 0;
        // A refined point counts only when it lies on the drawn piece itself.
        if (!isPointOnSegment(q, piece)) continue;
        const double d = (piece.getPoint0() - q).length();
        // Strictly less: on equal distance the earlier find stays, be it from a lower start or
        // from an iso-curve tried before.
        if (d < best.distance) {
            best.distance = d;
            best.param = t;
            best.dir = dir;
        }
    }
}

std::vector<Na3DSegment> windowPieces(const std::vector<Na3DPoint>& strokePoints,
                                      const Projection& project) {
    std::vector<Na3DPoint> w;
    w.reserve(strokePoints.size());
    for (const Na3DPoint& p : strokePoints) {
        double x, y;
        project(x, y, p);
        w.emplace_back(x, y, 0);
    }
    std::vector<Na3DSegment> pieces;
    // Piece j joins stroke points j and j + 1, so four points give three pieces. Writing j + 1 <
    // size keeps an empty list from wrapping the unsigned count.
    for (size_t j = 0; j + 1 < w.size(); ++j) pieces.emplace_back(w[j], w[j + 1]);
    return pieces;
}

Box2 pieceBox(const Na3DSegment& s, bool truncate) {
    double ax = s.getPoint0().x, ay = s.getPoint0().y, bx = s.getPoint1().x, by = s.getPoint1().y;
    // Truncation goes towards zero: 12.7 becomes 12. Just the box is affected; the crossing itself
    // is computed with the untruncated piece.
    if (truncate) {
        ax = std::trunc(ax);
        ay = std::trunc(ay);
        bx = std::trunc(bx);
        by = std::trunc(by);
    }
    return {std::max(ax, bx), std::max(ay, by), std::min(ax, bx), std::min(ay, by)};
}

}  // namespace

Na3DNurbsCurve projectCurve(const Na3DNurbsCurve& curve, const Projection& project) {
    std::vector<Na3DHPoint> pts;
    pts.reserve(curve.getHControlPoints().size());
    for (const Na3DHPoint& h : curve.getHControlPoints()) {
        // The projection needs a Cartesian point, so the weight is divided out and multiplied back
        // afterwards. For example (4, 6, 2, 2) is the point (2, 3, 1); if that projects to (100,
        // 50), the stored point is (200, 100, 0, 2).
        const double w = h[3];
        double x, y;
        project(x, y, Na3DPoint(h[0] / w, h[1] / w, h[2] / w));
        pts.emplace_back(w * x, w * y, 0.0, w);
    }
    return Na3DNurbsCurve(curve.getKnots(), pts, curve.getDegree(), curve.isClosed());
}

std::vector<double> findCurveCrossings(const Na3DNurbsCurve& curve,
                                       const std::vector<Na3DPoint>& strokePoints,
                                       const Projection& project) {
    std::vector<double> out;
    if (curve.isEmpty() || strokePoints.size() < 2) return out;
    const Na3DNurbsCurve planar = projectCurve(curve, project);
    if (planar.isEmpty()) return out;
    const Box2 box = curveBox(planar);
    for (const Na3DSegment& piece : windowPieces(strokePoints, project)) {
        if (!overlaps(pieceBox(piece, false), box)) continue;
        PieceBest best;
        // The direction 1 merely marks the piece as crossed here; a curve has a single parameter.
        crossPiece(best, planar, curve.getControlPointCount(), piece, 1);
        if (best.dir != 0) out.push_back(best.param);
    }
    return out;
}

std::vector<SurfaceCrossing> findSurfaceCrossings(const Na3DNurbsSurface& surface,
                                                  const std::vector<Na3DPoint>& strokePoints,
                                                  const Projection& project) {
    std::vector<SurfaceCrossing> out;
    if (surface.isEmpty() || strokePoints.size() < 2) return out;
    const std::vector<Na3DSegment> pieces = windowPieces(strokePoints, project);
    // One entry per piece, kept over both passes, so u and v iso-curves compete for the nearest
    // crossing.
    std::vector<PieceBest> best(pieces.size());
    const int nu = surface.getControlPointCount(1), nv = surface.getControlPointCount(2);
    const std::vector<Na3DHPoint>& net = surface.getHControlNet();

    // Pass `along` = 1: iso-curves in u at the v knots (crossings give u parameters); 2: the
    // other way round.
    for (int along = 1; along <= 2; ++along) {
        const int other = along == 1 ? 2 : 1;
        const int lineCount = along == 1 ? nu : nv;  // lines across the iso-curves
        const int lineLength = along == 1 ? nv : nu;
        // Each line is a row of control points running in the other direction. With nu = 4, nv = 3
        // and along = 1 there are four lines of three points; evaluating all four at one v knot
        // gives the four control points of a u iso-curve.
        std::vector<Na3DNurbsCurve> lines(lineCount);
        std::vector<Na3DHPoint> pts(lineLength);
        for (int l = 0; l < lineCount; ++l) {
            for (int i = 0; i < lineLength; ++i) {
                const int iu = along == 1 ? l : i;
                const int iv = along == 1 ? i : l;
                pts[i] = net[iu + static_cast<size_t>(iv) * nu];
            }
            lines[l].setData(surface.getKnots(other), pts, surface.getDegree(other),
                             surface.isClosed(other));
        }
        const std::vector<double>& K = surface.getKnots(other);
        const int p = surface.getDegree(other);
        // Covers the parameter range with both ends: p = 3 and eight knots give k = 3 and 4. A
        // repeated knot is tried again, but its equal distances do not replace the first find.
        for (int k = p; k < static_cast<int>(K.size()) - p; ++k) {
            std::vector<Na3DHPoint> iso(lineCount);
            bool ok = true;
            // Homogeneous points are taken, not Cartesian ones, so the iso-curve keeps the weights
            // it needs as a rational curve.
            for (int l = 0; l < lineCount && ok; ++l) ok = lines[l].getHPoint(iso[l], K[k]);
            if (!ok) continue;
            const Na3DNurbsCurve isoCurve(surface.getKnots(along), iso, surface.getDegree(along),
                                          surface.isClosed(along));
            if (isoCurve.isEmpty()) continue;
            const Na3DNurbsCurve planar = projectCurve(isoCurve, project);
            if (planar.isEmpty()) continue;
            const Box2 box = curveBox(planar);
            for (size_t j = 0; j < pieces.size(); ++j) {
                if (!overlaps(pieceBox(pieces[j], true), box)) continue;
                crossPiece(best[j], planar, lineCount, pieces[j], along);
            }
        }
    }
    for (const PieceBest& b : best)
        if (b.dir != 0) out.push_back({b.dir, b.param});
    return out;
}

}  // namespace NaProjectedCut

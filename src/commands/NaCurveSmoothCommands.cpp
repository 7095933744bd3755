// Smoothing creases: the two neighbours of each selected crease's corner control point turned
// onto one straight line through it.
#include <algorithm>
#include <cmath>
#include <functional>

#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "commands/NaCurveSurfaceScan.h"
#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "figures/NaModelTolerance.h"
#include "figures/nurbs/Na3DVNCurveCPropCommand.h"
#include "figures/nurbs/Na3DVNSurfaceCPropCommand.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "foundation/NaConstants.h"

namespace NaCurveCommands {

namespace {

bool isZero(const Na3DPoint& v) {
    return v == Na3DPoint(0, 0, 0);
}

// Points one within the points' 1e-7 as it stands for a corner whose longest leg is `size`: the
// same corner drawn in metres or in millimetres keeps or loses its legs alike.
bool samePoint(const Na3DPoint& a, const Na3DPoint& b, double size) {
    return naSameWithin(a, b, naLengthTolerance(1e-7, size));
}

// Whether the knot of break point b lies in a run of at least `degree` equal knots.
bool creaseAt(const std::vector<double>& k, int degree, int b) {
    // Break point b is knot degree + b. With degree 3 and knots 0,0,0,0,1,1,1,2,2,2,2, b = 1 is
    // index 4; the run goes from 4 to 6, three equal knots, so it is a crease. Knots are compared
    // exactly, without a tolerance.
    const int i = degree + b;
    if (i < 0 || i >= static_cast<int>(k.size())) return false;
    int lo = i, hi = i;
    while (lo > 0 && k[static_cast<size_t>(lo - 1)] == k[static_cast<size_t>(i)]) --lo;
    while (hi + 1 < static_cast<int>(k.size()) &&
           k[static_cast<size_t>(hi + 1)] == k[static_cast<size_t>(i)])
        ++hi;
    return hi - lo + 1 >= degree;
}

Na3DPoint cartesian(const Na3DHPoint& p) {
    return Na3DPoint(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
}

// The reverse of cartesian: multiplies the weight back into the coordinates.
Na3DHPoint placed(const Na3DPoint& p, double w) {
    return Na3DHPoint(p.x * w, p.y * w, p.z * w, w);
}

// The break points (lines) of one direction whose corners are smoothed: selected creases,
// the ends only of a closed direction; each crease once.
std::vector<int> cornersToSmooth(const std::vector<double>& knots, int degree, bool closed,
                                 int count, const std::function<bool(int)>& selected) {
    std::vector<int> corners;
    for (int b = 0; b < count;) {
        const bool candidate = closed || (b != 0 && b != count - 1);
        if (candidate && selected(b) && creaseAt(knots, degree, b)) {
            // When b is the first break point of its run, the curve passes through control point
            // degree + b - 1. With degree 3 and b = 1 that is point 3, and the search goes on at b
            // = 4, past the three break points of the run. In a closed direction the index can run
            // past the last control point, so the callers wrap it.
            const int c = degree + b - 1;
            corners.push_back(c);
            b = c + 1;
        } else {
            ++b;
        }
    }
    return corners;
}

}  // namespace

// Turns both legs of a corner onto the line through it that is square to the bisector of the legs,
// in their plane. Each leg keeps its length and each point its weight, and the corner stays. For
// legs (1,0,0) and (0,2,0) from a corner at the origin, a goes to about (0.71,-0.71,0) and b to
// (-1.41,1.41,0). On false, a and b are untouched.
bool smoothCorner(Na3DHPoint& a, const Na3DHPoint& corner, Na3DHPoint& b) {
    const Na3DPoint A = cartesian(a), C = cartesian(corner), B = cartesian(b);
    Na3DPoint e = A - C, f = B - C;
    const double le = e.length(), lf = f.length();
    const double size = std::max(le, lf);
    // Comes before the divisions by le and lf: a collapsed leg has no direction to turn.
    if (samePoint(A, C, size) || samePoint(B, C, size)) return false;
    e = e * (1.0 / le);
    f = f * (1.0 / lf);
    // Unit legs that point opposite ways have a dot product of -1, so the corner is already
    // straight. Their sum would be close to zero and give no bisector.
    if (dotProduct(e, f) < NaEpsilon - 1) return false;
    Na3DPoint g = crossProduct(e, f);
    // Legs folded onto each other span no plane, so the z axis stands in as its normal.
    if (isZero(g)) g = Na3DPoint(0, 0, 1);
    // With g as normal, -l lies on the side of e and +l on the side of f, so the two neighbours do
    // not change sides.
    const Na3DPoint l = crossProduct(g, e + f).normalized();
    a = placed(C - l * le, a[3]);
    b = placed(C + l * lf, b[3]);
    return true;
}

void smoothCreases(CTalvixDoc& doc) {
    NaCommandFrame frame(doc, kSmoothCreases);
    if (!selectCurveOrSurfaceParts(frame)) return;
    // The part selections of the whole list decide, and any bone-bound candidate refuses all.
    auto qualifies = [](const std::vector<bool>& bits, bool closed) {
        const int count = static_cast<int>(bits.size());
        for (int b = 0; b < count; ++b)
            if ((closed || (b != 0 && b != count - 1)) && bits[static_cast<size_t>(b)]) return true;
        return false;
    };
    const NaCurveSurfaceScan scan = scanCurvesAndSurfaces(
        frame,
        [&qualifies](Na3DViewNurbsCurve* c) {
            // The degree is tested before the bone, so a bone-bound curve below degree 3 is merely
            // skipped. For surfaces the bone is tested first.
            if (c->curve()->getDegree() < 3) return NaScanVerdict::Skip;
            if (NaCommandFrame::isBoneBound(c)) return NaScanVerdict::Bone;
            return qualifies(breakPointBits(*c), c->curve()->isClosed()) ? NaScanVerdict::Take
                                                                         : NaScanVerdict::Skip;
        },
        [&qualifies](Na3DViewNurbsSurface* s) {
            if (NaCommandFrame::isBoneBound(s)) return NaScanVerdict::Bone;
            if (s->isTrimmed()) return NaScanVerdict::Skip;
            const Na3DNurbsSurface* g = s->surface();
            // One direction of degree 3 or more with a usable selection is enough to take the
            // surface.
            for (int dir : {1, 2})
                if (g->getDegree(dir) >= 3 && qualifies(breakLineBits(*s, dir), g->isClosed(dir)))
                    return NaScanVerdict::Take;
            return NaScanVerdict::Skip;
        });
    if (scanRefused(scan,
                    L"この操作は、三次以上の曲線、曲面の折り目を部分選択してから行ってください。"))
        return;
    const std::vector<Na3DViewNurbsCurve*>& curves = scan.curves;
    const std::vector<Na3DViewNurbsSurface*>& surfaces = scan.surfaces;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"折り目を滑らかにする");
    for (Na3DViewNurbsCurve* f : curves) {
        step->add(new Na3DVNCurveCPropCommand(f));
        // Read before setGeometry, to be put back after it.
        const std::vector<bool> selection = f->breakPointSelection();
        auto* c = new Na3DNurbsCurve(*f->curve());
        const int n = c->getControlPointCount();
        for (int corner :
             cornersToSmooth(c->getKnots(), c->getDegree(), c->isClosed(), f->getBreakPointCount(),
                             [f](int b) { return f->isBreakPointSelected(b); })) {
            // Wrapping brings the neighbours round the seam of a closed curve: with n = 6 and
            // corner 5 the next point is 0.
            const unsigned ia = unsigned(((corner - 1) % n + n) % n);
            const unsigned ic = unsigned(((corner % n) + n) % n);
            const unsigned ib = unsigned(((corner + 1) % n + n) % n);
            Na3DHPoint a, m, b;
            c->getHControlPoint(a, ia);
            c->getHControlPoint(m, ic);
            c->getHControlPoint(b, ib);
            // A corner that is already straight or has a collapsed leg is passed over; the others
            // of the curve still go on.
            if (!smoothCorner(a, m, b)) continue;
            c->setHControlPoint(a, ia);
            c->setHControlPoint(b, ib);
        }
        f->setGeometry(c);
        // The selection stays as the user left it.
        f->restoreBreakPointSelection(selection);
    }
    for (Na3DViewNurbsSurface* f : surfaces) {
        step->add(new Na3DVNSurfaceCPropCommand(f));
        const std::vector<bool> selection = f->breakLineSelection();
        auto* s = new Na3DNurbsSurface(*f->surface());
        const int nu = s->getControlPointCount(1), nv = s->getControlPointCount(2);
        const int uCount = f->getBreakLineCount(1);
        // Records, for u and for v, the control point indices of the creases worked on; the
        // diagonal pass below moves points only next to these.
        std::vector<char> smoothed[2] = {std::vector<char>(size_t(nu), 0),
                                         std::vector<char>(size_t(nv), 0)};
        for (int dir : {1, 2}) {
            const int n = dir == 1 ? nu : nv, m = dir == 1 ? nv : nu;
            // Break lines share one numbering for selection, the u lines first, so line b of v is
            // uCount + b.
            const int offset = dir == 1 ? 0 : uCount;
            for (int corner : cornersToSmooth(s->getKnots(dir), s->getDegree(dir), s->isClosed(dir),
                                              f->getBreakLineCount(dir), [f, offset](int b) {
                                                  return f->isBreakLineSelected(offset + b);
                                              })) {
                const int ia = ((corner - 1) % n + n) % n, ic = ((corner % n) + n) % n,
                          ib = ((corner + 1) % n + n) % n;
                smoothed[dir - 1][size_t(ic)] = 1;
                // A crease of a surface runs across the whole net, so the corner is smoothed once
                // in each of the m rows that cross it. The v pass works on points the u pass has
                // already turned.
                for (int i = 0; i < m; ++i) {
                    // Turns an index k along dir and the row i into the (u, v) order of the net.
                    auto at = [dir, i](int k) {
                        return dir == 1 ? std::pair<unsigned, unsigned>(unsigned(k), unsigned(i))
                                        : std::pair<unsigned, unsigned>(unsigned(i), unsigned(k));
                    };
                    Na3DHPoint a, c, b;
                    s->getHControlPoint(a, at(ia).first, at(ia).second);
                    s->getHControlPoint(c, at(ic).first, at(ic).second);
                    s->getHControlPoint(b, at(ib).first, at(ib).second);
                    if (!smoothCorner(a, c, b)) continue;
                    s->setHControlPoint(a, at(ia).first, at(ia).second);
                    s->setHControlPoint(b, at(ib).first, at(ib).second);
                }
            }
        }
        // Where two smoothed creases cross, the point diagonal to the crossing completes the
        // parallelogram of the corner and its two neighbours on the crease lines.
        auto cornerFlags = [s](int dir) {
            const int n = s->getControlPointCount(dir), p = s->getDegree(dir);
            const std::vector<double>& k = s->getKnots(dir);
            std::vector<char> flags(size_t(n), 0);
            if (!s->isClosed(dir)) flags[0] = 1;
            // The number of break points, from the knot count: p knots less at each end, and one
            // less again when closed. An open direction of degree 3 with 11 knots has 5.
            const int count = static_cast<int>(k.size()) - 2 * p - (s->isClosed(dir) ? 1 : 0);
            for (int b = 0; b < count; ++b) {
                // Only the first break point of a run of equal knots is looked at, since the index
                // of the corner point follows from that one. Unselected creases are flagged too;
                // smoothed sorts them out below.
                const bool first = b == 0 || k[size_t(p + b - 1)] != k[size_t(p + b)];
                if (first && creaseAt(k, p, b)) flags[size_t(((p - 1 + b) % n + n) % n)] = 1;
            }
            return flags;
        };
        const std::vector<char> fu = cornerFlags(1), fv = cornerFlags(2);
        // Tells on which side of j a flagged index lies: -1 before, 1 after, 0 for none. The one
        // after wins when both are flagged, and only a closed direction looks across the seam.
        auto side = [](const std::vector<char>& flags, int j, bool closed) {
            const int n = static_cast<int>(flags.size());
            int N = 0;
            if (j > 0 ? flags[size_t(j - 1)] : (closed && flags[size_t(n - 1)])) N = -1;
            if (j < n - 1 ? flags[size_t(j + 1)] : (closed && flags[0])) N = 1;
            return N;
        };
        // Runs after both smoothing passes, because it builds on the neighbours they have placed.
        // Here k is the crease next to j in v and a the one next to i in u; both must have been
        // smoothed.
        for (int j = 0; j < nv; ++j) {
            const int N = side(fv, j, s->isClosed(2));
            if (N == 0) continue;
            const int k = ((j + N) % nv + nv) % nv;
            if (!smoothed[1][size_t(k)]) continue;
            for (int i = 0; i < nu; ++i) {
                const int Y = side(fu, i, s->isClosed(1));
                if (Y == 0) continue;
                const int a = ((i + Y) % nu + nu) % nu;
                if (!smoothed[0][size_t(a)]) continue;
                // S is the crossing itself, Q and R are its neighbours on the two crease lines,
                // and P is the diagonal point to be moved.
                Na3DPoint Q, R, S, P;
                s->getControlPoint(Q, unsigned(a), unsigned(j));
                s->getControlPoint(R, unsigned(i), unsigned(k));
                s->getControlPoint(S, unsigned(a), unsigned(k));
                s->getControlPoint(P, unsigned(i), unsigned(j));
                // The longer leg sets the scale for the tests. If Q or R coincides with S there is
                // no parallelogram to complete.
                const double size = std::max((Q - S).length(), (R - S).length());
                if (samePoint(Q, S, size) || samePoint(R, S, size)) continue;
                // With S at (0,0,0), Q at (0,1,0.2) and R at (1,0,0.3) the target is (1,1,0.5),
                // which puts all four points in one plane.
                const Na3DPoint target = Q + R - S;
                if (!samePoint(target, P, size))
                    s->setControlPoint(target, unsigned(i), unsigned(j));
            }
        }
        // The selection is put back after the new surface is set, from the copy taken before.
        f->setGeometry(s);
        f->restoreBreakLineSelection(selection);
    }
    // All curves and surfaces go into one step, so the command is recorded as a whole.
    frame.record(step);
    frame.endUpdate();
}

}  // namespace NaCurveCommands

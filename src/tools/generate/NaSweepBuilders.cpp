/*
 * Carries a section along a path and turns the result into a mesh, a polyline, or a NURBS curve or
 * surface. A sweep puts the path in travel order, moves the section onto its start if asked,
 * builds one Frames for the whole path and lets carry slide each section point from plane to
 * plane. The positions come out point after point, N + 1 for N path segments, and the surface
 * builders index them by that layout. A curved path is swept as its control polygon, so the swept
 * positions serve as control points and take the path's weights.
 */
#include "tools/generate/NaSweepBuilders.h"

#include <algorithm>
#include <cmath>

#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaRotationAngles.h"
#include "foundation/NaTolerance.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"

namespace {

Na3DPoint apply(const Na3DTMatrix& m, const Na3DPoint& p) {
    Na3DPoint r;
    m.transformPoint(r, p);
    return r;
}

Na3DTMatrix translation(const Na3DPoint& p) {
    Na3DTMatrix m;
    setTranslateMatrix(m, p.x, p.y, p.z);
    return m;
}

Na3DPoint direction(const Na3DSegment& s) {
    return s.getPoint1() - s.getPoint0();
}

// Whether two rows of swept control points meet: within `limit`, NaEpsilon for the sweep's size
// (see sweepLimit).
bool equalH(const Na3DHPoint& a, const Na3DHPoint& b, double limit) {
    // The weight is compared along with the weighted coordinates, so points at one place with
    // different weights do not meet.
    for (int k = 0; k < 4; ++k)
        if (std::fabs(a[k] - b[k]) >= limit) return false;
    return true;
}

// `limit`, written for sweeps of ordinary size, for a sweep through `points`: see
// naLengthTolerance with a magnitude.
double sweepLimit(double limit, const std::vector<Na3DPoint>& points) {
    const NaPointBounds box = NaPointBounds::of(points);
    return naLengthTolerance(limit, box.extent(), box.largestMagnitude());
}

double sweepLimit(double limit, const std::vector<Na3DSegment>& a,
                  const std::vector<Na3DSegment>& b) {
    // One box spans the section and the path together, since rounding along the sweep depends on
    // the coordinates of both.
    NaPointBounds box;
    for (const auto* list : {&a, &b})
        for (const Na3DSegment& s : *list) {
            box.add(s.getPoint0());
            box.add(s.getPoint1());
        }
    return naLengthTolerance(limit, box.extent(), box.largestMagnitude());
}

// The unit vector along a sum of cross products of the vectors whose lengths multiply to
// `reference`, or the zero vector for a sum that is nothing beside them (collinear vectors).
Na3DPoint sweepNormalOf(const Na3DPoint& sum, double reference) {
    // The negated test also sends a NaN length to the zero vector. The bound follows the size of
    // the input: two perpendicular sides of 0.001 give a sum of 1e-6 against a bound of 1e-18 and
    // keep their normal.
    if (!(sum.length() > 1e-12 * reference)) return Na3DPoint();
    return naUnitDirection(sum);
}

Na3DHPoint homogeneous(const Na3DPoint& p, double w) {
    // The coordinates are stored multiplied by the weight: (2, 0, 0) with weight 0.5 becomes (1,
    // 0, 0, 0.5).
    return Na3DHPoint(p.x * w, p.y * w, p.z * w, w);
}

// The path segments in travel order: backwards when the second segment ends where the first
// starts; a closed path starts at the segment whose start lies nearest `centroid`.
std::vector<Na3DSegment> travelOrder(const std::vector<Na3DSegment>& s, bool closed,
                                     bool startAtFirst, const Na3DPoint& centroid) {
    const int n = static_cast<int>(s.size());
    // Only the order of the segments is reversed, not their ends. For the list BC, AB the second
    // ends at B where the first starts, so the walk goes AB, BC and still runs head to tail.
    const int step =
        n >= 2 && naSamePointButForRounding(s[1].getPoint1(), s[0].getPoint0()) ? -1 : 1;
    int k = step > 0 ? 0 : n - 1;
    if (closed && !startAtFirst) {
        double best = NaHugeValue;
        for (int i = 0; i < n; ++i) {
            const double d = (s[i].getPoint0() - centroid).length();
            // The strict comparison keeps the first of several equally near segments.
            if (d < best) {
                best = d;
                k = i;
            }
        }
    }
    std::vector<Na3DSegment> out;
    out.reserve(s.size());
    for (int t = 0; t < n; ++t) {
        out.push_back(s[static_cast<size_t>(k)]);
        k += step;
        // A walk that starts in the middle of a closed path runs off one end of the list and goes
        // on from the other, so each segment is taken once.
        if (k < 0) k = n - 1;
        if (k == n) k = 0;
    }
    return out;
}

// The planes at the path vertices and the growth transform at each, shared by every point.
struct Frames {
    // For n segments planePoint, planeNormal and growth hold n + 1 entries, one for each vertex
    // with both path ends, and unit holds n, one for each segment. The segment list must not be
    // empty.
    std::vector<Na3DPoint> planePoint, planeNormal, unit;
    std::vector<Na3DTMatrix> growth;  // entry 0 unused

    Frames(const std::vector<Na3DSegment>& segs, bool closed, const NaSweepSettings& settings) {
        const size_t n = segs.size();
        for (const Na3DSegment& s : segs) unit.push_back(naUnitDirection(direction(s)));
        // On a closed path the first and last planes share this normal, which bisects the last and
        // first segments, so the start and end rings lie in the same mitre plane. An open path is
        // cut square at its two ends instead.
        const Na3DPoint loopNormal = (unit[n - 1] + unit[0]).normalized();
        planePoint.push_back(segs[0].getPoint0());
        planeNormal.push_back(closed ? loopNormal : unit[0]);
        for (size_t j = 1; j < n; ++j) {
            planePoint.push_back(segs[j - 1].getPoint1());
            planeNormal.push_back((unit[j - 1] + unit[j]).normalized());
        }
        planePoint.push_back(segs[n - 1].getPoint1());
        planeNormal.push_back(closed ? loopNormal : unit[n - 1]);

        // A path of no length grows nothing along it (travelled is 0 all the way).
        double total = 0;
        for (const Na3DSegment& s : segs) total += direction(s).length();
        if (!(total > 0)) total = 1;
        growth.resize(n + 1);
        double travelled = 0;
        for (size_t j = 1; j <= n; ++j) {
            travelled += direction(segs[j - 1]).length();
            // The last vertex takes exactly 1 instead of a quotient of rounded sums, so the end
            // gets the full scale and rotation. With scale 2 and two segments of equal length, the
            // factor s is 1.5 at the middle vertex and 2 at the end.
            const double f = j == n ? 1.0 : travelled / total;
            const double s = (settings.scale - 1.0) * f + 1.0;
            Na3DTMatrix scale, turn;
            setScaleMatrix(scale, s, s, s);
            // Where no turn can be built about the normal, the section is scaled but left
            // unturned.
            if (!setRotateAxisMatrix(turn, settings.rotation * f, planeNormal[j]))
                setIdentityMatrix(turn);
            // The product acts from right to left: the vertex goes to the origin, the section is
            // turned and scaled there, and the vertex goes back. Without the outer pair the scale
            // would also move the section away from the path.
            growth[j] = translation(planePoint[j]) * scale * turn * translation(-planePoint[j]);
        }
    }

    // Positions 0 .. N of one point, appended to out.
    // The point where the line through `at` along the unit direction u meets the plane through
    // q with the unit normal n; false for a line parallel to the plane (the cosine of their angle
    // below NaEpsilon). Worked with the unit direction itself, so that a step of a part drawn in
    // metres meets the plane as a long one does and a point at survey coordinates keeps its
    // digits (a unit added to such a point would lose them).
    static bool slide(Na3DPoint& out, const Na3DPoint& at, const Na3DPoint& u, const Na3DPoint& n,
                      const Na3DPoint& q) {
        const double cosine = dotProduct(n, u);
        // Written as a negated comparison so that a NaN cosine is refused too.
        if (!(std::fabs(cosine) >= NaEpsilon)) return false;
        // The step t solves n · (at + u t - q) = 0. With n and u both (1, 0, 0), at (2, 1, 0) and
        // q (10, 0, 0), t is 8 and the point lands on (10, 1, 0). A negative t is fine: a point
        // ahead of the plane slides back.
        out = at + u * (dotProduct(n, q - at) / cosine);
        return true;
    }

    void carry(std::vector<Na3DPoint>& out, const Na3DPoint& p) const {
        const size_t n = unit.size();
        Na3DPoint at = p, slid;
        // The section need not lie in the first plane, so its points are first brought there along
        // the first segment. A failed slide leaves the point where it is, and the count of
        // positions stays n + 1.
        if (slide(slid, at, unit[0], planeNormal[0], planePoint[0])) at = slid;
        out.push_back(at);
        for (size_t j = 1; j <= n; ++j) {
            if (slide(slid, at, unit[j - 1], planeNormal[j], planePoint[j])) at = slid;
            // Growth is applied to the stored copy only, while `at` goes on unscaled and unturned.
            // Each growth entry already holds the total from the start, so feeding the grown point
            // into the next slide would apply it twice.
            out.push_back(apply(growth[j], at));
        }
    }
};

// The section's normal when its own gives none: the world Z axis made perpendicular to the
// line d, or Z itself.
Na3DPoint fallbackNormal(const Na3DPoint& d) {
    const Na3DPoint z(0, 0, 1);
    const Na3DPoint u = naScaledDirection(d);
    // u × (z × u) is the part of z perpendicular to u, times the squared length of u. For d = (5,
    // 0, 0) it points along (0, 0, 1); for d along Z, or of no length, it vanishes and Z itself is
    // returned.
    const Na3DPoint n = sweepNormalOf(crossProduct(u, crossProduct(z, u)), u.squaredLength());
    return n == Na3DPoint(0, 0, 0) ? z : n;
}

// Moves the section's centroid onto the path's start and its normal along the start direction.
Na3DTMatrix alignment(const Na3DPoint& centroid, const Na3DPoint& normal,
                      const Na3DSegment& start) {
    // The turn goes by way of the X axis: the inverse rotation takes the normal to X, then toPath
    // takes X to the start direction.
    double ayN = 0, azN = 0, ayU = 0, azU = 0;
    getRotateAnglesXToDirection(ayN, azN, normal);
    getRotateAnglesXToDirection(ayU, azU, naUnitDirection(direction(start)));
    Na3DTMatrix toPath, fromNormal;
    setRotateXYZMatrix(toPath, 0, ayU, azU);
    setInverseRotateXYZMatrix(fromNormal, 0, ayN, azN);
    // The centroid is moved to the origin before the turns, so they leave it in place and the last
    // translation puts it exactly on the path's start. A centroid at (5, 0, 0) and a start at (0,
    // 0, 10) end up together at (0, 0, 10).
    return translation(start.getPoint0()) * toPath * fromNormal * translation(-centroid);
}

void segmentCentroidAndNormal(const std::vector<Na3DSegment>& section, Na3DPoint& c,
                              Na3DPoint& normal) {
    // The section must not be empty, because the average divides by its size and the fallback
    // reads its first segment. Each segment adds both its ends, so a closed ring averages its
    // vertices evenly, while an open chain A, B, C gives (A + 2B + C) / 4.
    c = Na3DPoint();
    for (const Na3DSegment& s : section) c += s.getPoint0() + s.getPoint1();
    c = c * (1.0 / (2.0 * static_cast<double>(section.size())));
    // Judged against the products of the sides' lengths: a section of a part drawn in metres
    // has a plane as the same section drawn in millimetres.
    normal = Na3DPoint();
    double reference = 0;
    for (size_t i = 0; i < section.size(); ++i) {
        const Na3DPoint a = direction(section[i]);
        // The last side is paired with the first. A single segment is thus crossed with itself,
        // gives zero and gets its normal from fallbackNormal.
        const Na3DPoint b = direction(section[(i + 1) % section.size()]);
        normal += crossProduct(a, b);
        reference += a.length() * b.length();
    }
    normal = sweepNormalOf(normal, reference);
    if (normal == Na3DPoint(0, 0, 0)) normal = fallbackNormal(direction(section[0]));
}

// Swapping the ends of each segment makes the start cap's loop run against the end cap's, so the
// two caps face opposite ways.
void addCap(std::vector<Na3DTriangle>& out, const std::vector<Na3DSegment>& ring, bool reversed) {
    NaPolyLine loop;
    for (const Na3DSegment& s : ring)
        loop.addSegment(reversed ? Na3DSegment(s.getPoint1(), s.getPoint0()) : s, 0);
    loop.triangulateToTriangles(out);
}

void sweepSegments(std::vector<Na3DTriangle>& out, std::vector<Na3DSegment> section,
                   const std::vector<Na3DSegment>& path, bool closed, bool alwaysCaps,
                   const NaSweepSettings& settings) {
    // The section is taken by value because aligning rewrites it. Both lists must hold something:
    // the centroid divides by the section's size, and Frames reads the first and last path
    // segments.
    if (section.empty() || path.empty()) return;
    Na3DPoint c, normal;
    segmentCentroidAndNormal(section, c, normal);
    // The centroid used here is the one from before aligning, so where the section was drawn
    // decides where a closed path starts.
    const std::vector<Na3DSegment> segs = travelOrder(path, closed, false, c);
    if (settings.alignCentre) {
        const Na3DTMatrix a = alignment(c, normal, segs[0]);
        for (Na3DSegment& s : section)
            s = Na3DSegment(apply(a, s.getPoint0()), apply(a, s.getPoint1()));
    }
    const Frames frames(segs, closed, settings);
    const size_t n = segs.size();
    std::vector<Na3DPoint> a, b;
    std::vector<Na3DSegment> startRing, endRing;
    for (const Na3DSegment& s : section) {
        // carry appends, so the lists are emptied for each section segment; otherwise a[j] would
        // still index the first segment's positions.
        a.clear();
        b.clear();
        frames.carry(a, s.getPoint0());
        frames.carry(b, s.getPoint1());
        for (size_t j = 0; j < n; ++j) {
            // The two triangles share the diagonal from b[j] to a[j + 1] and run along it in
            // opposite directions, which gives both the same facing. Four section segments along
            // three path segments give 4 * 3 * 2 = 24 side triangles.
            out.emplace_back(a[j], b[j], a[j + 1]);
            out.emplace_back(a[j + 1], b[j], b[j + 1]);
        }
        startRing.emplace_back(a[0], b[0]);
        endRing.emplace_back(a[n], b[n]);
    }
    // A closed path brings the end ring back onto the start ring, within what the slides along
    // it add up to.
    const double meet = sweepLimit(1e-7, section, path);
    // The two ends of the first section segment stand for the whole ring. On a closed path a scale
    // other than 1 or a part turn normally keeps the rings apart, and end faces are then added if
    // asked for.
    const bool ringsMeet =
        std::fabs(startRing[0].getPoint0().x - endRing[0].getPoint0().x) < meet &&
        std::fabs(startRing[0].getPoint0().y - endRing[0].getPoint0().y) < meet &&
        std::fabs(startRing[0].getPoint0().z - endRing[0].getPoint0().z) < meet &&
        std::fabs(startRing[0].getPoint1().x - endRing[0].getPoint1().x) < meet &&
        std::fabs(startRing[0].getPoint1().y - endRing[0].getPoint1().y) < meet &&
        std::fabs(startRing[0].getPoint1().z - endRing[0].getPoint1().z) < meet;
    if (settings.endFaces && (alwaysCaps || !ringsMeet)) {
        addCap(out, startRing, true);
        addCap(out, endRing, false);
    }
}

// Gives count + degree + 1 knots, and count must be greater than degree or the division is by
// zero. For 5 points of degree 3, m is 2 and the knots are 0, 0, 0, 0, 0.5, 1, 1, 1, 1.
std::vector<double> clampedUniform(int count, int degree) {
    std::vector<double> k(static_cast<size_t>(degree), 0.0);
    const int m = count - degree;
    for (int i = 0; i <= m; ++i) k.push_back(static_cast<double>(i) / m);
    k.insert(k.end(), static_cast<size_t>(degree), 1.0);
    return k;
}

// The control points of a curve section, Cartesian, with their weights.
void curveControlPoints(const Na3DNurbsCurve& curve, std::vector<Na3DPoint>& points,
                        std::vector<double>& weights) {
    // Points are taken without their weights because the sweep moves plain positions; homogeneous
    // multiplies the weights in afterwards.
    for (int i = 0; i < curve.getControlPointCount(); ++i) {
        Na3DPoint p;
        double w = 1;
        curve.getControlPoint(p, static_cast<unsigned>(i));
        curve.getWeight(w, static_cast<unsigned>(i));
        points.push_back(p);
        weights.push_back(w);
    }
}

// A polyline chain as a cubic of straight Bezier pieces (the u direction of a surface).
struct CubicSection {
    // points and weights run in parallel, one weight for each control point. In a closed section
    // the start point is not repeated at the end.
    std::vector<Na3DPoint> points;
    std::vector<double> weights, knots;
    int degree = 3;
    bool closed = false;
};

// The chain must not be empty, since its first segment is read at once; naSweepAlongCurvedPath
// skips empty chains before calling.
CubicSection cubicOfChain(const std::vector<Na3DSegment>& chain) {
    std::vector<Na3DPoint> v;
    if (chain.size() == 1) {
        v = {chain[0].getPoint0(), chain[0].getPoint1()};
    } else {
        const bool backwards =
            !naSamePointButForRounding(chain[0].getPoint1(), chain[1].getPoint0());
        if (!backwards) {
            v.push_back(chain[0].getPoint0());
            for (const Na3DSegment& s : chain) v.push_back(s.getPoint1());
        } else {
            v.push_back(chain.back().getPoint1());
            for (size_t i = chain.size(); i-- > 0;) v.push_back(chain[i].getPoint0());
        }
    }
    CubicSection c;
    const int m = static_cast<int>(v.size()) - 1;
    c.closed = m >= 1 && naSamePointButForRounding(v[0], v[static_cast<size_t>(m)]);
    // In a closed chain the first vertex equals the last, which the loop below adds, so it is left
    // out here. An open chain of m edges has 3m + 1 control points, a closed one 3m.
    if (!c.closed) c.points.push_back(v[0]);
    for (int k = 0; k < m; ++k) {
        // Control points at the thirds of an edge make the cubic piece a straight line run at even
        // speed. An edge from 0 to 3 gives 1, 2 and 3.
        c.points.push_back((v[k] * 2.0 + v[k + 1]) * (1.0 / 3));
        c.points.push_back((v[k] + v[k + 1] * 2.0) * (1.0 / 3));
        c.points.push_back(v[k + 1]);
    }
    c.weights.assign(c.points.size(), 1.0);
    if (c.closed) {
        for (int k = 0; k <= m + 1; ++k) c.knots.insert(c.knots.end(), 3, 0.25 * k);
        c.knots.push_back(c.knots.back() + 0.25);
    } else {
        c.knots.assign(4, 0.0);
        // A triple knot lets a cubic have a corner, so the curve passes through each inner vertex
        // without rounding it. Two edges give four zeros, three times 0.5 and four ones: 11 knots
        // for 7 control points of degree 3.
        for (int k = 1; k < m; ++k) c.knots.insert(c.knots.end(), 3, static_cast<double>(k) / m);
        c.knots.insert(c.knots.end(), 4, 1.0);
    }
    return c;
}

// The curve keeps its own degree, knots and weights, so despite the type's name the result need
// not be cubic.
CubicSection cubicOfCurve(const Na3DNurbsCurve& curve) {
    CubicSection c;
    curveControlPoints(curve, c.points, c.weights);
    c.knots = curve.getKnots();
    c.degree = curve.getDegree();
    c.closed = curve.isClosed();
    return c;
}

// The net lists one whole row of nu points after another, with v counting the rows; both callers
// build it in that order.
NaSweptGeometry surfaceOf(const std::vector<double>& knotsU, const std::vector<double>& knotsV,
                          int nu, int nv, const std::vector<Na3DHPoint>& net, int degreeU,
                          int degreeV, bool closedU, bool closedV) {
    NaSweptGeometry g;
    g.surface = std::make_unique<Na3DNurbsSurface>(knotsU, knotsV, nu, nv, net, degreeU, degreeV,
                                                   closedU, closedV, true, 0.1);
    return g;
}

// Straight path, curve section: rows of straight cubic pieces between the swept positions.
NaSweptGeometry straightSurface(const CubicSection& section, const std::vector<Na3DPoint>& pos,
                                int n) {
    const int nu = static_cast<int>(section.points.size());
    std::vector<std::vector<Na3DHPoint>> rows;
    // Reads the layout carry leaves: each section point owns a run of n + 1 positions, so position
    // k of point i stands at i * (n + 1) + k.
    auto p = [&](int i, int k) { return pos[static_cast<size_t>(i * (n + 1) + k)]; };
    for (int k = 0; k <= n; ++k) {
        // Each path segment gives its start row and two rows at the thirds, and the last position
        // adds one closing row, 3n + 1 in all: 7 rows for n = 2.
        for (int part = 0; part < (k < n ? 3 : 1); ++part) {
            std::vector<Na3DHPoint> row;
            for (int i = 0; i < nu; ++i) {
                Na3DPoint at = p(i, k);
                if (part == 1) at = (p(i, k) * 2.0 + p(i, k + 1)) * (1.0 / 3);
                if (part == 2) at = (p(i, k) + p(i, k + 1) * 2.0) * (1.0 / 3);
                // The thirds are taken between plain positions and the weight is multiplied in
                // afterwards. The weight stays the same along v, which keeps the rational
                // section's shape in each row.
                row.push_back(homogeneous(at, section.weights[static_cast<size_t>(i)]));
            }
            rows.push_back(std::move(row));
        }
    }
    // Closure is judged from the swept rows and not from the path, because scale or rotation can
    // part the ends of a closed path. One point that fails to meet is enough to leave the surface
    // open in v.
    bool closed = true;
    const double meet = sweepLimit(NaEpsilon, pos);
    for (int i = 0; i < nu; ++i)
        if (!equalH(rows.front()[static_cast<size_t>(i)], rows.back()[static_cast<size_t>(i)],
                    meet))
            closed = false;
    std::vector<double> knotsV;
    std::vector<Na3DHPoint> net;
    if (closed) {
        // The last row repeats the first, and a closed direction holds it once.
        rows.pop_back();
        const int count = static_cast<int>(rows.size());  // 3N
        // Moving the last two rows to the front places the first swept position at index 2,
        // matching cubicOfChain, whose closed point list also has a vertex there. With 12 rows the
        // order is 10, 11, 0, 1, up to 9.
        std::vector<int> order{count - 2, count - 1};
        for (int r = 0; r <= count - 3; ++r) order.push_back(r);
        for (int r : order)
            net.insert(net.end(), rows[static_cast<size_t>(r)].begin(),
                       rows[static_cast<size_t>(r)].end());
        for (int j = 0; j <= n + 2; ++j) knotsV.insert(knotsV.end(), 3, 0.25 * j);
        knotsV.push_back(knotsV.back() + 0.25);
    } else {
        for (const auto& row : rows) net.insert(net.end(), row.begin(), row.end());
        knotsV.assign(4, 0.0);
        for (int j = 1; j < n; ++j) knotsV.insert(knotsV.end(), 3, static_cast<double>(j) / n);
        knotsV.insert(knotsV.end(), 4, 1.0);
    }
    return surfaceOf(section.knots, knotsV, nu, static_cast<int>(rows.size()), net, section.degree,
                     3, section.closed, closed);
}

// Curved path, curve section: the swept control points weighted by the section's and the
// path's weights.
NaSweptGeometry curvedSurface(const CubicSection& section, const std::vector<Na3DPoint>& pos,
                              const std::vector<double>& pathWeights, const Na3DNurbsCurve& path) {
    const int nu = static_cast<int>(section.points.size());
    const int rowsCount = static_cast<int>(pathWeights.size());
    std::vector<Na3DHPoint> net;
    for (int k = 0; k < rowsCount; ++k)
        for (int i = 0; i < nu; ++i)
            net.push_back(homogeneous(
                pos[static_cast<size_t>(i * rowsCount + k)],
                section.weights[static_cast<size_t>(i)] * pathWeights[static_cast<size_t>(k)]));
    bool closed = true;
    const double meet = sweepLimit(NaEpsilon, pos);
    for (int i = 0; i < nu; ++i)
        if (!equalH(net[static_cast<size_t>(i)], net[static_cast<size_t>(i + nu * (rowsCount - 1))],
                    meet))
            closed = false;
    int nv = rowsCount;
    std::vector<double> knotsV = path.getKnots();
    if (closed) {
        // On a closed path the last row comes from the first control point repeated at the end, so
        // dropping it brings the rows back to the number the path's knots were made for.
        net.resize(net.size() - static_cast<size_t>(nu));
        --nv;
    } else if (path.isClosed()) {
        // The path is closed but its swept ends lie apart, so the repeated row stays as a real
        // end. The closed path's knots do not fit that extra row, and a clamped set that starts
        // and ends on the outer rows replaces them.
        knotsV = clampedUniform(nv, path.getDegree());
    }
    return surfaceOf(section.knots, knotsV, nu, nv, net, section.degree, path.getDegree(),
                     section.closed, closed);
}

}  // namespace

void naSweepPointsAlongPolyline(std::vector<Na3DPoint>& out, const std::vector<Na3DPoint>& section,
                                const std::vector<Na3DSegment>& path, bool pathClosed,
                                bool startAtFirstSegment, const NaSweepSettings& settings) {
    if (section.empty() || path.empty()) return;
    Na3DPoint c;
    for (const Na3DPoint& p : section) c += p;
    // The section points are averaged evenly; for a curve these are its control points, so this is
    // not the centre of the curve itself.
    c = c * (1.0 / static_cast<double>(section.size()));
    const std::vector<Na3DSegment> segs = travelOrder(path, pathClosed, startAtFirstSegment, c);
    std::vector<Na3DPoint> points = section;
    if (settings.alignCentre) {
        Na3DPoint normal;
        double reference = 0;
        for (size_t i = 0; i < section.size(); ++i) {
            // Crossing neighbouring spokes from the centroid gives a normal for points that form
            // no chain of segments.
            const Na3DPoint a = section[i] - c, b = section[(i + 1) % section.size()] - c;
            normal += crossProduct(a, b);
            reference += a.length() * b.length();
        }
        normal = sweepNormalOf(normal, reference);
        // Two points have opposite spokes and so no plane, and the line between them picks the
        // normal. A single point is its own centroid, so aligning just moves it onto the path's
        // start.
        if (normal == Na3DPoint(0, 0, 0))
            normal = section.size() == 2 && !naSamePointButForRounding(section[1], section[0])
                         ? fallbackNormal(section[1] - section[0])
                         : Na3DPoint(0, 0, 1);
        const Na3DTMatrix a = alignment(c, normal, segs[0]);
        for (Na3DPoint& p : points) p = apply(a, p);
    }
    const Frames frames(segs, pathClosed, settings);
    // New positions are added after what `out` already holds, and nothing is cleared here.
    out.reserve(out.size() + points.size() * (segs.size() + 1));
    for (const Na3DPoint& p : points) frames.carry(out, p);
}

void naSweepSegmentsAlongPolyline(std::vector<Na3DTriangle>& out,
                                  const std::vector<Na3DSegment>& section,
                                  const std::vector<Na3DSegment>& chain, bool pathClosed,
                                  const NaSweepSettings& settings) {
    sweepSegments(out, section, chain, pathClosed, false, settings);
}

void naSweepSegmentsAlongSegment(std::vector<Na3DTriangle>& out,
                                 const std::vector<Na3DSegment>& section, const Na3DSegment& path,
                                 const NaSweepSettings& settings) {
    // A single segment counts as an open path, and its end faces do not depend on the rings being
    // apart.
    sweepSegments(out, section, {path}, false, true, settings);
}

bool naIsClosedChain(const std::vector<Na3DSegment>& chain) {
    // Two joined segments such as AB and BC share B and would otherwise pass as closed.
    if (chain.size() < 3) return false;
    const Na3DSegment &a = chain.front(), &b = chain.back();
    // All four pairings are tried because a chain may be stored in either travel order.
    return naSamePointButForRounding(a.getPoint0(), b.getPoint0()) ||
           naSamePointButForRounding(a.getPoint0(), b.getPoint1()) ||
           naSamePointButForRounding(a.getPoint1(), b.getPoint0()) ||
           naSamePointButForRounding(a.getPoint1(), b.getPoint1());
}

std::vector<NaSweptGeometry> naSweepAlongStraightPath(const std::vector<Na3DSegment>& path,
                                                      bool singleSegment,
                                                      const NaSweepSection& section,
                                                      const NaSweepSettings& settings) {
    std::vector<NaSweptGeometry> out;
    if (path.empty()) return out;
    const bool closed = !singleSegment && naIsClosedChain(path);
    const int n = static_cast<int>(path.size());
    switch (section.kind) {
        case NaSweepSection::Segments: {
            std::vector<Na3DSegment> segs;
            // The chains are joined into one list, so a polyline of several chains has one common
            // centroid and normal and ends up in one mesh.
            for (const auto& chain : section.chains)
                segs.insert(segs.end(), chain.begin(), chain.end());
            std::vector<Na3DTriangle> triangles;
            if (singleSegment)
                naSweepSegmentsAlongSegment(triangles, segs, path[0], settings);
            else
                naSweepSegmentsAlongPolyline(triangles, segs, path, closed, settings);
            NaSweptGeometry g;
            g.mesh = std::make_unique<NaTPolyMesh>();
            for (const Na3DTriangle& t : triangles) g.mesh->addTriangle(t, 0);
            g.mesh->lock();
            out.push_back(std::move(g));
            break;
        }
        case NaSweepSection::Curve: {
            if (!section.curve) break;
            const CubicSection cubic = cubicOfCurve(*section.curve);
            std::vector<Na3DPoint> pos;
            naSweepPointsAlongPolyline(pos, cubic.points, path, closed, false, settings);
            if (pos.empty()) break;
            out.push_back(straightSurface(cubic, pos, n));
            break;
        }
        case NaSweepSection::Point: {
            std::vector<Na3DPoint> pos;
            // A point follows a chain from the chain's own first segment, whereas the other kinds
            // of section start a closed path near their centroid.
            naSweepPointsAlongPolyline(pos, {section.point}, path, closed, !singleSegment,
                                       settings);
            NaSweptGeometry g;
            g.polyline = std::make_unique<NaPolyLine>();
            for (size_t j = 1; j < pos.size(); ++j)
                g.polyline->addSegment(Na3DSegment(pos[j - 1], pos[j]), 0);
            out.push_back(std::move(g));
            break;
        }
    }
    return out;
}

std::vector<NaSweptGeometry> naSweepAlongCurvedPath(const Na3DNurbsCurve& path,
                                                    const NaSweepSection& section,
                                                    const NaSweepSettings& settings) {
    std::vector<NaSweptGeometry> out;
    std::vector<Na3DPoint> polygon;
    std::vector<double> weights;
    curveControlPoints(path, polygon, weights);
    if (polygon.size() < 2) return out;
    if (path.isClosed()) {
        // Repeating the first control point gives the polygon its closing segment. Six control
        // points become seven points and six segments, and the sweep returns seven positions for
        // each section point, one for each weight.
        polygon.push_back(polygon[0]);
        weights.push_back(weights[0]);
    }
    std::vector<Na3DSegment> segs;
    for (size_t k = 0; k + 1 < polygon.size(); ++k) segs.emplace_back(polygon[k], polygon[k + 1]);
    const bool closed = path.isClosed();

    auto sweepCubic = [&](const CubicSection& cubic) {
        std::vector<Na3DPoint> pos;
        // Starting at the first segment keeps position k in step with path weight k and with the
        // path's knots; starting near the section would shift them against each other.
        naSweepPointsAlongPolyline(pos, cubic.points, segs, closed, true, settings);
        if (!pos.empty()) out.push_back(curvedSurface(cubic, pos, weights, path));
    };
    switch (section.kind) {
        case NaSweepSection::Curve:
            if (section.curve) sweepCubic(cubicOfCurve(*section.curve));
            break;
        case NaSweepSection::Segments:
            for (const auto& chain : section.chains)
                if (!chain.empty()) sweepCubic(cubicOfChain(chain));
            break;
        case NaSweepSection::Point: {
            std::vector<Na3DPoint> pos;
            naSweepPointsAlongPolyline(pos, {section.point}, segs, closed, true, settings);
            std::vector<Na3DHPoint> cps;
            // A single point gives as many positions as the polygon has vertices, so `weights` can
            // be read by the same index.
            for (size_t k = 0; k < pos.size(); ++k) cps.push_back(homogeneous(pos[k], weights[k]));
            std::vector<double> knots = path.getKnots();
            const bool curveClosed =
                cps.size() > 1 && equalH(cps.front(), cps.back(), sweepLimit(NaEpsilon, pos));
            // Ends that meet drop the repeated control point, and the path's own knots are kept.
            // If growth has parted the ends of a closed path, the point stays and the knots are
            // rebuilt: 7 points of degree 3 get 0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1.
            if (curveClosed)
                cps.pop_back();
            else if (closed)
                knots = clampedUniform(static_cast<int>(cps.size()), path.getDegree());
            NaSweptGeometry g;
            g.curve = std::make_unique<Na3DNurbsCurve>(knots, cps, path.getDegree(), curveClosed,
                                                       true, 0.1);
            out.push_back(std::move(g));
            break;
        }
    }
    return out;
}

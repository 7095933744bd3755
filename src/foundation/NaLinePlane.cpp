#include "foundation/NaLinePlane.h"

#include <algorithm>
#include <cmath>

#include "foundation/NaTolerance.h"

namespace {

// A segment without a direction: its ends are the same point (naSamePoint). The segments of a
// small part still have one.
bool isPointSegment(const Na3DSegment& s) {
    return naSamePoint(s.getPoint0(), s.getPoint1());
}

// The length the distances of two lines are judged against: the longer of the two segments that
// give them, so that lines of a small part meet as closely, for their size, as those of a large
// site. Squared.
double linesScale2(const Na3DPoint& u, const Na3DPoint& v) {
    return std::max(u.squaredLength(), v.squaredLength());
}

// Whether a distance is within NaEpsilon of a length given squared (without a root).
bool withinEpsilonOf(double distance, double length2) {
    return distance * distance <= NaEpsilon * NaEpsilon * length2;
}

}  // namespace

bool segmentTrianglePlaneParam(const Na3DTriangle& tri, const Na3DSegment& seg, double& t) {
    const Na3DPoint n = tri.getNormal();
    const Na3DPoint& s0 = seg.getPoint0();
    const Na3DPoint d = seg.getPoint1() - s0;
    const double den = dotProduct(n, d);
    // Parallel to the plane when the sine of the angle between them is at most 1e-9, whatever
    // the sizes of the triangle and the segment (and for a triangle without a plane).
    if (naAtMostShareOfLengths(den * den, 1e-9, n.squaredLength(), d.squaredLength())) return false;
    t = dotProduct(n, tri.getPoint0() - s0) / den;
    return true;
}

namespace {

bool intersectTrianglePlaneIn(Na3DPoint& out, const Na3DSegment& seg, const Na3DTriangle& tri,
                              double lo, double hi) {
    double t;
    if (!segmentTrianglePlaneParam(tri, seg, t)) return false;
    if (t < lo || t > hi) return false;
    const Na3DPoint& s0 = seg.getPoint0();
    out = s0 + (seg.getPoint1() - s0) * t;
    return true;
}

}  // namespace

bool intersectLineTrianglePlane(Na3DPoint& out, const Na3DSegment& seg, const Na3DTriangle& tri) {
    return intersectTrianglePlaneIn(out, seg, tri, -HUGE_VAL, HUGE_VAL);
}

bool intersectSegmentTrianglePlane(Na3DPoint& out, const Na3DSegment& seg,
                                   const Na3DTriangle& tri) {
    return intersectTrianglePlaneIn(out, seg, tri, -NaEpsilon, 1.0 + NaEpsilon);
}

bool intersectSegmentInteriorTrianglePlane(Na3DPoint& out, const Na3DSegment& seg,
                                           const Na3DTriangle& tri) {
    return intersectTrianglePlaneIn(out, seg, tri, NaEpsilon, 1.0 - NaEpsilon);
}

bool intersectLinePlane(Na3DPoint& out, const Na3DSegment& seg, const Na3DPoint& normal,
                        const Na3DPoint& planePoint) {
    const Na3DPoint& s0 = seg.getPoint0();
    const Na3DPoint d = seg.getPoint1() - s0;
    const double den = dotProduct(normal, d);
    // Parallel when the sine of the angle between the line and the plane is below NaEpsilon,
    // whatever the lengths of the direction and the normal (and for either being zero).
    if (naAtMostShareOfLengths(den * den, NaEpsilon, normal.squaredLength(), d.squaredLength()))
        return false;
    const double t = dotProduct(normal, planePoint - s0) / den;
    out = s0 + d * t;
    return true;
}

namespace {

// The closest points of two lines that are not parallel, given by the first line's start a0,
// the directions u and v, w = a0 - the second line's start, and m = u x v (not zero) with its
// squared length m2: their parameters, the point of the first line, and their distance (0 below
// NaEpsilon of the longer segment, whose squared length is scale2).
// (Inlined: it runs for every pair of segments a cut or a pick tries.)
__attribute__((always_inline)) inline double closestPointsOfTurnedLines(
    double& s, double& t, Na3DPoint& closest, const Na3DPoint& a0, const Na3DPoint& u,
    const Na3DPoint& v, const Na3DPoint& w, const Na3DPoint& m, double m2, double scale2) {
    s = dotProduct(crossProduct(m, v), w) / m2;
    t = dotProduct(crossProduct(m, u), w) / m2;
    closest = a0 + u * s;
    const double dist = std::fabs(dotProduct(m, w)) / std::sqrt(m2);
    return dist * dist < NaEpsilon * NaEpsilon * scale2 ? 0.0 : dist;
}

// Directions whose angle has a sine below this are parallel.
constexpr double kParallelSine = 1e-7;
// The closest points of lines are sought, and a crossing parameter taken, only for directions
// whose angle has a sine of at least these (the squared cross product of unit directions).
constexpr double kTurnedSine2 = NaEpsilon * 0.001;
constexpr double kCrossingSine2 = NaEpsilon * 0.01;

}  // namespace

namespace {

// getClosestPointsOfLines, also giving the squared length of the longer segment (0 for a
// degenerate one).
double closestPointsOfLines(double& s, double& t, Na3DPoint& closest, const Na3DSegment& a,
                            const Na3DSegment& b, double& scale2) {
    scale2 = 0;
    if (isPointSegment(a) || isPointSegment(b)) return 0.0;
    const Na3DPoint& a1 = a.getPoint1();
    const Na3DPoint& b0 = b.getPoint0();
    const Na3DPoint& b1 = b.getPoint1();
    const Na3DPoint u = a1 - a.getPoint0();
    const Na3DPoint v = b1 - b0;
    const Na3DPoint m = crossProduct(u, v);
    const double m2 = m.squaredLength();
    const double u2 = u.squaredLength(), v2 = v.squaredLength();

    scale2 = std::max(u2, v2);
    // Turned lines: the sine of their angle, not the raw cross product, decides, so that the
    // sides of a small part and a ray across them are not taken for parallel.
    if (m2 >= kTurnedSine2 * u2 * v2)
        return closestPointsOfTurnedLines(s, t, closest, a.getPoint0(), u, v, a.getPoint0() - b0, m,
                                          m2, scale2);

    // Parallel: distance of the first segment's end from the second line, lengths judged
    // against the longer segment.
    const double scale = std::sqrt(scale2);
    const Na3DPoint e = a1 - b1;
    const double la = e.length();
    const double lb = std::sqrt(v2);
    if (la < NaEpsilon * scale || lb < NaEpsilon * scale) return 0.0;
    const double c = dotProduct(e, v) / (la * lb);
    if (std::fabs(c - 1.0) < NaEpsilon) return 0.0;
    // A cosine that rounding pushes out of -1..1 belongs to lines that coincide.
    if (c <= -1.0 || c >= 1.0) return 0.0;
    const double r = std::fabs(la * std::sin(std::acos(c)));
    return r < NaEpsilon * scale ? 0.0 : r;
}

}  // namespace

double getClosestPointsOfLines(double& s, double& t, Na3DPoint& closest, const Na3DSegment& a,
                               const Na3DSegment& b) {
    double scale2;
    return closestPointsOfLines(s, t, closest, a, b, scale2);
}

bool getLineIntersectionParams(double& s, double& t, const Na3DSegment& a, const Na3DSegment& b) {
    if (isPointSegment(a) || isPointSegment(b)) return false;
    const Na3DPoint u = a.getPoint1() - a.getPoint0();
    const Na3DPoint v = b.getPoint1() - b.getPoint0();
    const Na3DPoint w = a.getPoint0() - b.getPoint0();
    const Na3DPoint m = crossProduct(u, v);
    const double m2 = m.squaredLength();
    // Too near parallel for a crossing when the sine of the angle is small, whatever the lengths
    // (the tangents of a small circle cross as those of a large one do).
    if (!(m2 >= kCrossingSine2 * u.squaredLength() * v.squaredLength())) return false;
    s = dotProduct(crossProduct(m, v), w) / m2;
    t = dotProduct(crossProduct(m, u), w) / m2;
    return true;
}

bool areSegmentsParallel(const Na3DSegment& a, const Na3DSegment& b) {
    if (isPointSegment(a) || isPointSegment(b)) return false;
    const Na3DPoint& a0 = a.getPoint0();
    const Na3DPoint& a1 = a.getPoint1();
    const Na3DPoint& b0 = b.getPoint0();
    const Na3DPoint& b1 = b.getPoint1();
    const Na3DPoint u = a1 - a0, v = b1 - b0;
    // Equal or reversed: ends within 1e-7 of the longer segment's length.
    const double same = NaPointEqualLimit * std::sqrt(linesScale2(u, v));
    if ((naSameWithin(a0, b0, same) && naSameWithin(a1, b1, same)) ||
        (naSameWithin(a0, b1, same) && naSameWithin(a1, b0, same)))
        return true;
    // The sine of the angle between the directions, whatever the segments' lengths: a finely
    // divided curve turns by little at each point but is not straight, in any units.
    return crossProduct(u, v).squaredLength() <
           kParallelSine * kParallelSine * u.squaredLength() * v.squaredLength();
}

bool intersectLines(Na3DPoint& out, const Na3DSegment& a, const Na3DSegment& b) {
    // A degenerate segment has no direction: the closest-point search would report distance 0
    // without writing a point, which must not pass as a crossing.
    if (isPointSegment(a) || isPointSegment(b)) return false;
    if (areSegmentsParallel(a, b)) return false;
    // Lines that turn, however little, cross where their closest points are.
    double s, t;
    const Na3DPoint &a0 = a.getPoint0(), &b0 = b.getPoint0();
    const Na3DPoint u = a.getPoint1() - a0, v = b.getPoint1() - b0;
    const Na3DPoint m = crossProduct(u, v);
    const double scale2 = linesScale2(u, v);
    return withinEpsilonOf(
        closestPointsOfTurnedLines(s, t, out, a0, u, v, a0 - b0, m, m.squaredLength(), scale2),
        scale2);
}

bool intersectSegments(Na3DPoint& out, const Na3DSegment& a, const Na3DSegment& b) {
    double s = 99999.0;
    double t = 99999.0;
    double scale2;
    const double dist = closestPointsOfLines(s, t, out, a, b, scale2);
    if (!withinEpsilonOf(dist, scale2)) return false;
    return s >= -NaEpsilon && s <= 1.0 + NaEpsilon && t >= -NaEpsilon && t <= 1.0 + NaEpsilon;
}

bool getDistanceToLine(double& distance, const Na3DPoint& q, const Na3DSegment& seg) {
    if (isPointSegment(seg)) return false;
    const Na3DPoint& s0 = seg.getPoint0();
    const Na3DPoint d = seg.getPoint1() - s0;
    distance = crossProduct(s0 - q, d).length() / d.length();
    return true;
}

bool getFootOnLine(Na3DPoint& out, const Na3DPoint& q, const Na3DSegment& seg) {
    if (isPointSegment(seg)) return false;
    const Na3DPoint& s0 = seg.getPoint0();
    const Na3DPoint& s1 = seg.getPoint1();
    const Na3DPoint d = s1 - s0;
    const double d2 = d.squaredLength();
    const double k = ((s0 - q).squaredLength() - (s1 - q).squaredLength() + d2) / (2.0 * d2);
    out = s0 + d * k;
    return true;
}

bool getAngleBetween(double& angle, const Na3DPoint& a, const Na3DPoint& b) {
    // A bare vector has no length to be judged against: zero under the point equality, as the
    // callers take it. Callers with the vectors of a small part pass them normalised.
    const Na3DPoint zero;
    if (a == zero || b == zero) return false;
    const double c = dotProduct(a, b) / (b.length() * a.length());
    if (c < -1.0) {
        angle = NaPi;
    } else if (c > 1.0) {
        angle = 0.0;
    } else {
        angle = std::acos(c);
    }
    return true;
}

double getSignedDistanceToPlane(const Na3DPoint& q, const Na3DTriangle& tri) {
    const Na3DPoint& p0 = tri.getPoint0();
    const Na3DPoint a = tri.getPoint1() - p0, b = tri.getPoint2() - p0;
    const Na3DPoint n = crossProduct(a, b);
    const double n2 = n.squaredLength();
    // No plane when the sides at p0 are parallel to NaEpsilon in sine, whatever their lengths.
    if (naAtMostShareOfLengths(n2, NaEpsilon, a.squaredLength(), b.squaredLength())) return 0.0;
    return dotProduct(q - p0, n) / std::sqrt(n2);
}

bool projectPointToPlane(Na3DPoint& out, const Na3DPoint& q, const Na3DPoint& planePoint,
                         const Na3DPoint& normal) {
    // A normal shorter than 1e-9 gives no plane, whatever the geometry it came from: a caller
    // with the normals of a small part passes them normalised.
    const Na3DPoint e = normal.normalized();
    if (e == Na3DPoint()) return false;
    out = q - e * dotProduct(q - planePoint, e);
    return true;
}

bool intersectPlanes(Na3DSegment& out, const Na3DPoint& p1, const Na3DPoint& n1,
                     const Na3DPoint& p2, const Na3DPoint& n2) {
    // Bare normals, zero under the point equality as for projectPointToPlane.
    const Na3DPoint zero;
    if (n1 == zero || n2 == zero) return false;
    const Na3DPoint e1 = n1.normalized();
    const Na3DPoint e2 = n2.normalized();
    if (std::fabs(dotProduct(e1, e2)) > 1.0 - NaEpsilon) return false;
    // Not parallel to NaEpsilon: the cross product of the unit normals has a length of at least
    // about 0.01, so only normals themselves shorter than 1e-9 in product lose its direction;
    // their units' cross product has it.
    Na3DPoint dir = crossProduct(n1, n2).normalized();
    if (dir == zero) dir = crossProduct(e1, e2).normalized();
    // A direction in plane 1, across the common line, meets plane 2 on that line.
    const Na3DPoint f = crossProduct(e1, dir);
    Na3DPoint h;
    if (!intersectLinePlane(h, Na3DSegment(p1, p1 + f), e2, p2)) return false;
    out.setPoints(h, h + dir);
    return true;
}

#include "foundation/NaIntersection.h"

#include <algorithm>
#include <cmath>
#include <list>

#include "foundation/NaLinePlane.h"
#include "foundation/NaTolerance.h"

namespace {

// The doubled sub-areas, the doubled full area F and the deviation. The tolerances of the area
// tests are shares of F, so that a triangle is judged as the same triangle of doubled area 1
// would be: a point is on an edge's line within a share of the triangle's height over that edge,
// and in the plane within a share of its size, whatever the units.
struct AreaTerms {
    double a01, a12, a20, full, deviation;
};

AreaTerms areaTerms(const Na3DPoint& q, const Na3DTriangle& tri) {
    const Na3DPoint& p0 = tri.getPoint0();
    const Na3DPoint& p1 = tri.getPoint1();
    const Na3DPoint& p2 = tri.getPoint2();
    const Na3DPoint d0 = p0 - q;
    const Na3DPoint d1 = p1 - q;
    const Na3DPoint d2 = p2 - q;
    AreaTerms a;
    a.a01 = crossProduct(d0, d1).length();
    a.a12 = crossProduct(d1, d2).length();
    a.a20 = crossProduct(d2, d0).length();
    a.full = crossProduct(p1 - p0, p2 - p0).length();
    a.deviation = std::fabs(a.full - a.a01 - a.a12 - a.a20);
    return a;
}

// A sub-area at most this share of the full area puts the point on that edge's line.
bool onEdgeLine(double subArea, const AreaTerms& a) {
    return !(subArea > NaEpsilon * a.full);
}

// Without a direction: the ends are the same point (naSamePoint).
bool isDegenerate(const Na3DSegment& s) {
    return naSamePoint(s.getPoint0(), s.getPoint1());
}

// The tests are measured against the segment's box: its longest side L (1 for a unit segment
// along an axis or a diagonal of the unit square). The ends count within 1e-7 L on each axis,
// the box is widened by NaEpsilon L, and the line's distance may be up to 2 NaEpsilon L.
bool isPointOnSegmentImpl(const Na3DPoint& q, const Na3DSegment& seg, bool closed, double L) {
    const Na3DPoint& s0 = seg.getPoint0();
    const Na3DPoint& s1 = seg.getPoint1();
    if (isDegenerate(seg)) return false;
    const double same = NaPointEqualLimit * L;
    if (naSameWithin(q, s0, same) || naSameWithin(q, s1, same)) return closed;
    double maxX, maxY, maxZ, minX, minY, minZ;
    seg.getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
    const double pad = NaEpsilon * L;
    if (q.x < minX - pad || q.x > maxX + pad || q.y < minY - pad || q.y > maxY + pad ||
        q.z < minZ - pad || q.z > maxZ + pad) {
        return false;
    }
    return 0.5 * crossProduct(s0 - q, s1 - q).length() < pad * (s1 - s0).length();
}

}  // namespace

bool isPointInTriangle(const Na3DPoint& q, const Na3DTriangle& tri) {
    const AreaTerms a = areaTerms(q, tri);
    return a.deviation <= NaEpsilon / 10.0 * a.full;
}

bool isPointInsideTriangle(const Na3DPoint& q, const Na3DTriangle& tri) {
    const AreaTerms a = areaTerms(q, tri);
    if (onEdgeLine(a.a01, a) || onEdgeLine(a.a12, a) || onEdgeLine(a.a20, a)) return false;
    return a.deviation <= NaEpsilon * a.full;
}

bool classifyPointInTriangle(int& where, const Na3DPoint& q, const Na3DTriangle& tri) {
    const AreaTerms a = areaTerms(q, tri);
    if (!(a.deviation <= NaEpsilon * a.full)) return false;
    const bool e01 = onEdgeLine(a.a01, a);
    const bool e12 = onEdgeLine(a.a12, a);
    const bool e20 = onEdgeLine(a.a20, a);
    where = 0;
    if ((e20 && e01) || (e01 && e12) || (e12 && e20)) {
        where = 2;
    } else if (e01 || e12 || e20) {
        where = 1;
    }
    return true;
}

namespace {

// The parameter t of the line's crossing with the triangle's plane, unless the line lies along
// it: the sine of the angle between the line and the plane is below NaEpsilon, whatever the
// sizes (a triangle without a plane, or a line without a direction, has none). The same
// crossing as segmentTrianglePlaneParam, whose limit of 1e-9 this one includes.
bool crossingOffPlane(double& t, const Na3DTriangle& tri, const Na3DSegment& seg) {
    const Na3DPoint n = tri.getNormal();
    const Na3DPoint& s0 = seg.getPoint0();
    const Na3DPoint d = seg.getPoint1() - s0;
    const double den = dotProduct(n, d);
    const double limit = NaEpsilon * NaEpsilon * n.squaredLength() * d.squaredLength();
    if (!(den * den >= limit) || !(limit > 0)) return false;
    t = dotProduct(n, tri.getPoint0() - s0) / den;
    return true;
}

}  // namespace

bool intersectSegmentTriangle(Na3DPoint& out, const Na3DSegment& seg, const Na3DTriangle& tri) {
    double t;
    if (!crossingOffPlane(t, tri, seg)) return false;
    if (t < 0.0 || t > 1.0) return false;
    out = seg.getPoint0() + (seg.getPoint1() - seg.getPoint0()) * t;
    const AreaTerms a = areaTerms(out, tri);
    return a.deviation <= NaEpsilon * a.full;
}

bool intersectLineTriangle(Na3DPoint& out, int& where, const Na3DSegment& seg,
                           const Na3DTriangle& tri) {
    double t;
    if (!crossingOffPlane(t, tri, seg)) return false;
    out = seg.getPoint0() + (seg.getPoint1() - seg.getPoint0()) * t;
    return classifyPointInTriangle(where, out, tri);
}

bool isPointOnClosedSegment(const Na3DPoint& q, const Na3DSegment& seg) {
    return isPointOnSegmentImpl(q, seg, true,
                                naLargestCoordinate(seg.getPoint1() - seg.getPoint0()));
}

bool isPointOnSegment(const Na3DPoint& q, const Na3DSegment& seg) {
    return isPointOnSegmentImpl(q, seg, false,
                                naLargestCoordinate(seg.getPoint1() - seg.getPoint0()));
}

bool naSegmentsFollow(const Na3DSegment& a, const Na3DSegment& b) {
    const double size = std::max((a.getPoint1() - a.getPoint0()).length(),
                                 (b.getPoint1() - b.getPoint0()).length());
    return naSameWithin(a.getPoint1(), b.getPoint0(), naLengthTolerance(1e-7, size));
}

bool isPointOnClosedSegment(const Na3DPoint& q, const Na3DSegment& seg, double L) {
    return isPointOnSegmentImpl(q, seg, true, L);
}

bool isPointOnSegment(const Na3DPoint& q, const Na3DSegment& seg, double L) {
    return isPointOnSegmentImpl(q, seg, false, L);
}

bool intersectSegmentInteriors(Na3DPoint& out, const Na3DSegment& a, const Na3DSegment& b) {
    const bool da = isDegenerate(a);
    const bool db = isDegenerate(b);
    if (da && db) return naSamePoint(a.getPoint0(), b.getPoint0());
    if (da) {
        out = a.getPoint0();
        return isPointOnSegment(out, b);
    }
    if (db) {
        out = b.getPoint0();
        return isPointOnSegment(out, a);
    }
    double s, t;
    if (!getLineIntersectionParams(s, t, a, b)) return false;
    out = a.getPoint0() + (a.getPoint1() - a.getPoint0()) * s;
    return s >= NaEpsilon && s <= 1.0 - NaEpsilon && t >= NaEpsilon && t <= 1.0 - NaEpsilon;
}

bool cutTriangleByPlane(Na3DSegment& out, const Na3DTriangle& cut, const Na3DTriangle& cutting) {
    const Na3DPoint& p0 = cut.getPoint0();
    const Na3DPoint& p1 = cut.getPoint1();
    const Na3DPoint& p2 = cut.getPoint2();
    // The edges against the cutting plane as intersectSegmentTrianglePlane takes them, its
    // normal formed once.
    const Na3DPoint n = cutting.getNormal();
    const double n2 = n.squaredLength();
    const Na3DPoint& c0 = cutting.getPoint0();
    const Na3DPoint* ends[4] = {&p0, &p1, &p2, &p0};
    Na3DPoint hits[3];
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        const Na3DPoint& s0 = *ends[k];
        const Na3DPoint d = *ends[k + 1] - s0;
        const double den = dotProduct(n, d);
        if (naAtMostShareOfLengths(den * den, 1e-9, n2, d.squaredLength())) continue;
        const double t = dotProduct(n, c0 - s0) / den;
        if (t < -NaEpsilon || t > 1.0 + NaEpsilon) continue;
        hits[count++] = s0 + d * t;
    }
    if (count < 2) return false;
    if (count == 2) {
        out.setPoints(hits[0], hits[1]);
        return true;
    }
    // Three hits (a vertex on the plane): hits apart by more than NaEpsilon of the cut triangle's
    // box are two ends.
    NaPointBounds box;
    for (const Na3DPoint& p : {p0, p1, p2}) box.add(p);
    const double apart = NaEpsilon * box.extent();
    if ((hits[0] - hits[1]).length() > apart) {
        out.setPoints(hits[0], hits[1]);
    } else if ((hits[1] - hits[2]).length() > apart) {
        out.setPoints(hits[1], hits[2]);
    } else {
        out.setPoints(hits[2], hits[0]);
    }
    return true;
}

bool intersectTriangles(Na3DSegment& out, const Na3DTriangle& first, const Na3DTriangle& second) {
    Na3DSegment a, b;
    if (!cutTriangleByPlane(a, first, second)) return false;
    if (!cutTriangleByPlane(b, second, first)) return false;
    return overlapCollinearSegments(out, a, b);
}

bool overlapCollinearSegments(Na3DSegment& out, const Na3DSegment& first,
                              const Na3DSegment& second) {
    const double l1 = (first.getPoint1() - first.getPoint0()).length();
    const double l2 = (second.getPoint1() - second.getPoint0()).length();
    // Lengths are judged against the longer segment: one shorter than NaEpsilon of it has no
    // direction to compare, and ends within 1e-7 of it are the same.
    const double longest = std::max(l1, l2);
    const double point = NaEpsilon * longest;
    if (l1 > point && l2 > point && !areSegmentsParallel(first, second)) return false;

    const Na3DPoint& a0 = first.getPoint0();
    const Na3DPoint& a1 = first.getPoint1();
    const Na3DPoint& b0 = second.getPoint0();
    const Na3DPoint& b1 = second.getPoint1();
    const double same = NaPointEqualLimit * longest;
    if ((naSameWithin(a0, b0, same) && naSameWithin(a1, b1, same)) ||
        (naSameWithin(a0, b1, same) && naSameWithin(a1, b0, same))) {
        out = first;
        return true;
    }

    if (longest > 0) {
        const bool secondShorter = l2 <= l1;
        const Na3DSegment& shorter = secondShorter ? second : first;
        const Na3DSegment& longer = secondShorter ? first : second;
        const struct {
            const Na3DPoint& point;
            const Na3DSegment& on;
        } candidates[4] = {{shorter.getPoint0(), longer},
                           {shorter.getPoint1(), longer},
                           {longer.getPoint0(), shorter},
                           {longer.getPoint1(), shorter}};
        bool haveStart = false;
        for (const auto& c : candidates) {
            if (!isPointOnClosedSegment(c.point, c.on)) continue;
            if (!haveStart) {
                out.setPoint0(c.point);
                haveStart = true;
            } else {
                out.setPoint1(c.point);
                return true;
            }
        }
        return false;
    }

    // Two points: only the same point overlaps.
    if (naSamePoint(a0, b0)) {
        out = first;
        return true;
    }
    return false;
}

bool addSegmentSplitting(std::vector<Na3DSegment>& list, const Na3DSegment& s) {
    const Na3DPoint& a = s.getPoint0();
    const Na3DPoint& b = s.getPoint1();
    // Ends are the same within 1e-7 of the longer segment's box, as isPointOnClosedSegment takes
    // them.
    const double sLength = naLargestCoordinate(b - a);
    for (const Na3DSegment& e : list) {
        const Na3DPoint& e0 = e.getPoint0();
        const Na3DPoint& e1 = e.getPoint1();
        const double same = NaPointEqualLimit * std::max(sLength, naLargestCoordinate(e1 - e0));
        if ((naSameWithin(e0, a, same) && naSameWithin(e1, b, same)) ||
            (naSameWithin(e0, b, same) && naSameWithin(e1, a, same)))
            return true;
    }

    const bool degenerate = naSamePoint(a, b);
    std::vector<Na3DSegment> result;
    result.reserve(list.size() + 2);
    // A piece is kept when longer than NaEpsilon of the segment it was cut from.
    double pieceLimit = 0;
    auto addPiece = [&result, &pieceLimit](const Na3DPoint& p, const Na3DPoint& q) {
        if ((q - p).length() > pieceLimit) result.emplace_back(p, q);
    };
    for (const Na3DSegment& e : list) {
        const Na3DPoint& e0 = e.getPoint0();
        const Na3DPoint& e1 = e.getPoint1();
        pieceLimit = NaEpsilon * (e1 - e0).length();
        if (degenerate) {
            if (isPointOnSegment(a, e)) {
                addPiece(e0, a);
                addPiece(a, e1);
            } else {
                result.push_back(e);
            }
            continue;
        }
        const bool aOn = isPointOnClosedSegment(a, e);
        const bool bOn = isPointOnClosedSegment(b, e);
        if (!aOn && !bOn) {
            result.push_back(e);
        } else if (aOn != bOn) {
            const Na3DPoint& x = aOn ? a : b;
            addPiece(e0, x);
            addPiece(x, e1);
        } else if ((a - e0).length() < (a - e1).length()) {
            addPiece(e0, a);
            addPiece(b, e1);
        } else {
            addPiece(e0, b);
            addPiece(a, e1);
        }
    }
    list.swap(result);
    if (degenerate) return false;
    list.push_back(s);
    return true;
}

bool sortPointsAlongDirection(std::vector<int>& order, const std::vector<Na3DPoint*>& points,
                              const Na3DPoint& dir) {
    if (points.empty()) return false;
    // Projections are apart when they differ by more than NaEpsilon of the points' box (in units
    // of |dir|, which is not normalised); points are the same within 1e-7 of it.
    NaPointBounds box;
    for (const Na3DPoint* p : points) box.add(*p);
    const double apart = NaEpsilon * box.extent() * dir.length();
    const double same = NaPointEqualLimit * box.extent();
    std::list<int> sorted;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        const Na3DPoint& p = *points[i];
        auto it = sorted.begin();
        for (; it != sorted.end(); ++it) {
            const Na3DPoint& q = *points[*it];
            if (naSameWithin(q, p, same) || dotProduct(q - p, dir) > apart) break;
        }
        sorted.insert(it, i);
    }
    order.assign(sorted.begin(), sorted.end());
    return true;
}

bool intersect2DSegments(double& s, double& t, double px, double py, double qx, double qy,
                         double rx, double ry, double sx, double sy) {
    const double x1 = qx - px;
    const double y1 = qy - py;
    const double x2 = sx - rx;
    const double y2 = sy - ry;
    const double den = x2 * y1 - y2 * x1;
    // Parallel when |den| < 1e-9 for segments of 1 to 1024 units (the planar triangulations work
    // in planes of that size); shorter or longer segments are judged as the same ones scaled by
    // the power of two that brings the longer into that range (den goes with the square).
    const double unit = naModelUnit(std::sqrt(std::max(x1 * x1 + y1 * y1, x2 * x2 + y2 * y2)));
    if (!(std::fabs(den) >= 1e-9 * unit * unit) || den == 0) return false;
    s = ((ry - py) * x2 - (rx - px) * y2) / den;
    t = ((ry - py) * x1 - (rx - px) * y1) / den;
    return s >= -1e-9 && s <= 1.000000001 && t >= -1e-9 && t <= 1.000000001;
}

namespace {

// Shared by the line and segment forms; also returns the segment length.
bool paramOn2DLine(double& t, double& length, double px, double py, double ax, double ay, double bx,
                   double by, double tol) {
    const double dx = bx - ax;
    const double dy = by - ay;
    // Coinciding ends define no line (and every point would pass the distance test).
    if (dx == 0.0 && dy == 0.0) return false;
    length = std::sqrt(dx * dx + dy * dy);
    if (std::fabs((px * dy - py * dx) - (ax * by - ay * bx)) > tol * length) return false;
    t = std::fabs(dy) < std::fabs(dx) ? (px - ax) / dx : (py - ay) / dy;
    return true;
}

}  // namespace

bool getParamOn2DLine(double& t, double px, double py, double ax, double ay, double bx, double by,
                      double tol) {
    double length;
    return paramOn2DLine(t, length, px, py, ax, ay, bx, by, tol);
}

bool getParamOn2DSegment(double& t, double px, double py, double ax, double ay, double bx,
                         double by, double tol) {
    double length;
    if (!paramOn2DLine(t, length, px, py, ax, ay, bx, by, tol)) return false;
    // The tolerance is a distance; along the segment it is tol / length in parameter units.
    const double slack = tol / length;
    return -slack < t && t < 1.0 + slack;
}

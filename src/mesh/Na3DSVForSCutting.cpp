/*
 * Divides the regions outlined by segments into triangles, seen along a given normal.
 * divideIntoTriangles brings the points to a size that suits the fixed limits, lets divideInFrame
 * do the work and moves everything back. The work rests on keeping a point's segments in
 * counterclockwise order, because neighbours in that order bound a wedge: diagonals are added
 * first, then triangles are read off the wedges. Records hang on the addedData of points and
 * segments meanwhile, so that field must be free during the call.
 */
#include "mesh/Na3DSVForSCutting.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/NaLinePlane.h"
#include "foundation/NaTolerance.h"

namespace {

// The sizes of model the division's absolute lengths and areas suit (divideIntoTriangles).
constexpr double kDivisionSmallest = 1;
constexpr double kDivisionLargest = 1024;

// The division's record on a point.
class Na3DSVForSCutting_VAddedData : public Na3DSegmentVector_AddedData {
public:
    // Set once the point's wedges have been gone through, and reset when a segment arrives from
    // another point, so that the changed wedges are looked at again.
    bool visited = false;
};

// The division's record on a segment: use flag 0 for the region on its left (seen from the
// normal, running start to end), flag 1 for the region on its right.
class Na3DSVForSCutting_AddedData : public Na3DSegmentVector_AddedData {
public:
    int used[2] = {0, 0};
};

bool& visited(Na3DSVForSCutting::PointTag* p) {
    return static_cast<Na3DSVForSCutting_VAddedData*>(p->addedData)->visited;
}

int* useFlags(Na3DSVForSCutting::SegmentTag* s) {
    return static_cast<Na3DSVForSCutting_AddedData*>(s->addedData)->used;
}

}  // namespace

// Compares the triangle's doubled area with the sum of those that q forms with its sides; outside,
// the sum is larger. For (0,0), (1,0), (0,1) the area is 1: q = (0.25,0.25) gives 0.25 + 0.5 +
// 0.25 = 1 and is in, q = (1,1) gives 3 and is out. Corners and edges count as inside.
bool isPointInTriangleRelative(const Na3DTriangle& triangle, const Na3DPoint& q) {
    const Na3DPoint a = triangle.getPoint0() - q;
    const Na3DPoint b = triangle.getPoint1() - q;
    const Na3DPoint c = triangle.getPoint2() - q;
    const double area = triangle.getNormal().length();
    const double parts =
        crossProduct(a, b).length() + crossProduct(b, c).length() + crossProduct(c, a).length();
    return std::fabs(area - parts) <= 0.001 * area;
}

// A segment is listed at both its ends, so searching the shorter list is enough. Direction does
// not matter, and null means not connected.
Na3DSVForSCutting::SegmentTag* Na3DSVForSCutting::findSegment(const PointTag* a,
                                                              const PointTag* b) const {
    const PointTag* shorter = a->segments.size() <= b->segments.size() ? a : b;
    for (SegmentTag* s : shorter->segments)
        if ((s->start == a && s->end == b) || (s->start == b && s->end == a)) return s;
    return nullptr;
}

// Puts the segment last at both points whatever its angle, so their lists need sorting before
// neighbours are read from them.
Na3DSVForSCutting::SegmentTag* Na3DSVForSCutting::appendSegment(PointTag* a, PointTag* b,
                                                                int value) {
    SegmentTag* s = new SegmentTag(value);
    s->start = a;
    s->end = b;
    m_segments.push_back(s);
    a->segments.push_back(s);
    b->segments.push_back(s);
    return s;
}

// Keeps e's list counterclockwise from its first segment, which stays first. With that one along
// x, n along z and others at 90 and 270 degrees, a new segment at 180 lands between them.
void Na3DSVForSCutting::insertByAngle(PointTag* e, SegmentTag* s, const Na3DPoint& n) const {
    auto angleOf = [&](const SegmentTag* seg) {
        const Na3DPoint r = *e->segments[0]->otherEnd(e) - *e;
        const Na3DPoint d = *seg->otherEnd(e) - *e;
        double angle = 0.0;
        getAngleBetween(angle, r, d);
        // An angle between two directions ends at 180 degrees, so the clockwise side is turned
        // into the rest of the circle: 90 degrees to the right becomes 270.
        if (dotProduct(crossProduct(r, d), n) < NaEpsilon) angle = 2 * M_PI - angle;
        return angle;
    };
    // Handled before angleOf is called, since that reads the first segment.
    if (e->segments.empty()) {
        e->segments.push_back(s);
        return;
    }
    const double mine = angleOf(s);
    auto it = e->segments.begin() + 1;
    while (it != e->segments.end() && angleOf(*it) <= mine) ++it;
    e->segments.insert(it, s);
}

// Unlike appendSegment this keeps both lists sorted, because phase 4 adds segments while it is
// reading neighbours in angle order.
Na3DSVForSCutting::SegmentTag* Na3DSVForSCutting::insertSegmentByAngle(PointTag* a, PointTag* b,
                                                                       int value,
                                                                       const Na3DPoint& normal) {
    SegmentTag* s = new SegmentTag(value);
    s->start = a;
    s->end = b;
    m_segments.push_back(s);
    insertByAngle(a, s, normal);
    insertByAngle(b, s, normal);
    return s;
}

void Na3DSVForSCutting::sortByAngle(PointTag* p, const Na3DPoint& n) const {
    if (p->segments.size() < 2) return;
    const Na3DPoint d0 = (*p->segments[0]->otherEnd(p) - *p).normalized();
    std::vector<std::pair<double, SegmentTag*>> keyed;
    keyed.emplace_back(-2.0, p->segments[0]);
    for (size_t i = 1; i < p->segments.size(); ++i) {
        const Na3DPoint d = (*p->segments[i]->otherEnd(p) - *p).normalized();
        // The cosine and the side give a key that grows with the angle, without computing the
        // angle: -2 at 0 degrees, -1 at 90, 0 at 180, 1 at 270 and close to 2 just before 360.
        const double c = dotProduct(d0, d);
        keyed.emplace_back(dotProduct(crossProduct(d0, d), n) >= 0 ? -(1 + c) : 1 + c,
                           p->segments[i]);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (size_t i = 0; i < keyed.size(); ++i) p->segments[i] = keyed[i].second;
}

// Appends the triangles and, in step with them, the values of their three sides. An empty set or a
// zero or infinite normal returns with the outputs untouched.
void Na3DSVForSCutting::divideIntoTriangles(std::vector<Na3DTriangle>& triangles,
                                            std::vector<int>& firstValues,
                                            std::vector<int>& secondValues,
                                            std::vector<int>& thirdValues,
                                            const Na3DPoint& normal) {
    // The normal is a direction of any length: brought near unit length by a power of two
    // (exact) before it is normalised, so that a small triangle's cross product still gives one.
    const double largest = naLargestCoordinate(normal);
    if (m_points.empty() || !(largest > 0) || !std::isfinite(largest)) return;
    const Na3DPoint n = (normal * naPowerOfTwoScale(largest, 1, 2 - 0x1p-52)).normalized();
    // The lengths, areas and boxes below suit lines of 1 to 1024 units: lines of another
    // size, or far from the origin, are judged moved near the origin and scaled by a power of two
    // into that range (exact both ways), and the triangles, whose corners are all points, come
    // back with the points' digits.
    const size_t firstNew = triangles.size();
    const NaModelFrame frame = NaModelFrame::into(
        NaPointBounds::of(m_points, [](const PointTag* p) { return Na3DPoint(*p); }),
        kDivisionSmallest, kDivisionLargest);
    // The points are moved in place, as the segments refer to them. n stays valid because shifting
    // and uniform scaling keep directions.
    if (!frame.isIdentity())
        for (PointTag* p : m_points) static_cast<Na3DPoint&>(*p) = frame.toFrame(*p);
    divideInFrame(triangles, firstValues, secondValues, thirdValues, n);
    if (!frame.isIdentity()) {
        for (PointTag* p : m_points) static_cast<Na3DPoint&>(*p) = frame.fromFrame(*p);
        // Triangles the caller already had in the list were not in the frame and must not be
        // moved.
        for (size_t i = firstNew; i < triangles.size(); ++i) {
            const Na3DTriangle& t = triangles[i];
            triangles[i] =
                Na3DTriangle(frame.fromFrame(t.getPoint0()), frame.fromFrame(t.getPoint1()),
                             frame.fromFrame(t.getPoint2()));
        }
    }
}

void Na3DSVForSCutting::divideInFrame(std::vector<Na3DTriangle>& triangles,
                                      std::vector<int>& firstValues, std::vector<int>& secondValues,
                                      std::vector<int>& thirdValues, const Na3DPoint& n) {
    // Phase 1: point index, visit order along the main axis of the points' box.
    Na3DPOctree<PointTag*> index;
    double box[6] = {-NaHugeValue, -NaHugeValue, -NaHugeValue,
                     NaHugeValue,  NaHugeValue,  NaHugeValue};
    for (PointTag* p : m_points) {
        index.insert(*p, p);
        p->addedData = new Na3DSVForSCutting_VAddedData;
        const double c[3] = {p->x, p->y, p->z};
        for (int a = 0; a < 3; ++a) {
            box[a] = std::max(box[a], c[a]);
            box[a + 3] = std::min(box[a + 3], c[a]);
        }
    }
    int axis = box[0] - box[3] > box[1] - box[4] ? 0 : 1;
    if (box[2] - box[5] > box[axis] - box[axis + 3]) axis = 2;
    // Reorders m_points itself, so point indices taken before the call no longer apply. The stack
    // then hands out the largest coordinate first.
    std::stable_sort(m_points.begin(), m_points.end(),
                     [axis](const PointTag* a, const PointTag* b) {
                         double ca = 0, cb = 0;
                         a->getCoord(ca, axis);
                         b->getCoord(cb, axis);
                         return ca < cb;
                     });
    std::vector<PointTag*> stack(m_points.begin(), m_points.end());

    // Phase 2: cut ears, adding diagonals where a wedge holds other points. Every diagonal joins
    // two points not yet connected, so the work is bounded by the number of point pairs.
    const size_t maxSegments = m_segments.size() + m_points.size() * m_points.size();
    std::vector<PointTag*> found;
    while (!stack.empty() && m_segments.size() <= maxSegments) {
        PointTag* P = stack.back();
        stack.pop_back();
        if (P->segments.size() == 1 || visited(P)) continue;
        visited(P) = true;
        sortByAngle(P, n);
        for (size_t k = 0; k < P->segments.size();) {
            SegmentTag* s = P->segments[k];
            // Wraps from the last segment to the first. With two segments both pairings come up,
            // and the sign test below drops the one that is not a counterclockwise turn under 180
            // degrees.
            SegmentTag* t = P->segments[(k + 1) % P->segments.size()];
            PointTag* Y = s->otherEnd(P);
            PointTag* Z = t->otherEnd(P);
            if (dotProduct(crossProduct(*Y - *P, *Z - *P), n) < NaEpsilon / 1000 ||
                (*Y - *P).length() < NaEpsilon || (*Z - *Y).length() < NaEpsilon ||
                (*P - *Z).length() < NaEpsilon) {
                ++k;
                continue;
            }
            double q[6];
            for (int a = 0; a < 3; ++a) {
                double cp = 0, cy = 0, cz = 0;
                P->getCoord(cp, a);
                Y->getCoord(cy, a);
                Z->getCoord(cz, a);
                q[a] = std::max({cp, cy, cz}) + NaEpsilon;
                q[a + 3] = std::min({cp, cy, cz}) - NaEpsilon;
            }
            found.clear();
            index.findInBox(found, q);
            const Na3DTriangle wedge(*P, *Y, *Z);
            std::vector<PointTag*> inside;
            for (PointTag* f : found)
                if (isPointInTriangleRelative(wedge, *f)) inside.push_back(f);
            // P, Y and Z pass the test themselves, so three means that no other point is in the
            // wedge and YZ can close it.
            if (inside.size() == 3) {
                if (!areConnected(Y, Z)) {
                    appendSegment(Y, Z, -1);
                    visited(Y) = false;
                    visited(Z) = false;
                    stack.push_back(Y);
                    stack.push_back(Z);
                }
                ++k;
                continue;
            }
            // Q is the point farthest from YZ, so no other point of the wedge lies further towards
            // P. With P (0,0), Y (4,0), Z (0,4), the point (1,1) is about 1.41 away and (2,1)
            // about 0.71, so Q is (1,1).
            PointTag* Q = nullptr;
            double farthest = -1.0;
            const Na3DSegment yz(*Y, *Z);
            for (PointTag* f : inside) {
                if (f == P || f == Y || f == Z) continue;
                double d = 0.0;
                getDistanceToLine(d, *f, yz);
                if (d > farthest) {
                    farthest = d;
                    Q = f;
                }
            }
            if (!Q || areConnected(P, Q)) {
                ++k;
                continue;
            }
            SegmentTag* diagonal = new SegmentTag(-1);
            diagonal->start = P;
            diagonal->end = Q;
            m_segments.push_back(diagonal);
            Q->segments.push_back(diagonal);
            // Placed between s and t, which keeps P's list in angle order. k stays, so the
            // narrower wedge from s to the diagonal is examined next.
            P->segments.insert(P->segments.begin() + static_cast<std::ptrdiff_t>(k + 1), diagonal);
            visited(Q) = false;
            stack.push_back(Q);
        }
    }

    // Phase 3: every point's segments in angle order.
    for (PointTag* p : m_points) sortByAngle(p, n);

    // Phase 4: emit each triangular region once, using the side flags of its three segments.
    for (SegmentTag* s : m_segments) s->addedData = new Na3DSVForSCutting_AddedData;
    // A triangle turns up at each of its corners; the first visit sets its side flags, and the
    // later ones find them set and pass on.
    for (PointTag* P : m_points) {
        for (size_t i = 0; i < P->segments.size(); ++i) {
            SegmentTag* prev = P->segments[(i + P->segments.size() - 1) % P->segments.size()];
            SegmentTag* cur = P->segments[i];
            PointTag* Y = prev->otherEnd(P);
            PointTag* Z = cur->otherEnd(P);
            if (prev == cur || dotProduct(crossProduct(*Y - *P, *Z - *P), n) < NaEpsilon) continue;
            SegmentTag* yz = findSegment(Y, Z);
            if (!yz) {
                // This changes the lists of Y and Z but not P's, so the loop over P stays valid.
                // The record is attached at once because the flags are read from it below.
                yz = insertSegmentByAngle(Y, Z, -1, n);
                yz->addedData = new Na3DSVForSCutting_AddedData;
            }
            // The region lies to the left of the way P, Y, Z, P. A segment stored in that
            // direction uses flag 0, one stored against it flag 1, so two triangles can share a
            // segment.
            int* flag[3] = {&useFlags(prev)[prev->start == P ? 0 : 1],
                            &useFlags(yz)[yz->start == Y ? 0 : 1],
                            &useFlags(cur)[cur->start == Z ? 0 : 1]};
            if (*flag[0] || *flag[1] || *flag[2]) continue;
            *flag[0] = *flag[1] = *flag[2] = 1;
            triangles.emplace_back(*P, *Y, *Z);
            // The values follow the sides PY, YZ and ZP; sides added by the division carry -1.
            firstValues.push_back(prev->value);
            secondValues.push_back(yz->value);
            thirdValues.push_back(cur->value);
        }
    }

    for (PointTag* p : m_points) {
        delete p->addedData;
        p->addedData = nullptr;
    }
    for (SegmentTag* s : m_segments) {
        delete s->addedData;
        s->addedData = nullptr;
    }
}

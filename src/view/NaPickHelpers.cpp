/*
 * Geometry tests on rays, boxes and loops, independent of each other and without shared state. Two
 * of them judge a ray: one limits how far away a plane crossing may lie, the other narrows a
 * parameter interval axis by axis against a box. The third counts signed crossings of a horizontal
 * line, after a helper has confirmed that the segments close, since the counts mean nothing for
 * open chains.
 */
#include "view/NaPickHelpers.h"

#include <cmath>
#include <map>
#include <utility>

#include "foundation/NaConstants.h"

bool naSensiblePlaneCrossing(const Na3DPoint& crossing, const Na3DSegment& ray) {
    const double depth = ray.getVector().length();
    // A crossing with infinite or NaN coordinates fails this comparison for a ray of finite
    // length, so no separate check is needed. A ray of length 100 accepts crossings up to 1e9
    // away.
    return (crossing - ray.getPoint0()).length() <= 1e7 * depth;
}

bool isRayCrossingBox(const Na3DSegment& ray, const double* box) {
    const Na3DPoint& s = ray.getPoint0();
    const Na3DPoint d = ray.getPoint1() - s;
    const double start[3] = {s.x, s.y, s.z};
    const double dir[3] = {d.x, d.y, d.z};
    // Parallel to a slab by the angle, judged against the ray's own length: a ray through a
    // small part's scene is short, one through a site's long.
    const double parallel = 1e-12 * d.length();
    // The interval starts as the whole line and shrinks with each axis. Starting at x = 0 with
    // direction 10, a box from 20 to 30 gives 2 to 3; values above 1 lie past the ray's end and
    // still count.
    double entry = -NaHugeValue, exit = NaHugeValue;
    for (int a = 0; a < 3; ++a) {
        const double mx = box[a], mn = box[a + 3];
        double nearT, farT;
        if (std::fabs(dir[a]) > parallel) {
            const double t1 = (mx - start[a]) / dir[a], t2 = (mn - start[a]) / dir[a];
            nearT = std::min(t1, t2);
            farT = std::max(t1, t2);
        } else {
            if (start[a] < mn || start[a] > mx) return false;
            nearT = -NaHugeValue;
            farT = NaHugeValue;
        }
        entry = std::max(entry, nearT);
        exit = std::min(exit, farT);
    }
    // A start inside the box, or a box behind it, makes the entry negative. The epsilon keeps a
    // box of no thickness, where entry equals exit.
    return entry < exit + NaEpsilon && entry >= 0;
}

namespace {

// Closed when every end point is met as often as a start point (every chain is a loop).
bool loopsClosed(const std::vector<Na3DSegment>& segments) {
    if (segments.empty()) return false;
    std::map<std::pair<double, double>, int> balance;
    // End points are matched by exact x and y, so ends that differ by rounding count as open.
    for (const auto& s : segments) {
        ++balance[{s.getPoint0().x, s.getPoint0().y}];
        --balance[{s.getPoint1().x, s.getPoint1().y}];
    }
    for (const auto& b : balance)
        if (b.second != 0) return false;
    return true;
}

}  // namespace

bool isPointInsideLoops(unsigned& place, const Na3DPoint& point,
                        const std::vector<Na3DSegment>& segments) {
    if (!loopsClosed(segments)) return false;
    place = 0;
    const double e = NaEpsilon, px = point.x, py = point.y;
    int left = 0, right = 0;
    // 1 is above the line, 2 below, 3 on it within the epsilon. The tens digit of the code is the
    // segment's end and the units digit its start, so 12 runs upward and 21 downward.
    auto cls = [&](double y) { return y - py > e ? 1 : (y - py < -e ? 2 : 3); };
    for (const auto& seg : segments) {
        const Na3DPoint& s = seg.getPoint0();
        const Na3DPoint& r = seg.getPoint1();
        const int code = 10 * cls(r.y) + cls(s.y);
        if (code == 11 || code == 22) continue;
        // A full crossing weighs 2. For the point (0, 0), the segment (4, -1) to (4, 1) has code
        // 12 and crosses at x = 4, adding 2 to the right; a downward one at x = -4 adds 2 to the
        // left.
        if (code == 12 || code == 21) {
            const double xc = s.x + (r.x - s.x) * (py - s.y) / (r.y - s.y);
            const double t = xc - px;
            if (std::fabs(t) < 100 * e) {
                place = 1;
                return true;
            }
            if (t > e)
                right += code == 12 ? 2 : -2;
            else
                left += code == 12 ? -2 : 2;
            continue;
        }
        // An end on the line weighs 1, so two segments meeting there add up to 2 when the chain
        // passes through and cancel when it merely touches the line and turns back.
        if (code == 13 || code == 23 || code == 31 || code == 32) {
            const bool atStart = code == 13 || code == 23;
            const double X = atStart ? s.x : r.x;
            const int v = atStart ? -1 : 1;
            const Na3DPoint& other = atStart ? r : s;
            const bool isRight = X - px > e, isLeft = X - px < -e;
            if (!isRight && !isLeft) {
                place = 2;
                return true;
            }
            const bool above = other.y - py > e;
            if (isLeft && above)
                left += v;
            else if (isRight && above)
                right -= v;
            else if (isLeft)
                left -= v;
            else
                right += v;
            continue;
        }
        // 33: along the line.
        if ((s.x - px < -e && r.x - px > e) || (r.x - px < -e && s.x - px > e)) {
            place = 1;
            return true;
        }
    }
    return left != 0 && left == right;
}

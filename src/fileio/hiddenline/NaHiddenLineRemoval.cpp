// The view frame, the edge and occluder tables, intersection lines (phase 2), cuts at crossings
// (phase 3) and visibility (phase 4). Phase 1, reading the figures, is in NaHiddenLineEdges.cpp.
#include "fileio/hiddenline/NaHiddenLineRemoval.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "document/NaViewCamera.h"
#include "foundation/NaConstants.h"
#include "foundation/NaIntersection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRayIntersect.h"
#include "foundation/NaTolerance.h"
#include "fileio/hiddenline/NaHiddenLineBoxTree.h"
#include "fileio/hiddenline/NaHiddenLineCrossingSearch.h"
#include "fileio/hiddenline/NaHiddenLineOccluderGrid.h"
#include "fileio/hiddenline/NaHiddenLineOctreeOrder.h"

namespace {

Na3DPoint lerp(const Na3DPoint& a, const Na3DPoint& b, double t) {
    return a + (b - a) * t;
}

// A box as the octree takes it, rounded outwards to single precision so that no query misses
// what the double box meets.
void floatBox(float box[6], const double max[3], const double min[3]) {
    for (int a = 0; a < 3; ++a) {
        box[a] = naFloatAtLeast(max[a]);
        box[a + 3] = naFloatAtMost(min[a]);
    }
}

void triangleBox(double max[3], double min[3], const Na3DTriangle& t) {
    const Na3DPoint& a = t.getPoint0();
    const Na3DPoint& b = t.getPoint1();
    const Na3DPoint& c = t.getPoint2();
    maxMin3(max[0], min[0], a.x, b.x, c.x);
    maxMin3(max[1], min[1], a.y, b.y, c.y);
    maxMin3(max[2], min[2], a.z, b.z, c.z);
}

bool isCorner(const Na3DPoint& p, const Na3DTriangle& t) {
    return p == t.getPoint0() || p == t.getPoint1() || p == t.getPoint2();
}

// Whether p lies in the plane of t to within `rounding` (a length): the triangle then holds the
// point, as the faces of the point's own edge do. (In plain doubles: eye rays ask it of every
// face they meet.)
bool liesInPlaneOf(const Na3DPoint& p, const Na3DTriangle& t, double rounding) {
    const Na3DPoint &a = t.getPoint0(), &b = t.getPoint1(), &c = t.getPoint2();
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double d = nx * (p.x - a.x) + ny * (p.y - a.y) + nz * (p.z - a.z);
    return std::fabs(d) <= rounding * std::sqrt(nx * nx + ny * ny + nz * nz);
}

// The largest magnitude of the coordinates of p and of t's corners.
double largestCoordinate(const Na3DPoint& p, const Na3DTriangle& t) {
    return std::max({naLargestCoordinate(p), naLargestCoordinate(t.getPoint0()),
                     naLargestCoordinate(t.getPoint1()), naLargestCoordinate(t.getPoint2())});
}

bool nearEnd(double s) {
    return std::fabs(s) < NaEpsilon || std::fabs(s - 1) < NaEpsilon;
}

// The share of an edge's length by which the rounding of its coordinates can move a point along
// it (sixteen steps of rounding, naRoundingAllowance): next to nothing near the origin, far below
// the fixed shares of the phases (NaEpsilon, 1e-9), but for a small part far from the origin it
// is what decides whether a line where a pin enters a plate ends on the pin's silhouette or
// beside it, and whether a cut lands at an edge's end or just inside it.
double roundingShareOf(const Na3DSegment& e) {
    const double magnitude =
        std::max(naLargestCoordinate(e.getPoint0()), naLargestCoordinate(e.getPoint1()));
    const double length = (e.getPoint1() - e.getPoint0()).length();
    return length > 0 ? naRoundingAllowance(magnitude, 16) / length : 0.0;
}

}  // namespace

NaHiddenLineRemoval::NaHiddenLineRemoval() = default;
NaHiddenLineRemoval::~NaHiddenLineRemoval() = default;

// ---- the view frame ----------------------------------------------------------------------------

bool NaHiddenLineRemoval::setupFromCamera(const NaViewCamera& camera, int width, int height) {
    if (width < 1 || height < 1) return false;
    NaViewCamera view = camera;
    int w = 0, h = 0;
    view.getViewport(w, h);
    if (w != width || h != height)
        view.setViewport(static_cast<unsigned>(width), static_cast<unsigned>(height));
    Na3DTMatrix m;
    view.getWorldToWindowMatrix(m);
    setWorldToWindowMatrix(m.values());
    Na3DSegment rays[4];
    const double xs[4] = {0, double(width), 0, double(width)};
    const double ys[4] = {0, 0, double(height), double(height)};
    for (int i = 0; i < 4; ++i) view.screenToRay(rays[i], xs[i], ys[i]);
    setupHiddenLineFrame(rays, 0, 0, width, height);
    return true;
}

void NaHiddenLineRemoval::setupHiddenLineFrame(const Na3DSegment rays[4], int left, int top,
                                               int width, int height) {
    for (int i = 0; i < 4; ++i) m_rays[i] = rays[i];
    m_rect[0] = left;
    m_rect[1] = top;
    m_rect[2] = width;
    m_rect[3] = height;
    const Na3DSegment& tl = m_rays[0];
    const Na3DSegment& tr = m_rays[1];
    const Na3DSegment& bl = m_rays[2];
    const Na3DSegment& br = m_rays[3];
    m_planes[0] = Na3DTriangle(tl.getPoint0(), tr.getPoint0(), tl.getPoint1());
    m_planes[1] = Na3DTriangle(tr.getPoint0(), br.getPoint0(), tr.getPoint1());
    m_planes[2] = Na3DTriangle(br.getPoint0(), bl.getPoint0(), br.getPoint1());
    m_planes[3] = Na3DTriangle(bl.getPoint0(), tl.getPoint0(), bl.getPoint1());
    m_planes[4] = Na3DTriangle(tl.getPoint0(), bl.getPoint0(), tr.getPoint0());
    // Judged against the planes' own corners: the frame of a view of a small part is small.
    for (int i = 0; i < 5; ++i)
        m_normals[i] = naTriangleUnitNormal(m_planes[i].getPoint0(), m_planes[i].getPoint1(),
                                            m_planes[i].getPoint2());
    judgePlanes();
}

void NaHiddenLineRemoval::judgePlanes() {
    for (int i = 0; i < 5; ++i) m_judgedPlanes[i] = judged(m_planes[i]);
}

void NaHiddenLineRemoval::setWorldToWindowMatrix(const double m[16]) {
    std::copy(m, m + 16, m_matrix);
}

void NaHiddenLineRemoval::projectToWindow(double& x, double& y, const Na3DPoint& p) const {
    const double* m = m_matrix;
    const double w = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
    x = (m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]) / w;
    y = (m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7]) / w;
}

Na3DSegment NaHiddenLineRemoval::getHiddenLineEyeRay(double x, double y) const {
    const double u = x / m_rect[2];
    const double v = y / m_rect[3];
    const Na3DSegment& tl = m_rays[0];
    const Na3DSegment& tr = m_rays[1];
    const Na3DSegment& bl = m_rays[2];
    const Na3DSegment& br = m_rays[3];
    const Na3DPoint start =
        lerp(lerp(tl.getPoint0(), tr.getPoint0(), u), lerp(bl.getPoint0(), br.getPoint0(), u), v);
    const Na3DPoint end =
        lerp(lerp(tl.getPoint1(), tr.getPoint1(), u), lerp(bl.getPoint1(), br.getPoint1(), u), v);
    return Na3DSegment(start, end);
}

Na3DPoint NaHiddenLineRemoval::viewDirectionAt(const Na3DPoint& p) const {
    double x, y;
    projectToWindow(x, y, p);
    return (judged(p) - judged(getHiddenLineEyeRay(x, y).getPoint0())).normalized();
}

bool NaHiddenLineRemoval::clipToHiddenLineFrustum(Na3DSegment& segment) const {
    // Near, left, bottom, right, top; the far plane does not clip.
    for (int i : {4, 3, 2, 1, 0}) {
        const Na3DPoint a = segment.getPoint0();
        const Na3DPoint b = segment.getPoint1();
        const Na3DTriangle& plane = m_judgedPlanes[i];
        const double d0 = getSignedDistanceToPlane(judged(a), plane);
        const double d1 = getSignedDistanceToPlane(judged(b), plane);
        if (d0 > 0 && d1 > 0) return false;
        Na3DPoint cross;
        if (d0 * d1 < 0 && intersectSegmentInteriorTrianglePlane(
                               cross, m_frameIdentity ? segment : judged(segment), plane)) {
            cross = unjudged(cross);
            // Entering the volume: the start is outside.
            if (dotProduct(m_normals[i], b - a) < 0)
                segment.setPoints(cross, b);
            else
                segment.setPoints(a, cross);
        }
    }
    return true;
}

bool NaHiddenLineRemoval::addHiddenLineEdge(const Na3DSegment& segment) {
    Na3DSegment clipped = segment;
    if (!clipToHiddenLineFrustum(clipped)) return false;
    // Nothing of a segment of no length can be seen.
    if (judged(clipped.getPoint0()) == judged(clipped.getPoint1())) return false;
    double x0, y0, x1, y1;
    projectToWindow(x0, y0, clipped.getPoint0());
    projectToWindow(x1, y1, clipped.getPoint1());
    m_segments.push_back(clipped);
    m_x0.push_back(x0);
    m_y0.push_back(y0);
    m_x1.push_back(x1);
    m_y1.push_back(y1);
    m_splits.emplace_back();
    return true;
}

void NaHiddenLineRemoval::addOccluder(const Na3DTriangle& triangle, int owner) {
    m_occluders.push_back(triangle);
    m_owners.push_back(owner);
    // Rebuilt when next needed.
    m_occluderGrid.reset();
}

// ---- phase 2: intersection lines ---------------------------------------------------------------

void NaHiddenLineRemoval::orderLikeTheOctree(int i, std::vector<std::pair<int, Na3DSegment>>& lines,
                                             const std::vector<float>& boxes) {
    if (!m_octreeOrder) {
        // The octree's root: the union of the boxes, rounded outwards.
        double max[3] = {-NaHugeValue, -NaHugeValue, -NaHugeValue};
        double min[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
        for (const Na3DTriangle& t : m_occluders) {
            double a[3], b[3];
            triangleBox(a, b, judged(t));
            for (int k = 0; k < 3; ++k) {
                max[k] = std::max(max[k], a[k]);
                min[k] = std::min(min[k], b[k]);
            }
        }
        float root[6];
        floatBox(root, max, min);
        m_octreeOrder = std::make_unique<NaHiddenLineOctreeOrder>(boxes, root);
    }
    std::vector<int> partners;
    for (const auto& line : lines) partners.push_back(line.first);
    m_octreeOrder->sort(partners, &boxes[6 * static_cast<size_t>(i)]);
    // The lines of each partner, in the order found, looked up by partner: a triangle across a
    // fan meets thousands of partners, and a scan of the lines for each would be their square.
    std::vector<size_t> byPartner(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) byPartner[k] = k;
    std::stable_sort(byPartner.begin(), byPartner.end(),
                     [&lines](size_t a, size_t b) { return lines[a].first < lines[b].first; });
    std::vector<std::pair<int, Na3DSegment>> ordered;
    ordered.reserve(lines.size());
    for (int g : partners) {
        auto k =
            std::lower_bound(byPartner.begin(), byPartner.end(), g,
                             [&lines](size_t a, int partner) { return lines[a].first < partner; });
        for (; k != byPartner.end() && lines[*k].first == g; ++k) ordered.push_back(lines[*k]);
    }
    lines.swap(ordered);
}

void NaHiddenLineRemoval::addIntersectionLines() {
    beginPhase();
    const int n = occluderCount();
    if (n == 0) return;
    m_octreeOrder.reset();
    // The boxes (and the triangles met) as judged: scaled (see judged).
    std::vector<float> boxes(6 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double a[3], b[3];
        triangleBox(a, b, judged(m_occluders[i]));
        floatBox(&boxes[6 * static_cast<size_t>(i)], a, b);
    }
    const NaHiddenLineBoxTree tree(boxes, m_owners);
    std::vector<int> found;
    std::vector<std::pair<int, Na3DSegment>> lines;
    Na3DTriangle firstJudged, secondJudged;
    for (int i = 0; i < n; ++i) {
        const Na3DTriangle& first =
            m_frameIdentity ? m_occluders[i] : (firstJudged = judged(m_occluders[i]));
        found.clear();
        // Each pair of figures once, from the earlier one; never two triangles of one figure.
        tree.findLaterOwners(found, &boxes[6 * static_cast<size_t>(i)], m_owners[i]);
        m_work.trianglePairs += static_cast<long long>(found.size());
        lines.clear();
        for (int g : found) {
            const Na3DTriangle& second =
                m_frameIdentity ? m_occluders[g] : (secondJudged = judged(m_occluders[g]));
            Na3DSegment line;
            if (!intersectTriangles(line, first, second)) continue;
            const Na3DPoint& p = line.getPoint0();
            const Na3DPoint& q = line.getPoint1();
            // A shared side or corner is no crossing.
            if ((isCorner(p, first) && isCorner(q, first)) ||
                (isCorner(p, second) && isCorner(q, second)) || p == q)
                continue;
            lines.emplace_back(g, line);
        }
        if (lines.size() > 1) orderLikeTheOctree(i, lines, boxes);
        for (const auto& line : lines)
            addHiddenLineEdge(m_frameIdentity ? line.second
                                           : Na3DSegment(unjudged(line.second.getPoint0()),
                                                         unjudged(line.second.getPoint1())));
        reportItem(0.2, 0.2, i, n);
    }
    m_octreeOrder.reset();
}

// ---- phase 3: cuts where projections cross ----------------------------------------------------

bool NaHiddenLineRemoval::cutEdge(int m, double s) {
    const double x = m_x0[m] + (m_x1[m] - m_x0[m]) * s;
    const double y = m_y0[m] + (m_y1[m] - m_y0[m]) * s;
    const Na3DSegment ray = getHiddenLineEyeRay(x, y);
    // The crossing located on the edge itself, whatever lies in front of it.
    double p, q;
    const bool met = m_frameIdentity
                         ? getLineIntersectionParams(p, q, m_segments[m], ray)
                         : getLineIntersectionParams(p, q, judged(m_segments[m]), judged(ray));
    if (!met) return false;
    // A cut within the rounding of the edge's ends is at its end.
    const double end = std::max(NaEpsilon, m_roundingShares[m]);
    if (p <= end || p >= 1 - end) return false;
    m_splits[m].push_back(p);
    return true;
}

void NaHiddenLineRemoval::cutPair(int first, int second, const std::vector<float>& rectangles) {
    // Whether the stored rectangle of edge b meets the asking rectangle of edge a, widened by
    // NaEpsilon, evaluated as the quadtree of the edges' rectangles evaluates it.
    auto meet = [&rectangles](int a, int b) {
        const float* q = &rectangles[4 * static_cast<size_t>(a)];
        const float* r = &rectangles[4 * static_cast<size_t>(b)];
        return !(r[0] < q[2] - NaEpsilon || q[0] + NaEpsilon < r[2] || r[1] < q[3] - NaEpsilon ||
                 q[1] + NaEpsilon < r[3]);
    };
    // Tests m against a and cuts both; true when m was cut.
    auto cut = [this](int m, int a) {
        // (Left as they are by a parallel pair, which meets nothing then.)
        double s = HUGE_VAL, t = HUGE_VAL;
        if (!intersect2DSegments(s, t, m_x0[m], m_y0[m], m_x1[m], m_y1[m], m_x0[a], m_y0[a],
                                 m_x1[a], m_y1[a])) {
            // An end of one within rounding of the other (roundingShareOf).
            auto within = [](double p, double reach) { return p >= -reach && p <= 1 + reach; };
            if (within(s, 1e-9) && within(t, m_roundingShares[a]))
                t = std::clamp(t, 0.0, 1.0);
            else if (within(t, 1e-9) && within(s, m_roundingShares[m]))
                s = std::clamp(s, 0.0, 1.0);
            else
                return false;
        }
        // Projections that only touch at their ends.
        if (nearEnd(s) && nearEnd(t)) return false;
        const bool cutM = cutEdge(m, s);
        cutEdge(a, t);
        return cutM;
    };
    // A pair that cut the first edge is not taken again from the second's side.
    const bool cutFirst = meet(first, second) && cut(first, second);
    if (!cutFirst && meet(second, first)) cut(second, first);
}

void NaHiddenLineRemoval::splitAtCrossings() {
    beginPhase();
    const int n = edgeCount();
    if (n == 0) return;
    // The window rectangles in single precision: max x, max y, min x, min y.
    std::vector<float> rectangles(4 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        float* r = &rectangles[4 * static_cast<size_t>(i)];
        r[0] = static_cast<float>(std::max(m_x0[i], m_x1[i]));
        r[1] = static_cast<float>(std::max(m_y0[i], m_y1[i]));
        r[2] = static_cast<float>(std::min(m_x0[i], m_x1[i]));
        r[3] = static_cast<float>(std::min(m_y0[i], m_y1[i]));
    }
    m_roundingShares.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) m_roundingShares[i] = roundingShareOf(m_segments[i]);
    NaHiddenLineCrossingSearch search(m_x0, m_y0, m_x1, m_y1);
    std::vector<int> candidates;
    for (int m = 0; m < n; ++m) {
        search.candidates(m, candidates);
        m_work.edgePairs += static_cast<long long>(candidates.size());
        for (int a : candidates) cutPair(std::min(m, a), std::max(m, a), rectangles);
        reportItem(0.4, 0.2, m, n);
    }
}

// ---- phase 4: visibility ------------------------------------------------------------------------

// (Inlined into isHidden, which every visibility test calls.)
__attribute__((always_inline)) inline bool NaHiddenLineRemoval::hiddenAlong(
    const Na3DPoint& origin, const Na3DPoint& target,
                                      const Na3DPoint& point,
                                      const std::vector<Na3DTriangle>& occluders, double scale,
                                      const int* begin, const int* end, double x, double y,
                                      double slack) const {
    const Na3DPoint direction = target - origin;  // the point at ray parameter 1
    for (const int* g = begin; g != end; ++g) {
        if (!m_occluderGrid->mayMeet(*g, x, y, slack)) continue;
        const Na3DTriangle& tri = occluders[*g];
        double t, u, v;
        if (!intersectRayTriangle(t, u, v, origin, direction, tri.getPoint0(), tri.getPoint1(),
                                  tri.getPoint2()))
            continue;
        // The edge's own faces meet the ray at the point itself (t = 1): they do not hide it.
        if (!(u > -1e-7 && u < 1.0000001 && v > -1e-7 && v < 1.0000001 && u + v < 1.0000001 &&
              t < 0.9999999))
            continue;
        // Nor does a face that holds the point to the rounding of their coordinates, met by a
        // grazing ray short of the point: far from the origin that rounding moves where a ray
        // nearly along a silhouette's face meets it by more than the margin above.
        if (scale > 0) {
            const double rounding =
                naRoundingAllowance(largestCoordinate(point, m_occluders[*g]), 16) * scale;
            if (liesInPlaneOf(target, tri, rounding)) continue;
        }
        return true;
    }
    return false;
}

bool NaHiddenLineRemoval::isHidden(const Na3DPoint& point) {
    double x, y;
    projectToWindow(x, y, point);
    const Na3DPoint start = getHiddenLineEyeRay(x, y).getPoint0();
    for (double v : {start.x, start.y, start.z, point.x, point.y, point.z})
        if (!std::isfinite(v)) return false;
    double ox, oy;
    projectToWindow(ox, oy, start);
    const auto [begin, end] = m_occluderGrid->candidates(x, y, ox, oy);
    const double slack = NaHiddenLineOccluderGrid::slackAt(x, y, std::hypot(ox - x, oy - y));
    m_work.occluderTests += end - begin;
    // The ray and the occluders as judged (see judged) where the frame moves to the model; in a
    // frame that only scales, the figures' coordinates hold the same digits, and their rounding
    // (within sixteen times the model's size of the origin) is too small to matter.
    if (m_frameMoves)
        return hiddenAlong(judged(start), judged(point), point, m_judgedOccluders, m_frame.scale(),
                           begin, end, x, y, slack);
    return hiddenAlong(start, point, point, m_occluders, 0.0, begin, end, x, y, slack);
}

void NaHiddenLineRemoval::buildOccluderGrid() {
    if (m_occluderGrid) return;
    // The fourth row of the projection where eye rays start: the near side.
    double nearW = 0;
    for (const Na3DSegment& ray : m_rays) {
        const Na3DPoint& p = ray.getPoint0();
        const double w =
            m_matrix[12] * p.x + m_matrix[13] * p.y + m_matrix[14] * p.z + m_matrix[15];
        if (nearW == 0 || std::fabs(w) < std::fabs(nearW)) nearW = w;
        // Corners on both sides of the viewer give no front side.
        if (w * nearW <= 0) nearW = std::numeric_limits<double>::quiet_NaN();
    }
    long long pieces = 0;
    for (const std::vector<double>& cuts : m_splits)
        pieces += static_cast<long long>(cuts.size()) + 1;
    m_occluderGrid = std::make_unique<NaHiddenLineOccluderGrid>(m_occluders, m_matrix, m_rect[2],
                                                                m_rect[3], nearW, pieces);
    m_judgedOccluders.clear();
    if (m_frameMoves) {
        m_judgedOccluders.reserve(m_occluders.size());
        for (const Na3DTriangle& t : m_occluders) m_judgedOccluders.push_back(judged(t));
    }
}

void NaHiddenLineRemoval::findVisibleLines(NaHiddenLineDrawing& out) {
    beginPhase();
    buildOccluderGrid();
    const int n = edgeCount();
    std::vector<double> params;
    for (int m = 0; m < n; ++m) {
        params.clear();
        params.push_back(0);
        params.insert(params.end(), m_splits[m].begin(), m_splits[m].end());
        params.push_back(1);
        std::sort(params.begin(), params.end());
        std::vector<double>().swap(m_splits[m]);

        const Na3DPoint p0 = m_segments[m].getPoint0();
        const Na3DPoint dir = m_segments[m].getPoint1() - p0;
        // Pieces shorter than this are a repeated cut, or two cuts apart by rounding only.
        const double shortest =
            std::max(NaEpsilon, m < static_cast<int>(m_roundingShares.size())
                                    ? m_roundingShares[m]
                                    : roundingShareOf(m_segments[m]));
        double cx = m_x0[m], cy = m_y0[m];  // the current window point
        bool runOpen = true;
        double rx = cx, ry = cy;  // where the open run begins
        bool firstPiece = true;
        for (size_t k = 0; k + 1 < params.size(); ++k) {
            const double a = params[k], b = params[k + 1];
            // A repeated cut gives a piece of no length.
            if (b - a < shortest) continue;
            const bool hidden = isHidden(p0 + dir * ((a + b) / 2));
            double ex, ey;
            projectToWindow(ex, ey, p0 + dir * b);
            if (hidden) {
                if (runOpen && !firstPiece) out.runs.push_back({rx, ry, cx, cy});
                runOpen = false;
            } else {
                if (!runOpen) {
                    runOpen = true;
                    rx = cx;
                    ry = cy;
                }
                out.pieces.push_back({cx, cy, ex, ey});
            }
            cx = ex;
            cy = ey;
            firstPiece = false;
        }
        if (runOpen) out.runs.push_back({rx, ry, cx, cy});
        reportItem(0.6, 0.4, m, n);
    }
}

// ---- the whole run
// -------------------------------------------------------------------------------

void NaHiddenLineRemoval::run(const std::vector<Na3DViewFigureBase*>& figures,
                              NaHiddenLineDrawing& out) {
    extractEdges(figures);
    reportBoundary(0.2);
    addIntersectionLines();
    reportBoundary(0.4);
    splitAtCrossings();
    reportBoundary(0.6);
    findVisibleLines(out);
}

// ---- progress
// -------------------------------------------------------------------------------------

void NaHiddenLineRemoval::beginPhase() {
    m_noted = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
}

void NaHiddenLineRemoval::reportItem(double base, double span, int i, int n) {
    if (!m_progress || n <= 0) return;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    if (now <= m_noted) return;
    m_noted = now;
    m_progress(base + span * i / n, i, n);
}

void NaHiddenLineRemoval::reportBoundary(double fraction) {
    if (m_progress) m_progress(fraction, -1, 0);
}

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
#include "foundation/NaRayIntersect.h"
#include "mesh/Na2DQuadtree.h"

namespace {

Na3DPoint lerp(const Na3DPoint& a, const Na3DPoint& b, double t) {
    return a + (b - a) * t;
}

// A box as the octree takes it, rounded outwards to single precision so that no query misses
// what the double box meets.
void floatBox(float box[6], const double max[3], const double min[3]) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 3; ++a) {
        box[a] = std::nextafter(static_cast<float>(max[a]), inf);
        box[a + 3] = std::nextafter(static_cast<float>(min[a]), -inf);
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

bool nearEnd(double s) {
    return std::fabs(s) < NaEpsilon || std::fabs(s - 1) < NaEpsilon;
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
    for (int i = 0; i < 5; ++i) m_normals[i] = m_planes[i].getNormal().normalized();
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
    return (p - getHiddenLineEyeRay(x, y).getPoint0()).normalized();
}

bool NaHiddenLineRemoval::clipToHiddenLineFrustum(Na3DSegment& segment) const {
    // Near, left, bottom, right, top; the far plane does not clip.
    for (int i : {4, 3, 2, 1, 0}) {
        const Na3DPoint a = segment.getPoint0();
        const Na3DPoint b = segment.getPoint1();
        const double d0 = getSignedDistanceToPlane(a, m_planes[i]);
        const double d1 = getSignedDistanceToPlane(b, m_planes[i]);
        if (d0 > 0 && d1 > 0) return false;
        Na3DPoint cross;
        if (d0 * d1 < 0 && intersectSegmentInteriorTrianglePlane(cross, segment, m_planes[i])) {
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
    if (clipped.getPoint0() == clipped.getPoint1()) return false;
    double x0, y0, x1, y1;
    projectToWindow(x0, y0, clipped.getPoint0());
    projectToWindow(x1, y1, clipped.getPoint1());
    m_segments.push_back(clipped);
    m_x0.push_back(x0);
    m_y0.push_back(y0);
    m_x1.push_back(x1);
    m_y1.push_back(y1);
    m_splits.emplace_back();
    m_partners.emplace_back();
    return true;
}

void NaHiddenLineRemoval::addOccluder(const Na3DTriangle& triangle, int owner) {
    m_occluders.push_back(triangle);
    m_owners.push_back(owner);
    m_octree.reset();  // rebuilt with the next query
}

// ---- phase 2: intersection lines ---------------------------------------------------------------

void NaHiddenLineRemoval::buildOccluderIndex() {
    if (m_octree || m_occluders.empty()) return;
    double max[3] = {-NaHugeValue, -NaHugeValue, -NaHugeValue};
    double min[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
    for (const Na3DTriangle& t : m_occluders) {
        double a[3], b[3];
        triangleBox(a, b, t);
        for (int k = 0; k < 3; ++k) {
            max[k] = std::max(max[k], a[k]);
            min[k] = std::min(min[k], b[k]);
        }
    }
    float root[6];
    floatBox(root, max, min);
    m_octree =
        std::make_unique<Na3DOctree<int>>(root[0], root[1], root[2], root[3], root[4], root[5]);
    for (int i = 0; i < occluderCount(); ++i) {
        double a[3], b[3];
        float box[6];
        triangleBox(a, b, m_occluders[i]);
        floatBox(box, a, b);
        m_octree->insert(box[0], box[1], box[2], box[3], box[4], box[5], i);
    }
}

void NaHiddenLineRemoval::addIntersectionLines() {
    beginPhase();
    buildOccluderIndex();
    const int n = occluderCount();
    if (!m_octree) return;
    std::vector<int> found;
    for (int i = 0; i < n; ++i) {
        const Na3DTriangle& first = m_occluders[i];
        double a[3], b[3];
        float box[6];
        triangleBox(a, b, first);
        floatBox(box, a, b);
        found.clear();
        m_octree->findInBox(found, box[0], box[1], box[2], box[3], box[4], box[5], 2);
        for (int g : found) {
            // Each pair of figures once, from the earlier one; never two triangles of one figure.
            if (m_owners[g] <= m_owners[i]) continue;
            const Na3DTriangle& second = m_occluders[g];
            Na3DSegment line;
            if (!intersectTriangles(line, first, second)) continue;
            const Na3DPoint& p = line.getPoint0();
            const Na3DPoint& q = line.getPoint1();
            // A shared side or corner is no crossing.
            if ((isCorner(p, first) && isCorner(q, first)) ||
                (isCorner(p, second) && isCorner(q, second)) || p == q)
                continue;
            addHiddenLineEdge(line);
        }
        reportItem(0.2, 0.2, i, n);
    }
}

// ---- phase 3: cuts where projections cross ----------------------------------------------------

bool NaHiddenLineRemoval::cutEdge(int m, double s, int partner) {
    const double x = m_x0[m] + (m_x1[m] - m_x0[m]) * s;
    const double y = m_y0[m] + (m_y1[m] - m_y0[m]) * s;
    const Na3DSegment ray = getHiddenLineEyeRay(x, y);
    // The crossing located on the edge itself, whatever lies in front of it.
    double p, q;
    if (!getLineIntersectionParams(p, q, m_segments[m], ray)) return false;
    if (p <= NaEpsilon || p >= 1 - NaEpsilon) return false;
    m_splits[m].push_back(p);
    m_partners[m].push_back(partner);
    return true;
}

void NaHiddenLineRemoval::splitAtCrossings() {
    beginPhase();
    const int n = edgeCount();
    if (n == 0) return;
    double maxX = -NaHugeValue, maxY = -NaHugeValue, minX = NaHugeValue, minY = NaHugeValue;
    for (int i = 0; i < n; ++i) {
        maxX = std::max({maxX, m_x0[i], m_x1[i]});
        minX = std::min({minX, m_x0[i], m_x1[i]});
        maxY = std::max({maxY, m_y0[i], m_y1[i]});
        minY = std::min({minY, m_y0[i], m_y1[i]});
    }
    auto rect = [this](int i, float r[4]) {
        r[0] = static_cast<float>(std::max(m_x0[i], m_x1[i]));
        r[1] = static_cast<float>(std::max(m_y0[i], m_y1[i]));
        r[2] = static_cast<float>(std::min(m_x0[i], m_x1[i]));
        r[3] = static_cast<float>(std::min(m_y0[i], m_y1[i]));
    };
    Na2DQuadtree<int> tree(static_cast<float>(maxX), static_cast<float>(maxY),
                           static_cast<float>(minX), static_cast<float>(minY));
    for (int i = 0; i < n; ++i) {
        float r[4];
        rect(i, r);
        tree.insert(r[0], r[1], r[2], r[3], i);
    }
    std::vector<int> candidates;
    for (int m = 0; m < n; ++m) {
        candidates.clear();
        float r[4];
        rect(m, r);
        tree.findInBox(candidates, r[0], r[1], r[2], r[3], 2);
        for (int a : candidates) {
            if (a == m) continue;
            const std::vector<int>& cut = m_partners[a];
            if (std::find(cut.begin(), cut.end(), m) != cut.end()) continue;
            double s, t;
            if (!intersect2DSegments(s, t, m_x0[m], m_y0[m], m_x1[m], m_y1[m], m_x0[a], m_y0[a],
                                     m_x1[a], m_y1[a]))
                continue;
            // Projections that only touch at their ends.
            if (nearEnd(s) && nearEnd(t)) continue;
            cutEdge(m, s, a);
            cutEdge(a, t, m);
        }
        reportItem(0.4, 0.2, m, n);
    }
}

// ---- phase 4: visibility ------------------------------------------------------------------------

bool NaHiddenLineRemoval::isHidden(const Na3DPoint& point, std::vector<int>& candidates) {
    if (!m_octree) return false;
    double x, y;
    projectToWindow(x, y, point);
    const Na3DPoint origin = getHiddenLineEyeRay(x, y).getPoint0();
    const Na3DPoint direction = point - origin;  // the point at ray parameter 1
    candidates.clear();
    if (!m_octree->findNearSegment(candidates, static_cast<float>(origin.x),
                                   static_cast<float>(origin.y), static_cast<float>(origin.z),
                                   static_cast<float>(point.x), static_cast<float>(point.y),
                                   static_cast<float>(point.z), 2))
        return false;
    for (int g : candidates) {
        const Na3DTriangle& tri = m_occluders[g];
        double t, u, v;
        if (!intersectRayTriangle(t, u, v, origin, direction, tri.getPoint0(), tri.getPoint1(),
                                  tri.getPoint2()))
            continue;
        // The edge's own faces meet the ray at the point itself (t = 1): they do not hide it.
        if (u > -1e-7 && u < 1.0000001 && v > -1e-7 && v < 1.0000001 && u + v < 1.0000001 &&
            t < 0.9999999)
            return true;
    }
    return false;
}

void NaHiddenLineRemoval::findVisibleLines(NaHiddenLineDrawing& out) {
    beginPhase();
    buildOccluderIndex();
    const int n = edgeCount();
    std::vector<int> candidates;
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
        double cx = m_x0[m], cy = m_y0[m];  // the current window point
        bool runOpen = true;
        double rx = cx, ry = cy;  // where the open run begins
        bool firstPiece = true;
        for (size_t k = 0; k + 1 < params.size(); ++k) {
            const double a = params[k], b = params[k + 1];
            // A repeated cut gives a piece of no length.
            if (b - a < NaEpsilon) continue;
            const bool hidden = isHidden(p0 + dir * ((a + b) / 2), candidates);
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

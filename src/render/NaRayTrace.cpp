#include "render/NaRayTrace.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/Na2DGridWithDepth.h"
#include "foundation/Na3DGridInt.h"
#include "foundation/NaConstants.h"
#include "foundation/NaRayIntersect.h"
#include "foundation/NaTolerance.h"
#include "platform/NaLargePages.h"
#include "render/NaIrradianceCacheIndex.h"
#include "render/NaPhotonMap.h"
#include "render/NaRTExtraData.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTObject.h"
#include "render/NaRayTraceScratch.h"
#include "render/NaRayTraceWalk.h"

namespace NaRayTraceScratch {
Stack<Na3DGridInt::RayContext>& walks() {
    thread_local Stack<Na3DGridInt::RayContext> stack;
    return stack;
}
Stack<NaRTLightLists>& lightLists() {
    thread_local Stack<NaRTLightLists> stack;
    return stack;
}
Stack<std::vector<Na3DPoint>>& pointLists() {
    thread_local Stack<std::vector<Na3DPoint>> stack;
    return stack;
}
}  // namespace NaRayTraceScratch

NaRayTrace::NaRayTrace() {
    setIdentityMatrix(projection);
}

NaRayTrace::~NaRayTrace() = default;

void NaRayTrace::setBackgroundColor(const float* c) {
    std::copy(c, c + 3, backgroundColor);
}

void NaRayTrace::setAmbient(const float* c) {
    std::copy(c, c + 3, ambientColor);
}

void NaRayTrace::setClipPlane(bool on, const double* plane) {
    clipPlaneOn = on;
    if (plane) std::copy(plane, plane + 4, clipPlane);
}

void NaRayTrace::getSceneBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                             double& minZ) const {
    maxX = sceneMax[0];
    maxY = sceneMax[1];
    maxZ = sceneMax[2];
    minX = sceneMin[0];
    minY = sceneMin[1];
    minZ = sceneMin[2];
}

void NaRayTrace::addParts(const std::vector<NaRTObject*>& list) {
    parts.clear();
    if (list.size() > parts.capacity()) {
        // A fine mesh's parts are looked up all over this array: large pages spare the misses
        // of the address cache.
        parts.reserve(list.size());
        naAdviseLargePages(parts.data(), parts.capacity() * sizeof(parts[0]));
    }
    for (NaRTObject* p : list)
        if (p && takeBox(p)) parts.push_back(p);
    finishSceneBox();
}

void NaRayTrace::addParts(std::vector<NaRTObject*>&& list) {
    std::vector<NaRTObject*> left;
    size_t kept = 0;
    for (NaRTObject* p : list) {
        if (!p) continue;
        if (takeBox(p))
            list[kept++] = p;
        else
            left.push_back(p);
    }
    list.resize(kept);
    if (list.capacity() > kept) {
        // A list grown part by part holds up to twice its parts' room, and its pages were
        // touched before they could be asked for large ones: copied exactly, now, while the
        // grids that come next do not exist yet.
        parts.clear();
        parts.shrink_to_fit();
        parts.reserve(kept);
        naAdviseLargePages(parts.data(), parts.capacity() * sizeof(parts[0]));
        parts.assign(list.begin(), list.end());
    } else {
        parts = std::move(list);
    }
    list = std::move(left);
    finishSceneBox();
}

bool NaRayTrace::takeBox(const NaRTObject* p) {
    double b[6];
    p->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    bool finite = true;
    for (double v : b) finite = finite && std::isfinite(v);
    if (!finite) return false;
    // The first box is the box (the empty box's values are only a mark, which a site drawn in
    // millimetres at survey coordinates passes).
    const bool first = !(sceneMax[0] >= sceneMin[0]);
    for (int k = 0; k < 3; ++k) {
        sceneMax[k] = first ? b[k] : std::max(sceneMax[k], b[k]);
        sceneMin[k] = first ? b[k + 3] : std::min(sceneMin[k], b[k + 3]);
    }
    return true;
}

void NaRayTrace::finishSceneBox() {
    sceneDiagonal2 = 0;
    if (sceneMax[0] >= sceneMin[0])
        for (int k = 0; k < 3; ++k) {
            const double d = sceneMax[k] - sceneMin[k];
            sceneDiagonal2 += d * d;
        }
}

bool NaRayTrace::buildAcceleration(double xMin, double xMax, double yMin, double yMax,
                                   const Na3DTMatrix& proj, const double* depthScale, double offset,
                                   const Na3DSegment* cornerRays, double width, double height,
                                   bool useScreenGrid) {
    // An empty scene still gets (small) structures, so that every query simply misses.
    const bool empty = !(sceneMax[0] >= sceneMin[0]);
    double bmax[3], bmin[3];
    for (int k = 0; k < 3; ++k) {
        bmax[k] = empty ? 0 : sceneMax[k];
        bmin[k] = empty ? 0 : sceneMin[k];
    }

    // The scene's extent and largest coordinate: what the grids' margins are measured against.
    const double sceneBox[6] = {bmax[0], bmax[1], bmax[2], bmin[0], bmin[1], bmin[2]};
    const double extent = naBoxExtent(sceneBox), largest = naBoxMagnitude(sceneBox);

    // 1. Where the positions kept in floats are taken from, and the cache index (its region,
    // in those floats, only sizes its cells).
    m_floatOrigin = Na3DPoint();
    if (!empty) {
        NaPointBounds box;
        box.add(bmin[0], bmin[1], bmin[2]);
        box.add(bmax[0], bmax[1], bmax[2]);
        m_floatOrigin = NaModelFrame::into(box, 0, HUGE_VAL).origin();
    }
    {
        const double margin = 1e-6 * extent + naRoundingAllowance(largest, 4);
        const double o[3] = {m_floatOrigin.x, m_floatOrigin.y, m_floatOrigin.z};
        const float hi[3] = {naFloatAtLeast(bmax[0] - o[0] + margin),
                             naFloatAtLeast(bmax[1] - o[1] + margin),
                             naFloatAtLeast(bmax[2] - o[2] + margin)};
        const float lo[3] = {naFloatAtMost(bmin[0] - o[0] - margin),
                             naFloatAtMost(bmin[1] - o[1] - margin),
                             naFloatAtMost(bmin[2] - o[2] - margin)};
        cacheIndex = std::make_unique<NaIrradianceCacheIndex>(hi, lo,
                                                              globalIllumination ? cacheSize : 0);
    }

    // 2. The cache records: room for the whole cache, so that records never move.
    cacheRecords.clear();
    m_cacheCount.store(0, std::memory_order_release);
    if (globalIllumination) {
        try {
            cacheRecords.reserve(cacheSize);
        } catch (const std::bad_alloc&) {
            // Without room the values are computed at every hit and never stored.
            cacheRecords.clear();
            cacheRecords.shrink_to_fit();
        }
    }

    // 3. The gather divisions.
    const unsigned m = std::max(1u, gatherDivisions);
    gatherDivisions2 = m * m;
    inverseGatherDivisions2 = 1.0 / double(gatherDivisions2);
    gatherAngleStep = 6.283185307179586 / double(m);

    // 4. The camera.
    const bool image = width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height);
    if (!image) {
        width = height = 0;
        useScreenGrid = false;
    }
    window[0] = xMin;
    window[1] = xMax;
    window[2] = yMin;
    window[3] = yMax;
    imageWidth = width;
    imageHeight = height;
    inverseWidth = width != 0 ? 1.0 / width : 0;
    inverseHeight = height != 0 ? 1.0 / height : 0;
    projection = proj;
    for (int k = 0; k < 4; ++k) cornerDepthScale[k] = depthScale[k];
    depthScaleCoefficients[0] = depthScale[1] - depthScale[0];
    depthScaleCoefficients[1] = depthScale[2] - depthScale[0];
    depthScaleCoefficients[2] = (depthScale[3] - depthScale[2]) - (depthScale[1] - depthScale[0]);
    depthOffset = offset;
    for (int k = 0; k < 4; ++k) {
        cornerOrigins[k] = cornerRays[k].getPoint0();
        cornerDirections[k] = cornerRays[k].getPoint1() - cornerRays[k].getPoint0();
    }
    originCoefficients[0] = cornerOrigins[1] - cornerOrigins[0];
    originCoefficients[1] = cornerOrigins[3] - cornerOrigins[2];
    originCoefficients[2] = cornerOrigins[2] - cornerOrigins[0];
    originCoefficients[3] = originCoefficients[1] - originCoefficients[0];
    directionCoefficients[0] = cornerDirections[1] - cornerDirections[0];
    directionCoefficients[1] = cornerDirections[3] - cornerDirections[2];
    directionCoefficients[2] = cornerDirections[2] - cornerDirections[0];
    directionCoefficients[3] = directionCoefficients[1] - directionCoefficients[0];

    // 5. The 3D grid, about eight cells per part, shaped like the scene box. Many triangles go
    // into the grid's tree instead (the cells then hold the other parts, eight cells to each).
    size_t triangles = 0;
    for (const NaRTObject* p : parts) triangles += p->isTriangle() ? 1 : 0;
    const bool tree = triangles >= kTreeTriangles;
    const size_t listed = tree ? std::max<size_t>(1, parts.size() - triangles) : parts.size();
    const double dx = bmax[0] - bmin[0], dy = bmax[1] - bmin[1], dz = bmax[2] - bmin[2];
    double ext = std::max({dx, dy, dz}) / 100.0;
    // A scene without extent (its parts at one point) still gets a grid around that point.
    if (!(ext > 0)) ext = largest > 0 ? 1e-6 * largest : 1.0;
    const double ry = (dy + 2 * ext) / (dx + 2 * ext);
    const double rz = (dz + 2 * ext) / (dx + 2 * ext);
    const double s = std::cbrt(8.0 * double(listed) / (ry * rz));
    const int nx = std::max(1, int(s));
    const int ny = std::max(1, int(s * ry));
    const int nz = std::max(1, int(s * rz));
    grid = std::make_unique<Na3DGridInt>(float(bmax[0] + ext), float(bmax[1] + ext),
                                         float(bmax[2] + ext), float(bmin[0] - ext),
                                         float(bmin[1] - ext), float(bmin[2] - ext), nx, ny, nz);
    grid->fillForPacking();
    if (tree) grid->treeForTriangles();
    grid->reserveTriangles(triangles);
    treeSurfacesCastShadows = tree;
    for (int i = 0; i < int(parts.size()); ++i) {
        const NaRTObject* p = parts[size_t(i)];
        double corners[9], plane[4];
        bool inserted = false;
        if (p->isTriangle() && p->getTriangle(corners, plane))
            inserted = grid->insertTriangle(corners, plane, i, p);
        if (inserted && (!p->castsShadows() || p->isSolid())) treeSurfacesCastShadows = false;
        if (!inserted) {
            // Boxes, and triangles without area (which the grid refuses by their plane).
            // The box in floats that holds it, with room for the rounding of the part's own
            // hits at its place.
            double b[6];
            p->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            double room = 0;
            for (double v : b) room = std::max(room, naRoundingAllowance(v, 16));
            grid->insertBox(naFloatAtLeast(b[0] + room), naFloatAtLeast(b[1] + room),
                            naFloatAtLeast(b[2] + room), naFloatAtMost(b[3] - room),
                            naFloatAtMost(b[4] - room), naFloatAtMost(b[5] - room), i);
        }
    }
    grid->pack();

    // 6. The screen grid.
    screenGrid.reset();
    if (useScreenGrid) buildScreenGrid();
    return image;
}

bool NaRayTrace::clipSegment(Na3DPoint& start, Na3DPoint& vector) const {
    if (!clipPlaneOn) return true;
    const double* c = clipPlane;
    auto side = [&](const Na3DPoint& p) { return c[0] * p.x + c[1] * p.y + c[2] * p.z + c[3]; };
    const double s0 = side(start), s1 = side(start + vector);
    if (s0 >= 0 && s1 >= 0) return false;
    if (s0 < 0 && s1 < 0) return true;
    // The two ends lie on either side: the crossing follows from the two values alone, at any
    // scale of the plane or the segment.
    const double t = s0 / (s0 - s1);
    if (!std::isfinite(t)) return true;
    const Na3DPoint crossing = start + vector * t;
    if (s0 > 0) {
        vector = (start + vector) - crossing;
        start = crossing;
    } else {
        vector = crossing - start;
    }
    return true;
}

const NaRTObject* NaRayTrace::findNearestHit(NaRTExtraData*& extra, Na3DPoint& hitPoint,
                                             Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                                             NaRTMaterial& material, const Na3DPoint& origin,
                                             const Na3DPoint& direction, unsigned depth) const {
    extra = nullptr;
    if (parts.empty()) return nullptr;
    // 1. Where the ray leaves the scene box. Only an axis the ray does not move along at all is
    // parallel: a small component still carries a long ray across a large scene. The margin of
    // a parallel axis is relative to the scene's size.
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    double exitT = std::numeric_limits<double>::infinity();
    for (int a = 0; a < 3; ++a) {
        if (d[a] > 0) {
            exitT = std::min(exitT, (sceneMax[a] - o[a]) / d[a]);
        } else if (d[a] < 0) {
            exitT = std::min(exitT, (sceneMin[a] - o[a]) / d[a]);
        } else {
            const double margin = 0.00005 * std::max(1e-300, std::sqrt(sceneDiagonal2));
            if (o[a] < sceneMin[a] - margin || o[a] > sceneMax[a] + margin) return nullptr;
        }
    }
    if (!std::isfinite(exitT)) return nullptr;
    // A ray leaving the box behind its origin meets nothing ahead.
    if (!(exitT > 0)) return nullptr;
    Na3DPoint start = origin;
    Na3DPoint vector = direction * exitT;
    // 2. The clip plane.
    if (!clipSegment(start, vector)) return nullptr;

    NaRTNearestHit nearest{extra, shadingNormal, geometricNormal, material};
    NaRTMaterial scratch;
    const bool lastDepth = depth >= maxDepth;
    // 3. A scene of few parts: every part the segment meets is tested, and the nearest hit is
    // the walk's (a part's hit lies in the cells it is listed in, so the walk's order only
    // decides when it stops). Only two hits at the same distance need the walk's order.
    if (grid && grid->fewParts() && !clipPlaneOn) {
        NaRayTraceScratch::Scoped<Na3DGridInt::RayContext> context(NaRayTraceScratch::walks());
        int met[Na3DGridInt::kFewParts];
        const int count = grid->metParts(*context, start, vector, met);
        if (count < 0) return nullptr;
        bool tied = false;
        for (int i = 0; i < count; ++i) {
            const NaRTObject* p = parts[size_t(met[i])];
            double t = 0;
            Na3DPoint sn, gn;
            NaRTExtraData* x = nullptr;
            if (!p->intersect(t, sn, gn, scratch, x, start, direction)) continue;
            if (lastDepth && scratch.opacity < 0.5) {
                delete x;
                continue;
            }
            if (nearest.take(true, p, t, x, sn, gn, scratch))
                tied = false;
            else
                tied = tied || t == nearest.t;
        }
        if (!tied) {
            if (nearest.best) hitPoint = start + direction * nearest.t;
            return nearest.best;
        }
        nearest.clear();
    }

    // 4. The walk, stopping once the best hit lies before the cell entered.
    // Segment parameter per unit of the direction, for the tree's limit (worked out at the
    // first hit: most rays of a fine mesh find their hit on the first triangle reported, and
    // a ray that finds none needs no limit).
    double perT = 0;
    auto visit = [&](const NaRTObject* p, bool newCell, Na3DGridInt::RayContext* context,
                     const double* lastCorner) {
        if (nearest.best && newCell) {
            double cmax[3], cmin[3];
            grid->cellBox(cmax, cmin, context);
            const Na3DPoint h = start + direction * nearest.t;
            const double hp[3] = {h.x, h.y, h.z};
            // Along the axes the walk steps on (the ones the ray moves along).
            for (int a = 0; a < 3; ++a) {
                if (context->sign[a] == 0) continue;
                if (context->sign[a] < 0 ? hp[a] > cmax[a] : hp[a] < cmin[a]) return false;
            }
        }
        double t = 0;
        Na3DPoint sn, gn;
        NaRTExtraData* x = nullptr;
        if (!(lastCorner ? p->intersectTriangle(lastCorner, t, sn, gn, scratch, x, start, direction)
                         : p->intersect(t, sn, gn, scratch, x, start, direction)))
            return true;
        if (nearest.take(!(lastDepth && scratch.opacity < 0.5), p, t, x, sn, gn, scratch)) {
            // Triangles of the tree beyond the hit are not needed. A part's hit lies within
            // its triangle's box, which reaches well past the margin kept here.
            // (The walk has the segment's length already.)
            if (perT == 0) perT = direction.length() / context->vectorLength;
            Na3DGridInt::limitTriangles(context, nearest.t * perT * (1 + 1e-9) + 1e-12);
        }
        return true;
    };
    walkGrid(start, vector, visit);
    // 5. The hit point.
    if (nearest.best) hitPoint = start + direction * nearest.t;
    return nearest.best;
}

// The screen grid of the primary rays: every part projected into the image and listed, near to
// far, in the pixel cells it may cover; and the primary-hit search through it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/Na2DGridWithDepth.h"
#include "foundation/Na3DGridInt.h"
#include "foundation/Na3DHVector.h"
#include "foundation/NaRayIntersect.h"
#include "render/NaRTExtraData.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTObject.h"
#include "render/NaRayTrace.h"
#include "render/NaRayTraceWalk.h"

namespace {

// Where one part lies on the screen, while it is placed in the screen grid.
struct ScreenRecord {
    float nearest;
    int part;
    double rect[4];  // max x, max y, min x, min y
    bool hasFootprint;
    float footprint[6];
};

void project(const Na3DTMatrix& m, const Na3DPoint& p, double& px, double& py, double& depth,
             double& w) {
    // The full product: the projection's last row gives w.
    const Na3DHVector out = m * Na3DHVector(p.x, p.y, p.z, 1.0);
    px = out.x;
    py = out.y;
    depth = out.z;
    w = out.w;
}

}  // namespace

bool NaRayTrace::clipToViewPlane(Na3DPoint* polygon, int& count) const {
    // The view plane through the start points of the first three corner rays, its normal toward
    // the scene. (Computed here rather than as a triangle's plane: the near rectangle of a
    // camera may be far smaller than the kernel's tolerance of degenerate triangles; when the
    // corner rays start at one point the plane is taken across the mean corner direction.)
    Na3DPoint n =
        crossProduct(cornerOrigins[1] - cornerOrigins[0], cornerOrigins[2] - cornerOrigins[0]);
    const Na3DPoint ahead =
        cornerDirections[0] + cornerDirections[1] + cornerDirections[2] + cornerDirections[3];
    if (n.squaredLength() <= 1e-300) n = ahead;
    if (dotProduct(n, ahead) < 0) n = -n;
    n.normalize();
    double dist[16];
    int inFront = 0;
    for (int i = 0; i < count; ++i) {
        dist[i] = dotProduct(polygon[i] - cornerOrigins[0], n);
        if (dist[i] > 0) ++inFront;
    }
    if (inFront == 0) return false;
    if (inFront == count) return true;
    Na3DPoint out[16];
    int m = 0;
    for (int i = 0; i < count; ++i) {
        const int j = (i + 1) % count;
        if (dist[i] > 0) out[m++] = polygon[i];
        if ((dist[i] > 0) != (dist[j] > 0)) {
            const double t = dist[i] / (dist[i] - dist[j]);
            out[m++] = polygon[i] + (polygon[j] - polygon[i]) * t;
        }
    }
    std::copy(out, out + m, polygon);
    count = m;
    return true;
}

void NaRayTrace::extendProjectedBounds(double* bounds, const Na3DPoint* polygon, int count) const {
    for (int i = 0; i < count; ++i) {
        double px, py, depth, w;
        project(projection, polygon[i], px, py, depth, w);
        double x = 0, y = 0;
        // The polygon lies beyond the view plane, clipped there: only a point on the eye's own
        // plane has no place in the picture (w is a distance along the view, whatever its size).
        if (w > 0) {
            x = px / w;
            y = py / w;
        }
        bounds[0] = std::max(bounds[0], x);
        bounds[1] = std::min(bounds[1], x);
        bounds[2] = std::max(bounds[2], y);
        bounds[3] = std::min(bounds[3], y);
        bounds[4] = std::max(bounds[4], depth);
        bounds[5] = std::min(bounds[5], depth);
    }
}

void NaRayTrace::buildScreenGrid() {
    // The part's place on the screen; false when it lies wholly behind the view plane or outside
    // the window, or reaches no nearer than the depth offset.
    auto place = [this](int index, ScreenRecord& r) {
        const NaRTObject* p = parts[size_t(index)];
        r = ScreenRecord{};
        r.part = index;
        // bounds: max x, min x, max y, min y, max depth, min depth
        double bounds[6] = {
            -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
            -std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
        bool visible = true;
        double corners[9], plane[4];
        if (p->isTriangle() && p->getTriangle(corners, plane)) {
            Na3DPoint poly[8] = {Na3DPoint(corners[0], corners[1], corners[2]),
                                 Na3DPoint(corners[3], corners[4], corners[5]),
                                 Na3DPoint(corners[6], corners[7], corners[8])};
            double px[3], py[3], dp[3], w[3];
            bool allFront = true;
            for (int k = 0; k < 3; ++k) {
                project(projection, poly[k], px[k], py[k], dp[k], w[k]);
                allFront = allFront && w[k] > 0;
            }
            if (allFront) {
                for (int k = 0; k < 3; ++k) {
                    const double x = px[k] / w[k], y = py[k] / w[k];
                    r.footprint[2 * k] = float(x);
                    r.footprint[2 * k + 1] = float(y);
                    bounds[0] = std::max(bounds[0], x);
                    bounds[1] = std::min(bounds[1], x);
                    bounds[2] = std::max(bounds[2], y);
                    bounds[3] = std::min(bounds[3], y);
                    bounds[4] = std::max(bounds[4], dp[k]);
                    bounds[5] = std::min(bounds[5], dp[k]);
                }
                r.hasFootprint = true;
            } else {
                int n = 3;
                if (!clipToViewPlane(poly, n))
                    visible = false;
                else
                    extendProjectedBounds(bounds, poly, n);
            }
        } else {
            double b[6];
            p->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            Na3DPoint box[8];
            bool allFront = true;
            for (int c = 0; c < 8; ++c) {
                box[c] = Na3DPoint(b[(c & 1) ? 0 : 3], b[(c & 2) ? 1 : 4], b[(c & 4) ? 2 : 5]);
                double px, py, dp, w;
                project(projection, box[c], px, py, dp, w);
                allFront = allFront && w > 0;
            }
            if (allFront) {
                extendProjectedBounds(bounds, box, 8);
            } else {
                static const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                                {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
                visible = false;
                for (const auto& f : faces) {
                    Na3DPoint poly[8] = {box[f[0]], box[f[1]], box[f[2]], box[f[3]]};
                    int n = 4;
                    if (!clipToViewPlane(poly, n)) continue;
                    extendProjectedBounds(bounds, poly, n);
                    visible = true;
                }
            }
        }
        if (!visible) return false;
        r.rect[0] = bounds[0] + 0.00005;
        r.rect[1] = bounds[2] + 0.00005;
        r.rect[2] = bounds[1] - 0.00005;
        r.rect[3] = bounds[3] - 0.00005;
        if (!(r.rect[0] >= window[0]) || !(r.rect[2] <= window[1]) || !(r.rect[1] >= window[2]) ||
            !(r.rect[3] <= window[3]) || !(bounds[4] >= -depthOffset))
            return false;
        r.nearest = float(bounds[5]);
        return true;
    };

    // Two passes over the parts: the first keeps only the depth and number of each placed part
    // (8 bytes, where the whole place takes 72: a fine mesh's peak while building would be
    // dominated by it); the second places each part again, the same way, as it enters the grid.
    struct Kept {
        float nearest;
        int part;
    };
    std::vector<Kept> kept;
    kept.reserve(parts.size());
    double uni[4] = {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                     std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    for (int index = 0; index < int(parts.size()); ++index) {
        ScreenRecord r;
        if (!place(index, r)) continue;
        uni[0] = std::max(uni[0], r.rect[0]);
        uni[1] = std::max(uni[1], r.rect[1]);
        uni[2] = std::min(uni[2], r.rect[2]);
        uni[3] = std::min(uni[3], r.rect[3]);
        kept.push_back({r.nearest, index});
    }
    if (kept.empty()) return;

    const double ox = std::max(uni[2], 0.0) - 0.00005;
    const double oy = std::max(uni[3], 0.0) - 0.00005;
    const double gw = std::min(uni[0], window[1]) + 0.00005 - ox + 0.4;
    const double gh = std::min(uni[1], window[3]) + 0.00005 - oy + 0.4;
    if (!(gw > 0) || !(gh > 0)) return;
    screenGridOrigin[0] = ox;
    screenGridOrigin[1] = oy;
    const int n = int(std::min<size_t>(kept.size() / 5, 10000));
    const double ratio = gh / gw;
    const int nx = std::max(1, int(std::sqrt(double(n) / ratio)));
    const int ny = std::max(1, int(nx * ratio));
    screenGrid = std::make_unique<Na2DGridWithDepth>(float(gw), float(gh), nx, ny);

    // Near to far in every cell list: new entries go to the head, so insert the farthest first.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Kept& a, const Kept& b) { return a.nearest < b.nearest; });
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        ScreenRecord r;
        place(it->part, r);
        const float key = float(-double(r.nearest) - depthOffset);
        const float maxX = float(r.rect[0] - ox), maxY = float(r.rect[1] - oy);
        const float minX = float(r.rect[2] - ox), minY = float(r.rect[3] - oy);
        if (r.hasFootprint) {
            float f[6];
            for (int k = 0; k < 3; ++k) {
                f[2 * k] = float(r.footprint[2 * k] - ox);
                f[2 * k + 1] = float(r.footprint[2 * k + 1] - oy);
            }
            screenGrid->addTriangle(maxX, maxY, key, minX, minY, f, r.part);
        } else {
            screenGrid->addRectangle(maxX, maxY, key, minX, minY, r.part);
        }
    }
    // The order is no longer needed: its memory goes before the runs are copied out.
    std::vector<Kept>().swap(kept);
    screenGrid->flatten();

    // The runs name the grid's triangles by their number there (see screenGrid).
    if (grid && grid->triangleCount() > 0) {
        std::vector<int> number(parts.size(), -1);
        for (size_t k = 0; k < grid->triangleCount(); ++k) {
            const int id = grid->triangle(k).id;
            if (id >= 0 && size_t(id) < number.size()) number[size_t(id)] = int(k);
        }
        for (Na2DGridWithDepth::Record& r : screenGrid->flat)
            if (number[size_t(r.id)] >= 0) r.id = ~number[size_t(r.id)];
    }
}

void NaRayTrace::primaryRay(Na3DPoint& origin, Na3DPoint& direction, double pixelX,
                            double pixelY) const {
    const double u = pixelX * inverseWidth, v = pixelY * inverseHeight;
    origin = cornerOrigins[0] + originCoefficients[0] * u +
             (originCoefficients[2] + originCoefficients[3] * u) * v;
    direction = cornerDirections[0] + directionCoefficients[0] * u +
                (directionCoefficients[2] + directionCoefficients[3] * u) * v;
    direction.normalize();
}

const NaRTObject* NaRayTrace::findPrimaryHit(NaRTExtraData*& extra, Na3DPoint& hitPoint,
                                             Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                                             NaRTMaterial& material, Na3DPoint& origin,
                                             Na3DPoint& direction, double pixelX,
                                             double pixelY) const {
    extra = nullptr;
    // 1. The ray.
    primaryRay(origin, direction, pixelX, pixelY);
    // 2. The cell.
    const Na2DGridWithDepth* g = screenGrid.get();
    if (!g) return nullptr;
    const double gx = pixelX - screenGridOrigin[0], gy = pixelY - screenGridOrigin[1];
    const double cx = std::floor(gx * g->cellsPerX), cy = std::floor(gy * g->cellsPerY);
    if (!(cx >= 0 && cx < g->nx && cy >= 0 && cy < g->ny)) return nullptr;
    const size_t cell = size_t(cy) * size_t(g->nx) + size_t(cx);
    const Na2DGridWithDepth::Record* r = g->flat.data() + g->cellStart[cell];
    const Na2DGridWithDepth::Record* const end = g->flat.data() + g->cellStart[cell + 1];
    if (r == end) return nullptr;
    // 3. The depth scale of this position.
    const double u = pixelX * inverseWidth, v = pixelY * inverseHeight;
    const double s = cornerDepthScale[0] + depthScaleCoefficients[0] * u +
                     depthScaleCoefficients[2] * u * v + depthScaleCoefficients[1] * v;
    // No key limits the search until a hit is found (keys of a large scene pass any finite
    // mark).
    float keyLimit = -std::numeric_limits<float>::infinity();
    // 4. The clip plane.
    double offset = 0, limit = std::numeric_limits<double>::infinity();
    if (clipPlaneOn) {
        const double* c = clipPlane;
        const double side = c[0] * origin.x + c[1] * origin.y + c[2] * origin.z + c[3];
        double t = 0;
        if (intersectRayPlane(t, origin, direction, c[0], c[1], c[2], c[3])) {
            if (side > 0) {
                origin = origin + direction * t;
                offset = t;
            } else {
                limit = t;
            }
        } else if (side >= 0) {
            return nullptr;
        }
    }
    // 5. The cell's list, near to far.
    NaRTNearestHit nearest{extra, shadingNormal, geometricNormal, material};
    NaRTMaterial scratch;
    const float px = float(gx), py = float(gy);
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    const double length = direction.length();
    // The records that contain the point are gathered a few at a time and their triangle
    // records asked for at once, so that the waits for memory overlap; they are then taken in
    // the list's order, as one by one.
    constexpr int kAhead = 8;
    const Na2DGridWithDepth::Record* ahead[kAhead];
    while (r != end) {
        int count = 0;
        for (; r != end && count < kAhead; ++r) {
            ahead[count] = r;
            count += int(!(px < r->minX) & !(px > r->maxX) & !(py < r->minY) & !(py > r->maxY));
        }
        for (int k = 0; k < count; ++k)
            if (ahead[k]->id < 0) __builtin_prefetch(&grid->triangle(size_t(~ahead[k]->id)));
        for (int k = 0; k < count; ++k) {
            const Na2DGridWithDepth::Record* c = ahead[k];
            if (c->depth < keyLimit) {
                r = end;
                break;
            }
            double t = 0;
            Na3DPoint sn, gn;
            NaRTExtraData* x = nullptr;
            const NaRTObject* p;
            bool met;
            if (c->id < 0) {
                // A triangle of the 3D grid: most candidates fail the grid's test of the ray,
                // which needs only the record; the part is read for those that pass, with the
                // last corner from the record (the same bits its own lookup gives).
                const Na3DGridInt::Triangle& tri = grid->triangle(size_t(~c->id));
                if (!Na3DGridInt::mayCross(tri, o, d, length)) continue;
                p = static_cast<const NaRTObject*>(tri.object);
                met = p->intersectTriangle(tri.base, t, sn, gn, scratch, x, origin, direction);
            } else {
                p = parts[size_t(c->id)];
                met = p->intersect(t, sn, gn, scratch, x, origin, direction);
            }
            if (!met) continue;
            t += offset;
            if (nearest.take(t <= limit, p, t, x, sn, gn, scratch))
                keyLimit = float(nearest.t / -s);
        }
    }
    // 6. The hit point.
    if (nearest.best) hitPoint = origin + direction * (nearest.t - offset);
    return nearest.best;
}

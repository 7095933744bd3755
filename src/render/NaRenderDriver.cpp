#include "render/NaRenderDriver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaBqmManager.h"
#include "document/NaPluginHostState.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/metaball/NaMetaballSurface.h"
#include "foundation/Na3DSegment.h"
#include "foundation/NaConstants.h"
#include "foundation/NaParallel.h"
#include "foundation/NaTolerance.h"
#include "foundation/NaVectorState.h"
#include "render/Na3DVRTLight.h"
#include "render/Na3DVRTMaterial.h"
#include "render/Na3DVRayTraceBackground.h"
#include "render/NaBackgroundPreview.h"
#include "render/NaPluginRenderHost.h"
#include "render/NaRTObject.h"
#include "render/NaRayStart.h"
#include "render/NaRayTrace.h"
#include "render/NaRenderSceneParts.h"

namespace {

std::atomic<int> s_liveThreads{0};

// Counts a thread of a render while it lives.
struct LiveThread {
    LiveThread() { s_liveThreads.fetch_add(1); }
    ~LiveThread() { s_liveThreads.fetch_sub(1); }
    LiveThread(const LiveThread&) = delete;
    LiveThread& operator=(const LiveThread&) = delete;
};

// Starts up to `count` threads running work(), as many as the system lets the process start
// (none when it refuses the first), and returns them for the caller to join.
template <class Work>
std::vector<std::thread> startWorkers(unsigned count, const Work& work) {
    std::vector<std::thread> pool;
    try {
        pool.reserve(count);
        for (unsigned k = 0; k < count; ++k) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // Out of threads, or of memory for their stacks: those started share the work.
    } catch (const std::bad_alloc&) {
    }
    return pool;
}

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One traced point: colour, mask (1 hit, 0 background) and depth (-1 without a hit).
struct Sample {
    double r = 0, g = 0, b = 0, mask = 0, depth = -1;
};

bool isHit(const Sample& s) {
    return s.mask > NaEpsilon;
}

double spreadOf(const Sample* const* c) {
    double spread = 0;
    for (int ch = 0; ch < 3; ++ch) {
        double lo = 1e300, hi = -1e300;
        for (int k = 0; k < 4; ++k) {
            const double v = ch == 0 ? c[k]->r : ch == 1 ? c[k]->g : c[k]->b;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        spread = std::max(spread, hi - lo);
    }
    return spread;
}

// The mean of four results: colour over all or (hitsOnly) over the hits, black when none is;
// mask the plain mean; depth the mean over the hits or -1.
Sample combine(const Sample* const* c, bool hitsOnly) {
    Sample out;
    int colourCount = 0, hitCount = 0;
    double depthSum = 0;
    for (int k = 0; k < 4; ++k) {
        const bool hit = isHit(*c[k]);
        out.mask += c[k]->mask * 0.25;
        if (hit) {
            ++hitCount;
            depthSum += c[k]->depth;
        }
        if (!hitsOnly || hit) {
            ++colourCount;
            out.r += c[k]->r;
            out.g += c[k]->g;
            out.b += c[k]->b;
        }
    }
    if (colourCount) {
        out.r /= colourCount;
        out.g /= colourCount;
        out.b /= colourCount;
    }
    out.depth = hitCount ? depthSum / hitCount : -1.0;
    return out;
}

// The lights of the running render as the plug-ins' vfm_getLight sees them.
class RenderLights : public NaPluginLightSource {
public:
    explicit RenderLights(const NaRayTrace& rt) : m_rt(rt) {}
    void sampleLights(const Na3DPoint& point, std::vector<NaPluginLight>& out) const override {
        // The plug-in hands the point over in single precision: rounded, it can lie just inside
        // the surface it was found on, whose own shadow would then hide every light. The
        // segments toward the lights start off it by that rounding, with room to spare.
        static const Na3DPoint none;
        const double floatRounding = naRoundingAllowance<float>(naLargestCoordinate(point));
        NaRTLightLists lists;
        m_rt.sampleLights(lists, point, NaRayTrace::ShadowStart{point, none, point, floatRounding});
        for (size_t i = 0; i < lists.size(); ++i) {
            NaPluginLight l;
            for (int k = 0; k < 3; ++k) l.color[k] = lists.colors[i].c[k];
            l.toLight = lists.vectors[i];
            l.direction = lists.directions[i];
            l.positional = lists.flags[i] != 0;
            out.push_back(l);
        }
    }

private:
    const NaRayTrace& m_rt;
};

// Calls `fn` for every functional material of every material (the render's start and end).
template <class Fn>
void forEachEffect(const std::vector<Na3DViewMaterial*>& materials, Fn fn) {
    for (const Na3DViewMaterial* m : materials) {
        if (!m) continue;
        const int n = m->getFunctionalMaterialCount();
        for (int i = 0; i < n; ++i)
            if (const NaBqmManager* e = m->getFunctionalMaterial(unsigned(i))) fn(*e);
    }
}

Na3DSegment lerpRay(const Na3DSegment& a, const Na3DSegment& b, double t) {
    return Na3DSegment(a.getPoint0() * (1 - t) + b.getPoint0() * t,
                       a.getPoint1() * (1 - t) + b.getPoint1() * t);
}

}  // namespace

// ---- one render: its context, shared read-only by the workers --------------------------------

struct NaRenderDriver::Render {
    NaRenderDriver& driver;
    NaRenderSettings s;  // the settings as they were when the render started
    CTalvixDoc* doc = nullptr;
    NaRenderViewSetup view;
    int imageWidth = 0, imageHeight = 0;
    NaRenderRect rect;

    // Camera geometry.
    int W = 0, H = 0;
    double offsetX = 0, offsetY = 0, spanX = 0, spanY = 0;
    Na3DSegment cornerRays[4];

    // Sample range of the rendering pass, both ends included.
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // screenX(x + 0.4) of the plain pixels' columns x0..x1 (anti-aliasing off), worked out once.
    std::vector<double> columnScreenX;

    NaRayTrace* rt = nullptr;

    // Anti-aliasing: samples at the pixel corners, (imageWidth + 1) x (imageHeight + 1), rows
    // bottom-up (sample (x, y) in row imageHeight - y).
    bool antialias = false;
    int gridCells = 0;  // n = 2^level; 0 without the anti-aliasing pass
    NaBmp sampleImage;
    std::vector<float> maskSamples, depthSamples;
    bool sampleBuffersOn = false;

    // Depth of field.
    int lensLevel = 0;
    std::vector<Na3DPoint> lensNear, lensFar;

    // The edit view's background image, in image-pixel units.
    const NaBmp* backgroundImage = nullptr;
    double bgLeft = 0, bgTop = 0, bgWidth = 0, bgHeight = 0;

    // What the steps' jobs cost where: the image is cut into cells of unitRows rows (counted
    // from y0) by the cache's stretches (cacheSegments of them, below); pending[q][c] is the
    // number of step q's unfinished jobs that fill rows of cell c, cost[q][c] the seconds its
    // finished jobs took there, shared out among the cells they fill.
    std::mutex orderLock;
    std::condition_variable orderChanged;
    int unitRows = 1;
    std::vector<std::vector<int>> pending;
    std::vector<std::vector<double>> cost;

    // With several threads the jobs are handed out from one list (under orderLock), step after
    // step; a step's jobs, once the first of them is asked for, in the order of what the earlier
    // steps cost on their cells, dearest first. A step waits for the one before it, whose last
    // jobs end it while the threads done with theirs wait: the costly pieces then start early
    // and cheap ones end the step, instead of one thread still tracing the dearest piece while
    // the others have nothing left.
    struct LineJob;
    std::vector<LineJob*> queued;
    size_t nextQueued = 0;
    int orderedPass = -1;  // the last step whose jobs were put in order

    // The irradiance cache's new values are kept apart per piece of work (a stretch of a
    // group of rows of a step: each group cut across into cacheSegments stretches, which the
    // jobs never split) and join the cache in the order of the pieces once every job of the
    // step has ended; a step starts once the steps before it have joined theirs. Every point
    // then finds the same values, whatever the threads: those of the earlier steps and those
    // made before it in its own piece (a job traces a piece column by column, down its rows).
    // A group is kCacheRows rows of the step, or in the coarse first steps as many as span
    // kCacheImageRows rows of the image: their points lie too far apart to share many values
    // (nearly every point of the first step makes its own), and smaller pieces give every
    // thread several of those steps' costly points. Under orderLock: a step's jobs not yet
    // ended, whether all of them are made, and the steps whose values are in the cache.
    static constexpr int kCacheRows = 8, kCacheImageRows = 16;
    static int cacheGroupRows(int step) {
        return std::clamp(kCacheImageRows / step, 1, kCacheRows);
    }
    int cacheSegments = 1;
    std::vector<int> passStep;
    std::vector<std::vector<NaRayTrace::CacheBatch>> passBatches;
    std::vector<int> jobsLeft;
    std::vector<bool> passClosed;
    int committedPasses = 0;
    // The anti-aliasing pass's pieces (a stretch of a row, rows y0 + 1 .. y1). Its rows are
    // taken in two rounds (antialiasRowOrder: every other row, then the rows between): once
    // every row of the first round has ended, that round's new values join the cache in the
    // order of their rows and stretches, and only then do the second round's rows start, which
    // find them as they find the steps' values. The second round's values never join: nothing
    // looks up after them. Under orderLock: the first round's rows not yet ended, and whether
    // its values have joined.
    std::vector<NaRayTrace::CacheBatch> antialiasBatches;
    int firstRoundRowsLeft = 0;
    bool firstRoundJoined = false;
    // The rows of a round do not see each other's values, so the order they are taken in
    // changes nothing in the picture: each round's rows are handed out dearest first, so that
    // the threads end the round together rather than wait for one that took a costly row last
    // (rows can differ a hundredfold). The first round's rows by the pixels whose corners differ
    // enough to be refined, each weighed by what the last step took on its cell (the workers
    // reckon these first, a block of rows each, kAntialiasEstimateRows to a block); the second
    // round's by what the first round took on the rows either side. Under orderLock: the rows in
    // the order they are handed out (the first round's once every block is reckoned, the
    // second's appended once the first round has joined), the next to hand out, the blocks
    // reckoned, and the seconds each row of the first round took (by y - y0 - 1).
    static constexpr size_t kAntialiasEstimateRows = 8;
    std::vector<int> antialiasOrder;
    size_t nextAntialiasRow = 0;
    std::vector<double> antialiasRowSeconds;
    std::vector<double> antialiasExpected;
    std::atomic<size_t> nextEstimateBlock{0};
    size_t estimatedBlocks = 0;
    bool firstRoundOrdered = false;

    explicit Render(NaRenderDriver& d) : driver(d) {}

    bool aborted() const { return driver.m_abort.load(std::memory_order_relaxed); }
    // The pause gate, checked at every pixel: the common case (not paused) stays inline.
    void gate() {
        if (driver.m_paused.load(std::memory_order_acquire)) driver.passGate();
    }

    double screenX(double X) const { return offsetX + spanX * X / imageWidth; }
    double screenY(double Y) const { return offsetY + spanY * Y / imageHeight; }

    Na3DSegment primaryRay(double X, double Y) const {
        const double u = screenX(X) / W, v = screenY(Y) / H;
        const Na3DSegment &r0 = cornerRays[0], &r1 = cornerRays[1], &r2 = cornerRays[2],
                          &r3 = cornerRays[3];
        auto mix = [&](const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c,
                       const Na3DPoint& d) {
            return ((a * (1 - v)) + (c * v)) * (1 - u) + ((b * (1 - v)) + (d * v)) * u;
        };
        return Na3DSegment(mix(r0.getPoint0(), r1.getPoint0(), r2.getPoint0(), r3.getPoint0()),
                           mix(r0.getPoint1(), r1.getPoint1(), r2.getPoint1(), r3.getPoint1()));
    }

    bool sampleBackground(double& r, double& g, double& b, double x, double y) const {
        if (!backgroundImage || bgWidth <= 0 || bgHeight <= 0) return false;
        const int BW = int(backgroundImage->width), BH = int(backgroundImage->height);
        if (BW <= 0 || BH <= 0) return false;
        const double u = (x - bgLeft) / bgWidth, v = (y - bgTop) / bgHeight;
        if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1)) return false;
        const int c = std::clamp(int(u * BW), 0, BW - 1);
        const int row = std::clamp(BH - int(v * BH) - 1, 0, BH - 1);
        uint8_t pr, pg, pb;
        backgroundImage->getPixel(pr, pg, pb, uint32_t(c), uint32_t(row));
        double cr = pr, cg = pg, cb = pb;
        if (view.backgroundInterpolate) {
            const double fu = u * BW, fv = (1 - v) * BH;
            const int c2 = std::clamp(fu > c + 0.5 ? c + 1 : c - 1, 0, BW - 1);
            const int r2 = std::clamp(fv > row + 0.5 ? row + 1 : row - 1, 0, BH - 1);
            const double fx = std::abs(fu - c - 0.5), fy = std::abs(fv - row - 0.5);
            uint8_t a[3], bb[3], cc[3];
            backgroundImage->getPixel(a[0], a[1], a[2], uint32_t(c2), uint32_t(row));
            backgroundImage->getPixel(bb[0], bb[1], bb[2], uint32_t(c), uint32_t(r2));
            backgroundImage->getPixel(cc[0], cc[1], cc[2], uint32_t(c2), uint32_t(r2));
            const double p[3] = {cr, cg, cb};
            double out[3];
            for (int k = 0; k < 3; ++k) {
                const double top = p[k] * (1 - fx) + a[k] * fx;
                const double bottom = bb[k] * (1 - fx) + cc[k] * fx;
                out[k] = top * (1 - fy) + bottom * fy;
            }
            cr = out[0];
            cg = out[1];
            cb = out[2];
        }
        r = cr / 255.0;
        g = cg / 255.0;
        b = cb / 255.0;
        return true;
    }

    // A pixel-position trace: the primary hit, or the background (image) colour.
    Sample tracePoint(double screenPx, double screenPy, double imageX, double imageY) const {
        Sample s;
        double depth = -1.0;
        const bool hit = rt->tracePixel(s.r, s.g, s.b, depth, screenPx, screenPy);
        s.mask = hit ? 1.0 : 0.0;
        s.depth = hit ? depth : -1.0;
        if (!hit) sampleBackground(s.r, s.g, s.b, imageX, imageY);
        return s;
    }

    Sample traceLensRay(const Na3DSegment& ray, double imageX, double imageY) const {
        Sample s;
        Na3DPoint hitPoint;
        const bool hit = rt->traceSegmentRay(s.r, s.g, s.b, hitPoint, ray);
        if (hit) {
            s.mask = 1.0;
            s.depth = (hitPoint - ray.getPoint0()).length();
        } else {
            sampleBackground(s.r, s.g, s.b, imageX, imageY);
        }
        return s;
    }

    // Refines one lens cell whose corners are 0 (top-left), 1 (top-right), 2 (bottom-left) and
    // 3 (bottom-right).
    Sample refineLensCell(const Sample* const* c, const Na3DSegment* rays, int level, double imageX,
                          double imageY) const {
        if (spreadOf(c) < s.depthOfFieldThreshold || level >= s.depthOfFieldDepth)
            return combine(c, false);
        const Na3DSegment mids[5] = {
            lerpRay(rays[0], rays[1], 0.5), lerpRay(rays[0], rays[2], 0.5),
            lerpRay(rays[1], rays[3], 0.5), lerpRay(rays[2], rays[3], 0.5),
            lerpRay(lerpRay(rays[0], rays[1], 0.5), lerpRay(rays[2], rays[3], 0.5), 0.5)};
        Sample m[5];
        for (int k = 0; k < 5; ++k) m[k] = traceLensRay(mids[k], imageX, imageY);
        // top, left, right, bottom, centre
        const Sample* q0[4] = {c[0], &m[0], &m[1], &m[4]};
        const Na3DSegment r0[4] = {rays[0], mids[0], mids[1], mids[4]};
        const Sample* q1[4] = {&m[0], c[1], &m[4], &m[2]};
        const Na3DSegment r1[4] = {mids[0], rays[1], mids[4], mids[2]};
        const Sample* q2[4] = {&m[1], &m[4], c[2], &m[3]};
        const Na3DSegment r2[4] = {mids[1], mids[4], rays[2], mids[3]};
        const Sample* q3[4] = {&m[4], &m[2], &m[3], c[3]};
        const Na3DSegment r3[4] = {mids[4], mids[2], mids[3], rays[3]};
        const Sample sub[4] = {refineLensCell(q0, r0, level + 1, imageX, imageY),
                               refineLensCell(q1, r1, level + 1, imageX, imageY),
                               refineLensCell(q2, r2, level + 1, imageX, imageY),
                               refineLensCell(q3, r3, level + 1, imageX, imageY)};
        const Sample* p[4] = {&sub[0], &sub[1], &sub[2], &sub[3]};
        return combine(p, false);
    }

    // Many lens rays around one primary ray, refined where they disagree.
    Sample depthOfFieldSample(const Na3DSegment& primary, double imageX, double imageY) const {
        const int L = lensLevel;
        std::vector<Sample> lens(size_t(L * L));
        std::vector<Na3DSegment> rays(size_t(L * L));
        const Na3DSegment& p = primary;
        for (int k = 0; k < L * L; ++k) {
            rays[size_t(k)] = Na3DSegment(p.getPoint0() + lensNear[size_t(k)],
                                          p.getPoint1() + lensFar[size_t(k)]);
            lens[size_t(k)] = traceLensRay(rays[size_t(k)], imageX, imageY);
        }
        Sample sum;
        sum.depth = 0;
        int hits = 0, cells = 0;
        for (int i = 1; i < L; ++i)
            for (int j = 1; j < L; ++j) {
                const int k[4] = {(i - 1) * L + (j - 1), (i - 1) * L + j, i * L + (j - 1),
                                  i * L + j};
                const Sample* c[4] = {&lens[size_t(k[0])], &lens[size_t(k[1])], &lens[size_t(k[2])],
                                      &lens[size_t(k[3])]};
                const Na3DSegment r[4] = {rays[size_t(k[0])], rays[size_t(k[1])],
                                          rays[size_t(k[2])], rays[size_t(k[3])]};
                const Sample cell = refineLensCell(c, r, 0, imageX, imageY);
                sum.r += cell.r;
                sum.g += cell.g;
                sum.b += cell.b;
                sum.mask += cell.mask;
                if (isHit(cell)) {
                    sum.depth += cell.depth;
                    ++hits;
                }
                ++cells;
            }
        Sample out;
        if (cells) {
            out.r = sum.r / cells;
            out.g = sum.g / cells;
            out.b = sum.b / cells;
            out.mask = sum.mask / cells;
        }
        out.depth = hits ? sum.depth / hits : -1.0;
        return out;
    }

    // ---- anti-aliasing refinement ----

    // The grid of one pixel: (n + 1) x (n + 1) points with a computed flag each.
    struct Grid {
        int n = 0;
        std::vector<Sample> points;
        std::vector<uint8_t> done;
        void reset(int cells) {
            n = cells;
            points.assign(size_t((n + 1) * (n + 1)), Sample{});
            done.assign(size_t((n + 1) * (n + 1)), 0);
        }
        Sample& at(int i, int j) { return points[size_t(j * (n + 1) + i)]; }
        uint8_t& flag(int i, int j) { return done[size_t(j * (n + 1) + i)]; }
    };

    // Cell (i, j) of `size` grid steps of the pixel whose corner screen positions are sxL..sxR
    // and syT..syB; image bounds of the pixel ix..ix + 1, iy..iy + 1.
    Sample refineCell(Grid& g, int i, int j, int size, double threshold, double sxL, double sxR,
                      double syT, double syB, double ix, double iy, long long& extra) const {
        const Sample* c[4] = {&g.at(i, j), &g.at(i + size, j), &g.at(i, j + size),
                              &g.at(i + size, j + size)};
        if (spreadOf(c) < threshold || size == 1) return combine(c, s.preserveAlpha);
        const int h = size / 2;
        const int pts[5][2] = {
            {i + h, j}, {i, j + h}, {i + size, j + h}, {i + h, j + size}, {i + h, j + h}};
        for (const auto& p : pts) {
            if (g.flag(p[0], p[1])) continue;
            const double fu = double(p[0]) / g.n, fv = double(p[1]) / g.n;
            g.at(p[0], p[1]) =
                tracePoint(sxL + (sxR - sxL) * fu, syT + (syB - syT) * fv, ix + fu, iy + fv);
            g.flag(p[0], p[1]) = 1;
            ++extra;
        }
        const Sample q[4] = {
            refineCell(g, i, j, h, threshold * 4, sxL, sxR, syT, syB, ix, iy, extra),
            refineCell(g, i + h, j, h, threshold * 4, sxL, sxR, syT, syB, ix, iy, extra),
            refineCell(g, i, j + h, h, threshold * 4, sxL, sxR, syT, syB, ix, iy, extra),
            refineCell(g, i + h, j + h, h, threshold * 4, sxL, sxR, syT, syB, ix, iy, extra)};
        const Sample* p[4] = {&q[0], &q[1], &q[2], &q[3]};
        return combine(p, s.preserveAlpha);
    }

    // The depth-of-field counterpart over image points (X, Y) .. (X + size, Y + size).
    Sample refineCellDof(const Sample* const* c, double X, double Y, double size, int level,
                         double threshold, long long& extra) const {
        if (spreadOf(c) < threshold || level >= s.depthOfFieldDepth) return combine(c, false);
        const double h = size / 2;
        const double pts[5][2] = {
            {X + h, Y}, {X, Y + h}, {X + size, Y + h}, {X + h, Y + size}, {X + h, Y + h}};
        Sample m[5];
        for (int k = 0; k < 5; ++k) {
            m[k] = depthOfFieldSample(primaryRay(pts[k][0], pts[k][1]), pts[k][0], pts[k][1]);
            ++extra;
        }
        const Sample* q0[4] = {c[0], &m[0], &m[1], &m[4]};
        const Sample* q1[4] = {&m[0], c[1], &m[4], &m[2]};
        const Sample* q2[4] = {&m[1], &m[4], c[2], &m[3]};
        const Sample* q3[4] = {&m[4], &m[2], &m[3], c[3]};
        const Sample sub[4] = {refineCellDof(q0, X, Y, h, level + 1, threshold * 4, extra),
                               refineCellDof(q1, X + h, Y, h, level + 1, threshold * 4, extra),
                               refineCellDof(q2, X, Y + h, h, level + 1, threshold * 4, extra),
                               refineCellDof(q3, X + h, Y + h, h, level + 1, threshold * 4, extra)};
        const Sample* p[4] = {&sub[0], &sub[1], &sub[2], &sub[3]};
        return combine(p, false);
    }

    // ---- writing ----

    void writePixel(int x, int y, const Sample& v) {
        const uint32_t row = uint32_t(imageHeight - 1 - y);
        driver.m_image.setPixel(channelToByte(v.r), channelToByte(v.g), channelToByte(v.b),
                                uint32_t(x), row);
        const size_t index = size_t(row) * size_t(imageWidth) + size_t(x);
        if (s.preserveAlpha && !driver.m_mask.empty()) driver.m_mask[index] = float(v.mask);
        if (s.preserveDepth && !driver.m_depth.empty()) driver.m_depth[index] = float(v.depth);
    }

    size_t sampleIndex(int x, int y) const {
        return size_t(imageHeight - y) * size_t(imageWidth + 1) + size_t(x);
    }

    Sample readSample(int x, int y) const {
        Sample v;
        uint8_t r, g, b;
        sampleImage.getPixel(r, g, b, uint32_t(x), uint32_t(imageHeight - y));
        v.r = r / 256.0;
        v.g = g / 256.0;
        v.b = b / 256.0;
        if (sampleBuffersOn) {
            v.mask = maskSamples[sampleIndex(x, y)];
            v.depth = depthSamples[sampleIndex(x, y)];
        }
        return v;
    }

    // ---- the irradiance cache's pieces ----

    // Stretch s of a row starts at column x0 + s * width / cacheSegments (the pieces a row of
    // the last step is cut into start there too); the stretch of column x is the last that
    // starts at or before it.
    int segmentOf(int x) const {
        const int64_t width = int64_t(x1) - x0 + 1;
        return int(((int64_t(x) - x0 + 1) * cacheSegments - 1) / width);
    }
    // The first column of stretch s (past the last stretch: one past x1).
    int segmentStart(int s) const {
        if (s >= cacheSegments) return x1 + 1;
        return int(x0 + (int64_t(x1) - x0 + 1) * s / cacheSegments);
    }
    // The stretch of columns walked left to right, found without a division per column.
    struct SegmentWalk {
        const Render& r;
        int segment, nextStart;
        SegmentWalk(const Render& render, int x)
            : r(render),
              segment(render.segmentOf(x)),
              nextStart(render.segmentStart(segment + 1)) {}
        int at(int x) {
            while (x >= nextStart) nextStart = r.segmentStart(++segment + 1);
            return segment;
        }
    };
    // A step's pieces, made before its jobs.
    void openPass(int pass, int step) {
        std::lock_guard<std::mutex> lock(orderLock);
        if (int(passStep.size()) <= pass) {
            passStep.resize(size_t(pass) + 1, 1);
            passBatches.resize(size_t(pass) + 1);
            jobsLeft.resize(size_t(pass) + 1, 0);
            passClosed.resize(size_t(pass) + 1, false);
        }
        passStep[size_t(pass)] = step;
        passBatches[size_t(pass)].resize(size_t((y1 - y0) / step / cacheGroupRows(step) + 1) *
                                         size_t(cacheSegments));
    }
    NaRayTrace::CacheBatch& batchOf(int pass, int y, int segment) {
        const int step = passStep[size_t(pass)];
        const size_t group = size_t((y - y0) / step / cacheGroupRows(step));
        return passBatches[size_t(pass)][group * size_t(cacheSegments) + size_t(segment)];
    }
    // Every job of the step is made.
    void closePass(int pass) {
        {
            std::lock_guard<std::mutex> lock(orderLock);
            passClosed[size_t(pass)] = true;
            commitEndedPassesLocked();
        }
        orderChanged.notify_all();
    }
    // Joins the values of the steps that have ended, in order, to the cache. Under orderLock;
    // no thread looks the cache up meanwhile (the next step's jobs wait for this).
    void commitEndedPassesLocked() {
        while (committedPasses < int(passClosed.size()) && passClosed[size_t(committedPasses)] &&
               jobsLeft[size_t(committedPasses)] == 0) {
            for (NaRayTrace::CacheBatch& b : passBatches[size_t(committedPasses)])
                rt->commitCacheBatch(b);
            std::vector<NaRayTrace::CacheBatch>().swap(passBatches[size_t(committedPasses)]);
            ++committedPasses;
        }
    }

    // ---- workers ----

    // The most rows of a step one job covers.
    static constexpr int kMaxBandRows = 16;

    // A band of a progressive step's rows: y, y + sy, ... (rows of them, cut at y1). pass is
    // the step's place in the render; the job fills rows of the units unitFrom..unitTo - 1 in
    // the stretches segmentFrom..segmentTo - 1. A job covers the columns xFrom, xFrom + sx, ...
    // up to xTo (both of them on the step's columns); xTo below xFrom: every column, x0 to x1.
    struct LineJob {
        Render* context;  // null: stop
        int y, sx, sy, psx, psy;
        bool first;
        int rows = 1;
        int pass = 0;
        int unitFrom = 0, unitTo = 0;
        int segmentFrom = 0, segmentTo = 0;
        int xFrom = 0, xTo = -1;
    };

    // Calls fn(cell) for every cell the job fills.
    template <class Fn>
    void forEachCell(const LineJob& job, Fn fn) const {
        for (int u = job.unitFrom; u < job.unitTo; ++u)
            for (int g = job.segmentFrom; g < job.segmentTo; ++g)
                fn(size_t(u) * size_t(cacheSegments) + size_t(g));
    }

    // A job of pass number `pass` (step `step`, the previous pass's steps previousX and
    // previousY) for the band from row y, counted among its pass's pending jobs.
    LineJob* makeJob(int y, int step, int previousX, int previousY, bool first, int rows, int pass,
                     int xFrom = 0, int xTo = -1) {
        auto* job = new LineJob{this, y, step, step, previousX, previousY, first, rows, pass};
        job->xFrom = xFrom;
        job->xTo = xTo;
        // The image rows its points fill: a plain pixel's block lies below its point, a corner
        // sample's block above it.
        const int last = y + std::min(rows - 1, (y1 - y) / step) * step;
        const int from = antialias ? std::max(y0, y - step) : y;
        const int to = antialias ? last : std::min(last + step, y1 + 1);
        if (to > from) {
            job->unitFrom = (from - y0) / unitRows;
            job->unitTo = (to - 1 - y0) / unitRows + 1;
        }
        job->segmentFrom = xTo < xFrom ? 0 : segmentOf(xFrom);
        job->segmentTo = xTo < xFrom ? cacheSegments : segmentOf(xTo) + 1;
        std::lock_guard<std::mutex> lock(orderLock);
        const size_t cells = size_t((y1 - y0) / unitRows + 1) * size_t(cacheSegments);
        if (int(pending.size()) <= pass) pending.resize(size_t(pass) + 1, std::vector<int>(cells));
        if (int(cost.size()) <= pass) cost.resize(pending.size(), std::vector<double>(cells));
        forEachCell(*job, [&](size_t c) { ++pending[size_t(pass)][c]; });
        ++jobsLeft[size_t(pass)];
        return job;
    }
    // Waits until the earlier passes have ended and their values are in the cache.
    void waitForEarlierPasses(const LineJob& job) {
        std::unique_lock<std::mutex> lock(orderLock);
        orderChanged.wait(lock, [&] { return readyLocked(job); });
    }
    void finishJob(const LineJob& job, double seconds) {
        {
            std::lock_guard<std::mutex> lock(orderLock);
            const double share = seconds / std::max(1, (job.unitTo - job.unitFrom) *
                                                           (job.segmentTo - job.segmentFrom));
            forEachCell(job, [&](size_t c) {
                --pending[size_t(job.pass)][c];
                cost[size_t(job.pass)][c] += share;
            });
            --jobsLeft[size_t(job.pass)];
            commitEndedPassesLocked();
        }
        orderChanged.notify_all();
    }

    // Whether the earlier steps have ended (their values joined to the cache, their rows
    // filled); under orderLock.
    bool readyLocked(const LineJob& job) const { return committedPasses >= job.pass; }
    // The cost expected of the jobs of step `pass` on each cell from what the earlier steps
    // took there: the step before's where it has finished the cell, else the one before that,
    // scaled by the ratio of the two steps over the cells both have finished; 0 where neither
    // has. Under orderLock.
    std::vector<double> expectedCellCosts(int pass) const {
        const size_t cells = pending.empty() ? 0 : pending[0].size();
        std::vector<double> expected(cells, 0.0);
        if (pass < 1) return expected;
        const size_t a = size_t(pass) - 1;
        const bool hasB = pass >= 2;
        const size_t b = hasB ? a - 1 : a;
        double sumA = 0, sumB = 0;
        for (size_t c = 0; c < cells; ++c)
            if (hasB && pending[a][c] == 0 && pending[b][c] == 0) {
                sumA += cost[a][c];
                sumB += cost[b][c];
            }
        const double ratio = sumB > 0 ? sumA / sumB : 1.0;
        for (size_t c = 0; c < cells; ++c) {
            if (pending[a][c] == 0)
                expected[c] = cost[a][c];
            else if (hasB && pending[b][c] == 0)
                expected[c] = cost[b][c] * ratio;
        }
        return expected;
    }
    // The next job to render, null when none is left.
    LineJob* takeJob() {
        std::lock_guard<std::mutex> lock(orderLock);
        if (nextQueued >= queued.size()) return nullptr;
        const int pass = queued[nextQueued]->pass;
        if (pass > orderedPass) {
            // The first of the step's jobs asked for: the step's jobs, dearest first.
            orderedPass = pass;
            size_t end = nextQueued;
            while (end < queued.size() && queued[end]->pass == pass) ++end;
            const std::vector<double> expected = expectedCellCosts(pass);
            auto costOf = [&](const LineJob* job) {
                double c = 0;
                forEachCell(*job, [&](size_t cell) { c += expected[cell]; });
                return c;
            };
            std::stable_sort(
                queued.begin() + std::ptrdiff_t(nextQueued), queued.begin() + std::ptrdiff_t(end),
                [&costOf](const LineJob* x, const LineJob* y) { return costOf(x) > costOf(y); });
        }
        return queued[nextQueued++];
    }

    void renderLineWorker() {
        const LiveThread live;
        while (LineJob* next = takeJob()) {
            std::unique_ptr<LineJob> job(next);
            renderLine(*job);
        }
    }

    // One band of a progressive step; counts the job as finished whatever happens. The
    // band is traced column by column, each column down its rows: consecutive rays stay close
    // together in the image and in the scene, which keeps the ray tracer's grids and parts in
    // the cache far better than whole rows would in the sparse early steps.
    void renderLine(const LineJob& job) {
        struct JobEnd {
            Render& r;
            const LineJob& job;
            std::chrono::steady_clock::time_point start{};
            bool started = false;
            ~JobEnd() {
                const double seconds =
                    started
                        ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                              .count()
                        : 0.0;
                r.finishJob(job, seconds);
            }
        } end{*this, job};
        if (aborted()) return;
        waitForEarlierPasses(job);
        end.start = std::chrono::steady_clock::now();
        end.started = true;
        if (aborted()) return;
        driver.m_imageChanged.store(true, std::memory_order_relaxed);
        const int sx = job.sx, sy = job.sy, psx = job.psx;
        int rowY[kMaxBandRows];
        bool rowDone[kMaxBandRows];
        // The screen row of each row's plain pixels, the same for the whole row.
        double rowScreenY[kMaxBandRows];
        uint8_t* rowPixels[kMaxBandRows];
        int rows = 0;
        NaBmp& image = driver.m_image;
        for (int k = 0; k < std::min(job.rows, int(kMaxBandRows)); ++k) {
            const int y = job.y + k * sy;
            if (y > y1) break;
            rowY[rows] = y;
            rowDone[rows] = !job.first && (y - y0) % job.psy == 0;
            rowScreenY[rows] = screenY(y + 0.55);
            rowPixels[rows] = image.pixels + size_t(imageHeight - 1 - y) * image.rowBytes;
            ++rows;
        }
        int done = 0;
        const bool allColumns = job.xTo < job.xFrom;
        const int xBegin = allColumns ? x0 : job.xFrom, xLast = allColumns ? x1 : job.xTo;
        // (x - x0) mod psx, carried along the band (the steps never exceed the previous ones).
        int column = (xBegin - x0) % psx;
        // The first column not finished in all rows.
        int x = xBegin;
        SegmentWalk segments(*this, xBegin);
        for (; x <= xLast; x += sx) {
            const int segment = segments.at(x);
            const bool colDone = !job.first && column == 0;
            column += sx;
            while (column >= psx) column -= psx;
            bool left = false;
            for (int k = 0; k < rows && !left; ++k) {
                if (rowDone[k] && colDone) continue;
                ++done;
                // (Only the irradiance cache takes values into the pieces.)
                std::optional<NaRayTrace::CacheBatchScope> held;
                if (rt->globalIllumination) held.emplace(*rt, batchOf(job.pass, rowY[k], segment));
                left = antialias ? !computeSample(x, rowY[k], sx, sy)
                                 : !computePixel(x, rowY[k], rowScreenY[k], rowPixels[k]);
            }
            if (left) break;
        }
        // The progress counts a band's points at once: it is only read for the display.
        driver.m_pixelsDone.fetch_add(done, std::memory_order_relaxed);
        // The coarse preview of early steps: each plain pixel's block in its colour, for the
        // columns finished (a block of a point not traced in this step lies inside a block of
        // an earlier step, all of its colour, so that filling it changes nothing).
        if (!antialias && sx > 1)
            fillBlocks(rowY, rowPixels, rows, sx, sy, xBegin, std::min(x, x1 + 1));
        if (x <= xLast || rows == 0) return;
        gate();
        driver.m_currentRow.store(rowY[rows - 1] + sy, std::memory_order_relaxed);
    }

    // The blocks of the points in rows rowY and columns xBegin, xBegin + sx, ... below xEnd,
    // each in its point's colour: along the row first, then the row copied down the block.
    void fillBlocks(const int* rowY, uint8_t* const* rowPixels, int rows, int sx, int sy,
                    int xBegin, int xEnd) {
        if (xEnd <= xBegin) return;
        const size_t rowBytes = driver.m_image.rowBytes;
        for (int k = 0; k < rows; ++k) {
            uint8_t* row = rowPixels[k];
            for (int x = xBegin; x < xEnd; x += sx) {
                const uint8_t* p = row + 3u * x;
                const int xe = std::min(x + sx, xEnd);
                for (uint8_t* q = row + 3u * (x + 1); q < row + 3u * xe; q += 3) {
                    q[0] = p[0];
                    q[1] = p[1];
                    q[2] = p[2];
                }
            }
            const int ye = std::min(rowY[k] + sy, y1 + 1);
            const size_t bytes = 3u * size_t(xEnd - xBegin);
            for (int y = rowY[k] + 1; y < ye; ++y)
                std::memcpy(row - size_t(y - rowY[k]) * rowBytes + 3u * xBegin, row + 3u * xBegin,
                            bytes);
        }
    }

    // The plain pixel (anti-aliasing off) at screen row screenPy (screenY(y + 0.55)), written
    // into its place in the image row `row` (its block is filled by fillBlocks); false when the
    // band is to be left.
    bool computePixel(int x, int y, double screenPy, uint8_t* row) {
        Sample v;
        if (lensLevel > 0)
            v = depthOfFieldSample(primaryRay(x + 0.5, y + 0.5), x + 0.5, y + 0.5);
        else
            v = tracePoint(columnScreenX[size_t(x - x0)], screenPy, x + 0.4, y + 0.55);
        if (aborted()) return false;
        gate();
        uint8_t* p = row + 3u * x;
        p[0] = uint8_t(channelToByte(v.b));
        p[1] = uint8_t(channelToByte(v.g));
        p[2] = uint8_t(channelToByte(v.r));
        const size_t index = size_t(imageHeight - 1 - y) * size_t(imageWidth) + size_t(x);
        if (s.preserveAlpha && !driver.m_mask.empty()) driver.m_mask[index] = float(v.mask);
        if (s.preserveDepth && !driver.m_depth.empty()) driver.m_depth[index] = float(v.depth);
        return true;
    }

    // One corner sample (anti-aliasing on); false when the row is to be left.
    bool computeSample(int x, int y, int sx, int sy) {
        Sample v;
        if (lensLevel > 0)
            v = depthOfFieldSample(primaryRay(x, y), x, y);
        else
            v = tracePoint(screenX(x) - 0.1, screenY(y) + 0.05, x, y);
        if (aborted()) return false;
        gate();
        const int r = channelToByte(v.r), g = channelToByte(v.g), b = channelToByte(v.b);
        sampleImage.setPixel(r, g, b, uint32_t(x), uint32_t(imageHeight - y));
        if (sampleBuffersOn) {
            maskSamples[sampleIndex(x, y)] = float(v.mask);
            depthSamples[sampleIndex(x, y)] = float(v.depth);
        }
        if (y > y0 && x > x0) {
            const int bx0 = std::max(x0, x - sx), by0 = std::max(y0, y - sy);
            driver.m_image.fillRect(r, g, b, uint32_t(bx0), uint32_t(x - 1),
                                    uint32_t(imageHeight - y), uint32_t(imageHeight - 1 - by0));
        }
        return true;
    }

    void antialiasLineWorker() {
        const LiveThread live;
        Grid grid;
        long long extra = 0;
        estimateFirstRound();
        int y = 0;
        while (takeAntialiasRow(y)) {
            // The row counts as ended whatever happens, with the time it took.
            struct RowEnd {
                Render& r;
                int y;
                std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
                ~RowEnd() {
                    r.endAntialiasRow(y, std::chrono::duration<double>(
                                             std::chrono::steady_clock::now() - start)
                                             .count());
                }
            } end{*this, y};
            if (aborted()) continue;
            grid.reset(gridCells);
            const int n = gridCells;
            bool left = false;
            // The progress counts a row's pixels at once: it is only read for the display.
            int done = 0;
            SegmentWalk segments(*this, x0 + 1);
            for (int x = x0 + 1; x <= x1 && !left; ++x) {
                const Sample c[4] = {readSample(x - 1, y - 1), readSample(x, y - 1),
                                     readSample(x - 1, y), readSample(x, y)};
                if (aborted()) {
                    left = true;
                    break;
                }
                gate();
                std::optional<NaRayTrace::CacheBatchScope> held;
                if (rt->globalIllumination) held.emplace(*rt, antialiasBatchOf(y, segments.at(x)));
                Sample v;
                if (lensLevel > 0) {
                    const Sample* p[4] = {&c[0], &c[1], &c[2], &c[3]};
                    v = refineCellDof(p, x - 1, y - 1, 1.0, 0, s.depthOfFieldThreshold, extra);
                } else {
                    // The samples inside the pixel share their indirect light.
                    const NaRayTrace::PixelSamples share(*rt);
                    // Corners; the left column came over from the previous pixel.
                    grid.at(0, 0) = c[0];
                    grid.at(n, 0) = c[1];
                    grid.at(0, n) = c[2];
                    grid.at(n, n) = c[3];
                    grid.flag(0, 0) = grid.flag(n, 0) = grid.flag(0, n) = grid.flag(n, n) = 1;
                    v = refineCell(grid, 0, 0, n, s.antialiasingThreshold, screenX(x - 1) - 0.1,
                                   screenX(x) - 0.1, screenY(y - 1) + 0.05, screenY(y) + 0.05,
                                   x - 1, y - 1, extra);
                }
                ++done;
                writePixel(x - 1, y - 1, v);
                if (lensLevel == 0) {
                    // The right column becomes the next pixel's left column.
                    for (int j = 0; j <= n; ++j) {
                        grid.at(0, j) = grid.at(n, j);
                        grid.flag(0, j) = grid.flag(n, j);
                        for (int i = 1; i <= n; ++i) grid.flag(i, j) = 0;
                    }
                }
            }
            driver.m_pixelsDone.fetch_add(done, std::memory_order_relaxed);
            if (left) continue;
            driver.m_currentRow.store(y, std::memory_order_relaxed);
            gate();
        }
        driver.m_extraSamples.fetch_add(extra, std::memory_order_relaxed);
    }

    // The anti-aliasing pass's pieces and rounds, and the first round's rows in order, made
    // before its rows are handed out.
    void openAntialiasPass() {
        antialiasBatches.resize(size_t(std::max(0, y1 - y0)) * size_t(cacheSegments));
        antialiasRowSeconds.assign(size_t(std::max(0, y1 - y0)), 0.0);
        firstRoundRowsLeft = std::max(0, y1 - y0 + 1) / 2;
        firstRoundJoined = firstRoundRowsLeft == 0;
        antialiasOrder = antialiasRowOrder(y0, y1);
        antialiasOrder.resize(size_t(firstRoundRowsLeft));
        antialiasExpected.assign(antialiasOrder.size(), 0.0);
        nextAntialiasRow = 0;
        nextEstimateBlock = 0;
        estimatedBlocks = 0;
        firstRoundOrdered = antialiasOrder.empty();
    }
    // Counted from the first round's rows, fixed when the pass opens, never from the order
    // itself: a worker the system starts late can reach this after the second round's rows were
    // appended to it.
    size_t estimateBlocks() const {
        return (antialiasExpected.size() + kAntialiasEstimateRows - 1) / kAntialiasEstimateRows;
    }
    // Reckons the first round's rows' expected costs, a block at a time, with the other
    // workers; the worker that ends the last block puts the round in order.
    void estimateFirstRound() {
        const size_t blocks = estimateBlocks();
        const double threshold =
            lensLevel > 0 ? s.depthOfFieldThreshold : s.antialiasingThreshold;
        const std::vector<double>* last = cost.empty() ? nullptr : &cost.back();
        for (;;) {
            const size_t block = nextEstimateBlock.fetch_add(1, std::memory_order_relaxed);
            if (block >= blocks) return;
            const size_t end =
                std::min(antialiasExpected.size(), (block + 1) * kAntialiasEstimateRows);
            for (size_t i = block * kAntialiasEstimateRows; i < end && !aborted(); ++i) {
                const int y = antialiasOrder[i];
                const size_t cells = size_t((y - y0) / unitRows) * size_t(cacheSegments);
                double expected = 0;
                SegmentWalk segments(*this, x0 + 1);
                Sample c[4] = {Sample(), readSample(x0, y - 1), Sample(), readSample(x0, y)};
                for (int x = x0 + 1; x <= x1; ++x) {
                    c[0] = c[1];
                    c[2] = c[3];
                    c[1] = readSample(x, y - 1);
                    c[3] = readSample(x, y);
                    const Sample* p[4] = {&c[0], &c[1], &c[2], &c[3]};
                    if (spreadOf(p) < threshold) continue;
                    const size_t cell = cells + size_t(segments.at(x));
                    expected += last && cell < last->size() ? (*last)[cell] : 1.0;
                }
                antialiasExpected[i] = expected;
            }
            bool ordered = false;
            {
                std::lock_guard<std::mutex> lock(orderLock);
                if (++estimatedBlocks == blocks) {
                    orderDearestFirst(antialiasOrder, 0, antialiasExpected);
                    firstRoundOrdered = ordered = true;
                }
            }
            if (ordered) orderChanged.notify_all();
        }
    }
    // Sorts rows[from..] by expected (one per row from `from` on), dearest first; rows alike
    // keep their order.
    static void orderDearestFirst(std::vector<int>& rows, size_t from,
                                  const std::vector<double>& expected) {
        std::vector<size_t> order(expected.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return expected[a] > expected[b]; });
        std::vector<int> sorted(order.size());
        for (size_t i = 0; i < order.size(); ++i) sorted[i] = rows[from + order[i]];
        std::copy(sorted.begin(), sorted.end(), rows.begin() + std::ptrdiff_t(from));
    }
    // The next row of the anti-aliasing pass into y; a row of the second round once the first
    // round's values have joined. False when every row is handed out.
    bool takeAntialiasRow(int& y) {
        std::unique_lock<std::mutex> lock(orderLock);
        orderChanged.wait(lock, [&] { return firstRoundOrdered; });
        if (nextAntialiasRow >= antialiasOrder.size())
            orderChanged.wait(lock, [&] { return firstRoundJoined; });
        if (nextAntialiasRow >= antialiasOrder.size()) return false;
        y = antialiasOrder[nextAntialiasRow++];
        return true;
    }
    static bool inFirstRound(int y, int y0) { return (y - y0) % 2 == 1; }
    NaRayTrace::CacheBatch& antialiasBatchOf(int y, int segment) {
        return antialiasBatches[size_t(y - y0 - 1) * size_t(cacheSegments) + size_t(segment)];
    }
    // Row y of the anti-aliasing pass has ended (or was left) after `seconds`; the last of the
    // first round joins the round's values to the cache and hands out the second round's rows.
    void endAntialiasRow(int y, double seconds) {
        if (!inFirstRound(y, y0)) return;
        {
            std::lock_guard<std::mutex> lock(orderLock);
            antialiasRowSeconds[size_t(y - y0 - 1)] = seconds;
            if (--firstRoundRowsLeft > 0) return;
            for (int row = y0 + 1; row <= y1; row += 2)
                for (int segment = 0; segment < cacheSegments; ++segment)
                    rt->commitCacheBatch(antialiasBatchOf(row, segment));
            const size_t from = antialiasOrder.size();
            std::vector<double> expected;
            for (int row = y0 + 2; row <= y1; row += 2) {
                antialiasOrder.push_back(row);
                expected.push_back(antialiasRowSeconds[size_t(row - y0 - 2)] +
                                   (row < y1 ? antialiasRowSeconds[size_t(row - y0)] : 0.0));
            }
            orderDearestFirst(antialiasOrder, from, expected);
            firstRoundJoined = true;
        }
        orderChanged.notify_all();
    }

    // With anti-aliasing on but no anti-aliasing pass, the mask and depth of each pixel come
    // from its four corner samples once all of them are known.
    void settleBuffersFromSamples() {
        if (!sampleBuffersOn) return;
        for (int y = y0 + 1; y <= y1; ++y)
            for (int x = x0 + 1; x <= x1; ++x) {
                const Sample c[4] = {readSample(x - 1, y - 1), readSample(x, y - 1),
                                     readSample(x - 1, y), readSample(x, y)};
                const Sample* p[4] = {&c[0], &c[1], &c[2], &c[3]};
                const Sample v = combine(p, false);
                const size_t index = size_t(imageHeight - y) * size_t(imageWidth) + size_t(x - 1);
                if (s.preserveAlpha && !driver.m_mask.empty()) driver.m_mask[index] = float(v.mask);
                if (s.preserveDepth && !driver.m_depth.empty())
                    driver.m_depth[index] = float(v.depth);
            }
    }
};

// ---- the driver -------------------------------------------------------------------------------

NaRenderDriver::NaRenderDriver(NaRenderSettings& settings) : m_settings(settings) {}

NaRenderDriver::~NaRenderDriver() {
    requestStop();
    if (m_thread.joinable()) m_thread.join();
}

bool NaRenderDriver::setImageSize(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide) return false;
    if (width == m_width && height == m_height) return false;
    if (m_busy.load()) return false;
    m_width = width;
    m_height = height;
    m_image = NaBmp(uint32_t(width), uint32_t(height));
    allocateBuffers();
    return true;
}

void NaRenderDriver::allocateBuffers() {
    const size_t count = size_t(m_width) * size_t(m_height);
    if (m_settings.preserveAlpha)
        m_mask.assign(count, 0.0f);
    else
        std::vector<float>().swap(m_mask);
    if (m_settings.preserveDepth)
        m_depth.assign(count, -1.0f);
    else
        std::vector<float>().swap(m_depth);
}

void NaRenderDriver::setPreserveAlpha(bool on) {
    if (on == m_settings.preserveAlpha && on == !m_mask.empty()) return;
    m_settings.preserveAlpha = on;
    if (on)
        m_mask.assign(size_t(m_width) * size_t(m_height), 0.0f);
    else
        std::vector<float>().swap(m_mask);
}

void NaRenderDriver::setPreserveDepth(bool on) {
    if (on == m_settings.preserveDepth && on == !m_depth.empty()) return;
    m_settings.preserveDepth = on;
    if (on)
        m_depth.assign(size_t(m_width) * size_t(m_height), -1.0f);
    else
        std::vector<float>().swap(m_depth);
}

void NaRenderDriver::clearImage() {
    m_image.clear();
}

bool NaRenderDriver::clipRect(NaRenderRect& r) const {
    r.x0 = std::max(r.x0, 0);
    r.y0 = std::max(r.y0, 0);
    r.x1 = std::min(r.x1, m_width);
    r.y1 = std::min(r.y1, m_height);
    return !r.empty();
}

bool NaRenderDriver::start(CTalvixDoc* document, const NaRenderViewSetup& setup,
                           NaRenderRect rect) {
    m_startRefusal = 0;
    if (!document || !clipRect(rect)) return false;
    bool expected = false;
    if (!m_busy.compare_exchange_strong(expected, true)) return false;
    if (m_thread.joinable()) m_thread.join();  // the previous render's finished thread
    m_abort = false;
    m_rect = rect;
    m_currentRow = rect.y0;
    try {
        m_thread = std::thread(&NaRenderDriver::threadMain, this, document, setup, rect, true);
    } catch (const std::system_error& e) {
        // The system refused the render its thread: no render, and the reason for the caller.
        m_startRefusal = e.code().value() != 0 ? e.code().value() : EAGAIN;
        m_busy = false;
        return false;
    }
    return true;
}

bool NaRenderDriver::renderNow(CTalvixDoc* document, const NaRenderViewSetup& setup,
                               NaRenderRect rect) {
    if (!document || !clipRect(rect)) return false;
    bool expected = false;
    if (!m_busy.compare_exchange_strong(expected, true)) return false;
    if (m_thread.joinable()) m_thread.join();
    m_abort = false;
    m_rect = rect;
    m_currentRow = rect.y0;
    threadMain(document, setup, rect, false);
    return true;
}

void NaRenderDriver::wait() {
    if (m_thread.joinable()) m_thread.join();
}

int NaRenderDriver::liveThreadCount() {
    return s_liveThreads.load();
}

void NaRenderDriver::threadMain(CTalvixDoc* document, NaRenderViewSetup setup, NaRenderRect rect,
                                bool notify) {
    const LiveThread live;
    // Every thread of the render is started from this one and starts with its vector state.
    NaClearUpperVectorState();
    if (notify && m_listener) m_listener->renderStarted();
    m_rendering = true;
    {
        std::lock_guard<std::mutex> lock(m_renderMutex);
        run(document, setup, rect);
    }
    m_rendering = false;
    // A pause pressed at the very end must not outlive the render.
    resume();
    if (notify && m_listener) m_listener->renderEnded();
    m_busy = false;
}

void NaRenderDriver::requestStop() {
    m_abort = true;
    resume();
}

bool NaRenderDriver::pause() {
    std::lock_guard<std::mutex> lock(m_pauseMutex);
    if (!m_busy.load() || m_abort.load() || m_paused.load()) return false;
    m_paused = true;
    m_pauseStart = std::chrono::steady_clock::now();
    return true;
}

bool NaRenderDriver::resume() {
    {
        std::lock_guard<std::mutex> lock(m_pauseMutex);
        if (!m_paused.load()) return false;
        m_paused = false;
        m_pausedMs += std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - m_pauseStart)
                          .count();
    }
    m_pauseChanged.notify_all();
    return true;
}

void NaRenderDriver::passGate() {
    if (!m_paused.load(std::memory_order_acquire)) return;
    std::unique_lock<std::mutex> lock(m_pauseMutex);
    ++m_threadsHeld;
    m_pauseChanged.wait(lock, [&] { return !m_paused.load(); });
    --m_threadsHeld;
}

long long NaRenderDriver::elapsedSeconds() const {
    long long paused = m_pausedMs.load();
    return (nowMs() - m_startMs.load() - paused) / 1000;
}

std::vector<int> NaRenderDriver::lastPassSteps() const {
    std::lock_guard<std::mutex> lock(m_stepsMutex);
    return m_passSteps;
}

void NaRenderDriver::run(CTalvixDoc* doc, const NaRenderViewSetup& setup, NaRenderRect rect) {
    Render R(*this);
    R.s = m_settings;
    R.doc = doc;
    R.view = setup;
    R.imageWidth = m_width;
    R.imageHeight = m_height;
    R.rect = rect;
    m_paused = false;
    m_startMs = nowMs();
    m_pausedMs = 0;
    m_extraSamples = 0;
    m_pixelsDone = 0;
    m_imageChanged = false;
    {
        std::lock_guard<std::mutex> lock(m_stepsMutex);
        m_passSteps.clear();
    }
    const NaRenderSettings& s = R.s;
    NaViewCamera& camera = R.view.camera;

    // Scene box: every shown figure and every metaball; an empty scene takes a box around the
    // camera's target.
    double boxMax[3], boxMin[3];
    if (!naComputeSceneBox(*doc, boxMax, boxMin)) {
        Na3DPoint t;
        double d = 0;
        camera.getTarget(t, d, true);
        const double a = d >= 0 ? d / std::sqrt(3.0) : d;
        const double tc[3] = {t.x, t.y, t.z};
        for (int k = 0; k < 3; ++k) {
            boxMax[k] = tc[k] + a;
            boxMin[k] = tc[k] - a;
        }
    }

    // Buffers.
    R.antialias = s.antialiasing;
    if (R.antialias) {
        R.sampleImage = NaBmp(uint32_t(m_width + 1), uint32_t(m_height + 1));
        if (s.preserveAlpha || s.preserveDepth) {
            const size_t count = size_t(m_width + 1) * size_t(m_height + 1);
            R.maskSamples.assign(count, 0.0f);
            R.depthSamples.assign(count, -1.0f);
            R.sampleBuffersOn = true;
        }
        if (s.antialiasingLevel > 0) R.gridCells = 1 << std::clamp(s.antialiasingLevel, 1, 10);
    }

    // The ray tracer and its scene.
    auto rt = std::make_unique<NaRayTrace>();
    R.rt = rt.get();
    applyRenderSettings(*rt, s, boxMax, boxMin);
    rt->setClipPlane(R.view.clipPlaneOn, R.view.clipPlaneOn ? R.view.clipPlane : nullptr);

    int W = 0, H = 0;
    camera.getViewport(W, H);
    R.W = W;
    R.H = H;
    const double rW = double(float(double(W) / m_width)), rH = double(float(double(H) / m_height));

    // The functional backgrounds start, in their order, before anything asks them for colours.
    std::vector<NaBqdBackgroundEffect> backgroundAdapters;
    std::vector<const NaBackgroundEffect*> backgroundEffects;
    backgroundAdapters.reserve(s.backgroundEffects.effects.size());
    for (const NaBqdManager& b : s.backgroundEffects.effects) {
        b.callInit();
        backgroundAdapters.emplace_back(b);
    }
    for (const NaBqdBackgroundEffect& a : backgroundAdapters) backgroundEffects.push_back(&a);

    auto background = std::make_unique<Na3DVRayTraceBackground>();
    {
        if (doc->m_skyImage)
            background->setSkyImage(doc->m_skyImage, doc->m_skyStart, doc->m_skyCount,
                                    doc->m_skyShow, s.skyImageInReflections, doc->m_skyInterpolate);
        Na3DSegment corner[4];
        naImageCornerRays(camera, rW, rH, m_width, m_height, corner);
        Na3DPoint dirs[4], reference;
        Na3DPoint eye, dir, up;
        const bool perspective = camera.perspective && camera.getEye(eye, dir, up);
        // The angle one pixel covers, for the plug-ins' vfb_spotAngle.
        NaPluginHostState::setSpotAngle(naPixelSpotAngle(corner, eye, perspective, m_width));
        if (perspective) {
            for (int k = 0; k < 4; ++k) dirs[k] = corner[k].getPoint0() - eye;
            reference = eye;
        } else {
            for (int k = 0; k < 4; ++k) dirs[k] = corner[k].getPoint0();
            Na3DSegment centre;
            camera.screenToRay(centre, W / 2.0, H / 2.0);
            reference = (centre.getPoint1() - centre.getPoint0()).normalized();
        }
        background->prepare(backgroundEffects, boxMax, boxMin, reference, dirs, !perspective,
                            m_width, m_height);
    }
    rt->background = background.get();

    std::vector<std::unique_ptr<Na3DViewLight>> editingLights;
    std::vector<NaRTLight*> lights;
    std::vector<NaRTObject*> parts;
    if (s.editingLight) {
        auto light = std::make_unique<Na3DViewLight>(Na3DPoint(0, 0, 0), 0xFFFFFFu,
                                                     s.editingLightStrength, 0);
        light->light().m_direction = R.view.editingLightDirection;
        lights.push_back(new Na3DVRTLight(light.get()));
        editingLights.push_back(std::move(light));
    }
    // The material effects start while the materials are converted.
    const NaFunctionalMaterialHost* host = NaFunctionalMaterialHost::installed();
    if (host) forEachEffect(doc->m_materials, [host](const NaBqmManager& e) { host->callInit(e); });
    Na3DVRTMaterial::attachAll(doc->m_materials);
    for (Na3DViewFigureBase* f : doc->m_figures) {
        if (!f->isShown()) continue;
        if (f->getType() == kFigLight)
            lights.push_back(new Na3DVRTLight(static_cast<Na3DViewLight*>(f)));
        else
            buildSceneParts(parts, f);
    }
    appendImplicitParts(parts, NaMetaballSurface::of(*doc), doc);
    // The ray tracer takes the list itself; `parts` keeps those it leaves out.
    rt->addParts(std::move(parts));
    for (NaRTLight* l : lights) rt->addLight(l);

    // Camera geometry: the image sits in the viewport letterboxed, centred.
    double scale;
    if (rH < rW) {
        scale = rH;
        R.offsetX = (W - m_width * rH) / 2;
        R.offsetY = 0;
    } else {
        scale = rW;
        R.offsetX = 0;
        R.offsetY = (H - m_height * rW) / 2;
    }
    R.spanX = m_width * scale;
    R.spanY = m_height * scale;
    camera.screenToRay(R.cornerRays[0], 0, 0);
    camera.screenToRay(R.cornerRays[1], W, 0);
    camera.screenToRay(R.cornerRays[2], 0, H);
    camera.screenToRay(R.cornerRays[3], W, H);
    Na3DTMatrix projection;
    camera.getWorldToWindowMatrix(projection);
    double depthScale[4];
    camera.getCornerDepthFactors(depthScale[0], depthScale[1], depthScale[2], depthScale[3]);
    double nearDepth = 0, farDepth = 0;
    camera.getCentreDepthRange(nearDepth, farDepth);
    // What the plug-ins ask of the render: the footprint of a pixel and the lights at a point.
    {
        const double pixelSize =
            (R.cornerRays[1].getPoint0() - R.cornerRays[0].getPoint0()).length() / m_width;
        Na3DPoint eye, dir, up;
        if (camera.perspective && camera.getEye(eye, dir, up)) {
            const Na3DPoint mean = (R.cornerRays[0].getPoint0() + R.cornerRays[1].getPoint0() +
                                    R.cornerRays[2].getPoint0() + R.cornerRays[3].getPoint0()) *
                                   0.25;
            NaPluginHostState::setSpotSizeParams(pixelSize, false, eye, mean);
        } else {
            NaPluginHostState::setSpotSizeParams(pixelSize, true, Na3DPoint(), Na3DPoint());
        }
    }
    rt->buildAcceleration(R.offsetX, W - R.offsetX, R.offsetY, H - R.offsetY, projection,
                          depthScale, -nearDepth, R.cornerRays, W + 2 * NaEpsilon,
                          H + 2 * NaEpsilon, !s.depthOfField);
    const RenderLights pluginLights(*rt);
    NaPluginHostState::setLightSource(&pluginLights);

    const unsigned T = unsigned(std::max(1, s.threadNum));

    // Photon pre-pass: each photon draws from a sequence of its own number (the same picture
    // whatever the threads); the progress count is shared by every thread, which adds its
    // photons in batches.
    auto photonPass = [&](unsigned count, bool caustic) {
        m_photonsTotal = count;
        m_photonsDone = 0;
        NaRayTrace::PhotonPassHooks hooks;
        hooks.onThread = [&](unsigned, const std::function<void()>& work) {
            const LiveThread live;
            work();
        };
        hooks.beforePhoton = [&](unsigned i) {
            if (m_abort.load(std::memory_order_relaxed)) return false;
            if (i % 100 == 0) passGate();
            return true;
        };
        hooks.traced = [&](unsigned n) { m_photonsDone.fetch_add(n, std::memory_order_relaxed); };
        rt->tracePhotonPass(count, caustic, T, hooks);
    };
    if (s.globalIllumination && !s.oneLevelDistribution) {
        m_photonPassRunning = true;
        const unsigned N = rt->preparePhotonMaps();
        if (N > 0) {
            photonPass(N, false);
            if (!m_abort && rt->causticPhotonMap && causticPrecisionValue(s) > 1) {
                const unsigned M = rt->prepareCausticPass(true);
                if (M > 0 && T > 1) {
                    // The global map is complete: it is balanced and its estimates are made
                    // while the caustic pass runs, whose threads leave the processors free
                    // that the balancing's first splits cannot use.
                    NaRunBeside(
                        [&] {
                            const LiveThread live;
                            rt->finishGlobalPhotonMap(T, &m_abort);
                        },
                        [&] {
                            photonPass(M, true);
                            // The caustic map's own balancing and estimates follow its pass at
                            // once, on the processors the global map's work leaves idle.
                            if (!m_abort) rt->finishCausticPhotonMap(T, &m_abort);
                        });
                } else if (M > 0) {
                    photonPass(M, true);
                }
            }
            if (!m_abort) rt->balancePhotonMaps(T);
        }
    } else if (s.oneLevelDistribution && s.caustics) {
        m_photonPassRunning = true;
        if (rt->preparePhotonMaps() > 0) {
            const unsigned M = rt->prepareCausticPass(false);
            if (M > 0) photonPass(M, true);
            if (!m_abort) rt->balancePhotonMaps(T);
        }
    }
    m_photonPassRunning = false;

    // The edit view's background image, placed over the image as it covers the edit view.
    if (doc->m_backgroundImage && doc->m_backgroundImage->width > 0 &&
        doc->m_backgroundImage->height > 0) {
        const double BW = doc->m_backgroundImage->width;
        const double BH = doc->m_backgroundImage->height;
        double ox = 0, oy = 0;
        if (!R.view.backgroundFitToWindow) {
            const double t = std::min(W / BW, H / BH);
            if (H / BH < W / BW)
                ox = (W - BW * t) / 2;
            else
                oy = (H - BH * t) / 2;
        }
        R.backgroundImage = doc->m_backgroundImage;
        R.bgLeft = (ox - R.offsetX) / scale;
        R.bgTop = (oy - R.offsetY) / scale;
        R.bgWidth = (W - 2 * ox) / scale;
        R.bgHeight = (H - 2 * oy) / scale;
    }

    const int firstStep = progressiveStep(rect.x0, rect.y0, rect.x1, rect.y1);

    // Depth of field: the lens grid, all of whose rays of a pixel meet at the target's distance.
    if (s.depthOfField) {
        const int L = std::max(2, s.depthOfFieldLevel);
        R.lensLevel = L;
        int mx = 0, my = 0;
        if (rW > rH)
            mx = int((W - m_width * rH) * 0.5);
        else
            my = int((H - m_height * rW) * 0.5);
        Na3DSegment S[4];
        camera.screenToRay(S[0], mx, my);
        camera.screenToRay(S[1], W - mx, my);
        camera.screenToRay(S[2], mx, H - my);
        camera.screenToRay(S[3], W - mx, H - my);
        Na3DPoint C(0, 0, 0), meanDir(0, 0, 0);
        for (auto& r : S) {
            C = C + r.getPoint0() * 0.25;
            meanDir = meanDir + (r.getPoint1() - r.getPoint0()) * 0.25;
        }
        Na3DPoint target;
        double radius = 0;
        camera.getTarget(target, radius, true);
        // The focus distance; a target at the lens itself focuses as near as a double tells.
        const double D =
            std::max((target - C).length(), naRoundingAllowance(naLargestCoordinate(C), 4));
        const double k = meanDir.length() / D;
        Na3DPoint Av = R.cornerRays[0].getPoint0() - R.cornerRays[2].getPoint0();
        Na3DPoint Ah = R.cornerRays[3].getPoint0() - R.cornerRays[2].getPoint0();
        Av.setLength(D * s.depthOfFieldStrength * 0.05);
        Ah.setLength(D * s.depthOfFieldStrength * 0.05);
        const Na3DPoint Bv = Av * (1 - k), Bh = Ah * (1 - k);
        R.lensNear.resize(size_t(L * L));
        R.lensFar.resize(size_t(L * L));
        for (int i = 0; i < L; ++i)
            for (int j = 0; j < L; ++j) {
                const double a = double(i) / (L - 1) - 0.5, b = double(j) / (L - 1) - 0.5;
                R.lensNear[size_t(i * L + j)] = Av * a + Ah * b;
                R.lensFar[size_t(i * L + j)] = Bv * a + Bh * b;
            }
    }

    // The rendering pass, in progressive steps.
    int totalRows = rect.y1 - rect.y0;
    if (R.antialias) {
        if (R.gridCells > 0) totalRows *= 2;
        R.x0 = rect.x0;
        R.x1 = rect.x1;
        R.y0 = rect.y0;
        R.y1 = rect.y1;
    } else {
        R.x0 = rect.x0;
        R.x1 = rect.x1 - 1;
        R.y0 = rect.y0;
        R.y1 = rect.y1 - 1;
        for (int x = R.x0; x <= R.x1; ++x) R.columnScreenX.push_back(R.screenX(x + 0.4));
    }
    m_totalRows = totalRows;
    if (!m_abort) {
        // The image rows a job spans with one thread (the most), and those of the cells the
        // jobs' costs are kept by: with more threads, eight cells' rows or more for each.
        int bandHeight = Render::kMaxBandRows;
        while (bandHeight > 1 && T > 1 && (R.y1 - R.y0 + 1) / bandHeight < 8 * int(T))
            bandHeight /= 2;
        R.unitRows = bandHeight;
        // With one thread the jobs are rendered here as they are made: a single worker would only
        // take them one by one while this thread waits. With more, every job of every step is
        // queued before the workers start, so that no worker waits for this thread (which would
        // have to share the processors with them).
        std::vector<Render::LineJob*> jobs;
        // The irradiance cache's stretches: about as many as a row of the last step is cut into
        // with several threads, and as many with one.
        R.cacheSegments = std::clamp((R.x1 - R.x0 + 1) / 32, 1, 8);
        int step = firstStep, psx = rect.x1 - rect.x0, psy = rect.y1 - rect.y0;
        for (int pass = 0;; ++pass) {
            {
                std::lock_guard<std::mutex> lock(m_stepsMutex);
                m_passSteps.push_back(step);
            }
            R.openPass(pass, step);
            // A job holds whole groups of the cache's rows: with one thread, bands of up to
            // kMaxBandRows rows. With more, every step waits for the one before it (whose values
            // join the cache first), and the threads done with a step wait for the last of its
            // jobs: a job is one piece of the cache (a group of its rows in one stretch), and
            // every step, the coarse first ones too, has several for every thread.
            const int rows = T > 1 ? Render::cacheGroupRows(step)
                                   : std::max(Render::kCacheRows, bandHeight / step);
            const int pieces = T > 1 ? R.cacheSegments : 1;
            for (int y = R.y0; y <= R.y1; y += rows * step) {
                for (int piece = 0; piece < pieces; ++piece) {
                    // The step's columns in the stretch (none in a stretch narrower than the
                    // step: no job).
                    int xFrom = 0, xTo = -1;
                    if (pieces > 1) {
                        const int first = R.segmentStart(piece), end = R.segmentStart(piece + 1);
                        xFrom = R.x0 + (first - R.x0 + step - 1) / step * step;
                        xTo = R.x0 + (end - 1 - R.x0) / step * step;
                        if (xTo < xFrom) continue;
                    }
                    Render::LineJob* job =
                        R.makeJob(y, step, psx, psy, pass == 0, rows, pass, xFrom, xTo);
                    if (T == 1) {
                        R.renderLine(*job);
                        delete job;
                    } else {
                        jobs.push_back(job);
                    }
                }
            }
            R.closePass(pass);
            passGate();
            if (m_abort || step == 1) break;
            psx = psy = step;
            step = std::max(1, step / 2);
        }
        if (T > 1) {
            R.queued = std::move(jobs);
            std::vector<std::thread> pool = startWorkers(T, [&R] {
                NaClearUpperVectorState();
                R.renderLineWorker();
            });
            // Without a worker (the system refused every thread) this thread renders the jobs.
            if (pool.empty()) R.renderLineWorker();
            for (std::thread& t : pool) t.join();
        }
    }

    // The anti-aliasing pass.
    if (!m_abort && R.gridCells > 0) {
        R.openAntialiasPass();
        // This thread takes the rows itself when the system refuses every worker.
        std::vector<std::thread> pool = startWorkers(T, [&R] {
            NaClearUpperVectorState();
            R.antialiasLineWorker();
        });
        if (pool.empty()) R.antialiasLineWorker();
        for (std::thread& t : pool) t.join();
    } else if (!m_abort && R.antialias) {
        R.settleBuffersFromSamples();
    }

    // Clean-up: everything the render made goes; the image and its buffers stay.
    NaPluginHostState::setLightSource(nullptr);
    const std::vector<NaRTObject*> traced = rt->takeParts();
    rt.reset();
    background.reset();
    for (NaRTObject* p : traced) delete p;
    for (NaRTObject* p : parts) delete p;
    for (NaRTLight* l : lights) delete l;
    if (host)
        forEachEffect(doc->m_materials, [host](const NaBqmManager& e) { host->callCleanUp(e); });
    Na3DVRTMaterial::detachAll(doc->m_materials);
    for (const NaBqdManager& b : s.backgroundEffects.effects) b.callCleanUp();
    releaseBlockScenes(doc->m_parts);
}

// Light sampling and shadow segments: every light of the scene sampled at a point (extended
// lights on a grid of sample points refined where the light changes across a cell), and the
// segment toward a light followed through the 3D grid, filtered by semi-transparent surfaces
// and blocked by opaque (or, with caustics, refracting) ones.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "foundation/NaRayIntersect.h"
#include "render/NaRTLight.h"
#include "render/NaRTObject.h"
#include "render/NaRayTrace.h"
#include "render/NaRayStart.h"
#include "render/NaRayTraceScratch.h"
#include "render/NaRayTraceWalk.h"
#include "render/NaShadowCasterBounds.h"

namespace {

// One counted crossing of a shadow segment.
struct Crossing {
    const NaRTObject* part;
    Na3DPoint shadingNormal;
    Na3DPoint geometricNormal;
    double t;
};

NaRayTraceScratch::Stack<std::vector<Crossing>>& crossingLists() {
    thread_local NaRayTraceScratch::Stack<std::vector<Crossing>> stack;
    return stack;
}

// The colours of an extended light's samples at one point.
NaRayTraceScratch::Stack<std::vector<double>>& sampleColorLists() {
    thread_local NaRayTraceScratch::Stack<std::vector<double>> stack;
    return stack;
}

void toFloats(float* out, const double* in) {
    for (int k = 0; k < 3; ++k) out[k] = float(in[k]);
}

}  // namespace

// The samples an extended light's cells are refined with at one point, kept by their place on
// the finest lattice the refinement reaches (2^levels steps a cell): neighbouring cells, and the
// quarters of one cell, share the samples on their common edges, whose points are worked out
// alike to the bit (each edge's middle is its first end plus its second, halved), so a sample
// taken once is found again instead of being traced a second time.
struct NaLightCellMemo {
    struct Entry {
        uint32_t generation;
        Na3DPoint point;
        double color[3];
    };
    std::vector<Entry> entries;
    uint32_t generation = 0;
    int columns = 0;
};

static NaRayTraceScratch::Stack<NaLightCellMemo>& lightCellMemos() {
    thread_local NaRayTraceScratch::Stack<NaLightCellMemo> stack;
    return stack;
}

// The colour of one sample point of an extended light as seen from `point`, with its shadow
// (`candidates`: the parts the segment toward it may meet when known; none leaves the colour
// as it is).
static void sampleExtendedPoint(const NaRayTrace& rt, double* color, const NaRTLight* light,
                                const Na3DPoint& sample, int sampleCount, const Na3DPoint& point,
                                const Na3DPoint& shadowFrom, NaShadowCandidates* candidates) {
    float lc[3];
    double intensity = 0;
    if (!light->getIllumination(lc, intensity, point, sample, sampleCount)) {
        color[0] = color[1] = color[2] = 0;
        return;
    }
    for (int k = 0; k < 3; ++k) color[k] = lc[k] * intensity;
    if (candidates && candidates->count == 0) return;
    if ((rt.globalIllumination || rt.shadowsOn) && light->castsShadows()) {
        const Na3DPoint w = sample - shadowFrom;
        const Na3DPoint A = w.normalized();
        float before[3];
        toFloats(before, color);
        double transmission[3];
        if (!rt.traceShadowRay(transmission, shadowFrom + w * 0.0005, w * 0.9995, A, before, false,
                               candidates)) {
            color[0] = color[1] = color[2] = 0;
            return;
        }
        for (int k = 0; k < 3; ++k) color[k] *= transmission[k];
    }
}

// One cell of an extended light's samples as seen from `point` (corners 0 top left, 1 top right,
// 2 bottom left, 3 bottom right), refined into quarters while its corners disagree. With a memo,
// the cell's top-left corner is at (row, column) of the memo's lattice and its side `span` steps
// long; `candidates`: the parts a segment toward a sample of the cell may meet, when known.
struct NaLightCellWork {
    const NaRayTrace& rt;
    const NaRTLight* light;
    int sampleCount;
    const Na3DPoint& point;
    const Na3DPoint& shadowFrom;
    NaShadowCandidates* candidates;
    NaLightCellMemo* memo;
};

static void sampleCellPoint(const NaLightCellWork& work, double* color, const Na3DPoint& sample,
                            int row, int column) {
    if (!work.memo) {
        sampleExtendedPoint(work.rt, color, work.light, sample, work.sampleCount, work.point,
                            work.shadowFrom, work.candidates);
        return;
    }
    NaLightCellMemo::Entry& e =
        work.memo->entries[size_t(row) * size_t(work.memo->columns) + size_t(column)];
    // The same point to the bit (points of a shared edge are worked out alike).
    if (e.generation == work.memo->generation && e.point.x == sample.x && e.point.y == sample.y &&
        e.point.z == sample.z) {
        std::copy(e.color, e.color + 3, color);
        return;
    }
    sampleExtendedPoint(work.rt, color, work.light, sample, work.sampleCount, work.point,
                        work.shadowFrom, work.candidates);
    e.generation = work.memo->generation;
    e.point = sample;
    std::copy(color, color + 3, e.color);
}

// (The corners' colours and points are passed by their addresses: the quarters share them.)
static void refineLightCell(const NaLightCellWork& work, double* color, const double* const* cc,
                            const Na3DPoint* const* p, int level, int row, int column, int span) {
    double range = 0;
    for (int k = 0; k < 3; ++k) {
        double hi, lo;
        maxMin4(hi, lo, cc[0][k], cc[1][k], cc[2][k], cc[3][k]);
        range = std::max(range, hi - lo);
    }
    if (level <= work.rt.extendedLightLevels && range >= 0.003) {
        const Na3DPoint p01 = (*p[0] + *p[1]) * 0.5, p02 = (*p[0] + *p[2]) * 0.5;
        const Na3DPoint p13 = (*p[1] + *p[3]) * 0.5, p23 = (*p[2] + *p[3]) * 0.5;
        const Na3DPoint pc = (p02 + p13) * 0.5;
        const int h = span / 2;
        double c01[3], c02[3], c13[3], c23[3], cm[3];
        sampleCellPoint(work, c01, p01, row, column + h);
        sampleCellPoint(work, c02, p02, row + h, column);
        sampleCellPoint(work, c13, p13, row + h, column + span);
        sampleCellPoint(work, c23, p23, row + span, column + h);
        sampleCellPoint(work, cm, pc, row + h, column + h);
        const Na3DPoint* q[4][4] = {{p[0], &p01, &p02, &pc},
                                    {&p01, p[1], &pc, &p13},
                                    {&p02, &pc, p[2], &p23},
                                    {&pc, &p13, &p23, p[3]}};
        const double* qc[4][4] = {{cc[0], c01, c02, cm},
                                  {c01, cc[1], cm, c13},
                                  {c02, cm, cc[2], c23},
                                  {cm, c13, c23, cc[3]}};
        const int at[4][2] = {{row, column}, {row, column + h}, {row + h, column}, {row + h, column + h}};
        color[0] = color[1] = color[2] = 0;
        for (int i = 0; i < 4; ++i) {
            double sub[3];
            refineLightCell(work, sub, qc[i], q[i], level + 1, at[i][0], at[i][1], h);
            for (int k = 0; k < 3; ++k) color[k] += 0.25 * sub[k];
        }
        return;
    }
    for (int k = 0; k < 3; ++k) color[k] = 0.25 * (cc[0][k] + cc[1][k] + cc[2][k] + cc[3][k]);
}

// The part that last blocked a segment toward each light (by the light's place in the list) on
// this thread: the segments from the next point are likely blocked by it too, and ask it first.
static std::vector<int>& lastBlockers() {
    thread_local std::vector<int> blockers;
    return blockers;
}

void NaRayTrace::sampleLights(NaRTLightLists& lists, const Na3DPoint& point,
                              const ShadowStart& shadowStart) const {
    const Na3DPoint& shadowFrom = shadowStart.from;
    const bool shadowTest = globalIllumination || shadowsOn;
    size_t lightNumber = 0;
    for (const NaRTLight* light : lights) {
        const size_t lightIndex = lightNumber++;
        bool positional = false;
        Na3DPoint w;
        if (!light->getLightVector(positional, w, point)) continue;
        if (light->isExtended()) {
            NaRayTraceScratch::Scoped<std::vector<Na3DPoint>> points(
                NaRayTraceScratch::pointLists());
            points->clear();
            int K = 0;
            light->getSamplePoints(*points, K, point);
            const int N = int(points->size());
            if (N > 1) {
                if (K < 1) continue;
                const int L = N / K;
                if (K < 2 || L < 2) continue;  // a single row or column has no cells
                // When no part reaches into the frustum from the point to the light, no
                // segment toward a sample (a corner of the grid or a point between) is traced;
                // when a few do, a segment asks only them.
                const Na3DPoint whole[4] = {(*points)[0], (*points)[size_t(L - 1)],
                                            (*points)[size_t(K * L - 1)],
                                            (*points)[size_t((K - 1) * L)]};
                NaShadowCandidates candidates;
                if (shadowTest && light->castsShadows())
                    shadowCasterParts(shadowFrom, whole, candidates);
                std::vector<int>& blockers = lastBlockers();
                if (blockers.size() <= lightIndex) blockers.resize(lightIndex + 1, -1);
                candidates.lastBlocker = &blockers[lightIndex];
                if (candidates.stopping)
                    for (int i = 1; i < candidates.count; ++i)
                        if (candidates.parts[i] == blockers[lightIndex]) {
                            std::swap(candidates.parts[0], candidates.parts[i]);
                            break;
                        }
                // The samples, row by row (K x L of them; samples beyond K x L are not used).
                NaRayTraceScratch::Scoped<std::vector<double>> colorList(sampleColorLists());
                std::vector<double>& colors = *colorList;
                colors.assign(size_t(K) * size_t(L) * 3, 0.0);
                for (int i = 0; i < K * L; ++i)
                    sampleExtendedPoint(*this, &colors[size_t(i) * 3], light, (*points)[size_t(i)],
                                        N, point, shadowFrom, &candidates);
                // The refinement's samples, kept while the lattice they lie on stays small.
                NaRayTraceScratch::Scoped<NaLightCellMemo> memo(lightCellMemos());
                const int levels = std::max(0, extendedLightLevels);
                const int span = levels <= 6 ? 1 << levels : 0;
                const long long rows = (K - 1) * (long long)span + 1,
                                columns = (L - 1) * (long long)span + 1;
                const bool keep = span > 0 && rows * columns <= 16384;
                if (keep) {
                    memo->columns = int(columns);
                    if (memo->entries.size() < size_t(rows * columns))
                        memo->entries.resize(size_t(rows * columns), NaLightCellMemo::Entry{});
                    if (++memo->generation == 0) {
                        // A fresh count: no entry may look current.
                        for (auto& e : memo->entries) e.generation = 0;
                        memo->generation = 1;
                    }
                }
                const size_t first = lists.size();
                for (int r = 1; r < K; ++r)
                    for (int c = 1; c < L; ++c) {
                        const int idx[4] = {(r - 1) * L + c - 1, (r - 1) * L + c, r * L + c - 1,
                                            r * L + c};
                        const double* corners[4];
                        const Na3DPoint* cp[4];
                        for (int q = 0; q < 4; ++q) {
                            cp[q] = &(*points)[size_t(idx[q])];
                            corners[q] = &colors[size_t(idx[q]) * 3];
                        }
                        const NaLightCellWork work{*this,
                                                   light,
                                                   N,
                                                   point,
                                                   shadowFrom,
                                                   &candidates,
                                                   keep ? &*memo : nullptr};
                        double cell[3];
                        refineLightCell(work, cell, corners, cp, 1, (r - 1) * span, (c - 1) * span,
                                        span);
                        const Na3DPoint v = (*cp[0] + *cp[1] + *cp[2] + *cp[3]) * 0.25 - point;
                        float fc[3];
                        toFloats(fc, cell);
                        lists.push(v, v.normalized(), fc, false);
                    }
                // The (K - 1)(L - 1) cells together carry the power of all K x L samples.
                const float scale = float((double(K) / (K - 1)) * (double(L) / (L - 1)));
                for (size_t i = first; i < lists.size(); ++i)
                    for (float& c : lists.colors[i].c) c *= scale;
                continue;
            }
            if (N < 1) continue;
        }
        // A single light (or an extended light of one sample point).
        float lc[3];
        double intensity = 0;
        if (!light->getIllumination(lc, intensity, point, point, 1)) continue;
        const Na3DPoint A = w.normalized();
        double color[3];
        for (int k = 0; k < 3; ++k) color[k] = lc[k] * intensity;
        if (shadowTest && light->castsShadows()) {
            float before[3];
            toFloats(before, color);
            double transmission[3];
            // The segment from the shadow's own start: a positional light's is to the light
            // and starts a small share of the way along; a parallel light's crosses the scene
            // and starts off the surface by the hit's own rounding.
            bool passed;
            if (positional) {
                const bool moved =
                    shadowFrom.x != point.x || shadowFrom.y != point.y || shadowFrom.z != point.z;
                const Na3DPoint s = moved ? w + (point - shadowFrom) : w;
                passed = traceShadowRay(transmission, shadowFrom + s * 0.0005, s * 0.9995, A,
                                        before, false);
            } else {
                const double rounding =
                    std::max({na_ray_start::hitRounding(point, shadowStart.rayOrigin),
                              na_ray_start::hitRounding(shadowFrom, shadowFrom),
                              shadowStart.rounding});
                passed = traceShadowRay(
                    transmission,
                    na_ray_start::leaving(shadowFrom, rounding, shadowStart.normal, w), w, A,
                    before, true);
            }
            if (!passed) continue;
            for (int k = 0; k < 3; ++k) color[k] *= transmission[k];
        }
        if (color[0] > 0.00005 || color[1] > 0.00005 || color[2] > 0.00005) {
            float fc[3];
            toFloats(fc, color);
            lists.push(w, A, fc, positional);
        }
    }
}

void NaRayTrace::shadowCasterParts(const Na3DPoint& point, const Na3DPoint* corners,
                                   NaShadowCandidates& candidates) const {
    candidates.count = -1;
    candidates.stopping = false;
    // Worth it where a segment's own test looks at every part: a scene of few parts.
    if (!grid || !grid->fewParts()) return;
    std::call_once(m_shadowCastersMade, [&] {
        const bool causticMode = (globalIllumination || oneLevelDistribution) && causticsOn;
        std::vector<bool> stopping(parts.size());
        for (size_t i = 0; i < parts.size(); ++i)
            stopping[i] =
                NaShadowCasterBounds::stopsLight(parts[i], causticMode, transparentShadows);
        m_shadowCasters = std::make_unique<NaShadowCasterBounds>(parts, std::move(stopping));
    });
    // The segments start this far along toward their samples (see sampleExtendedPoint).
    m_shadowCasters->frustumParts(point, corners, 0.0005, candidates);
}

void NaRayTrace::sampleExtendedLightCell(double* color, const double (*cc)[3], const Na3DPoint* p,
                                         const NaRTLight* light, int sampleCount,
                                         const Na3DPoint& point, int level) const {
    const NaLightCellWork work{*this, light, sampleCount, point, point, nullptr, nullptr};
    const double* corners[4] = {cc[0], cc[1], cc[2], cc[3]};
    const Na3DPoint* points[4] = {&p[0], &p[1], &p[2], &p[3]};
    refineLightCell(work, color, corners, points, level, 0, 0, 0);
}

bool NaRayTrace::traceShadowRay(double* transmission, const Na3DPoint& origin,
                                const Na3DPoint& segmentIn, const Na3DPoint& lightDirection,
                                const float* lightColor, bool lightFlag,
                                NaShadowCandidates* candidates) const {
    transmission[0] = transmission[1] = transmission[2] = 1.0;
    // 1. A parallel light's segment crosses the whole scene.
    Na3DPoint start = origin;
    Na3DPoint segment = segmentIn;
    if (lightFlag) segment.setLength(std::sqrt(sceneDiagonal2));
    // 2. The clip plane: a segment wholly hidden meets nothing.
    if (!clipSegment(start, segment)) return true;
    // 3..5. The walk.
    const bool causticMode = (globalIllumination || oneLevelDistribution) && causticsOn;
    const unsigned char angleSwitch = angleTransmissionOn ? 1 : 0;
    const unsigned char flag = lightFlag ? 1 : 0;
    // Whether a counted crossing that leaves T of the light, at refractive index n, blocks it.
    auto blocks = [&](const double* T, double n) {
        const bool allDark = T[0] < 0.005 && T[1] < 0.005 && T[2] < 0.005;
        const bool anyDim = T[0] < 0.995 || T[1] < 0.995 || T[2] < 0.995;
        if (causticMode) return n < 1.000001 ? allDark : (anyDim || n > 1.000001);
        if (transparentShadows) return allDark;
        return anyDim || n > 1.000001;
    };
    // Known candidates (no other part can meet the segment) that each stop the light wherever
    // crossed: they are asked in any order (the one that blocked the previous segment of the
    // bundle first, a triangle whose bounds the segment passes by not at all), and the first
    // crossing, which would be the first counted, ends the test.
    if (candidates && candidates->count > 0 && candidates->stopping) {
        NaShadowCandidates& c = *candidates;
        // (The first, most often the blocker, is asked straight away.)
        std::optional<NaShadowCasterBounds::Segment> bundled;
        bool unsure = false;
        for (int i = 0; i < c.count && !unsure; ++i) {
            if (i > 0 && c.bounds) {
                if (!bundled) bundled.emplace(start, segment);
                if (!c.bounds->mayMeet(c.parts[i], *bundled)) continue;
            }
            const NaRTObject* p = parts[size_t(c.parts[i])];
            if (!p->castsShadows()) continue;
            double copy[3] = {1.0, 1.0, 1.0}, t = 0, n = 1.0;
            Na3DPoint sn, gn;
            if (!p->intersectShadowRay(copy, t, sn, gn, n, start, segment, lightDirection,
                                       lightColor, flag, angleSwitch, &angleTransmissionFactor))
                continue;
            if (!(t <= 1.0) || (p->isSolid() && t < 0)) continue;
            if (!blocks(copy, n)) {
                // A crossing that lets light through after all: the walk takes the crossings
                // in its order.
                unsure = true;
                break;
            }
            std::copy(copy, copy + 3, transmission);
            std::swap(c.parts[0], c.parts[i]);
            if (c.lastBlocker) *c.lastBlocker = c.parts[0];
            return false;
        }
        if (!unsure) return true;
    }
    NaRayTraceScratch::Scoped<std::vector<Crossing>> crossings(crossingLists());
    crossings->clear();
    double lastT = std::numeric_limits<double>::infinity();
    bool blocked = false;
    auto counts = [&](const NaRTObject* p, const double* filtered, double t, double n,
                      const Na3DPoint& sn, const Na3DPoint& gn) {
        // A crossing within 0.0005 of the last recorded one (a shared edge, a coincident
        // surface) is the same crossing.
        if (!(std::fabs(t - lastT) >= 0.0005)) return;
        for (int k = 0; k < 3; ++k) transmission[k] = filtered[k];
        blocked = blocks(transmission, n);
        if (blocked) return;
        crossings->push_back(Crossing{p, sn, gn, t});
        lastT = t;
    };
    auto visit = [&](const NaRTObject* p, bool, Na3DGridInt::RayContext*,
                     const double* lastCorner) {
        // A triangle of the tree (lastCorner) may have answered both questions at the build.
        const bool surface = lastCorner && treeSurfacesCastShadows;
        if (!surface && !p->castsShadows()) return true;
        Na3DPoint sn, gn;
        double n = 1.0;
        if (!surface && p->isSolid()) {
            double t = 0;
            for (;;) {
                double copy[3] = {transmission[0], transmission[1], transmission[2]};
                const double from = t;
                if (!p->intersectShadowRay(copy, t, sn, gn, n, start, segment, lightDirection,
                                           lightColor, flag, angleSwitch, &angleTransmissionFactor))
                    break;
                if (!(t <= 1.0) || t < from) break;
                counts(p, copy, t, n, sn, gn);
                if (blocked) return false;
                t += 0.00005;
            }
        } else {
            double copy[3] = {transmission[0], transmission[1], transmission[2]};
            double t = 0;
            const bool crossed =
                lastCorner ? p->intersectShadowTriangle(lastCorner, copy, t, sn, gn, n, start,
                                                        segment, lightDirection, lightColor, flag,
                                                        angleSwitch, &angleTransmissionFactor)
                           : p->intersectShadowRay(copy, t, sn, gn, n, start, segment,
                                                   lightDirection, lightColor, flag, angleSwitch,
                                                   &angleTransmissionFactor);
            if (crossed && t <= 1.0) {
                counts(p, copy, t, n, sn, gn);
                if (blocked) return false;
            }
        }
        return true;
    };
    // A single known candidate (no other part can meet the segment) is simply visited.
    bool visited = false;
    if (candidates && candidates->count == 1) {
        visit(parts[size_t(candidates->parts[0])], true, nullptr, nullptr);
        visited = true;
    }
    if (!visited) {
        // A scene of few parts: a segment that meets at most one part needs no walk (the order
        // the walk would report several in matters to the transmission; one alone is simply
        // visited).
        int few[Na3DGridInt::kFewParts];
        int fewCount = -2;
        if (grid && grid->fewParts()) {
            NaRayTraceScratch::Scoped<Na3DGridInt::RayContext> context(
                NaRayTraceScratch::walks());
            fewCount = grid->metParts(*context, start, segment, few);
        }
        bool met = fewCount != -1;
        if (fewCount == 1)
            visit(parts[size_t(few[0])], true, nullptr, nullptr);
        else if (fewCount != 0 && fewCount != -1)
            met = walkGrid(start, segment, visit);
        if (!met) return true;
    }
    if (blocked) return false;

    // 6. Volume shadows only when a crossed part has one.
    bool anyVolume = false;
    for (const Crossing& c : *crossings) anyVolume = anyVolume || c.part->hasVolumeShadow();
    if (!anyVolume) return true;

    // 7. From the light toward the point: absorption along each stretch inside a volume.
    double a[3] = {1 - transmission[0], 1 - transmission[1], 1 - transmission[2]};
    const Na3DPoint e = -lightDirection;
    std::vector<Crossing> order(crossings->begin(), crossings->end());
    std::stable_sort(order.begin(), order.end(),
                     [](const Crossing& x, const Crossing& y) { return x.t > y.t; });
    NaRTInsideList inside;
    Na3DPoint prev = start + segment;
    unsigned char flagValue = flag;
    bool changed = false;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && order[i].t == order[i - 1].t) continue;
        const Crossing& U = order[i];
        const Na3DPoint u = start + segment * U.t;
        const Na3DViewMaterial* own = U.part->getMaterial();
        if (!inside.empty()) {
            NaRTInsideList next;
            bool sameListed = false;
            for (const NaRTObject* q : inside) {
                bool qChanged = false;
                q->applyVolumeShadow(a, qChanged, U.part, u, U.shadingNormal, U.geometricNormal,
                                     lightColor, prev, e, flagValue);
                changed = changed || qChanged;
                if (q->getMaterial() == own) sameListed = true;
                if (qChanged) next.push_back(q);
            }
            inside.swap(next);
            if (!sameListed && U.part->hasVolumeShadow()) {
                bool uChanged = false;
                U.part->applyVolumeShadow(a, uChanged, U.part, u, U.shadingNormal,
                                          U.geometricNormal, lightColor, prev, e, flagValue);
                if (uChanged) inside.push_back(U.part);
            }
        } else if (U.part->hasVolumeShadow()) {
            bool uChanged = false;
            U.part->applyVolumeShadow(a, uChanged, U.part, u, U.shadingNormal, U.geometricNormal,
                                      lightColor, prev, e, flagValue);
            if (uChanged) inside.push_back(U.part);
        }
        prev = u;
        flagValue = 0;
    }
    for (const NaRTObject* q : inside) {
        bool qChanged = false;
        q->applyVolumeShadow(a, qChanged, nullptr, origin, Na3DPoint(), Na3DPoint(), lightColor,
                             prev, e, flagValue);
    }
    // 8. Blocked when the volumes absorb nearly everything.
    if (a[0] > 0.999 && a[1] > 0.999 && a[2] > 0.999) return false;
    for (int k = 0; k < 3; ++k) transmission[k] = 1 - a[k];
    return true;
}

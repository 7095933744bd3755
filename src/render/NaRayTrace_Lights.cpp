// Light sampling and shadow segments: every light of the scene sampled at a point (extended
// lights on a grid of sample points refined where the light changes across a cell), and the
// segment toward a light followed through the 3D grid, filtered by semi-transparent surfaces
// and blocked by opaque (or, with caustics, refracting) ones.
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/NaRayIntersect.h"
#include "render/NaRTLight.h"
#include "render/NaRTObject.h"
#include "render/NaRayTrace.h"
#include "render/NaRayTraceScratch.h"
#include "render/NaRayTraceWalk.h"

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

void toFloats(float* out, const double* in) {
    for (int k = 0; k < 3; ++k) out[k] = float(in[k]);
}

}  // namespace

// The colour of one sample point of an extended light as seen from `point`, with its shadow.
static void sampleExtendedPoint(const NaRayTrace& rt, double* color, const NaRTLight* light,
                                const Na3DPoint& sample, int sampleCount, const Na3DPoint& point) {
    const Na3DPoint w = sample - point;
    const Na3DPoint A = w.normalized();
    float lc[3];
    double intensity = 0;
    if (!light->getIllumination(lc, intensity, point, sample, sampleCount)) {
        color[0] = color[1] = color[2] = 0;
        return;
    }
    for (int k = 0; k < 3; ++k) color[k] = lc[k] * intensity;
    if ((rt.globalIllumination || rt.shadowsOn) && light->castsShadows()) {
        float before[3];
        toFloats(before, color);
        double transmission[3];
        if (!rt.traceShadowRay(transmission, point + w * 0.0005, w * 0.9995, A, before, false)) {
            color[0] = color[1] = color[2] = 0;
            return;
        }
        for (int k = 0; k < 3; ++k) color[k] *= transmission[k];
    }
}

void NaRayTrace::sampleLights(NaRTLightLists& lists, const Na3DPoint& point) const {
    const bool shadowTest = globalIllumination || shadowsOn;
    for (const NaRTLight* light : lights) {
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
                // The samples, row by row (K x L of them; samples beyond K x L are not used).
                std::vector<double> colors(size_t(K) * size_t(L) * 3);
                for (int i = 0; i < K * L; ++i)
                    sampleExtendedPoint(*this, &colors[size_t(i) * 3], light, (*points)[size_t(i)],
                                        N, point);
                const size_t first = lists.size();
                for (int r = 1; r < K; ++r)
                    for (int c = 1; c < L; ++c) {
                        const int idx[4] = {(r - 1) * L + c - 1, (r - 1) * L + c, r * L + c - 1,
                                            r * L + c};
                        double corners[4][3];
                        Na3DPoint cp[4];
                        for (int q = 0; q < 4; ++q) {
                            cp[q] = (*points)[size_t(idx[q])];
                            for (int k = 0; k < 3; ++k)
                                corners[q][k] = colors[size_t(idx[q]) * 3 + size_t(k)];
                        }
                        double cell[3];
                        sampleExtendedLightCell(cell, corners, cp, light, N, point, 1);
                        const Na3DPoint v = (cp[0] + cp[1] + cp[2] + cp[3]) * 0.25 - point;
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
            const Na3DPoint start = point + w * 0.0005;
            const bool passed =
                positional ? traceShadowRay(transmission, start, w * 0.9995, A, before, false)
                           : traceShadowRay(transmission, start, w, A, before, true);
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

void NaRayTrace::sampleExtendedLightCell(double* color, const double (*cc)[3], const Na3DPoint* p,
                                         const NaRTLight* light, int sampleCount,
                                         const Na3DPoint& point, int level) const {
    double range = 0;
    for (int k = 0; k < 3; ++k) {
        double hi, lo;
        maxMin4(hi, lo, cc[0][k], cc[1][k], cc[2][k], cc[3][k]);
        range = std::max(range, hi - lo);
    }
    if (level <= extendedLightLevels && range >= 0.003) {
        const Na3DPoint p01 = (p[0] + p[1]) * 0.5, p02 = (p[0] + p[2]) * 0.5;
        const Na3DPoint p13 = (p[1] + p[3]) * 0.5, p23 = (p[2] + p[3]) * 0.5;
        const Na3DPoint pc = (p02 + p13) * 0.5;
        double c01[3], c02[3], c13[3], c23[3], cm[3];
        sampleExtendedPoint(*this, c01, light, p01, sampleCount, point);
        sampleExtendedPoint(*this, c02, light, p02, sampleCount, point);
        sampleExtendedPoint(*this, c13, light, p13, sampleCount, point);
        sampleExtendedPoint(*this, c23, light, p23, sampleCount, point);
        sampleExtendedPoint(*this, cm, light, pc, sampleCount, point);
        const Na3DPoint q[4][4] = {
            {p[0], p01, p02, pc}, {p01, p[1], pc, p13}, {p02, pc, p[2], p23}, {pc, p13, p23, p[3]}};
        const double* qc[4][4] = {{cc[0], c01, c02, cm},
                                  {c01, cc[1], cm, c13},
                                  {c02, cm, cc[2], c23},
                                  {cm, c13, c23, cc[3]}};
        color[0] = color[1] = color[2] = 0;
        for (int i = 0; i < 4; ++i) {
            double corners[4][3];
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 3; ++k) corners[j][k] = qc[i][j][k];
            double sub[3];
            sampleExtendedLightCell(sub, corners, q[i], light, sampleCount, point, level + 1);
            for (int k = 0; k < 3; ++k) color[k] += 0.25 * sub[k];
        }
        return;
    }
    for (int k = 0; k < 3; ++k) color[k] = 0.25 * (cc[0][k] + cc[1][k] + cc[2][k] + cc[3][k]);
}

bool NaRayTrace::traceShadowRay(double* transmission, const Na3DPoint& origin,
                                const Na3DPoint& segmentIn, const Na3DPoint& lightDirection,
                                const float* lightColor, bool lightFlag) const {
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
        const double* T = transmission;
        const bool allDark = T[0] < 0.005 && T[1] < 0.005 && T[2] < 0.005;
        const bool anyDim = T[0] < 0.995 || T[1] < 0.995 || T[2] < 0.995;
        if (causticMode)
            blocked = n < 1.000001 ? allDark : (anyDim || n > 1.000001);
        else if (transparentShadows)
            blocked = allDark;
        else
            blocked = anyDim || n > 1.000001;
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
    // A scene of few parts: a segment that meets at most one part needs no walk (the order the
    // walk would report several in matters to the transmission; one alone is simply visited).
    int few[Na3DGridInt::kFewParts];
    int fewCount = -2;
    if (grid && grid->fewParts()) {
        NaRayTraceScratch::Scoped<Na3DGridInt::RayContext> context(NaRayTraceScratch::walks());
        fewCount = grid->metParts(*context, start, segment, few);
    }
    bool met = fewCount != -1;
    if (fewCount == 1)
        visit(parts[size_t(few[0])], true, nullptr, nullptr);
    else if (fewCount != 0 && fewCount != -1)
        met = walkGrid(start, segment, visit);
    if (!met) return true;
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

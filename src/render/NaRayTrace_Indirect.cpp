// The light at a hit: the scene's lights with their shadows, indirect light (photon estimates,
// the irradiance cache of hemisphere gathers, or one level of distributed rays) as an extra
// light or as the ambient term, and the material's emission.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "foundation/NaConstants.h"
#include "render/NaIrradianceCacheIndex.h"
#include "render/NaPhotonMap.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTObject.h"
#include "render/NaRTSampleSequence.h"
#include "render/NaRayStart.h"
#include "render/NaRayTrace.h"
#include "render/NaRayTraceScratch.h"

namespace {

void toFloats(float* out, const Na3DPoint& p) {
    out[0] = float(p.x);
    out[1] = float(p.y);
    out[2] = float(p.z);
}

// The tags in the keys of the sequences of a new cache value and of a one-level gather.
constexpr uint64_t kGatherTag = 3, kDistributionTag = 4;

bool nearZero(const Na3DPoint& p, double limit) {
    return std::fabs(p.x) < limit && std::fabs(p.y) < limit && std::fabs(p.z) < limit;
}

// The m x m cosine-weighted directions about N in the frame (T1, T2), stratified in azimuth and
// elevation, each jittered by the next pair of the thread's sequence.
template <class Visit>
void forEachHemisphereDirection(unsigned m, double angleStep, const Na3DPoint& N,
                                const Na3DPoint& T1, const Na3DPoint& T2, Visit visit) {
    for (unsigned i = 1; i <= m; ++i)
        for (unsigned j = 1; j <= m; ++j) {
            float u[2];
            NaRTSampleSequence::next(u, 2);
            const double s = double(j) / m - double(u[0]) / m;
            const double sinTheta = std::sqrt(std::max(0.0, s));
            const double cosTheta = std::sqrt(std::max(0.0, 1.0 - s));
            const double phi = double(i - 1) * angleStep - double(u[1]) * angleStep;
            visit(T1 * (sinTheta * std::cos(phi)) + T2 * (sinTheta * std::sin(phi)) + N * cosTheta);
        }
}

// Puts the record numbers (distinct, non-negative) in ascending order, the order the records were
// stored in: a point lies in the boxes of a couple of hundred records, which a bit per record
// orders faster than a sort.
void inStoringOrder(std::vector<int>& ids) {
    if (ids.size() < 32) {
        std::sort(ids.begin(), ids.end());
        return;
    }
    thread_local std::vector<uint64_t> bits;
    size_t lo = SIZE_MAX, hi = 0;
    for (int id : ids) {
        const size_t w = size_t(id) >> 6;
        if (w >= bits.size()) bits.resize(std::max(w + 1, 2 * bits.size()), 0);
        bits[w] |= uint64_t(1) << (id & 63);
        lo = std::min(lo, w);
        hi = std::max(hi, w);
    }
    size_t at = 0;
    for (size_t w = lo; w <= hi; ++w) {
        uint64_t b = bits[w];
        bits[w] = 0;
        while (b) {
            ids[at++] = int((w << 6) | size_t(std::countr_zero(b)));
            b &= b - 1;
        }
    }
}

}  // namespace

void NaRayTrace::distributeIndirect(double* color, const Na3DPoint& hitPoint,
                                    const Na3DPoint& shadingNormal, const Na3DPoint& rayDirection,
                                    double rounding) const {
    const Na3DPoint& N = shadingNormal;
    Na3DPoint T1 = crossProduct(N, Na3DPoint(0, 0, 1));
    if (nearZero(T1, 1e-7))
        T1 = Na3DPoint(1, 0, 0);
    else
        T1.normalize();
    const Na3DPoint T2 = crossProduct(N, T1);
    // The rays leave over N, off the surface by the hit's own rounding.
    (void)rayDirection;
    const Na3DPoint o = na_ray_start::leaving(hitPoint, rounding, N, N);
    color[0] = color[1] = color[2] = 0;
    // The directions' jitter is the point's own.
    const NaRTSampleSequence::Scope sequence(
        NaRTSampleSequence::key(kDistributionTag, hitPoint, shadingNormal));
    forEachHemisphereDirection(std::max(1u, gatherDivisions), gatherAngleStep, N, T1, T2,
                               [&](const Na3DPoint& d) {
                                   double r, g, b;
                                   Na3DPoint h;
                                   NaRTInsideList inside;
                                   if (shade(r, g, b, h, inside, o, d, 1, 1.0, false)) {
                                       color[0] += r;
                                       color[1] += g;
                                       color[2] += b;
                                   }
                               });
    const double k = inverseGatherDivisions2 * indirectPower;
    for (int c = 0; c < 3; ++c) color[c] *= k;
    if (causticPhotonMap) {
        float E[3], fq[3], fn[3];
        toLocalFloats(fq, hitPoint);
        toFloats(fn, shadingNormal);
        causticPhotonMap->irradianceEstimate(E, fq, fn, bundleCount);
        for (int c = 0; c < 3; ++c) color[c] += E[c];
    }
}

struct NaRayTrace::LeftCacheRecord {
    NaIrradianceRecord record;
    float boxMax[3], boxMin[3];
    LeftCacheRecord* next;
};

void NaRayTrace::storeCacheRecord(const NaIrradianceRecord& record, const float* boxMax,
                                  const float* boxMin) const {
    // The count test, the append and the index entry are one step for the holder of the
    // storing turn; a record is complete before its index can be found.
    const int count = m_cacheCount.load(std::memory_order_relaxed);
    // The room was reserved when the render started: an append never moves the records
    // other threads are reading.
    if (size_t(count) >= std::min<size_t>(cacheSize, cacheRecords.capacity())) return;
    cacheRecords.push_back(record);
    try {
        cacheIndex->insert(boxMax, boxMin, count);
    } catch (const std::bad_alloc&) {
        // Without memory the value is used for this hit only.
        cacheRecords.pop_back();
        return;
    }
    m_cacheCount.store(count + 1, std::memory_order_release);
}

void NaRayTrace::endCacheStoringTurn() const {
    // The values left meanwhile are stored in the order they were left; once the turn is
    // given back, values left in the meantime would find it held and be stranded, so the
    // turn is taken again for them unless another thread took it (and will store them). The
    // turn, the list and these checks are sequentially consistent: a thread that leaves a
    // value and then finds the turn held comes before the holder's look at the list.
    for (;;) {
        LeftCacheRecord* left = m_cacheLeft.exchange(nullptr, std::memory_order_acq_rel);
        LeftCacheRecord* inOrder = nullptr;
        while (left) {
            LeftCacheRecord* next = left->next;
            left->next = inOrder;
            inOrder = left;
            left = next;
        }
        while (inOrder) {
            std::unique_ptr<LeftCacheRecord> r(inOrder);
            inOrder = r->next;
            storeCacheRecord(r->record, r->boxMax, r->boxMin);
        }
        m_cacheStoring.store(false, std::memory_order_seq_cst);
        if (!m_cacheLeft.load(std::memory_order_seq_cst)) return;
        if (m_cacheStoring.exchange(true, std::memory_order_seq_cst)) return;
    }
}

namespace {
thread_local NaRayTrace::CacheBatchScope* tl_cacheBatch = nullptr;
}  // namespace

NaRayTrace::CacheBatchScope::CacheBatchScope(const NaRayTrace& rt, CacheBatch& batch)
    : m_rt(rt), m_batch(batch), m_outer(tl_cacheBatch) {
    tl_cacheBatch = this;
}

NaRayTrace::CacheBatchScope::~CacheBatchScope() {
    tl_cacheBatch = m_outer;
}

NaRayTrace::CacheBatch* NaRayTrace::heldCacheBatch() const {
    const CacheBatchScope* scope = tl_cacheBatch;
    return scope && &scope->m_rt == this ? &scope->m_batch : nullptr;
}

void NaRayTrace::commitCacheBatch(CacheBatch& batch) {
    for (size_t i = 0; i < batch.records.size(); ++i)
        storeCacheRecord(batch.records[i], &batch.boxes[6 * i], &batch.boxes[6 * i + 3]);
    batch.records.clear();
    batch.boxes.clear();
}

void NaRayTrace::addCacheRecord(const NaIrradianceRecord& record, const float* boxMax,
                                const float* boxMin) const {
    if (CacheBatch* batch = heldCacheBatch()) {
        // The cache does not change while batches are held: the room left is the same for
        // every batch of a pass.
        const size_t stored = size_t(m_cacheCount.load(std::memory_order_acquire));
        const size_t room = std::min<size_t>(cacheSize, cacheRecords.capacity());
        if (stored + batch->records.size() >= room) return;
        batch->records.push_back(record);
        batch->boxes.insert(batch->boxes.end(), boxMax, boxMax + 3);
        batch->boxes.insert(batch->boxes.end(), boxMin, boxMin + 3);
        return;
    }
    // The memory the entry touches is asked for first, so that the turn is held for the
    // writes and not for the waits on memory.
    if (cacheIndex) cacheIndex->prefetchInsert(boxMax, boxMin);
    if (!m_cacheStoring.exchange(true, std::memory_order_seq_cst)) {
        storeCacheRecord(record, boxMax, boxMin);
        endCacheStoringTurn();
        return;
    }
    // Another thread is storing (a few microseconds, unless it was put off the processor):
    // the value is left to it rather than waited for.
    auto* left = new (std::nothrow) LeftCacheRecord{record, {}, {}, nullptr};
    if (!left) {
        // Without memory to leave it, the value waits for the turn.
        while (m_cacheStoring.exchange(true, std::memory_order_seq_cst)) std::this_thread::yield();
        storeCacheRecord(record, boxMax, boxMin);
        endCacheStoringTurn();
        return;
    }
    std::copy(boxMax, boxMax + 3, left->boxMax);
    std::copy(boxMin, boxMin + 3, left->boxMin);
    left->next = m_cacheLeft.load(std::memory_order_relaxed);
    while (!m_cacheLeft.compare_exchange_weak(left->next, left, std::memory_order_seq_cst,
                                              std::memory_order_relaxed)) {
    }
    // The holder may have given the turn back before the value was left.
    if (!m_cacheStoring.exchange(true, std::memory_order_seq_cst)) endCacheStoringTurn();
}

void NaRayTrace::lookUpIrradiance(float* E, const Na3DPoint& hitPoint,
                                  const Na3DPoint& shadingNormal, const Na3DPoint& surfaceNormal,
                                  const Na3DPoint& rayDirection, double rounding) const {
    E[0] = E[1] = E[2] = 0;
    // The point as the records keep theirs (see floatOrigin), in doubles and in floats.
    const Na3DPoint local = hitPoint - m_floatOrigin;
    const float p[3] = {float(local.x), float(local.y), float(local.z)};
    // 1. The records whose boxes hold the point, in the order they were stored (the index
    // gives them in no particular order; a fixed one keeps the sums below reproducible).
    thread_local std::vector<int> found;
    found.clear();
    if (cacheIndex && m_cacheCount.load(std::memory_order_acquire) > 0) {
        cacheIndex->query(p, found);
        inStoringOrder(found);
    }
    // 2, 3. Interpolation of the records that agree with the point and its normal (the
    // cache's, then those of the batch the thread holds, each in the order made); a record
    // made at the point itself is taken as it is. (The index finds only records near enough
    // to count, so that their number alone tells nothing.)
    const CacheBatch* batch = heldCacheBatch();
    if (!found.empty() || (batch && !batch->records.empty())) {
        double sum[3] = {0, 0, 0}, weights = 0;
        int accepted = 0;
        // The records found: the cache's by number, then the batch's whose box holds the point.
        const size_t fromCache = found.size();
        if (batch) {
            for (size_t i = 0; i < batch->records.size(); ++i) {
                const float* box = &batch->boxes[6 * i];
                if (box[3] <= p[0] && p[0] <= box[0] && box[4] <= p[1] && p[1] <= box[1] &&
                    box[5] <= p[2] && p[2] <= box[2])
                    found.push_back(int(i));
            }
        }
        for (size_t f = 0; f < found.size(); ++f) {
            const NaIrradianceRecord& r =
                f < fromCache ? cacheRecords[size_t(found[f])] : batch->records[size_t(found[f])];
            const Na3DPoint pos(r.position[0], r.position[1], r.position[2]);
            // Records whose boxes hold the point may still lie farther than their radius: the
            // squared distance tells most of them without the root and the division (with room
            // to spare for their rounding; the others take the test itself).
            const double d2 = (pos - local).squaredLength();
            const double R = r.radius;
            if (d2 > 1.0001 * (R * R)) continue;
            const double dist = std::sqrt(d2) / R;
            if (dist > 1) continue;
            const double d = r.normal[0] * surfaceNormal.x + r.normal[1] * surfaceNormal.y +
                             r.normal[2] * surfaceNormal.z;
            if (d < 0) continue;
            const double b = d > 0.99999 ? 0.0 : std::sqrt(1.0 - d);
            if (b + dist < 1e-6) {
                std::copy(r.irradiance, r.irradiance + 3, E);
                return;
            }
            const double w = 1.0 / (b + dist);
            if (!(w > cacheThreshold)) continue;
            ++accepted;
            weights += w;
            for (int k = 0; k < 3; ++k) sum[k] += w * r.irradiance[k];
        }
        if (accepted >= minCacheRecords) {
            for (int k = 0; k < 3; ++k) E[k] = float(sum[k] / weights);
            return;
        }
    }
    // 4. A new value from photon gather rays over the hemisphere, in a frame turned at random
    // (the turn and the directions' jitter are the point's own).
    const NaRTSampleSequence::Scope sequence(
        NaRTSampleSequence::key(kGatherTag, hitPoint, shadingNormal));
    const Na3DPoint& N = shadingNormal;
    Na3DPoint T1;
    for (;;) {
        float q[3];
        NaRTSampleSequence::next(q, 3);
        const Na3DPoint v(2.0 * q[0] - 1.0, 2.0 * q[1] - 1.0, 2.0 * q[2] - 1.0);
        if (v.squaredLength() > 1.0) continue;
        T1 = crossProduct(N, v);
        if (!nearZero(T1, NaEpsilon)) break;
    }
    T1.normalize();
    const Na3DPoint T2 = crossProduct(N, T1);
    // The gather rays leave over N, off the surface by the hit's own rounding.
    (void)rayDirection;
    const Na3DPoint o = na_ray_start::leaving(hitPoint, rounding, N, N);
    // The rays are traced together and their results added up in the order of their
    // directions.
    thread_local std::vector<Na3DPoint> directions, hits;
    thread_local std::vector<double> colors;
    thread_local std::vector<uint8_t> met;
    directions.clear();
    forEachHemisphereDirection(std::max(1u, gatherDivisions), gatherAngleStep, N, T1, T2,
                               [&](const Na3DPoint& d) { directions.push_back(d); });
    const size_t rays = directions.size();
    hits.resize(rays);
    colors.resize(3 * rays);
    met.resize(rays);
    traceGatherRays(colors.data(), hits.data(), met.data(), o, directions.data(), rays);
    double sum[3] = {0, 0, 0}, distances = 0;
    for (size_t i = 0; i < rays; ++i) {
        if (met[i]) {
            sum[0] += colors[3 * i];
            sum[1] += colors[3 * i + 1];
            sum[2] += colors[3 * i + 2];
            distances += (hits[i] - hitPoint).length();
        } else {
            distances += missDistance;
        }
    }
    const double k = inverseGatherDivisions2 * indirectPower;
    for (int c = 0; c < 3; ++c) E[c] = float(sum[c] * k);
    const double R = cacheRadiusFactor * distances;
    if (!(R > 0) || !std::isfinite(R)) return;
    // A record counts at a point only where its weight 1 / (b + dist), b >= 0, passes the
    // threshold: nearer than R / cacheThreshold. Its box in the index reaches that far, with
    // room for the rounding of floats, and not to R: a look-up then reads a small part of the
    // records it would otherwise pass over, and finds every one that counts.
    double reach = R;
    if (cacheThreshold > 1 && std::isfinite(cacheThreshold))
        reach = std::min(
            R, R * (1.001 / cacheThreshold) +
                   1e-6 * (std::fabs(local.x) + std::fabs(local.y) + std::fabs(local.z) + R));
    const float fr = float(reach);
    const float hi[3] = {p[0] + fr, p[1] + fr, p[2] + fr};
    const float lo[3] = {p[0] - fr, p[1] - fr, p[2] - fr};
    NaIrradianceRecord rec;
    rec.radius = float(R);
    toFloats(rec.normal, shadingNormal);
    std::copy(p, p + 3, rec.position);
    std::copy(E, E + 3, rec.irradiance);
    addCacheRecord(rec, hi, lo);
}

namespace {
thread_local NaRayTrace::PixelSamples* tl_pixelSamples = nullptr;
}  // namespace

NaRayTrace::PixelSamples::PixelSamples(const NaRayTrace& rt) : m_rt(rt), m_outer(tl_pixelSamples) {
    tl_pixelSamples = this;
}

NaRayTrace::PixelSamples::~PixelSamples() {
    tl_pixelSamples = m_outer;
}

const float* NaRayTrace::keptPixelIrradiance(const NaRTObject* part, const Na3DPoint& shadingNormal,
                                             const Na3DPoint& geometricNormal) const {
    const PixelSamples* samples = tl_pixelSamples;
    if (!samples || &samples->m_rt != this) return nullptr;
    for (int i = 0; i < samples->m_count; ++i) {
        const PixelSamples::Kept& k = samples->m_kept[i];
        if (k.part == part && k.shadingNormal == shadingNormal &&
            k.geometricNormal == geometricNormal)
            return k.irradiance;
    }
    return nullptr;
}

void NaRayTrace::keepPixelIrradiance(const NaRTObject* part, const Na3DPoint& shadingNormal,
                                     const Na3DPoint& geometricNormal,
                                     const float* irradiance) const {
    PixelSamples* samples = tl_pixelSamples;
    if (!samples || &samples->m_rt != this || samples->m_count == 4) return;
    PixelSamples::Kept& k = samples->m_kept[samples->m_count++];
    k.part = part;
    k.shadingNormal = shadingNormal;
    k.geometricNormal = geometricNormal;
    std::copy(irradiance, irradiance + 3, k.irradiance);
}

void NaRayTrace::directLight(double* color, const NaRTObject* part, const Na3DPoint& hitPoint,
                             const Na3DPoint& shadingNormal, const Na3DPoint& geometricNormal,
                             const Na3DPoint& origin, const Na3DPoint& direction,
                             const NaRTMaterial& material, NaRTExtraData* extra, double weight,
                             unsigned depth) const {
    float ambient[3] = {ambientColor[0], ambientColor[1], ambientColor[2]};
    NaRayTraceScratch::Scoped<NaRTLightLists> lists(NaRayTraceScratch::lightLists());
    lists->clear();
    bool sample = true;
    bool indirectAsAmbient = true;
    float fq[3];
    toLocalFloats(fq, hitPoint);
    // 2. Photon estimates in place of indirect light.
    if (globalIllumination && (weight < photonEstimateWeight || simpleCalculation)) {
        float E[3] = {0, 0, 0}, fn[3];
        toFloats(fn, normalDirectIllumination ? geometricNormal : shadingNormal);
        if (!simpleCalculation) {
            // A weak ray's share of the picture is small: the estimates kept at photons serve
            // it as they serve gather rays.
            keptPhotonEstimate(E, fq, fn, material);
        } else {
            if (globalPhotonMap) globalPhotonMap->irradianceEstimate(E, fq, fn, gatherCount);
            if (causticPhotonMap) {
                float c[3];
                causticPhotonMap->irradianceEstimate(c, fq, fn, bundleCount);
                for (int k = 0; k < 3; ++k) E[k] += c[k];
            }
        }
        lists->push(shadingNormal, shadingNormal, E, true);
        if (!addAmbient) ambient[0] = ambient[1] = ambient[2] = 0;
        if (!normalDirectIllumination) {
            sample = false;
            indirectAsAmbient = false;
        }
    }
    if (sample) {
        // 3. The scene's lights.
        const Na3DPoint shadowFrom = part->shadowOrigin(hitPoint, direction);
        sampleLights(*lists, hitPoint, ShadowStart{shadowFrom, geometricNormal, origin});
        if (!globalIllumination || (simpleCalculation && normalDirectIllumination)) {
            // 4. One level of distributed rays, for eye-ray hits only.
            if (oneLevelDistribution && depth == 0) {
                double indirect[3];
                distributeIndirect(indirect, hitPoint, shadingNormal, direction,
                                   na_ray_start::hitRounding(hitPoint, origin));
                for (int k = 0; k < 3; ++k)
                    ambient[k] = float(indirect[k]) + (addAmbient ? ambient[k] : 0.0f);
            }
        } else if (indirectAsAmbient) {
            // 5. The irradiance cache (an eye ray's value may come from another sample of
            // its pixel) and the caustic photons.
            // The surface's own normal on the viewer's side: the geometric one, or where the
            // part interpolates its normals, the interpolated one (records on the facets around
            // then count alike, as they would on the smooth surface).
            Na3DPoint surface = geometricNormal;
            if (Na3DPoint n; part->surfaceNormal(n, hitPoint)) {
                const double length = n.length();
                surface = n * ((dotProduct(n, geometricNormal) < 0 ? -1.0 : 1.0) / length);
            }
            float E[3];
            const float* kept =
                depth == 0 ? keptPixelIrradiance(part, shadingNormal, geometricNormal) : nullptr;
            if (kept) {
                std::copy(kept, kept + 3, E);
            } else {
                lookUpIrradiance(E, hitPoint, shadingNormal, surface, direction,
                                 na_ray_start::hitRounding(hitPoint, origin));
                if (depth == 0) keepPixelIrradiance(part, shadingNormal, geometricNormal, E);
            }
            // The caustics are not shared: their edges are as sharp as a shadow's, and taking one
            // sample's value for the whole pixel brightened the caustic of the room's glass ball.
            if (causticPhotonMap) {
                float c[3], fn[3];
                toFloats(fn, shadingNormal);
                causticPhotonMap->irradianceEstimate(c, fq, fn, bundleCount);
                for (int k = 0; k < 3; ++k) E[k] += c[k];
            }
            if (!nearZero(shadingNormal - surface, 1e-7)) {
                const float d = float(dotProduct(shadingNormal, surface));
                for (float& e : E) e *= d;
            }
            for (int k = 0; k < 3; ++k) ambient[k] = E[k] + (addAmbient ? ambientColor[k] : 0.0f);
        }
    }
    // 6. The part's reflection.
    color[0] = color[1] = color[2] = 0;
    part->addDirectLight(color, hitPoint, shadingNormal, *lists, origin, direction, material,
                         ambient, extra);
    // 7. Emission.
    const float* em = material.emissionColor;
    if (em[0] > 0.00005 || em[1] > 0.00005 || em[2] > 0.00005)
        for (int k = 0; k < 3; ++k) color[k] += material.emissionStrength * em[k];
}

// The photon passes: the share of photons each light gets, the path of one photon through the
// scene (Russian roulette between transmission, mirror reflection, diffuse reflection and
// absorption) and where it is stored; and the photon gather rays of the irradiance cache.
#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <new>
#include <thread>

#include "foundation/NaConstants.h"
#include "foundation/NaParallel.h"
#include "render/Na3DVRTLight.h"
#include "render/NaPhotonMap.h"
#include "render/NaRTExtraData.h"
#include "render/NaRTLight.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTObject.h"
#include "render/NaRTSampleSequence.h"
#include "render/NaRayStart.h"
#include "render/NaRayTrace.h"

namespace {

// The number of the first-pass photon this thread is tracing: surface points are merged in
// photon order.
thread_local unsigned t_photonNumber = 0;
// The order the photon this thread is tracing stores its photons in the maps with (its number
// in its pass, from 1; 0 outside a pass): the maps do not depend on the threads' timing.
thread_local uint32_t t_photonOrder = 0;

// This thread's list of surface points, and the render it belongs to.
thread_local uint64_t t_surfacePointOwner = 0;
thread_local void* t_surfacePointList = nullptr;

// Emits photon number k from the light whose run of numbers holds it (bounds are the runs' ends),
// weights its power by that light's share and traces it; false when k is past the last run.
// The photon draws its numbers from the sequence of its pass and number, and the emission's
// generator starts from a seed of that sequence: the photon is the same whichever thread
// traces it, and whenever.
template <class Trace>
bool emitNumberedPhoton(unsigned k, unsigned pass, const std::vector<NaRTLight*>& lights,
                        const std::vector<int>& bounds, const std::vector<float>& weights,
                        Trace&& trace) {
    const uint64_t key = NaRTSampleSequence::key(pass, k);
    const NaRTSampleSequence::Scope sequence(key);
    Na3DVRTLight::seedPhotonGenerator(uint32_t(key >> 32));
    struct Order {
        explicit Order(unsigned k) { t_photonOrder = std::min(k, UINT32_MAX - 1) + 1; }
        ~Order() { t_photonOrder = 0; }
    } order(k);
    for (size_t i = 0; i < bounds.size(); ++i) {
        if (k < unsigned(bounds[i])) {
            Na3DPoint origin, direction;
            float power[3] = {0, 0, 0};
            lights[i]->emitPhoton(origin, direction, power);
            for (float& p : power) p *= weights[i];
            trace(origin, direction, power, lights[i]);
            return true;
        }
    }
    return false;
}

// The passes' tags in the keys of their photons' sequences.
constexpr unsigned kFirstPhotonPass = 1, kCausticPhotonPass = 2, kEmissionTag = 5;

constexpr double kTwoPi = 6.283185307179586;
constexpr double kGrazing = 0.0087265;

void toFloats(float* out, const double* in) {
    for (int k = 0; k < 3; ++k) out[k] = float(in[k]);
}

void toFloats(float* out, const Na3DPoint& p) {
    out[0] = float(p.x);
    out[1] = float(p.y);
    out[2] = float(p.z);
}

// A mirrored photon or gather ray leaves at least about half a degree above the surface.
Na3DPoint mirrorAbove(const Na3DPoint& e, const Na3DPoint& ns, const Na3DPoint& ng) {
    Na3DPoint r = e - ns * (2.0 * dotProduct(ns, e));
    if (dotProduct(r, ng) < kGrazing)
        r = (crossProduct(crossProduct(ng, e), ng).normalized() + ng * kGrazing).normalized();
    return r;
}

// The refracted direction of a photon (the surface's own orientation decides entering and
// leaving). False when an index of (nearly) zero drops the photon.
bool refract(Na3DPoint& e, bool& totalReflection, const Na3DPoint& ns, double c0, double n,
             bool changeFromBack) {
    double na = 1, nb = n, c = c0;
    Na3DPoint d = ns;
    if (c0 >= 0) {
        if (changeFromBack) {
            na = n;
            nb = 1;
        }
        d = -ns;
        c = -c0;
    }
    if (std::fabs(na) < 0.00005 || std::fabs(nb) < 0.00005) return false;
    const double eta = na / nb;
    const double S = 1.0 / (eta * eta) - 1.0 + c * c;
    totalReflection = S < 0;
    if (totalReflection)
        e = e - d * (2.0 * c);
    else
        e = (e - d * (std::sqrt(S) + c)) * eta;
    return true;
}

// The unit normal of the surface on the side a photon travelling along e arrived from.
void surfaceNormalFacing(float* out, const Na3DPoint& ng, const Na3DPoint& e) {
    Na3DPoint n = dotProduct(ng, e) > 0 ? -ng : ng;
    const double len = n.length();
    if (len > 0) n = n * (1.0 / len);
    toFloats(out, n);
}

// Runs here() on all threads and, beside it, side(t) on a quarter of them (at least one); on
// one thread the two in turn. For a map's estimates made now beside the sets only laid out.
template <class Here, class Side>
void runWithQuarterBeside(unsigned threads, Here&& here, Side&& side) {
    if (threads > 1) {
        NaRunBeside([&] { side(std::max(1u, threads / 4)); }, here);
    } else {
        here();
        side(threads);
    }
}

}  // namespace

unsigned NaRayTrace::preparePhotonMaps() {
    const unsigned m = std::max(1u, gatherDivisions);
    cacheRadiusFactor = 1.0 / (double(m) * double(m) * cacheThreshold);
    missDistance = 0;
    if (sceneMax[0] >= sceneMin[0])
        for (int k = 0; k < 3; ++k)
            missDistance = std::max(missDistance, sceneMax[k] - sceneMin[k]);
    photonRadius = 0.05 * missDistance;
    if (!(photonRadius > 0)) photonRadius = NaEpsilon;
    inversePhotonRadius2 = 1.0 / (photonRadius * photonRadius);
    const int N = std::max(0, photonCount);
    m_causticMap.store(causticPhotonMap.get(), std::memory_order_release);
    globalPhotonMap = std::make_unique<NaPhotonMap>(2 * std::min(N, INT_MAX / 2));
    m_globalMapFinished = false;
    globalPhotonMap->setMaxDistance(float(photonRadius));

    totalLightPower = 0;
    for (size_t i = 0; i < lights.size(); ++i) {
        NaRTLight* light = lights[i];
        {
            // What a light draws to prepare its emission is its own, by its place in the list.
            const NaRTSampleSequence::Scope sequence(NaRTSampleSequence::key(kEmissionTag, i));
            light->preparePhotonEmission(*this);
        }
        double p = light->getPower();
        if (!std::isfinite(p) || p < 0) p = 0;
        lightPowers.push_back(p);
        totalLightPower += p;
    }
    if (!(totalLightPower >= 0.00005) || lights.empty() || N == 0) {
        globalIllumination = false;
        return 0;
    }
    // Every light but the last gets its share rounded up, the last what remains. The bounds
    // never pass N, so that with many lights and few photons no light gets a negative count;
    // each weight is one over the photons the light actually emits.
    const size_t L = lights.size();
    int previous = 0;
    for (size_t i = 0; i < L; ++i) {
        int bound = N;
        if (i + 1 < L) {
            const double share = std::ceil((lightPowers[i] / totalLightPower) * double(N));
            bound = int(std::min<double>(double(N), double(previous) + share));
        }
        photonBounds.push_back(bound);
        const int d = bound - previous;
        photonWeights.push_back(d > 0 ? 1.0f / float(d) : 0.0f);
        previous = bound;
    }
    return unsigned(N);
}

unsigned NaRayTrace::prepareCausticPass(bool firstPassRan) {
    causticPhotonBounds.clear();
    causticPhotonWeights.clear();
    causticPhotonCount = 0;
    if (photonBounds.empty()) return 0;
    const unsigned K = std::max(1u, causticPrecision);
    const long long N = photonBounds.back();
    if (K < 2 || N <= 0) return 0;
    // The second pass emits K - 1 times the first-pass photons, but no more than an int counts;
    // with a smaller multiple the shares below use it in place of K.
    const long long multiple = std::min<long long>(K - 1, INT_MAX / N);
    const double k = double(multiple + 1);
    if (firstPassRan && causticPhotonMap) causticPhotonMap->scalePhotonPower(float(1.0 / k));
    causticPhotonCount = unsigned(N * multiple);
    for (size_t i = 0; i + 1 < photonBounds.size(); ++i)
        causticPhotonBounds.push_back(int(photonBounds[i] * multiple));
    causticPhotonBounds.push_back(int(causticPhotonCount));
    // Without the first pass (caustics only) the second pass carries the whole power.
    const double share = firstPassRan ? k : double(multiple);
    for (float w : photonWeights) causticPhotonWeights.push_back(float(w / share));
    return causticPhotonCount;
}

bool NaRayTrace::emitAndTracePhoton(unsigned k) {
    t_photonNumber = k;
    return emitNumberedPhoton(k, kFirstPhotonPass, lights, photonBounds, photonWeights,
                              [this](const Na3DPoint& o, const Na3DPoint& d, const float* power,
                                     const NaRTLight* light) { tracePhoton(o, d, power, light); });
}

bool NaRayTrace::emitAndTraceCausticPhoton(unsigned k) {
    return emitNumberedPhoton(
        k, kCausticPhotonPass, lights, causticPhotonBounds, causticPhotonWeights,
        [this](const Na3DPoint& o, const Na3DPoint& d, const float* power, const NaRTLight* light) {
            traceCausticPhoton(o, d, power, light);
        });
}

void NaRayTrace::tracePhotonPass(unsigned count, bool caustic, unsigned threads,
                                 const PhotonPassHooks& hooks) {
    // The counter that hands out runs of photons, and the flag that stops every thread when
    // one fails, each on a cache line of its own: every thread writes the one and reads the
    // other all the time.
    constexpr unsigned kRun = 256;
    struct alignas(64) Counter {
        std::atomic<unsigned> value{0};
    };
    struct alignas(64) Flag {
        std::atomic<bool> value{false};
    };
    Counter nextRun;
    Flag failed;
    const unsigned T = std::max(1u, threads);
    auto share = [&] {
        unsigned done = 0;
        try {
            for (;;) {
                const unsigned first = nextRun.value.fetch_add(kRun, std::memory_order_relaxed);
                if (first >= count) break;
                const unsigned last = count - first > kRun ? first + kRun : count;
                bool more = true;
                for (unsigned i = first; i < last && more; ++i) {
                    if (failed.value.load(std::memory_order_relaxed) ||
                        (hooks.beforePhoton && !hooks.beforePhoton(i))) {
                        more = false;
                        break;
                    }
                    if (caustic)
                        emitAndTraceCausticPhoton(i);
                    else
                        emitAndTracePhoton(i);
                    if (++done == 64) {
                        if (hooks.traced) hooks.traced(done);
                        done = 0;
                    }
                }
                if (!more) break;
            }
            if (done > 0 && hooks.traced) hooks.traced(done);
        } catch (...) {
            failed.value.store(true, std::memory_order_relaxed);
            throw;
        }
    };
    // One item per thread: a thread that starts late finds the runs taken and ends at once.
    NaParallelFor(T, 1, T, [&](size_t k) {
        if (failed.value.load(std::memory_order_relaxed)) return;
        if (hooks.onThread)
            hooks.onThread(unsigned(k), share);
        else
            share();
    });
}

void NaRayTrace::storeCausticPhoton(const float* power, const float* position,
                                    const float* direction, const float* surfaceNormal) {
    NaPhotonMap* map = m_causticMap.load(std::memory_order_acquire);
    if (!map) {
        // The map comes into being exactly once, whichever thread stores first; later stores
        // find it without the lock.
        std::lock_guard<std::mutex> guard(m_causticLock);
        if (!causticPhotonMap) {
            causticPhotonMap = std::make_unique<NaPhotonMap>(std::max(0, photonCount));
            causticPhotonMap->setMaxDistance(float(photonRadius));
        }
        map = causticPhotonMap.get();
        m_causticMap.store(map, std::memory_order_release);
    }
    map->store(power, position, direction, surfaceNormal, t_photonOrder);
}

size_t NaRayTrace::surfacePointLimit() const {
    return size_t(std::max(0, photonCount)) + 4096;
}

NaRayTrace::SurfacePointList& NaRayTrace::surfacePointList() {
    if (t_surfacePointOwner != m_instanceSerial || !t_surfacePointList) {
        auto list = std::make_unique<SurfacePointList>();
        std::lock_guard<std::mutex> guard(m_surfacePointLock);
        m_surfacePointLists.push_back(std::move(list));
        t_surfacePointList = m_surfacePointLists.back().get();
        t_surfacePointOwner = m_instanceSerial;
    }
    return *static_cast<SurfacePointList*>(t_surfacePointList);
}

void NaRayTrace::recordSurfacePoint(const Na3DPoint& q, const Na3DPoint& ng, const Na3DPoint& e) {
    float p[6];
    toLocalFloats(p, q);
    surfaceNormalFacing(p + 3, ng, e);
    try {
        SurfacePointList& list = surfacePointList();
        // The merge keeps the first points in photon order, and a thread's own come in that
        // order: it never needs more than the limit of all of them.
        if (list.photons.size() >= surfacePointLimit()) return;
        list.points.insert(list.points.end(), p, p + 6);
        try {
            list.photons.push_back(t_photonNumber);
        } catch (const std::bad_alloc&) {
            list.points.resize(list.points.size() - 6);
            throw;
        }
    } catch (const std::bad_alloc&) {
        // Without memory the point is left out: gather rays near it estimate afresh.
    }
}

void NaRayTrace::mergeSurfacePoints() {
    std::lock_guard<std::mutex> guard(m_surfacePointLock);
    // A thread's photons come in increasing numbers (it takes runs in turn); its list is put in
    // that order should it not be, keeping the points of one photon in the order met.
    std::vector<SurfacePointList*> lists;
    size_t total = 0;
    for (const auto& l : m_surfacePointLists) {
        if (l->photons.empty()) continue;
        if (!std::is_sorted(l->photons.begin(), l->photons.end())) {
            std::vector<size_t> order(l->photons.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                return l->photons[a] < l->photons[b];
            });
            SurfacePointList sorted;
            sorted.photons.reserve(order.size());
            sorted.points.reserve(l->points.size());
            for (size_t i : order) {
                sorted.photons.push_back(l->photons[i]);
                sorted.points.insert(sorted.points.end(), l->points.begin() + 6 * i,
                                     l->points.begin() + 6 * i + 6);
            }
            *l = std::move(sorted);
        }
        lists.push_back(l.get());
        total += l->photons.size();
    }
    if (lists.empty()) return;
    const size_t limit = surfacePointLimit();
    const size_t kept = m_surfacePoints.size() / 6;
    const size_t take = std::min(total, limit > kept ? limit - kept : 0);
    m_surfacePoints.reserve(m_surfacePoints.size() + 6 * take);
    // Merged by photon number; no photon is in two lists.
    std::vector<size_t> at(lists.size(), 0);
    for (size_t n = 0; n < take; ++n) {
        size_t best = lists.size();
        for (size_t j = 0; j < lists.size(); ++j)
            if (at[j] < lists[j]->photons.size() &&
                (best == lists.size() ||
                 lists[j]->photons[at[j]] < lists[best]->photons[at[best]]))
                best = j;
        const float* p = lists[best]->points.data() + 6 * at[best];
        m_surfacePoints.insert(m_surfacePoints.end(), p, p + 6);
        ++at[best];
    }
    for (SurfacePointList* l : lists) {
        std::vector<unsigned>().swap(l->photons);
        std::vector<float>().swap(l->points);
    }
}

void NaRayTrace::finishGlobalPhotonMap(unsigned threads, const std::atomic<bool>* stop) {
    if (!globalIllumination || m_globalMapFinished || !globalPhotonMap) return;
    m_globalMapFinished = true;
    // The surface points are merged (on one thread) while the map is balanced: only the
    // estimates at those points, made after the balancing, read them.
    if (threads > 1) {
        NaRunBeside([&] { mergeSurfacePoints(); }, [&] { globalPhotonMap->balance(threads); });
    } else {
        mergeSurfacePoints();
        globalPhotonMap->balance(threads);
    }
    // A render stopped meanwhile uses none of this: the steps left are skipped.
    auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    // The gather rays' estimates (gatherCount photons of the global map beyond the search
    // radius, up to ten times as many nearer) are made once, at a part of the photons, and
    // reused: the smoother estimate of ten times the photons at fewer of them, which keeps the
    // precomputation's cost near that of the other. Gather rays ask for nearly every estimate
    // of gatherCount photons, which are made here; of the others, used near the gathering
    // points and on mirrors and glass, a render asks for a quarter to a half, which are made as
    // asked for.
    if (stopped()) return;
    auto makeNow = [&] { globalPhotonMap->precomputeIrradiance(gatherCount, threads, 4, true); };
    // The sets whose estimates are made as asked for are only laid out: little work, and
    // little of it shared among threads. On several threads it is done beside the estimates
    // made now, on a few threads of its own.
    auto layOut = [&](unsigned t) {
        if (stopped()) return;
        if (gatherCount <= INT_MAX / 10)
            globalPhotonMap->precomputeIrradiance(10 * gatherCount, t, 64);
        // The same at the points met on surfaces without photons, in the same proportion (only
        // the first pass records them).
        if (stopped()) return;
        globalPhotonMap->precomputeIrradianceAt(m_surfacePoints, gatherCount, t, 1);
        if (stopped()) return;
        if (gatherCount <= INT_MAX / 10)
            globalPhotonMap->precomputeIrradianceAt(m_surfacePoints, 10 * gatherCount, t, 16);
    };
    runWithQuarterBeside(threads, makeNow, layOut);
}

void NaRayTrace::finishCausticPhotonMap(unsigned threads, const std::atomic<bool>* stop) {
    if (!globalIllumination || m_causticMapFinished || !causticPhotonMap) return;
    m_causticMapFinished = true;
    // The points are merged once, by whichever map comes first; they are only read after.
    mergeSurfacePoints();
    auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    causticPhotonMap->balance(threads);
    // bundleCount photons of the caustic map, at a part of its photons and at the points.
    if (stopped()) return;
    auto atPhotons = [&] { causticPhotonMap->precomputeIrradiance(bundleCount, threads, 4, true); };
    // The set at the points is only laid out (its estimates are made as asked for), mostly on
    // one thread: on several threads beside the estimates made now, which use the rest.
    auto atPoints = [&](unsigned t) {
        if (stopped()) return;
        causticPhotonMap->precomputeIrradianceAt(m_surfacePoints, bundleCount, t, 1);
    };
    runWithQuarterBeside(threads, atPhotons, atPoints);
}

void NaRayTrace::balancePhotonMaps(unsigned threads) {
    if (globalIllumination) {
        if (!m_globalMapFinished && globalPhotonMap && causticPhotonMap && threads > 1) {
            // The caustic map is balanced beside the global one: the global map's first splits
            // leave most threads idle, which the smaller caustic map fills.
            NaRunBeside([&] { causticPhotonMap->balance(std::max(1u, threads / 4)); },
                        [&] { finishGlobalPhotonMap(threads); });
        }
        finishGlobalPhotonMap(threads);
        mergeSurfacePoints();
        finishCausticPhotonMap(threads);
        std::vector<float>().swap(m_surfacePoints);
        // A gather hit reads the caustic estimate kept beside the global one it finds instead
        // of searching the caustic map's own: one search where there were two, and the caustic
        // map's estimate taken at a global photon, which lie far closer together than caustic
        // photons do. Gather rays ask for nearly all of them: they are made now, on all threads.
        if (globalPhotonMap && causticPhotonMap && m_causticMapFinished)
            globalPhotonMap->keepEstimatesBeside(gatherCount, *causticPhotonMap, bundleCount, threads,
                                                 true);
    } else if (oneLevelDistribution) {
        if (causticPhotonMap) causticPhotonMap->balance(threads);
    }
}

void NaRayTrace::tracePhoton(const Na3DPoint& o0, const Na3DPoint& direction, const float* power,
                             const NaRTLight* light) {
    Na3DPoint o = o0, e = direction;
    double pw[3] = {power[0], power[1], power[2]};
    bool specular = false, fresh = true, weighted = false;
    for (unsigned h = 1; h <= maxPhotonBounces; ++h) {
        NaRTExtraData* extra = nullptr;
        Na3DPoint q, ns, ng;
        NaRTMaterial mat;
        if (!findNearestHit(extra, q, ns, ng, mat, o, e, 0)) return;
        delete extra;
        const bool storable = !(normalDirectIllumination && (h == 1 || specular));
        if (!weighted &&
            (mat.castsShadow || mat.opacity >= 0.0001 || mat.refractiveIndex >= 1.0001)) {
            const double w = light->getPhotonWeight(q, o0);
            for (double& p : pw) p *= w;
            weighted = true;
        }
        const double Pd = std::max({mat.diffuseColor[0], mat.diffuseColor[1], mat.diffuseColor[2]});
        const double I = 0.95 * Pd;
        const double Z = std::max(1.0, 1.0 - mat.opacity + mat.reflectivity);
        const double Pt = (1.0 - mat.opacity) / Z;
        const double Ps = mat.reflectivity / Z;
        const double xi = NaRTSampleSequence::next1();
        auto store = [&] {
            float fp[3], fq[3], fe[3], fn[3];
            toFloats(fp, pw);
            toLocalFloats(fq, q);
            toFloats(fe, e);
            surfaceNormalFacing(fn, ng, e);
            if (!specular) {
                if (storable) globalPhotonMap->store(fp, fq, fe, fn, t_photonOrder);
            } else if (causticsOn) {
                if (!simpleCalculation)
                    storeCausticPhoton(fp, fq, fe, fn);
                else if (storable)
                    globalPhotonMap->store(fp, fq, fe, fn, t_photonOrder);
            }
        };
        // A surface that transmits or mirrors every photon keeps none; the points where photons
        // meet it are where gather rays will ask for estimates on it.
        if (Pt + Ps >= 1.0 - 1e-6) recordSurfacePoint(q, ng, e);
        if (xi < Pt) {
            // Transmission.
            const double c0 = dotProduct(ns, e);
            if (std::fabs(mat.refractiveIndex - 1.0) > 0.00005) {
                specular = specular || fresh;
                fresh = false;
                bool tir = false;
                if (!refract(e, tir, ns, c0, mat.refractiveIndex, changeFromBack)) return;
            }
            o = na_ray_start::leaving(q, na_ray_start::hitRounding(q, o), ng, e);
            for (int k = 0; k < 3; ++k) pw[k] *= mat.diffuseColor[k] * Pt;
            continue;
        }
        if (xi < Pt + Ps) {
            // Mirror reflection.
            specular = specular || fresh;
            for (int k = 0; k < 3; ++k) pw[k] *= mat.reflectionColor[k];
            fresh = false;
            if (dotProduct(ng, e) > 0.00005) ng = -ng;
            e = mirrorAbove(e, ns, ng);
            o = na_ray_start::leaving(q, na_ray_start::hitRounding(q, o), ng, e);
            continue;
        }
        if (xi >= Pt + Ps + (1.0 - Pt - Ps) * I) {
            // Absorption.
            store();
            return;
        }
        // Diffuse reflection: stored as it arrived, then bounced about the normal with a
        // probability proportional to the cosine.
        store();
        specular = false;
        fresh = false;
        for (int k = 0; k < 3; ++k) pw[k] *= mat.diffuseColor[k] * (0.95 / I);
        if (dotProduct(e, ng) > 0) ng = -ng;
        float ab[2];
        NaRTSampleSequence::next(ab, 2);
        const double phi = kTwoPi * ab[1];
        Na3DPoint g;
        for (;;) {
            float t[3];
            NaRTSampleSequence::next(t, 3);
            g = crossProduct(ng, Na3DPoint(t[0], t[1], t[2]));
            if (std::fabs(g.x) >= NaEpsilon || std::fabs(g.y) >= NaEpsilon ||
                std::fabs(g.z) >= NaEpsilon)
                break;
        }
        g.normalize();
        const Na3DPoint f = crossProduct(ng, g);
        const double cp = std::cos(phi);
        double sp = std::sqrt(std::max(0.0, 1.0 - cp * cp));
        if (phi > 3.14159265358979) sp = -sp;
        e = ng * std::sqrt(double(ab[0])) + (g * cp + f * sp) * std::sqrt(1.0 - double(ab[0]));
        o = na_ray_start::leaving(q, na_ray_start::hitRounding(q, o), ng, e);
    }
}

void NaRayTrace::traceCausticPhoton(const Na3DPoint& o0, const Na3DPoint& direction,
                                    const float* power, const NaRTLight* light) {
    Na3DPoint o = o0, e = direction;
    double pw[3] = {power[0], power[1], power[2]};
    bool specular = false, weighted = false;
    for (unsigned h = 1; h <= maxPhotonBounces; ++h) {
        NaRTExtraData* extra = nullptr;
        Na3DPoint q, ns, ng;
        NaRTMaterial mat;
        if (!findNearestHit(extra, q, ns, ng, mat, o, e, 0)) return;
        delete extra;
        if (!weighted &&
            (mat.castsShadow || mat.opacity >= 0.0001 || mat.refractiveIndex >= 1.0001)) {
            const double w = light->getPhotonWeight(q, o0);
            for (double& p : pw) p *= w;
            weighted = true;
        }
        const double Z = std::max(1.0, 1.0 - mat.opacity + mat.reflectivity);
        const double Pt = (1.0 - mat.opacity) / Z;
        const double Ps = mat.reflectivity / Z;
        const double xi = NaRTSampleSequence::next1();
        if (xi < Pt) {
            const double c0 = dotProduct(ns, e);
            if (std::fabs(mat.refractiveIndex - 1.0) > 0.00005) {
                specular = true;
                bool tir = false;
                if (!refract(e, tir, ns, c0, mat.refractiveIndex, changeFromBack)) return;
            }
            o = na_ray_start::leaving(q, na_ray_start::hitRounding(q, o), ng, e);
            for (int k = 0; k < 3; ++k) pw[k] *= mat.diffuseColor[k] * Pt;
            continue;
        }
        if (xi < Pt + Ps) {
            specular = true;
            for (int k = 0; k < 3; ++k) pw[k] *= mat.reflectionColor[k];
            if (dotProduct(ng, e) > 0.00005) ng = -ng;
            e = mirrorAbove(e, ns, ng);
            o = na_ray_start::leaving(q, na_ray_start::hitRounding(q, o), ng, e);
            continue;
        }
        if (specular) {
            float fp[3], fq[3], fe[3], fn[3];
            toFloats(fp, pw);
            toLocalFloats(fq, q);
            toFloats(fe, e);
            surfaceNormalFacing(fn, ng, e);
            storeCausticPhoton(fp, fq, fe, fn);
        }
        return;
    }
}

namespace {

// Whether a surface transmits or mirrors every photon, so that it keeps none of its own and its
// estimates are those precomputed at the points where photons met it.
bool passesEveryPhoton(const NaRTMaterial& mat) {
    const double Z = std::max(1.0, 1.0 - mat.opacity + mat.reflectivity);
    return (1.0 - mat.opacity) / Z + mat.reflectivity / Z >= 1.0 - 1e-6;
}

// Whether a gather hit at kd (its squared distance from the gathering point over the squared
// search radius) blends the estimates of gatherCount and of ten times as many photons: nearer
// than the radius, when ten times the count is still an int.
bool blendsTenfold(double kd, int gatherCount) {
    return kd <= 1 && gatherCount > 0 && gatherCount <= INT_MAX / 10;
}

}  // namespace

struct NaRayTrace::GatherHit {
    Na3DPoint q, ns, ng;
    NaRTMaterial mat;
};

struct NaRayTrace::GatherLookUps {
    // The global map's estimate of gatherCount photons, and nearer than the search radius that
    // of ten times as many (looked for only when the first is found); the caustic map's.
    NaPhotonMap::KeptEstimateRef global[2];
    NaPhotonMap::KeptEstimateRef caustic;
    // Whether the caustic estimate is the one kept beside global[0] (`caustic` then unused).
    bool causticBeside = false;
};

void NaRayTrace::findGatherEstimates(GatherLookUps& found, const GatherHit& at,
                                     const Na3DPoint& origin, const Na3DPoint& direction) const {
    found = GatherLookUps{};
    // The point and the shading normal turned toward the ray, as shadeGatherHit takes them.
    const Na3DPoint ns = dotProduct(at.ng, direction) > 0.00005 ? -at.ns : at.ns;
    const double kd = (at.q - origin).squaredLength() * inversePhotonRadius2;
    float fq[3], fn[3];
    toLocalFloats(fq, at.q);
    toFloats(fn, ns);
    const bool atPoints = passesEveryPhoton(at.mat);
    if (globalPhotonMap && (kd > 1 || blendsTenfold(kd, gatherCount))) {
        found.global[0] = globalPhotonMap->findPrecomputed(fq, fn, gatherCount, atPoints);
        if (kd <= 1 && found.global[0].found)
            found.global[1] = globalPhotonMap->findPrecomputed(fq, fn, 10 * gatherCount, atPoints);
    }
    findCausticEstimate(found, fq, fn, atPoints);
}

void NaRayTrace::findCausticEstimate(GatherLookUps& found, const float* fq, const float* fn,
                                     bool atPoints) const {
    if (!causticPhotonMap) return;
    found.causticBeside = globalPhotonMap && globalPhotonMap->hasEstimateBeside(found.global[0]);
    if (!found.causticBeside)
        found.caustic = causticPhotonMap->findPrecomputed(fq, fn, bundleCount, atPoints);
}

void NaRayTrace::causticEstimate(float* irradiance, const GatherLookUps& found, const float* fq,
                                 const float* fn) const {
    if (found.causticBeside)
        globalPhotonMap->readEstimateBeside(found.global[0], irradiance);
    else if (found.caustic.found)
        causticPhotonMap->readPrecomputed(found.caustic, irradiance);
    else
        causticPhotonMap->irradianceEstimate(irradiance, fq, fn, bundleCount);
}

void NaRayTrace::keptPhotonEstimate(float* irradiance, const float* fq, const float* fn,
                                    const NaRTMaterial& material) const {
    irradiance[0] = irradiance[1] = irradiance[2] = 0;
    const bool atPoints = passesEveryPhoton(material);
    GatherLookUps found{};
    if (globalPhotonMap) {
        found.global[0] = globalPhotonMap->findPrecomputed(fq, fn, gatherCount, atPoints);
        if (found.global[0].found)
            globalPhotonMap->readPrecomputed(found.global[0], irradiance);
        else
            globalPhotonMap->irradianceEstimate(irradiance, fq, fn, gatherCount);
    }
    if (!causticPhotonMap) return;
    findCausticEstimate(found, fq, fn, atPoints);
    float c[3];
    causticEstimate(c, found, fq, fn);
    for (int k = 0; k < 3; ++k) irradiance[k] += c[k];
}

bool NaRayTrace::traceGatherRay(double& red, double& green, double& blue, Na3DPoint& hitPoint,
                                const Na3DPoint& origin, const Na3DPoint& direction, unsigned depth,
                                const double* weight) const {
    red = green = blue = 0;
    NaRTExtraData* extra = nullptr;
    GatherHit at;
    // At depth 2 surfaces of opacity below 0.5 are passed over, whatever maxDepth is.
    const unsigned searchDepth = depth == 2 ? maxDepth : depth;
    if (!findNearestHit(extra, at.q, at.ns, at.ng, at.mat, origin, direction, searchDepth))
        return false;
    delete extra;
    hitPoint = at.q;
    return shadeGatherHit(red, green, blue, at, origin, direction, depth, weight);
}

void NaRayTrace::traceGatherRays(double* colors, Na3DPoint* hitPoints, uint8_t* hit,
                                 const Na3DPoint& origin, const Na3DPoint* directions,
                                 size_t count) const {
    thread_local std::vector<GatherHit> hits;
    hits.resize(count);
    for (size_t i = 0; i < count; ++i) {
        NaRTExtraData* extra = nullptr;
        GatherHit& h = hits[i];
        hit[i] = findNearestHit(extra, h.q, h.ns, h.ng, h.mat, origin, directions[i], 0) ? 1 : 0;
        delete extra;
        colors[3 * i] = colors[3 * i + 1] = colors[3 * i + 2] = 0;
        if (hit[i]) hitPoints[i] = h.q;
    }
    // The kept estimates are found a couple of hits before they are read, so that the reads of
    // the estimates found wait for memory side by side while the hits before them are shaded.
    // (Asking ahead for the cells and points each look-up reads as well costs more processor
    // time than the waits it saves: the look-ups mostly find them in the caches.)
    constexpr size_t kFoundAhead = 2;
    thread_local std::vector<GatherLookUps> found;
    found.resize(count);
    const double one = 1.0;
    for (size_t i = 0; i < count + kFoundAhead; ++i) {
        if (i < count && hit[i]) findGatherEstimates(found[i], hits[i], origin, directions[i]);
        if (i < kFoundAhead) continue;
        const size_t j = i - kFoundAhead;
        if (hit[j])
            shadeGatherHit(colors[3 * j], colors[3 * j + 1], colors[3 * j + 2], hits[j], origin,
                           directions[j], 0, &one, &found[j]);
    }
}

bool NaRayTrace::shadeGatherHit(double& red, double& green, double& blue, const GatherHit& at,
                                const Na3DPoint& origin, const Na3DPoint& direction,
                                unsigned depth, const double* weight,
                                const GatherLookUps* found) const {
    const Na3DPoint q = at.q;
    Na3DPoint ns = at.ns, ng = at.ng;
    const NaRTMaterial& mat = at.mat;
    red = green = blue = 0;
    const double c0 = dotProduct(ns, direction);
    const Na3DPoint s0 = ns;
    if (dotProduct(ng, direction) > 0.00005) {
        ns = -ns;
        ng = -ng;
    }
    // Near its origin the estimate uses up to ten times the photons.
    const double kd = (q - origin).squaredLength() * inversePhotonRadius2;
    const int n = kd > 1 ? gatherCount : int((10.0 - 9.0 * std::sqrt(kd)) * gatherCount);
    float E[3] = {0, 0, 0};
    float fq[3], fn[3];
    toLocalFloats(fq, q);
    toFloats(fn, ns);
    // The estimate is that of the nearest photon that carries a precomputed one (on a surface
    // facing the same way); nearer than the search radius, where the count grows from
    // gatherCount to ten times as many, it is blended in proportion from the precomputed
    // estimates of both counts. Hits without such photons nearby are estimated here.
    // A surface that transmits or mirrors every photon holds none of its own: its estimates
    // were precomputed apart, at the points where photons met it.
    GatherLookUps foundHere;
    if (!found) {
        findGatherEstimates(foundHere, at, origin, direction);
        found = &foundHere;
    }
    if (globalPhotonMap) {
        bool reused = false;
        if (kd > 1) {
            if (found->global[0].found) {
                globalPhotonMap->readPrecomputed(found->global[0], E);
                reused = true;
            }
        } else if (blendsTenfold(kd, gatherCount)) {
            float few[3], many[3];
            if (found->global[0].found && found->global[1].found) {
                globalPhotonMap->readPrecomputed(found->global[0], few);
                globalPhotonMap->readPrecomputed(found->global[1], many);
                const float t = std::clamp(float(n - gatherCount) / float(9 * gatherCount), 0.0f,
                                           1.0f);
                for (int k = 0; k < 3; ++k) E[k] = few[k] + t * (many[k] - few[k]);
                reused = true;
            } else if (found->global[0].found) {
                // No estimate of ten times the photons faces this way within the radius (a
                // surface that keeps few photons, such as a mirror): the one of gatherCount
                // serves alone, where a search of up to ten times the photons would mostly
                // find those of the surfaces around it, facing away.
                globalPhotonMap->readPrecomputed(found->global[0], E);
                reused = true;
            }
        }
        if (!reused) globalPhotonMap->irradianceEstimate(E, fq, fn, n);
    }
    if (causticPhotonMap) {
        float c[3];
        causticEstimate(c, *found, fq, fn);
        for (int k = 0; k < 3; ++k) E[k] += c[k];
    }
    double color[3];
    for (int k = 0; k < 3; ++k) color[k] = double(mat.diffuseColor[k]) * E[k];
    const double w = weight ? *weight : 1.0;
    // Rays on from the hit start off it by its own rounding.
    const double rounding = na_ray_start::hitRounding(q, origin);
    if (depth <= 2 && minWeight <= w) {
        double R[3] = {0, 0, 0};
        if (mat.reflectivity > 0.00005) {
            const Na3DPoint r = mirrorAbove(direction, ns, ng);
            const double rw = w * mat.reflectivity;
            double rr, rg, rb;
            Na3DPoint h;
            traceGatherRay(rr, rg, rb, h, na_ray_start::leaving(q, rounding, ng, r), r, depth + 1,
                           &rw);
            R[0] = mat.reflectivity * rr;
            R[1] = mat.reflectivity * rg;
            R[2] = mat.reflectivity * rb;
        }
        const double t = 1.0 - mat.opacity;
        if (t > 0.00005) {
            Na3DPoint T = direction;
            bool tir = false;
            if (std::fabs(mat.refractiveIndex - 1.0) > 0.00005) {
                Na3DPoint e = direction;
                if (!refract(e, tir, s0, c0, mat.refractiveIndex, changeFromBack)) {
                    red = color[0];
                    green = color[1];
                    blue = color[2];
                    return true;
                }
                T = tir && depth >= maxDepth ? direction : e;
            }
            const double tw = w * t;
            double cr, cg, cb;
            Na3DPoint h;
            traceGatherRay(cr, cg, cb, h, na_ray_start::leaving(q, rounding, ng, T), T, depth + 1,
                           &tw);
            if (tir) {
                red = color[0] + cr;
                green = color[1] + cg;
                blue = color[2] + cb;
                return true;
            }
            color[0] += t * cr * mat.diffuseColor[0];
            color[1] += t * cg * mat.diffuseColor[1];
            color[2] += t * cb * mat.diffuseColor[2];
        }
        for (int k = 0; k < 3; ++k) color[k] += R[k];
    }
    red = color[0];
    green = color[1];
    blue = color[2];
    return true;
}

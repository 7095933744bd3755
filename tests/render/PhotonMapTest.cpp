// The photon map's kd-tree and estimates, and the photon budgets that share the photons among
// the lights.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "render/NaPhotonMap.h"
#include "render/NaRTLight.h"
#include "render/NaRayTrace.h"

namespace {

// The nearest of every fourth stored photon that `faces` accepts, strictly nearer than
// sqrt(best2): the set the precomputed estimates are made at, searched by brute force. -1 for none.
template <class Stored, class Faces>
int nearestOfEveryFourth(const std::vector<Stored>& stored, const float* pos, float best2,
                         Faces&& faces) {
    int best = -1;
    for (size_t i = 0; i < stored.size(); i += 4) {
        if (!faces(stored[i])) continue;
        const float dx = stored[i].pos[0] - pos[0], dy = stored[i].pos[1] - pos[1],
                    dz = stored[i].pos[2] - pos[2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < best2) {
            best2 = d2;
            best = int(i);
        }
    }
    return best;
}

// Checks the kept estimate looked up at `pos` facing `normal`: with `nearest` null (no kept
// point near enough faces that way) none is found, or black where no photon lies near at all;
// otherwise it is the estimate made at `nearest` for a surface facing `nearestNormal`. Returns
// whether one was expected.
bool expectKeptEstimate(const NaPhotonMap& map, const float* pos, const float* normal,
                        const float* nearest, const float* nearestNormal, int query) {
    float got[3] = {-1, -1, -1};
    const bool has = map.precomputedIrradiance(got, pos, normal, 40);
    if (!nearest) {
        if (has) {
            EXPECT_TRUE(got[0] == 0 && got[1] == 0 && got[2] == 0) << query;
        }
        return false;
    }
    EXPECT_TRUE(has) << query;
    float want[3];
    map.irradianceEstimate(want, nearest, nearestNormal, 40);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], want[k], 1e-5f * std::max(1.0f, want[k])) << query;
    return true;
}

// The estimate as its definition states it, by sorting all photons.
void bruteEstimate(float* out, const std::vector<NaPhoton>& photons, const float* pos,
                   const float* normal, int count, float radius) {
    std::vector<std::pair<float, const NaPhoton*>> near;
    for (const NaPhoton& p : photons) {
        const float dx = p.position[0] - pos[0], dy = p.position[1] - pos[1],
                    dz = p.position[2] - pos[2];
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < radius * radius) near.emplace_back(d2, &p);
    }
    std::sort(near.begin(), near.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    if (int(near.size()) > count) near.resize(size_t(count));
    out[0] = out[1] = out[2] = 0;
    if (near.size() < 8) return;
    const float r2 = near.back().first;
    for (const auto& [d2, p] : near) {
        (void)d2;
        if (p->direction[0] * normal[0] + p->direction[1] * normal[1] +
                p->direction[2] * normal[2] <
            0)
            for (int k = 0; k < 3; ++k) out[k] += p->power[k];
    }
    for (int k = 0; k < 3; ++k) out[k] *= 0.318309886183791f / r2;
}

// A photon stored on a surface, with the normal of that surface.
struct SurfacePhoton {
    float pos[3];
    const float* normal;
};
const float kUp[3] = {0, 0, 1}, kUnder[3] = {0, 0, -1};

// 4000 photons, two of three on the floor (normal up, arriving downward) and the others under
// a shelf 0.3 above it (normal down), at random over 4 x 4; the first channel of their power
// runs through 1 .. powerPeriod.
std::vector<SurfacePhoton> storeFloorAndShelf(NaPhotonMap& map, std::mt19937& rng,
                                              int powerPeriod) {
    std::uniform_real_distribution<float> u(0, 4);
    const float down[3] = {0, 0, -1}, upward[3] = {0, 0, 1};
    std::vector<SurfacePhoton> stored;
    for (int i = 0; i < 4000; ++i) {
        const bool floor = i % 3 != 0;
        const float power[3] = {1.0f + float(i % powerPeriod), 1, 1};
        SurfacePhoton s{{u(rng), u(rng), floor ? 0.0f : 0.3f}, floor ? kUp : kUnder};
        map.store(power, s.pos, floor ? down : upward, s.normal);
        stored.push_back(s);
    }
    return stored;
}

class PowerLight : public NaRTLight {
public:
    explicit PowerLight(double power) : m_power(power) {}
    bool getIllumination(float*, double&, const Na3DPoint&, const Na3DPoint&, int) const override {
        return false;
    }
    bool getLightVector(bool&, Na3DPoint&, const Na3DPoint&) const override { return false; }
    double getPower() const override { return m_power; }

private:
    double m_power;
};

}  // namespace

TEST(PhotonMap, EstimatesFindEveryPhotonForOddAndEvenCounts) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    const float down[3] = {0, 0, -1};
    const float up[3] = {0, 0, 1};
    // Up to a few hundred photons near a point are scanned from their cells; thousands are
    // searched in the tree.
    for (int n : {1, 2, 7, 8, 9, 16, 33, 64, 101, 200, 5001, 20000}) {
        NaPhotonMap map(n);
        map.setMaxDistance(0.8f);
        std::vector<NaPhoton> all;
        for (int i = 0; i < n; ++i) {
            const float power[3] = {float(i + 1), 1, 2};
            const float pos[3] = {u(rng), u(rng), u(rng) * 0.1f};
            map.store(power, pos, down);
            NaPhoton p{};
            std::copy(power, power + 3, p.power);
            std::copy(pos, pos + 3, p.position);
            std::copy(down, down + 3, p.direction);
            all.push_back(p);
        }
        map.balance();
        EXPECT_EQ(map.halfCount(), (n - 1) / 2);
        for (int q = 0; q < 20; ++q) {
            const float pos[3] = {u(rng), u(rng), 0};
            for (int count : {8, 10, 50, 500}) {
                float got[3], want[3];
                map.irradianceEstimate(got, pos, up, count);
                bruteEstimate(want, all, pos, up, count, 0.8f);
                for (int k = 0; k < 3; ++k)
                    ASSERT_NEAR(got[k], want[k], 1e-4f * std::max(1.0f, want[k]))
                        << n << " photons, " << count;
            }
        }
    }
}

TEST(PhotonMap, SevenVersusEightFacingRadiusAndScaling) {
    const float at[3] = {0, 0, 0};
    const float up[3] = {0, 0, 1};
    const float down[3] = {0, 0, -1};
    const float one[3] = {1, 1, 1};
    for (int n : {7, 8}) {
        NaPhotonMap map(n);
        map.setMaxDistance(1);
        for (int i = 0; i < n; ++i) {
            const float pos[3] = {0.1f * float(i + 1), 0, 0};
            map.store(one, pos, down);
        }
        map.balance();
        float e[3];
        map.irradianceEstimate(e, at, up, 50);
        if (n == 7) {
            EXPECT_EQ(e[0], 0.0f);
        } else {
            // r^2 is the farthest photon's (0.8)^2.
            EXPECT_NEAR(e[0], 8 / (3.14159265f * 0.64f), 1e-4);
        }
    }
    // Photons arriving along the surface or from behind it do not count; one exactly at the
    // search radius is not found; scaling halves what was stored before it.
    NaPhotonMap map(10);
    map.setMaxDistance(0.5f);
    const float along[3] = {1, 0, 0};
    for (int i = 0; i < 8; ++i) {
        const float pos[3] = {0.05f * float(i), 0, 0};
        map.store(one, pos, down);
    }
    map.scalePhotonPower(0.5f);
    const float side[3] = {0.01f, 0.01f, 0};
    map.store(one, side, along);
    map.store(one, side, up);
    const float rim[3] = {0.5f, 0, 0};
    map.store(one, rim, down);
    map.balance();
    float e[3];
    map.irradianceEstimate(e, at, up, 50);
    // Ten photons found (the one at the radius is not); the farthest at 0.35.
    EXPECT_NEAR(e[0], 8 * 0.5f / (3.14159265f * 0.35f * 0.35f), 1e-3);
}

// Storing threads take runs of slots and fill them in turn; slots a thread leaves empty are no
// photons, and a rescaling ends every run so that what is stored after it is scaled only by
// later rescalings.
TEST(PhotonMap, StoringRunsLeaveNoPhantomsAndRescalingEndsThem) {
    const float down[3] = {0, 0, -1};
    {
        // Four threads store into two maps in turn (as the photon pass fills the global and the
        // caustic map), each photon's power naming it.
        NaPhotonMap a(0), b(0);
        constexpr int kThreads = 4, kEach = 3001;
        std::vector<std::thread> pool;
        for (int t = 0; t < kThreads; ++t)
            pool.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i) {
                    const float power[3] = {float(t * kEach + i), 1, 1};
                    const float pos[3] = {float(i % 50), float(t), float(i / 50)};
                    (i % 3 == 0 ? b : a).store(power, pos, down);
                }
            });
        for (std::thread& t : pool) t.join();
        const int inB = kThreads * ((kEach + 2) / 3), inA = kThreads * kEach - inB;
        EXPECT_EQ(a.photonCount(), inA) << "before balancing";
        EXPECT_EQ(b.photonCount(), inB) << "before balancing";
        for (NaPhotonMap* map : {&a, &b}) {
            map->balance(3);
            std::vector<int> seen(kThreads * kEach, 0);
            for (int i = 1; i <= map->photonCount(); ++i) ++seen[size_t(map->photon(i).power[0])];
            for (int id = 0; id < kThreads * kEach; ++id)
                ASSERT_EQ(seen[size_t(id)], (map == &b) == (id % kEach % 3 == 0) ? 1 : 0) << id;
        }
        EXPECT_EQ(a.photonCount(), inA);
        EXPECT_EQ(b.photonCount(), inB);
    }
    {
        // One thread: 100 photons, halved; 100 more, quartered (a rescaling takes those stored
        // since the one before).
        NaPhotonMap map(0);
        const float one[3] = {1, 1, 1};
        for (int i = 0; i < 200; ++i) {
            if (i == 100) map.scalePhotonPower(0.5f);
            const float pos[3] = {float(i), 0, 0};
            map.store(one, pos, down);
        }
        map.scalePhotonPower(0.25f);
        ASSERT_EQ(map.photonCount(), 200);
        for (int i = 1; i <= 200; ++i)
            ASSERT_EQ(map.photon(i).power[0], i <= 100 ? 0.5f : 0.25f) << "stored " << i;
    }
}

// The kept estimates are made by whichever thread first asks for one: eight threads asking at
// once get, bit for bit, what one thread gets from a map built the same way with the estimates
// made up front.
TEST(PhotonMap, KeptEstimatesMadeOnFirstUseAgreeAcrossThreads) {
    const float up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    auto build = [&](NaPhotonMap& map, bool makeNow) {
        std::mt19937 rng(17);
        std::uniform_real_distribution<float> u(0, 3);
        map.setMaxDistance(0.3f);
        for (int i = 0; i < 40000; ++i) {
            const float power[3] = {float(i % 13), 1, 2};
            const float pos[3] = {u(rng), u(rng), 0};
            map.store(power, pos, down, up);
        }
        map.balance(2);
        map.precomputeIrradiance(50, 2, 4, makeNow);
        map.precomputeIrradiance(500, 2, 64, makeNow);
        std::vector<float> points;
        for (int i = 0; i < 500; ++i) points.insert(points.end(), {u(rng), u(rng), 0, 0, 0, 1});
        map.precomputeIrradianceAt(points, 50, 2);
    };
    std::mt19937 pick(3);
    std::uniform_real_distribution<float> v(-0.2f, 3.2f);
    std::vector<std::array<float, 3>> queries(3000);
    for (auto& q : queries) q = {v(pick), v(pick), 0};
    struct Answer {
        bool found[3];
        float e[3][3];
    };
    auto ask = [&](const NaPhotonMap& map, const std::array<float, 3>& q) {
        Answer a{};
        a.found[0] = map.precomputedIrradiance(a.e[0], q.data(), up, 50);
        a.found[1] = map.precomputedIrradiance(a.e[1], q.data(), up, 500);
        a.found[2] = map.precomputedIrradiance(a.e[2], q.data(), up, 50, true);
        return a;
    };
    NaPhotonMap alone(0), shared(0);
    build(alone, true);
    build(shared, false);
    std::vector<Answer> want;
    for (const auto& q : queries) want.push_back(ask(alone, q));
    constexpr int kThreads = 8;
    std::vector<std::vector<Answer>> got(kThreads);
    std::vector<std::thread> pool;
    for (int t = 0; t < kThreads; ++t)
        pool.emplace_back([&, t] {
            // Each thread walks the queries from its own starting point.
            for (size_t k = 0; k < queries.size(); ++k) {
                const size_t q = (k + size_t(t) * 397) % queries.size();
                got[size_t(t)].push_back(ask(shared, queries[q]));
            }
        });
    for (std::thread& t : pool) t.join();
    int found = 0;
    for (int t = 0; t < kThreads; ++t)
        for (size_t k = 0; k < queries.size(); ++k) {
            const Answer& g = got[size_t(t)][k];
            const Answer& w = want[(k + size_t(t) * 397) % queries.size()];
            for (int s = 0; s < 3; ++s) {
                ASSERT_EQ(g.found[s], w.found[s]) << t << " " << k << " set " << s;
                if (!w.found[s]) continue;
                ++found;
                ASSERT_EQ(std::memcmp(g.e[s], w.e[s], sizeof g.e[s]), 0) << t << " " << k;
            }
        }
    EXPECT_GT(found, kThreads * int(queries.size()));
}

TEST(PhotonBudget, BoundsAndWeightsPerLight) {
    struct Case {
        std::vector<double> powers;
        int photons;
        std::vector<int> bounds;
        std::vector<float> weights;
    };
    const Case cases[] = {
        {{3, 1}, 10, {8, 10}, {1 / 8.0f, 1 / 2.0f}},
        {{1, 1, 1}, 10, {4, 8, 10}, {1 / 4.0f, 1 / 4.0f, 1 / 2.0f}},
        {{1, 0, 1}, 10, {5, 5, 10}, {1 / 5.0f, 0, 1 / 5.0f}},
    };
    for (const Case& c : cases) {
        NaRayTrace rt;
        std::vector<std::unique_ptr<PowerLight>> lights;
        for (double p : c.powers) {
            lights.push_back(std::make_unique<PowerLight>(p));
            rt.addLight(lights.back().get());
        }
        rt.setPhotonCount(c.photons);
        rt.globalIllumination = true;
        EXPECT_EQ(rt.preparePhotonMaps(), unsigned(c.photons));
        EXPECT_EQ(rt.photonBounds, c.bounds);
        EXPECT_EQ(rt.photonWeights, c.weights);
    }
}

TEST(PhotonBudget, ManyLightsFewPhotonsNeverNegative) {
    // 200 equal lights share 100 photons: the bounds stop at the photon count and no light gets
    // a negative count or weight; every weight is one over the photons the light emits.
    NaRayTrace rt;
    std::vector<std::unique_ptr<PowerLight>> lights;
    for (int i = 0; i < 200; ++i) {
        lights.push_back(std::make_unique<PowerLight>(1));
        rt.addLight(lights.back().get());
    }
    rt.setPhotonCount(100);
    rt.globalIllumination = true;
    ASSERT_EQ(rt.preparePhotonMaps(), 100u);
    int previous = 0, emitted = 0;
    for (size_t i = 0; i < rt.photonBounds.size(); ++i) {
        const int d = rt.photonBounds[i] - previous;
        EXPECT_GE(d, 0);
        EXPECT_LE(rt.photonBounds[i], 100);
        EXPECT_FLOAT_EQ(rt.photonWeights[i], d > 0 ? 1.0f / float(d) : 0.0f);
        emitted += d;
        previous = rt.photonBounds[i];
    }
    EXPECT_EQ(emitted, 100);
}

TEST(PhotonBudget, CausticPassSharesAndTheCausticsOnlyFlow) {
    // One light, 10 photons, K = 11: 100 second-pass photons of weight 1/110.
    NaRayTrace rt;
    PowerLight light(1);
    rt.addLight(&light);
    rt.setPhotonCount(10);
    rt.globalIllumination = true;
    rt.causticPrecision = 11;
    ASSERT_EQ(rt.preparePhotonMaps(), 10u);
    const float power[3] = {1, 1, 1}, pos[3] = {0, 0, 0}, dir[3] = {0, 0, -1};
    rt.storeCausticPhoton(power, pos, dir);
    ASSERT_EQ(rt.prepareCausticPass(), 100u);
    EXPECT_EQ(rt.causticPhotonBounds, std::vector<int>{100});
    EXPECT_FLOAT_EQ(rt.causticPhotonWeights[0], 1.0f / 110);
    // The first pass's caustic photons keep 1/11 of their power.
    EXPECT_FLOAT_EQ(rt.causticPhotonMap->photon(1).power[0], 1.0f / 11);

    // Caustics only (no first pass): the second pass alone carries the light's whole power.
    NaRayTrace only;
    only.addLight(&light);
    only.setPhotonCount(10);
    only.oneLevelDistribution = true;
    only.causticsOn = true;
    only.causticPrecision = 11;
    only.preparePhotonMaps();
    ASSERT_EQ(only.prepareCausticPass(false), 100u);
    EXPECT_FLOAT_EQ(only.causticPhotonWeights[0] * 100, 1.0f);

    // Lights without power: no tables, and the caustic pass has nothing to emit.
    NaRayTrace dark;
    PowerLight none(0);
    dark.addLight(&none);
    dark.globalIllumination = true;
    dark.causticPrecision = 11;
    EXPECT_EQ(dark.preparePhotonMaps(), 0u);
    EXPECT_FALSE(dark.globalIllumination);
    EXPECT_EQ(dark.prepareCausticPass(false), 0u);
    EXPECT_FALSE(dark.emitAndTraceCausticPhoton(0));
    // A second-pass count that would overflow is held within an int.
    NaRayTrace huge;
    huge.addLight(&light);
    huge.setPhotonCount(400000000);
    huge.globalIllumination = true;
    huge.causticPrecision = 101;
    huge.preparePhotonMaps();
    const unsigned count = huge.prepareCausticPass();
    EXPECT_GT(count, 400000000u);
    EXPECT_LE(count, unsigned(INT32_MAX));
    EXPECT_EQ(unsigned(huge.causticPhotonBounds.back()), count);
}

TEST(PhotonMap, BalancingOnSeveralThreadsBuildsTheSameTree) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-5, 5);
    const float down[3] = {0, 0, -1};
    NaPhotonMap one(0), many(0);
    for (int i = 0; i < 60000; ++i) {
        const float power[3] = {float(i), 1, 2};
        const float pos[3] = {u(rng), u(rng), u(rng) * 0.2f};
        one.store(power, pos, down);
        many.store(power, pos, down);
    }
    one.balance(1);
    many.balance(8);
    ASSERT_EQ(one.photonCount(), 60000);
    ASSERT_EQ(many.photonCount(), 60000);
    for (int i = 1; i <= 60000; ++i) {
        const NaPhoton a = one.photon(i), b = many.photon(i);
        ASSERT_EQ(a.power[0], b.power[0]) << i;
        ASSERT_EQ(a.splitAxis, b.splitAxis) << i;
    }
}

// Balancing lays every stored photon out once, with its own position and power, as a kd-tree in
// heap order: each photon lies on its ancestors' sides of their split planes (at most the split
// on the left, at least on the right), on one thread and on several, also where many photons
// share coordinates (a plane of them, and positions on a coarse lattice).
TEST(PhotonMap, BalancingLaysEveryPhotonOutOnceOnItsSidesOfTheSplits) {
    std::mt19937 rng(29);
    std::uniform_int_distribution<int> lattice(-40, 40);
    const float down[3] = {0, 0, -1};
    for (int n : {2, 3, 8, 1000, 30001})
        for (unsigned threads : {1u, 8u}) {
            NaPhotonMap map(n);
            std::vector<std::array<float, 3>> stored;
            for (int i = 0; i < n; ++i) {
                const float power[3] = {float(i), 1, 2};
                const float pos[3] = {0.05f * float(lattice(rng)), 0.05f * float(lattice(rng)),
                                      i % 3 == 0 ? 0.0f : 0.05f * float(lattice(rng))};
                map.store(power, pos, down);
                stored.push_back({pos[0], pos[1], pos[2]});
            }
            map.balance(threads);
            ASSERT_EQ(map.photonCount(), n);
            std::vector<int> seen(size_t(n), 0);
            for (int j = 1; j <= n; ++j) {
                const NaPhoton p = map.photon(j);
                const int id = int(p.power[0]);
                ASSERT_TRUE(id >= 0 && id < n) << j;
                ++seen[size_t(id)];
                for (int k = 0; k < 3; ++k) ASSERT_EQ(p.position[k], stored[size_t(id)][size_t(k)]);
                for (int c = j; c > 1; c /= 2) {
                    const NaPhoton parent = map.photon(c / 2);
                    const int axis = parent.splitAxis;
                    ASSERT_LT(axis, 3);
                    if (c % 2 == 0)
                        ASSERT_LE(p.position[axis], parent.position[axis]) << n << " node " << j;
                    else
                        ASSERT_GE(p.position[axis], parent.position[axis]) << n << " node " << j;
                }
            }
            for (int id = 0; id < n; ++id) ASSERT_EQ(seen[size_t(id)], 1) << "photon " << id;
        }
}

TEST(PhotonMap, ThreadCountChangesNeitherTreeNorGridNorEstimates) {
    // Photons on the floor and two walls of a room, their coordinates on a 1/64 lattice so that
    // many share a value on the split axis (ties are where a partition's order shows), some
    // stored with a surface normal and some without, over several storing blocks. Built on one
    // thread and on several, the maps must agree bit for bit: the photons' order and split
    // axes, and every estimate, made by scanning the cells or by searching the tree, at
    // arbitrary points and precomputed.
    std::uniform_int_distribution<int> lattice(0, 4 * 64);
    const float up[3] = {0, 0, 1}, right[3] = {1, 0, 0}, left[3] = {-1, 0, 0};
    auto build = [&](NaPhotonMap& map, unsigned threads) {
        std::mt19937 r(23);
        map.setMaxDistance(0.3f);
        for (int i = 0; i < 110000; ++i) {
            float pos[3] = {float(lattice(r)) / 64, float(lattice(r)) / 64,
                            float(lattice(r)) / 64};
            const float* normal = up;
            if (i % 3 == 0) {
                pos[2] = 0;
            } else if (i % 3 == 1) {
                pos[0] = 0;
                normal = right;
            } else {
                pos[0] = 4;
                normal = left;
            }
            const float power[3] = {float(i % 101), float(i % 7), 1};
            const float dir[3] = {-normal[0] + 0.1f, 0.2f, -normal[2] - 0.3f};
            map.store(power, pos, dir, i % 5 == 0 ? nullptr : normal);
        }
        map.balance(threads);
        map.precomputeIrradiance(50, threads, 4);
        map.precomputeIrradiance(500, threads, 64);
    };
    NaPhotonMap one(0);
    build(one, 1);
    ASSERT_EQ(one.photonCount(), 110000);
    std::mt19937 pick(29);
    std::uniform_real_distribution<float> u(-0.2f, 4.2f);
    std::vector<std::array<float, 3>> points(600);
    for (auto& p : points) p = {u(pick), u(pick), u(pick) * 0.1f};
    for (unsigned threads : {3u, 8u}) {
        SCOPED_TRACE(threads);
        NaPhotonMap many(0);
        build(many, threads);
        ASSERT_EQ(many.photonCount(), one.photonCount());
        for (int i = 1; i <= one.photonCount(); ++i) {
            const NaPhoton a = one.photon(i), b = many.photon(i);
            ASSERT_EQ(std::memcmp(a.position, b.position, sizeof a.position), 0) << i;
            ASSERT_EQ(std::memcmp(a.power, b.power, sizeof a.power), 0) << i;
            ASSERT_EQ(std::memcmp(a.direction, b.direction, sizeof a.direction), 0) << i;
            ASSERT_EQ(a.splitAxis, b.splitAxis) << i;
        }
        EXPECT_EQ(many.precomputedCount(50), one.precomputedCount(50));
        EXPECT_EQ(many.precomputedCount(500), one.precomputedCount(500));
        const float* normals[] = {up, right, left};
        for (size_t q = 0; q < points.size(); ++q)
            for (const float* n : normals)
                for (int count : {50, 500, 3000}) {
                    float a[3], b[3];
                    one.irradianceEstimate(a, points[q].data(), n, count);
                    many.irradianceEstimate(b, points[q].data(), n, count);
                    ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << q << " count " << count;
                    if (count == 3000) continue;
                    float pa[3] = {-1, -1, -1}, pb[3] = {-1, -1, -1};
                    ASSERT_EQ(one.precomputedIrradiance(pa, points[q].data(), n, count),
                              many.precomputedIrradiance(pb, points[q].data(), n, count));
                    ASSERT_EQ(std::memcmp(pa, pb, sizeof pa), 0) << q << " count " << count;
                }
    }
}

TEST(PhotonMap, LargeMapsWithEstimatesMadeNowAgreeAcrossThreadCounts) {
    // Enough photons that the light passes (laying the photons out, filling the grid's cells,
    // picking the points of the estimates) are shared among threads, and that the balancing and
    // the search trees split into many tasks; coordinates on a 1/4096 lattice, so that ties on
    // the split axes are common. On eight threads the estimates of one count are made up front,
    // beside the layout of their set, and moved to their places in it; on one they are made as
    // asked for: every photon, every kept estimate and the entry it is kept at must agree bit
    // for bit.
    auto build = [](NaPhotonMap& map, std::vector<float>& points, unsigned threads) {
        std::mt19937 r(31);
        std::uniform_int_distribution<int> lattice(0, 4 * 4096);
        const float up[3] = {0, 0, 1}, right[3] = {1, 0, 0};
        map.setMaxDistance(0.1f);
        for (int i = 0; i < 300000; ++i) {
            const bool wall = i % 3 == 1;
            float pos[3] = {float(lattice(r)) / 4096, float(lattice(r)) / 4096,
                            float(lattice(r)) / 4096};
            if (wall)
                pos[0] = 0;
            else
                pos[2] = 0;
            const float power[3] = {float(i % 101), float(i % 7), 1};
            const float dir[3] = {wall ? -0.9f : 0.1f, 0.2f, wall ? 0.1f : -0.9f};
            map.store(power, pos, dir, i % 5 == 0 ? nullptr : wall ? right : up);
            if (i % 11 == 0) points.insert(points.end(), {pos[0] + 0.01f, pos[1], 0.02f, 0, 0, 1});
        }
        map.balance(threads);
        map.precomputeIrradiance(50, threads, 4, threads > 1);
        map.precomputeIrradiance(500, threads, 64);
        map.precomputeIrradianceAt(points, 50, threads, 1);
    };
    std::vector<float> pointsOne, pointsMany;
    NaPhotonMap one(0), many(0);
    build(one, pointsOne, 1);
    build(many, pointsMany, 8);
    ASSERT_EQ(many.photonCount(), one.photonCount());
    for (int i = 1; i <= one.photonCount(); ++i) {
        const NaPhoton a = one.photon(i), b = many.photon(i);
        ASSERT_EQ(std::memcmp(a.position, b.position, sizeof a.position), 0) << i;
        ASSERT_EQ(std::memcmp(a.power, b.power, sizeof a.power), 0) << i;
        ASSERT_EQ(a.splitAxis, b.splitAxis) << i;
    }
    std::mt19937 pick(37);
    std::uniform_real_distribution<float> u(-0.1f, 4.1f);
    const float up[3] = {0, 0, 1}, right[3] = {1, 0, 0};
    int found = 0;
    for (int q = 0; q < 4000; ++q) {
        const float at[3] = {q % 2 ? 0.01f : u(pick), u(pick), q % 2 ? u(pick) : 0.01f};
        for (const float* n : {up, right})
            for (int count : {50, 500})
                for (bool atPoints : {false, true}) {
                    if (atPoints && count == 500) continue;
                    const NaPhotonMap::KeptEstimateRef a =
                        one.findPrecomputed(at, n, count, atPoints);
                    const NaPhotonMap::KeptEstimateRef b =
                        many.findPrecomputed(at, n, count, atPoints);
                    ASSERT_EQ(a.found, b.found) << q;
                    ASSERT_EQ(a.entry, b.entry) << q;
                    if (!a.found) continue;
                    ++found;
                    float ea[3], eb[3];
                    one.readPrecomputed(a, ea);
                    many.readPrecomputed(b, eb);
                    ASSERT_EQ(std::memcmp(ea, eb, sizeof ea), 0) << q << " count " << count;
                }
    }
    EXPECT_GT(found, 4000);
}

TEST(PhotonMap, PrecomputedEstimatesAreThoseOfTheNearestFacingPhoton) {
    // Photons on the floor (normal up) and under a shelf 0.3 above it (normal down), stored
    // with their surface normals: every fourth of them carries the estimate made at it.
    std::mt19937 rng(5);
    const float* const up = kUp;
    const float* const under = kUnder;
    NaPhotonMap map(0);
    map.setMaxDistance(0.5f);
    using Stored = SurfacePhoton;
    const std::vector<Stored> stored = storeFloorAndShelf(map, rng, 7);
    map.balance(4);
    float e[3];
    const float at[3] = {2, 2, 0};
    EXPECT_FALSE(map.precomputedIrradiance(e, at, up, 40)) << "nothing precomputed yet";
    map.precomputeIrradiance(40, 3);
    EXPECT_EQ(map.precomputedCount(40), 1000);
    EXPECT_FALSE(map.precomputedIrradiance(e, at, up, 41)) << "made for another count";
    // A second set beside the first, at every sixty-fourth photon.
    map.precomputeIrradiance(400, 2, 64);
    EXPECT_EQ(map.precomputedCount(400), 63);
    EXPECT_EQ(map.precomputedCount(40), 1000);
    std::uniform_real_distribution<float> v(-0.5f, 4.5f);
    int used = 0;
    for (int q = 0; q < 300; ++q) {
        const bool floor = q % 2 == 0;
        const float pos[3] = {v(rng), v(rng), floor ? 0.05f : 0.25f};
        const float* normal = floor ? up : under;
        // The brute-force answer: the nearest of every fourth photon on a surface facing the
        // same way, strictly within the search radius, and the estimate made there.
        const int best = nearestOfEveryFourth(stored, pos, 0.25f,
                                              [&](const Stored& s) { return s.normal == normal; });
        float got[3] = {-1, -1, -1};
        const bool found = map.precomputedIrradiance(got, pos, normal, 40);
        ASSERT_EQ(found, best >= 0) << q;
        if (!found) continue;
        ++used;
        float want[3];
        map.irradianceEstimate(want, stored[size_t(best)].pos, normal, 40);
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(got[k], want[k], 1e-5f * std::max(1.0f, want[k]));
        EXPECT_GT(got[0], 0.0f);
    }
    EXPECT_GT(used, 200);
}

TEST(PhotonMap, EstimatesOfAnotherMapKeptBesideAreMadeAtTheSamePhotons) {
    // A map of photons on the floor and under a shelf, and a second map (as of caustics) with a
    // bright patch on the floor and a few photons elsewhere. The second map's estimate kept
    // beside an estimate of the first is the one made at that estimate's photon, with its
    // normal: found by the one search, the same as asked of the second map there.
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> u(0, 4), patch(1, 2);
    const float* const up = kUp;
    const float* const under = kUnder;
    const float down[3] = {0, 0, -1};
    NaPhotonMap map(0), other(0);
    map.setMaxDistance(0.5f);
    other.setMaxDistance(0.5f);
    using Stored = SurfacePhoton;
    const std::vector<Stored> stored = storeFloorAndShelf(map, rng, 5);
    for (int i = 0; i < 1500; ++i) {
        const bool bright = i % 10 != 0;
        const float power[3] = {2, 1.0f + float(i % 3), 1};
        const float pos[3] = {bright ? patch(rng) : u(rng), bright ? patch(rng) : u(rng), 0.0f};
        other.store(power, pos, down, up);
    }
    map.balance(2);
    other.balance(3);
    EXPECT_FALSE(map.keepEstimatesBeside(40, other, 30)) << "nothing precomputed yet";
    map.precomputeIrradiance(40, 2);
    map.precomputeIrradiance(400, 2, 64);
    std::uniform_real_distribution<float> v(-0.5f, 4.5f);
    int bright = 0, dark = 0;
    // Made as asked for, then made at once on three threads.
    for (int q = 0; q < 400; ++q) {
        if (q % 200 == 0) {
            ASSERT_TRUE(map.keepEstimatesBeside(40, other, 30, 3, q > 0));
        }
        const bool floor = q % 2 == 0;
        const float pos[3] = {v(rng), v(rng), floor ? 0.05f : 0.25f};
        const float* normal = floor ? up : under;
        const NaPhotonMap::KeptEstimateRef ref = map.findPrecomputed(pos, normal, 40);
        const int best = nearestOfEveryFourth(stored, pos, 0.25f,
                                              [&](const Stored& s) { return s.normal == normal; });
        ASSERT_EQ(ref.found, best >= 0) << q;
        ASSERT_EQ(map.hasEstimateBeside(ref), ref.set != nullptr) << q;
        if (!ref.set) continue;
        EXPECT_FALSE(map.hasEstimateBeside(map.findPrecomputed(pos, normal, 400)))
            << "only the set it was kept for";
        float got[3] = {-1, -1, -1}, want[3];
        map.readEstimateBeside(ref, got);
        other.irradianceEstimate(want, stored[size_t(best)].pos, normal, 30);
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(got[k], want[k], 1e-5f * std::max(1.0f, want[k]));
        // Kept once made: asked again, the same bits.
        float again[3];
        map.readEstimateBeside(ref, again);
        ASSERT_EQ(std::memcmp(got, again, sizeof got), 0) << q;
        (got[0] > 0 ? bright : dark) += 1;
    }
    EXPECT_GT(bright, 20);
    EXPECT_GT(dark, 100) << "under the shelf the other map's photons all face away";
    // A set made again replaces the one the estimates were kept beside.
    map.precomputeIrradiance(40, 2);
    const float at[3] = {1.5f, 1.5f, 0.05f};
    const NaPhotonMap::KeptEstimateRef ref = map.findPrecomputed(at, up, 40);
    ASSERT_TRUE(ref.set != nullptr);
    EXPECT_FALSE(map.hasEstimateBeside(ref));
}

TEST(PhotonMap, NearestFacingEstimateAmongSurfacesOfManyOrientations) {
    // Patches of photons facing 14 ways (the axes and the cube's diagonals, at least 54 degrees
    // apart) crowd the same region, as in the corners of a room, with a tenth of the photons
    // facing at random among them: the search, which passes over groups of estimates that all
    // face away from the query, must still find the nearest one that faces it.
    std::vector<std::array<float, 3>> ways;
    for (int k = 0; k < 3; ++k)
        for (float sign : {1.0f, -1.0f}) {
            std::array<float, 3> d = {0, 0, 0};
            d[size_t(k)] = sign;
            ways.push_back(d);
        }
    const float c = 1.0f / std::sqrt(3.0f);
    for (int i = 0; i < 8; ++i)
        ways.push_back({i & 1 ? c : -c, i & 2 ? c : -c, i & 4 ? c : -c});
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(0, 1);
    auto tangents = [](const std::array<float, 3>& n, float* t1, float* t2) {
        const float a[3] = {std::fabs(n[0]) < 0.9f ? 1.0f : 0.0f, std::fabs(n[0]) < 0.9f ? 0.0f : 1.0f, 0};
        t1[0] = n[1] * a[2] - n[2] * a[1];
        t1[1] = n[2] * a[0] - n[0] * a[2];
        t1[2] = n[0] * a[1] - n[1] * a[0];
        const float l = std::sqrt(t1[0] * t1[0] + t1[1] * t1[1] + t1[2] * t1[2]);
        for (int k = 0; k < 3; ++k) t1[k] /= l;
        t2[0] = n[1] * t1[2] - n[2] * t1[1];
        t2[1] = n[2] * t1[0] - n[0] * t1[2];
        t2[2] = n[0] * t1[1] - n[1] * t1[0];
    };
    struct Patch {
        float centre[3];
        int way;
    };
    std::vector<Patch> patches(40);
    for (Patch& p : patches) {
        for (float& x : p.centre) x = 2 * u(rng);
        p.way = int(rng() % ways.size());
    }
    NaPhotonMap map(0);
    map.setMaxDistance(0.25f);
    struct Stored {
        float pos[3];
        int way;
    };
    std::vector<Stored> stored;
    for (int i = 0; i < 8000; ++i) {
        Stored s{};
        if (i % 10 == 9) {
            for (float& x : s.pos) x = 2 * u(rng);
            s.way = int(rng() % ways.size());
        } else {
            const Patch& p = patches[rng() % patches.size()];
            float t1[3], t2[3];
            tangents(ways[size_t(p.way)], t1, t2);
            const float a = 0.6f * u(rng) - 0.3f, b = 0.6f * u(rng) - 0.3f;
            for (int k = 0; k < 3; ++k) s.pos[k] = p.centre[k] + a * t1[k] + b * t2[k];
            s.way = p.way;
        }
        const std::array<float, 3>& n = ways[size_t(s.way)];
        const float power[3] = {1.0f + float(i % 5), 1, 1};
        const float arriving[3] = {-n[0], -n[1], -n[2]};
        map.store(power, s.pos, arriving, n.data());
        stored.push_back(s);
    }
    map.balance(2);
    map.precomputeIrradiance(40, 2);
    ASSERT_EQ(map.precomputedCount(40), 2000);
    int found = 0;
    for (int q = 0; q < 800; ++q) {
        // Near a patch, turned up to 15 degrees from its way: it agrees with that way alone.
        const Patch& near = patches[rng() % patches.size()];
        const int way = near.way;
        float t1[3], t2[3];
        tangents(ways[size_t(way)], t1, t2);
        const float tilt = 0.26f * u(rng), turn = 6.2831853f * u(rng);
        float normal[3], pos[3];
        for (int k = 0; k < 3; ++k) {
            normal[k] = std::cos(tilt) * ways[size_t(way)][size_t(k)] +
                        std::sin(tilt) * (std::cos(turn) * t1[k] + std::sin(turn) * t2[k]);
            pos[k] = near.centre[k] + 0.8f * u(rng) - 0.4f;
        }
        // The nearest of every fourth photon facing that way, strictly within the radius.
        const int best = nearestOfEveryFourth(stored, pos, 0.0625f,
                                              [&](const Stored& s) { return s.way == way; });
        if (expectKeptEstimate(map, pos, normal, best < 0 ? nullptr : stored[size_t(best)].pos,
                               ways[size_t(way)].data(), q))
            ++found;
        if (HasFailure()) return;
    }
    EXPECT_GT(found, 400);
}

TEST(PhotonMap, EstimatesPrecomputedAtPointsOfSurfacesWithoutPhotons) {
    // Photons on a floor (arriving downward); a sphere-like surface above it holds none, and
    // the points where photons met it carry estimates of their own: the floor's photons as seen
    // from the point with its normal, kept apart from the estimates at the photons.
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(0, 2), w(-1, 1);
    const float down[3] = {0, 0, -1}, up[3] = {0, 0, 1};
    NaPhotonMap map(0);
    map.setMaxDistance(0.4f);
    for (int i = 0; i < 3000; ++i) {
        const float pos[3] = {u(rng), u(rng), 0};
        const float power[3] = {1, 0.5f, 0.25f};
        // Some photons arrive slanted, so that a slanted normal sees part of them.
        const float dir[3] = {0.6f * w(rng), 0.6f * w(rng), -0.8f};
        map.store(power, pos, i % 2 ? down : dir, up);
    }
    map.balance(2);
    map.precomputeIrradiance(40, 2);
    // Points 0.1 above the floor with normals down, sideways and up; and one far above it.
    const float sideways[3] = {0.70710678f, 0, -0.70710678f}, below[3] = {0, 0, -1};
    struct Point {
        float at[3];
        const float* normal;
    };
    const Point points[] = {{{1.0f, 1.0f, 0.1f}, below},
                            {{0.6f, 1.2f, 0.1f}, sideways},
                            {{1.4f, 0.8f, 0.1f}, up},
                            {{1.0f, 1.0f, 3.0f}, below}};
    std::vector<float> flat;
    for (const Point& p : points) {
        flat.insert(flat.end(), p.at, p.at + 3);
        flat.insert(flat.end(), p.normal, p.normal + 3);
    }
    float e[3];
    EXPECT_FALSE(map.precomputedIrradiance(e, points[0].at, below, 40, true));
    map.precomputeIrradianceAt(flat, 40, 2);
    EXPECT_EQ(map.precomputedCount(40, true), 4);
    EXPECT_EQ(map.precomputedCount(40), 750) << "the estimates at photons stay as they were";
    for (const Point& p : points) {
        float got[3] = {-1, -1, -1}, want[3];
        ASSERT_TRUE(map.precomputedIrradiance(got, p.at, p.normal, 40, true));
        map.irradianceEstimate(want, p.at, p.normal, 40);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-5f * std::max(1.0f, want[k]));
    }
    // The downward normal sees no photon arriving at its front, the upward one sees all; far
    // above the floor nothing is near.
    float got[3];
    ASSERT_TRUE(map.precomputedIrradiance(got, points[0].at, below, 40, true));
    EXPECT_EQ(got[0], 0.0f);
    ASSERT_TRUE(map.precomputedIrradiance(got, points[2].at, up, 40, true));
    EXPECT_GT(got[0], 0.0f);
    // A point nearer to the sideways one with a normal that agrees takes its value; one whose
    // normal faces elsewhere finds none.
    const float nearSideways[3] = {0.62f, 1.2f, 0.1f};
    float want[3];
    map.precomputedIrradiance(want, points[1].at, sideways, 40, true);
    ASSERT_TRUE(map.precomputedIrradiance(got, nearSideways, sideways, 40, true));
    EXPECT_EQ(got[0], want[0]);
    const float other[3] = {0, 1, 0};
    EXPECT_FALSE(map.precomputedIrradiance(got, nearSideways, other, 40, true));
    // Without the flag the estimates at photons answer: the floor's set, facing up.
    ASSERT_TRUE(map.precomputedIrradiance(got, points[2].at, up, 40));
}

TEST(PhotonMap, NearestFacingEstimateWhateverTheSpreadOfThePoints) {
    // The nearest kept estimate is looked for near the point first and farther only when that
    // cannot settle it: the answer must be the brute-force one for points on one plane, on one
    // line, sparse in a large box (the nearest many of their spacings away), and for a dense
    // cluster with a few far photons; queried near photons and anywhere in and around their
    // box. Kept photons face up and down in turn, so that the nearest one often faces away.
    struct Case {
        const char* name;
        int photons;
        float radius;
        // Coordinate k of photon i, from a number in [0, 1).
        float (*place)(int i, int k, float r);
        float nearSpread;         // queries near a photon: up to this far on each axis
        float boxLo, boxHi;       // the others: anywhere in this cube
    };
    const Case cases[] = {
        {"plane", 6000, 0.4f, [](int, int k, float r) { return k == 2 ? 0.0f : 4 * r; }, 0.3f,
         -0.6f, 4.6f},
        {"line", 3000, 0.3f, [](int, int k, float r) { return k == 0 ? 5 * r : 0.0f; }, 0.2f,
         -0.5f, 5.5f},
        {"sparse", 60, 6.0f, [](int, int, float r) { return 10 * r; }, 3.0f, -2.0f, 12.0f},
        {"cluster and far photons", 4000, 30.0f,
         [](int i, int k, float r) {
             return i % 500 == 8 ? ((i / 500 + k) % 2 ? 20.0f : -20.0f) + r : 0.1f * r;
         },
         0.5f, -22.0f, 22.0f},
    };
    const float up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(23);
        std::uniform_real_distribution<float> u(0, 1);
        NaPhotonMap map(0);
        map.setMaxDistance(c.radius);
        struct Stored {
            float pos[3];
            bool up;
        };
        std::vector<Stored> stored;
        for (int i = 0; i < c.photons; ++i) {
            Stored s{};
            for (int k = 0; k < 3; ++k) s.pos[k] = c.place(i, k, u(rng));
            s.up = (i / 4) % 2 == 0;
            const float power[3] = {1.0f + float(i % 3), 1, 1};
            map.store(power, s.pos, s.up ? down : up, s.up ? up : down);
            stored.push_back(s);
        }
        map.balance(2);
        map.precomputeIrradiance(40, 2);
        ASSERT_EQ(map.precomputedCount(40), (c.photons + 3) / 4);
        int found = 0;
        for (int q = 0; q < 800; ++q) {
            const bool facingUp = q % 2 == 0;
            float pos[3];
            if (q % 4 < 3) {
                const Stored& s = stored[rng() % stored.size()];
                for (int k = 0; k < 3; ++k) pos[k] = s.pos[k] + c.nearSpread * (2 * u(rng) - 1);
            } else {
                for (float& x : pos) x = c.boxLo + (c.boxHi - c.boxLo) * u(rng);
            }
            const int best = nearestOfEveryFourth(stored, pos, c.radius * c.radius,
                                                  [&](const Stored& s) { return s.up == facingUp; });
            const float* normal = facingUp ? up : down;
            if (expectKeptEstimate(map, pos, normal, best < 0 ? nullptr : stored[size_t(best)].pos,
                                   normal, q))
                ++found;
            if (HasFailure()) return;
        }
        EXPECT_GT(found, 200);
    }
}

TEST(PhotonMap, SetsPrecomputedAtOnceAreThoseMadeOneAfterAnother) {
    // The photon phase makes the estimates of one count while it lays out the sets of other
    // counts (at photons and at points of surfaces without photons) on other threads: every set
    // must come out whole and the same as when they are made one after another.
    auto fill = [](NaPhotonMap& map) {
        std::mt19937 rng(41);
        std::uniform_real_distribution<float> u(0, 3);
        const float up[3] = {0, 0, 1}, right[3] = {1, 0, 0};
        map.setMaxDistance(0.3f);
        for (int i = 0; i < 60000; ++i) {
            const bool wall = i % 3 == 0;
            const float pos[3] = {wall ? 0.0f : u(rng), u(rng), wall ? u(rng) : 0.0f};
            const float power[3] = {float(i % 13), 1, 0.5f};
            const float dir[3] = {wall ? -0.8f : 0.3f, 0.1f, wall ? 0.2f : -0.9f};
            map.store(power, pos, dir, wall ? right : up);
        }
        map.balance(2);
    };
    std::vector<float> points;
    std::mt19937 rng(43);
    std::uniform_real_distribution<float> u(0, 3);
    for (int i = 0; i < 4000; ++i) {
        const float p[6] = {u(rng), u(rng), 0.05f, 0, 0, 1};
        points.insert(points.end(), p, p + 6);
    }
    struct Set {
        int count;
        bool atPoints;
    };
    const Set sets[] = {{50, false}, {500, false}, {50, true}, {500, true}};
    auto make = [&](NaPhotonMap& map, size_t which) {
        if (which == 0) map.precomputeIrradiance(50, 2, 4, true);
        if (which == 1) map.precomputeIrradiance(500, 2, 64);
        if (which == 2) map.precomputeIrradianceAt(points, 50, 2, 1);
        if (which == 3) map.precomputeIrradianceAt(points, 500, 2, 16);
    };
    NaPhotonMap serial(0), together(0);
    fill(serial);
    fill(together);
    for (size_t s = 0; s < std::size(sets); ++s) make(serial, s);
    // Each round replaces the sets of the one before, while the others are being made.
    for (int round = 0; round < 6; ++round) {
        std::vector<std::thread> threads;
        for (size_t s = 0; s < std::size(sets); ++s)
            threads.emplace_back([&, s] { make(together, s); });
        for (std::thread& t : threads) t.join();
    }
    const float up[3] = {0, 0, 1}, right[3] = {1, 0, 0};
    for (const Set& set : sets) {
        SCOPED_TRACE(testing::Message() << set.count << (set.atPoints ? " at points" : ""));
        ASSERT_GT(serial.precomputedCount(set.count, set.atPoints), 0);
        EXPECT_EQ(together.precomputedCount(set.count, set.atPoints),
                  serial.precomputedCount(set.count, set.atPoints));
        std::mt19937 pick(47);
        for (int q = 0; q < 300; ++q) {
            const float at[3] = {u(pick), u(pick), 0.05f * float(q % 3)};
            for (const float* n : {up, right}) {
                float a[3] = {-1, -1, -1}, b[3] = {-1, -1, -1};
                const bool hasA = serial.precomputedIrradiance(a, at, n, set.count, set.atPoints);
                const bool hasB =
                    together.precomputedIrradiance(b, at, n, set.count, set.atPoints);
                ASSERT_EQ(hasA, hasB) << q;
                EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << q;
            }
        }
    }
}

TEST(PhotonMap, KeptEstimateOfALonePhotonAtTheEdgeOfTheRadius) {
    // A clump of photons far from the others, across cells that hold none: looked up from just
    // inside the search radius of its kept photon, the clump's estimate answers; from just
    // outside none does (black, or none found and the estimate made on the spot is black), and
    // from the empty cells farther on the answer is black.
    const float r = 0.5f;
    const float up[3] = {0, 0, 1}, down[3] = {0, 0, -1};
    const float power[3] = {1, 2, 3};
    NaPhotonMap map(0);
    map.setMaxDistance(r);
    // The clump's kept photon (the first stored with a normal is kept) at (10, 10, 0), its
    // other photons a little toward -x, so that from +x the kept one is the nearest.
    const float lone[3] = {10, 10, 0};
    map.store(power, lone, down, up);
    for (int i = 1; i < 12; ++i) {
        const float p[3] = {10.0f - 1e-3f * float(i), 10, 0};
        map.store(power, p, down, up);
    }
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> u(0, 4);
    for (int i = 0; i < 2000; ++i) {
        const float p[3] = {u(rng), u(rng), 0};
        map.store(power, p, down, up);
    }
    map.balance(2);
    map.precomputeIrradiance(8, 2);
    float atLone[3];
    map.irradianceEstimate(atLone, lone, up, 8);
    ASSERT_GT(atLone[0], 0.0f);
    const float diagonal = 0.70710678f;
    struct Case {
        float dx, dy, d;  // direction in the floor's plane and distance from the kept photon
        bool kept;        // whether the clump's estimate answers
        bool black;       // whether the answer is black without an estimate made on the spot
    };
    const Case cases[] = {
        {1, 0, 0.999f * r, true, false},
        {1, 0, 1.001f * r, false, false},
        {0, 1, 0.999f * r, true, false},
        {0, 1, 1.001f * r, false, false},
        {0, -1, 0.999f * r, true, false},
        {diagonal, diagonal, 0.999f * r, true, false},
        {diagonal, diagonal, 1.001f * r, false, false},
        {1, 0, 1.6f * r, false, false},
        {1, 0, 2.5f * r, false, true},
        {0, 1, 4.0f * r, false, true},
        {-diagonal, diagonal, 3.0f * r, false, true},
    };
    for (const Case& c : cases) {
        const float at[3] = {lone[0] + c.dx * c.d, lone[1] + c.dy * c.d, 0};
        const NaPhotonMap::KeptEstimateRef ref = map.findPrecomputed(at, up, 8);
        float got[3] = {-1, -1, -1};
        const bool has = map.precomputedIrradiance(got, at, up, 8);
        EXPECT_EQ(has, ref.found) << c.dx << " " << c.dy << " " << c.d;
        if (c.kept) {
            ASSERT_TRUE(has) << c.dx << " " << c.dy << " " << c.d;
            EXPECT_NE(ref.set, nullptr);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(got[k], atLone[k]) << c.d;
            continue;
        }
        if (c.black) {
            EXPECT_TRUE(has) << c.dx << " " << c.dy << " " << c.d;
        }
        if (has) {
            EXPECT_EQ(ref.set, nullptr) << c.dx << " " << c.dy << " " << c.d;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(got[k], 0.0f) << c.d;
        }
        float exact[3];
        map.irradianceEstimate(exact, at, up, 8);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(exact[k], 0.0f) << c.d;
    }
}

TEST(PhotonMap, NearestFacingPointInACrowdedCell) {
    // Kept points clumped into one cell of the facing grid (two far points stretch the grid's
    // cells), some facing away: the point found must be the nearest facing one wherever it
    // stands in the cell's list, for every count of points in the cell, as the best changes
    // within a run of points looked at together and in the points left after such runs.
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> u(0, 2), v(-0.012f, 0.012f);
    const float down[3] = {0, 0, -1}, up[3] = {0, 0, 1};
    NaPhotonMap map(0);
    map.setMaxDistance(0.4f);
    for (int i = 0; i < 3000; ++i) {
        const float pos[3] = {u(rng), u(rng), 0};
        const float power[3] = {float(i + 1), 1, 1};
        map.store(power, pos, down, up);
    }
    map.balance(1);
    constexpr int kCount = 8;
    for (int n = 1; n <= 13; ++n) {
        std::vector<std::array<float, 6>> clump;
        for (int i = 0; i < n; ++i) {
            const float* normal = i % 3 == 1 ? down : up;
            clump.push_back({1.03f + v(rng), 1.03f + v(rng), 0.1f + 0.003f * float(i), normal[0],
                             normal[1], normal[2]});
        }
        std::vector<float> flat = {-50, 1, 0.1f, 0, 0, 1};
        for (const auto& p : clump) flat.insert(flat.end(), p.begin(), p.end());
        flat.insert(flat.end(), {50, 1, 0.1f, 0, 0, 1});
        map.precomputeIrradianceAt(flat, kCount, 1);
        ASSERT_EQ(map.precomputedCount(kCount, true), n + 2);
        // The estimates of the facing points differ, so that the value tells the point.
        std::vector<std::array<float, 3>> values;
        for (const auto& p : clump) {
            std::array<float, 3> e;
            map.irradianceEstimate(e.data(), p.data(), p.data() + 3, kCount);
            values.push_back(e);
        }
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < i; ++j)
                if (clump[size_t(i)][5] > 0 && clump[size_t(j)][5] > 0) {
                    ASSERT_NE(values[size_t(i)], values[size_t(j)]) << n << ": " << i << ", " << j;
                }
        for (int q = 0; q < 40; ++q) {
            const float at[3] = {1.03f + v(rng), 1.03f + v(rng), 0.1f + 0.002f * float(q % 20)};
            int want = -1;
            float best2 = 0;
            for (int i = 0; i < n; ++i) {
                if (clump[size_t(i)][5] < 0) continue;
                const float dx = clump[size_t(i)][0] - at[0], dy = clump[size_t(i)][1] - at[1],
                            dz = clump[size_t(i)][2] - at[2];
                const float d2 = dx * dx + dy * dy + dz * dz;
                if (want < 0 || d2 < best2) {
                    want = i;
                    best2 = d2;
                }
            }
            float got[3] = {-1, -1, -1};
            const bool found = map.precomputedIrradiance(got, at, up, kCount, true);
            ASSERT_EQ(found, want >= 0) << n << " points, query " << q;
            if (want < 0) continue;
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(got[k], values[size_t(want)][size_t(k)]) << n << " points, query " << q;
        }
        // Facing down, only the points facing down answer, or none when the clump has none.
        float got[3];
        const float at[3] = {1.03f, 1.03f, 0.1f};
        EXPECT_EQ(map.precomputedIrradiance(got, at, down, kCount, true), n >= 2) << n;
    }
}

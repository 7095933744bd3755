// The screen grid of primary rays and the 3D grid of all other rays against a brute-force
// search over every part, and the clip plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "NaRenderTestSupport.h"
#include "figures/basic/Na3DViewPoint.h"
#include "foundation/Na2DGridWithDepth.h"
#include "render/Na3DVRTMaterial.h"
#include "render/NaRenderSceneParts.h"
#include "render/NaRTExtraData.h"
#include "render/NaRTMaterial.h"

namespace {

// The nearest hit over every part; second receives the next distinct distance.
const NaRTObject* bruteNearest(const NaRayTrace& rt, const Na3DPoint& o, const Na3DPoint& d,
                               double& best, double& second) {
    best = second = std::numeric_limits<double>::infinity();
    const NaRTObject* found = nullptr;
    for (int i = 0; i < rt.partCount(); ++i) {
        double t;
        Na3DPoint sn, gn;
        NaRTMaterial m;
        NaRTExtraData* x = nullptr;
        if (!rt.part(i)->intersect(t, sn, gn, m, x, o, d)) continue;
        delete x;
        if (t < best) {
            second = best;
            best = t;
            found = rt.part(i);
        } else if (t < second) {
            second = t;
        }
    }
    return found;
}

void randomScene(natest::Scene& s, int triangles, int spheres, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-4, 4);
    auto* m = s.material(0xFFFFFF, 0x808080);
    for (int i = 0; i < triangles; ++i) {
        const Na3DPoint c(u(rng), u(rng), u(rng));
        auto near = [&] { return c + Na3DPoint(u(rng), u(rng), u(rng)) * 0.3; };
        s.triangle(near(), near(), near(), m);
    }
    for (int i = 0; i < spheres; ++i) {
        auto* p = s.add(new Na3DViewPoint(Na3DPoint(u(rng), u(rng), u(rng)), m));
        p->setRadius(float(0.1 + 0.05 * (i % 5)));
    }
}

}  // namespace

TEST(Acceleration, PrimaryHitsAgreeWithEveryPart) {
    natest::Scene s;
    randomScene(s, 400, 30, 11);
    natest::PinholeCamera cam;
    cam.eye = Na3DPoint(3, -9, 5);
    cam.forward = Na3DPoint(0, 0, 0) - cam.eye;
    cam.up = Na3DPoint(0, 0, 1);
    cam.width = 80;
    cam.height = 60;
    NaRayTrace& rt = s.build(cam);
    ASSERT_NE(rt.screenGrid, nullptr);
    int hits = 0;
    for (int y = 0; y < cam.height; ++y)
        for (int x = 0; x < cam.width; ++x) {
            NaRTExtraData* extra = nullptr;
            Na3DPoint hit, sn, gn, o, d;
            NaRTMaterial m;
            const NaRTObject* p = rt.findPrimaryHit(extra, hit, sn, gn, m, o, d, x + 0.5, y + 0.5);
            delete extra;
            double best, second;
            const NaRTObject* want = bruteNearest(rt, o, d, best, second);
            if (!want) {
                EXPECT_EQ(p, nullptr) << x << "," << y;
                continue;
            }
            ASSERT_NE(p, nullptr) << x << "," << y;
            EXPECT_NEAR((hit - o).length(), best, 1e-9) << x << "," << y;
            if (second - best > 1e-9) {
                EXPECT_EQ(p, want);
            }
            ++hits;
        }
    EXPECT_GT(hits, 1000);
}

// A scene of many parts walks the grid; one of a few dozen tests every part the ray meets.
TEST(Acceleration, NearestHitsAgreeWithEveryPart) {
    struct Case {
        int triangles, spheres;
        unsigned seed;
    };
    for (const Case& k : {Case{600, 40, 12}, Case{30, 7, 14}}) {
        SCOPED_TRACE(testing::Message() << k.triangles << " triangles");
        natest::Scene s;
        randomScene(s, k.triangles, k.spheres, k.seed);
        natest::PinholeCamera cam;
        cam.eye = Na3DPoint(0, 0, 20);
        NaRayTrace& rt = s.build(cam);
        std::mt19937 rng(13);
        std::uniform_real_distribution<double> u(-1, 1);
        int hits = 0;
        for (int i = 0; i < 4000; ++i) {
            // Origins inside and outside the scene box, in every direction.
            const Na3DPoint o(u(rng) * 8, u(rng) * 8, u(rng) * 8);
            Na3DPoint d(u(rng), u(rng), u(rng));
            if (i % 10 == 0) d = Na3DPoint(0, 0, i % 20 == 0 ? 1 : -1);  // along an axis
            if (d.length() < 0.05) continue;
            d.normalize();
            NaRTExtraData* extra = nullptr;
            Na3DPoint hit, sn, gn;
            NaRTMaterial m;
            const NaRTObject* p = rt.findNearestHit(extra, hit, sn, gn, m, o, d, 0);
            delete extra;
            double best, second;
            const NaRTObject* want = bruteNearest(rt, o, d, best, second);
            if (!want) {
                EXPECT_EQ(p, nullptr) << i;
                continue;
            }
            ASSERT_NE(p, nullptr) << i;
            EXPECT_NEAR((hit - o).length(), best, 1e-9) << i;
            if (second - best > 1e-9) {
                EXPECT_EQ(p, want) << i;
            }
            ++hits;
        }
        EXPECT_GT(hits, k.triangles > 100 ? 500 : 100);
    }
}

// Two parts at the same distance: the one the grid walk meets first is the hit, in a scene of
// a few parts as in one of many (coincident triangles of two materials; the many-part scene has
// small triangles far below).
TEST(Acceleration, TiesGoToTheSamePartWithFewOrManyParts) {
    auto winners = [](int farTriangles) {
        natest::Scene s;
        auto* first = s.material(0xFF0000, 0xFF0000);
        auto* second = s.material(0x00FF00, 0x00FF00);
        const Na3DPoint a(-2, -2, 0), b(2, -2, 0), c(0, 2, 0);
        s.triangle(a, b, c, first);
        s.triangle(a, b, c, second);
        for (int i = 0; i < farTriangles; ++i) {
            const Na3DPoint q(-3 + 0.1 * i, 0, -40);
            s.triangle(q, q + Na3DPoint(0.05, 0, 0), q + Na3DPoint(0, 0.05, 0), first);
        }
        natest::PinholeCamera cam;
        cam.eye = Na3DPoint(0, 0, 20);
        NaRayTrace& rt = s.build(cam);
        std::vector<int> found;
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(-1, 1);
        for (int i = 0; i < 200; ++i) {
            const Na3DPoint o(u(rng), u(rng), 5);
            const Na3DPoint d = Na3DPoint(u(rng) * 0.1, u(rng) * 0.1, -1).normalized();
            NaRTExtraData* extra = nullptr;
            Na3DPoint hit, sn, gn;
            NaRTMaterial m;
            const NaRTObject* p = rt.findNearestHit(extra, hit, sn, gn, m, o, d, 0);
            delete extra;
            int index = -1;
            for (int k = 0; k < rt.partCount(); ++k)
                if (rt.part(k) == p) index = k;
            found.push_back(index);
        }
        return found;
    };
    const std::vector<int> few = winners(0), many = winners(100);
    EXPECT_EQ(few, many);
    EXPECT_GT(std::count_if(few.begin(), few.end(), [](int k) { return k >= 0; }), 100);
}

TEST(Acceleration, ViewPlaneWindowAndClipPlane) {
    natest::Scene s;
    auto* m = s.material(0xFFFFFF, 0xFFFFFF);
    // A wall in front, a triangle wholly behind the camera, and a sphere whose box reaches
    // behind the view plane.
    s.quad(Na3DPoint(-5, -5, -10), Na3DPoint(5, -5, -10), Na3DPoint(5, 5, -10),
           Na3DPoint(-5, 5, -10), m);
    s.triangle(Na3DPoint(0, 0, 3), Na3DPoint(1, 0, 3), Na3DPoint(0, 1, 3), m);
    auto* ball = s.add(new Na3DViewPoint(Na3DPoint(0, 0, -1), m));
    ball->setRadius(1.5f);
    natest::PinholeCamera cam;
    cam.eye = Na3DPoint(0, 0, 0);
    NaRayTrace& rt = s.build(cam);
    ASSERT_NE(rt.screenGrid, nullptr);
    int sphere = -1, behind = -1;
    for (int i = 0; i < rt.partCount(); ++i) {
        double b[6];
        rt.part(i)->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        if (b[5] > 2) behind = i;
        if (!rt.part(i)->isTriangle()) sphere = i;
    }
    bool sphereListed = false, behindListed = false;
    for (const auto* r : rt.screenGrid->records) {
        sphereListed = sphereListed || r->id == sphere;
        behindListed = behindListed || r->id == behind;
    }
    EXPECT_TRUE(sphereListed);   // placed through its clipped faces
    EXPECT_FALSE(behindListed);  // wholly behind the view plane
    // The eye inside the sphere sees its far side.
    double r, g, b, dist;
    ASSERT_TRUE(rt.tracePixel(r, g, b, dist, 32, 32));
    EXPECT_NEAR(dist, 2.5 - cam.nearDistance, 1e-9);

    // A clip plane between the eye and the sphere: hits are measured from the plane.
    const double between[4] = {0, 0, 1, 0.1};  // hidden where z >= -0.1
    rt.setClipPlane(true, between);
    NaRTExtraData* extra = nullptr;
    Na3DPoint hit, sn, gn, o, d;
    NaRTMaterial mat;
    ASSERT_NE(rt.findPrimaryHit(extra, hit, sn, gn, mat, o, d, 32, 32), nullptr);
    delete extra;
    EXPECT_NEAR(o.z, -0.1, 1e-9);
    ASSERT_TRUE(rt.tracePixel(r, g, b, dist, 32, 32));
    EXPECT_NEAR(dist, 2.4, 1e-9);
    // A primary ray starting on the hidden side and pointing away: nothing; one starting on
    // the visible side and pointing away from the plane: not clipped.
    const double behindEye[4] = {0, 0, -1, 0.01};  // hidden where z <= 0.01: the eye is hidden
    rt.setClipPlane(true, behindEye);
    EXPECT_EQ(rt.findPrimaryHit(extra, hit, sn, gn, mat, o, d, 32, 32), nullptr);
    const double ahead[4] = {0, 0, 1, -5};  // hidden where z >= 5, behind the eye
    rt.setClipPlane(true, ahead);
    ASSERT_NE(rt.findPrimaryHit(extra, hit, sn, gn, mat, o, d, 32, 32), nullptr);
    delete extra;
    // The same rules for other rays: a segment wholly hidden meets nothing.
    rt.setClipPlane(true, behindEye);
    EXPECT_EQ(rt.findNearestHit(extra, hit, sn, gn, mat, Na3DPoint(0, 0, 2), Na3DPoint(1, 0, 0), 0),
              nullptr);

    // A scene whose parts all lie left of the window leaves no screen grid.
    natest::Scene left;
    left.quad(Na3DPoint(-50, -1, -10), Na3DPoint(-40, -1, -10), Na3DPoint(-40, 1, -10),
              Na3DPoint(-50, 1, -10), left.material(0xFFFFFF));
    NaRayTrace& lrt = left.build(cam);
    EXPECT_EQ(lrt.screenGrid, nullptr);
    EXPECT_FALSE(lrt.tracePixel(r, g, b, dist, 32, 32));
}

// A list handed over whole keeps what a copied list keeps: the same parts in the same order (a
// part's number is its place in that list everywhere), the same scene box; a null entry and a
// part whose box is not finite are left out, and that part stays in the caller's list to be
// deleted.
TEST(Acceleration, AHandedOverListKeepsTheCopiedListsPartsOrderAndBox) {
    natest::Scene s;
    auto* m = s.material(0xFFFFFF);
    s.quad(Na3DPoint(-5, -5, -10), Na3DPoint(5, -5, -10), Na3DPoint(5, 5, -10),
           Na3DPoint(-5, 5, -10), m);
    auto* ball = s.add(new Na3DViewPoint(Na3DPoint(0, 0, 1), m));
    ball->setRadius(1.5f);
    s.triangle(Na3DPoint(0, 0, 3), Na3DPoint(1, 0, 3), Na3DPoint(0, 1, 4), m);
    Na3DVRTMaterial::attachAll(s.materialList());
    std::vector<NaRTObject*> list;
    for (const auto& f : s.figures) buildSceneParts(list, f.get());
    ASSERT_EQ(list.size(), 4u);
    NaRTObject* const lost = list[2];
    ASSERT_FALSE(lost->isTriangle());
    list.insert(list.begin() + 1, nullptr);
    // The sphere reads its centre from the figure: moved off to infinity after conversion.
    ball->position().x = std::numeric_limits<double>::infinity();

    NaRayTrace copied;
    copied.addParts(list);
    std::vector<NaRTObject*> handed = list;
    NaRayTrace taken;
    taken.addParts(std::move(handed));
    EXPECT_EQ(handed, std::vector<NaRTObject*>{lost});
    ASSERT_EQ(copied.partCount(), 3);
    ASSERT_EQ(taken.partCount(), 3);
    NaRTObject* const expected[3] = {list[0], list[2], list[4]};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(copied.part(i), expected[i]);
        EXPECT_EQ(taken.part(i), expected[i]);
    }
    double a[6], b[6];
    copied.getSceneBox(a[0], a[1], a[2], a[3], a[4], a[5]);
    taken.getSceneBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    const double box[6] = {5, 5, 4, -5, -5, -10};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(a[k], box[k]);
        EXPECT_EQ(b[k], box[k]);
    }
    EXPECT_EQ(taken.sceneDiagonal2, copied.sceneDiagonal2);
    EXPECT_EQ(copied.sceneDiagonal2, 100.0 + 100.0 + 196.0);

    // The list goes back to its owner, who deletes the parts.
    const std::vector<NaRTObject*> back = taken.takeParts();
    EXPECT_EQ(taken.partCount(), 0);
    EXPECT_EQ(back, std::vector<NaRTObject*>(expected, expected + 3));
    for (NaRTObject* p : list) delete p;
}

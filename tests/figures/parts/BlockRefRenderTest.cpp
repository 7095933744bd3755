// The ray tracer sees a part reference as the application registers it: the part's figures under
// the reference's placement.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/Na3DViewFigureBlock.h"
#include "document/NaPartNesting.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "foundation/Na3DTriangle.h"
#include "render/Na3DVRTBlockRef.h"
#include "render/NaRTExtraData.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTObject.h"
#include "render/NaRenderSceneParts.h"

TEST(BlockRefRender, TheRayTracerHitsThePartWhereTheReferencePlacesIt) {
    Na3DTriangle t;
    t.setPoint0(Na3DPoint(0, 0, 0));
    t.setPoint1(Na3DPoint(2, 0, 0));
    t.setPoint2(Na3DPoint(0, 2, 0));
    Na3DViewFigureBlock part;
    part.setFigures({new Na3DViewTriangle(t, nullptr)}, false);
    Na3DViewBlockRef reference;
    reference.setGeometry(new NaBlockRef(&part));
    reference.blockRef()->setTransformParams(10, 0, 1, 0, 0, 0, 2, 2, 1);

    std::vector<NaRTObject*> parts;
    buildSceneParts(parts, &reference);
    ASSERT_EQ(parts.size(), 1u);
    auto shoot = [&](const Na3DPoint& origin, double& distance) {
        double tHit = 0;
        Na3DPoint shading, geometric;
        NaRTMaterial material;
        NaRTExtraData* extra = nullptr;
        const bool hit = parts[0]->intersect(tHit, shading, geometric, material, extra, origin,
                                             Na3DPoint(0, 0, -1));
        delete extra;
        distance = tHit;
        return hit;
    };
    double distance = 0;
    // Scaled twice from (10, 0, 1): (13, 1) lies inside, the part's own (1, 0.5) does not.
    ASSERT_TRUE(shoot(Na3DPoint(13, 1, 5), distance));
    EXPECT_NEAR(distance, 4, 1e-9);
    EXPECT_FALSE(shoot(Na3DPoint(1, 0.5, 5), distance));
    for (NaRTObject* p : parts) delete p;
    releaseBlockScenes({&part});
}

TEST(BlockRefRender, AChainOfPartsIsFollowedDownToTheDeepestLevelItMayHave) {
    // Part 0 holds a triangle; part k one reference to part k-1, moved by (0.01, 0, 0).
    auto chainOf = [](int depth, std::vector<std::unique_ptr<Na3DViewFigureBlock>>& chain) {
        Na3DTriangle t;
        t.setPoint0(Na3DPoint(0, 0, 0));
        t.setPoint1(Na3DPoint(2, 0, 0));
        t.setPoint2(Na3DPoint(0, 2, 0));
        chain.push_back(std::make_unique<Na3DViewFigureBlock>());
        chain.back()->setFigures({new Na3DViewTriangle(t, nullptr)}, false);
        for (int k = 1; k < depth; ++k) {
            auto* inner = new Na3DViewBlockRef;
            inner->setGeometry(new NaBlockRef(chain.back().get()));
            inner->blockRef()->setTransformParams(0.01, 0, 0, 0, 0, 0, 1, 1, 1);
            chain.push_back(std::make_unique<Na3DViewFigureBlock>());
            chain.back()->setFigures({inner}, false);
        }
    };
    // The deepest a file may nest, and deeper (as parts made in the program may): the first is
    // hit where its placements put the triangle, the second is followed no deeper than that and
    // hits nothing, without running the thread out of stack.
    for (const int depth : {kNaMostNestingLevels, kNaMostNestingLevels + 500}) {
        std::vector<std::unique_ptr<Na3DViewFigureBlock>> chain;
        chainOf(depth, chain);
        Na3DViewBlockRef reference;
        reference.setGeometry(new NaBlockRef(chain.back().get()));
        std::vector<NaRTObject*> parts;
        buildSceneParts(parts, &reference);
        ASSERT_EQ(parts.size(), 1u);
        const double shift = 0.01 * (depth - 1);
        double tHit = 0;
        Na3DPoint shading, geometric;
        NaRTMaterial material;
        NaRTExtraData* extra = nullptr;
        const bool hit = parts[0]->intersect(tHit, shading, geometric, material, extra,
                                             Na3DPoint(shift + 0.1, 0.1, 5), Na3DPoint(0, 0, -1));
        delete extra;
        EXPECT_EQ(hit, depth <= kNaMostNestingLevels) << depth;
        if (hit) {
            EXPECT_NEAR(tHit, 5, 1e-9);
        }
        for (NaRTObject* p : parts) delete p;
        std::vector<Na3DViewFigureBlock*> all;
        for (auto& p : chain) all.push_back(p.get());
        releaseBlockScenes(all);
    }
}

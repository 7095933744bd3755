// The pick of a part reference through a real view: the nearest of the part's figures along the
// eye ray taken into the part's coordinates, brought back into the world.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "document/Na3DViewFigureBlock.h"
#include "figures/NaFigurePickView.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "foundation/Na3DTriangle.h"
#include "view/Na3DView.h"

namespace {

Na3DTriangle flat(double z) {
    Na3DTriangle t;
    t.setPoint0(Na3DPoint(0, 0, z));
    t.setPoint1(Na3DPoint(2, 0, z));
    t.setPoint2(Na3DPoint(0, 2, z));
    return t;
}

// A shown view looking down Z at the square |x|, |y| <= 10.
struct BlockRefPickView : NaFigurePickView {
    BlockRefPickView() : NaFigurePickView(kBox) {}
    static constexpr double kBox[6] = {10, -10, 10, -10, 10, -10};
};

}  // namespace

TEST(BlockRefPick, NearestPartFigureInThePartsCoordinatesBroughtBackToTheWorld) {
    BlockRefPickView pick;
    Na3DView* const view = pick.view.get();
    auto rayAt = [&](const Na3DPoint& p) { return pick.rayAt(p); };

    // Two triangles at heights 0 and 1: the upper one, nearer the eye, wins.
    Na3DViewFigureBlock block;
    block.setFigures(
        {new Na3DViewTriangle(flat(0), nullptr), new Na3DViewTriangle(flat(1), nullptr)}, false);
    auto r = std::make_unique<Na3DViewBlockRef>();
    r->setGeometry(new NaBlockRef(&block));
    r->blockRef()->setTransformParams(3, 1, 0, 0, 0, 0, 2, 2, 0.5);
    Get3DPointByMouse_oneFigure_GetSpotSize_Normal spot(view);
    Na3DPoint point, normal;
    int element = 0;
    ASSERT_TRUE(
        view->Get3DPointByMouse_oneFigure(point, normal, element, r.get(), rayAt({4, 2, 0}), spot));
    EXPECT_NEAR(point.x, 4, 1e-6);
    EXPECT_NEAR(point.y, 2, 1e-6);
    EXPECT_NEAR(point.z, 0.5, 1e-6);
    EXPECT_NEAR(std::fabs(normal.z), 1, 1e-9);
    EXPECT_EQ(element, 1);
    // Where the part would lie unplaced there is nothing.
    EXPECT_FALSE(view->Get3DPointByMouse_oneFigure(point, normal, element, r.get(),
                                                   rayAt({0.5, 0.5, 0}), spot));
    // The centre mode offers the base point.
    view->figurePointMode = 2;
    ASSERT_TRUE(
        view->Get3DPointByMouse_oneFigure(point, normal, element, r.get(), rayAt({0, 0, 0}), spot));
    EXPECT_NEAR((point - Na3DPoint(3, 1, 0)).length(), 0, 1e-9);
    view->figurePointMode = 0;

    // A part that refers to itself is searched once, not round in circles.
    auto* self = new Na3DViewBlockRef;
    self->setGeometry(new NaBlockRef(&block));
    self->blockRef()->setTransformParams(0, 0, 5, 0, 0, 0, 1, 1, 1);
    block.setFigures({block.m_figures[0], block.m_figures[1], self}, false);
    r->updateBoundingBox();
    EXPECT_TRUE(
        view->Get3DPointByMouse_oneFigure(point, normal, element, r.get(), rayAt({4, 2, 0}), spot));
}

TEST(BlockRefPick, APartNestedFarDownIsFoundWhereItsPlacementsPutIt) {
    BlockRefPickView pick;
    // 60 parts, each holding one reference to the one before, moved, turned and scaled a
    // little; the first holds two triangles at heights 0 and 1.
    std::vector<std::unique_ptr<Na3DViewFigureBlock>> chain;
    chain.push_back(std::make_unique<Na3DViewFigureBlock>());
    chain.back()->setFigures(
        {new Na3DViewTriangle(flat(0), nullptr), new Na3DViewTriangle(flat(1), nullptr)}, false);
    Na3DTMatrix placed;
    setIdentityMatrix(placed);
    for (int k = 1; k <= 60; ++k) {
        auto* inner = new Na3DViewBlockRef;
        inner->setGeometry(new NaBlockRef(chain.back().get()));
        inner->blockRef()->setTransformParams(0.1, -0.05, 0.02, 0, 0, 0.01, 1, 1, k == 30 ? 2 : 1);
        placed = inner->blockRef()->getMatrix() * placed;
        chain.push_back(std::make_unique<Na3DViewFigureBlock>());
        chain.back()->setFigures({inner}, false);
    }
    Na3DViewBlockRef top;
    top.setGeometry(new NaBlockRef(chain.back().get()));
    top.blockRef()->setTransformParams(-3, 2, 0, 0, 0, 0, 1, 1, 1);
    placed = top.blockRef()->getMatrix() * placed;

    Na3DPoint upper, unplaced;
    placed.transformPoint(upper, Na3DPoint(0.5, 0.5, 1));
    Get3DPointByMouse_oneFigure_GetSpotSize_Normal spot(pick.view.get());
    Na3DPoint point, normal;
    int element = 0;
    ASSERT_TRUE(pick.view->Get3DPointByMouse_oneFigure(point, normal, element, &top,
                                                       pick.rayAt(upper), spot));
    EXPECT_NEAR((point - upper).length(), 0, 1e-6);
    EXPECT_NEAR(std::fabs(normal.z), 1, 1e-9);
    EXPECT_EQ(element, 1);
    EXPECT_FALSE(pick.view->Get3DPointByMouse_oneFigure(point, normal, element, &top,
                                                        pick.rayAt(Na3DPoint(0.5, 0.5, 0)), spot));
}

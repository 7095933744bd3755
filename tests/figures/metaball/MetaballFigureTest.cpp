#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/NaObjectTransferInterface.h"
#include "figures/metaball/MetaballFixtures.h"
#include "figures/metaball/NaMetaMoveCommand.h"
#include "implicit/Na3DVImplicitWarp.h"

using namespace metaball_test;

namespace {
constexpr double kPi = 3.14159265358979;

Na3DTMatrix scale(double x, double y, double z) {
    Na3DTMatrix m;
    setScaleMatrix(m, x, y, z);
    return m;
}
}  // namespace

TEST(MetaballFigure, TranslateRotateAndTheirInverses) {
    std::unique_ptr<Na3DViewMetaBox> b(box(Na3DPoint(1, 2, 3), 4, 6, 8, 1));
    b->translate(Na3DPoint(5, -1, 2));
    b->untranslate(Na3DPoint(5, -1, 2));
    EXPECT_NEAR(b->getCenter().x, 1, 1e-12);
    EXPECT_NEAR(b->getVisibleSizeZ(), 8, 1e-9);

    // A quarter turn about the own centre: centre and sizes stay, the tilt becomes (0, 0, 90).
    b->rotate(0, 0, kPi / 2, b->getCenter());
    double tx, ty, tz;
    b->getTiltAngles(tx, ty, tz);
    EXPECT_NEAR(tx, 0, 1e-9);
    EXPECT_NEAR(ty, 0, 1e-9);
    EXPECT_NEAR(tz, 90, 1e-9);
    EXPECT_NEAR(b->getCenter().y, 2, 1e-9);
    EXPECT_NEAR(b->getVisibleSizeX(), 4, 1e-9);
    // The factor turned with it: its long side (y) now lies along x.
    EXPECT_GT(b->factor()->evaluate(1 + 2.8, 2, 3), 0.5);
    b->unrotate(0, 0, kPi / 2, b->getCenter());
    b->getTiltAngles(tx, ty, tz);
    EXPECT_NEAR(tz, 0, 1e-9);

    // The ball only moves its centre about the pivot.
    std::unique_ptr<Na3DViewMetaBall> ball1(ball(Na3DPoint(10, 0, 0), 2));
    ball1->rotate(0, 0, kPi / 2, Na3DPoint(0, 0, 0));
    EXPECT_NEAR(ball1->getCenter().y, 10, 1e-9);
    EXPECT_NEAR(ball1->getVisibleRadius(), 2, 1e-9);
}

TEST(MetaballFigure, ScalingRulesPerKind) {
    // Ball: a uniform 2 doubles the radius; diag(2, 3, 1) picks 2R by the transform rule and 3R
    // by the command rule.
    std::unique_ptr<Na3DViewMetaBall> b(ball(Na3DPoint(0, 0, 0), 3));
    const double R = b->getRadius();
    b->transform(scale(2, 2, 2));
    EXPECT_NEAR(b->getRadius(), 2 * R, 1e-9);
    std::unique_ptr<Na3DViewMetaBall> t(ball(Na3DPoint(0, 0, 0), 3));
    t->transform(scale(2, 3, 1));
    EXPECT_NEAR(t->getRadius(), 2 * R, 1e-9);
    std::unique_ptr<Na3DViewMetaBall> c(ball(Na3DPoint(0, 0, 0), 3));
    delete c->makeTransformCommand(scale(2, 3, 1));
    EXPECT_NEAR(c->getRadius(), 3 * R, 1e-9);
    EXPECT_NEAR(c->ballFactor()->getRadius(), 3 * R, 1e-9);

    // Box: each visible size scales, the rounding stays.
    std::unique_ptr<Na3DViewMetaBox> bx(box(Na3DPoint(0, 0, 0), 4, 6, 8, 1));
    const double r = bx->getRoundness();
    bx->transform(scale(1.5, 1.5, 1.5));
    EXPECT_NEAR(bx->getVisibleSizeX(), 6, 1e-9);
    EXPECT_NEAR(bx->getVisibleSizeZ(), 12, 1e-9);
    EXPECT_NEAR(bx->getRoundness(), r, 1e-12);

    // Torus with a vanishing outer radius: the inner one becomes 0.
    auto* tor = new Na3DViewMetaTorus;
    tor->setGeometry(
        new NaMetaTorusFigure(1, 4e-5, 2e-5, 0, 0, 0, 1, Na3DPoint(0, 0, 0), 0, 0, 0, tor));
    tor->transform(scale(2, 2, 2));
    EXPECT_EQ(tor->getInnerRadius(), 0.0);
    delete tor;
    // Torus under a uniform scale: ring and tube scale alike by either rule.
    std::unique_ptr<Na3DViewMetaTorus> ring(torus(Na3DPoint(0, 0, 0), 10, 4));
    delete ring->makeTransformCommand(scale(2, 2, 2));
    EXPECT_NEAR(ring->getVisibleOuterRadius(), 20, 1e-9);
    EXPECT_NEAR(ring->getVisibleInnerRadius(), 8, 1e-9);

    // Cone: the visible radius and height follow their own axes.
    std::unique_ptr<Na3DViewMetaCone> cn(cone(Na3DPoint(0, 0, 0), 5, 10, 1));
    cn->transform(scale(2, 2, 3));
    EXPECT_NEAR(cn->getVisibleRadius(), 10, 1e-9);
    EXPECT_NEAR(cn->getVisibleHeight(), 30, 1e-9);

    // Images shorter than 1e-6 give the tilt 0.
    std::unique_ptr<Na3DViewSMetaBall> e(ellipsoid(Na3DPoint(0, 0, 0), 2, 3, 4));
    e->rotate(0.3, 0.2, 0.1, e->getCenter());
    e->transform(scale(1e-8, 1e-8, 1e-8));
    double ax, ay, az;
    e->getTiltAngles(ax, ay, az);
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(az, 0);
}

TEST(MetaballFigure, LineMovesByItsEnds) {
    std::unique_ptr<Na3DViewMetaLine> l(line(Na3DPoint(0, 0, 0), Na3DPoint(10, 0, 0), 2, 1));
    EXPECT_NEAR(l->getVisibleStartRadius(), 1 + h, 1e-9);
    EXPECT_NEAR(l->getVisibleEndRadius(), h, 1e-9);
    std::vector<Na3DPoint> points;
    l->getCharacteristicPoints(points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, 0);

    l->transform(scale(2, 2, 2));
    EXPECT_NEAR(l->getEndPoint().x, 20, 1e-12);
    EXPECT_EQ(l->getStartRadius(), 2.0);

    l->moveControlPoints({Na3DPoint(0, 5, 0)}, {1}, false);
    EXPECT_NEAR(l->getEndPoint().y, 5, 1e-12);
    EXPECT_NEAR(l->getStartPoint().y, 0, 1e-12);
    l->moveControlPoints({Na3DPoint(1, 0, 0), Na3DPoint(1, 0, 0)}, {0, 1}, false);
    EXPECT_NEAR(l->getStartPoint().x, 1, 1e-12);
    EXPECT_NEAR(l->getEndPoint().x, 21, 1e-12);
    l->moveControlPoints({Na3DPoint(9, 9, 9)}, {2}, false);
    EXPECT_NEAR(l->getEndPoint().x, 21, 1e-12);

    // A transform command during a drag starts from the factor's segment.
    CTalvixDoc doc;
    doc.m_updateFiguresAfterMove = true;
    Na3DViewMetaLine* inDoc = add(doc, line(Na3DPoint(0, 0, 0), Na3DPoint(4, 0, 0), 1, 1));
    inDoc->beginChange();
    inDoc->translate(Na3DPoint(100, 0, 0));
    Na3DTMatrix up;
    setTranslateMatrix(up, 0, 0, 3);
    delete inDoc->makeTransformCommand(up);
    EXPECT_NEAR(inDoc->getStartPoint().x, 0, 1e-12);
    EXPECT_NEAR(inDoc->getStartPoint().z, 3, 1e-12);
    inDoc->endChange();
}

TEST(MetaballFigure, ControlPointsCloneAndRadiusCopies) {
    std::unique_ptr<Na3DViewMetaBall> b(ball(Na3DPoint(0, 0, 0), 4));
    b->moveControlPoints({Na3DPoint(1, 0, 0), Na3DPoint(50, 0, 0)}, {0, 0}, false);
    EXPECT_NEAR(b->getCenter().x, 1, 1e-12);
    b->restoreControlPoints({Na3DPoint(1, 0, 0)}, {0});
    EXPECT_NEAR(b->getCenter().x, 0, 1e-12);
    b->setRadius(0);
    EXPECT_EQ(b->getRadius(), 0.0);
    EXPECT_EQ(b->ballFactor()->getRadius(), 0.00005);

    // A clone has its own warp chain: deleting it leaves the original's intact.
    std::unique_ptr<Na3DViewMetaBall> warped(ball(Na3DPoint(0, 0, 0), 4));
    auto* chain = new Na3DVImplicitWarp;
    chain->setExtent(8, 8, 8);
    chain->setScale(2, 1, 1);
    warped->setWarp(chain);
    auto* copy = static_cast<Na3DViewMetaBall*>(warped->clone());
    EXPECT_NE(copy->getWarp(), warped->getWarp());
    EXPECT_EQ(copy->ballFactor()->getWarp(), copy->getWarp());
    delete copy;
    EXPECT_NEAR(warped->factor()->evaluate(8 * 0.999, 0, 0), 0.5, 1e-2);

    // A factor handed over from another figure gets this figure's chain, not the other's.
    std::unique_ptr<Na3DViewMetaBox> source(box(Na3DPoint(0, 0, 0), 4, 4, 4, 1));
    auto* sourceChain = new Na3DVImplicitWarp;
    sourceChain->setExtent(4, 4, 4);
    sourceChain->setTwist(0, 0, 30);
    source->setWarp(sourceChain);
    std::unique_ptr<Na3DViewMetaBox> target(new Na3DViewMetaBox);
    target->setGeometry(source->cloneGeometry());
    EXPECT_EQ(target->factor()->getWarp(), nullptr);
    source.reset();
    EXPECT_GT(target->factor()->evaluate(0, 0, 0), 0.5);
}

TEST(MetaballFigure, TiltedControlPointMoveFollowsTheWholeMatrix) {
    // A joint's matrix for the centre: the whole figure turns and the record undoes it.
    class Turn : public NaObjectTransferInterface {
    public:
        void getTransfer(Na3DTMatrix& out, int) override { setRotateXYZMatrix(out, 0, 0, kPi / 2); }
    } turn;
    std::unique_ptr<Na3DViewMetaCone> c(cone(Na3DPoint(5, 0, 0), 2, 6, 0.5));
    std::unique_ptr<NaMoveCPointCommand> command(c->makeMoveCPointCommand(turn));
    EXPECT_NEAR(c->getCenter().y, 5, 1e-9);
    double tx, ty, tz;
    c->getTiltAngles(tx, ty, tz);
    EXPECT_NEAR(tz, 90, 1e-9);
    std::wstring name;
    command->getName(name);
    EXPECT_EQ(name, L"円錐メタボールの属性の変更");
    command->undo();
    EXPECT_NEAR(c->getCenter().x, 5, 1e-9);
    c->getTiltAngles(tx, ty, tz);
    EXPECT_NEAR(tz, 0, 1e-9);
}

TEST(MetaballFigure, GeometryExchangeKeepsARegisteredFactorSafe) {
    // Generic whole-figure records exchange a figure's geometry while it is in the document:
    // the polygoniser must never keep the deleted factor.
    CTalvixDoc doc;
    doc.m_voxelSize = 2.0f;
    Na3DViewMetaBall* b = add(doc, ball(Na3DPoint(0, 0, 0), 5));
    auto* m = polygoniser(doc);
    std::unique_ptr<Na3DViewFigureBase> saved(b->clone());
    b->translate(Na3DPoint(30, 0, 0));
    b->assign(saved.get());
    EXPECT_TRUE(b->isInDocument());
    EXPECT_EQ(m->factorCount(), 1);
    std::vector<NaImplicitFactor<Na3DViewImplicitColorParam>*> factors;
    m->getAllFactors(factors);
    EXPECT_EQ(factors.front(), b->factor());
    b->setGeometry(new NaMetaBallFigure(1, 3, 1, Na3DPoint(-20, 0, 0), 0, 0, 0, nullptr));
    m->getAllFactors(factors);
    ASSERT_EQ(factors.size(), 1u);
    EXPECT_EQ(factors.front(), b->factor());
    EXPECT_GT(m->evaluateAt(-20, 0, 0), 0);
}

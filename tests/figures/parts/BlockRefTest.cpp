// Part references: the placement kept as nine parameters, a matrix and a world box; transforms
// read back as a rigid placement with axis scales; the undo record; drawing under the placement
// on a real frame.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../basic/BasicTestSupport.h"
#include "document/Na3DViewFigureBlock.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/parts/Na3DVBlockRefDrawObject.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "figures/parts/Na3DViewBlockRefCPropCommand.h"
#include "figures/parts/NaPartFigures.h"
#include "foundation/NaConstants.h"
#include "foundation/Na3DTriangle.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

Na3DTriangle triangle(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c) {
    Na3DTriangle t;
    t.setPoint0(a);
    t.setPoint1(b);
    t.setPoint2(c);
    return t;
}

// A part holding one triangle; by default its box runs from the origin to (2, 1, 3).
struct Part {
    explicit Part(const Na3DTriangle& t = triangle({0, 0, 0}, {2, 0, 0}, {0, 1, 3}),
                  Na3DViewMaterial* material = nullptr) {
        block.m_name = L"部品";
        block.setFigures({new Na3DViewTriangle(t, material)}, false);
    }
    Na3DViewFigureBlock block;
};

Na3DViewBlockRef* reference(Na3DViewFigureBlock& part) {
    auto* r = new Na3DViewBlockRef;
    r->setGeometry(new NaBlockRef(&part));
    return r;
}

Na3DPoint apply(const Na3DTMatrix& m, const Na3DPoint& p) {
    Na3DPoint out;
    m.transformPoint(out, p);
    return out;
}

void expectNear(const Na3DPoint& a, const Na3DPoint& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void expectMatrixNear(const Na3DTMatrix& a, const Na3DTMatrix& b, double tol = 1e-9) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.get(r, c), b.get(r, c), tol) << r << "," << c;
}

}  // namespace

TEST(BlockRef, PlacementKeepsMatrixInverseAndBoxInStepWithTheParameters) {
    Part part;
    NaBlockRef r(&part.block);
    double box[6];
    r.getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_DOUBLE_EQ(box[0], 2);
    EXPECT_DOUBLE_EQ(box[2], 3);

    r.setTransformParams(1, 2, 3, 0.3, -0.2, 1.1, 2, 0.5, 3);
    Na3DTMatrix t, rot, s;
    setTranslateMatrix(t, 1, 2, 3);
    setRotateXYZMatrix(rot, 0.3, -0.2, 1.1);
    setScaleMatrix(s, 2, 0.5, 3);
    expectMatrixNear(r.getMatrix(), t * rot * s);
    Na3DTMatrix identity;
    setIdentityMatrix(identity);
    expectMatrixNear(r.getInverseMatrix() * r.getMatrix(), identity);
    // The world box holds the part's corners where the placement puts them.
    r.getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    for (const Na3DPoint& p : {Na3DPoint(0, 0, 0), Na3DPoint(2, 0, 0), Na3DPoint(0, 1, 3)}) {
        const Na3DPoint w = apply(r.getMatrix(), p);
        EXPECT_LE(w.x, box[0] + 1e-9);
        EXPECT_GE(w.x, box[3] - 1e-9);
        EXPECT_LE(w.z, box[2] + 1e-9);
        EXPECT_GE(w.z, box[5] - 1e-9);
    }

    // Scale factors too small to invert become 1e-9 with a positive sign; exactly 0 stays.
    const struct {
        double given, stored;
    } scales[] = {{1e-12, 1e-9}, {-1e-12, 1e-9}, {0, 0}, {-2, -2}, {1e-9, 1e-9}};
    for (const auto& c : scales) {
        r.setTransformParams(0, 0, 0, 0, 0, 0, c.given, 1, 1);
        EXPECT_DOUBLE_EQ(r.m_scales[0], c.stored) << c.given;
    }
}

TEST(BlockRef, EmptyPartsTranslationAndClones) {
    Na3DViewFigureBlock empty;
    std::unique_ptr<Na3DViewBlockRef> none(reference(empty));
    EXPECT_EQ(none->getDrawObject()->getElementCount(), 0);
    double box[6];
    none->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_LT(box[0], box[3]);  // an empty box

    Part part;
    std::unique_ptr<Na3DViewBlockRef> r(reference(part.block));
    r->blockRef()->setTransformParams(1, 0, 0, 0.5, 0, 0, 2, 2, 2);
    double before[6], after[6];
    r->getBoundingBox(before[0], before[1], before[2], before[3], before[4], before[5]);
    r->translate(Na3DPoint(1, 2, 3));
    const NaBlockRef& g = *r->blockRef();
    EXPECT_DOUBLE_EQ(g.m_position[0], 2);
    EXPECT_DOUBLE_EQ(g.m_position[2], 3);
    EXPECT_DOUBLE_EQ(g.m_angles[0], 0.5);
    EXPECT_DOUBLE_EQ(g.m_scales[1], 2);
    r->getBoundingBox(after[0], after[1], after[2], after[3], after[4], after[5]);
    const double shift[3] = {1, 2, 3};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(after[k], before[k] + shift[k % 3], 1e-9);

    // The one marker and the characteristic point are the placed base point.
    NaVertexMarkerList markers;
    r->appendVertexDrawObjects(markers, false);
    ASSERT_EQ(markers.size(), 1u);
    expectNear(markers[0]->getPosition(), Na3DPoint(2, 2, 3));
    for (NaVertexMarker* m : markers) delete m;
    r->moveControlPoints({Na3DPoint(0, 0, -3)}, {0}, false);
    std::vector<Na3DPoint> points;
    r->getCharacteristicPoints(points);
    ASSERT_EQ(points.size(), 1u);
    expectNear(points[0], Na3DPoint(2, 2, 0));

    // A clone has its own placement and the same display mode.
    r->setDisplayMode(Na3DViewBlockRef::kDrawBoxOnly);
    std::unique_ptr<Na3DViewFigureBase> copy(r->clone());
    auto* c = dynamic_cast<Na3DViewBlockRef*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getDisplayMode(), Na3DViewBlockRef::kDrawBoxOnly);
    EXPECT_EQ(c->getBlock(), &part.block);
    c->translate(Na3DPoint(5, 0, 0));
    EXPECT_DOUBLE_EQ(r->blockRef()->m_position[0], 2);
    EXPECT_FALSE(r->canHaveMaterial());
}

TEST(BlockRef, TransformsReadBackAsRigidPlacementsWithAxisScales) {
    Part part;
    // Rotating by 90 degrees about Z through a pivot moves the base point around the pivot and
    // composes the rotation after the old matrix.
    {
        std::unique_ptr<Na3DViewBlockRef> r(reference(part.block));
        r->blockRef()->setTransformParams(1, 0, 0, 0, 0, 0, 1, 2, 1);
        const Na3DTMatrix old = r->blockRef()->getMatrix();
        r->rotate(0, 0, kPi / 2, Na3DPoint(5, 0, 0));
        const NaBlockRef& g = *r->blockRef();
        expectNear(Na3DPoint(g.m_position[0], g.m_position[1], g.m_position[2]),
                   Na3DPoint(5, -4, 0));
        EXPECT_NEAR(g.m_scales[0], 1, 1e-12);
        EXPECT_NEAR(g.m_scales[1], 2, 1e-12);
        EXPECT_NEAR(g.m_scales[2], 1, 1e-12);
        Na3DTMatrix to, rz, back;
        setTranslateMatrix(to, 5, 0, 0);
        setRotateXYZMatrix(rz, 0, 0, kPi / 2);
        setTranslateMatrix(back, -5, 0, 0);
        expectMatrixNear(g.getMatrix(), to * rz * back * old);
        r->unrotate(0, 0, kPi / 2, Na3DPoint(5, 0, 0));
        expectMatrixNear(r->blockRef()->getMatrix(), old);
    }
    // Scaling x by 2 doubles sx; a shear keeps X's direction and makes Y and Z orthogonal to
    // it with the lengths their images had.
    {
        std::unique_ptr<Na3DViewBlockRef> r(reference(part.block));
        Na3DTMatrix scale;
        setScaleMatrix(scale, 2, 1, 1);
        ASSERT_TRUE(r->blockRef()->transform(scale));
        EXPECT_NEAR(r->blockRef()->m_scales[0], 2, 1e-12);
        EXPECT_NEAR(r->blockRef()->m_scales[1], 1, 1e-12);

        std::unique_ptr<Na3DViewBlockRef> s(reference(part.block));
        Na3DTMatrix shear;
        setIdentityMatrix(shear);
        shear.set(0, 1, 1);  // x += y
        ASSERT_TRUE(s->blockRef()->transform(shear));
        const Na3DTMatrix& m = s->blockRef()->getMatrix();
        const Na3DPoint o = apply(m, {0, 0, 0});
        const Na3DPoint x = apply(m, {1, 0, 0}) - o, y = apply(m, {0, 1, 0}) - o,
                        z = apply(m, {0, 0, 1}) - o;
        expectNear(x, Na3DPoint(1, 0, 0));
        EXPECT_NEAR(dotProduct(x, y), 0, 1e-9);
        EXPECT_NEAR(dotProduct(y, z), 0, 1e-9);
        // The image of the part's Y extent (0, 1, 0) was (1, 1, 0): length sqrt 2.
        EXPECT_NEAR(s->blockRef()->m_scales[1], std::sqrt(2.0), 1e-9);
        EXPECT_NEAR(s->blockRef()->m_scales[2], 1, 1e-9);
    }
    // A part with nothing on the positive X side keeps sx at 1 whatever the scaling.
    {
        Part west(triangle({-2, 0, 0}, {-1, 1, 0}, {-1, 0, 1}));
        std::unique_ptr<Na3DViewBlockRef> r(reference(west.block));
        Na3DTMatrix scale;
        setScaleMatrix(scale, 3, 3, 3);
        ASSERT_TRUE(r->blockRef()->transform(scale));
        EXPECT_DOUBLE_EQ(r->blockRef()->m_scales[0], 1);
        EXPECT_NEAR(r->blockRef()->m_scales[1], 3, 1e-12);
    }
    // A transform that flattens the part is refused and changes nothing, the base point
    // included.
    {
        std::unique_ptr<Na3DViewBlockRef> r(reference(part.block));
        r->blockRef()->setTransformParams(1, 2, 3, 0, 0, 0, 1, 1, 1);
        Na3DTMatrix flatten, move;
        setScaleMatrix(flatten, 1, 1, 0);
        setTranslateMatrix(move, 10, 0, 0);
        EXPECT_FALSE(r->blockRef()->transform(move * flatten));
        double p[9];
        r->blockRef()->getTransformParams(p);
        EXPECT_DOUBLE_EQ(p[0], 1);
        EXPECT_DOUBLE_EQ(p[2], 3);
        expectNear(apply(r->blockRef()->getMatrix(), {0, 0, 0}), Na3DPoint(1, 2, 3));
        // Without a part nothing can be transformed.
        NaBlockRef orphan(nullptr);
        EXPECT_FALSE(orphan.transform(move));
    }
}

TEST(BlockRef, PropertyRecordSwapsPartSelectionModeAndPlacement) {
    Part a, b;
    std::unique_ptr<Na3DViewBlockRef> r(reference(a.block));
    r->blockRef()->setTransformParams(1, 2, 3, 0.1, 0.2, 0.3, 1, 2, 3);
    Na3DViewBlockRefCPropCommand record(r.get());
    r->setBlock(&b.block);
    r->setSelected(true);
    r->setDisplayMode(Na3DViewBlockRef::kDrawBoxOnly);
    r->blockRef()->setTransformParams(-1, -2, -3, 0, 0, 0, 4, 5, 6);
    std::wstring name;
    record.getName(name);
    EXPECT_EQ(name, L"パーツ図形の属性の変更");

    ASSERT_TRUE(record.undo());
    EXPECT_EQ(r->getBlock(), &a.block);
    EXPECT_FALSE(r->isSelected());
    EXPECT_EQ(r->getDisplayMode(), Na3DViewBlockRef::kDrawFigures);
    double p[9];
    r->blockRef()->getTransformParams(p);
    const double first[9] = {1, 2, 3, 0.1, 0.2, 0.3, 1, 2, 3};
    for (int k = 0; k < 9; ++k) EXPECT_DOUBLE_EQ(p[k], first[k]);

    ASSERT_TRUE(record.redo());
    EXPECT_EQ(r->getBlock(), &b.block);
    EXPECT_TRUE(r->isSelected());
    EXPECT_EQ(r->getDisplayMode(), Na3DViewBlockRef::kDrawBoxOnly);
    r->blockRef()->getTransformParams(p);
    const double second[9] = {-1, -2, -3, 0, 0, 0, 4, 5, 6};
    for (int k = 0; k < 9; ++k) EXPECT_DOUBLE_EQ(p[k], second[k]);
}

TEST(BlockRefDraw, PartFiguresUnderThePlacementOrOnlyTheBox) {
    BasicDoc d;
    Part part(triangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0}), d.red);
    std::unique_ptr<Na3DViewBlockRef> r(reference(part.block));
    r->blockRef()->setTransformParams(6, 2, 0, 0, 0, kPi, 1, 1, 1);  // turned about Z
    auto f = topDownFrame(12, 240);
    ASSERT_NE(f, nullptr);
    const uint32_t clear = [&] {
        NaBmp empty;
        EXPECT_TRUE(renderObjects(*f, {}, empty));
        return pixelAt(empty, 5, 5);
    }();
    auto shows = [&](const NaBmp& bmp, const Na3DPoint& p) {
        double x, y;
        f->worldToScreen(x, y, p);
        return !colorNear(pixelAt(bmp, static_cast<int>(x), static_cast<int>(y)), clear, 2);
    };
    NaOpenGLFrame_DrawObject* object = r->getDrawObject();
    NaBmp bmp;
    ASSERT_TRUE(renderObjects(*f, {object}, bmp));
    // The triangle appears turned about the base point (6, 2), not where the part defines it.
    EXPECT_TRUE(shows(bmp, Na3DPoint(5, 1, 0)));
    EXPECT_FALSE(shows(bmp, Na3DPoint(1, 1, 0)));
    EXPECT_FALSE(shows(bmp, Na3DPoint(7, 3, 0)));

    // Box only: the inside stays empty, the box's edge shows in the outline colour.
    r->setDisplayMode(Na3DViewBlockRef::kDrawBoxOnly);
    EXPECT_EQ(object->getElementCount(), 1);
    ASSERT_TRUE(renderObjects(*f, {object}, bmp));
    EXPECT_FALSE(shows(bmp, Na3DPoint(5, 1, 0)));
    EXPECT_TRUE(colourNear(bmp, *f, Na3DPoint(4, -2, 0), drawnColour(f->m_figureFrameColor)));
}

TEST(BlockRef, TheRayTracerIsToldThePartAndThePlacement) {
    Part part;
    std::unique_ptr<Na3DViewBlockRef> r(reference(part.block));
    r->blockRef()->setTransformParams(1, 2, 3, 0.1, 0.2, 0.3, 2, 3, 4);
    Na3DViewFigureBlock* definition = nullptr;
    Na3DPoint position, scale;
    double angles[3] = {0, 0, 0};
    ASSERT_TRUE(naResolveBlockRef(r.get(), definition, position, angles, scale));
    EXPECT_EQ(definition, &part.block);
    expectNear(position, Na3DPoint(1, 2, 3));
    EXPECT_DOUBLE_EQ(angles[2], 0.3);
    expectNear(scale, Na3DPoint(2, 3, 4));
    // Other figures and references without a part are not references to render.
    Na3DViewTriangle other(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), nullptr);
    definition = nullptr;
    EXPECT_FALSE(naResolveBlockRef(&other, definition, position, angles, scale));
    Na3DViewBlockRef orphan;
    orphan.setGeometry(new NaBlockRef(nullptr));
    EXPECT_FALSE(naResolveBlockRef(&orphan, definition, position, angles, scale));
    r->blockRef()->setTransformParams(1, 2, 3, 0, 0, 0, 2, 0, 4);
    EXPECT_FALSE(naResolveBlockRef(r.get(), definition, position, angles, scale));
    EXPECT_EQ(definition, nullptr);
}

TEST(BlockRefDraw, APartThatRefersToItselfIsWalkedOnce) {
    BasicDoc d;
    Part part(triangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0}), d.red);
    // The part gets a reference to itself, as replacing one part by another can leave it.
    Na3DViewBlockRef* inner = reference(part.block);
    inner->blockRef()->setTransformParams(5, 0, 0, 0, 0, 0, 1, 1, 1);
    part.block.setFigures({part.block.m_figures[0], inner}, false);
    std::unique_ptr<Na3DViewBlockRef> r(reference(part.block));
    double box[6];
    r->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_DOUBLE_EQ(box[0], 4);  // the triangle; the part met again inside itself adds nothing
    auto f = topDownFrame(12, 240);
    ASSERT_NE(f, nullptr);
    NaBmp bmp;
    ASSERT_TRUE(renderObjects(*f, {r->getDrawObject()}, bmp));
    const uint32_t clear = pixelAt(bmp, 0, 0);
    EXPECT_FALSE(colourNear(bmp, *f, Na3DPoint(1, 1, 0), clear, 0));
    EXPECT_TRUE(colourNear(bmp, *f, Na3DPoint(6, 1, 0), clear, 0));
}

// The figure-to-part conversion: which figures make which parts and how many, the curve pieces
// of polylines and arcs, parts that cannot be placed, and part references with their shared
// nested scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "NaRenderTestSupport.h"
#include "document/Na3DViewFigureBlock.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/NaLightFigure.h"
#include "foundation/NaConstants.h"
#include "render/Na3DVRTBlockRef.h"
#include "render/Na3DVRTGCylinderPart.h"
#include "render/NaRTBlockElement.h"
#include "render/NaRTFigureBlock.h"
#include "render/NaRTMaterial.h"

namespace {

struct Parts {
    std::vector<NaRTObject*> list;
    ~Parts() {
        for (NaRTObject* p : list) delete p;
    }
    size_t of(Na3DViewFigureBase* f) {
        const size_t before = list.size();
        buildSceneParts(list, f);
        return list.size() - before;
    }
};

// A part-reference figure as the conversion sees it: the kind's own figure comes with the
// add-figure tools; here it carries its definition, placement and box itself.
class RefFigure : public Na3DViewFigureBase {
public:
    RefFigure(Na3DViewFigureBlock* d, const Na3DPoint& p, const Na3DPoint& s)
        : def(d), pos(p), scale(s) {
        m_geometry = new Na3DPoint(p);
    }
    Na3DViewFigureBlock* def;
    Na3DPoint pos, scale;
    double angles[3] = {0, 0, 0};
    void getBoundingBox(double& a, double& b, double& c, double& d, double& e, double& f) override {
        a = b = c = 1e3;
        d = e = f = -1e3;
    }
    NaFigureType getType() override { return kFigPartReference; }
    std::uint64_t getDrawingWork() override { return 1; }
    void getCharacteristicPoints(std::vector<Na3DPoint>&) override {}
    Na3DFigure* cloneGeometry() override { return nullptr; }
    NaOpenGLFrame_DrawObject* getDrawObject() override { return nullptr; }
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int, bool) override { return nullptr; }
    void translate(const Na3DPoint&) override {}
    void untranslate(const Na3DPoint&) override {}
    void rotate(double, double, double, const Na3DPoint&) override {}
    void unrotate(double, double, double, const Na3DPoint&) override {}
    NaCommandBase* makeTransformCommand(const Na3DTMatrix&) override { return nullptr; }
    using Na3DViewFigureBase::appendVertexDrawObjects;
    void appendVertexDrawObjects(NaVertexMarkerList&, bool) override {}
    void moveControlPoints(const std::vector<Na3DPoint>&, const std::vector<int>&, bool) override {}
    void restoreControlPoints(const std::vector<Na3DPoint>&, const std::vector<int>&) override {}
    void moveControlPointsAll(std::vector<Na3DPoint>&, std::vector<int>&,
                              NaPointTransfer&) override {}
    Na3DViewFigureBase* clone() override { return nullptr; }
    void assign(Na3DViewFigureBase*) override {}
    void turnOver() override {}
};

class ResolverScope {
public:
    ResolverScope() {
        setBlockReferenceResolver([](Na3DViewFigureBase* f, Na3DViewFigureBlock*& d, Na3DPoint& p,
                                     double* a, Na3DPoint& s) {
            auto* r = dynamic_cast<RefFigure*>(f);
            if (!r) return false;
            d = r->def;
            p = r->pos;
            s = r->scale;
            std::copy(r->angles, r->angles + 3, a);
            return true;
        });
    }
    ~ResolverScope() { setBlockReferenceResolver(nullptr); }
};

}  // namespace

TEST(Conversion, DisplayValuesDecideWhetherPartsAreMade) {
    Parts parts;
    Na3DViewPoint point(Na3DPoint(0, 0, 0), nullptr);
    EXPECT_EQ(parts.of(&point), 0u);  // render size 0
    point.setRadius(float(NaEpsilon));
    EXPECT_EQ(parts.of(&point), 1u);
    // A radius makes a part where a double tells it from nothing at the part's place: a rod of
    // 0.04 mm drawn in metres is a rod, one of 1e-15 at 1 is not.
    Na3DViewSegment segment(Na3DSegment(Na3DPoint(1, 0, 0), Na3DPoint(2, 0, 0)), nullptr);
    segment.setRadius(1e-15f);
    EXPECT_EQ(parts.of(&segment), 0u);
    segment.setRadius(4e-05f);
    EXPECT_EQ(parts.of(&segment), 1u);
    Na3DViewTriangle triangle(
        Na3DTriangle(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(0, 1, 0)), nullptr);
    EXPECT_EQ(parts.of(&triangle), 1u);
    // Lights make no part.
    Na3DViewLight light(Na3DPoint(0, 0, 0), 0xFFFFFF, 1.0, NaLightFigure::kPoint);
    EXPECT_EQ(parts.of(&light), 0u);
    // A polyline makes one piece per segment, none for a segment whose ends coincide.
    NaPolyLine chain;
    chain.setPoints(
        {Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(1, 1, 0), Na3DPoint(2, 1, 0)});
    Na3DViewPolyLine polyline(chain, nullptr);
    EXPECT_EQ(parts.of(&polyline), 0u);  // no line width yet
    polyline.setRadius(0.1f);
    EXPECT_EQ(parts.of(&polyline), 3u);
    polyline.polyline().setPoint(Na3DPoint(1, 0, 0), 2);
    EXPECT_EQ(parts.of(&polyline), 2u);
}

TEST(Conversion, ArcPiecesVectorsAndFlags) {
    // With the division angle 10: a half circle in 18 pieces, a quarter in 9, 45 degrees in 5.
    struct Case {
        double sweep;
        size_t pieces;
    };
    const double pi = 3.14159265358979;
    for (const Case& c : {Case{pi, 18}, Case{pi / 2, 9}, Case{pi / 4, 5}, Case{-pi, 18}}) {
        Parts parts;
        Na3DViewArc arc(
            Na3DArc(Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 1), Na3DPoint(2, 0, 0), c.sweep), nullptr);
        arc.setRenderRadius(0.1f);
        ASSERT_EQ(parts.of(&arc), c.pieces) << c.sweep;
        auto* first = dynamic_cast<Na3DVRTGCylinderPart*>(parts.list.front());
        auto* last = dynamic_cast<Na3DVRTGCylinderPart*>(parts.list.back());
        ASSERT_TRUE(first && last);
        // An open arc is capped at its two ends only; every piece blends at both ends; inner
        // joints share their plane.
        EXPECT_TRUE(first->startCap);
        EXPECT_FALSE(first->endCap);
        EXPECT_TRUE(last->endCap);
        EXPECT_EQ(first->jointKind, 3);
        auto* second = dynamic_cast<Na3DVRTGCylinderPart*>(parts.list[1]);
        EXPECT_NEAR((first->endVector + second->startVector).length(), 0, 1e-12);
        // Every end vector points out of its piece.
        for (NaRTObject* p : parts.list) {
            auto* g = static_cast<Na3DVRTGCylinderPart*>(p);
            const Na3DPoint a(g->A[0], g->A[1], g->A[2]), b(g->B[0], g->B[1], g->B[2]);
            EXPECT_LT(dotProduct(g->startVector, b - a), 0);
            EXPECT_GT(dotProduct(g->endVector, b - a), 0);
        }
    }
    // A full circle: no caps, and its first start and last end vectors are opposite tangents at
    // the start point.
    Parts parts;
    Na3DViewArc circle(Na3DArc(Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 1), Na3DPoint(2, 0, 0), 2 * pi),
                       nullptr);
    circle.setRenderRadius(0.1f);
    ASSERT_EQ(parts.of(&circle), 36u);
    auto* first = static_cast<Na3DVRTGCylinderPart*>(parts.list.front());
    auto* last = static_cast<Na3DVRTGCylinderPart*>(parts.list.back());
    EXPECT_FALSE(first->startCap || last->endCap);
    EXPECT_NEAR((first->startVector + last->endVector).length(), 0, 1e-9);
    EXPECT_NEAR(first->startVector.y, -1, 1e-9);
}

TEST(Conversion, PartsThatCannotBePlacedAreDropped) {
    Parts parts;
    const double bad[] = {NAN, HUGE_VAL, -HUGE_VAL};
    for (double v : bad) {
        Na3DViewTriangle t(Na3DTriangle(Na3DPoint(0, 0, 0), Na3DPoint(v, 0, 0), Na3DPoint(0, 1, 0)),
                           nullptr);
        EXPECT_EQ(parts.of(&t), 0u);
        Na3DViewPoint p(Na3DPoint(0, v, 0), nullptr);
        p.setRadius(1);
        EXPECT_EQ(parts.of(&p), 0u);
    }
    // A scene keeping only finite parts builds its grid and answers normally.
    natest::Scene s;
    auto* m = s.material(0xFFFFFF, 0xFFFFFF);
    s.quad(Na3DPoint(-1, -1, 0), Na3DPoint(1, -1, 0), Na3DPoint(1, 1, 0), Na3DPoint(-1, 1, 0), m);
    s.triangle(Na3DPoint(0, 0, 0), Na3DPoint(NAN, 0, 0), Na3DPoint(0, 1e308 * 10, 0), m);
    natest::PinholeCamera cam;
    cam.eye = Na3DPoint(0, 0, 5);
    NaRayTrace& rt = s.build(cam);
    EXPECT_EQ(rt.partCount(), 2);
    double r, g, b, d;
    EXPECT_TRUE(rt.tracePixel(r, g, b, d, 32, 32));
    EXPECT_NEAR(d, 5 - cam.nearDistance, 1e-9);
}

TEST(Conversion, PartReferencesShareNestedScenesAndMapRays) {
    ResolverScope scope;
    natest::Scene owner;
    auto* red = owner.material(0x0000FF);
    auto* blue = owner.material(0xFF0000);
    Na3DVRTMaterial::attachAll(owner.materialList());
    // Definition 1: a unit triangle in z = 0 and a hidden sphere.
    Na3DViewFigureBlock d1;
    auto* tri = new Na3DViewTriangle(
        Na3DTriangle(Na3DPoint(-1, -1, 0), Na3DPoint(1, -1, 0), Na3DPoint(0, 1, 0)), red);
    auto* ball = new Na3DViewPoint(Na3DPoint(5, 0, 0), blue);
    ball->setRadius(0.5);
    ball->m_shown = false;
    d1.setFigures({tri, ball}, false);
    // Definition 2 holds a reference to definition 1 lifted by 1.
    Na3DViewFigureBlock d2;
    d2.setFigures({new RefFigure(&d1, Na3DPoint(0, 0, 1), Na3DPoint(1, 1, 1))}, false);
    // Definition 3 refers to itself beside its own triangle.
    Na3DViewFigureBlock d3;
    auto* selfRef = new RefFigure(&d3, Na3DPoint(0, 0, 0), Na3DPoint(1, 1, 1));
    d3.setFigures(
        {new Na3DViewTriangle(
             Na3DTriangle(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(0, 1, 0)), red),
         selfRef},
        false);

    Parts parts;
    RefFigure a(&d1, Na3DPoint(10, 0, 0), Na3DPoint(1, 1, 1));
    RefFigure b(&d1, Na3DPoint(0, 0, 0), Na3DPoint(2, 2, 2));
    RefFigure c(&d1, Na3DPoint(0, 20, 0), Na3DPoint(1, 3, 1));
    RefFigure deep(&d2, Na3DPoint(0, -20, 0), Na3DPoint(1, 1, 1));
    RefFigure loop(&d3, Na3DPoint(0, 40, 0), Na3DPoint(1, 1, 1));
    for (RefFigure* r : {&a, &b, &c, &deep, &loop}) ASSERT_EQ(parts.of(r), 1u);
    auto* ra = static_cast<Na3DVRTBlockRef*>(parts.list[0]);
    auto* rb = static_cast<Na3DVRTBlockRef*>(parts.list[1]);
    // One nested scene for both references, holding the hidden sphere too.
    EXPECT_EQ(ra->scene, rb->scene);
    EXPECT_EQ(ra->scene->elements().size(), 2u);
    // The self-reference ended: its scene holds the triangle only.
    EXPECT_EQ(static_cast<Na3DVRTBlockRef*>(parts.list[4])->scene->elements().size(), 1u);

    auto hit = [](const NaRTObject* p, const Na3DPoint& o, const Na3DPoint& d, double& t,
                  Na3DPoint& n, NaRTMaterial& m, const NaRTObject*& inner) {
        NaRTExtraData* extra = nullptr;
        Na3DPoint sn;
        const bool h = p->intersect(t, sn, n, m, extra, o, d);
        inner = nullptr;
        if (auto* x = dynamic_cast<Na3DVRTBlockRef_ExtraData*>(extra)) inner = x->part;
        delete extra;
        return h;
    };
    double t;
    Na3DPoint n;
    NaRTMaterial m;
    const NaRTObject* inner;
    // Scaled by 2: the parameter is the world one, whatever the direction's length.
    for (double len : {1.0, 0.25, 7.0}) {
        ASSERT_TRUE(hit(rb, Na3DPoint(1, 0, 5), Na3DPoint(0, 0, -len), t, n, m, inner));
        EXPECT_NEAR(t * len, 5, 1e-9);
    }
    EXPECT_FALSE(hit(rb, Na3DPoint(2.5, 0, 5), Na3DPoint(0, 0, -1), t, n, m, inner));
    // The hidden sphere of the definition is there, five units to the side.
    ASSERT_TRUE(hit(ra, Na3DPoint(15, 0, 5), Na3DPoint(0, 0, -1), t, n, m, inner));
    EXPECT_NEAR(t, 4.5, 1e-9);
    EXPECT_FLOAT_EQ(m.diffuseColor[2], 1.0f);
    // A non-uniformly scaled reference maps a tilted normal by the inverse transpose to unit
    // length: the plane z = 0 keeps (0, 0, 1) whatever the scale.
    auto* rc = static_cast<Na3DVRTBlockRef*>(parts.list[2]);
    ASSERT_TRUE(hit(rc, Na3DPoint(0.1, 20.5, 3), Na3DPoint(0, 0, -1), t, n, m, inner));
    EXPECT_NEAR(n.length(), 1, 1e-12);
    EXPECT_NEAR(std::fabs(n.z), 1, 1e-12);
    // Two levels down: the material and the recorded part are the innermost figure's.
    auto* rd = static_cast<Na3DVRTBlockRef*>(parts.list[3]);
    ASSERT_TRUE(hit(rd, Na3DPoint(0, -20, 5), Na3DPoint(0, 0, -1), t, n, m, inner));
    EXPECT_NEAR(t, 4, 1e-9);
    EXPECT_FLOAT_EQ(m.diffuseColor[0], 1.0f);
    auto* element = dynamic_cast<const NaRTBlockElement*>(inner);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->sourceFigure(), tri);
    EXPECT_EQ(ra->getMaterial(), NaRTObject::noMaterial());

    releaseBlockScenes({&d1, &d2, &d3});
    EXPECT_EQ(d1.m_renderScene, nullptr);
    Na3DVRTMaterial::detachAll(owner.materialList());
}

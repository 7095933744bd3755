// Availability of the curve and surface menu; curves from polylines, segments and arcs;
// polylines from curves and meshes from surfaces.
#include <cmath>

#include "CommandTestSupport.h"
#include "commands/NaCurveCommands.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/nurbs/NaSurfaceTexMapping.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "commands/NaCommandFrame.h"
#include "nurbs/NaCurveSurfaceOps.h"

using namespace cmd_test;
using namespace NaCurveCommands;

namespace {

// The distance from p to the closed polygon through `corners`.
double distanceToPolygon(const Na3DPoint& p, const std::vector<Na3DPoint>& corners, bool closed) {
    // Starts above any real distance; an empty corner list therefore returns 1e300.
    double best = 1e300;
    const size_t n = corners.size();
    // An open chain has n - 1 edges, a closed one n, the last running back to corner 0 through the
    // modulo. Adding 1 to i instead of subtracting it from n keeps the unsigned comparison right
    // when n is 0.
    for (size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
        const Na3DPoint a = corners[i], b = corners[(i + 1) % n];
        const Na3DPoint d = b - a;
        // Parameter of the foot of the perpendicular from p, clamped below so that points beyond
        // an end measure to that end. Two equal neighbouring corners would give 0 / 0 here, so the
        // lists must not repeat a corner.
        double t = dotProduct(p - a, d) / dotProduct(d, d);
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, (a + d * t - p).length());
    }
    return best;
}

// Measures one way only, from 1001 samples of the curve to the polygon. A small result shows that
// the curve stays on the polygon, not that it covers all of it.
double worstDistance(const Na3DNurbsCurve& c, const std::vector<Na3DPoint>& corners, bool closed) {
    double t0 = 0, t1 = 0, worst = 0;
    EXPECT_TRUE(c.getParamRange(t0, t1));
    for (int k = 0; k <= 1000; ++k) {
        Na3DPoint p;
        EXPECT_TRUE(c.getPoint(p, t0 + (t1 - t0) * k / 1000));
        worst = std::max(worst, distanceToPolygon(p, corners, closed));
    }
    return worst;
}

// Each corner is listed once; the edge from the last back to the first comes from the closed flag.
const std::vector<Na3DPoint> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

struct CurveTest : CommandFixture {
    Na3DViewPolyLine* line(const NaPolyLine& p, bool selected = true) {
        return add(new Na3DViewPolyLine(p, nullptr), selected);
    }
    Na3DViewNurbsCurve* curveAt(size_t i) const { return dynamic_cast<Na3DViewNurbsCurve*>(at(i)); }
    // Builds a callback that answers the options dialog with `values` and accepts. A negative
    // tolerance in `values` means that the one proposed by the command is kept. The pointers are
    // captured as they are, so what they point to must outlive the command call.
    template <class O>
    static Ask<O> with(O values, int* asked = nullptr, O* seen = nullptr) {
        return [=](O& o) {
            if (asked) ++*asked;
            // The proposed options are copied out before they are overwritten below; afterwards
            // only the tolerance could still be recovered.
            if (seen) *seen = o;
            const double proposed = o.tolerance;
            o = values;
            if (values.tolerance < 0) o.tolerance = proposed;
            return true;
        };
    }
};

std::vector<Na3DPoint> controlPoints(const Na3DNurbsCurve& c) {
    std::vector<Na3DPoint> out;
    for (int i = 0; i < c.getControlPointCount(); ++i) {
        Na3DPoint p;
        c.getControlPoint(p, static_cast<unsigned>(i));
        out.push_back(p);
    }
    return out;
}

// The size check guards the indexing in the loop. As this is a helper, a failed ASSERT leaves only
// this function and the calling test goes on.
void expectNear(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
}

}  // namespace

// ---- availability -----------------------------------------------------------------------------

TEST(CurveMenuAvailability, ShownKindsDecideEachRule) {
    // An id missing from `enabled` is expected to be disabled, so each row checks all four ids.
    struct Case {
        const char* what;
        std::vector<int> shownTypes;
        std::vector<unsigned> enabled;  // among 33075, 33079, 33080, 33086
    };
    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"one arc", {kFigArc}, {33075}},
        {"one segment", {kFigSegment}, {33075}},
        {"curves only", {kFigNurbsCurve}, {33079, 33086}},
        {"surfaces only", {kFigNurbsSurface}, {33080, 33086}},
        {"everything",
         {kFigPolyline, kFigNurbsCurve, kFigNurbsSurface},
         {33075, 33079, 33080, 33086}},
        {"other kinds do not count", {kFigTriangleMesh}, {}},
    };
    for (const Case& c : cases) {
        // One entry per figure type, indexed by the type constant; nonzero means that figures of
        // this kind are shown.
        int shown[23] = {};
        for (int t : c.shownTypes) shown[t] = 1;
        for (unsigned id : {33075u, 33079u, 33080u, 33086u}) {
            // Starts as true so that a rule which forgets to write its answer fails the rows
            // expecting a disabled item.
            bool enabled = true;
            ASSERT_TRUE(curveCommandEnabled(id, shown, enabled));
            const bool want = std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
            EXPECT_EQ(enabled, want) << c.what << " " << id;
        }
    }
    bool enabled = false;
    // A false return means that the id has no rule here, which is different from a ruled item that
    // is disabled.
    EXPECT_FALSE(curveCommandEnabled(33126, nullptr, enabled));  // the loft is not ruled here
    EXPECT_EQ(curveMenuItems().size(), 23u);
}

// ---- curves from segments, arcs and polylines
// ----------------------------------------------------

TEST_F(CurveTest, SegmentBecomesStraightCubicWithoutDialogAndUndoBringsItBack) {
    // An unselected bystander: it must survive the command and keep index 0, which puts the new
    // curve at index 1.
    add(new Na3DViewTPolyMesh, false);
    add(new Na3DViewSegment(Na3DSegment({0, 0, 0}, {3, 0, 0}), nullptr));
    int asked = 0;
    curveFromPolyLines(doc, with(NaCurveFromPLineOptions{0, -1}, &asked));
    // A selection without polylines leaves nothing to choose, so the callback must not run.
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(count(), 2u);
    Na3DViewNurbsCurve* c = curveAt(1);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isSelected());
    // Four equal knots at each end make a single cubic span that starts and ends on its outer
    // control points. Those are spaced by thirds of the segment: x = 0, 1, 2, 3 for a length of 3.
    expectNear(c->curve()->getKnots(), {0, 0, 0, 0, 1, 1, 1, 1});
    const std::vector<Na3DPoint> p = controlPoints(*c->curve());
    ASSERT_EQ(p.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR((p[size_t(i)] - Na3DPoint(i, 0, 0)).length(), 0, 1e-12);
    EXPECT_EQ(lastStepName(), L"ポリラインから曲線の作成");
    doc.OnUndo();
    ASSERT_EQ(count(), 2u);
    EXPECT_NE(dynamic_cast<Na3DViewSegment*>(at(1)), nullptr);
}

TEST_F(CurveTest, ArcBecomesExactCircleAndABrokenArcStays) {
    // Centre (1, 1, 0), radius 2 from the length of the start vector, and a quarter turn.
    add(new Na3DViewArc(Na3DArc({1, 1, 0}, {0, 0, 1}, {2, 0, 0}, M_PI / 2), nullptr));
    // A zero normal makes no arc curve: the figure must stay, not give way to an empty curve.
    add(new Na3DViewArc(Na3DArc({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, 1.0), nullptr));
    curveFromPolyLines(doc, with(NaCurveFromPLineOptions{0, -1}));
    ASSERT_EQ(count(), 2u);
    // The converted arc left the list and its curve was appended, so the broken arc has moved up
    // to index 0.
    EXPECT_NE(dynamic_cast<Na3DViewArc*>(at(0)), nullptr);
    Na3DViewNurbsCurve* c = curveAt(1);
    ASSERT_NE(c, nullptr);
    // A rational curve of degree 2 can represent a circular arc exactly, which is why the samples
    // below may be held to 1e-9 from the radius.
    EXPECT_EQ(c->curve()->getDegree(), 2);
    double t0 = 0, t1 = 0;
    c->curve()->getParamRange(t0, t1);
    for (int k = 0; k <= 100; ++k) {
        Na3DPoint p;
        ASSERT_TRUE(c->curve()->getPoint(p, t0 + (t1 - t0) * k / 100));
        EXPECT_NEAR((p - Na3DPoint(1, 1, 0)).length(), 2.0, 1e-9);
    }

    // Only the broken arc left: nothing is made and nothing recorded.
    for (Na3DViewFigureBase* f : doc.m_figures) f->setSelected(false);
    at(0)->setSelected(true);
    // The first conversion has already recorded a step, so the count is compared with this value
    // and not with zero.
    const int before = steps();
    curveFromPolyLines(doc, with(NaCurveFromPLineOptions{0, -1}));
    EXPECT_EQ(count(), 2u);
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(views.depth(), 0);
}

TEST(CurveFromChain, KnownAnswersOfTheModes) {
    Na3DNurbsCurve c;
    // Mode 0, open chain of two vertices: the straight cubic.
    ASSERT_TRUE(curveFromChain(c, {{0, 0, 0}, {3, 0, 0}}, false, {0, 0}));
    EXPECT_EQ(c.getControlPointCount(), 4);
    EXPECT_NEAR(worstDistance(c, {{0, 0, 0}, {3, 0, 0}}, false), 0, 1e-12);
    Na3DPoint end;
    c.getPoint(end, c.getKnots().back());
    EXPECT_NEAR((end - Na3DPoint(3, 0, 0)).length(), 0, 1e-12);
    // Mode 0, closed triangle: three control points, knots by chord lengths in the cyclic order
    // that starts with the edge P1 -> P2.
    ASSERT_TRUE(curveFromChain(c, {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, true, {0, 0}));
    // The ten knots expected below are the three points plus seven. They are running sums of 4, 5,
    // 3, 4, 5, 3 and so on: 0, 4, 9, 12, then 16 = 4 + 12, so the spacing repeats with the
    // perimeter 12.
    EXPECT_TRUE(c.isClosed());
    EXPECT_EQ(c.getControlPointCount(), 3);
    // D(0) = |P2-P1| = 4, D(1) = |P0-P2| = 5, D(2) = |P1-P0| = 3.
    expectNear(c.getKnots(), {0, 4, 9, 12, 16, 21, 24, 28, 33, 36});
    // Mode 0, open chain of five: chord-length knots from the evaluated span ends.
    ASSERT_TRUE(
        curveFromChain(c, {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {4, 0, 0}}, false, {0, 0}));
    // Five control points and degree 3 give 5 + 4 = 9 knots. Four are taken at each end, which
    // leaves k[4] as the only interior knot.
    ASSERT_EQ(c.getKnotCount(), 9);
    const std::vector<double>& k = c.getKnots();
    EXPECT_EQ(k[0], 0.0);
    EXPECT_EQ(k[3], 0.0);
    EXPECT_GT(k[4], 0.0);
    EXPECT_EQ(k[5], k[8]);

    // Mode 2, open chain of four: 10 points, triple interior knots, the polyline traced.
    const std::vector<Na3DPoint> zig = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 1}};
    ASSERT_TRUE(curveFromChain(c, zig, false, {2, 0}));
    // Each edge becomes a straight cubic and neighbours share their end point: 3 edges * 3 + 1 =
    // 10. The triple interior knots let the curve turn a sharp corner at each inner vertex.
    EXPECT_EQ(c.getControlPointCount(), 10);
    expectNear(c.getKnots(),
               {0, 0, 0, 0, 1. / 3, 1. / 3, 1. / 3, 2. / 3, 2. / 3, 2. / 3, 1, 1, 1, 1});
    EXPECT_LT(worstDistance(c, zig, false), 1e-9);
    // Mode 2, closed square: 12 points, the square itself.
    ASSERT_TRUE(curveFromChain(c, kSquare, true, {2, 0}));
    // Four edges * 3 = 12; the closing edge ends on the first point, so no extra one is added. A
    // closed cubic carries seven more knots than points, as in the triangle above.
    EXPECT_EQ(c.getControlPointCount(), 12);
    EXPECT_EQ(c.getKnotCount(), 12 + 7);
    EXPECT_LT(worstDistance(c, kSquare, true), 1e-9);

    // Mode 1 passes through the vertices; mode 3 stays within its tolerance of them.
    const std::vector<Na3DPoint> wave = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}};
    // The vertices need not lie at known parameters, so each is checked through the nearest point
    // of the curve.
    ASSERT_TRUE(curveFromChain(c, wave, false, {1, 0}));
    for (const Na3DPoint& v : wave) {
        double t = 0;
        ASSERT_TRUE(NaCurveSurfaceOps::getNearestCurveParam(t, v, c));
        Na3DPoint p;
        c.getPoint(p, t);
        EXPECT_NEAR((p - v).length(), 0, 1e-6);
    }
    ASSERT_TRUE(curveFromChain(c, wave, false, {3, 0.05}));
    for (const Na3DPoint& v : wave) {
        double t = 0;
        ASSERT_TRUE(NaCurveSurfaceOps::getNearestCurveParam(t, v, c));
        Na3DPoint p;
        c.getPoint(p, t);
        // The bound is the tolerance passed in, with 1e-9 added for rounding.
        EXPECT_LE((p - v).length(), 0.05 + 1e-9);
    }
}

TEST(CurveFromChain, VerticesFollowTheSegmentsWhicheverEndTheChainIsListedFrom) {
    NaPolyLine forward = chain({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}});
    // The same three segments added last to first, each still pointing the same way. Both chains
    // must come out alike, so the direction of the segments decides the first vertex, not the
    // order in which they were added.
    NaPolyLine backward;
    backward.addSegment(Na3DSegment({1, 1, 0}, {2, 1, 0}), 0);
    backward.addSegment(Na3DSegment({1, 0, 0}, {1, 1, 0}), 0);
    backward.addSegment(Na3DSegment({0, 0, 0}, {1, 0, 0}), 0);
    std::vector<std::vector<Na3DPoint>> a, b;
    std::vector<bool> ca, cb;
    polyLineChains(a, ca, forward);
    polyLineChains(b, cb, backward);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    // Both lengths are asserted because the loop below indexes the two chains together.
    ASSERT_EQ(a[0].size(), 4u);
    ASSERT_EQ(b[0].size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(a[0][i], b[0][i]) << i;
    EXPECT_EQ(a[0].front(), Na3DPoint(0, 0, 0));
    EXPECT_FALSE(ca[0]);
}

TEST_F(CurveTest, PolylinesProposeTheToleranceAndEachChainGivesACurve) {
    // Two chains in one polyline, spanning 10 x 4 x 2 with the second polyline.
    NaPolyLine two = chain({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    // Touches none of the earlier segments, so this one polyline holds two separate chains.
    two.addSegment(Na3DSegment({5, 0, 0}, {6, 0, 0}), 0);
    Na3DViewPolyLine* p = line(two);
    p->setRadius(0.25f);
    auto* group = new Na3DViewFigureGroup(L"g", 2);
    doc.m_groups.push_back(group);
    group->addFigure(p, nullptr);
    line(chain({{0, 0, 0}, {10, 4, 2}}));
    int asked = 0;
    NaCurveFromPLineOptions seen;
    // The tolerance of -1 lets the command's own proposal stand, and `seen` records it for the
    // check below.
    curveFromPolyLines(doc, with(NaCurveFromPLineOptions{2, -1}, &asked, &seen));
    EXPECT_EQ(asked, 1);
    EXPECT_NEAR(seen.tolerance, 0.5, 1e-12);
    // Two curves from the two chains of the first polyline and one from the second; both polylines
    // are gone.
    ASSERT_EQ(count(), 3u);
    // The first two curves both come from `p`, so each must carry its radius and group. The curve
    // of the other polyline is not checked here.
    for (size_t i = 0; i < 2; ++i) {
        Na3DViewNurbsCurve* c = curveAt(i);
        ASSERT_NE(c, nullptr);
        EXPECT_FLOAT_EQ(c->m_renderRadius, 0.25f);
        EXPECT_EQ(c->getGroup(), group);
        EXPECT_EQ(c->getMaterial(), doc.m_materials.front());
    }
    doc.OnUndo();
    ASSERT_EQ(count(), 2u);
    // Comparing pointers shows that undo puts back the very same figure object, not a copy, so the
    // history has to keep a replaced figure alive.
    EXPECT_EQ(at(0), static_cast<Na3DViewFigureBase*>(p));
}

TEST_F(CurveTest, CancelledDialogAndBoneBoundFiguresChangeNothing) {
    line(chain(kSquare, true));
    curveFromPolyLines(doc, [](NaCurveFromPLineOptions&) { return false; });
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(count(), 1u);
    // The same polyline, now in the bone group, is refused even though the dialog would be
    // accepted. The single message counted below also shows that the cancelled run before it said
    // nothing.
    boneGroup()->addFigure(at(0), nullptr);
    curveFromPolyLines(doc, with(NaCurveFromPLineOptions{2, -1}));
    EXPECT_EQ(steps(), 0);
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], q(kNaBoneVertexMessage));
}

// ---- polylines from curves
// ------------------------------------------------------------------------

TEST(SampleCurve, SpansCreasesAndClosedCurves) {
    // A cubic Bézier at d = 4: five points from its start to its end.
    const Na3DNurbsCurve bezier = curveFromSegment({0, 0, 0}, {4, 0, 0});
    // One span cut into 4 pieces gives 4 + 1 points, as the end of an open curve is included.
    const std::vector<Na3DPoint> p = sampleCurve(bezier, 4);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p.front(), Na3DPoint(0, 0, 0));
    EXPECT_EQ(p.back(), Na3DPoint(4, 0, 0));
    // d = 1 gives the points at the distinct knots only (the creases' empty spans repeat them).
    Na3DNurbsCurve square;
    ASSERT_TRUE(curveFromChain(square, kSquare, true, {2, 0}));
    const std::vector<Na3DPoint> corners = sampleCurve(square, 1);
    for (const Na3DPoint& c : corners) EXPECT_NEAR(distanceToPolygon(c, kSquare, true), 0, 1e-12);
    // A curve without data yields no points instead of failing.
    EXPECT_TRUE(sampleCurve(Na3DNurbsCurve(), 4).empty());
}

TEST_F(CurveTest, ClosedCurveWithCreasesBecomesOneClosedLoop) {
    Na3DNurbsCurve square;
    ASSERT_TRUE(curveFromChain(square, kSquare, true, {2, 0}));
    auto* c = add(new Na3DViewNurbsCurve(new Na3DNurbsCurve(square), nullptr));
    c->m_renderRadius = 0.5f;
    add(new Na3DViewNurbsCurve(new Na3DNurbsCurve(), nullptr));  // empty: stays
    NaCurveDivisionOptions seen;
    // The proposal is saved before it is changed, so the default of 10 can be checked while the
    // command works with 2.
    polyLinesFromCurves(doc, [&](NaCurveDivisionOptions& o) {
        seen = o;
        o.divisions = 2;
        return true;
    });
    EXPECT_EQ(seen.divisions, 10);
    ASSERT_EQ(count(), 2u);
    // The converted curve was taken out and its polyline appended, so the skipped empty curve is
    // now at index 0.
    EXPECT_NE(curveAt(0), nullptr);  // the empty curve
    auto* p = dynamic_cast<Na3DViewPolyLine*>(at(1));
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->getRadius(), 0.5f);
    EXPECT_TRUE(p->isSelected());
    // Corners and edge midpoints of the square, each once, joined into a closed loop.
    EXPECT_EQ(p->polyline().getPointCount(), 8);
    // Four edges in 2 pieces each make 8 points. As many segments as points means that the loop is
    // closed, and that the samples repeated at the triple knots and at the seam added neither
    // points nor segments.
    EXPECT_EQ(p->polyline().getSegmentCount(), 8);
    // Equal counts could also come from several loops, so the chains are rebuilt to show that
    // there is exactly one and that it is closed.
    std::vector<std::vector<Na3DPoint>> chains;
    std::vector<bool> closed;
    polyLineChains(chains, closed, p->polyline());
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_TRUE(closed[0]);
    EXPECT_EQ(lastStepName(), L"曲線からポリラインの作成");
    doc.OnUndo();
    ASSERT_EQ(count(), 2u);
    EXPECT_EQ(at(0), static_cast<Na3DViewFigureBase*>(c));
}

// ---- meshes from surfaces
// -------------------------------------------------------------------------

namespace {

}  // namespace

TEST_F(CurveTest, SurfaceGridGivesTrianglesWithTextureCoordinates) {
    auto* s = add(new Na3DViewNurbsSurface(flatPatch(), nullptr));
    // Texture coordinates are offset + scale * parameter, and the patch runs from 0 to 1 both
    // ways. So u covers 0.5 to 0.5 + 2 * 1 = 2.5, and v covers -1 to -1 + 3 * 1 = 2, the limits
    // checked at the end.
    auto* mapping = new NaSurfaceTexMapping;
    mapping->offsetU = 0.5f;
    mapping->scaleU = 2.0f;
    mapping->offsetV = -1.0f;
    mapping->scaleV = 3.0f;
    s->setTexture(mapping, 0);
    add(new Na3DViewNurbsSurface(new Na3DNurbsSurface(), nullptr));  // empty: stays
    NaSurfaceDivisionOptions seen;
    meshesFromSurfaces(doc, [&](NaSurfaceDivisionOptions& o) {
        seen = o;
        o.divisionsU = o.divisionsV = 2;
        return true;
    });
    EXPECT_EQ(seen.divisionsU, 8);
    EXPECT_EQ(seen.divisionsV, 8);
    ASSERT_EQ(count(), 2u);
    auto* m = dynamic_cast<Na3DViewTPolyMesh*>(at(1));
    ASSERT_NE(m, nullptr);
    const auto* solid = m->getSolid();
    // Two by two cells with two triangles each give 8. The 3 * 3 = 9 points show that neighbouring
    // triangles share their corners.
    EXPECT_EQ(solid->getTriangleCount(), 8);
    EXPECT_EQ(solid->getPointCount(), 9);
    auto* list = m->getTexList(0);
    ASSERT_NE(list, nullptr);
    // One record per triangle, each holding the coordinates of its three corners.
    ASSERT_EQ(list->size(), 8u);
    // The limits start inside out so that the first corner read replaces both.
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (const NaTriangleTexCoords* r : *list)
        for (int j = 0; j < 3; ++j) {
            lo[0] = std::min(lo[0], r->u[j]);
            hi[0] = std::max(hi[0], r->u[j]);
            lo[1] = std::min(lo[1], r->v[j]);
            hi[1] = std::max(hi[1], r->v[j]);
        }
    EXPECT_FLOAT_EQ(lo[0], 0.5f);
    EXPECT_FLOAT_EQ(hi[0], 2.5f);
    EXPECT_FLOAT_EQ(lo[1], -1.0f);
    EXPECT_FLOAT_EQ(hi[1], 2.0f);
    // The surface had a texture in slot 0 only, so slot 1 of the mesh stays without a list.
    EXPECT_EQ(m->getTexList(1), nullptr);
    EXPECT_EQ(lastStepName(), L"曲面から三角形メッシュの作成");
    doc.OnUndo();
    EXPECT_EQ(at(0), static_cast<Na3DViewFigureBase*>(s));
}

TEST(SurfaceSamples, EverySpanIncludingEmptyOnes) {
    // This patch is not handed to a document, so the test has to free it itself.
    std::unique_ptr<Na3DNurbsSurface> s(flatPatch());
    // The second argument picks the direction, 1 for u and 2 for v. One span from 0 to 1 in 2
    // pieces gives its two ends and the middle.
    EXPECT_EQ(surfaceSamples(*s, 1, 2), (std::vector<double>{0, 0.5, 1}));
    EXPECT_TRUE(surfaceSamples(Na3DNurbsSurface(), 1, 2).empty());
}

// The mesh the command makes is the solid that adding the grid's triangles one by one makes:
// the same triangles with the same corners in the same order, the same sides open and shared,
// also where grid points coincide (the seam of a closed direction, a pole).
TEST_F(CurveTest, MeshFromSurfaceMatchesAddingTheTrianglesOneByOne) {
    auto H = [](double x, double y, double z) { return Na3DHPoint(x, y, z, 1); };
    // Eleven uniform knots: a closed cubic direction with 4 control points needs 4 + 7.
    std::vector<double> ring;
    for (int i = 0; i < 11; ++i) ring.push_back(i);
    // A tube closed in u; a dome whose first row is one point (a pole), open in both.
    std::vector<Na3DHPoint> tube, dome;
    // Four control points at quarter turns, repeated at heights 0, 1 and 2. With weight 1 the tube
    // is smooth but not exactly round, which does not matter for comparing meshes.
    for (int iv = 0; iv < 3; ++iv)
        for (int iu = 0; iu < 4; ++iu)
            tube.push_back(H(2 * std::cos(iu * M_PI / 2), 2 * std::sin(iu * M_PI / 2), iv));
    // In row 0 the factor iv makes x and y zero, so its four points coincide at height 3 and form
    // the pole.
    for (int iv = 0; iv < 4; ++iv)
        for (int iu = 0; iu < 4; ++iu)
            dome.push_back(H(iv * (iu - 1.5), iv * (iu % 2 - 0.5), 3 - iv));
    const std::vector<double> open4 = {0, 0, 0, 0, 1, 1, 1, 1};
    std::vector<Na3DNurbsSurface> surfaces = {
        Na3DNurbsSurface(ring, {0, 0, 0, 1, 1, 1}, 4, 3, tube, 3, 2, true, false),
        Na3DNurbsSurface(open4, open4, 4, 4, dome, 3, 3, false, false),
    };
    for (const Na3DNurbsSurface& s : surfaces) {
        // The history goes first: its steps still refer to figures of the previous pass, which are
        // deleted next. Emptying the list afterwards drops the dangling pointers.
        doc.ClearHistory();
        for (Na3DViewFigureBase* f : doc.m_figures) delete f;
        doc.m_figures.clear();
        add(new Na3DViewNurbsSurface(new Na3DNurbsSurface(s), nullptr));
        meshesFromSurfaces(doc, [](NaSurfaceDivisionOptions& o) {
            // Different numbers for u and v, so that a mix-up of the two directions would change
            // the mesh.
            o.divisionsU = 5;
            o.divisionsV = 4;
            return true;
        });
        ASSERT_EQ(count(), 1u);
        const NaTPolyMesh& made = *static_cast<Na3DViewTPolyMesh*>(at(0))->getSolid();

        // The grid is sampled with the same division numbers as the command was given; otherwise
        // the triangles could not match one to one.
        const std::vector<double> us = surfaceSamples(s, 1, 5), vs = surfaceSamples(s, 2, 4);
        const size_t W = us.size();
        // Filled row by row with u running fastest, so the point of row r and column c is at r * W
        // + c.
        std::vector<Na3DPoint> grid;
        for (double v : vs)
            for (double u : us) {
                Na3DPoint p;
                s.getPoint(p, u, v);
                grid.push_back(p);
            }
        NaTPolyMesh oneByOne;
        for (size_t r = 0; r + 1 < vs.size(); ++r)
            for (size_t c = 0; c + 1 < W; ++c) {
                // Lower corner of the cell. The dome has W = 6, so row 1, column 2 gives a = 8 and
                // the triangles (8, 9, 14) and (14, 9, 15), which share the diagonal from 9 to 14.
                // The order of corners and triangles is part of what is compared.
                const size_t a = r * W + c;
                oneByOne.addTriangle(Na3DTriangle(grid[a], grid[a + 1], grid[a + W]), 0);
                oneByOne.addTriangle(Na3DTriangle(grid[a + W], grid[a + 1], grid[a + W + 1]), 0);
            }
        oneByOne.lock();
        // Asserted, because the loop below reads both meshes with the same index.
        ASSERT_EQ(made.getTriangleCount(), oneByOne.getTriangleCount());
        EXPECT_EQ(made.getSideCount(), oneByOne.getSideCount());
        EXPECT_EQ(made.getPointCount(), oneByOne.getPointCount());
        for (int t = 0; t < made.getTriangleCount(); ++t) {
            Na3DTriangle a, b;
            made.getTriangle(a, t);
            oneByOne.getTriangle(b, t);
            // Compared exactly and corner by corner, so a triangle that merely starts at another
            // corner, or differs by rounding, fails.
            EXPECT_EQ(a.getPoint0(), b.getPoint0()) << t;
            EXPECT_EQ(a.getPoint1(), b.getPoint1()) << t;
            EXPECT_EQ(a.getPoint2(), b.getPoint2()) << t;
        }
        // Counts the sides that have no second triangle, which are the borders of the mesh.
        auto openSides = [](const NaTPolyMesh& m) {
            int open = 0;
            for (int i = 0; i < m.getSideCount(); ++i)
                open += m.getSideTag(i)->secondTriangle ? 0 : 1;
            return open;
        };
        // Equal side totals alone do not prove that the same sides are joined; the number of open
        // ones also tells whether seam and pole were closed alike.
        EXPECT_EQ(openSides(made), openSides(oneByOne));
    }
    // The tube's seam is shared: only the two rims are open (5 + 5 segments... of its grid).
}

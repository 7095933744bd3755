// The lattice deformation apart from its windows: the Bernstein mapping (identity while the
// lattice is regular, known weights, flat boxes, the box tolerance, exact binomials, refused
// counts), and the lattice session on real meshes (selection rules, drags and typed totals, one
// step that undoes exactly, nothing filed for an unmoved lattice).
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "document/CTalvixDoc.h"
#include "document/NaCommandBase.h"
#include "figures/mesh/MeshTestUtil.h"
#include "foundation/NaConstants.h"
#include "tools/deform/DeformTestSupport.h"
#include "tools/deform/NaFFDInput.h"
#include "tools/deform/NaFFDSession.h"
#include "tools/deform/NaFFDTransfer.h"
#include "view/Na3DVVertexDrawObject.h"

using namespace deform_test;
using namespace mesh_test;

namespace {

::testing::AssertionResult near(const Na3DPoint& a, const Na3DPoint& b, double tol) {
    if (std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol && std::abs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

// The mapping as its definition reads: every term the product of three basis values times the
// vertex, summed k outermost, then j, then i.
Na3DPoint naive(const NaFFDTransfer& f, const Na3DPoint& p) {
    double s, t, u;
    f.boxParameters(p, s, t, u);
    const unsigned l = f.countX(), m = f.countY(), n = f.countZ();
    Na3DPoint sum(0, 0, 0);
    for (unsigned k = 0; k < n; ++k)
        for (unsigned j = 0; j < m; ++j)
            for (unsigned i = 0; i < l; ++i)
                sum += f.vertices()[i + l * (j + m * k)] *
                       (bernsteinBasis(k, n - 1, u) * bernsteinBasis(j, m - 1, t) *
                        bernsteinBasis(i, l - 1, s));
    return sum;
}

NaFFDTransfer tiltedBox(unsigned l, unsigned m, unsigned n) {
    NaFFDTransfer f;
    const double angles[3] = {0.3, -0.7, 1.1}, size[3] = {10, 6, 4};
    const unsigned counts[3] = {l, m, n};
    EXPECT_TRUE(f.setFrame(angles, Na3DPoint(3, -2, 5), size, counts));
    return f;
}

// Points inside the tilted box of tiltedBox, from box parameters.
std::vector<Na3DPoint> insidePoints(const NaFFDTransfer& f, int count) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 1);
    // The box's corners give its axes: vertex 0 is (0, 0, 0), the others the far ends.
    const unsigned l = f.countX(), m = f.countY(), n = f.countZ();
    const Na3DPoint o = f.vertices()[0];
    const Na3DPoint ex = f.vertices()[l - 1] - o, ey = f.vertices()[l * (m - 1)] - o,
                    ez = f.vertices()[l * m * (n - 1)] - o;
    std::vector<Na3DPoint> out;
    for (int i = 0; i < count; ++i) out.push_back(o + ex * u(rng) + ey * u(rng) + ez * u(rng));
    return out;
}

}  // namespace

TEST(FFDTransfer, AnUnmovedLatticeIsTheIdentity) {
    for (const auto& c : {std::array<unsigned, 3>{2, 2, 2}, {4, 3, 2}, {5, 6, 7}, {16, 2, 3}}) {
        const NaFFDTransfer f = tiltedBox(c[0], c[1], c[2]);
        ASSERT_EQ(f.vertices().size(), size_t(c[0]) * c[1] * c[2]);
        const std::vector<Na3DPoint> before = insidePoints(f, 200);
        std::vector<Na3DPoint> after = before;
        ASSERT_TRUE(f.transferPoints(after));
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_TRUE(near(after[i], before[i], 1e-12)) << c[0] << c[1] << c[2] << " " << i;
    }
}

TEST(FFDTransfer, OneVertexMovesTheCentreByItsWeightAndAgreesWithTheNaiveSum) {
    NaFFDTransfer f = tiltedBox(4, 3, 2);
    const Na3DPoint centre(3, -2, 5);
    // Vertex 21 is (1, 2, 1): B(1; 3, ½) · B(2; 2, ½) · B(1; 1, ½) = 0.375 · 0.25 · 0.5 = 3/64.
    const Na3DPoint D(6.4, -3.2, 1.6);
    ASSERT_TRUE(f.setFrameVertex(f.vertices()[21] + D, 1, 2, 1));
    std::vector<Na3DPoint> p = {centre};
    ASSERT_TRUE(f.transferPoints(p));
    EXPECT_TRUE(near(p[0], centre + D * (3.0 / 64), 1e-12));
    // Every vertex moved at random: the factored evaluation equals the term-by-term sum.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-2, 2);
    for (unsigned k = 0; k < 2; ++k)
        for (unsigned j = 0; j < 3; ++j)
            for (unsigned i = 0; i < 4; ++i)
                ASSERT_TRUE(f.setFrameVertex(
                    f.vertices()[i + 4 * (j + 3 * k)] + Na3DPoint(u(rng), u(rng), u(rng)), i, j, k));
    // Points inside the box, taken from the corners of a regular lattice on the same box.
    const std::vector<Na3DPoint> inside = insidePoints(tiltedBox(4, 3, 2), 100);
    std::vector<Na3DPoint> mapped = inside;
    ASSERT_TRUE(f.transferPoints(mapped));
    for (size_t i = 0; i < inside.size(); ++i)
        EXPECT_TRUE(near(mapped[i], naive(f, inside[i]), 1e-12)) << i;
    EXPECT_FALSE(f.setFrameVertex(Na3DPoint(), 4, 0, 0));
    EXPECT_FALSE(f.setFrameVertex(Na3DPoint(), 0, 3, 0));
    EXPECT_FALSE(f.setFrameVertex(Na3DPoint(), 0, 0, 2));
}

TEST(FFDTransfer, FlatBoxesAndTheBoxTolerance) {
    // All points in one plane: every layer starts at the same height, u is 0.5.
    NaFFDTransfer f;
    const double angles[3] = {0, 0, 0}, flat[3] = {4, 4, 0};
    const unsigned counts[3] = {2, 2, 3};
    ASSERT_TRUE(f.setFrame(angles, Na3DPoint(0, 0, 1), flat, counts));
    for (const Na3DPoint& v : f.vertices()) EXPECT_EQ(v.z, 1);
    double s, t, u;
    f.boxParameters(Na3DPoint(1, -1, 7), s, t, u);
    EXPECT_EQ(u, 0.5);
    std::vector<Na3DPoint> p = {Na3DPoint(1, 1, 1)};
    ASSERT_TRUE(f.transferPoints(p));
    EXPECT_TRUE(near(p[0], Na3DPoint(1, 1, 1), 1e-12));

    // A point just beyond the tolerance stops the mapping there: earlier points are mapped,
    // it and the later ones keep their places.
    NaFFDTransfer g;
    const double cube[3] = {2, 2, 2};
    const unsigned two[3] = {2, 2, 2};
    ASSERT_TRUE(g.setFrame(angles, Na3DPoint(0, 0, 0), cube, two));
    ASSERT_TRUE(g.setFrameVertex(Na3DPoint(2, 2, 2), 1, 1, 1));
    const Na3DPoint outside(1 + 2 * 2 * NaEpsilon, 0, 0), inside(0.5, 0.5, 0.5), later(0, 0, 0);
    std::vector<Na3DPoint> q = {inside, outside, later};
    EXPECT_FALSE(g.transferPoints(q));
    EXPECT_FALSE(near(q[0], inside, 1e-9));
    EXPECT_EQ(q[1], outside);
    EXPECT_EQ(q[2], later);
    std::vector<Na3DPoint> band = {Na3DPoint(1 + 0.5 * 2 * NaEpsilon, 0, 0)};
    EXPECT_TRUE(g.transferPoints(band)) << "inside the tolerance band";
}

TEST(FFDTransfer, BasisIsExactAndCountsAreBounded) {
    // C(52, 26) fits in a double: at x = ½ the value is exactly C(52, 26) / 2^52.
    EXPECT_EQ(bernsteinBasis(26, 52, 0.5), 495918532948104.0 / std::ldexp(1.0, 52));
    EXPECT_EQ(bernsteinBasis(0, 0, 0.0), 1);
    EXPECT_EQ(bernsteinBasis(3, 3, 0.0), 0);
    EXPECT_EQ(bernsteinBasis(0, 3, 1.0), 0);
    for (unsigned d : {11u, 12u, 30u, 63u, 80u})
        for (double x : {0.0, 0.13, 0.5, 0.77, 1.0}) {
            double sum = 0;
            for (unsigned i = 0; i <= d; ++i) sum += bernsteinBasis(i, d, x);
            EXPECT_NEAR(sum, 1, 1e-12) << d << " " << x;
        }
    // Counts below 2, above 64 or making more than 4096 vertices are refused, and the object
    // keeps its lattice.
    NaFFDTransfer f = tiltedBox(3, 3, 3);
    const double angles[3] = {0, 0, 0}, size[3] = {1, 1, 1};
    for (const auto& c : {std::array<unsigned, 3>{0, 2, 2}, {2, 1, 2}, {2, 2, 65}, {64, 64, 2},
                          {4294967295u, 2, 2}}) {
        EXPECT_FALSE(f.setFrame(angles, Na3DPoint(), size, c.data())) << c[0] << " " << c[1];
        EXPECT_EQ(f.vertices().size(), 27u);
    }
    const unsigned most[3] = {64, 32, 2};
    EXPECT_TRUE(f.setFrame(angles, Na3DPoint(), size, most));
    EXPECT_EQ(f.vertices().size(), 4096u);
}

TEST(FFDInput, CountsAndTheRepeatedMove) {
    using NaFFDInput::checkCounts;
    const long long ok[3] = {2, 3, 64}, one[3] = {4, 1, 2}, huge[3] = {2, 100000000, 2},
                    many[3] = {64, 64, 2};
    EXPECT_EQ(checkCounts(ok), L"");
    EXPECT_EQ(checkCounts(one), L"制御点数は、1より大きな値を入れてください。");
    EXPECT_EQ(checkCounts(huge), L"制御点数は、64以下の値を入れてください。");
    EXPECT_EQ(checkCounts(many), L"制御点の総数（Ｘ×Ｙ×Ｚ）は、4096以下にしてください。");

    NaFFDInput::MoveValues v;
    v.fields[0] = 10;
    EXPECT_EQ(v.apply(), Na3DPoint(10, 0, 0));
    EXPECT_EQ(v.apply(), Na3DPoint(20, 0, 0));
    EXPECT_EQ(v.apply(), Na3DPoint(30, 0, 0));
    v.fields[0] = 10;  // typed again while the field shows 30
    EXPECT_EQ(v.apply(), Na3DPoint(10, 0, 0));
    // After a drag of (5, 0, 0) Apply moves on to 10.
    v.show(Na3DPoint(5, 0, 0));
    EXPECT_EQ(v.apply(), Na3DPoint(10, 0, 0));
}

namespace {

struct LatticeScene {
    LatticeScene() {
        // A plate of 4 x 4 squares, 8 wide, and a cube beside it.
        auto* p = new Na3DViewTPolyMesh;
        p->setGeometry(solidOf(gridTris(4, 4, 2.0, 0)));
        doc.m_figures.push_back(p);
        p->setSelected(true);
        plate = p;
        auto* c = new Na3DViewTPolyMesh;
        c->setGeometry(solidOf(cubeTris(10, 0, -1, 2)));
        doc.m_figures.push_back(c);
        c->setSelected(true);
        cube = c;
        plateStart = points(plate);
        cubeStart = points(cube);
    }
    static std::vector<Na3DPoint> points(Na3DViewFigureBase* f) {
        std::vector<Na3DPoint> v;
        f->getVertices(v);
        return v;
    }
    CTalvixDoc doc;
    Na3DViewFigureBase* plate = nullptr;
    Na3DViewFigureBase* cube = nullptr;
    std::vector<Na3DPoint> plateStart, cubeStart;
};

}  // namespace

TEST(FFDSession, DragsAndTypedTotalsDeformLiveAndFileOneExactStep) {
    LatticeScene scene;
    const double none[3] = {0, 0, 0};
    const int steps = scene.doc.GetHistoryPosition();
    std::vector<Na3DPoint> plateAfter;
    {
        NaFFDSession s(&scene.doc);
        ASSERT_TRUE(s.setupLattice({scene.plate, scene.cube}, none, 3, 2, 2));
        ASSERT_EQ(s.latticeMarkers().size(), 12u);
        EXPECT_EQ(s.latticeMarkers()[7]->getMode(), 7);
        // The box spans both figures: x 0..12, y 0..8, z -1..1.
        EXPECT_TRUE(near(s.vertexPositions().front(), Na3DPoint(0, 0, -1), 1e-12));
        EXPECT_TRUE(near(s.vertexPositions().back(), Na3DPoint(12, 8, 1), 1e-12));

        // Press on vertex 1 (the middle of the bottom front edge) and drag it up by 4.
        s.pressOnVertices({1}, false);
        EXPECT_EQ(s.selection(), std::vector<unsigned>{1});
        EXPECT_TRUE(s.latticeMarkers()[1]->m_selected);
        EXPECT_TRUE(near(s.dragReference(), Na3DPoint(6, 0, -1), 1e-12));
        s.dragTo(Na3DPoint(0, 0, 2));
        const Na3DPoint shown = s.dragTo(Na3DPoint(0, 0, 4));
        EXPECT_EQ(shown, Na3DPoint(0, 0, 4));
        EXPECT_TRUE(near(s.vertexPositions()[1], Na3DPoint(6, 0, 3), 1e-12));
        s.endDrag();
        // The figures show the mapping of their starting points through the moved lattice.
        std::vector<Na3DPoint> expected = scene.plateStart;
        ASSERT_TRUE(s.mapping().transferPoints(expected));
        const auto plateNow = LatticeScene::points(scene.plate);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(near(plateNow[i], expected[i], 1e-12)) << i;

        // A second drag from empty space adds to the total; a typed total moves from the last
        // press (the reference), so 0 puts the vertex back where the first press found it.
        s.beginSelectionDrag();
        EXPECT_EQ(s.dragTo(Na3DPoint(0, 0, 1)), Na3DPoint(0, 0, 5));
        s.endDrag();
        s.applyMoveVector(Na3DPoint(0, 0, 0));
        EXPECT_TRUE(near(s.vertexPositions()[1], Na3DPoint(6, 0, -1), 1e-12));
        s.applyMoveVector(Na3DPoint(0, 0, 3));
        EXPECT_TRUE(near(s.vertexPositions()[1], Na3DPoint(6, 0, 2), 1e-12));
        // Pressing on the selected vertex again starts the total from zero.
        s.pressOnVertices({1}, false);
        EXPECT_EQ(s.dragTo(Na3DPoint(1, 0, 0)), Na3DPoint(1, 0, 0));
        s.endDrag();
        plateAfter = LatticeScene::points(scene.plate);
        EXPECT_TRUE(s.commit(L"枠変形"));
    }
    EXPECT_EQ(scene.doc.GetHistoryPosition(), steps + 1);
    std::wstring name;
    scene.doc.m_history[scene.doc.m_historyIndex]->getName(name);
    EXPECT_EQ(name, L"枠変形");
    EXPECT_TRUE(scene.doc.m_modified);
    scene.doc.OnUndo();
    expectSame(LatticeScene::points(scene.plate), scene.plateStart);
    expectSame(LatticeScene::points(scene.cube), scene.cubeStart);
    scene.doc.OnRedo();
    expectSame(LatticeScene::points(scene.plate), plateAfter);
}

TEST(FFDSession, SelectionRules) {
    LatticeScene scene;
    const double none[3] = {0, 0, 0};
    NaFFDSession s(&scene.doc);
    ASSERT_TRUE(s.setupLattice({scene.plate}, none, 3, 3, 2));
    auto flags = [&s] {
        std::vector<unsigned> on;
        for (size_t i = 0; i < s.latticeMarkers().size(); ++i)
            if (s.latticeMarkers()[i]->m_selected) on.push_back(static_cast<unsigned>(i));
        return on;
    };
    // Vertices overlapping on the screen are hit together and selected in hit order.
    s.pressOnVertices({13, 4}, false);
    s.endDrag();
    EXPECT_EQ(s.selection(), (std::vector<unsigned>{13, 4}));
    // A hit that is part of the selection keeps the whole selection.
    s.pressOnVertices({4}, false);
    s.endDrag();
    EXPECT_EQ(s.selection(), (std::vector<unsigned>{13, 4}));
    // An unselected hit without Shift replaces it; with Shift it joins.
    s.pressOnVertices({0}, false);
    s.endDrag();
    EXPECT_EQ(s.selection(), std::vector<unsigned>{0});
    s.pressOnVertices({8, 0}, true);
    s.endDrag();
    EXPECT_EQ(s.selection(), (std::vector<unsigned>{0, 8}));
    // Rectangles: added vertices are ordered by index; removed ones leave.
    EXPECT_TRUE(s.addToSelection({5, 2}));
    EXPECT_EQ(s.selection(), (std::vector<unsigned>{0, 2, 5, 8}));
    EXPECT_FALSE(s.addToSelection({}));
    EXPECT_TRUE(s.removeFromSelection({2, 8, 17}));
    EXPECT_EQ(s.selection(), (std::vector<unsigned>{0, 5}));
    EXPECT_EQ(flags(), (std::vector<unsigned>{0, 5}));
    EXPECT_FALSE(s.removeFromSelection({9}));
    // Nothing moved: the use files nothing and leaves the plate as it was.
    EXPECT_FALSE(s.commit(L"枠変形"));
    EXPECT_EQ(scene.doc.GetHistoryPosition(), 0);
    EXPECT_FALSE(scene.doc.m_modified);
}

TEST(FFDSession, NoControlPointsGiveNoLattice) {
    LatticeScene scene;
    const double none[3] = {0, 0, 0};
    scene.plate->setSelected(false);  // neither selected nor part-selected: no control points
    NaFFDSession s(&scene.doc);
    EXPECT_FALSE(s.setupLattice({scene.plate}, none, 2, 2, 2));
    EXPECT_TRUE(s.latticeMarkers().empty());
    NaFFDSession t(&scene.doc);
    EXPECT_FALSE(t.setupLattice({scene.cube}, none, 1, 2, 2)) << "counts the mapping refuses";
}

// Hidden-line removal without a window: a fixed top view (or a fixed camera), figures built in
// memory, and the tables and lines of each phase checked against what the geometry says.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

#include "document/NaViewCamera.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "fileio/hiddenline/HiddenLineCube.h"
#include "fileio/hiddenline/HiddenLineFrames.h"
#include "fileio/hiddenline/NaHiddenLineRemoval.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "mesh/SolidShapes.h"

namespace {

using hidden_line_test::Figures;
using hidden_line_test::obliqueCamera;
using hidden_line_test::topView;

// The test cube, drawn smoothly (its edges creases) or flat (every side an edge).
Na3DViewTPolyMesh* cube(bool smooth) {
    Na3DViewTPolyMesh* m = mesh_test::meshOf(hidden_line_test::cubeTriangles()).release();
    m->setSmoothDrawing(smooth);
    return m;
}

bool sameStroke(const NaHiddenLineStroke& s, double x0, double y0, double x1, double y1,
                double tol = 1e-6) {
    auto near = [tol](double a, double b) { return std::fabs(a - b) < tol; };
    return (near(s.x0, x0) && near(s.y0, y0) && near(s.x1, x1) && near(s.y1, y1)) ||
           (near(s.x0, x1) && near(s.y0, y1) && near(s.x1, x0) && near(s.y1, y0));
}

}  // namespace

TEST(HiddenLineFrame, EyeRaysRunFromTheNearSideThroughTheirWindowPoints) {
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "parallel");
        const NaViewCamera camera = obliqueCamera(perspective);
        NaHiddenLineRemoval run;
        ASSERT_TRUE(run.setupFromCamera(camera, 400, 300));
        for (const Na3DPoint& p :
             {Na3DPoint(0, 0, 0), Na3DPoint(1, -2, 0.5), Na3DPoint(-2, 1, 2)}) {
            double x, y, cx, cy;
            run.projectToWindow(x, y, p);
            camera.worldToScreen(cx, cy, p);
            EXPECT_NEAR(x, cx, 1e-6);
            EXPECT_NEAR(y, cy, 1e-6);
            // The point lies on the ray through its window point, past the ray's start.
            const Na3DSegment ray = run.getHiddenLineEyeRay(x, y);
            const Na3DPoint d = ray.getPoint1() - ray.getPoint0();
            const double t = dotProduct(p - ray.getPoint0(), d) / dotProduct(d, d);
            EXPECT_GT(t, 0);
            EXPECT_LT(t, 1);
            EXPECT_LT((ray.getPoint0() + d * t - p).length(), 1e-6);
        }
    }
}

TEST(HiddenLineFrame, AViewWithoutAreaIsRefused) {
    NaHiddenLineRemoval run;
    const NaViewCamera camera = obliqueCamera(true);
    EXPECT_FALSE(run.setupFromCamera(camera, 0, 300));
    EXPECT_FALSE(run.setupFromCamera(camera, 400, 0));
    EXPECT_TRUE(run.setupFromCamera(camera, 1, 1));
}

TEST(HiddenLineFrame, EdgesAreClippedToTheNearAndSidePlanesOnly) {
    struct Case {
        const char* what;
        Na3DSegment in;
        bool kept;
        Na3DSegment out;
    };
    const Case cases[] = {
        {"inside", {{-1, 0, 0}, {1, 0, 0}}, true, {{-1, 0, 0}, {1, 0, 0}}},
        {"through the near plane", {{0, 0, 50}, {0, 0, 150}}, true, {{0, 0, 50}, {0, 0, 100}}},
        {"entering through the near plane",
         {{0, 1, 150}, {0, 1, 50}},
         true,
         {{0, 1, 100}, {0, 1, 50}}},
        {"behind the viewer", {{0, 0, 150}, {1, 0, 200}}, false, {}},
        {"through the left plane", {{-10, 0, 0}, {0, 0, 0}}, true, {{-5, 0, 0}, {0, 0, 0}}},
        {"through the top plane", {{0, 2, 0}, {0, 8, 0}}, true, {{0, 2, 0}, {0, 5, 0}}},
        {"wholly right of the view", {{6, 0, 0}, {9, 1, 0}}, false, {}},
        {"beyond the far end", {{0, 0, -150}, {1, 0, -150}}, true, {{0, 0, -150}, {1, 0, -150}}},
    };
    NaHiddenLineRemoval run;
    topView(run);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Na3DSegment s = c.in;
        ASSERT_EQ(run.clipToHiddenLineFrustum(s), c.kept);
        if (!c.kept) continue;
        EXPECT_LT((s.getPoint0() - c.out.getPoint0()).length(), 1e-9);
        EXPECT_LT((s.getPoint1() - c.out.getPoint1()).length(), 1e-9);
    }
    // What is left keeps its projected ends beside it.
    ASSERT_TRUE(run.addHiddenLineEdge(Na3DSegment({-10, 0, 0}, {0, 1, 0})));
    EXPECT_FALSE(run.addHiddenLineEdge(Na3DSegment({0, 0, 150}, {1, 0, 200})));
    ASSERT_EQ(run.edgeCount(), 1);
    const NaHiddenLineStroke w = run.edgeWindow(0);
    EXPECT_NEAR(w.x0, 0, 1e-9);
    EXPECT_NEAR(w.y0, 50 - 10 * 0.5, 1e-9);
    EXPECT_NEAR(w.x1, 50, 1e-9);
    EXPECT_NEAR(w.y1, 40, 1e-9);
}

TEST(HiddenLineEdges, EachKindGivesItsLinesAndOccluders) {
    NaPolyLine chain;
    chain.addSegment(Na3DSegment({0, 0, 0}, {1, 0, 0}), 0);
    chain.addSegment(Na3DSegment({1, 0, 0}, {1, 1, 0}), 0);
    chain.addSegment(Na3DSegment({1, 1, 0}, {0, 2, 0}), 0);
    struct Case {
        const char* what;
        std::function<Na3DViewFigureBase*()> make;
        int edges, occluders;
    };
    const Case cases[] = {
        {"segment",
         [] {
             return new Na3DViewSegment(Na3DSegment({0, 0, 0}, {1, 1, 0}), nullptr);
         },
         1, 0},
        {"triangle",
         [] {
             return new Na3DViewTriangle(Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), nullptr);
         },
         3, 1},
        {"polyline", [&] { return new Na3DViewPolyLine(chain, nullptr); }, 3, 0},
        {"point", [] { return new Na3DViewPoint(Na3DPoint(1, 1, 1), nullptr); }, 0, 0},
        {"hidden triangle",
         [] {
             auto* t = new Na3DViewTriangle(Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), nullptr);
             t->m_shown = false;
             return t;
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Figures figures;
        figures.add(c.make());
        NaHiddenLineRemoval run;
        topView(run);
        run.extractEdges(figures.list);
        EXPECT_EQ(run.edgeCount(), c.edges);
        EXPECT_EQ(run.occluderCount(), c.occluders);
    }
}

TEST(HiddenLineEdges, MeshSidesShowByOpennessCreaseAndSilhouette) {
    struct Case {
        const char* what;
        std::function<Na3DViewTPolyMesh*()> make;
        int edges;
    };
    const Case cases[] = {
        // Drawn flat every side shows, the faces' diagonals too.
        {"flat cube", [] { return cube(false); }, 18},
        // Smooth with a smoothing angle of 90 degrees: the cube's edges are creases.
        {"smooth cube", [] { return cube(true); }, 12},
        // A wider smoothing angle leaves the silhouette: seen from above, the top face's rim.
        {"smooth cube, 100 degrees",
         [] {
             Na3DViewTPolyMesh* m = cube(true);
             m->m_smoothingAngle = 100;
             return m;
         },
         4},
        // An open square: its four open sides, not the shared diagonal.
        {"open square",
         [] {
             Na3DViewTPolyMesh* m = mesh_test::meshOf(mesh_test::gridTris(1, 1)).release();
             m->setSmoothDrawing(true);
             return m;
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Figures figures;
        Na3DViewTPolyMesh* mesh = figures.add(c.make());
        NaHiddenLineRemoval run;
        topView(run);
        run.extractEdges(figures.list);
        EXPECT_EQ(run.edgeCount(), c.edges);
        EXPECT_EQ(run.occluderCount(), mesh->getSolid()->getTriangleCount());
    }
}

TEST(HiddenLineEdges, CurveSpansBetweenEqualKnotsGiveNoLines) {
    // Degree 2 with the knot 1 doubled: spans 0..1, 1..1 and 1..2.
    std::vector<Na3DHPoint> points;
    for (int i = 0; i < 5; ++i) points.emplace_back(i - 2.0, (i % 2) * 1.0, 0, 1);
    auto* curve = new Na3DNurbsCurve({0, 0, 0, 1, 1, 2, 2, 2}, points, 2, false);
    ASSERT_EQ(curve->getControlPointCount(), 5);
    Figures figures;
    auto* f = figures.add(new Na3DViewNurbsCurve(curve, nullptr));
    ASSERT_EQ(f->getSpanCount(), 3);
    NaHiddenLineRemoval run;
    topView(run);
    run.extractEdges(figures.list);
    EXPECT_EQ(run.edgeCount(), 2 * f->m_divisions);
    EXPECT_EQ(run.occluderCount(), 0);
}

TEST(HiddenLineEdges, SurfaceBoundariesAndKnotLinesShowOnce) {
    // A flat surface of two spans along u (the knot line u = 1 between them), facing the viewer.
    std::vector<Na3DHPoint> net;
    for (int v = 0; v < 2; ++v)
        for (int u = 0; u < 3; ++u) net.emplace_back(2.0 * u - 2, 3.0 * v - 1.5, 0, 1);
    auto* surface =
        new Na3DNurbsSurface({0, 0, 1, 2, 2}, {0, 0, 1, 1}, 3, 2, net, 1, 1, false, false);
    ASSERT_FALSE(surface->isEmpty());
    Figures figures;
    auto* f = figures.add(new Na3DViewNurbsSurface(surface, nullptr));
    const int d = f->displayCache().getDivisions();
    NaHiddenLineRemoval run;
    topView(run);
    run.extractEdges(figures.list);
    // Bottom and top boundaries 2 d each, the left boundary, the knot line and the right
    // boundary d each; no line inside a flat span.
    EXPECT_EQ(run.edgeCount(), 7 * d);
    EXPECT_EQ(run.occluderCount(), 2 * 2 * d * d);
    // The knot line u = 1 (x = 0) once.
    int onKnotLine = 0;
    for (int i = 0; i < run.edgeCount(); ++i) {
        const Na3DSegment& s = run.edgeSegment(i);
        if (std::fabs(s.getPoint0().x) < 1e-6 && std::fabs(s.getPoint1().x) < 1e-6) ++onKnotLine;
    }
    EXPECT_EQ(onKnotLine, d);
}

TEST(HiddenLineIntersections, FiguresPassingThroughEachOtherMeetInALine) {
    const Na3DTriangle flat({-2, -2, 0}, {2, -2, 0}, {0, 2, 0});
    const Na3DTriangle upright({-1, 0, -1}, {1, 0, -1}, {0, 0, 1});
    const Na3DTriangle neighbour({-2, -2, 0}, {2, -2, 0}, {0, -4, 1});
    struct Case {
        const char* what;
        std::function<void(Figures&)> make;
        int lines;
    };
    const Case cases[] = {
        {"two figures crossing",
         [&](Figures& f) {
             f.add(new Na3DViewTriangle(flat, nullptr));
             f.add(new Na3DViewTriangle(upright, nullptr));
         },
         1},
        {"one figure crossing itself",
         [&](Figures& f) {
             auto* m = new Na3DViewTPolyMesh();
             auto* solid = new NaTPolyMesh();
             solid->addTriangle(flat, 0);
             solid->addTriangle(upright, 0);
             m->setGeometry(solid);
             f.add(m);
         },
         0},
        {"two figures sharing a side",
         [&](Figures& f) {
             f.add(new Na3DViewTriangle(flat, nullptr));
             f.add(new Na3DViewTriangle(neighbour, nullptr));
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Figures figures;
        c.make(figures);
        NaHiddenLineRemoval run;
        topView(run);
        run.extractEdges(figures.list);
        const int before = run.edgeCount();
        run.addIntersectionLines();
        ASSERT_EQ(run.edgeCount() - before, c.lines);
        if (c.lines == 1) {
            // Where the upright triangle passes through z = 0: x from -0.5 to 0.5 at y = 0.
            const Na3DSegment& s = run.edgeSegment(before);
            EXPECT_NEAR(std::fabs(s.getPoint0().x - s.getPoint1().x), 1.0, 1e-9);
            EXPECT_NEAR(s.getPoint0().y, 0, 1e-9);
            EXPECT_NEAR(s.getPoint0().z, 0, 1e-9);
        }
    }
}

TEST(HiddenLineSplitting, CrossingProjectionsCutEachEdgeOnceAndTouchingEndsNot) {
    Figures figures;
    // Two lines crossing in the picture at different depths, and one meeting the first at its end.
    figures.add(new Na3DViewSegment(Na3DSegment({-2, 0, 0}, {2, 0, 0}), nullptr));
    figures.add(new Na3DViewSegment(Na3DSegment({0, -2, 1}, {0, 2, 1}), nullptr));
    figures.add(new Na3DViewSegment(Na3DSegment({2, 0, 0}, {3, 3, 0}), nullptr));
    NaHiddenLineRemoval run;
    topView(run);
    run.extractEdges(figures.list);
    run.splitAtCrossings();
    ASSERT_EQ(run.splitParameters(0).size(), 1u);
    EXPECT_NEAR(run.splitParameters(0)[0], 0.5, 1e-9);
    ASSERT_EQ(run.splitParameters(1).size(), 1u);
    EXPECT_NEAR(run.splitParameters(1)[0], 0.5, 1e-9);
    EXPECT_TRUE(run.splitParameters(2).empty());
}

TEST(HiddenLineVisibility, AnEdgeBehindATriangleLosesTheCoveredPiece) {
    Figures figures;
    // A triangle at z = 1 over a line at z = 0 that runs under it from x = -1 to 1.
    figures.add(new Na3DViewTriangle(Na3DTriangle({-2, -2, 1}, {2, -2, 1}, {0, 2, 1}), nullptr));
    figures.add(new Na3DViewSegment(Na3DSegment({-4, 0, 0}, {4, 0, 0}), nullptr));
    // A line in front of everything.
    figures.add(new Na3DViewSegment(Na3DSegment({-4, 4, 3}, {4, 4, 3}), nullptr));
    NaHiddenLineRemoval run;
    topView(run);
    NaHiddenLineDrawing drawing;
    run.run(figures.list, drawing);
    // The triangle's three sides, the two visible runs of the line below and the line in front.
    ASSERT_EQ(drawing.runs.size(), 6u);
    EXPECT_TRUE(sameStroke(drawing.runs[3], 10, 50, 40, 50));
    EXPECT_TRUE(sameStroke(drawing.runs[4], 60, 50, 90, 50));
    EXPECT_TRUE(sameStroke(drawing.runs[5], 10, 10, 90, 10));
    // The pieces: each triangle side cut once where the line's projection crosses it (two of
    // them), the line's two outer pieces, the line in front.
    EXPECT_EQ(drawing.pieces.size(), 1u + 2 + 2 + 2 + 1);
}

TEST(HiddenLineVisibility, ACubeShowsTheEdgesOfItsFacesThatFaceTheViewer) {
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "parallel");
        const NaViewCamera camera = obliqueCamera(perspective);
        Figures figures;
        figures.add(cube(true));
        NaHiddenLineRemoval run;
        ASSERT_TRUE(run.setupFromCamera(camera, 400, 300));
        NaHiddenLineDrawing drawing;
        run.run(figures.list, drawing);

        int visible = 0, hidden = 0;
        for (const hidden_line_test::CubeEdge& e : hidden_line_test::cubeEdgesSeenBy(camera)) {
            int found = 0;
            for (const NaHiddenLineStroke& s : drawing.runs)
                if (sameStroke(s, e.x0, e.y0, e.x1, e.y1)) ++found;
            EXPECT_EQ(found, e.seen ? 1 : 0) << "edge " << e.a << "-" << e.b;
            ++(e.seen ? visible : hidden);
        }
        EXPECT_EQ(visible, 9);
        EXPECT_EQ(hidden, 3);
        EXPECT_EQ(drawing.runs.size(), 9u);
    }
}

TEST(HiddenLineVisibility, ASmallModelIsDrawnAsTheSameModelAHundredTimesLarger) {
    // A ball a few centimetres across in metres, with a box half behind it: the occluding
    // triangles are millimetres wide. The camera frames each model alike, so the window drawings
    // should agree to rounding.
    auto drawingAt = [](double scale, bool smooth) {
        solid_shapes::Tris tris = solid_shapes::sphere({0, 0, 0}, 2 * scale, 24, 48);
        const solid_shapes::Tris box =
            solid_shapes::box(Na3DPoint(-3, -3.5, -1) * scale, Na3DPoint(-1, -1.5, 1) * scale);
        tris.insert(tris.end(), box.begin(), box.end());
        Figures figures;
        Na3DViewTPolyMesh* m = figures.add(mesh_test::meshOf(tris).release());
        m->m_smoothingAngle = 30;
        m->setSmoothDrawing(smooth);
        const NaViewCamera camera = obliqueCamera(true, 3 * scale);
        NaHiddenLineRemoval run;
        EXPECT_TRUE(run.setupFromCamera(camera, 400, 300));
        NaHiddenLineDrawing drawing;
        run.run(figures.list, drawing);
        return drawing;
    };
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth" : "flat");
        const NaHiddenLineDrawing small = drawingAt(0.01, smooth);
        const NaHiddenLineDrawing large = drawingAt(1, smooth);
        ASSERT_EQ(small.runs.size(), large.runs.size());
        int differing = 0;
        for (size_t k = 0; k < small.runs.size(); ++k)
            differing += !sameStroke(small.runs[k], large.runs[k].x0, large.runs[k].y0,
                                     large.runs[k].x1, large.runs[k].y1, 1e-6);
        EXPECT_EQ(differing, 0);
        // The pieces (the metafile's drawing) cover the same lines, however they are split.
        auto length = [](const std::vector<NaHiddenLineStroke>& strokes) {
            double sum = 0;
            for (const NaHiddenLineStroke& s : strokes) sum += std::hypot(s.x1 - s.x0, s.y1 - s.y0);
            return sum;
        };
        EXPECT_NEAR(length(small.pieces), length(large.pieces), 1e-6 * length(large.pieces));
    }
}

TEST(HiddenLineVisibility, RepeatedCutsMakeNoExtraLine) {
    Figures figures;
    figures.add(new Na3DViewSegment(Na3DSegment({-2, 0, 0}, {2, 0, 0}), nullptr));
    // The same crossing line twice: the first line is cut twice at one place.
    figures.add(new Na3DViewSegment(Na3DSegment({0, -2, 1}, {0, 2, 1}), nullptr));
    figures.add(new Na3DViewSegment(Na3DSegment({0, -2, 1}, {0, 2, 1}), nullptr));
    NaHiddenLineRemoval run;
    topView(run);
    run.extractEdges(figures.list);
    run.splitAtCrossings();
    EXPECT_EQ(run.splitParameters(0).size(), 2u);
    NaHiddenLineDrawing drawing;
    run.findVisibleLines(drawing);
    ASSERT_EQ(drawing.runs.size(), 3u);
    EXPECT_TRUE(sameStroke(drawing.runs[0], 30, 50, 70, 50));
    EXPECT_EQ(drawing.pieces.size(), 6u);
}

TEST(HiddenLineRun, ReportsEachPhaseBoundaryInOrder) {
    Figures figures;
    figures.add(cube(true));
    NaHiddenLineRemoval run;
    topView(run);
    std::vector<double> boundaries;
    run.setProgress([&](double fraction, int done, int count) {
        EXPECT_GE(fraction, 0.0);
        EXPECT_LE(fraction, 1.0);
        if (done < 0)
            boundaries.push_back(fraction);
        else
            EXPECT_LT(done, count);
    });
    NaHiddenLineDrawing drawing;
    run.run(figures.list, drawing);
    EXPECT_EQ(boundaries, (std::vector<double>{0.2, 0.4, 0.6}));
}

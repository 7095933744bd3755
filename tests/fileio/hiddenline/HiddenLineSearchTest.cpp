// How hidden-line removal finds its work: which triangles of different figures may meet, which
// edges may cross in the window, which triangles an eye ray may meet. Each phase's result is
// compared exactly with what trying every pair gives, over scenes that make the searches work
// hard (fans with spokes either way, long thin triangles, common ends, edges lying almost on one
// another, triangles through the near side of the view); and the pairs a fan costs are counted
// at two sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/MeshTestUtil.h"
#include "fileio/hiddenline/HiddenLineFrames.h"
#include "fileio/hiddenline/NaHiddenLineOctreeOrder.h"
#include "foundation/Na3DOctree.h"
#include "foundation/NaConstants.h"
#include "foundation/NaIntersection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaRayIntersect.h"

namespace {

using hidden_line_test::Figures;
using mesh_test::Tris;

// A disc of k sectors around (cx, cy) at height z, fanned from its centre; turned over with
// `flip`, so that its sides run the other way.
Tris fanDisc(int k, double cx, double cy, double z, double r, bool flip) {
    Tris out;
    const Na3DPoint hub(cx, cy, z);
    auto rim = [&](int i) {
        const double a = 2 * M_PI * i / k;
        return Na3DPoint(cx + r * std::cos(a), cy + r * std::sin(a), z);
    };
    for (int i = 0; i < k; ++i) {
        if (flip)
            out.emplace_back(hub, rim(i + 1), rim(i));
        else
            out.emplace_back(hub, rim(i), rim(i + 1));
    }
    return out;
}

// A mesh drawn flat (every side an edge) or smoothly.
Na3DViewTPolyMesh* meshFigure(const Tris& t, bool smooth = false) {
    Na3DViewTPolyMesh* m = mesh_test::meshOf(t).release();
    m->setSmoothDrawing(smooth);
    return m;
}

Na3DViewSegment* segmentFigure(const Na3DPoint& a, const Na3DPoint& b) {
    return new Na3DViewSegment(Na3DSegment(a, b), nullptr);
}

// The run's frame: a camera of the tests or the view from above.
void cameraFrame(NaHiddenLineRemoval& run, bool perspective) {
    ASSERT_TRUE(run.setupFromCamera(hidden_line_test::obliqueCamera(perspective), 400, 300));
}

// Two fanned discs, one turned over, a tilted plate through both and a triangle through the
// plate, all drawn flat.
void fansAndPlate(Figures& f, const NaHiddenLineRemoval&) {
    f.add(meshFigure(fanDisc(40, 0, 0, 0, 2.5, false)));
    f.add(meshFigure(fanDisc(40, 0.3, 0.2, 0.6, 2, true)));
    f.add(meshFigure({{{-3, -0.5, -1}, {3, -0.2, -0.8}, {3, 0.5, 1.5}},
                      {{-3, -0.5, -1}, {3, 0.5, 1.5}, {-3, 0.2, 1.2}}}));
    f.add(
        new Na3DViewTriangle(Na3DTriangle({-1, -2, 0.3}, {1.5, 2, 0.4}, {0.2, 1, -1.5}), nullptr));
}

// Segments seen from above: spokes out of and into one point, two of them a hair apart in
// direction, one repeated the other way round; collinear segments overlapping and meeting end
// to end; a T; a pair a hair off one line; an upright segment that shows as a point, one a
// hair long among the spokes; random
// segments; and triangles over some of them.
void segmentsFromAbove(Figures& f, const NaHiddenLineRemoval&) {
    const Na3DPoint c(1, 1, 0);
    for (int i = 0; i < 24; ++i) {
        const double a = 2 * M_PI * i / 24;
        const Na3DPoint p(1 + 3 * std::cos(a), 1 + 3 * std::sin(a), 0.1 * (i % 3));
        f.add(i % 2 ? segmentFigure(c, p) : segmentFigure(p, c));
    }
    f.add(segmentFigure(c, Na3DPoint(1 + 3 * std::cos(1e-9), 1 + 3 * std::sin(1e-9), 0.5)));

    f.add(segmentFigure(Na3DPoint(1 + 3 * std::cos(M_PI / 12), 1 + 3 * std::sin(M_PI / 12), 0), c));
    f.add(segmentFigure({-4, -3, 0}, {0, -3, 0}));
    f.add(segmentFigure({-1, -3, 0.5}, {3, -3, 0.5}));
    f.add(segmentFigure({3, -3, 0}, {4, -3, 0}));
    f.add(segmentFigure({-2, 2, 0}, {2, 2, 0}));
    f.add(segmentFigure({0, 2, 1}, {0, 4, 1}));
    f.add(segmentFigure({-4, -2, 0}, {4, -2 + 1e-12, 0}));
    f.add(segmentFigure({-4, -2, 1}, {4, -2, 1}));
    f.add(segmentFigure({0.5, 0.5, -1}, {0.5, 0.5, 1}));
    f.add(segmentFigure({1.5, 1.2, 0.3}, {1.5 + 1e-11, 1.2 + 1e-11, 0.3}));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(-4.5, 4.5), height(-2, 2);
    for (int i = 0; i < 60; ++i)
        f.add(segmentFigure({at(random), at(random), height(random)},
                            {at(random), at(random), height(random)}));
    f.add(new Na3DViewTriangle(Na3DTriangle({-3, -3, 1.5}, {2, -1, 1.5}, {0, 3, 0.8}), nullptr));
    f.add(meshFigure(fanDisc(16, -2, 2, 1.2, 1.5, false)));
}

// Pairs of segments ending at one point, a hair apart in direction: for some of them rounding
// puts the crossing of their lines inside both, short of the common end.
void pairsEndingTogether(Figures& f, const NaHiddenLineRemoval&) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> at(0, 0.1), turn(0, M_PI);
    for (int i = 0; i < 300; ++i) {
        const double x = -0.55 + at(random);
        const double y = -0.55 + at(random);
        const double a = turn(random);
        const Na3DPoint end(x, y, 0);
        f.add(segmentFigure(end + Na3DPoint(4.4 * std::cos(a), 4.4 * std::sin(a), 0), end));
        f.add(segmentFigure(
            end + Na3DPoint(4.4 * std::cos(a + 1e-12), 4.4 * std::sin(a + 1e-12), 0.2), end));
    }
}

// Long thin triangles in several figures, passing through one another.
void slivers(Figures& f, const NaHiddenLineRemoval&) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(-2, 2), turn(0, 2 * M_PI), tilt(-0.5, 0.5);
    for (int k = 0; k < 5; ++k) {
        Tris t;
        for (int i = 0; i < 30; ++i) {
            const Na3DPoint m(at(random), at(random), at(random) * 0.5);
            const double a = turn(random);
            const Na3DPoint along(2 * std::cos(a), 2 * std::sin(a), tilt(random));
            const Na3DPoint across(-0.01 * std::sin(a), 0.01 * std::cos(a), 0.02);
            t.emplace_back(m - along, m + along, m + across);
        }
        f.add(meshFigure(t));
    }
}

// Triangles through the near side of the view and behind the viewer, with a cube and segments
// among them.
void throughTheNearSide(Figures& f, const NaHiddenLineRemoval& run) {
    // A point at window (x, y), the fraction `depth` of the way along its eye ray (negative:
    // behind the near side).
    auto at = [&run](double x, double y, double depth) {
        const Na3DSegment ray = run.getHiddenLineEyeRay(x, y);
        return ray.getPoint0() + (ray.getPoint1() - ray.getPoint0()) * depth;
    };
    f.add(new Na3DViewTriangle(
        Na3DTriangle(at(100, 80, -0.2), at(320, 120, 0.45), at(180, 260, 0.5)), nullptr));
    f.add(new Na3DViewTriangle(
        Na3DTriangle(at(50, 250, 0.48), at(350, 40, -0.5), at(380, 280, -0.1)), nullptr));
    f.add(meshFigure(mesh_test::cubeTris(-1, -1, -1, 2)));
    f.add(segmentFigure(at(20, 150, 0.55), at(390, 160, 0.52)));
    f.add(segmentFigure(at(200, 10, 0.52), at(210, 290, 0.2)));
    f.add(segmentFigure(at(30, 30, 0.2), at(370, 270, 0.6)));
}

// Two wavy sheets passing through each other many times, drawn smoothly: many triangles of the
// first meet several of the second, in an octree deep enough to order them in many ways.
void wavySheets(Figures& f, const NaHiddenLineRemoval&) {
    for (int k = 0; k < 2; ++k) {
        Tris t;
        const int n = 20;
        auto at = [k](int i, int j) {
            const double u = -2.5 + 5.0 * i / 20, v = -2.5 + 5.0 * j / 20;
            const double x = k == 0 ? u : 0.8 * u + 0.6 * v, y = k == 0 ? v : -0.6 * u + 0.8 * v;
            return Na3DPoint(x, y, 0.6 * std::sin(1.7 * u + k) * std::cos(1.3 * v - k));
        };
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                t.emplace_back(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                t.emplace_back(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
        Na3DViewTPolyMesh* m = meshFigure(t, true);
        m->m_smoothingAngle = 30;
        f.add(m);
    }
}

struct Scene {
    const char* what;
    std::function<void(NaHiddenLineRemoval&)> frame;
    std::function<void(Figures&, const NaHiddenLineRemoval&)> make;
    // Whether some triangle meets several of later figures.
    bool crossing;
};

const Scene kScenes[] = {
    {"fans and a plate, perspective", [](NaHiddenLineRemoval& r) { cameraFrame(r, true); },
     fansAndPlate, true},
    {"fans and a plate, parallel", [](NaHiddenLineRemoval& r) { cameraFrame(r, false); },
     fansAndPlate, true},
    {"segments from above", hidden_line_test::topView, segmentsFromAbove, false},
    {"pairs ending together", hidden_line_test::topView, pairsEndingTogether, false},
    {"long thin triangles", [](NaHiddenLineRemoval& r) { cameraFrame(r, true); }, slivers, true},
    {"wavy sheets", [](NaHiddenLineRemoval& r) { cameraFrame(r, false); }, wavySheets, true},
    {"through the near side", [](NaHiddenLineRemoval& r) { cameraFrame(r, true); },
     throughTheNearSide, false},
};

// ---- every pair tried in turn ------------------------------------------------------------------

// The intersection lines an octree of every triangle's box gives, asked with each triangle's
// box in turn: the lines in the order found, clipped as edges are.
std::vector<Na3DSegment> linesOfEveryPair(const NaHiddenLineRemoval& run) {
    const int n = run.occluderCount();
    auto box = [&run](int i, float b[6]) {
        const Na3DTriangle& t = run.occluder(i);
        const Na3DPoint p[3] = {t.getPoint0(), t.getPoint1(), t.getPoint2()};
        for (int a = 0; a < 3; ++a) {
            double hi = -INFINITY, lo = INFINITY;
            for (const Na3DPoint& q : p) {
                const double v = a == 0 ? q.x : a == 1 ? q.y : q.z;
                hi = std::max(hi, v);
                lo = std::min(lo, v);
            }
            b[a] = std::nextafter(static_cast<float>(hi), INFINITY);
            b[a + 3] = std::nextafter(static_cast<float>(lo), -INFINITY);
        }
    };
    float root[6] = {-INFINITY, -INFINITY, -INFINITY, INFINITY, INFINITY, INFINITY};
    for (int i = 0; i < n; ++i) {
        float b[6];
        box(i, b);
        for (int a = 0; a < 3; ++a) {
            root[a] = std::max(root[a], b[a]);
            root[a + 3] = std::min(root[a + 3], b[a + 3]);
        }
    }
    std::vector<Na3DSegment> lines;
    if (n == 0) return lines;
    Na3DOctree<int> tree(root[0], root[1], root[2], root[3], root[4], root[5]);
    for (int i = 0; i < n; ++i) {
        float b[6];
        box(i, b);
        tree.insert(b[0], b[1], b[2], b[3], b[4], b[5], i);
    }
    auto corner = [](const Na3DPoint& p, const Na3DTriangle& t) {
        return p == t.getPoint0() || p == t.getPoint1() || p == t.getPoint2();
    };
    for (int i = 0; i < n; ++i) {
        float b[6];
        box(i, b);
        std::vector<int> found;
        tree.findInBox(found, b[0], b[1], b[2], b[3], b[4], b[5], 2);
        for (int g : found) {
            if (run.occluderOwner(g) <= run.occluderOwner(i)) continue;
            Na3DSegment line;
            if (!intersectTriangles(line, run.occluder(i), run.occluder(g))) continue;
            const Na3DPoint &p = line.getPoint0(), &q = line.getPoint1();
            if ((corner(p, run.occluder(i)) && corner(q, run.occluder(i))) ||
                (corner(p, run.occluder(g)) && corner(q, run.occluder(g))) || p == q)
                continue;
            if (!run.clipToHiddenLineFrustum(line) || line.getPoint0() == line.getPoint1())
                continue;
            lines.push_back(line);
        }
    }
    return lines;
}

// The cut parameters of every edge when every edge asks about every other whose window
// rectangle meets its own, a pair that cut the asking edge not being asked again from the
// other side.
std::vector<std::vector<double>> cutsOfEveryPair(const NaHiddenLineRemoval& run) {
    const int n = run.edgeCount();
    std::vector<std::vector<double>> cuts(n);
    std::vector<std::vector<int>> cutBy(n);
    auto rect = [&run](int i, float r[4]) {
        const NaHiddenLineStroke w = run.edgeWindow(i);
        r[0] = static_cast<float>(std::max(w.x0, w.x1));
        r[1] = static_cast<float>(std::max(w.y0, w.y1));
        r[2] = static_cast<float>(std::min(w.x0, w.x1));
        r[3] = static_cast<float>(std::min(w.y0, w.y1));
    };
    auto cut = [&](int m, double s, int by) {
        const NaHiddenLineStroke w = run.edgeWindow(m);
        const Na3DSegment ray =
            run.getHiddenLineEyeRay(w.x0 + (w.x1 - w.x0) * s, w.y0 + (w.y1 - w.y0) * s);
        double p, q;
        if (!getLineIntersectionParams(p, q, run.edgeSegment(m), ray)) return;
        if (p <= NaEpsilon || p >= 1 - NaEpsilon) return;
        cuts[m].push_back(p);
        cutBy[m].push_back(by);
    };
    auto nearEnd = [](double s) {
        return std::fabs(s) < NaEpsilon || std::fabs(s - 1) < NaEpsilon;
    };
    for (int m = 0; m < n; ++m) {
        float q[4];
        rect(m, q);
        for (int a = 0; a < n; ++a) {
            if (a == m) continue;
            float r[4];
            rect(a, r);
            if (r[0] < q[2] - NaEpsilon || q[0] + NaEpsilon < r[2] || r[1] < q[3] - NaEpsilon ||
                q[1] + NaEpsilon < r[3])
                continue;
            if (std::find(cutBy[a].begin(), cutBy[a].end(), m) != cutBy[a].end()) continue;
            const NaHiddenLineStroke u = run.edgeWindow(m), v = run.edgeWindow(a);
            double s, t;
            if (!intersect2DSegments(s, t, u.x0, u.y0, u.x1, u.y1, v.x0, v.y0, v.x1, v.y1))
                continue;
            if (nearEnd(s) && nearEnd(t)) continue;
            cut(m, s, a);
            cut(a, t, m);
        }
    }
    for (std::vector<double>& c : cuts) std::sort(c.begin(), c.end());
    return cuts;
}

// The visible pieces when every occluder is tried against the eye ray of every piece.
std::vector<NaHiddenLineStroke> piecesOfEveryOccluder(
    const NaHiddenLineRemoval& run, const std::vector<std::vector<double>>& cuts) {
    std::vector<NaHiddenLineStroke> pieces;
    auto hidden = [&run](const Na3DPoint& point) {
        double x, y;
        run.projectToWindow(x, y, point);
        const Na3DPoint origin = run.getHiddenLineEyeRay(x, y).getPoint0();
        for (int g = 0; g < run.occluderCount(); ++g) {
            const Na3DTriangle& t = run.occluder(g);
            double h, u, v;
            if (intersectRayTriangle(h, u, v, origin, point - origin, t.getPoint0(), t.getPoint1(),
                                     t.getPoint2()) &&
                u > -1e-7 && u < 1.0000001 && v > -1e-7 && v < 1.0000001 && u + v < 1.0000001 &&
                h < 0.9999999)
                return true;
        }
        return false;
    };
    for (int m = 0; m < run.edgeCount(); ++m) {
        std::vector<double> params{0};
        params.insert(params.end(), cuts[m].begin(), cuts[m].end());
        params.push_back(1);
        std::sort(params.begin(), params.end());
        const Na3DPoint p0 = run.edgeSegment(m).getPoint0();
        const Na3DPoint dir = run.edgeSegment(m).getPoint1() - p0;
        double cx = run.edgeWindow(m).x0, cy = run.edgeWindow(m).y0;
        for (size_t k = 0; k + 1 < params.size(); ++k) {
            const double a = params[k], b = params[k + 1];
            if (b - a < NaEpsilon) continue;
            double ex, ey;
            run.projectToWindow(ex, ey, p0 + dir * b);
            if (!hidden(p0 + dir * ((a + b) / 2))) pieces.push_back({cx, cy, ex, ey});
            cx = ex;
            cy = ey;
        }
    }
    return pieces;
}

bool sameSegment(const Na3DSegment& a, const Na3DSegment& b) {
    const Na3DPoint &p = a.getPoint0(), &q = a.getPoint1(), &r = b.getPoint0(), &s = b.getPoint1();
    return p.x == r.x && p.y == r.y && p.z == r.z && q.x == s.x && q.y == s.y && q.z == s.z;
}

}  // namespace

TEST(HiddenLineSearch, EachPhaseFindsWhatTryingEveryPairFinds) {
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.what);
        NaHiddenLineRemoval run;
        scene.frame(run);
        Figures figures;
        scene.make(figures, run);
        run.extractEdges(figures.list);
        const int before = run.edgeCount();

        // Intersection lines: the same, in the same order.
        const std::vector<Na3DSegment> lines = linesOfEveryPair(run);
        run.addIntersectionLines();
        ASSERT_EQ(run.edgeCount() - before, static_cast<int>(lines.size()));
        for (size_t k = 0; k < lines.size(); ++k)
            EXPECT_TRUE(sameSegment(run.edgeSegment(before + static_cast<int>(k)), lines[k]))
                << "line " << k;

        // Cuts: the same parameters on every edge.
        const std::vector<std::vector<double>> cuts = cutsOfEveryPair(run);
        run.splitAtCrossings();
        size_t allPieces = 0;
        for (int m = 0; m < run.edgeCount(); ++m) {
            std::vector<double> got = run.splitParameters(m);
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, cuts[m]) << "edge " << m;
            allPieces += cuts[m].size() + 1;
        }

        // Visible pieces: the same, in the same order.
        const std::vector<NaHiddenLineStroke> pieces = piecesOfEveryOccluder(run, cuts);
        NaHiddenLineDrawing drawing;
        run.findVisibleLines(drawing);
        ASSERT_EQ(drawing.pieces.size(), pieces.size());
        for (size_t k = 0; k < pieces.size(); ++k) {
            const NaHiddenLineStroke &a = drawing.pieces[k], &b = pieces[k];
            EXPECT_TRUE(a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1)
                << "piece " << k;
        }

        // Each scene has something to find: edges cut, pieces hidden where there are triangles,
        // and where figures cross, lines to order.
        EXPECT_GT(allPieces, static_cast<size_t>(run.edgeCount()));
        if (run.occluderCount() > 0) {
            EXPECT_LT(drawing.pieces.size(), allPieces);
        }
        EXPECT_FALSE(drawing.pieces.empty());
        if (scene.crossing) {
            EXPECT_GT(lines.size(), 1u);
        }
    }
}

TEST(HiddenLineSearch, TheWorkAtAFanGrowsWithItsSectors) {
    // A fanned disc drawn flat (every spoke an edge) with a plate through it, at two sizes: the
    // pairs searched must grow about as the sectors (four times), not as their square (sixteen).
    auto work = [](int sectors) {
        NaHiddenLineRemoval run;
        cameraFrame(run, true);
        Figures figures;
        figures.add(meshFigure(fanDisc(sectors, 0, 0, 0, 2.5, false)));
        figures.add(meshFigure({{{-3, -0.5, -1}, {3, -0.2, -0.8}, {3, 0.5, 1.5}},
                                {{-3, -0.5, -1}, {3, 0.5, 1.5}, {-3, 0.2, 1.2}}}));
        NaHiddenLineDrawing drawing;
        run.run(figures.list, drawing);
        EXPECT_FALSE(drawing.runs.empty());
        return run.work();
    };
    const NaHiddenLineWork small = work(200), large = work(800);
    EXPECT_GT(small.trianglePairs, 0);
    EXPECT_GT(small.edgePairs, 0);
    EXPECT_GT(small.occluderTests, 0);
    EXPECT_LT(large.trianglePairs, 6 * small.trianglePairs);
    EXPECT_LT(large.edgePairs, 6 * small.edgePairs);
    EXPECT_LT(large.occluderTests, 6 * small.occluderTests);
}

TEST(HiddenLineSearch, TheOctreeOrderIsTheOrderOfTheOctreeItself) {
    // Boxes as triangles give them, in sets that shape an octree differently: spread small
    // boxes, a fan whose boxes all hold its hub, flat boxes of no height among tall ones, long
    // thin boxes across the whole, and boxes repeated exactly. Each box asks in turn, and the
    // order of what it meets must be the order the octree's own box query gives.
    struct Set {
        const char* what;
        std::function<void(std::mt19937&, std::vector<float>&)> make;
    };
    auto push = [](std::vector<float>& boxes, double x0, double y0, double z0, double x1,
                   double y1, double z1) {
        const float b[6] = {static_cast<float>(std::max(x0, x1)),
                            static_cast<float>(std::max(y0, y1)),
                            static_cast<float>(std::max(z0, z1)),
                            static_cast<float>(std::min(x0, x1)),
                            static_cast<float>(std::min(y0, y1)),
                            static_cast<float>(std::min(z0, z1))};
        boxes.insert(boxes.end(), b, b + 6);
    };
    const Set sets[] = {
        {"spread small boxes",
         [&](std::mt19937& r, std::vector<float>& b) {
             std::uniform_real_distribution<double> at(-6, 6), size(0.01, 1.5);
             for (int i = 0; i < 3000; ++i) {
                 const double x = at(r), y = at(r), z = at(r);
                 push(b, x, y, z, x + size(r), y + size(r), z + size(r));
             }
         }},
        {"a fan and boxes around it",
         [&](std::mt19937& r, std::vector<float>& b) {
             std::uniform_real_distribution<double> at(-3, 3);
             for (int i = 0; i < 300; ++i) {
                 const double a = 2 * M_PI * i / 300, c = 2 * M_PI * (i + 1) / 300;
                 const double x[3] = {0, 2 * std::cos(a), 2 * std::cos(c)};
                 const double y[3] = {0, 2 * std::sin(a), 2 * std::sin(c)};
                 push(b, *std::min_element(x, x + 3), *std::min_element(y, y + 3), 0,
                      *std::max_element(x, x + 3), *std::max_element(y, y + 3), 0);
                 for (int k = 0; k < 6; ++k) {
                     const double x = at(r), y = at(r), z = at(r);
                     push(b, x, y, z, x + 0.3, y + 0.4, z + 0.3);
                 }
             }
         }},
        {"flat and tall boxes",
         [&](std::mt19937& r, std::vector<float>& b) {
             std::uniform_real_distribution<double> at(0, 8), size(0.05, 1);
             for (int i = 0; i < 2500; ++i) {
                 const double x = at(r), y = at(r), z = i % 3 == 0 ? 2.0 : at(r);
                 push(b, x, y, z, x + size(r), y + size(r), i % 3 == 0 ? z : z + 4 * size(r));
             }
         }},
        {"long thin boxes across",
         [&](std::mt19937& r, std::vector<float>& b) {
             std::uniform_real_distribution<double> at(-5, 5), thin(0, 0.02);
             for (int i = 0; i < 2500; ++i) {
                 const double y = at(r), z = at(r);
                 if (i % 2)
                     push(b, -5, y, z, 5, y + thin(r), z + thin(r));
                 else
                     push(b, y, -5, z, y + thin(r), 5, z + 0.5);
             }
         }},
        {"boxes in rows, as a mesh lists its triangles",
         [&](std::mt19937& r, std::vector<float>& b) {
             std::uniform_real_distribution<double> wave(-0.3, 0.3);
             for (int j = 0; j < 50; ++j)
                 for (int i = 0; i < 50; ++i) {
                     const double x = 0.2 * i, y = 0.2 * j, z = wave(r);
                     push(b, x, y, z, x + 0.2, y + 0.2, z + 0.1);
                 }
         }},
        {"boxes gathered in a corner before the tree is deep enough to split there",
         [&](std::mt19937&, std::vector<float>& b) {
             // Five boxes in the eighth [0, 4] of the eighth [0, 8] of the whole [0, 16]: one
             // across the middle of [0, 4], then one in each of its upper eighths from the last
             // to the first. Then boxes far away, until one more comes to [0, 8] and it splits:
             // [0, 4] splits with it, holding as many boxes as the tree does by then.
             push(b, 1.5, 1.5, 1.5, 3.9, 3.9, 3.9);
             for (int k = 0; k < 4; ++k) {
                 const int o = 7 - k;
                 const double x = o & 1 ? 2.5 : 1.6, y = o & 2 ? 2.5 : 1.6, z = 2.5;
                 push(b, x, y, z, x + 0.3, y + 0.3, z + 0.3);
             }
             for (int k = 0; k < 16; ++k) {
                 const double at = 12 + 0.25 * k;
                 push(b, at, at, at, at + 0.25, at + 0.25, at + 0.25);
             }
             push(b, 0, 0, 12, 0.5, 0.5, 12.5);
             push(b, 6, 6, 6, 6.5, 6.5, 6.5);
         }},
        {"boxes repeated",
         [&](std::mt19937& r, std::vector<float>& b) {
             std::uniform_real_distribution<double> at(0, 4);
             for (int i = 0; i < 600; ++i) {
                 const double x = at(r), y = at(r), z = at(r);
                 for (int k = 0; k < 4; ++k) push(b, x, y, z, x + 0.3, y + 0.3, z + 0.3);
             }
         }},
    };
    for (const Set& set : sets) {
        SCOPED_TRACE(set.what);
        std::mt19937 random(3);
        std::vector<float> boxes;
        set.make(random, boxes);
        const int n = static_cast<int>(boxes.size() / 6);
        float root[6] = {-INFINITY, -INFINITY, -INFINITY, INFINITY, INFINITY, INFINITY};
        for (int i = 0; i < n; ++i)
            for (int a = 0; a < 3; ++a) {
                root[a] = std::max(root[a], boxes[6 * i + a]);
                root[a + 3] = std::min(root[a + 3], boxes[6 * i + a + 3]);
            }
        Na3DOctree<int> tree(root[0], root[1], root[2], root[3], root[4], root[5]);
        for (int i = 0; i < n; ++i) {
            const float* b = &boxes[6 * i];
            tree.insert(b[0], b[1], b[2], b[3], b[4], b[5], i);
        }
        NaHiddenLineOctreeOrder order(boxes, root);
        int differing = 0, several = 0;
        for (int i = 0; i < n; ++i) {
            const float* q = &boxes[6 * i];
            std::vector<int> expected;
            tree.findInBox(expected, q[0], q[1], q[2], q[3], q[4], q[5], 2);
            // Asked as the run asks: the entries found, or some of them, in another order.
            std::vector<int> got = expected;
            std::sort(got.begin(), got.end(), std::greater<int>());
            order.sort(got, q);
            if (got != expected) ++differing;
            std::vector<int> some, someExpected;
            for (int e : expected)
                if (e % 3 != 0) someExpected.push_back(e);
            for (auto it = someExpected.rbegin(); it != someExpected.rend(); ++it)
                some.push_back(*it);
            order.sort(some, q);
            if (some != someExpected) ++differing;
            if (expected.size() > 2) ++several;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(several, 0);
    }
}

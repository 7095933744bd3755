// Meshes from polylines, offsets, corners and parts, assembly and splitting, mesh borders,
// reversal and curve interpolation.
#include <cmath>
#include <string>

#include "CommandTestSupport.h"
#include "common/NaFillCheck.h"
#include "common/NaTestOutlines.h"
#include "commands/NaPolyLineCommands.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaThinSize.h"

using namespace cmd_test;

namespace {

NaPolyLine square(double x0, double y0, double side, bool anticlockwise = true, double z = 0) {
    std::vector<Na3DPoint> p = {
        {x0, y0, z}, {x0 + side, y0, z}, {x0 + side, y0 + side, z}, {x0, y0 + side, z}};
    if (!anticlockwise) std::reverse(p.begin(), p.end());
    return chain(p, true);
}

double signedArea(const std::vector<Na3DTriangle>& tris) {
    double a = 0;
    for (const Na3DTriangle& t : tris) a += t.getNormal().z / 2;
    return a;
}

std::vector<Na3DPoint> pointsOf(const NaPolyLine& p) {
    std::vector<Na3DPoint> out;
    for (int i = 0; i < p.getPointCount(); ++i) out.push_back(*p.getPointTag(i));
    return out;
}

struct PolyLineTest : CommandFixture {
    Na3DViewPolyLine* line(const NaPolyLine& p, bool selected = true) {
        return add(new Na3DViewPolyLine(p, nullptr), selected);
    }
    Na3DViewPolyLine* lineAt(size_t i) const { return dynamic_cast<Na3DViewPolyLine*>(at(i)); }
    template <class O>
    static NaPolyLineCommands::Ask<O> with(O values) {
        return [values](O& o) {
            o = values;
            return true;
        };
    }
};

// ---- mesh inside a polyline ---------------------------------------------------------------

TEST(FillTriangles, SquareHoleAndLiftedCorner) {
    // A square: two triangles through its own four points.
    const std::vector<Na3DTriangle> two = NaPolyLineCommands::fillTriangles(square(0, 0, 2), {});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(std::fabs(signedArea(two)), 4.0, 1e-12);

    // An outer square with an inner one: the filled area is the polygon's.
    NaPolyLine holed = square(0, 0, 10);
    const NaPolyLine inner = square(3, 4, 2, false);
    for (int i = 0; i < inner.getSegmentCount(); ++i)
        holed.addSegment(inner.getSegment(i).first, 0);
    EXPECT_NEAR(std::fabs(signedArea(NaPolyLineCommands::fillTriangles(holed, {}))), 96.0, 1e-9);

    // Each projection plane: a square standing in the YZ plane fills only when projected there
    // or automatically, and a lifted corner keeps its height.
    const NaPolyLine upright = chain({{0, 0, 0}, {0, 3, 0}, {0, 3, 3}, {0, 0, 3}}, true);
    for (int plane : {0, 2}) {
        NaFaceInPLineOptions o;
        o.plane = plane;
        EXPECT_EQ(NaPolyLineCommands::fillTriangles(upright, o).size(), 2u) << plane;
    }
    NaFaceInPLineOptions xy;
    xy.plane = 1;
    EXPECT_TRUE(NaPolyLineCommands::fillTriangles(upright, xy).empty());
    const std::vector<Na3DTriangle> lifted = NaPolyLineCommands::fillTriangles(
        chain({{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 0}}, true), xy);
    ASSERT_EQ(lifted.size(), 2u);
    double top = 0;
    for (const Na3DTriangle& t : lifted)
        for (const Na3DPoint* p : {&t.getPoint0(), &t.getPoint1(), &t.getPoint2()})
            top = std::max(top, p->z);
    EXPECT_EQ(top, 1.0);
}

TEST(FillTriangles, GivenNormalMustNotBeZero) {
    struct Case {
        float n[3];
        bool refused;
    } cases[] = {{{0, 0, 0}, true},
                 {{4e-5f, -4e-5f, 0}, true},
                 {{0, 0, static_cast<float>(NaEpsilon)}, false}};
    for (const Case& c : cases) {
        NaFaceInPLineOptions o;
        o.plane = 4;
        std::copy(c.n, c.n + 3, o.normal);
        EXPECT_EQ(!checkFaceInPLineOptions(o).empty(), c.refused);
        EXPECT_EQ(checkFaceInPLineOptions(o).empty() ? L"" : checkFaceInPLineOptions(o),
                  c.refused ? L"平面の法線方向は、長さが0でないベクトルで指定して下さい。" : L"");
    }
}

TEST_F(PolyLineTest, MeshInsideSkipsOpenPolylinesAndIsOneStep) {
    line(chain({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    Na3DViewPolyLine* closed = line(square(5, 0, 2));
    NaPolyLineCommands::meshInside(doc, with(NaFaceInPLineOptions{}));
    EXPECT_EQ(
        messages.texts,
        QStringList{q(
            L"閉じていないポリラインがありました。このポリラインの内部には面を作成できません。")});
    ASSERT_EQ(count(), 3u);
    EXPECT_EQ(lastStepName(), L"ポリラインの内部に面を作成");
    auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(at(2));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getTriangleCount(), 2);
    EXPECT_FALSE(mesh->isSelected());
    EXPECT_TRUE(closed->isSelected());
    doc.OnUndo();
    EXPECT_EQ(count(), 2u);

    // Only the open one: its message and nothing recorded.
    messages.texts.clear();
    closed->setSelected(false);
    const int before = steps();
    NaPolyLineCommands::meshInside(doc, with(NaFaceInPLineOptions{}));
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(steps(), before);
}

// ---- mesh between two polylines --------------------------------------------------------------

TEST_F(PolyLineTest, BandBetweenTwoOpenPolylines) {
    line(chain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    line(chain({{0, 1, 0}, {1.5, 1, 0}, {3, 1, 0}}));
    NaPolyLineCommands::meshBetween(doc);
    EXPECT_EQ(lastStepName(), L"二つのポリラインの間に面を作成");
    auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(at(2));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getTriangleCount(), 5);
    Na3DTriangle first;
    mesh->getSolid()->getTriangle(first, 0);
    // The walk starts at both first points; every triangle faces the same way.
    const std::vector<Na3DPoint> corners = {first.getPoint0(), first.getPoint1(),
                                            first.getPoint2()};
    EXPECT_NE(std::find(corners.begin(), corners.end(), Na3DPoint(0, 0, 0)), corners.end());
    EXPECT_NE(std::find(corners.begin(), corners.end(), Na3DPoint(0, 1, 0)), corners.end());
    for (int i = 0; i < 5; ++i) {
        Na3DTriangle t;
        mesh->getSolid()->getTriangle(t, i);
        EXPECT_LT(t.getNormal().z, 0) << i;
    }
    EXPECT_EQ(mesh->getSolid()->checkConsistency(), "");
}

TEST_F(PolyLineTest, BandBetweenTwoLoopsStartsWhereTheyComeClosest) {
    line(square(-5, -5, 10));
    // A smaller square whose points are listed from the corner nearest (5, 5).
    line(chain({{2, 2, 0}, {-2, 2, 0}, {-2, -2, 0}, {2, -2, 0}}, true));
    NaPolyLineCommands::meshBetween(doc);
    auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(at(2));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getTriangleCount(), 8);
    // The band closes on itself: only its two loops are open.
    NaPolyLine border;
    ASSERT_TRUE(mesh->getSolid()->getBorderLoops(border));
    EXPECT_EQ(border.getSegmentCount(), 8);
}

TEST_F(PolyLineTest, BandNeedsExactlyTwo) {
    for (int n : {1, 3}) {
        for (auto* f : doc.m_figures) delete f;
        doc.m_figures.clear();
        messages.texts.clear();
        for (int i = 0; i < n; ++i) line(square(3.0 * i, 0, 1));
        NaPolyLineCommands::meshBetween(doc);
        EXPECT_EQ(messages.texts,
                  QStringList{q(L"この操作は、ポリラインを二つ選択してから行って下さい。")});
        EXPECT_EQ(count(), static_cast<size_t>(n));
    }
    EXPECT_EQ(steps(), 0);
}

TEST_F(PolyLineTest, MeshInsideOutlinesOfManyPoints) {
    // A zigzag of 10^4 points with its corners rounded (3 x 10^4 segments) and a comb of 10^4
    // points: each one mesh of n - 2 triangles on its own n points, without a message. (Fine
    // pieces once looked straight to the fill, which lost triangles or gave none.)
    Na3DViewPolyLine* zigzag = line(chain(na_outline::zigzag(10000), true));
    NaRoundCornerOptions rounding;
    rounding.radius = 0.1f;
    rounding.divisions = 2;
    NaPolyLineCommands::roundCorners(doc, with(rounding));
    ASSERT_EQ(zigzag->polyline().getSegmentCount(), 30000);
    line(chain(na_outline::comb(10002), true));
    NaPolyLineCommands::meshInside(doc, with(NaFaceInPLineOptions{}));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join("\n").toStdString();
    ASSERT_EQ(count(), 4u);
    const int expected[2][2] = {{29998, 30000}, {10000, 10002}};
    for (size_t k = 0; k < 2; ++k) {
        auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(at(2 + k));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->getSolid()->getTriangleCount(), expected[k][0]) << k;
        EXPECT_EQ(mesh->getSolid()->getPointCount(), expected[k][1]) << k;
    }
}

namespace {

// A polyline of the loops as drawn, one loop after the other (each closes on its own first
// point).
NaPolyLine loopsLine(const na_outline::Loops& loops) {
    NaPolyLine p;
    for (const auto& loop : loops)
        for (size_t i = 0; i < loop.size(); ++i)
            p.addSegment(Na3DSegment(loop[i], loop[(i + 1) % loop.size()]), 0);
    return p;
}

// The exact check (common/NaFillCheck.h) of triangles in the XY plane that fill the region the
// polyline's loops bound, seen from the side where they turn anticlockwise.
std::string checkFillOf(const NaPolyLine& p, const std::vector<Na3DTriangle>& triangles) {
    double turn = 0;
    for (const Na3DTriangle& t : triangles) turn += t.getNormal().z;
    const double mirror = turn < 0 ? -1 : 1;
    auto flat = [mirror](const Na3DPoint& q) { return Na2DPoint(q.x, mirror * q.y); };
    std::vector<na_fill_check::Segment> loops;
    for (int i = 0; i < p.getSegmentCount(); ++i) {
        const Na3DSegment s = p.getSegment(i).first;
        loops.push_back({flat(s.getPoint0()), flat(s.getPoint1())});
    }
    std::vector<na_fill_check::Triangle> flats;
    for (const Na3DTriangle& t : triangles)
        flats.push_back({flat(t.getPoint0()), flat(t.getPoint1()), flat(t.getPoint2())});
    return na_fill_check::checkFill(loops, flats);
}

// One loop of n points round two circles of radius 1 that cross at the origin, between two of
// its points.
std::vector<Na3DPoint> crossingEight(int n) {
    std::vector<Na3DPoint> p;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * na_outline::kPi * (i + 0.5) / n;
        p.emplace_back(std::sin(a), std::sin(2 * a) / 2, 0);
    }
    return p;
}

}  // namespace

TEST(FillTriangles, TouchingOutlinesFillWholeCrossingOnesNotAtAll) {
    // Outlines touching themselves or each other as drawn, in any units: every triangle of the
    // region, exactly. (They once lost triangles, overlapped or made flat ones; an outline
    // 10^-9 across lost its segments on the way and gave none.)
    namespace o = na_outline;
    std::vector<Na3DPoint> tiny = o::wavyCircle(2000, 5e-10);
    tiny.push_back(tiny.front());
    NaPolyLine small;
    ASSERT_TRUE(small.setPoints(tiny));
    std::vector<Na3DPoint> right = o::circle(4000, 1);
    for (Na3DPoint& q : right) q += Na3DPoint(1, 0, 0);
    const std::vector<Na3DPoint> outer = o::circle(6000, 100), hole = o::circle(3000, 40);
    const std::vector<Na3DPoint> holeTurned(hole.rbegin(), hole.rend());
    const struct {
        const char* name;
        NaPolyLine polyline;
        bool fills;
        NaPolyLine region = {};  // its outline, where not the polyline's
    } cases[] = {
        {"a hole touching the outer loop at a corner", loopsLine(o::holeTouchingAtACorner(30000)),
         true},
        {"a hole sharing an edge with the outer loop", loopsLine(o::holeSharingAnEdge(30000)),
         true},
        {"a hole touching the middle of an outer side", loopsLine(o::holeTouchingASide(20000)),
         true},
        {"a figure of eight touching itself", loopsLine(o::figureEight(20000)), true},
        {"an outline 10^-9 across", small, true},
        {"a hole drawn the same way round as the outer loop", loopsLine({outer, hole}), true,
         loopsLine({outer, holeTurned})},
        {"a figure of eight crossing itself", loopsLine({crossingEight(8000)}), false},
        {"two circles overlapping", loopsLine({o::circle(4000, 1), right}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.polyline.isClosed());
        const std::vector<Na3DTriangle> triangles =
            NaPolyLineCommands::fillTriangles(c.polyline, NaFaceInPLineOptions{});
        if (!c.fills) {
            EXPECT_TRUE(triangles.empty());
            continue;
        }
        ASSERT_FALSE(triangles.empty());
        EXPECT_EQ(checkFillOf(c.region.getSegmentCount() ? c.region : c.polyline, triangles), "");
    }
}

TEST_F(PolyLineTest, MeshInsideMakesWholeMeshesOrNoneWithAMessage) {
    // A hole touching its outer loop at a corner fills whole. Loops that cross, and a hole
    // whose corner lies closer to the outer loop's than a mesh tells points apart (the mesh
    // would drop the triangles between them), make no mesh: one message for both.
    namespace o = na_outline;
    const NaPolyLine touching = loopsLine(o::holeTouchingAtACorner(3000));
    line(touching);
    std::vector<Na3DPoint> right = o::circle(2000, 1);
    for (Na3DPoint& q : right) q += Na3DPoint(1, 0, 0);
    line(loopsLine({o::circle(2000, 1), right}));
    line(loopsLine({{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
                    {{2, 1e-8, 0}, {1, 1, 0}, {3, 1, 0}}}));
    NaPolyLineCommands::meshInside(doc, with(NaFaceInPLineOptions{}));
    EXPECT_EQ(
        messages.texts,
        QStringList{q(L"線が細かすぎるなどの理由で、面が作成できないポリラインがありました。")});
    ASSERT_EQ(count(), 4u);
    auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(at(3));
    ASSERT_NE(mesh, nullptr);
    std::vector<Na3DTriangle> triangles;
    for (int t = 0; t < mesh->getTriangleCount(); ++t) {
        Na3DTriangle tri;
        mesh->getSolid()->getTriangle(tri, t);
        triangles.push_back(tri);
    }
    EXPECT_EQ(checkFillOf(touching, triangles), "");
    EXPECT_EQ(lastStepName(), L"ポリラインの内部に面を作成");
    doc.OnUndo();
    EXPECT_EQ(count(), 3u);
}

// ---- 2D offset ---------------------------------------------------------------------------------

TEST(Offset, ClosedOutlinesOfManyPointsStayClosed) {
    // Neighbouring pieces of a finely divided curve turn by little but meet: the offset of a
    // closed polyline is one closed polyline of as many segments, in any units.
    namespace o = na_outline;
    struct Case {
        std::string name;
        std::vector<Na3DPoint> points;
        double distance;
    };
    std::vector<Case> cases;
    for (int n : {1000, 10000, 100000}) {
        const std::string size = " of " + std::to_string(n);
        cases.push_back({"circle" + size, o::circle(n), 1});
        cases.push_back({"wavy circle" + size, o::wavyCircle(n), -1});
        cases.push_back({"zigzag" + size, o::zigzag(n), 0.2});
    }
    cases.push_back({"circle of 10^5, 2 x 10^6 across", o::circle(100000, 1e6), 1000});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NaPolyLine out;
        NaPolyLineCommands::offsetPolyLine(out, chain(c.points, true), Na3DPoint(0, 0, 1),
                                           c.distance);
        EXPECT_EQ(out.getSegmentCount(), static_cast<int>(c.points.size()));
        EXPECT_TRUE(out.isClosed());
        std::vector<std::vector<NaPolyLine::SegmentIterator>> chains;
        out.getConnectedChains(chains);
        EXPECT_EQ(chains.size(), 1u);
    }

    // A corner too near straight for the two offset lines to cross: both segments end in the
    // middle of their offset ends, so that they still join, however far they are offset.
    const NaPolyLine bent =
        chain({{0, 0, 0}, {1e5, 0, 0}, {2e5, 1e-3, 0}, {2e5, 1e5, 0}, {0, 1e5, 0}}, true);
    NaPolyLine out;
    NaPolyLineCommands::offsetPolyLine(out, bent, Na3DPoint(0, 0, 1), 1e4);
    EXPECT_EQ(out.getSegmentCount(), 5);
    EXPECT_TRUE(out.isClosed());
}

TEST(Offset, SquaresSegmentsAndStraightLines) {
    const Na3DPoint X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    struct Case {
        const char* what;
        NaPolyLine p;
        double d;
        double side;  // of the resulting square (0: not a square)
    } squares[] = {{"anticlockwise, outwards", square(0, 0, 10), 1, 12},
                   {"clockwise, inwards", square(0, 0, 10, false), 1, 8},
                   {"a copy", square(0, 0, 10), 0, 10}};
    for (const Case& c : squares) {
        SCOPED_TRACE(c.what);
        Na3DPoint n;
        ASSERT_TRUE(NaPolyLineCommands::offsetPlaneNormal(n, c.p, X, Y, Z));
        EXPECT_EQ(n, Na3DPoint(0, 0, 1));
        NaPolyLine out;
        NaPolyLineCommands::offsetPolyLine(out, c.p, n, c.d);
        EXPECT_TRUE(out.isClosed());
        EXPECT_EQ(out.getSegmentCount(), 4);
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const Na3DPoint& q : pointsOf(out)) {
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y);
            maxY = std::max(maxY, q.y);
        }
        EXPECT_NEAR(maxX - minX, c.side, 1e-9);
        EXPECT_NEAR(maxY - minY, c.side, 1e-9);
        EXPECT_NEAR(minX + maxX, 10.0, 1e-9) << "same centre";
    }

    // A single segment along X in the world system: the offset leaves the XY plane along -Z.
    Na3DPoint n;
    const NaPolyLine segment = chain({{0, 0, 0}, {1, 0, 0}});
    ASSERT_TRUE(NaPolyLineCommands::offsetPlaneNormal(n, segment, X, Y, Z));
    EXPECT_EQ(n, Na3DPoint(0, -1, 0));
    NaPolyLine out;
    NaPolyLineCommands::offsetPolyLine(out, segment, n, 1);
    EXPECT_EQ(out.getSegment(0).first.getPoint0(), Na3DPoint(0, 0, -1));
    EXPECT_EQ(out.getSegment(0).first.getPoint1(), Na3DPoint(1, 0, -1));

    // Collinear segments behave like one along their overall direction.
    ASSERT_TRUE(NaPolyLineCommands::offsetPlaneNormal(n, chain({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}),
                                                      X, Y, Z));
    EXPECT_NEAR(n.z, 0, 1e-12);
    EXPECT_NEAR(std::fabs(n.x), std::sqrt(0.5), 1e-12);

    // Not planar: refused.
    EXPECT_FALSE(NaPolyLineCommands::offsetPlaneNormal(
        n, chain({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}), X, Y, Z));
}

TEST_F(PolyLineTest, OffsetCommandSkipsNonPlanarPolylines) {
    line(chain({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}));
    bool asked = false;
    NaPolyLineCommands::offset2D(doc, [&asked](NaOffsetOptions&) { return asked = true; });
    EXPECT_FALSE(asked);
    EXPECT_EQ(messages.texts, QStringList{q(L"平面上にないポリラインはオフセットできません。")});
    EXPECT_EQ(steps(), 0);

    messages.texts.clear();
    Na3DViewPolyLine* flat = line(square(0, 0, 10));
    NaOffsetOptions o;
    o.distance = 1;
    NaPolyLineCommands::offset2D(doc, with(o));
    EXPECT_EQ(
        messages.texts,
        QStringList{q(L"平面上にないポリラインがありました。これらはオフセットされません。")});
    EXPECT_EQ(lastStepName(), L"ポリラインの二次元オフセット");
    ASSERT_EQ(count(), 3u);
    EXPECT_FALSE(at(2)->isSelected());
    EXPECT_EQ(at(2)->getMaterial(), flat->getMaterial());
}

// ---- corners and parts -------------------------------------------------------------------------

TEST_F(PolyLineTest, RoundingTheCornerOfAnLOnAQuarterCircle) {
    Na3DViewPolyLine* l = line(chain({{-2, 0, 0}, {0, 0, 0}, {0, 2, 0}}));
    NaRoundCornerOptions o;
    o.radius = 1;
    o.divisions = 4;
    NaPolyLineCommands::roundCorners(doc, with(o));
    EXPECT_EQ(lastStepName(), L"丸み付け");
    const NaPolyLine& p = l->polyline();
    ASSERT_EQ(p.getSegmentCount(), 6);
    // The legs end one unit before the corner; the arc's points lie on the circle of radius 1
    // around (-1, 1).
    int onArc = 0;
    for (const Na3DPoint& q : pointsOf(p)) {
        const double r = (q - Na3DPoint(-1, 1, 0)).length();
        if (std::fabs(r - 1) < 1e-9) ++onArc;
    }
    EXPECT_EQ(onArc, 5);
    doc.OnUndo();
    EXPECT_EQ(l->polyline().getSegmentCount(), 2);
}

TEST_F(PolyLineTest, OneMarkedSegmentRoundsNothingButIsRecorded) {
    Na3DViewPolyLine* l = line(chain({{-2, 0, 0}, {0, 0, 0}, {0, 2, 0}}), false);
    l->setSegmentSelected(0, true);
    NaPolyLineCommands::roundCorners(doc, with(NaRoundCornerOptions{}));
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(l->polyline().getSegmentCount(), 2);
}

TEST(RoundCornerOptions, CountAndRadiusMustBePositiveAndNotTooSmallForThePolylines) {
    // The smallest radius follows the polylines' size: a corner of a part drawn in metres
    // rounds by a micrometre, one of a drawing 20 units across by no less than 2e-05.
    struct Case {
        float radius;
        int divisions;
        double figureSize;
        std::wstring message;
    } cases[] = {{5, 0, 20, L"コーナーの分割数は、０より大きな値を指定してください。"},
                 {0, 0, 20, L"コーナーの分割数は、０より大きな値を指定してください。"},
                 {0, 3, 20, L"コーナーの半径は、０より大きな値を指定してください。"},
                 {-1, 3, 0, L"コーナーの半径は、０より大きな値を指定してください。"},
                 {1e-6f, 3, 20, naTooThinMessage(L"コーナーの半径", 20)},
                 {1e-6f, 3, 4.7e-3, L""},
                 {1e-5f, 3, 0, L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << " beside " << c.figureSize);
        EXPECT_EQ(checkRoundCornerOptions({c.radius, c.divisions, c.figureSize}), c.message);
    }
}

TEST_F(PolyLineTest, AMicrometreCornerOfAPartInMetresRounds) {
    // The command hands the dialog the polylines' size: a 5 mm outline takes a radius of 1 µm.
    Na3DViewPolyLine* l = line(chain({{-2e-3, 0, 0}, {0, 0, 0}, {0, 3e-3, 0}}));
    double given = -1;
    NaPolyLineCommands::roundCorners(doc, [&given](NaRoundCornerOptions& o) {
        given = o.figureSize;
        o.radius = 1e-6f;
        o.divisions = 4;
        return checkRoundCornerOptions(o).empty();
    });
    EXPECT_GT(given, 2e-3);
    EXPECT_LT(given, 1e-2);
    EXPECT_EQ(lastStepName(), L"丸み付け");
    int onArc = 0;
    for (const Na3DPoint& q : pointsOf(l->polyline()))
        if (std::fabs((q - Na3DPoint(-1e-6, 1e-6, 0)).length() - 1e-6) < 1e-12) ++onArc;
    EXPECT_EQ(onArc, 5);
}

TEST_F(PolyLineTest, ChamferOfLengthZeroKeepsTheCorners) {
    Na3DViewPolyLine* l = line(square(0, 0, 4));
    NaChamferOptions o;
    o.length = 0;
    NaPolyLineCommands::chamferCorners(doc, with(o));
    EXPECT_EQ(lastStepName(), L"面取り");
    for (const Na3DPoint& q : pointsOf(l->polyline()))
        EXPECT_TRUE((q.x == 0 || q.x == 4) && (q.y == 0 || q.y == 4));
}

TEST_F(PolyLineTest, DetachingTheMiddleSegment) {
    Na3DViewPolyLine* l = line(chain({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}), false);
    l->setSegmentSelected(1, true);
    NaPolyLineCommands::detachParts(doc);
    EXPECT_EQ(lastStepName(), L"ポリラインの部分の切り離し");
    EXPECT_EQ(l->polyline().getSegmentCount(), 2);
    ASSERT_EQ(count(), 2u);
    EXPECT_TRUE(at(1)->isSelected());
    EXPECT_EQ(lineAt(1)->polyline().getSegmentCount(), 1);
    doc.OnUndo();
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(l->polyline().getSegmentCount(), 3);
}

// ---- assembly, splitting, borders, reversal ----------------------------------------------------

TEST_F(PolyLineTest, AssemblyJoinsLinesIntoOneSelectedPolyline) {
    auto* s1 = add(new Na3DViewSegment(Na3DSegment({0, 0, 0}, {1, 0, 0}), nullptr));
    s1->setRadius(0.5f);
    add(new Na3DViewSegment(Na3DSegment({2, 0, 0}, {1, 0, 0}), nullptr));
    line(chain({{2, 0, 0}, {2, 1, 0}, {3, 1, 0}}));
    // A quarter arc: ten pieces at the default division angle of ten degrees.
    add(new Na3DViewArc(Na3DArc({3, 2, 0}, {0, 0, 1}, {0, -1, 0}, NaHalfPi), nullptr));
    NaPolyLineCommands::assemble(doc);
    EXPECT_EQ(lastStepName(), L"ポリラインの作成");
    ASSERT_EQ(count(), 1u);
    Na3DViewPolyLine* p = lineAt(0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isSelected());
    EXPECT_EQ(p->polyline().getSegmentCount(), 2 + 2 + 10);
    std::vector<std::vector<NaPolyLine::SegmentIterator>> chains;
    p->polyline().getConnectedChains(chains);
    EXPECT_EQ(chains.size(), 1u);
    EXPECT_EQ(p->getRadius(), 0.0f) << "the widths differed";
    EXPECT_EQ(p->getMaterial(), doc.m_materials.front());
    doc.OnUndo();
    EXPECT_EQ(count(), 4u);
    EXPECT_EQ(at(0), s1);
}

TEST_F(PolyLineTest, SplittingByConnection) {
    NaPolyLine two = chain({{0, 0, 0}, {1, 0, 0}});
    two.addSegment(Na3DSegment({5, 0, 0}, {6, 0, 0}), 0);
    Na3DViewPolyLine* source = line(two);
    NaPolyLineCommands::splitByConnection(doc);
    EXPECT_EQ(lastStepName(), L"複数のポリラインに分割");
    ASSERT_EQ(count(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(at(i)->isSelected());
        EXPECT_EQ(lineAt(i)->polyline().getSegmentCount(), 1);
        EXPECT_NE(at(i), source);
    }
}

TEST_F(PolyLineTest, BordersOfMeshes) {
    add(mesh_test::meshOf(mesh_test::cubeTris()).release());
    NaPolyLineCommands::bordersOfMeshes(doc);
    EXPECT_EQ(messages.texts, QStringList{q(L"境界が見つかりませんでした。")});
    EXPECT_EQ(steps(), 0);

    messages.texts.clear();
    at(0)->setSelected(false);
    add(mesh_test::meshOf(mesh_test::gridTris(1, 1)).release());
    NaPolyLineCommands::bordersOfMeshes(doc);
    EXPECT_EQ(messages.texts, QStringList{q(L"1本のポリライン作成")});
    EXPECT_EQ(lastStepName(), L"境界ポリラインの作成");
    ASSERT_EQ(count(), 3u);
    EXPECT_TRUE(lineAt(2)->polyline().isClosed());
    EXPECT_EQ(lineAt(2)->polyline().getSegmentCount(), 4);
    EXPECT_FALSE(at(2)->isSelected());
}

TEST_F(PolyLineTest, ReversalTurnsFiguresOverAndUndoTurnsThemBack) {
    auto* m = add(mesh_test::meshOf(mesh_test::gridTris(1, 1)).release());
    add(new Na3DViewSegment(Na3DSegment({0, 0, 0}, {1, 0, 0}), nullptr));
    auto normalZ = [m] {
        Na3DTriangle t;
        m->getSolid()->getTriangle(t, 0);
        return t.getNormal().z;
    };
    NaPolyLineCommands::reverse(doc);
    EXPECT_EQ(lastStepName(), L"図形の反転");
    EXPECT_LT(normalZ(), 0);
    EXPECT_EQ(static_cast<Na3DViewSegment*>(at(1))->segment().getPoint0(), Na3DPoint(1, 0, 0));
    doc.OnUndo();
    EXPECT_GT(normalZ(), 0);
    doc.OnRedo();
    EXPECT_LT(normalZ(), 0);
}

// ---- curve interpolation -----------------------------------------------------------------------

TEST_F(PolyLineTest, InterpolationByCountAndByLength) {
    struct Case {
        const char* what;
        NaPolyLine p;
        NaInterpolationOptions o;
        int segments;
        bool closed;
    } cases[] = {
        {"open, 20 pieces",
         chain({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}),
         {0, 20, 1},
         20,
         false},
        {"closed square, 8 pieces", square(0, 0, 2), {0, 8, 1}, 8, true},
        {"by a length of 1 on a polygon 10.5 long",
         chain({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0.5, 3, 0}}),
         {1, 20, 1},
         11,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto* f : doc.m_figures) delete f;
        doc.m_figures.clear();
        Na3DViewPolyLine* source = line(c.p);
        NaPolyLineCommands::interpolate(doc, with(c.o));
        EXPECT_EQ(lastStepName(), L"ポリラインの曲線補間");
        ASSERT_EQ(count(), 2u);
        EXPECT_TRUE(source->isSelected());
        const NaPolyLine& out = lineAt(1)->polyline();
        EXPECT_EQ(out.getSegmentCount(), c.segments);
        EXPECT_EQ(out.isClosed(), c.closed);
        const std::vector<Na3DPoint> points = pointsOf(out);
        // The interpolated polyline passes through the first vertex.
        EXPECT_NE(std::find(points.begin(), points.end(), c.p.getSegment(0).first.getPoint0()),
                  points.end());
    }
}

TEST_F(PolyLineTest, InterpolationOfASingleSegmentRecordsNothing) {
    line(chain({{0, 0, 0}, {1, 0, 0}}));
    NaPolyLineCommands::interpolate(doc, with(NaInterpolationOptions{}));
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(count(), 1u);
}

TEST(InterpolationOptions, LengthMustBePositiveInLengthModeAndNotTooShortForTheFigures) {
    const std::wstring refused = L"分割パラメータは、０より大きな値を指定して下さい。";
    struct Case {
        NaInterpolationOptions options;
        std::wstring message;
    } cases[] = {
        {{1, 20, 0}, refused},
        {{1, 20, -1}, refused},
        {{0, 20, 0}, L""},  // the count mode reads no length
        // A length is judged against the size of the lines it is for: a millionth of it makes
        // nothing more of them.
        {{1, 20, 4e-5f, 100}, naTooThinMessage(L"分割パラメータ", 100)},
        {{1, 20, 2e-4f, 100}, L""},
        // A polyline 5 mm across drawn in metres takes the lengths its size needs.
        {{1, 20, 1e-5f, 5e-3}, L""},
        {{1, 20, 1e-9f, 5e-3}, naTooThinMessage(L"分割パラメータ", 5e-3)},
        // Without figures to judge by, any length above 0.
        {{1, 20, 4e-5f}, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.options.length) + " beside " +
                     std::to_string(c.options.figureSize));
        EXPECT_EQ(checkInterpolationOptions(c.options), c.message);
    }
}

}  // namespace

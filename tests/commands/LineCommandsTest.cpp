// Dividing and decomposing figures, splitting lines at their crossings and cutting them by
// faces.
#include <cmath>

#include "CommandTestSupport.h"
#include "commands/NaLineCommands.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/basic/NaTextFigure.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "mesh/NaPolyLine.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

using namespace cmd_test;

namespace {

// A cubic through the points, open.
Na3DNurbsCurve* curveThrough(const std::vector<Na3DPoint>& points) {
    // Owned by nobody on return; each caller hands it straight to a new view figure. The check is
    // an EXPECT because gtest's ASSERT macros return without a value and so can't stand in a
    // function that returns one: after a failed interpolation the curve is still returned.
    auto* c = new Na3DNurbsCurve;
    EXPECT_TRUE(NaCurveSurfaceOps::makeInterpolatingCurve(*c, points, false));
    return c;
}

// A flat bilinear surface over [x0, x1] x [y0, y1] at height z.
Na3DNurbsSurface* flatSurface(double x0, double x1, double y0, double y1, double z) {
    // The net runs along x first, then along y. Two points and degree 1 in a direction need 2 + 1
    // + 1 = 4 knots, hence {0, 0, 1, 1} both ways; weights of 1 keep the surface non-rational.
    const std::vector<Na3DHPoint> net = {
        {x0, y0, z, 1}, {x1, y0, z, 1}, {x0, y1, z, 1}, {x1, y1, z, 1}};
    return new Na3DNurbsSurface({0, 0, 1, 1}, {0, 0, 1, 1}, 2, 2, net, 1, 1, false, false);
}

// Builders put figures into the document selected unless told otherwise, since the line commands
// work on the selection. The tests then run one command and read the result back from the document
// by figure type.
struct LineTest : CommandFixture {
    Na3DViewSegment* segment(Na3DPoint a, Na3DPoint b, bool selected = true) {
        return add(new Na3DViewSegment(Na3DSegment(a, b), nullptr), selected);
    }
    Na3DViewPolyLine* line(const NaPolyLine& p, bool selected = true) {
        return add(new Na3DViewPolyLine(p, nullptr), selected);
    }
    // The sweep is signed: a negative one runs the other way round n from the start s. There is no
    // choice of selection here; the arc is added with the default of add().
    Na3DViewArc* arc(Na3DPoint c, Na3DPoint n, Na3DPoint s, double sweep) {
        return add(new Na3DViewArc(Na3DArc(c, n, s, sweep), nullptr));
    }
    // Picks figures by dynamic_cast and keeps document order, which the tests that index the
    // result (arcs[k], triangles[4]) depend on. The pointers are borrowed: collect them again
    // after a command, an undo or clear().
    template <class F>
    std::vector<F*> all() const {
        std::vector<F*> out;
        for (Na3DViewFigureBase* f : doc.m_figures)
            if (auto* g = dynamic_cast<F*>(f)) out.push_back(g);
        return out;
    }
    // Empties the figure list and the messages only. The step count runs on, so a test that files
    // steps across several rounds has to compare with a count taken beforehand. No test here calls
    // OnUndo after it.
    void clear() {
        for (auto* f : doc.m_figures) delete f;
        doc.m_figures.clear();
        messages.texts.clear();
    }
    // Plays the dialog: fills in the number of pieces and returns true as OK would; a callback
    // returning false is a cancel. n is captured by value because the callback outlives this call.
    static std::function<bool(NaDivideLinesOptions&)> pieces(int n) {
        return [n](NaDivideLinesOptions& o) {
            o.count = n;
            return true;
        };
    }
};

double lengthOf(const Na3DSegment& s) {
    return (s.getPoint1() - s.getPoint0()).length();
}

// ---- division ---------------------------------------------------------------------------------

TEST_F(LineTest, DivisionOfSegmentsPolylinesCurvesAndArcs) {
    // One command divides four kinds of figure at once. This segment of length 9 must give three
    // of length 3, and the pointer is kept to check that undo brings back the same object.
    Na3DViewSegment* s = segment({0, 0, 0}, {9, 0, 0});
    line(chain({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, true));
    auto* c = add(new Na3DViewNurbsCurve(
        curveThrough({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {6, 1, 0}}), nullptr));
    // Copied before the command runs, so that the divided curve can be compared with the undivided
    // one.
    const Na3DNurbsCurve original(*c->curve());
    arc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, NaHalfPi);
    NaLineCommands::divideLines(doc, pieces(3));
    EXPECT_EQ(lastStepName(), L"線分の分割");

    const auto segments = all<Na3DViewSegment>();
    ASSERT_EQ(segments.size(), 3u);
    for (Na3DViewSegment* g : segments) {
        EXPECT_NEAR(lengthOf(g->segment()), 3.0, 1e-12);
        // Division leaves its pieces selected, unlike the crossing and cutting commands below,
        // whose pieces come out unselected.
        EXPECT_TRUE(g->isSelected());
    }
    const auto lines = all<Na3DViewPolyLine>();
    ASSERT_EQ(lines.size(), 1u);
    // The closed chain of four points has four sides, the closing one included; each becomes
    // three, so 4 x 3 = 12, still in a single closed polyline.
    EXPECT_EQ(lines[0]->polyline().getSegmentCount(), 12);
    EXPECT_TRUE(lines[0]->polyline().isClosed());
    // The curve keeps its shape and gets two more knots in each of its spans.
    const auto curves = all<Na3DViewNurbsCurve>();
    ASSERT_EQ(curves.size(), 1u);
    const Na3DNurbsCurve& divided = *curves[0]->curve();
    // Control points minus degree is the number of spans as long as no inner knot is repeated.
    // Cutting a span in three takes two new knots, hence 2 * spans more.
    const int spans = original.getControlPointCount() - original.getDegree();
    EXPECT_EQ(divided.getKnotCount(), original.getKnotCount() + 2 * spans);
    double t0, t1;
    ASSERT_TRUE(original.getParamRange(t0, t1));
    // Both curves are read at the same eleven parameters, so this checks that the parametrisation
    // is unchanged as well as the shape.
    for (int k = 0; k <= 10; ++k) {
        Na3DPoint a, b;
        ASSERT_TRUE(original.getPoint(a, t0 + (t1 - t0) * k / 10));
        ASSERT_TRUE(divided.getPoint(b, t0 + (t1 - t0) * k / 10));
        EXPECT_NEAR((a - b).length(), 0, 1e-9);
    }
    const auto arcs = all<Na3DViewArc>();
    ASSERT_EQ(arcs.size(), 3u);
    // The quarter turn becomes three arcs of 30 degrees starting at 0, 30 and 60 degrees, stored
    // in the order of the sweep.
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(arcs[k]->arc().getAngle(), NaHalfPi / 3, 1e-12);
        const Na3DPoint start = arcs[k]->arc().getStartVector();
        EXPECT_NEAR(std::atan2(start.y, start.x), k * NaHalfPi / 3, 1e-12);
    }

    // A single undo takes back the division of all four figures.
    doc.OnUndo();
    ASSERT_EQ(count(), 4u);
    EXPECT_EQ(at(0), s);
}

TEST_F(LineTest, DivisionRefusesBoneBoundLinesAndACancelledDialog) {
    boneGroup()->addFigure(segment({0, 0, 0}, {1, 0, 0}), nullptr);
    NaLineCommands::divideLines(doc, pieces(2));
    EXPECT_EQ(messages.texts, QStringList{q(L"ボーンに属している図形の頂点は編集できません。")});
    clear();
    segment({0, 0, 0}, {1, 0, 0});
    NaLineCommands::divideLines(doc, [](NaDivideLinesOptions&) { return false; });
    // The clear() above doesn't reset the steps, so zero here covers both the refused and the
    // cancelled division.
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(count(), 1u);
}

// ---- decomposition -------------------------------------------------------------------------

TEST_F(LineTest, DecompositionOfMeshPolylineAndSubdivisionSurface) {
    auto* m = add(mesh_test::meshOf(mesh_test::cubeTris()).release());
    auto* other = new Na3DViewMaterial(L"other");
    doc.m_materials.push_back(other);
    // Only triangle 4 gets the other material, so that its neighbour 3 can show the default one.
    // The texture channel is made so that namedBy() tells which triangle a mapping came from.
    m->setSubMaterial(4, other);
    m->setTexCoords(mesh_test::channel(mesh_test::fakeTexture(1), 12), 0);
    line(chain({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    auto* sd = add(new Na3DViewSDivSurf);
    auto* control = new NaSDivSurfFigure(7);
    // A quad and a triangle sharing the edge 1-2. Decomposition makes one surface of each face, so
    // two surfaces with a single face are expected.
    ASSERT_TRUE(control->setFaceData({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}},
                                     {{0, 1, 2, 3}, {1, 4, 2}}, {}, {}));
    control->rebuildIndexTables();
    sd->setGeometry(control);
    bool asked = false;
    // The assignment is also the return value: if the question were asked, it would be noted and
    // answered with OK.
    NaLineCommands::decompose(doc, [&asked](NaDecomposeTextOptions&) { return asked = true; });
    EXPECT_FALSE(asked) << "no text: no question";
    EXPECT_EQ(lastStepName(), L"分解");
    const auto triangles = all<Na3DViewTriangle>();
    // The new triangles follow the order of the mesh's own, so index 4 still has the other
    // material and index 5 still carries mapping 5.
    ASSERT_EQ(triangles.size(), 12u);
    EXPECT_EQ(triangles[4]->getMaterial(), other);
    EXPECT_EQ(triangles[3]->getMaterial(), doc.m_materials.front());
    ASSERT_NE(triangles[5]->ownMapping(), nullptr);
    EXPECT_EQ(mesh_test::namedBy(triangles[5]->ownMapping()), 5);
    EXPECT_TRUE(triangles[0]->isSelected());
    EXPECT_EQ(all<Na3DViewSegment>().size(), 2u);
    const auto faces = all<Na3DViewSDivSurf>();
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[1]->controlMesh()->faceCount(), 1);
    EXPECT_EQ(all<Na3DViewTPolyMesh>().size(), 0u);
    doc.OnUndo();
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(at(0), m);
}

TEST_F(LineTest, DecompositionKeepsFiguresThatGiveNothing) {
    // An untrimmed surface has nothing to give: it stays where it is, unlike the polyline.
    auto* surface = add(new Na3DViewNurbsSurface(flatSurface(0, 1, 0, 1, 0), nullptr));
    line(chain({{0, 0, 0}, {1, 0, 0}}));
    // With no text selected the question isn't asked, so an empty callback will do.
    NaLineCommands::decompose(doc, {});
    ASSERT_EQ(count(), 2u);
    EXPECT_EQ(at(0), surface);
    EXPECT_EQ(at(1)->getType(), kFigSegment);
}

TEST_F(LineTest, DecompositionAsksOnceForTexts) {
    auto makeText = [this](const wchar_t* s) {
        auto* t = new NaTextFigure;
        t->text = s;
        t->font.setFaceName(L"IPAGothic");
        // A negative lfHeight asks for the character height, a positive one for the cell height
        // including internal leading.
        t->font.lfHeight = -40;
        t->scale = 0.1;
        t->updateSize();
        auto* f = new Na3DViewTextFigure;
        f->setGeometry(t);
        return add(f);
    };
    makeText(L"I");
    makeText(L"L");
    line(chain({{0, 0, 0}, {1, 0, 0}}));
    // A counter rather than a flag, to tell one question for both texts from one question per
    // text.
    int asked = 0;
    NaLineCommands::decompose(doc, [&asked](NaDecomposeTextOptions& o) {
        ++asked;
        o.kind = 1;
        return true;
    });
    EXPECT_EQ(asked, 1);
    const auto outlines = all<Na3DViewPolyLine>();
    ASSERT_EQ(outlines.size(), 2u) << "one outline per glyph";
    for (Na3DViewPolyLine* p : outlines) EXPECT_TRUE(p->polyline().isClosed());
    EXPECT_EQ(all<Na3DViewSegment>().size(), 1u);
    EXPECT_EQ(all<Na3DViewTextFigure>().size(), 0u);
}

// ---- line intersection ---------------------------------------------------------------------

TEST_F(LineTest, CrossingSegments) {
    struct Case {
        const char* what;
        std::vector<std::pair<Na3DPoint, Na3DPoint>> lines;
        // Segments in the whole document afterwards: 4 for two that split each other, 2 where
        // nothing is split.
        size_t segmentsAfter;
    } cases[] = {
        {"two crossing in their interiors", {{{-1, 0, 0}, {1, 0, 0}}, {{0, -1, 0}, {0, 1, 0}}}, 4},
        {"parallel", {{{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}}}, 2},
        {"collinear and overlapping", {{{0, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {3, 0, 0}}}, 2},
        // The second segment's end lies 1e-5 short of the first: the crossing counts for both.
        {"crossing just beyond an end", {{{-1, 0, 0}, {1, 0, 0}}, {{0, 1e-5, 0}, {0, 1, 0}}}, 4},
        {"three through one point",
         {{{-1, 0, 0}, {1, 0, 0}}, {{0, -1, 0}, {0, 1, 0}}, {{-1, -1, 0}, {1, 1, 0}}},
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        for (const auto& [a, b] : c.lines) segment(a, b);
        // Taken anew for each case because clear() keeps the history. One step is expected even
        // for the parallel and collinear pairs, which stay as they are.
        const int before = steps();
        NaLineCommands::intersectLines(doc);
        EXPECT_EQ(steps(), before + 1);
        EXPECT_EQ(lastStepName(), L"線の交差計算");
        EXPECT_EQ(count(), c.segmentsAfter);
        // No piece of zero length may be left at a crossing. The limit of 1e-7 lies well below the
        // 1e-5 gap of the case just beyond an end, so a short piece there still passes.
        for (Na3DViewSegment* s : all<Na3DViewSegment>()) EXPECT_GT(lengthOf(s->segment()), 1e-7);
    }
}

TEST_F(LineTest, PolylineDividedWhereAnotherLineTouchesItsVertex) {
    Na3DViewPolyLine* p = line(chain({{-1, 0, 0}, {0, 0, 0}, {0, 1, 0}}));
    // Runs through (0, 0, 0), the polyline's middle vertex, so the polyline is parted between its
    // two sides without either side being cut.
    segment({1, -1, 0}, {-1, 1, 0});
    auto* g = new Na3DViewFigureGroup(L"g", 0);
    doc.m_groups.push_back(g);
    // Put in a group to check that both pieces take over the membership, seen from the figure as
    // well as from the group.
    g->addFigure(p, nullptr);
    NaLineCommands::intersectLines(doc);
    const auto lines = all<Na3DViewPolyLine>();
    ASSERT_EQ(lines.size(), 2u);
    for (Na3DViewPolyLine* l : lines) {
        EXPECT_EQ(l->polyline().getSegmentCount(), 1);
        EXPECT_EQ(l->getGroup(), g);
        EXPECT_TRUE(g->hasMember(l));
        EXPECT_FALSE(l->isSelected());
    }
    EXPECT_EQ(all<Na3DViewSegment>().size(), 2u);

    // A polyline crossing itself alone: nothing changes; the empty step is still filed.
    clear();
    // The first and third sides cross at (1, 1, 0).
    line(chain({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}));
    const int before = steps();
    NaLineCommands::intersectLines(doc);
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(all<Na3DViewPolyLine>()[0]->polyline().getSegmentCount(), 3);
}

TEST_F(LineTest, CurveCrossedBySegmentsIsSplitButNotAtItsEnds) {
    auto* c = add(new Na3DViewNurbsCurve(curveThrough({{0, 0, 0}, {2, 1, 0}, {4, 0, 0}}), nullptr));
    // Meets the curve at (2, 1, 0), one of the points it interpolates and inside both lines, so
    // each of them splits in two.
    segment({2, -1, 0}, {2, 3, 0});
    NaLineCommands::intersectLines(doc);
    ASSERT_EQ(all<Na3DViewNurbsCurve>().size(), 2u);
    EXPECT_EQ(all<Na3DViewSegment>().size(), 2u);
    (void)c;

    // Touched only at its start: the curve stays whole.
    clear();
    auto* whole =
        add(new Na3DViewNurbsCurve(curveThrough({{0, 0, 0}, {2, 1, 0}, {4, 0, 0}}), nullptr));
    // Passes through (0, 0, 0), the curve's start. The pointer comparison below demands the very
    // same figure, not an equal replacement.
    segment({0, -1, 0}, {0, 1, 0});
    NaLineCommands::intersectLines(doc);
    const auto curves = all<Na3DViewNurbsCurve>();
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_EQ(curves[0], whole);
}

TEST_F(LineTest, ArcsAreSplitInTheSenseOfTheirSweep) {
    struct Case {
        const char* what;
        double sweep;
        std::pair<Na3DPoint, Na3DPoint> line;
        size_t pieces;
    } cases[] = {
        {"half circle crossed in the middle", NaPi, {{0, 0.5, 0}, {0, 2, 0}}, 2},
        {"negative sweep crossed in the middle", -NaPi, {{0, -0.5, 0}, {0, -2, 0}}, 2},
        {"crossed only at its start", NaPi, {{1, -1, 0}, {1, 0, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        // Starts at (1, 0, 0). A positive half turn passes (0, 1, 0) and a negative one (0, -1,
        // 0), which is where the first two lines cross; the third line ends at the start itself.
        arc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, c.sweep);
        segment(c.line.first, c.line.second);
        NaLineCommands::intersectLines(doc);
        const auto arcs = all<Na3DViewArc>();
        ASSERT_EQ(arcs.size(), c.pieces);
        double total = 0;
        for (Na3DViewArc* a : arcs) {
            EXPECT_GT(std::fabs(a->arc().getAngle()), 1e-3) << "no piece of zero sweep";
            // The pieces keep the sign of the sweep, so their signed angles add up to it: two
            // pieces of a sweep of -NaPi total -NaPi.
            EXPECT_EQ(a->arc().getAngle() > 0, c.sweep > 0);
            total += a->arc().getAngle();
        }
        EXPECT_NEAR(total, c.sweep, 1e-9);
    }
}

// Calls the two helpers directly, without a document. Angles are measured from the arc's start in
// the direction of its sweep, so they come out positive for a negative sweep too.
TEST(ArcSplitting, AnglesAreMergedClampedAndTrimmed) {
    const Na3DArc arc({0, 0, 0}, {0, 0, 1}, {2, 0, 0}, NaHalfPi);
    EXPECT_NEAR(NaLineCommands::angleOnArc(arc, {0, 2, 0}), NaHalfPi, 1e-12);
    EXPECT_NEAR(NaLineCommands::angleOnArc(arc, {2, 1e-14, 0}), 0, 1e-12);
    // A point a rounding error behind the start would wrap to almost a full turn if its angle were
    // simply taken modulo 2 pi; it has to count as the start.
    EXPECT_NEAR(NaLineCommands::angleOnArc(arc, {2, -1e-14, 0}), 0, 1e-12) << "not a full turn";
    const Na3DArc back({0, 0, 0}, {0, 0, 1}, {2, 0, 0}, -NaHalfPi);
    EXPECT_NEAR(NaLineCommands::angleOnArc(back, {0, -2, 0}), NaHalfPi, 1e-12);

    // Unsorted on purpose. 0 and NaHalfPi are the arc's ends, 3.0 lies past its end at about
    // 1.571, and 1.0 + 1e-6 merges into 1.0. One real cut is left, giving sweeps of 1.0 and about
    // 0.571.
    const std::vector<Na3DArc> parts =
        NaLineCommands::splitArc(arc, {1.0, 0.0, 1.0 + 1e-6, 3.0, NaHalfPi});
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_NEAR(parts[0].getAngle(), 1.0, 1e-12);
    EXPECT_NEAR(parts[1].getAngle(), NaHalfPi - 1.0, 1e-12);
    // Without an inner cut the result is an empty list, not a list holding the whole arc; a caller
    // must take empty to mean that the arc stays as it is.
    EXPECT_TRUE(NaLineCommands::splitArc(arc, {0.0, NaHalfPi}).empty());
}

// ---- cutting lines by faces ------------------------------------------------------------------

TEST_F(LineTest, SegmentThroughAMeshIsCutOnceAtASharedEdge) {
    // The segment passes through the diagonal that the square's two triangles share.
    auto* mesh = add(mesh_test::meshOf(mesh_test::gridTris(1, 1)).release());
    // Both triangles are hit at the same point (0.5, 0.5, 0). Counted twice, that hit would leave
    // an extra piece of no length; merged, it gives two pieces of length 1.
    segment({0.5, 0.5, -1}, {0.5, 0.5, 1});
    NaLineCommands::cutLinesByFaces(doc);
    EXPECT_EQ(lastStepName(), L"線を面で切断");
    const auto pieces = all<Na3DViewSegment>();
    ASSERT_EQ(pieces.size(), 2u);
    for (Na3DViewSegment* s : pieces) {
        EXPECT_NEAR(lengthOf(s->segment()), 1.0, 1e-12);
        EXPECT_FALSE(s->isSelected());
    }
    // The face does the cutting only: it keeps its place and its selection.
    EXPECT_EQ(at(0), mesh);
    EXPECT_TRUE(mesh->isSelected());
    doc.OnUndo();
    EXPECT_EQ(count(), 2u);
}

TEST_F(LineTest, LinesEndingOnAFaceStayWhole) {
    add(mesh_test::meshOf(mesh_test::gridTris(2, 2)).release());
    // Starts on the face at z = 0 and rises from it, while the curve below comes down to z = 0 at
    // its last point. Neither goes through, so the same two objects must remain.
    Na3DViewSegment* touching = segment({0.5, 0.3, 0}, {0.5, 0.3, 1});
    auto* curve = add(new Na3DViewNurbsCurve(
        curveThrough({{1.2, 1.3, 1}, {1.3, 1.2, 0.5}, {1.2, 1.3, 0}}), nullptr));
    NaLineCommands::cutLinesByFaces(doc);
    EXPECT_EQ(all<Na3DViewSegment>(), std::vector<Na3DViewSegment*>{touching});
    EXPECT_EQ(all<Na3DViewNurbsCurve>(), std::vector<Na3DViewNurbsCurve*>{curve});
}

TEST_F(LineTest, PolylineArcAndCurveThroughASurface) {
    add(new Na3DViewNurbsSurface(flatSurface(-5, 5, -5, 5, 0), nullptr));
    // Goes up through z = 0 at x = 0 and down again at x = 1: two crossings, three polylines.
    line(chain({{0, 0, -1}, {0, 0, 1}, {1, 0, 1}, {1, 0, -1}}));
    // Three quarters of a turn starting in the surface's plane. The start is no cut; the arc meets
    // the plane again half a turn on, which gives two pieces.
    arc({3, 0, 0}, {0, 1, 0}, {1, 0, 0}, NaTwoPi * 0.75);
    // Rises from z = -1 to z = 1 and passes the surface once between its ends.
    add(new Na3DViewNurbsCurve(curveThrough({{-3, 0, -1}, {-3, 1, 0.5}, {-3, 2, 1}}), nullptr));
    NaLineCommands::cutLinesByFaces(doc);
    EXPECT_EQ(all<Na3DViewPolyLine>().size(), 3u) << "cut at both crossings";
    EXPECT_EQ(all<Na3DViewArc>().size(), 2u);
    EXPECT_EQ(all<Na3DViewNurbsCurve>().size(), 2u);
}

TEST_F(LineTest, CutNeedsLinesAndFaces) {
    // A line without a face to cut it: the command explains itself and files no step, whereas
    // intersectLines files one even when nothing changes.
    segment({0, 0, 0}, {1, 0, 0});
    NaLineCommands::cutLinesByFaces(doc);
    EXPECT_EQ(messages.texts,
              QStringList{q(L"この操作は、線とそれを切断する面を選択してから行ってください。")});
    EXPECT_EQ(steps(), 0);
}

}  // namespace

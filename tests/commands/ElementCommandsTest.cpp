// Snapping vertices, halving elements, height maps and the ray test.
#include <cmath>

#include "CommandTestSupport.h"
#include "commands/NaElementCommands.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/basic/NaHFieldTexMapping.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

using namespace cmd_test;

namespace {

struct ElementTest : CommandFixture {
    Na3DViewSegment* segment(Na3DPoint a, Na3DPoint b, bool selected = true) {
        return add(new Na3DViewSegment(Na3DSegment(a, b), nullptr), selected);
    }
    // Collects the figures of one type in document order. The tests index into the result, so they
    // also fix the order in which a command leaves its pieces.
    template <class F>
    std::vector<F*> all() const {
        std::vector<F*> out;
        for (Na3DViewFigureBase* f : doc.m_figures)
            if (auto* g = dynamic_cast<F*>(f)) out.push_back(g);
        return out;
    }
    // Deletes the figures directly, without an undo step, so pointers to them taken earlier no
    // longer hold. Recorded steps stay, which is why a test that calls this in a loop compares
    // against a step count taken afterwards.
    void clear() {
        for (auto* f : doc.m_figures) delete f;
        doc.m_figures.clear();
        messages.texts.clear();
    }
    // Stands in for the options dialog: it fills in the distance and returns true, as if the user
    // had accepted.
    static std::function<bool(NaHarmonizeOptions&)> distance(float d) {
        return [d](NaHarmonizeOptions& o) {
            o.distance = d;
            return true;
        };
    }
    // `heights` is read row by row, with column c of row r at r * columns + c, and must hold
    // columns * rows values.
    Na3DViewHField* field(uint32_t columns, uint32_t rows, const std::vector<float>& heights) {
        auto* f = new Na3DViewHField;
        auto* h = new NaHField;
        float** g = naNewHeights(columns, rows);
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c) g[r][c] = heights[r * columns + c];
        h->setHeights(g, columns, rows);
        f->setGeometry(h);
        return add(f);
    }
};

// ---- vertex snapping -------------------------------------------------------------------------

TEST_F(ElementTest, SnappingMovesLaterVerticesOntoKeptOnes) {
    // Vertices are compared with those already kept, in document order. In the first case 1.005
    // lies within 0.01 of the kept 1 and moves onto it, while 2 is too far away and stays.
    struct Case {
        const char* what;
        std::vector<double> xs;  // vertices along x, two per segment
        std::vector<double> after;
        const wchar_t* message;
    } cases[] = {
        {"0.005 apart", {0, 1, 1.005, 2}, {0, 1, 1, 2}, L"動いた頂点の数：1"},
        {"at the same place", {0, 1, 1, 2}, {0, 1, 1, 2}, L"動いた頂点はありません。"},
        // Of three in a row at the distance, the middle one moves onto the first and the third,
        // farther from the first, stays and is kept.
        {"three in a row", {0, 1, 1.01, 1.02}, {0, 1, 1, 1.02}, L"動いた頂点の数：1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        // Two values make one segment, so each list needs an even length. The vertices at index 1
        // and 2 belong to different segments, which makes the snapping work across figures.
        for (size_t k = 0; k < c.xs.size(); k += 2) segment({c.xs[k], 0, 0}, {c.xs[k + 1], 0, 0});
        const int before = steps();
        NaElementCommands::harmonizeVertices(doc, distance(0.01f));
        // The message appears even when nothing moved, but an undo step is recorded only when
        // something did.
        EXPECT_EQ(messages.texts, QStringList{q(c.message)});
        std::vector<double> xs;
        for (Na3DViewSegment* s : all<Na3DViewSegment>())
            xs.insert(xs.end(), {s->segment().getPoint0().x, s->segment().getPoint1().x});
        EXPECT_EQ(xs, c.after);
        const bool moved = c.after != c.xs;
        EXPECT_EQ(steps(), before + (moved ? 1 : 0));
        if (moved) {
            EXPECT_EQ(lastStepName(), L"頂点の位置を合わせる");
            doc.OnUndo();
            // In both cases that move a vertex it is the start of the second segment, at index 2.
            // The segments are looked up again after the undo rather than kept from before it.
            EXPECT_NEAR(all<Na3DViewSegment>()[1]->segment().getPoint0().x, c.xs[2], 1e-12);
        }
    }
}

TEST_F(ElementTest, SnappingWithoutVerticesOrOnBones) {
    boneGroup()->addFigure(segment({0, 0, 0}, {1, 0, 0}), nullptr);
    bool asked = false;
    // The callback notes that it ran and would accept. With a bone-bound segment the command has
    // to refuse before it asks for options, so `asked` must stay false.
    NaElementCommands::harmonizeVertices(doc,
                                         [&asked](NaHarmonizeOptions&) { return asked = true; });
    EXPECT_FALSE(asked);
    EXPECT_EQ(messages.texts, QStringList{q(L"ボーンに属している図形の頂点は編集できません。")});
}

// ---- element subdivision ---------------------------------------------------------------------

TEST_F(ElementTest, HalvingSegmentsTrianglesMeshesAndArcs) {
    segment({0, 0, 0}, {2, 0, 0});
    add(new Na3DViewArc(Na3DArc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, NaPi), nullptr));
    auto* m = add(mesh_test::meshOf({Na3DTriangle({0, 0, 0}, {2, 0, 0}, {0, 2, 0})}).release());
    // Gives the mesh a texture channel, so that the later check for its absence has something to
    // lose.
    m->setTexCoords(mesh_test::channel(mesh_test::fakeTexture(1), 1), 0);
    NaElementCommands::subdivideElements(doc);
    EXPECT_EQ(lastStepName(), L"分割");
    EXPECT_TRUE(messages.texts.isEmpty());
    const auto segments = all<Na3DViewSegment>();
    // Three figures become five: two segments, two arcs and one mesh, which is split inside itself
    // instead of being replaced by several meshes.
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0]->segment().getPoint1(), Na3DPoint(1, 0, 0));
    EXPECT_EQ(segments[1]->segment().getPoint0(), Na3DPoint(1, 0, 0));
    EXPECT_TRUE(segments[0]->isSelected());
    const auto arcs = all<Na3DViewArc>();
    ASSERT_EQ(arcs.size(), 2u);
    // The half circle from +x splits into two quarter turns, so the second starts at +y.
    EXPECT_NEAR(arcs[0]->arc().getAngle(), NaHalfPi, 1e-12);
    EXPECT_NEAR(arcs[1]->arc().getStartVector().y, 1.0, 1e-12);
    const auto meshes = all<Na3DViewTPolyMesh>();
    ASSERT_EQ(meshes.size(), 1u);
    ASSERT_EQ(meshes[0]->getTriangleCount(), 4);
    // Triangle 1 is the inner one, joining the edge midpoints: (1, 0, 0) between the first two
    // corners, (1, 1, 0) between the second and third, and (0, 1, 0) between the third and first.
    Na3DTriangle middle;
    meshes[0]->getSolid()->getTriangle(middle, 1);
    EXPECT_EQ(middle.getPoint0(), Na3DPoint(1, 0, 0));
    EXPECT_EQ(middle.getPoint1(), Na3DPoint(1, 1, 0));
    EXPECT_EQ(middle.getPoint2(), Na3DPoint(0, 1, 0));
    EXPECT_FALSE(meshes[0]->hasAnyTexCoords());
    doc.OnUndo();
    // A single undo reverts the halving of all three kinds of figure.
    EXPECT_EQ(count(), 3u);
}

TEST_F(ElementTest, HalvingCurvesGivesMidpointControlPointsOnUniformKnots) {
    const std::vector<Na3DHPoint> four = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}};
    add(new Na3DViewNurbsCurve(new Na3DNurbsCurve({0, 0, 0, 0, 1, 1, 1, 1}, four, 3, false),
                               nullptr));
    // A closed cubic on four points needs 4 + 2 * 3 + 1 = 11 knots, hence 0 to 10.
    std::vector<double> closedKnots;
    for (int i = 0; i <= 10; ++i) closedKnots.push_back(i);
    add(new Na3DViewNurbsCurve(new Na3DNurbsCurve(closedKnots, four, 3, true), nullptr));
    NaElementCommands::subdivideElements(doc);
    const auto curves = all<Na3DViewNurbsCurve>();
    ASSERT_EQ(curves.size(), 2u);
    const Na3DNurbsCurve& open = *curves[0]->curve();
    // Four points and the three midpoints between them make seven, and a cubic on seven points
    // needs 7 + 3 + 1 = 11 knots.
    EXPECT_EQ(open.getControlPointCount(), 7);
    EXPECT_EQ(open.getKnots(), (std::vector<double>{0, 0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1, 1}));
    // Halfway between x = 0 and x = 1. Inserting the same knots while keeping the shape would put
    // this point at 0.25, so halving changes the curve and must not be taken for plain knot
    // insertion.
    EXPECT_DOUBLE_EQ(open.getHControlPoints()[1][0], 0.5);
    // Closed: eight points on fifteen uniform knots, kept at least 0.1 apart.
    const Na3DNurbsCurve& closed = *curves[1]->curve();
    EXPECT_TRUE(closed.isClosed());
    // The closing edge from the last point to the first gets a midpoint too, so four points give
    // eight here, not seven.
    EXPECT_EQ(closed.getControlPointCount(), 8);
    ASSERT_EQ(closed.getKnotCount(), 15);
    for (int i = 1; i < 15; ++i)
        EXPECT_NEAR(closed.getKnots()[i] - closed.getKnots()[i - 1], 0.1, 1e-12);
}

TEST_F(ElementTest, FiguresThatCannotBeHalvedAreReported) {
    add(new Na3DViewPoint({0, 0, 0}, nullptr));
    NaElementCommands::subdivideElements(doc);
    EXPECT_EQ(messages.texts, QStringList{q(L"分割されない図形がありました。")});
    // Nothing could be halved, so no undo step may be left behind.
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(views.depth(), 0);

    messages.texts.clear();
    // With a mixed selection the command does what it can: the segment is halved in one step, the
    // point stays as it was, and the message still appears.
    segment({0, 0, 0}, {1, 0, 0});
    NaElementCommands::subdivideElements(doc);
    EXPECT_EQ(messages.texts, QStringList{q(L"分割されない図形がありました。")});
    EXPECT_EQ(steps(), 1);
    EXPECT_EQ(all<Na3DViewPoint>().size(), 1u);
    EXPECT_EQ(all<Na3DViewSegment>().size(), 2u);
}

// ---- height maps -------------------------------------------------------------------------------

TEST(HeightMapSmoothing, KnownGrids) {
    // A bump of 64 in the middle of a 5 x 5 grid of zeros.
    std::vector<float> bump(25, 0.0f);
    bump[12] = 64;
    // Each direction weighs a value by 6/8 and its two neighbours by 1/8. The centre keeps 64 *
    // 6/8 * 6/8 = 36, the four direct neighbours get 64 * 6/8 * 1/8 = 6 and the diagonal ones 64 *
    // 1/8 * 1/8 = 1. Together that is 36 + 24 + 4 = 64, so the total height is kept.
    const std::vector<float> smooth = NaElementCommands::smoothedGrid(bump, 5, 5);
    EXPECT_FLOAT_EQ(smooth[12], 36);
    for (int k : {7, 11, 13, 17}) EXPECT_FLOAT_EQ(smooth[static_cast<size_t>(k)], 6);
    for (int k : {6, 8, 16, 18}) EXPECT_FLOAT_EQ(smooth[static_cast<size_t>(k)], 1);
    EXPECT_FLOAT_EQ(smooth[2], 0);

    const std::vector<float> flat(12, 3.5f);
    // The weights add up to 1, so a flat grid comes back exactly.
    EXPECT_EQ(NaElementCommands::smoothedGrid(flat, 4, 3), flat);
    const std::vector<float> two = {1, 2, 3, 4};
    // All four values of a 2 x 2 grid are corners, and corners are not changed.
    EXPECT_EQ(NaElementCommands::smoothedGrid(two, 2, 2), two);
    // Border rows and columns smooth along themselves; a one-row grid keeps its ends.
    const std::vector<float> row = {0, 8, 0, 8};
    // The inner values become (0 + 6 * 8 + 0) / 8 = 6 and (8 + 6 * 0 + 8) / 8 = 2. The second
    // result uses the old 8, not the new 6, so smoothing must read from the unsmoothed values.
    EXPECT_EQ(NaElementCommands::smoothedGrid(row, 4, 1), (std::vector<float>{0, 6, 2, 8}));
}

TEST_F(ElementTest, SmoothingIsOneStepPerCommand) {
    std::vector<float> bump(25, 0.0f);
    bump[12] = 64;
    Na3DViewHField* f = field(5, 5, bump);
    NaElementCommands::smoothHeightMaps(doc);
    EXPECT_EQ(lastStepName(), L"滑らかにする（高さマップ）");
    EXPECT_FLOAT_EQ(f->field().getRow(2)[2], 36);
    doc.OnUndo();
    EXPECT_FLOAT_EQ(f->field().getRow(2)[2], 64);
}

TEST_F(ElementTest, MeshFromAHeightMapAfterTheQuestion) {
    // Three columns and four rows have 2 * 3 = 6 cells of two triangles each, which gives the 12
    // in the question. The grid also has 12 points, so the two counts checked below agree only by
    // coincidence.
    Na3DViewHField* f = field(3, 4, std::vector<float>(12, 1.0f));
    messages.answer = QMessageBox::Cancel;
    NaElementCommands::meshesFromHeightMaps(doc);
    EXPECT_EQ(messages.texts,
              QStringList{q(L"12個の三角形ができますが、実行してもよろしいですか？")});
    // Cancelling leaves no step, and the same height map serves for the second run.
    EXPECT_EQ(steps(), 0);

    auto* mapping = new NaHFieldTexMapping;
    mapping->texture = mesh_test::fakeTexture(1);
    // Only the scale in u and the offset in v are set, so a mix-up of the two directions, or of
    // scale and offset, shows in the ranges checked below.
    mapping->scaleU = 2;
    mapping->offsetV = 0.5f;
    f->setTexture(mapping, 0);
    messages.answer = QMessageBox::Ok;
    NaElementCommands::meshesFromHeightMaps(doc);
    EXPECT_EQ(lastStepName(), L"高さマップから三角形メッシュ作成");
    // The mesh takes the place of the height map rather than being added beside it.
    ASSERT_EQ(count(), 1u);
    auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(at(0));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getSolid()->getPointCount(), 12);
    EXPECT_EQ(mesh->getTriangleCount(), 12);
    EXPECT_TRUE(mesh->isSelected());
    EXPECT_TRUE(mesh->isSmoothDrawing());
    // Channel 0 runs from the offset to the offset plus the scale.
    float minU = 9, maxU = -9, minV = 9, maxV = -9;
    for (int t = 0; t < 12; ++t) {
        const NaTriangleTexCoords* r = mesh->getTexCoords(t, 0);
        ASSERT_NE(r, nullptr);
        for (int k = 0; k < 3; ++k) {
            minU = std::min(minU, r->u[k]);
            maxU = std::max(maxU, r->u[k]);
            minV = std::min(minV, r->v[k]);
            maxV = std::max(maxV, r->v[k]);
        }
    }
    EXPECT_FLOAT_EQ(minU, 0);
    EXPECT_FLOAT_EQ(maxU, 2);
    EXPECT_FLOAT_EQ(minV, 0.5f);
    EXPECT_FLOAT_EQ(maxV, 1.5f);
    // The height map had a texture on channel 0 only, and the mesh must not gain a list for
    // channel 1.
    EXPECT_EQ(mesh->getTexList(1), nullptr);
    doc.OnUndo();
    ASSERT_EQ(count(), 1u);
    // Undo brings back the same height map object, not a copy, so the pointers are compared.
    EXPECT_EQ(at(0), f);
}

// ---- the ray test ----------------------------------------------------------------------------

TEST(RayBox, SlabsFromOutsideAndInside) {
    // The upper corner comes first, then the lower one.
    const double box[6] = {1, 1, 1, -1, -1, -1};
    const double along[3] = {1, 0, 0};
    double t = 0;
    const double outside[3] = {-3, 0, 0};
    ASSERT_TRUE(NaElementCommands::rayEntersBox(t, outside, along, box));
    // From x = -3 the near face at x = -1 is two units away.
    EXPECT_DOUBLE_EQ(t, 2);
    const double inside[3] = {0, 0, 0};
    ASSERT_TRUE(NaElementCommands::rayEntersBox(t, inside, along, box));
    // From inside, the ray line crosses the entry face behind the start, so the call succeeds with
    // a negative t. Callers cannot take t as a distance ahead without checking its sign.
    EXPECT_DOUBLE_EQ(t, -1);
    const double beside[3] = {-3, 2, 0};
    // The ray runs parallel to the y faces, so y stays at 2, outside the box, and no t can bring
    // it in.
    EXPECT_FALSE(NaElementCommands::rayEntersBox(t, beside, along, box));
    const double behind[3] = {3, 0, 0};
    // The line enters at t = -4 and leaves at t = -2. The whole box lies behind the start, which
    // is what separates this case from the inside one.
    EXPECT_FALSE(NaElementCommands::rayEntersBox(t, behind, along, box));
}

TEST_F(ElementTest, RayTestFindsTheHitOnAFlatFace) {
    // A segment alone gives the test a ray but no surface to hit, so it ends in the error message.
    segment({0, 0, 0}, {1, 0, 0});
    NaElementCommands::rayTest(doc);
    EXPECT_EQ(messages.texts, QStringList{q(L"エラー")});
    clear();

    auto* sd = add(new Na3DViewSDivSurf);
    auto* control = new NaSDivSurfFigure(7);
    std::vector<Na3DPoint> points;
    std::vector<std::vector<int>> faces;
    // A flat 4 x 4 grid in the plane z = 0, numbered row by row. The nine quads go round their
    // corners in one direction; the first is 0, 1, 5, 4.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) points.emplace_back(i, j, 0);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            faces.push_back({j * 4 + i, j * 4 + i + 1, (j + 1) * 4 + i + 1, (j + 1) * 4 + i});
    ASSERT_TRUE(control->setFaceData(points, faces, {}, {}));
    control->rebuildIndexTables();
    sd->setGeometry(control);
    // The segment ends at z = 1, above the surface, so a hit is found only if it is extended as a
    // ray from its first point through its second. It meets the plane at (1.5, 1.5, 0), the middle
    // of the central quad.
    segment({1.5, 1.5, 2}, {1.5, 1.5, 1});
    NaElementCommands::rayTest(doc);
    EXPECT_EQ(lastStepName(), L"図形の追加");
    const auto hits = all<Na3DViewPoint>();
    // Without this the loop below would pass on an empty list. More than one point is accepted,
    // provided each lies at the expected place.
    ASSERT_FALSE(hits.empty());
    for (Na3DViewPoint* p : hits) {
        double mx, my, mz, nx, ny, nz;
        p->getBoundingBox(mx, my, mz, nx, ny, nz);
        // The centre is the mean of the two box corners, so it does not matter which of them is
        // the upper one.
        EXPECT_NEAR((mx + nx) / 2, 1.5, 1e-5);
        EXPECT_NEAR((my + ny) / 2, 1.5, 1e-5);
        EXPECT_NEAR((mz + nz) / 2, 0, 1e-5);
        EXPECT_FALSE(p->isSelected());
    }
    EXPECT_FALSE(all<Na3DViewPolyLine>().empty()) << "outlines of the split pieces";
}

}  // namespace

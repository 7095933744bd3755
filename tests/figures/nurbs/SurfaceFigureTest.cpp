// The NURBS surface figure: defaults, trims and textures, break lines and markers, the display
// refresh around a pending change, and the edits with their undo records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "NurbsFigureFixtures.h"
#include "document/NaCommandBase.h"
#include "document/NaCommandComposite.h"
#include "document/NaVertexMarker.h"
#include "document/NaViewCamera.h"
#include "figures/nurbs/Na3DVNSurfaceCPropCommand.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "view/Na3DVVertexDrawObject.h"

using namespace nurbsfig;

namespace {

// Reads the vertex indices in list order, then frees the markers and empties the list, so a caller
// can fill the same list again but must keep no marker pointer. With selectedOnly, a marker that
// is unselected or of another class is left out of the result yet still deleted.
std::vector<int> indicesOf(NaVertexMarkerList& list, bool selectedOnly = false) {
    std::vector<int> out;
    for (NaVertexMarker* m : list) {
        auto* v = dynamic_cast<Na3DVVertexDrawObject*>(m);
        if (!selectedOnly || (v && v->m_selected)) out.push_back(m->getVertexIndex());
        delete m;
    }
    list.clear();
    return out;
}

// Builds a flat patch trimmed by two rectangles, the outer one on the edge of the parameter square
// and the inner one from 0.3 to 0.7. Each rectangle adds four trim curves, so the figure carries
// eight. The display data are rebuilt last because the box and the triangles are read from them.
std::unique_ptr<Na3DViewNurbsSurface> trimmedSquare() {
    auto f = std::make_unique<Na3DViewNurbsSurface>(
        gridSurface(clamped(4, 3), clamped(4, 3), 3, 3, 0, 0, true), nullptr);
    addRectangleTrim(f.get(), 0, 0, 1, 1, false);
    addRectangleTrim(f.get(), 0.3, 0.3, 0.7, 0.7, true);
    f->updateDisplayData();
    return f;
}

// A snapshot for comparing a figure before and after an edit. Surface and selection are held by
// value, so later edits of the figure leave the snapshot as it was. The material is compared by
// address and the trims by their number alone, so equality says nothing about the trims' shapes.
struct SurfaceState {
    Na3DNurbsSurface surface;
    std::vector<bool> selection;
    int divisions;
    bool wire, shaded, net;
    Na3DViewMaterial* material;
    int trims;
    explicit SurfaceState(Na3DViewNurbsSurface& f)
        : surface(*f.surface()),
          selection(f.breakLineSelection()),
          divisions(f.m_divisions),
          wire(f.m_wireframeDisplay),
          shaded(f.m_surfaceDisplay),
          net(f.m_controlPolygonDisplay),
          material(f.getMaterial()),
          trims(f.getTrimCount()) {}
    bool operator==(const SurfaceState& o) const {
        return sameSurface(surface, o.surface) && selection == o.selection &&
               divisions == o.divisions && wire == o.wire && shaded == o.shaded && net == o.net &&
               material == o.material && trims == o.trims;
    }
};

// Expects a command whose edit is already applied: `after` is read from the figure as it stands,
// and `before` must have been taken ahead of the edit. The figure is left in the redone state, on
// which the caller can build. A failed ASSERT leaves only this helper, and the calling test goes
// on.
void expectExactUndo(Na3DViewNurbsSurface& f, NaCommandBase* command, const SurfaceState& before) {
    ASSERT_NE(command, nullptr);
    const SurfaceState after(f);
    ASSERT_TRUE(command->undo());
    EXPECT_TRUE(SurfaceState(f) == before);
    ASSERT_TRUE(command->redo());
    EXPECT_TRUE(SurfaceState(f) == after);
    // The display data follow: as many iso-lines as the knots ask for.
    EXPECT_EQ(f.displayCache().isoLinesAlongU().size(),
              static_cast<size_t>(f.surface()->getKnotCount(2) - 2 * f.surface()->getDegree(2)));
}

}  // namespace

TEST(SurfaceFigure, DefaultsOfANewFigure) {
    Na3DViewNurbsSurface f(gridSurface(clamped(4, 3), clamped(4, 3), 3, 3), nullptr);
    EXPECT_EQ(f.getType(), 13);
    EXPECT_TRUE(f.m_wireframeDisplay);
    EXPECT_TRUE(f.m_surfaceDisplay);
    EXPECT_FALSE(f.m_controlPolygonDisplay);
    EXPECT_EQ(f.m_divisions, 8);
    EXPECT_FALSE(f.hasTexture());
    for (int c = 0; c < 7; ++c) EXPECT_EQ(f.getTexture(c), nullptr);
    // One patch at d = 8: 128 triangles.
    EXPECT_EQ(f.getTriangleCount(), 128);
    EXPECT_TRUE(f.canSelectPart());
    EXPECT_TRUE(f.canEditVertices());
}

TEST(SurfaceFigure, TrimmedSurfaceIsHandledAsAWhole) {
    auto f = trimmedSquare();
    EXPECT_TRUE(f->isTrimmed());
    EXPECT_EQ(f->getBreakLineCount(1), 0);
    EXPECT_EQ(f->getBreakLineCount(2), 0);
    EXPECT_EQ(f->getPartCount(), 0);
    // A refused selection reports false and leaves nothing selected, which the next two checks
    // confirm.
    EXPECT_FALSE(f->setBreakLineSelected(0, true));
    EXPECT_FALSE(f->isBreakLineSelected(0));
    EXPECT_FALSE(f->hasPartSelection());
    EXPECT_FALSE(f->canSelectPart());
    EXPECT_FALSE(f->canEditVertices());
    NaVertexMarkerList list;
    // Both forms of the call must give the single marker 0; the helper has emptied the list in
    // between.
    f->appendVertexDrawObjects(list, false);
    EXPECT_EQ(indicesOf(list), (std::vector<int>{0}));
    f->appendVertexDrawObjects(list);
    EXPECT_EQ(indicesOf(list), (std::vector<int>{0}));
    // The box is the trim outlines' (the unit square of a flat patch over 0..3).
    double mx, my, mz, nx, ny, nz;
    // The first three results are the maxima, the last three the minima.
    f->getBoundingBox(mx, my, mz, nx, ny, nz);
    EXPECT_NEAR(mx, 3.0, 1e-5);
    EXPECT_NEAR(nx, 0.0, 1e-5);
    // Moving its only marker moves the whole figure; restoring moves it back.
    f->moveControlPoints({Na3DPoint(1, 2, 3)}, {0}, true);
    f->getBoundingBox(mx, my, mz, nx, ny, nz);
    EXPECT_NEAR(mx, 4.0, 1e-5);
    EXPECT_NEAR(mz, 3.0, 1e-5);
    // Restoring takes the same offsets as the move and subtracts them; the caller does not negate
    // them.
    f->restoreControlPoints({Na3DPoint(1, 2, 3)}, {0});
    f->getBoundingBox(mx, my, mz, nx, ny, nz);
    EXPECT_NEAR(mx, 3.0, 1e-5);
    // Turning over and cutting leave a trimmed surface alone.
    const Na3DNurbsSurface before = *f->surface();
    f->turnOver();
    EXPECT_TRUE(sameSurface(before, *f->surface()));
    EXPECT_EQ(f->cutProjected({Na3DSegment(), Na3DSegment()},
                              [](double& x, double& y, const Na3DPoint& p) { x = p.x, y = p.y; }),
              nullptr);

    // Outlines without points give the inverted box.
    Na3DViewNurbsSurface empty(gridSurface(clamped(4, 3), clamped(4, 3), 3, 3), nullptr);
    // A trim with neither curve still makes the box come from outlines, and there are no points to
    // widen it.
    empty.addTrimCurve(nullptr, nullptr);
    empty.updateDisplayData();
    empty.getBoundingBox(mx, my, mz, nx, ny, nz);
    // Maxima at the lowest value and minima at the highest let the first real point set both when
    // boxes are merged.
    EXPECT_EQ(mx, -NaHugeValue);
    EXPECT_EQ(nx, NaHugeValue);
}

TEST(SurfaceFigure, TextureChannelsMaskAndRemoval) {
    Na3DViewNurbsSurface f(gridSurface(clamped(4, 3), clamped(4, 3), 3, 3), nullptr);
    // These addresses serve only as two distinct identities to compare. No object lies behind
    // them, so nothing in this test may draw with the textures or read through them.
    NaOpenGLTexture* t1 = reinterpret_cast<NaOpenGLTexture*>(0x10);
    NaOpenGLTexture* t2 = reinterpret_cast<NaOpenGLTexture*>(0x20);
    f.setTexture(new NaSurfaceTexMapping{0, 0, 1, 1, t1}, 0);
    f.setTexture(new NaSurfaceTexMapping{0, 0, 1, 1, t2}, 5);
    EXPECT_TRUE(f.hasTexture());
    // Bit c stands for channel c: channels 0 and 5 give 1 + 32 = 33. A null argument asks for
    // channels with whatever texture, a given one only for the channels that hold it.
    EXPECT_EQ(f.getTextureChannelMask(nullptr), 33u);
    EXPECT_EQ(f.getTextureChannelMask(t2), 32u);
    EXPECT_EQ(f.getDisplayedTexture(0), t1) << "the main view shows channel 0 by default";
    // Removal goes by texture, not by channel, so channel 5 with its other texture stays.
    f.removeTexture(t1);
    EXPECT_EQ(f.getTexture(0), nullptr);
    EXPECT_NE(f.getTexture(5), nullptr);
    // A copy takes its own copies of the mappings.
    Na3DViewNurbsSurface copy(f);
    ASSERT_NE(copy.getTexture(5), nullptr);
    // The mapping objects differ, while the texture they refer to is shared.
    EXPECT_NE(copy.getTexture(5), f.getTexture(5));
    EXPECT_EQ(copy.getTexture(5)->texture, t2);
}

TEST(SurfaceFigure, PendingChangeUpdatesWiresAtOnceAndShadingAtTheEnd) {
    Na3DViewNurbsSurface f(gridSurface(clamped(4, 3), clamped(4, 3), 3, 3), nullptr);
    const Na3DPoint wireBefore = f.displayCache().isoLinesAlongU()[0][0];
    Na3DPoint p[3], n[3];
    f.getTriangle(p, n, 0);
    // Kept by value, because p is filled again by the later reads.
    const Na3DPoint shadedBefore = p[0];
    f.beginChange();  // no application: shaded updates wait, as by default
    ASSERT_TRUE(f.m_changePending);
    Na3DTMatrix m;
    setTranslateMatrix(m, 0, 0, 5);
    // The surface itself moves now; only the shaded triangles lag behind until endChange.
    f.transform(m);
    EXPECT_EQ(f.displayCache().isoLinesAlongU()[0][0], wireBefore + Na3DPoint(0, 0, 5));
    f.getTriangle(p, n, 0);
    EXPECT_EQ(p[0], shadedBefore);
    f.endChange();
    f.getTriangle(p, n, 0);
    EXPECT_EQ(p[0], shadedBefore + Na3DPoint(0, 0, 5));
}

TEST(SurfaceFigure, CopyDisplayAttributesTakesOwnCopiesOfTheTrims) {
    auto trimmed = trimmedSquare();
    trimmed->m_divisions = 5;
    Na3DViewNurbsSurface plain(gridSurface(clamped(4, 3), clamped(4, 3), 3, 3), nullptr);
    plain.copyDisplayAttributes(trimmed.get());
    EXPECT_TRUE(plain.isTrimmed());
    EXPECT_EQ(plain.getTrimCount(), 8);
    EXPECT_EQ(plain.m_divisions, 5);
    std::vector<Na3DNurbsCurve*> a3, b3;
    std::vector<Na2DNurbsCurve*> a2, b2;
    plain.getTrimCurves(a3, a2);
    trimmed->getTrimCurves(b3, b2);
    // Different addresses show that each figure holds its own curves, so freeing or editing those
    // of one leaves the other's alone.
    EXPECT_NE(a2[0], b2[0]);
}

TEST(SurfaceFigure, BreakLineSelectionMarkersAndCentre) {
    Na3DViewNurbsSurface f(
        gridSurface({0, 0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 4}, clamped(5, 3), 3, 3), nullptr);
    ASSERT_EQ(f.getUBreakLineCount(), 7);
    ASSERT_EQ(f.getVBreakLineCount(), 3);
    EXPECT_TRUE(f.setBreakLineSelected(3, true));
    std::vector<int> u;
    for (int i = 0; i < 7; ++i)
        if (f.isBreakLineSelectedInDirection(i, 1)) u.push_back(i);
    EXPECT_EQ(u, (std::vector<int>{2, 3, 4}));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(f.isCornerLine(i, 1), i == 0 || (i >= 2 && i <= 4) || i == 6);
    // u lines alone mark columns but no crossing: no centre.
    Na3DPoint centre;
    EXPECT_FALSE(f.getSelectedPartsCentre(centre));
    // This has to clear the whole triple; a copy left selected would add columns to the marker
    // count at the end.
    f.setBreakLineSelected(3, false);

    // First u line marks columns 0 and 1; the last marks n - 2 and n - 1.
    f.setBreakLineSelected(0, true);
    std::vector<bool> cols = f.markedLines(1);
    EXPECT_TRUE(cols[0] && cols[1] && !cols[2]);
    f.setBreakLineSelected(0, false);
    f.setBreakLineSelected(6, true);
    cols = f.markedLines(1);
    EXPECT_TRUE(cols[7] && cols[8] && !cols[6]);

    // With u line 1 (column 2... marker 1 + 3 - 2 = 2) and v line 1 (row 2) the centre is the
    // control point at their crossing.
    f.setBreakLineSelected(6, false);
    f.setBreakLineSelected(1, true);
    f.setBreakLineSelected(7 + 1, true);
    ASSERT_TRUE(f.getSelectedPartsCentre(centre));
    Na3DPoint cp;
    f.surface()->getControlPoint(cp, 2, 2);
    EXPECT_EQ(centre, cp);
    NaVertexMarkerList list;
    f.appendVertexDrawObjects(list);
    const std::vector<int> marked = indicesOf(list, true);
    // Column 2 holds 5 points and row 2 holds 9; their crossing belongs to both and is counted
    // once, which gives 13.
    EXPECT_EQ(marked.size(), 9u + 5u - 1u) << "column 2 and row 2 of a 9 x 5 net";
}

TEST(SurfaceFigure, CreasesDeletionAndTheirExactUndo) {
    Na3DViewNurbsSurface f(gridSurface(clamped(6, 3), clamped(5, 3), 3, 3), nullptr);
    const Na3DNurbsSurface original = *f.surface();
    f.setBreakLineSelected(1, true);      // u knot 1
    // The u direction has four lines (knots 0 to 3), so v numbering starts at 4.
    f.setBreakLineSelected(4 + 1, true);  // v knot 1
    // Taken after selecting, because undo must bring the selection back along with the surface.
    SurfaceState before(f);
    std::unique_ptr<NaCommandComposite> crease(f.addCrease());
    ASSERT_NE(crease, nullptr);
    // A crease raises the simple knot to multiplicity 3, the degree. The two knots inserted in
    // each direction add two control points: 6 becomes 8 and 5 becomes 7.
    EXPECT_EQ(f.surface()->getControlPointCount(1), 8);
    EXPECT_EQ(f.surface()->getControlPointCount(2), 7);
    EXPECT_FALSE(f.hasPartSelection());
    // Ends on redo, so the surface stays creased and unselected, as the steps below need.
    expectExactUndo(f, crease.get(), before);

    // Without a selection the crease edits are refused.
    EXPECT_EQ(f.addCrease(), nullptr);

    // Deleting u line 2 of the creased surface (one of the triple knot's lines).
    f.setBreakLineSelected(2, true);
    before = SurfaceState(f);
    std::unique_ptr<NaCommandBase> del(f.deleteSelectedParts(nullptr));
    ASSERT_NE(del, nullptr);
    EXPECT_LT(f.surface()->getControlPointCount(1), 8);
    expectExactUndo(f, del.get(), before);
}

TEST(SurfaceFigure, PropertyRecordBringsTrimsBackAsIndependentCopies) {
    auto f = trimmedSquare();
    SurfaceState before(*f);
    // The record must be made before the properties change, since it keeps the state that undo
    // returns to. Nothing tells it about the edit afterwards, so undo is its first chance to pick
    // up the state for redo.
    Na3DVNSurfaceCPropCommand command(f.get());
    std::wstring name;
    command.getName(name);
    EXPECT_EQ(name, L"曲面の属性の変更");
    f->clearTrimCurves();
    f->m_divisions = 3;
    f->updateDisplayData();
    EXPECT_FALSE(f->isTrimmed());
    command.undo();
    EXPECT_TRUE(SurfaceState(*f) == before);
    EXPECT_TRUE(f->isTrimmed());
    EXPECT_GT(f->getTriangleCount(), 0);
    command.redo();
    EXPECT_FALSE(f->isTrimmed());
    // A second undo needs the recorded trims intact: had the first one handed over its only
    // copies, redo would have cleared them with the figure.
    command.undo();
    EXPECT_EQ(f->getTrimCount(), 8);
}

TEST(SurfaceFigure, TransformCommandOfATrimmedSurfaceUndoesItsTrimsToo) {
    auto f = trimmedSquare();
    // This trim has a model curve but no parameter curve, a case the transform and its undo must
    // handle beside the paired ones.
    f->addTrimCurve(
        new Na3DNurbsCurve({0, 0, 1, 1}, {nurbsfig::H(0, 0, 0), nurbsfig::H(3, 0, 0)}, 1, false),
        nullptr);
    f->updateDisplayData();
    double mx, my, mz, nx, ny, nz;
    f->getBoundingBox(mx, my, mz, nx, ny, nz);
    Na3DTMatrix m;
    setTranslateMatrix(m, 10, 0, 0);
    // Making the command also applies it: the box has moved by 10 before redo is ever called.
    std::unique_ptr<NaCommandBase> command(f->makeTransformCommand(m));
    double ax, ay, az, bx, by, bz;
    f->getBoundingBox(ax, ay, az, bx, by, bz);
    EXPECT_NEAR(ax, mx + 10, 1e-5);
    command->undo();
    f->getBoundingBox(ax, ay, az, bx, by, bz);
    EXPECT_NEAR(ax, mx, 1e-5);
    EXPECT_NEAR(bx, nx, 1e-5);
}

TEST(SurfaceFigure, CutInATopViewInsertsKnotsInTheDirectionCrossed) {
    NaViewCamera camera;
    camera.setViewport(400, 400);
    const double a0 = 0, a1 = -90, a2 = -90;
    camera.setAngles(&a0, &a1, &a2);
    // The target is the middle of the surface, which covers 0 to 6 in x and 0 to 4 in y.
    camera.setTarget(Na3DPoint(3, 2, 0), 8, true);
    auto project = [&](double& x, double& y, const Na3DPoint& p) { camera.worldToScreen(x, y, p); };
    // Turns world points into the rays under their screen positions, as if the stroke were drawn
    // in the view. It must use the same camera as `project`, or the stroke and the projected
    // surface lines would not share one screen.
    auto stroke = [&](std::initializer_list<Na3DPoint> world) {
        std::vector<Na3DSegment> out;
        for (const Na3DPoint& w : world) {
            double x, y;
            camera.worldToScreen(x, y, w);
            Na3DSegment ray;
            camera.screenToRay(ray, x, y);
            out.push_back(ray);
        }
        return out;
    };
    Na3DViewNurbsSurface f(gridSurface(clamped(7, 3), clamped(5, 3), 3, 3, 0, 0, true), nullptr);
    const Na3DNurbsSurface original = *f.surface();
    // A short vertical piece across the v = 0 line (y = 0) at x = 2.1: one new u knot.
    std::unique_ptr<NaCommandBase> cut(
        f.cutProjected(stroke({Na3DPoint(2.1, 0.4, 0), Na3DPoint(2.1, -0.4, 0)}), project));
    ASSERT_NE(cut, nullptr);
    // One inserted knot adds one control point: u goes from 7 to 8, while v, not crossed, stays at
    // 5.
    EXPECT_EQ(f.surface()->getControlPointCount(1), 8);
    EXPECT_EQ(f.surface()->getControlPointCount(2), 5);
    cut->undo();
    EXPECT_TRUE(sameSurface(original, *f.surface()));
    // A stroke far outside the surface crosses no line, so there is no edit and no command to
    // undo.
    EXPECT_EQ(f.cutProjected(stroke({Na3DPoint(50, 50, 0), Na3DPoint(60, 50, 0)}), project),
              nullptr);
}

TEST(SurfaceFigure, ControlPointMovesKeepTangentsAtCornersAndRestore) {
    // Columns and rows 0, 3 and 6 interpolated (a triple knot in the middle of each direction).
    const std::vector<double> k = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    Na3DViewNurbsSurface f(gridSurface(k, k, 3, 3), nullptr);
    const Na3DNurbsSurface original = *f.surface();
    f.beginControlPointEdit();
    std::vector<Na3DPoint> moves = {Na3DPoint(0, 0, 1)};
    // Points are numbered along u first, seven to a row: this is index 24, the middle point, where
    // both triple knots meet.
    std::vector<int> idx = {3 + 3 * 7};
    // Both vectors grow in the call: the points that follow are appended with their own offsets,
    // keeping one offset for each index.
    f.moveControlPointsAdjusting(moves, idx);
    // The four neighbours of the corner follow, and the diagonals complete their parallelograms.
    EXPECT_GE(idx.size(), 5u);
    for (int n : {2 + 3 * 7, 4 + 3 * 7, 3 + 2 * 7, 3 + 4 * 7})
        EXPECT_NE(std::find(idx.begin(), idx.end(), n), idx.end()) << n;
    f.endControlPointEdit();
    // Restoring needs the grown lists; with the first index alone the neighbours would stay where
    // they were moved.
    f.restoreControlPoints(moves, idx);
    // Adding and then subtracting an offset may round, so the nets are compared by their largest
    // difference over the four homogeneous components.
    double worst = 0;
    for (size_t i = 0; i < original.getHControlNet().size(); ++i)
        for (unsigned c = 0; c < 4; ++c)
            worst = std::max(worst, std::fabs(original.getHControlNet()[i][c] -
                                              f.surface()->getHControlNet()[i][c]));
    EXPECT_LT(worst, 1e-12);
}

// A closed trim's ends coincide, so they cannot tell which way its model-space curve runs: a new
// surface takes both a model curve that runs with its parameter curve and one that runs against
// it to the way the parameter curve runs.
TEST(SurfaceFigure, NewGeometryTurnsAClosedModelTrimTheWayItsParameterCurveRuns) {
    const int n = 12;
    std::vector<Na2DHPoint> ring;
    std::vector<double> knots;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * M_PI / n;
        ring.emplace_back(0.5 + 0.25 * std::cos(a), 0.5 + 0.25 * std::sin(a), 1);
    }
    // A closed cubic repeats its first 3 control points, so 12 + 3 points need 15 + 3 + 1 = 19
    // knots.
    for (int i = 0; i < n + 2 * 3 + 1; ++i) knots.push_back(i);
    for (bool against : {false, true}) {
        SCOPED_TRACE(against);
        auto f = std::make_unique<Na3DViewNurbsSurface>(
            gridSurface(clamped(4, 3), clamped(4, 3), 3, 3, 0, 0, true), nullptr);
        // The flat surface maps the parameter square onto [0, 3]^2: the ring about (1.5, 1.5).
        Na3DNurbsCurve* model = circleCurve(n, 0.75, 1.5, 1.5);
        // Only the model curve is turned, so the pair now runs in opposite ways round the same
        // ring.
        if (against) model->reverse();
        auto* parameter = new Na2DNurbsCurve(knots, ring, 3, true);
        f->addTrimCurve(model, parameter);
        // The new surface is a copy of the present one. The shape does not change, so a different
        // run of the model curve can only come from matching it to its parameter curve.
        f->setGeometry(new Na3DNurbsSurface(*f->surface()));
        std::vector<Na3DNurbsCurve*> models;
        std::vector<Na2DNurbsCurve*> parameters;
        f->getTrimCurves(models, parameters);
        ASSERT_EQ(models.size(), 1u);
        double q0, q1, t0, t1;
        ASSERT_TRUE(models[0]->getParamRange(q0, q1));
        ASSERT_TRUE(parameters[0]->getParamRange(t0, t1));
        // The two curves may have different parameter ranges, so they are compared at equal
        // shares. A share of 0.5 would prove nothing, since a reversed curve passes the same point
        // there. At 0.4 a reversed curve would be at 0.6, over 0.8 away on this ring, well beyond
        // the 0.2 allowed.
        for (double share : {0.2, 0.4, 0.6}) {
            Na3DPoint q, s;
            Na2DPoint c;
            ASSERT_TRUE(models[0]->getPoint(q, q0 + (q1 - q0) * share));
            ASSERT_TRUE(parameters[0]->getPoint(c, t0 + (t1 - t0) * share));
            ASSERT_TRUE(f->surface()->getPoint(s, c.x, c.y));
            EXPECT_LT((q - s).length(), 0.2) << share;
        }
    }
}

// A trimmed face can bulge past its outlines (a sphere less a cap reaches beyond its rim): its
// box holds every triangle drawn, not only the outlines.
TEST(SurfaceFigure, TrimmedBoxHoldsTheFaceNotOnlyItsOutlines) {
    // A dome: the middle of the net raised, the trim a square about its top.
    std::vector<Na3DHPoint> net;
    // The u index runs fastest, the order in which the net is stored. Only the four inner points
    // are raised to 3.
    for (int iv = 0; iv < 4; ++iv)
        for (int iu = 0; iu < 4; ++iu)
            net.push_back(H(iu, iv, (iu == 1 || iu == 2) && (iv == 1 || iv == 2) ? 3.0 : 0.0));
    auto f = std::make_unique<Na3DViewNurbsSurface>(
        new Na3DNurbsSurface(clamped(4, 3), clamped(4, 3), 4, 4, net, 3, 3, false, false), nullptr);
    addRectangleTrim(f.get(), 0.25, 0.25, 0.75, 0.75, false);
    f->updateDisplayData();
    ASSERT_GT(f->getTriangleCount(), 0);
    double mx, my, mz, nx, ny, nz;
    // Along each direction the inner points weigh 3t(1 - t). At the middle that gives 0.75 * 0.75
    // * 3, about 1.69, while the outline peaks at 0.5625 * 0.75 * 3, about 1.27, so a box of the
    // outlines alone would miss the top.
    f->getBoundingBox(mx, my, mz, nx, ny, nz);
    Na3DTMatrix identity;
    setIdentityMatrix(identity);
    double ux, uy, uz, vx, vy, vz;
    f->getBoundingBoxUnder(ux, uy, uz, vx, vy, vz, identity);
    // Exact equality is meant: under the identity the box must come out the same as without a
    // matrix.
    EXPECT_EQ(mz, uz);
    EXPECT_EQ(nz, vz);
    Na3DPoint p[3], n[3];
    int valid = 0;
    for (int k = 0; k < f->getTriangleCount(); ++k) {
        // The count includes triangles that the cache marks invalid, and these place no demand on
        // the box.
        if (!f->displayCache().isTriangleValid(k)) continue;
        ++valid;
        f->getTriangle(p, n, k);
        for (const Na3DPoint& q : p) {
            EXPECT_LE(q.z, mz);
            EXPECT_GE(q.z, nz);
            EXPECT_LE(q.x, mx);
            EXPECT_GE(q.y, ny);
        }
    }
    // Guards against a loop that skipped every triangle and so checked nothing.
    EXPECT_GT(valid, 0);
}

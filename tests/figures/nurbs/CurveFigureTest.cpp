// The NURBS curve figure: break points, markers, boxes, transforms, control-point moves and the
// edits with their undo records, checked on the figure's own state.
#include <gtest/gtest.h>

#include <memory>

#include "NurbsFigureFixtures.h"
#include "document/NaCommandBase.h"
#include "document/NaCommandComposite.h"
#include "document/NaVertexMarker.h"
#include "document/NaViewCamera.h"
#include "figures/nurbs/Na3DVNCurveCPropCommand.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "view/Na3DVVertexDrawObject.h"
#include "viewmanager/NaPartSelectCommand.h"

using namespace nurbsfig;

namespace {

std::vector<int> selectedBreakPoints(Na3DViewNurbsCurve& f) {
    std::vector<int> out;
    for (int i = 0; i < f.getBreakPointCount(); ++i)
        if (f.isBreakPointSelected(i)) out.push_back(i);
    return out;
}

std::vector<int> markerIndices(NaVertexMarkerList& list, bool selectedOnly = false) {
    std::vector<int> out;
    for (NaVertexMarker* m : list) {
        auto* v = dynamic_cast<Na3DVVertexDrawObject*>(m);
        if (!selectedOnly || (v && v->m_selected)) out.push_back(m->getVertexIndex());
    }
    for (NaVertexMarker* m : list) delete m;
    list.clear();
    return out;
}

// The figure's undoable state, for exact comparisons across undo and redo.
struct CurveState {
    Na3DNurbsCurve curve;
    std::vector<bool> selection;
    int divisions;
    bool drawCurve, drawPolygon;
    float radius;
    Na3DViewMaterial* material;
    explicit CurveState(Na3DViewNurbsCurve& f)
        : curve(*f.curve()),
          selection(f.breakPointSelection()),
          divisions(f.m_divisions),
          drawCurve(f.m_drawCurve),
          drawPolygon(f.m_drawControlPolygon),
          radius(f.m_renderRadius),
          material(f.getMaterial()) {}
    bool operator==(const CurveState& o) const {
        return sameCurve(curve, o.curve) && selection == o.selection && divisions == o.divisions &&
               drawCurve == o.drawCurve && drawPolygon == o.drawPolygon && radius == o.radius &&
               material == o.material;
    }
};

// Undo, then redo, must give back exactly the states before and after.
void expectExactUndo(Na3DViewNurbsCurve& f, NaCommandBase* command, const CurveState& before) {
    ASSERT_NE(command, nullptr);
    const CurveState after(f);
    ASSERT_TRUE(command->undo());
    EXPECT_TRUE(CurveState(f) == before);
    ASSERT_TRUE(command->redo());
    EXPECT_TRUE(CurveState(f) == after);
    // The derived data follow the restored curve.
    EXPECT_EQ(f.drawPoints().size() / 3, static_cast<size_t>(f.getSpanCount() * f.m_divisions + 1));
}

}  // namespace

TEST(CurveFigure, TripleKnotCubicBreakPointsCornersAndInterpolatedPoints) {
    Na3DViewNurbsCurve f(waveCurve(3, {0, 0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 4}), nullptr);
    EXPECT_EQ(f.getType(), 12);
    EXPECT_EQ(f.getBreakPointCount(), 7);
    EXPECT_EQ(f.getPartCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(f.isCornerBreakPoint(i), i == 0 || (i >= 2 && i <= 4) || i == 6) << i;
    f.setPartSelected(3, true);
    EXPECT_EQ(selectedBreakPoints(f), (std::vector<int>{2, 3, 4}));
    EXPECT_TRUE(f.hasPartSelection());
    f.beginControlPointEdit();
    std::vector<int> interpolated;
    for (size_t i = 0; i < f.interpolatedPoints().size(); ++i)
        if (f.interpolatedPoints()[i]) interpolated.push_back(static_cast<int>(i));
    EXPECT_EQ(interpolated, (std::vector<int>{0, 4, 8}));
    f.endControlPointEdit();
    EXPECT_TRUE(f.interpolatedPoints().empty());
}

TEST(CurveFigure, DrawPointsSpansAndTubePieces) {
    Na3DViewNurbsCurve open(waveCurve(3, clamped(7, 3)), nullptr);
    EXPECT_EQ(open.getBreakPointCount(), 5);
    EXPECT_EQ(open.getSpanCount(), 4);
    EXPECT_EQ(open.drawPoints().size(), 4u * 10 * 3 + 3);
    EXPECT_EQ(open.getTubeSegmentCount(), 40);
    // Tube pieces: the open ends face outwards; inner mitres halve the turn.
    bool startOpen, endOpen;
    Na3DPoint n0, n1, a, b;
    int kind = 0;
    open.getTubeSegment(0, startOpen, endOpen, n0, n1, kind, a, b);
    EXPECT_EQ(kind, 3);
    EXPECT_TRUE(startOpen);
    EXPECT_FALSE(endOpen);
    EXPECT_NEAR(dotProduct(n0, (b - a).normalized()), -1.0, 1e-9);
    open.getTubeSegment(39, startOpen, endOpen, n0, n1, kind, a, b);
    EXPECT_TRUE(endOpen);
    EXPECT_NEAR(dotProduct(n1, (b - a).normalized()), 1.0, 1e-9);

    Na3DViewNurbsCurve closed(circleCurve(5, 4), nullptr);
    EXPECT_EQ(closed.getBreakPointCount(), 5);
    EXPECT_EQ(closed.getSpanCount(), 5);
    closed.getTubeSegment(0, startOpen, endOpen, n0, n1, kind, a, b);
    EXPECT_FALSE(startOpen);
    EXPECT_FALSE(endOpen);
    // The last draw point repeats the first on a closed curve.
    const auto& d = closed.drawPoints();
    EXPECT_NEAR(d[0], d[d.size() - 3], 1e-5);
}

TEST(CurveFigure, MarkersOfSelectedBreakPointsAndTheirCentre) {
    // Open curve, break point 0 alone: markers 0 and 1; the centre is point 1 (the run of
    // marked points touches the open end, so only its inner end counts).
    Na3DViewNurbsCurve open(waveCurve(3, clamped(7, 3)), nullptr);
    open.setBreakPointSelected(0, true);
    NaVertexMarkerList list;
    open.appendVertexDrawObjectsIfSelected(list, false);
    EXPECT_EQ(markerIndices(list), (std::vector<int>{0, 1}));
    Na3DPoint centre, cp1;
    ASSERT_TRUE(open.getSelectedPartsCentre(centre));
    open.curve()->getControlPoint(cp1, 1);
    EXPECT_EQ(centre, cp1);
    // Slot 28: every control point, the marked ones flagged.
    open.appendVertexDrawObjects(list);
    EXPECT_EQ(markerIndices(list, true), (std::vector<int>{0, 1}));

    // Closed curve, last break point: marks (b - 1 + p - 2) mod n, and 0 and n - 1 are
    // neighbours for the centre.
    Na3DViewNurbsCurve closed(circleCurve(6, 3), nullptr);
    closed.setBreakPointSelected(5, true);
    closed.appendVertexDrawObjects(list);
    EXPECT_EQ(markerIndices(list, true), (std::vector<int>{0}));
    closed.setBreakPointSelected(5, false);
    closed.setBreakPointSelected(0, true);
    closed.appendVertexDrawObjects(list);
    EXPECT_EQ(markerIndices(list, true), (std::vector<int>{1}));

    // Closed degree 1, break point 0: marks n - 1.
    Na3DViewNurbsCurve polygon(circleCurve(5, 3, 0, 0, 1), nullptr);
    polygon.setBreakPointSelected(0, true);
    polygon.appendVertexDrawObjects(list);
    EXPECT_EQ(markerIndices(list, true), (std::vector<int>{4}));

    // Selected as a whole: all control points, and no centre of parts.
    open.m_selected = true;
    open.appendVertexDrawObjectsIfSelected(list, false);
    EXPECT_EQ(markerIndices(list).size(), 7u);
    EXPECT_FALSE(open.getSelectedPartsCentre(centre));
}

TEST(CurveFigure, BoxesTransformsAndTheCentre) {
    Na3DViewNurbsCurve f(waveCurve(3, clamped(5, 3)), nullptr);
    double mx, my, mz, nx, ny, nz;
    f.curve()->getBoundingBox(mx, my, mz, nx, ny, nz);
    f.m_renderRadius = 2;
    double gx, gy, gz, hx, hy, hz;
    f.getBoundingBox(gx, gy, gz, hx, hy, hz);
    EXPECT_DOUBLE_EQ(gx, mx + 2);
    EXPECT_DOUBLE_EQ(hz, nz - 2);

    f.m_hasCentre = true;
    f.m_centre = Na3DPoint(1, 1, 1);
    Na3DTMatrix m;
    setTranslateMatrix(m, 10, 0, 0);
    f.transform(m);
    EXPECT_EQ(f.m_centre, Na3DPoint(1, 1, 1)) << "slot 20 leaves the centre";
    f.translate(Na3DPoint(0, 5, 0));
    EXPECT_EQ(f.m_centre, Na3DPoint(1, 6, 1)) << "slot 42 moves it";
    f.rotate(0, 0, M_PI / 2, Na3DPoint(0, 0, 0));
    EXPECT_EQ(f.m_centre, Na3DPoint(-6, 1, 1));

    // While a change is pending the draw points follow at once and the box only at the end.
    f.curve()->getBoundingBox(mx, my, mz, nx, ny, nz);
    const float firstX = f.drawPoints()[0];
    f.beginChange();
    f.translate(Na3DPoint(100, 0, 0));
    EXPECT_NEAR(f.drawPoints()[0], firstX + 100, 1e-3);
    double ax, ay, az, bx, by, bz;
    f.curve()->getBoundingBox(ax, ay, az, bx, by, bz);
    EXPECT_DOUBLE_EQ(ax, mx);
    f.endChange();
    f.curve()->getBoundingBox(ax, ay, az, bx, by, bz);
    EXPECT_NEAR(ax, mx + 100, 1e-9);

    // The transform command moves control points and centre and undoes exactly.
    const Na3DNurbsCurve before = *f.curve();
    std::unique_ptr<NaCommandBase> command(f.makeTransformCommand(m));
    EXPECT_FALSE(sameCurve(before, *f.curve()));
    command->undo();
    EXPECT_TRUE(sameCurve(before, *f.curve()));
}

TEST(CurveFigure, ControlPointMovesFollowCornersAndRestoreExactly) {
    Na3DViewNurbsCurve f(waveCurve(3, {0, 0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 4}), nullptr);
    const Na3DNurbsCurve before = *f.curve();
    std::vector<Na3DPoint> moves = {Na3DPoint(0, 0, 1)};
    std::vector<int> idx = {4};
    f.moveControlPointsAdjusting(moves, idx);
    EXPECT_EQ(idx, (std::vector<int>{3, 4, 5}));
    Na3DPoint p3, q3;
    before.getControlPoint(p3, 3);
    f.curve()->getControlPoint(q3, 3);
    EXPECT_EQ(q3, p3 + Na3DPoint(0, 0, 1));
    f.restoreControlPoints(moves, idx);
    EXPECT_LT(curveGap(before, *f.curve()), 1e-12);

    // Without adjusting only the listed point moves.
    f.moveControlPoints({Na3DPoint(0, 0, 1)}, {4}, false);
    f.curve()->getControlPoint(q3, 3);
    EXPECT_EQ(q3, p3);

    // An index beyond the control points ends the moves; those before it stay and show.
    Na3DViewNurbsCurve g(waveCurve(3, clamped(5, 3)), nullptr);
    Na3DPoint g0;
    g.curve()->getControlPoint(g0, 0);
    g.moveControlPoints({Na3DPoint(1, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(1, 0, 0)}, {0, 9, 1},
                        false);
    Na3DPoint m0, m1, o1;
    g.curve()->getControlPoint(m0, 0);
    EXPECT_EQ(m0, g0 + Na3DPoint(1, 0, 0));
    std::unique_ptr<Na3DNurbsCurve>(waveCurve(3, clamped(5, 3)))->getControlPoint(o1, 1);
    g.curve()->getControlPoint(m1, 1);
    EXPECT_EQ(m1, o1);
    EXPECT_NEAR(g.drawPoints()[0], static_cast<float>(g0.x + 1), 1e-4);
}

TEST(CurveFigure, DeletingBreakPointsUndoesExactly) {
    struct Case {
        const char* what;
        Na3DNurbsCurve* curve;
        std::vector<int> select;
        int pointsAfter;
    };
    Case cases[] = {
        {"interior break point of a 7-point cubic", waveCurve(3, clamped(7, 3)), {2}, 6},
        {"first break point of a 4-point cubic: a record, nothing changed",
         waveCurve(3, clamped(4, 3)),
         {0},
         4},
        {"a closed curve of 4 points", circleCurve(4, 3), {1}, 3},
    };
    for (Case& c : cases) {
        Na3DViewNurbsCurve f(c.curve, nullptr);
        for (int i : c.select) f.setBreakPointSelected(i, true);
        const CurveState before(f);
        std::unique_ptr<NaCommandBase> command(f.deleteSelectedParts(nullptr));
        ASSERT_NE(command, nullptr) << c.what;
        EXPECT_EQ(f.curve()->getControlPointCount(), c.pointsAfter) << c.what;
        EXPECT_FALSE(f.hasPartSelection()) << c.what;
        expectExactUndo(f, command.get(), before);
    }
    // A closed curve of 3 points, or nothing selected: no record.
    Na3DViewNurbsCurve tri(circleCurve(3, 3), nullptr);
    tri.setBreakPointSelected(0, true);
    EXPECT_EQ(tri.deleteSelectedParts(nullptr), nullptr);
    Na3DViewNurbsCurve none(waveCurve(3, clamped(7, 3)), nullptr);
    EXPECT_EQ(none.deleteSelectedParts(nullptr), nullptr);
}

TEST(CurveFigure, CreasesKeepTheShapeAndUndoExactly) {
    Na3DViewNurbsCurve f(waveCurve(3, clamped(7, 3)), nullptr);
    const Na3DNurbsCurve original = *f.curve();
    f.setBreakPointSelected(2, true);
    const CurveState before(f);
    std::unique_ptr<NaCommandComposite> add(f.addCrease());
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->childCount(), 2u);
    EXPECT_EQ(f.curve()->getControlPointCount(), 9);
    EXPECT_LT(curveGap(original, *f.curve()), 1e-9);
    for (int i = 2; i <= 4; ++i) EXPECT_TRUE(f.isCornerBreakPoint(i)) << i;
    EXPECT_FALSE(f.hasPartSelection());
    expectExactUndo(f, add.get(), before);

    // Removing it again; a degree-1 curve has no creases to remove.
    f.setBreakPointSelected(3, true);
    std::unique_ptr<NaCommandComposite> remove(f.removeCrease());
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(f.curve()->getControlPointCount(), 7);
    Na3DViewNurbsCurve polygon(circleCurve(5, 3, 0, 0, 1), nullptr);
    polygon.setBreakPointSelected(1, true);
    EXPECT_EQ(polygon.removeCrease(), nullptr);
}

TEST(CurveFigure, PropertyRecordSwapsEverythingButTheCentre) {
    auto red = material(0x000000FF), blue = material(0x00FF0000);
    Na3DViewNurbsCurve f(waveCurve(3, clamped(6, 3)), red.get());
    f.setBreakPointSelected(1, true);
    const CurveState before(f);
    Na3DVNCurveCPropCommand command(&f);
    std::wstring name;
    command.getName(name);
    EXPECT_EQ(name, L"曲線の属性の変更");
    f.setMaterial(blue.get());
    f.m_divisions = 3;
    f.m_drawControlPolygon = true;
    f.m_renderRadius = 0.5f;
    f.curve()->setData(clamped(6, 2), f.curve()->getHControlPoints(), 2, false);
    f.clearBreakPointSelection();
    f.updateDrawPoints();
    f.updateCornerFlags();
    expectExactUndo(f, &command, before);
}

TEST(CurveFigure, CutWithALineDrawnInATopViewAddsKnotsWhereItCrosses) {
    // A camera looking down Z at the curve; the drawn points lie on the near side.
    NaViewCamera camera;
    camera.setViewport(400, 400);
    const double a0 = 0, a1 = -90, a2 = -90;
    camera.setAngles(&a0, &a1, &a2);
    camera.setTarget(Na3DPoint(3, 0, 0), 8, true);
    auto project = [&](double& x, double& y, const Na3DPoint& p) { camera.worldToScreen(x, y, p); };
    auto strokeThrough = [&](std::initializer_list<std::pair<double, double>> window) {
        std::vector<Na3DSegment> stroke;
        for (auto [x, y] : window) {
            Na3DSegment ray;
            camera.screenToRay(ray, x, y);
            stroke.push_back(ray);
        }
        return stroke;
    };
    Na3DViewNurbsCurve f(waveCurve(3, clamped(7, 3)), nullptr);
    const Na3DNurbsCurve original = *f.curve();
    // A vertical line in the window at the curve point of t = 1.5.
    Na3DPoint mid;
    original.getPoint(mid, 1.5);
    double mx, my;
    camera.worldToScreen(mx, my, mid);
    std::unique_ptr<NaCommandBase> cut(
        f.cutProjected(strokeThrough({{mx, my - 30}, {mx, my + 30}}), project));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(f.curve()->getControlPointCount(), 8);
    EXPECT_EQ(f.curve()->getKnotMultiplicity(1.5), 1);
    EXPECT_LT(curveGap(original, *f.curve()), 1e-9);
    cut->undo();
    EXPECT_TRUE(sameCurve(original, *f.curve()));

    // A line far away from the curve: no record, nothing changed.
    EXPECT_EQ(f.cutProjected(strokeThrough({{5, 5}, {40, 5}}), project), nullptr);
    EXPECT_TRUE(sameCurve(original, *f.curve()));
}

TEST(CurveFigure, PartSelectionRecordTakesEveryOccurrenceOfTheKnotAndUndoesIt) {
    // What the part-selection tool files when one click picks break point 3 of a figure.
    CTalvixDoc doc;
    auto* f = new Na3DViewNurbsCurve(waveCurve(3, {0, 0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 4}),
                                     doc.m_materials[0]);
    doc.m_figures.push_back(f);
    NaPartSelectCommand command(&doc);
    ASSERT_TRUE(command.setParts(0, true, {3}));
    EXPECT_EQ(selectedBreakPoints(*f), (std::vector<int>{2, 3, 4}));
    command.undo();
    EXPECT_TRUE(selectedBreakPoints(*f).empty());
    command.redo();
    EXPECT_EQ(selectedBreakPoints(*f), (std::vector<int>{2, 3, 4}));
    // Every break point selected: the delete command takes the figure whole.
    for (int i = 0; i < f->getPartCount(); ++i) f->setPartSelected(i, true);
    EXPECT_TRUE(f->areAllPartsSelected());
}

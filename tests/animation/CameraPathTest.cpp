// The camera-path geometry and figure: keys and their eye-relative vectors under edits and
// transforms, the figure interface (clone names, cut, turn-over, control points), the drawing
// read back from a real frame, and the attribute dialog's texts and undo record.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/NaInputEdit.h"
#include "app/NaMessageDlg.h"
#include "document/NaCommandComposite.h"
#include "document/NaMoveCPointCommand.h"
#include "document/NaVertexMarker.h"
#include "figures/basic/BasicTestSupport.h"
#include "figures/camera/Na3DVCameraPathCPropCommand.h"
#include "figures/camera/Na3DVCameraPathDObject.h"
#include "figures/camera/Na3DViewCameraPath.h"
#include "figures/camera/NaCameraPathProperties.h"
#include "figures/camera/ui/NaCameraPathPropertyDlg.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace camera_path_test_file {

namespace {

void expectNear(const Na3DPoint& got, const Na3DPoint& want, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Keys at (0,0,0), (10,0,0), (10,10,0), each looking +X by 2 with up +Z by 1.
NaCameraPathFigure threeKeys() {
    std::vector<Na3DPoint> e = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, t, u;
    for (const Na3DPoint& p : e) {
        t.push_back(p + Na3DPoint(2, 0, 0));
        u.push_back(p + Na3DPoint(0, 0, 1));
    }
    return NaCameraPathFigure(e, t, u);
}

std::vector<double> boxOf(const Na3DFigure& f) {
    std::vector<double> b(6);
    f.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    return b;
}

}  // namespace

TEST(CameraPathFigure, KeysKeepTheirVectorsRelativeToTheEye) {
    NaCameraPathFigure empty;
    EXPECT_EQ(empty.getKeyCount(), 0);
    EXPECT_EQ(boxOf(empty), (std::vector<double>{-NaHugeValue, -NaHugeValue, -NaHugeValue,
                                                 NaHugeValue, NaHugeValue, NaHugeValue}));
    Na3DPoint out;
    EXPECT_FALSE(empty.getControlPoint(out, 0));
    EXPECT_EQ(empty.getControlPointPtr(0), nullptr);

    NaCameraPathFigure p = threeKeys();
    // The box holds the look-at and up points, not only the eyes.
    EXPECT_EQ(boxOf(p), (std::vector<double>{12, 10, 1, 0, 0, 0}));
    ASSERT_TRUE(p.setTargetPoint(Na3DPoint(0, 3, 4), 1));
    ASSERT_TRUE(p.setUpPoint(Na3DPoint(-1, 0, 0), 1));
    p.getTargetPoint(out, 1);
    expectNear(out, Na3DPoint(0, 3, 4));
    p.getUpPoint(out, 1);
    expectNear(out, Na3DPoint(-1, 0, 0));
    // Past the last key: refused, nothing changes.
    EXPECT_FALSE(p.setTargetPoint(Na3DPoint(1, 1, 1), 3));
    EXPECT_FALSE(p.setUpPoint(Na3DPoint(1, 1, 1), 3));
    EXPECT_FALSE(p.getControlPoint(out, 9));
    EXPECT_FALSE(p.setControlPoint(Na3DPoint(), 9));

    // Moving an eye leaves its look-at and up points where they are.
    ASSERT_TRUE(p.setControlPoint(Na3DPoint(10, 0, 5), 3));
    p.getTargetPoint(out, 1);
    expectNear(out, Na3DPoint(0, 3, -1));
    p.getControlPoint(out, 4);
    expectNear(out, Na3DPoint(10, 3, 4));
}

TEST(CameraPathFigure, TransformsMoveEveryPointAndTurnTheVectors) {
    NaCameraPathFigure p = threeKeys();
    Na3DTMatrix move;
    setTranslateMatrix(move, 1, 2, 3);
    p.transform(move);
    Na3DPoint e, t, u;
    p.getEyePoint(e, 2);
    p.getTargetPoint(t, 2);
    p.getUpPoint(u, 2);
    expectNear(e, Na3DPoint(11, 12, 3));
    expectNear(t, Na3DPoint(2, 0, 0));
    expectNear(u, Na3DPoint(0, 0, 1));
    EXPECT_EQ(boxOf(p), (std::vector<double>{13, 12, 4, 1, 2, 3}));

    // A quarter turn about Z turns the look-at vector from +X to +Y; the box under a matrix
    // leaves the path itself alone.
    Na3DTMatrix turn;
    setRotateXYZMatrix(turn, 0, 0, NaHalfPi);
    std::vector<double> b(6);
    p.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5], turn);
    EXPECT_NEAR(b[0], -2, 1e-9);
    EXPECT_NEAR(b[4], 1, 1e-9);
    EXPECT_EQ(boxOf(p)[0], 13);
    p.transform(turn);
    p.getTargetPoint(t, 0);
    expectNear(t, Na3DPoint(0, 2, 0));

    // Reversal: 0 and 1 keys stay, more keys swap with their points.
    NaCameraPathFigure one({Na3DPoint(1, 1, 1)}, {Na3DPoint(2, 1, 1)}, {Na3DPoint(1, 1, 2)});
    one.reverse();
    one.getEyePoint(e, 0);
    expectNear(e, Na3DPoint(1, 1, 1));
    NaCameraPathFigure r = threeKeys();
    r.setTargetPoint(Na3DPoint(0, 5, 0), 0);
    r.reverse();
    r.getEyePoint(e, 0);
    r.getTargetPoint(t, 2);
    expectNear(e, Na3DPoint(10, 10, 0));
    expectNear(t, Na3DPoint(0, 5, 0));
}

TEST(CameraPathFigureKind, InterfaceBehavesAsACameraPath) {
    Na3DViewCameraPath path(threeKeys());
    path.setName(L"経路");
    EXPECT_EQ(path.getType(), 9);
    EXPECT_FALSE(path.canHaveMaterial());
    EXPECT_FALSE(path.hasPartSelection());
    EXPECT_EQ(path.getTextureChannelMask(nullptr), 0u);
    std::vector<Na3DPoint> points;
    path.getCharacteristicPoints(points);
    ASSERT_EQ(points.size(), 9u);
    expectNear(points[4], Na3DPoint(12, 0, 0));

    // Clones and assignments carry the name with "コピー " before it.
    std::unique_ptr<Na3DViewFigureBase> copy(path.clone());
    auto* c = dynamic_cast<Na3DViewCameraPath*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getName(), L"コピー 経路");
    EXPECT_EQ(c->path().getKeyCount(), 3);
    Na3DViewCameraPath target;
    target.assign(&path);
    EXPECT_EQ(target.getName(), L"コピー 経路");
    EXPECT_EQ(target.path().getKeyCount(), 3);

    // Control-point moves inside a change bracket update the box once at its end.
    path.beginChange();
    path.moveControlPoints({Na3DPoint(0, 0, 7)}, {0}, false);
    EXPECT_EQ(boxOf(path.path())[2], 1) << "the box waits for the end of the change";
    path.endChange();
    EXPECT_EQ(boxOf(path.path())[2], 7);
    path.restoreControlPoints({Na3DPoint(0, 0, 7)}, {0});
    EXPECT_EQ(boxOf(path.path())[2], 1);

    // A transform command records every control point's move; undo puts them back.
    Na3DTMatrix move;
    setTranslateMatrix(move, 0, 0, 5);
    std::unique_ptr<NaCommandBase> record(path.makeTransformCommand(move));
    auto* moves = dynamic_cast<NaMoveCPointCommand*>(record.get());
    ASSERT_NE(moves, nullptr);
    ASSERT_EQ(moves->m_indexLists.size(), 1u);
    EXPECT_EQ(moves->m_indexLists[0].size(), 9u);
    EXPECT_EQ(boxOf(path.path())[5], 5);
    record->undo();
    EXPECT_EQ(boxOf(path.path())[5], 0);

    NaVertexMarkerList markers;
    path.appendVertexDrawObjects(markers, false);
    EXPECT_EQ(markers.size(), 9u);
    for (auto* m : markers) delete m;

    path.turnOver();
    Na3DPoint e;
    path.path().getEyePoint(e, 0);
    expectNear(e, Na3DPoint(10, 10, 0));
}

TEST(CameraPathFigureKind, CuttingInsertsBlendedKeysWhereTheSheetCrosses) {
    // Two keys 10 apart on X; the first looks +X, the second +Y; up +Z then -Z (lengths 2 and 4).
    Na3DViewCameraPath path(NaCameraPathFigure(
        {Na3DPoint(0, 0, 0), Na3DPoint(10, 0, 0)}, {Na3DPoint(2, 0, 0), Na3DPoint(10, 2, 0)},
        {Na3DPoint(0, 0, 2), Na3DPoint(10, 0, -4)}));
    // A sheet at x = 2.5 spanned by two rays along -Z.
    const std::vector<Na3DSegment> sheet = {
        Na3DSegment(Na3DPoint(2.5, -5, 10), Na3DPoint(2.5, -5, -10)),
        Na3DSegment(Na3DPoint(2.5, 5, 10), Na3DPoint(2.5, 5, -10))};
    std::vector<int> unused;
    std::unique_ptr<NaCommandBase> record(path.cut(unused, 0, sheet, 0, 0, nullptr, nullptr));
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(path.path().getKeyCount(), 3);
    Na3DPoint e, t, u;
    path.path().getEyePoint(e, 1);
    path.path().getTargetPoint(t, 1);
    path.path().getUpPoint(u, 1);
    expectNear(e, Na3DPoint(2.5, 0, 0), 1e-6);
    expectNear(t, Na3DPoint(0.75 * 2, 0.25 * 2, 0), 1e-6);
    expectNear(u, Na3DPoint(0, 0, 0.75 * 2 - 0.25 * 4), 1e-6);
    record->undo();
    EXPECT_EQ(path.path().getKeyCount(), 2);

    // A sheet that misses the path, and a path of one key: no record, no change.
    const std::vector<Na3DSegment> far = {
        Na3DSegment(Na3DPoint(20, -5, 10), Na3DPoint(20, -5, -10)),
        Na3DSegment(Na3DPoint(20, 5, 10), Na3DPoint(20, 5, -10))};
    EXPECT_EQ(path.cut(unused, 0, far, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(path.path().getKeyCount(), 2);
    Na3DViewCameraPath single(
        NaCameraPathFigure({Na3DPoint(2.5, 0, 0)}, {Na3DPoint(3, 0, 0)}, {Na3DPoint(2.5, 0, 1)}));
    EXPECT_EQ(single.cut(unused, 0, sheet, 0, 0, nullptr, nullptr), nullptr);
}

TEST(CameraPathFigureKind, DrawsYellowLinesAndArrowheadsOnlyWhenDirectionsShow) {
    auto frame = topDownFrame(10, 400);
    ASSERT_TRUE(frame);
    Na3DViewCameraPath path(NaCameraPathFigure(
        {Na3DPoint(-8, 0, 0), Na3DPoint(8, 0, 0)}, {Na3DPoint(-8, 4, 0), Na3DPoint(8, 4, 0)},
        {Na3DPoint(-8, -3, 0), Na3DPoint(8, -3, 0)}));
    NaOpenGLFrame_DrawObject* object = path.getDrawObject();
    ASSERT_EQ(object->getElementCount(), 2);
    frame->m_drawFigureDirection = false;
    NaBmp plain;
    ASSERT_TRUE(renderObjects(*frame, {object}, plain));
    const uint32_t yellow = drawnColour(0x0000FFFF);
    EXPECT_TRUE(colourNear(plain, *frame, Na3DPoint(0, 0, 0), yellow)) << "the path's line";
    EXPECT_TRUE(colourNear(plain, *frame, Na3DPoint(8, 3, 0), yellow)) << "the last key's strip";
    EXPECT_TRUE(colourNear(plain, *frame, Na3DPoint(-8, -2, 0), yellow)) << "an up vector";
    EXPECT_FALSE(colourNear(plain, *frame, Na3DPoint(0, 2, 0), yellow)) << "nothing else";
    frame->m_drawFigureDirection = true;
    NaBmp arrows;
    ASSERT_TRUE(renderObjects(*frame, {object}, arrows));
    int more = 0;
    for (uint32_t y = 0; y < arrows.height; ++y)
        for (uint32_t x = 0; x < arrows.width; ++x)
            if (pixelAt(arrows, x, y) != pixelAt(plain, x, y)) ++more;
    EXPECT_GT(more, 4) << "the arrowhead's barbs";

    path.setSelected(true);
    NaBmp selected;
    ASSERT_TRUE(renderObjects(*frame, {object}, selected));
    EXPECT_TRUE(colourNear(selected, *frame, Na3DPoint(0, 0, 0), drawnColour(frame->m_selectionColor)));
}

TEST(CameraPathProperties, TextsCheckAndTheRenamingRecord) {
    Na3DViewCameraPath a(threeKeys());
    EXPECT_EQ(naCameraPathInfoText(a.path()), L"頂点数:3\r\n長さ：20");
    NaCameraPathFigure twoThirds({Na3DPoint(0, 0, 0), Na3DPoint(2.0 / 3.0, 0, 0)},
                                 {Na3DPoint(1, 0, 0), Na3DPoint(1, 0, 0)},
                                 {Na3DPoint(0, 0, 1), Na3DPoint(0, 0, 1)});
    EXPECT_EQ(naCameraPathInfoText(twoThirds), L"頂点数:2\r\n長さ：0.666667");
    EXPECT_EQ(naFormatPathLength(1234567.0), L"1.23457e+06");

    // Three paths of 4, 5 and 6 keys along X.
    std::vector<std::unique_ptr<Na3DViewCameraPath>> paths;
    std::vector<Na3DViewFigureBase*> figures;
    for (int n : {4, 5, 6}) {
        std::vector<Na3DPoint> e;
        for (int k = 0; k < n; ++k) e.emplace_back(k, 0, 0);
        paths.push_back(std::make_unique<Na3DViewCameraPath>(NaCameraPathFigure(e, e, e)));
        figures.push_back(paths.back().get());
    }
    EXPECT_EQ(naCameraPathsSummaryText(figures), L"3本のカメラ経路\r\n総頂点数:15\r\n総延長：12");
    EXPECT_EQ(naCheckCameraPathName(L""), L"名前を指定して下さい。");
    EXPECT_TRUE(naCheckCameraPathName(L"a").empty());

    a.setName(L"古い");
    NaCommandComposite composite(L"図形の属性の変更");
    auto* record = new Na3DVCameraPathCPropCommand(&a);
    a.setName(L"新しい");
    composite.add(record);
    std::wstring name;
    record->getName(name);
    EXPECT_EQ(name, L"カメラ経路の属性の変更");
    composite.undo();
    EXPECT_EQ(a.getName(), L"古い");
    composite.redo();
    EXPECT_EQ(a.getName(), L"新しい");
}

TEST(CameraPathProperties, DialogRefusesAnEmptyNameAndRenamesOnOk) {
    MessageCatcher messages;
    Na3DViewCameraPath path(threeKeys());
    path.setName(L"経路1");
    NaCommandComposite composite;
    // Cleared name: the dialog stays open with its message; then a new name is accepted.
    answerNextDialog([&messages](QDialog* dlg) {
        auto* d = qobject_cast<NaCameraPathPropertyDlg*>(dlg);
        ASSERT_NE(d, nullptr);
        auto* info = d->findChild<QPlainTextEdit*>(QStringLiteral("1086"));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->toPlainText(), QStringLiteral("頂点数:3\n長さ：20"));
        d->nameEdit()->clear();
        QTest::mouseClick(d->findChildren<QPushButton*>()[0], Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_EQ(messages.texts[0], QStringLiteral("名前を指定して下さい。"));
        d->nameEdit()->setText(QStringLiteral("入口"));
        QTest::mouseClick(d->findChildren<QPushButton*>()[0], Qt::LeftButton);
    });
    EXPECT_TRUE(editCameraPathAttributes(&composite, {&path}, nullptr));
    EXPECT_EQ(path.getName(), L"入口");
    ASSERT_EQ(composite.childCount(), 1u);
    composite.undo();
    EXPECT_EQ(path.getName(), L"経路1");

    // Several paths: the summary only.
    Na3DViewCameraPath other(threeKeys());
    answerNextDialog([](QDialog* dlg) {
        auto* d = qobject_cast<NaMessageDlg*>(dlg);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("複数のカメラ経路"));
        EXPECT_EQ(d->shownText(), QStringLiteral("2本のカメラ経路\n総頂点数:6\n総延長：40"));
        d->accept();
    });
    NaCommandComposite none;
    EXPECT_TRUE(editCameraPathAttributes(&none, {&path, &other}, nullptr));
    EXPECT_EQ(none.childCount(), 0u);
}

}  // namespace camera_path_test_file

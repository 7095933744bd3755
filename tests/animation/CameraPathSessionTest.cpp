// Camera paths in the running application: a polyline turned into a path through
// "図形編集 > カメラ経路 > ポリラインから作成..." with a look-at point clicked in a view, the other
// path commands of that submenu with undo, and the attribute dialog through "属性...".
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

#include "animation/NaMakeCPathFromPLineHandler.h"
#include "app/NaInputEdit.h"
#include "document/NaAddCommand.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/camera/Na3DViewCameraPath.h"
#include "figures/camera/ui/NaCameraPathPropertyDlg.h"
#include "support/NaFramePixels.h"
#include "support/NaSessionSteps.h"
#include "view/Na3DView.h"

namespace {

template <class F>
F* addFigure(NaAppSession& s, F* figure) {
    NaSessionSteps::addAsStep(s.document(), figure);
    s.document().RecountFigureTypes();
    // The pointer comes back with its own type, so a caller can select the figure at once or keep
    // it to compare with the document later.
    return figure;
}

// Gives null both when there is no path and when there are two or more, so a non-null result
// proves that the document holds exactly one.
Na3DViewCameraPath* onlyPath(NaAppSession& s) {
    Na3DViewCameraPath* found = nullptr;
    for (Na3DViewFigureBase* f : s.document().m_figures)
        if (auto* p = dynamic_cast<Na3DViewCameraPath*>(f)) {
            if (found) return nullptr;
            found = p;
        }
    return found;
}

}  // namespace

// The line from the first point of a direction to the mouse: shown while the second point is
// awaited, and taken off when another look mode drops the first point.
TEST(CameraPathSession, AnotherLookModeTakesTheDirectionLineOff) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    NaPolyLine line;
    line.setPoints({Na3DPoint(-12, -13, 0), Na3DPoint(0, -13, 4), Na3DPoint(12, -13, 0)});
    addFigure(s, new Na3DViewPolyLine(line, s.document().m_materials[0]))->setSelected(true);
    ASSERT_TRUE(s.clickMenu({QStringLiteral("図形編集"), QStringLiteral("カメラ経路"),
                             QStringLiteral("ポリラインから作成...")}));
    auto* tool = dynamic_cast<NaMakeCPathFromPLineHandler*>(s.manager()->currentHandler());
    ASSERT_NE(tool, nullptr);
    // The dialog need not be visible yet when the menu click returns, hence the wait before its
    // buttons are used.
    ASSERT_TRUE(QTest::qWaitFor([tool] { return tool->dialog() && tool->dialog()->isVisible(); }));
    NaAddCameraPathDlg* dlg = tool->dialog();
    // Finds the radio by its caption and does nothing when none matches, so each call is followed
    // by a check of lookMode.
    auto mode = [dlg](const QString& text) {
        for (QRadioButton* b : dlg->findChildren<QRadioButton*>())
            if (b->text() == text) QTest::mouseClick(b, Qt::LeftButton);
    };
    mode(QStringLiteral("指定の方向を見る"));
    ASSERT_EQ(dlg->lookMode, 1);

    Na3DView* view = s.manager()->getMainView();
    // The line starts at a quarter of the width and runs a third of it along one pixel row. In a
    // view 1200 wide it goes from x = 300 to x = 700, well inside the view.
    const QPoint first(view->width() / 4, view->height() / 2);
    const int length = view->width() / 3;
    QTest::mouseClick(view, Qt::LeftButton, {}, first);
    ASSERT_FALSE(tool->waitingForFirstPoint());
    NaAppSession::settle(200);
    auto picture = [view] {
        NaBmp image;
        EXPECT_TRUE(view->frame->readPresentedImage(image));
        return image;
    };
    // Taken after the first click but before the mouse moves, so whatever the click itself drew is
    // in this picture and only later changes are counted.
    const NaBmp before = picture();
    // Pixels of the row through the first point, away from both ends, that show the picture
    // before inverted, as the white XOR line does (a row beside it counts, for rounding).
    auto linePixels = [&](const NaBmp& shown) {
        int n = 0;
        // Ten pixels are left out at each end, which leaves length - 20 columns. A length of 400
        // gives 380.
        for (int x = first.x() + 10; x < first.x() + length - 10; ++x)
            for (int y = first.y() - 1; y <= first.y() + 1; ++y)
                if (NaFramePixels::colorNear(NaFramePixels::pixelAt(shown, x, y),
                                             NaFramePixels::pixelAt(before, x, y) ^ 0x00FFFFFFu,
                                             2)) {
                    ++n;
                    // Each column counts once even if two of its three rows match, so the total
                    // cannot exceed the number of columns.
                    break;
                }
        return n;
    };
    const QPoint mouse = first + QPoint(length, 0);
    // The move carries no button, as the line follows a free mouse between two clicks and not a
    // drag. It goes straight to the view, whatever the real cursor does.
    QMouseEvent move(QEvent::MouseMove, mouse, view->mapToGlobal(mouse), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    NaAppSession::settle(200);
    // Equality asks for an unbroken line: every examined column must show the inverted colour.
    EXPECT_EQ(linePixels(picture()), length - 20);

    mode(QStringLiteral("視線を経路と平行にする"));
    EXPECT_EQ(dlg->lookMode, 0);
    // Leaving the direction mode drops the point already clicked, so the tool is back at its first
    // step.
    EXPECT_TRUE(tool->waitingForFirstPoint());
    // A new picture is read on each try, because the redraw without the line may come some time
    // after the mode changes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return linePixels(picture()) == 0; }, 20000));
    ASSERT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("ｷｬﾝｾﾙ")));
    NaAppSession::settle();
}

TEST(CameraPathSession, APolylineBecomesAPathLookingAtAClickedPoint) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    NaPolyLine line;
    line.setPoints({Na3DPoint(-12, -13, 0), Na3DPoint(0, -13, 4), Na3DPoint(12, -13, 0)});
    // The pointer is kept to check at the end that this very figure has left the document.
    auto* polyline = addFigure(s, new Na3DViewPolyLine(line, s.document().m_materials[0]));
    polyline->setSelected(true);
    s.manager()->redrawViews(0);
    NaAppSession::settle(200);

    ASSERT_TRUE(s.clickMenu({QStringLiteral("図形編集"), QStringLiteral("カメラ経路"),
                             QStringLiteral("ポリラインから作成...")}));
    auto* tool = dynamic_cast<NaMakeCPathFromPLineHandler*>(s.manager()->currentHandler());
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([tool] { return tool->dialog() && tool->dialog()->isVisible(); }));
    NaAddCameraPathDlg* dlg = tool->dialog();
    QRadioButton* atPoint = nullptr;
    for (QRadioButton* b : dlg->findChildren<QRadioButton*>())
        if (b->text() == QStringLiteral("指定の点を見る")) atPoint = b;
    ASSERT_NE(atPoint, nullptr);
    QTest::mouseClick(atPoint, Qt::LeftButton);
    EXPECT_EQ(dlg->lookMode, 2);
    std::wstring prompt;
    tool->getPrompt(prompt);
    EXPECT_EQ(prompt, L"左クリック：カメラの見る位置を指定します。");

    // A click on the drawing plane gives the point looked at.
    Na3DView* view = s.manager()->getMainView();
    const QPoint centre(view->width() / 2, view->height() / 2);
    QTest::mouseClick(view, Qt::LeftButton, {}, centre);
    NaAppSession::settle();
    // Copied before OK ends the tool, since the expected view directions are worked out from it
    // afterwards.
    const Na3DPoint picked = dlg->getLookValues();
    EXPECT_EQ(s.manager()->markerCount(), 1u);
    dlg->findChild<QLineEdit*>(QStringLiteral("1098"))->setText(QStringLiteral("見回り"));
    ASSERT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
    NaAppSession::settle();
    EXPECT_EQ(s.manager()->getMode(), 0) << "OK ends the tool";

    Na3DViewCameraPath* path = onlyPath(s);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->getName(), L"見回り");
    // Three points make two segments, and a chain has one key more than it has segments.
    ASSERT_EQ(path->path().getKeyCount(), 3);
    for (int k = 0; k < 3; ++k) {
        Na3DPoint eye, look;
        path->path().getEyePoint(eye, k);
        // getTargetPoint gives the look-at vector from the eye, not a point in space, so it is
        // normalized without subtracting the eye.
        path->path().getTargetPoint(look, k);
        const Na3DPoint toPoint = (picked - eye).normalized();
        // The dot product of two unit vectors is 1 when they point the same way; 1e-6 allows about
        // 0.08 degrees. Lengths are not compared, as they follow the segment lengths.
        EXPECT_NEAR(dotProduct(look.normalized(), toPoint), 1.0, 1e-6) << "key " << k;
    }
    for (Na3DViewFigureBase* f : s.document().m_figures)
        EXPECT_NE(f, polyline) << "the polyline is replaced";

    // Reversing the view direction, then undoing it from the edit menu.
    Na3DPoint before;
    path->path().getTargetPoint(before, 0);
    ASSERT_TRUE(s.clickMenu({QStringLiteral("図形編集"), QStringLiteral("カメラ経路"),
                             QStringLiteral("視線方向反転")}));
    Na3DPoint after;
    path->path().getTargetPoint(after, 0);
    // A reversed vector and the old one add up to zero: (1, 2, 0) + (-1, -2, 0). The same path
    // pointer serves throughout, because the command changes the path in place.
    EXPECT_NEAR((after + before).length(), 0, 1e-9);
    // The undo entry carries the name of the last step, so finding it by this caption also checks
    // which step was filed.
    ASSERT_TRUE(
        s.clickMenu({QStringLiteral("編集"), QStringLiteral("元に戻す「カメラ経路の方向反転」")}));
    path->path().getTargetPoint(after, 0);
    EXPECT_NEAR((after - before).length(), 0, 1e-9);

    // The attribute dialog renames the path as one step.
    NaAppSession::onNextDialog([](QDialog* d) {
        auto* props = qobject_cast<NaCameraPathPropertyDlg*>(d);
        // A failure here leaves the callback alone; the name check after the menu click then fails
        // as well.
        ASSERT_NE(props, nullptr);
        props->nameEdit()->setText(QStringLiteral("正面"));
        NaAppSession::clickButton(d, QStringLiteral("OK"));
    });
    ASSERT_TRUE(s.clickMenu({QStringLiteral("図形編集"), QStringLiteral("属性...")}));
    EXPECT_EQ(path->getName(), L"正面");
    // The box of 15 each way holds the whole path, whose eyes reach 12 in x, -13 in y and 4 in z.
    // The maximum corner is passed first.
    const double mx[3] = {15, 15, 15}, mn[3] = {-15, -15, -15};
    s.manager()->setViewBox(mx, mn);
    s.document().m_sceneChanged = true;
    s.manager()->redrawViews(0);
    NaAppSession::settle(300);
    NaAppSession::saveArtifact(NaAppSession::grab(s.frame()), QStringLiteral("camera_path.png"));
    ASSERT_TRUE(s.clickMenu({QStringLiteral("編集"), QStringLiteral("元に戻す「図形の属性変更」")}));
    // One undo brings back the name typed when the path was made, so the rename was a single step
    // of its own.
    EXPECT_EQ(path->getName(), L"見回り");
}

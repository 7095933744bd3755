// The global deformations in the running application, driven through the menus, the dialogs and
// the views with mouse and key events only: a cylinder added from the menu is bent by typed
// values, twisted by a drag, and every use is one step that Ctrl+Z takes back exactly.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "app/CTalvixApp.h"
#include "app/NaColorButton.h"
#include "app/NaInputEdit.h"
#include "document/NaCommandBase.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "tools/KeyFrameSupport.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/deform/DeformTestSupport.h"
#include "tools/deform/NaDeformFunctions.h"
#include "tools/deform/NaDeformHandlers.h"
#include "tools/deform/NaFFDHandler.h"
#include "tools/deform/ui/NaDeformToolDlg.h"
#include "tools/deform/ui/NaOneCoordWParamDlg.h"
#include "tools/deform/ui/NaTwoCoordWParamDlg.h"
#include "view/Na3DView.h"
#include "support/NaSessionSteps.h"

using namespace deform_test;
using namespace tools_test;

namespace {

// Types a reference direction and a centre axis into the axis dialog 291.
void typeFrame(QDialog* dlg, const char* const reference[3], const char* const centre[3]) {
    const int referenceIds[3] = {1377, 1378, 1032}, centreIds[3] = {1020, 1022, 1024};
    for (int a = 0; a < 3; ++a) {
        type(dlg, referenceIds[a], QString::fromLatin1(reference[a]));
        type(dlg, centreIds[a], QString::fromLatin1(centre[a]));
    }
}

int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                     std::abs(qBlue(p) - qBlue(q)) >
                 24;
        }
    return n;
}

}  // namespace

// A session with a cylinder of radius 5 and height 40 standing on the origin along +Z, added
// through 追加 > 三次元 > 円柱..., selected, seen from the front; its vertices and the history
// position as they were then.
class DeformSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.started());
        NaAppSession::onNextDialog([](QDialog* dlg) {
            for (int id : {1140, 1141, 1142, 1181, 1183, 1184}) type(dlg, id, QStringLiteral("0"));
            type(dlg, 1143, QStringLiteral("5"));
            type(dlg, 1121, QStringLiteral("40"));
            type(dlg, 1111, QStringLiteral("16"));
            type(dlg, 1582, QStringLiteral("10"));
            EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
        });
        ASSERT_TRUE(session.clickMenu(
            {QStringLiteral("追加"), QStringLiteral("三次元"), QStringLiteral("円柱...")}));
        ASSERT_EQ(doc.m_figures.size(), 1u);
        cylinder = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[0]);
        ASSERT_NE(cylinder, nullptr);
        view = session.showFromFront(30);
        start = pointsOf(cylinder);
        steps = doc.GetHistoryPosition();
    }

    NaAppSession session;
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    Na3DViewTPolyMesh* cylinder = nullptr;
    Na3DView* view = nullptr;
    std::vector<Na3DPoint> start;
    int steps = 0;
};

TEST_F(DeformSession, BendOfTypedValuesIsOneStepThatUndoesExactly) {
    ASSERT_TRUE(cylinder->isSelected());
    ASSERT_EQ(start.size(), 16u * 11 + 2);
    const QImage before = NaAppSession::grab(view);

    // The axis dialog: the bend runs along the cylinder (+Z) about an axis parallel to +Y.
    NaAppSession::onNextDialog([](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("曲げる"));
        // The axis labels of both groups in the application's axis colours.
        const CTalvixApp* app = CTalvixApp::instance();
        const std::uint32_t colours[3] = {app->GetAxisColorX(), app->GetAxisColorY(),
                                          app->GetAxisColorZ()};
        for (int id = 1670; id <= 1675; ++id) {
            auto* label = dlg->findChild<QLabel*>(QString::number(id));
            ASSERT_NE(label, nullptr) << id;
            EXPECT_EQ(label->palette().color(QPalette::WindowText),
                      naColorFromRef(colours[(id - 1670) % 3]))
                << id;
        }
        const char* const reference[3] = {"0", "0", "1"}, * const centre[3] = {"0", "1", "0"};
        typeFrame(dlg, reference, centre);
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("曲げる...")}));
    NaAppSession::settle(100);
    ASSERT_EQ(manager->getMode(), 35);
    auto* tool = dynamic_cast<NaBendHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaDeformToolDlg* panel = tool->dialog();
    ASSERT_TRUE(panel && panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("曲げる"));
    EXPECT_EQ(panel->profileBox(), nullptr) << "the bend has no profile";
    EXPECT_EQ(manager->lastStatusText(), L"左ドラッグ：図形を曲げます。　右ドラッグ：曲がる範囲を指定します。");

    type(panel, 1010, QStringLiteral("90"));
    type(panel, 1407, QStringLiteral("1"));
    click(panel, 1078);
    NaAppSession::settle(100);
    EXPECT_EQ(doc.GetHistoryPosition(), steps) << "nothing is filed while the tool runs";
    click(panel, 2);
    NaAppSession::settle(100);
    EXPECT_EQ(manager->getMode(), 0);

    // Every vertex is the bend of its start position.
    NaDeformFrame frame;
    ASSERT_TRUE(NaGlobalDeform::buildCentredFrame(frame, start, Na3DPoint(0, 1, 0),
                                                  Na3DPoint(0, 0, 1)));
    NaDeformParameters bend;
    bend.amount = 90;
    bend.range = 1;
    const std::vector<Na3DPoint> bent = pointsOf(cylinder);
    ASSERT_EQ(bent.size(), start.size());
    double moved = 0;
    for (size_t i = 0; i < start.size(); ++i) {
        Na3DPoint expected = start[i];
        NaGlobalDeform::bend(frame, bend, expected);
        EXPECT_NEAR(bent[i].x, expected.x, 1e-9) << i;
        EXPECT_NEAR(bent[i].y, expected.y, 1e-9) << i;
        EXPECT_NEAR(bent[i].z, expected.z, 1e-9) << i;
        moved = std::max(moved, (bent[i] - start[i]).length());
    }
    EXPECT_GT(moved, 10) << "the top of the cylinder came far round";
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    EXPECT_EQ(stepName(doc), L"曲げる");
    const QImage after = NaAppSession::grab(view);
    NaAppSession::saveArtifact(after, QStringLiteral("deform_bend.png"));
    EXPECT_GT(differingPixels(before, after), 500);

    session.undoByKeys();
    EXPECT_EQ(doc.GetHistoryPosition(), steps);
    expectSame(pointsOf(cylinder), start);
    const QImage undone = NaAppSession::grab(view);
    NaAppSession::saveArtifact(undone, QStringLiteral("deform_bend_undone.png"));
    EXPECT_LT(differingPixels(before, undone), before.width() * before.height() / 1000);
}

TEST_F(DeformSession, TwistByDraggingFollowsTheMouseAndEscapeFilesIt) {

    // The axis dialog's first direction is +Z: OK as it stands.
    NaAppSession::onNextDialog([](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("ねじる"));
        EXPECT_EQ(textOf(dlg, 1024), QStringLiteral("1"));
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("ねじる...")}));
    NaAppSession::settle(100);
    auto* tool = dynamic_cast<NaTwistHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaDeformToolDlg* panel = tool->dialog();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->profileBox(), nullptr);
    EXPECT_EQ(panel->profileBox()->count(), 3);

    // A left drag to the right by a third of the view's smaller side twists by 120 degrees.
    const int side = std::min(view->width(), view->height());
    const QPoint from(view->width() / 2 - side / 6, view->height() / 2);
    const QPoint to = from + QPoint(side / 3, 0);
    NaAppSession::drag(view, Qt::LeftButton, from, to);
    const double expected = 360.0 * (side / 3) / side;
    EXPECT_DOUBLE_EQ(tool->amount(), expected);
    EXPECT_FLOAT_EQ(panel->values.amountField, static_cast<float>(expected));
    EXPECT_FALSE(tool->dragging());
    // A right drag far to the left stops the range at 0.
    NaAppSession::drag(view, Qt::RightButton, to, QPoint(2, to.y()));
    EXPECT_EQ(tool->range(), 0);
    EXPECT_EQ(panel->rangeEdit()->text(), QStringLiteral("0"));
    // Back to the whole length by typing, which also applies the dragged amount again... as a
    // repeat of the drag's step: Apply after a drag doubles it.
    type(panel, 1407, QStringLiteral("1"));
    click(panel, 1078);
    EXPECT_NEAR(tool->amount(), 2 * static_cast<float>(expected), 1e-4);
    const double amount = tool->amount();

    NaDeformFrame frame;
    ASSERT_TRUE(NaGlobalDeform::buildAxisFrame(frame, start, Na3DPoint(0, 0, 1)));
    NaDeformParameters twist;
    twist.amount = amount;
    const std::vector<Na3DPoint> twisted = pointsOf(cylinder);
    for (size_t i = 0; i < start.size(); ++i) {
        Na3DPoint e = start[i];
        NaGlobalDeform::twist(frame, twist, e);
        EXPECT_NEAR(twisted[i].x, e.x, 1e-9) << i;
        EXPECT_NEAR(twisted[i].y, e.y, 1e-9) << i;
        EXPECT_NEAR(twisted[i].z, e.z, 1e-9) << i;
    }
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("deform_twist.png"));

    // Escape in the panel ends the tool and files one step.
    panel->activateWindow();
    panel->amountEdit()->setFocus();
    QTest::keyClick(panel, Qt::Key_Escape);
    NaAppSession::settle(100);
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    EXPECT_EQ(stepName(doc), L"ねじる");
    session.undoByKeys();
    EXPECT_EQ(doc.GetHistoryPosition(), steps);
    expectSame(pointsOf(cylinder), start);
}

TEST_F(DeformSession, ParallelAxesAreRefusedAndAToolEndedUnusedFilesNothing) {
    doc.m_modified = false;

    // Shear with a centre axis along the reference: refused, the dialog stays; then cancelled.
    bool stayed = false;
    NaAppSession::onNextDialog([&](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("せん断"));
        const char* const reference[3] = {"0", "0", "2"}, * const centre[3] = {"0", "0", "-1"};
        typeFrame(dlg, reference, centre);
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
        stayed = dlg->isVisible();
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("ｷｬﾝｾﾙ")));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("せん断...")}));
    NaAppSession::settle(100);
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(session.messages.isEmpty());
    EXPECT_EQ(session.messages.back(), QStringLiteral("中心軸と基準軸には、平行でない方向を指定して下さい。"));
    EXPECT_EQ(manager->getMode(), 0) << "Cancel starts nothing";

    // Crush started and ended by its command again without a change: no step, not modified.
    NaAppSession::onNextDialog([](QDialog* dlg) {
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
    });
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("縮める/伸ばす...")}));
    NaAppSession::settle(100);
    ASSERT_EQ(manager->getMode(), 39);
    EXPECT_EQ(manager->lastStatusText(),
              L"左ドラッグ：図形を縮めたり伸ばしたりします。　右ドラッグ：変形する範囲を指定します。");
    auto* tool = dynamic_cast<NaCrushHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    // "0" with nothing applied, and a press whose capture is lost: the bracket closes once.
    click(tool->dialog(), 1621);
    tool->onLButtonDown(QPoint(10, 10), view);
    tool->onRButtonDown(QPoint(10, 10), view);
    EXPECT_TRUE(tool->dragging());
    tool->onCaptureChanged(view);
    EXPECT_FALSE(tool->dragging());
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("縮める/伸ばす...")}));
    NaAppSession::settle(100);
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_EQ(doc.GetHistoryPosition(), steps);
    EXPECT_FALSE(doc.m_modified);
}

namespace {

using NaSessionSteps::onView;

// Whether a nearly white pixel lies within 2 pixels of `at`.
bool whiteNear(const QImage& img, const QPoint& at) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (!img.rect().contains(p)) continue;
            const QColor c = img.pixelColor(p);
            if (c.red() > 230 && c.green() > 230 && c.blue() > 230) return true;
        }
    return false;
}

}  // namespace

TEST_F(DeformSession, LatticeFromTheMenuDeformsByDragAndTypedMoveAsOneStep) {
    const QImage before = NaAppSession::grab(view);

    // The counts dialog refuses 1 and 65, then takes 2 × 2 × 3.
    QStringList shown;
    NaAppSession::onNextDialog([&](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("枠の頂点数"));
        EXPECT_EQ(textOf(dlg, 1020), QStringLiteral("2"));
        type(dlg, 1024, QStringLiteral("1"));
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
        type(dlg, 1024, QStringLiteral("65"));
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
        shown = session.messages;
        EXPECT_TRUE(dlg->isVisible());
        type(dlg, 1024, QStringLiteral("3"));
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("枠変形...")}));
    NaAppSession::settle(200);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("制御点数は、1より大きな値を入れてください。"));
    EXPECT_EQ(shown[1], QStringLiteral("制御点数は、64以下の値を入れてください。"));
    ASSERT_EQ(manager->getMode(), 33);
    auto* tool = dynamic_cast<NaFFDHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaFFDSession& lattice = tool->session();
    ASSERT_EQ(lattice.latticeMarkers().size(), 12u);
    NaFFDDlg* panel = tool->dialog();
    ASSERT_TRUE(panel && panel->isVisible());
    EXPECT_FALSE(panel->moveInputEnabled()) << "nothing selected yet";
    EXPECT_EQ(manager->lastStatusText(),
              L"左：制御点を指定、または移動します。＋Shift：前の選択が解除されません。　右：選択を解"
              L"除します。");

    // The lattice is drawn: its top front edge, between vertices 8 and 9, shows white.
    const std::vector<Na3DPoint>& v = lattice.vertexPositions();
    const QImage withLattice = NaAppSession::grab(view);
    NaAppSession::saveArtifact(withLattice, QStringLiteral("deform_lattice.png"));
    EXPECT_TRUE(whiteNear(withLattice, onView(view, (v[8] + v[9]) * 0.5)));

    // Seen from the front, vertices 8 and 10 (the top left corners, front and back) overlap:
    // one click takes both, and a drag to the right moves them together.
    const QPoint corner = onView(view, v[8]);
    NaAppSession::drag(view, Qt::LeftButton, corner, corner + QPoint(40, 0));
    std::vector<unsigned> both = lattice.selection();
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, (std::vector<unsigned>{8, 10}));
    EXPECT_TRUE(panel->moveInputEnabled());
    const double dragged = v[8].x - (-5);
    EXPECT_GT(dragged, 1) << "the corner moved right";
    EXPECT_NEAR(v[10].x, v[8].x, 1e-9);
    EXPECT_NEAR(panel->moveEdit(0)->text().toDouble(), dragged, 1e-4);

    // A typed move: 5 along X from where the press found the corners.
    type(panel, 1170, QStringLiteral("5"));
    type(panel, 1171, QStringLiteral("0"));
    type(panel, 1172, QStringLiteral("0"));
    click(panel, 1333);
    NaAppSession::settle(100);
    EXPECT_NEAR(v[8].x, 0, 1e-9);
    EXPECT_NEAR(v[10].x, 0, 1e-9);
    std::vector<Na3DPoint> expected = start;
    ASSERT_TRUE(lattice.mapping().transferPoints(expected));
    const std::vector<Na3DPoint> deformed = pointsOf(cylinder);
    for (size_t i = 0; i < start.size(); ++i) {
        EXPECT_NEAR(deformed[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(deformed[i].z, expected[i].z, 1e-9) << i;
    }
    const QImage after = NaAppSession::grab(view);
    NaAppSession::saveArtifact(after, QStringLiteral("deform_lattice_moved.png"));
    EXPECT_GT(differingPixels(withLattice, after), 200);

    // A right-button rectangle around the moved corners deselects them: the move fields go.
    const QPoint moved = onView(view, v[8]);
    NaAppSession::drag(view, Qt::RightButton, moved - QPoint(15, 15), moved + QPoint(15, 15));
    EXPECT_TRUE(lattice.selection().empty());
    EXPECT_FALSE(panel->moveInputEnabled());

    click(panel, 1320);
    NaAppSession::settle(100);
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    EXPECT_EQ(stepName(doc), L"枠変形");
    std::vector<int> picked;
    EXPECT_FALSE(view->pickVertexObjects(picked, corner.x(), corner.y(), 12, 12, true))
        << "the lattice's markers are gone";
    session.undoByKeys();
    EXPECT_EQ(doc.GetHistoryPosition(), steps);
    expectSame(pointsOf(cylinder), start);
    EXPECT_LT(differingPixels(before, NaAppSession::grab(view)),
              before.width() * before.height() / 1000);
}

TEST_F(DeformSession, TaperProfileAppliesAtOnceAndIsRememberedByTheCloseBox) {
    // The profile is remembered while the program runs: this test starts from the first.
    NaDeformToolDlg::rememberedProfile(NaDeformKind::Taper) = 0;
    auto startTaper = [this] {
        NaAppSession::onNextDialog([](QDialog* dlg) {
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("先細り"));
            EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
        });
        EXPECT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("先細り...")}));
        NaAppSession::settle(100);
        auto* tool = dynamic_cast<NaTaperHandler*>(manager->currentHandler());
        EXPECT_NE(tool, nullptr);
        return tool;
    };
    NaTaperHandler* tool = startTaper();
    ASSERT_NE(tool, nullptr);
    NaDeformToolDlg* panel = tool->dialog();
    ASSERT_EQ(panel->profileBox()->count(), 4);
    EXPECT_EQ(panel->profileBox()->currentIndex(), 0);
    type(panel, 1379, QStringLiteral("0.5"));
    type(panel, 1407, QStringLiteral("1.5"));
    click(panel, 1078);
    EXPECT_EQ(panel->rangeEdit()->text(), QStringLiteral("1")) << "the range stops at 1";

    // Two steps down the profile list: "2次関数（凹）", applied at once.
    panel->profileBox()->setFocus();
    QTest::keyClick(panel->profileBox(), Qt::Key_Down);
    QTest::keyClick(panel->profileBox(), Qt::Key_Down);
    NaAppSession::settle();
    EXPECT_EQ(panel->profileBox()->currentIndex(), 2);
    NaDeformFrame frame;
    ASSERT_TRUE(NaGlobalDeform::buildAxisFrame(frame, start, Na3DPoint(0, 0, 1)));
    NaDeformParameters taper;
    taper.amount = 0.5;
    taper.profile = 2;
    const std::vector<Na3DPoint> now = pointsOf(cylinder);
    for (size_t i = 0; i < start.size(); ++i) {
        Na3DPoint e = start[i];
        NaGlobalDeform::taper(frame, taper, e);
        EXPECT_NEAR(now[i].x, e.x, 1e-9) << i;
        EXPECT_NEAR(now[i].y, e.y, 1e-9) << i;
    }

    // The close box ends the tool, files the step and remembers the profile ...
    panel->close();
    NaAppSession::settle(100);
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1);
    EXPECT_EQ(stepName(doc), L"先細り");
    tool = startTaper();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->dialog()->profileBox()->currentIndex(), 2);
    // ... "閉じる" does not.
    tool->dialog()->profileBox()->setFocus();
    QTest::keyClick(tool->dialog()->profileBox(), Qt::Key_Up);
    click(tool->dialog(), 2);
    NaAppSession::settle(100);
    tool = startTaper();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->dialog()->profileBox()->currentIndex(), 2);
    click(tool->dialog(), 2);
}

TEST_F(DeformSession, CursorAndViewButtonsFillTheStartDialogsAndStartTheTools) {
    // Dialog 291 with an unturned 3D cursor: the centre axis is its X axis, the reference its
    // Z axis, and the dialog closes as with OK.
    NaAppSession::onNextDialog([](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("つまむ"));
        click(dlg, 1372);
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("つまむ...")}));
    NaAppSession::settle(100);
    EXPECT_EQ(manager->getMode(), 40);
    EXPECT_EQ(NaTwoCoordWParamDlg::remembered().centreAxis, Na3DPoint(1, 0, 0));
    EXPECT_EQ(NaTwoCoordWParamDlg::remembered().reference, Na3DPoint(0, 0, 1));
    ASSERT_NE(dynamic_cast<NaPinchHandler*>(manager->currentHandler()), nullptr);
    click(dynamic_cast<NaPinchHandler*>(manager->currentHandler())->dialog(), 2);
    NaAppSession::settle(100);

    // Dialog 290 from the front view: the screen's up direction is +Z.
    NaOneCoordWParamDlg::remembered() = Na3DPoint(1, 0, 0);
    NaAppSession::onNextDialog([](QDialog* dlg) { click(dlg, 1409); });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("絞る...")}));
    NaAppSession::settle(100);
    EXPECT_EQ(manager->getMode(), 37);
    EXPECT_EQ(NaOneCoordWParamDlg::remembered(), Na3DPoint(0, 0, 1));
    auto* wring = dynamic_cast<NaWringHandler*>(manager->currentHandler());
    ASSERT_NE(wring, nullptr);
    // Its frame runs along the cylinder: the axis frame's length is the cylinder's height.
    EXPECT_NEAR(wring->frame().length, 40, 1e-9);
    click(wring->dialog(), 2);
    NaAppSession::settle(100);

    // Dialog 210: the cursor's tilt (none) and the counts as they stand start the lattice.
    NaAppSession::onNextDialog([](QDialog* dlg) {
        type(dlg, 1181, QStringLiteral("30"));
        click(dlg, 1372);
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("枠変形...")}));
    NaAppSession::settle(100);
    EXPECT_EQ(manager->getMode(), 33);
    auto* lattice = dynamic_cast<NaFFDHandler*>(manager->currentHandler());
    ASSERT_NE(lattice, nullptr);
    // Untilted: the lattice's first edge runs along +X.
    const std::vector<Na3DPoint>& v = lattice->session().vertexPositions();
    EXPECT_NEAR(v[1].y - v[0].y, 0, 1e-9);
    EXPECT_NEAR(v[1].z - v[0].z, 0, 1e-9);
    // The animation time changing ends the tool; nothing moved, nothing is filed.
    lattice->onAnimationTimeChanging();
    NaAppSession::settle(100);
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_EQ(doc.GetHistoryPosition(), steps);
}

// The animated bend from the アニメーション menu on the cylinder bound to an animated translation
// joint, at a time set with the key-frame window's slider: the start dialog is titled as the
// animated form, the step keeps the plain name, and the bend is written into the move paths so
// that the slider's time 0 shows the cylinder straight where the joint alone puts it and the time
// of the bend shows it bent again. Ctrl+Z takes the bend and its paths back.
TEST_F(DeformSession, AnimatedBendFollowsItsPathsThroughTheKeyFrameWindow) {
    Na3DViewFigureGroup* joint = addAnimatedJoint(session, 1, {cylinder}, 0, 30);
    NaFullAnimationDlg* window = openKeyFrameWindow(session);
    ASSERT_NE(window, nullptr);
    pageUpTo(window, doc, 0.3f);
    const float t = doc.m_animationTime;
    ASSERT_GT(t, 0.25f);
    ASSERT_LT(t, 0.8f);
    std::vector<Na3DPoint> shifted = pointsOf(cylinder);
    ASSERT_EQ(shifted.size(), start.size());
    for (size_t i = 0; i < start.size(); ++i)
        EXPECT_NEAR(shifted[i].x, start[i].x + 30 * t, 1e-5) << i;
    const int beforeTool = doc.GetHistoryPosition();

    NaAppSession::onNextDialog([](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("曲げる（アニメーション）"));
        const char* const reference[3] = {"0", "0", "1"}, * const centre[3] = {"0", "1", "0"};
        typeFrame(dlg, reference, centre);
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("アニメーション"), QStringLiteral("曲げる（アニメーション）...")}));
    NaAppSession::settle(100);
    ASSERT_EQ(manager->getMode(), 77);
    auto* tool = dynamic_cast<NaBendHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->animated());
    type(tool->dialog(), 1010, QStringLiteral("90"));
    type(tool->dialog(), 1407, QStringLiteral("1"));
    click(tool->dialog(), 1078);
    click(tool->dialog(), 2);
    NaAppSession::settle(100);
    EXPECT_EQ(manager->getMode(), 0);
    ASSERT_EQ(doc.GetHistoryPosition(), beforeTool + 1);
    EXPECT_EQ(stepName(doc), L"曲げる");
    EXPECT_TRUE(joint->hasMovePaths());

    NaDeformFrame frame;
    ASSERT_TRUE(NaGlobalDeform::buildCentredFrame(frame, shifted, Na3DPoint(0, 1, 0),
                                                  Na3DPoint(0, 0, 1)));
    NaDeformParameters bend;
    bend.amount = 90;
    bend.range = 1;
    const std::vector<Na3DPoint> bent = pointsOf(cylinder);
    for (size_t i = 0; i < start.size(); ++i) {
        Na3DPoint e = shifted[i];
        NaGlobalDeform::bend(frame, bend, e);
        EXPECT_NEAR(bent[i].x, e.x, 1e-9) << i;
        EXPECT_NEAR(bent[i].z, e.z, 1e-9) << i;
    }
    const QImage bentImage = NaAppSession::grab(view);
    NaAppSession::saveArtifact(bentImage, QStringLiteral("deform_animated_bend.png"));

    // The time 0: straight, where the joint alone puts it.
    slideByKey(window, Qt::Key_Home);
    EXPECT_EQ(doc.m_animationTime, 0.0f);
    const std::vector<Na3DPoint> atZero = pointsOf(cylinder);
    for (size_t i = 0; i < start.size(); ++i) {
        EXPECT_NEAR(atZero[i].x, start[i].x, 1e-5) << i;
        EXPECT_NEAR(atZero[i].z, start[i].z, 1e-9) << i;
    }
    const QImage straight = NaAppSession::grab(view);
    NaAppSession::saveArtifact(straight, QStringLiteral("deform_animated_time0.png"));
    EXPECT_GT(differingPixels(bentImage, straight), 200);

    // Back at the bend's time: bent again.
    pageUpTo(window, doc, t);
    ASSERT_EQ(doc.m_animationTime, t);
    const std::vector<Na3DPoint> again = pointsOf(cylinder);
    for (size_t i = 0; i < start.size(); ++i) {
        EXPECT_NEAR(again[i].x, bent[i].x, 1e-6) << i;
        EXPECT_NEAR(again[i].z, bent[i].z, 1e-6) << i;
    }
    EXPECT_LT(differingPixels(bentImage, NaAppSession::grab(view)),
              bentImage.width() * bentImage.height() / 1000);

    // Ctrl+Z back to before the tool: straight at this time, no paths.
    for (int k = 0; k < 10 && doc.GetHistoryPosition() > beforeTool; ++k) session.undoByKeys();
    ASSERT_EQ(doc.GetHistoryPosition(), beforeTool);
    EXPECT_FALSE(joint->hasMovePaths());
    const std::vector<Na3DPoint> undone = pointsOf(cylinder);
    for (size_t i = 0; i < start.size(); ++i) {
        EXPECT_NEAR(undone[i].x, shifted[i].x, 1e-9) << i;
        EXPECT_NEAR(undone[i].z, shifted[i].z, 1e-9) << i;
    }
}

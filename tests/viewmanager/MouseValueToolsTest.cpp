// The tools that set the axis, the point and the direction of the constrained mouse moves.
#include <QLineEdit>

#include "view/Na3DCursorDObject.h"
#include "viewmanager/NaMarkerDrawObject.h"
#include "viewmanager/NaMouseValueTools.h"
#include "viewmanager/VmViewFixture.h"

namespace {

// Starts the axis, point or direction tool by its command, feeds it with clicks or with numbers
// typed in its dialog, and checks what arrives in the main view's moveAxis, movePivot or
// moveDirection. The value is stored when the tool ends by OK, by a second start or by the start
// of another tool; Cancel leaves the old one. Expected points come from planePoint, which converts
// the clicked pixel through the same view, so the view must not change between the click and the
// comparison. Refusals are collected in messages through the manager's own hook.
class MouseValueToolsTest : public VmViewFixture {
protected:
    void SetUp() override {
        VmViewFixture::SetUp();
        main->setTopView();  // clicks land on the XY drawing plane
        settle();
        manager->messageHook = [this](const std::wstring& m) { messages.push_back(m); };
    }
    // The drawing-plane point under a window point.
    Na3DPoint planePoint(const QPoint& p) {
        // Only q is handed back; n, f and e are further outputs of the call that these tests do
        // not use.
        Na3DPoint q, n;
        int f, e;
        EXPECT_TRUE(main->Get3DPointByMouse(q, n, f, e, p.x(), p.y()));
        return q;
    }
    void setEdits(NaCoordEditsDlg* d, int row, double x, double y, double z) {
        // QString::number writes six significant digits by default, so longer values would not
        // reach the edits exactly.
        d->edits[row][0]->setText(QString::number(x));
        d->edits[row][1]->setText(QString::number(y));
        d->edits[row][2]->setText(QString::number(z));
    }
    std::vector<std::wstring> messages;
};

TEST_F(MouseValueToolsTest, AxisToolTakesTwoClicksAndRightClickReleasesTheFirst) {
    ASSERT_TRUE(manager->onCommand(32926));
    auto* tool = dynamic_cast<NaI3DVByMouseAPivotHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    const QPoint a(50, 50), b(120, 60), c(200, 150);
    click(Qt::LeftButton, a);
    // The first click has been taken, so the tool is now waiting for the second point.
    EXPECT_FALSE(tool->expectsFirstPoint());
    QTest::mousePress(main, Qt::RightButton, Qt::NoModifier, a);
    QTest::mouseRelease(main, Qt::RightButton, Qt::NoModifier, a);
    EXPECT_TRUE(tool->expectsFirstPoint());
    // If the right click had not released a, this click would count as the second point. The
    // marker must run from b to c.
    click(Qt::LeftButton, b);
    click(Qt::LeftButton, c);
    const Na3DPoint pb = planePoint(b), pc = planePoint(c);
    ASSERT_EQ(manager->markerCount(), 1u);
    EXPECT_LT((manager->marker(0)->points[0] - pb).length(), 1e-3);
    EXPECT_LT((manager->marker(0)->points[1] - pc).length(), 1e-3);
    ASSERT_TRUE(manager->onCommand(32926));  // the second start ends it and stores the axis
    EXPECT_LT((main->moveAxis.getPoint0() - pb).length(), 1e-3);
    EXPECT_LT((main->moveAxis.getPoint1() - pc).length(), 1e-3);
    // The marker is shown only while the tool runs and has to be gone once the axis is stored.
    EXPECT_EQ(manager->markerCount(), 0u);
}

TEST_F(MouseValueToolsTest, AxisOkRefusesEqualPointsAndCancelDiscards) {
    const Na3DSegment before = main->moveAxis;
    ASSERT_TRUE(manager->onCommand(32926));
    auto* tool = dynamic_cast<NaI3DVByMouseAPivotHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    // Both rows get the point (1, 2, 3), which gives an axis without length. OK must refuse it
    // with one message and leave the tool running in mode 53.
    setEdits(tool->dialog(), 0, 1, 2, 3);
    setEdits(tool->dialog(), 1, 1, 2, 3);
    tool->dialog()->accept();
    EXPECT_EQ(messages, std::vector<std::wstring>{L"第１点と第２点には違う点を指定して下さい。"});
    EXPECT_EQ(manager->getMode(), 53);
    tool->dialog()->reject();
    EXPECT_EQ(manager->getMode(), 0);
    // Compared exactly, without a tolerance, because Cancel must not touch the stored axis.
    EXPECT_EQ(main->moveAxis.getPoint0(), before.getPoint0());
    EXPECT_EQ(main->moveAxis.getPoint1(), before.getPoint1());
}

TEST_F(MouseValueToolsTest, PointToolStoresOnOkAndDiscardsOnCancel) {
    const Na3DPoint before = main->movePivot;
    ASSERT_TRUE(manager->onCommand(32927));
    click(Qt::LeftButton, QPoint(80, 90));
    auto* tool = dynamic_cast<NaI3DVByMouseAPointHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    // The clicked point is in the tool by now, so Cancel has something to throw away.
    tool->dialog()->reject();
    EXPECT_EQ(main->movePivot, before);
    ASSERT_TRUE(manager->onCommand(32927));
    click(Qt::LeftButton, QPoint(80, 90));
    // Starting another tool ends this one with the value it shows.
    ASSERT_TRUE(manager->onCommand(32789));
    EXPECT_LT((main->movePivot - planePoint(QPoint(80, 90))).length(), 1e-3);
}

TEST_F(MouseValueToolsTest, DirectionToolRefusesAZeroDirection) {
    const Na3DPoint before = main->moveDirection;
    ASSERT_TRUE(manager->onCommand(32928));
    auto* tool = dynamic_cast<NaI3DVByMouseIndicateHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    setEdits(tool->dialog(), 0, 0, 0, 0);
    // A zero vector has no direction: OK gives one message, and mode 55 shows that the tool goes
    // on.
    tool->dialog()->accept();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(manager->getMode(), 55);
    // Two clicks give the direction from the first point to the second.
    click(Qt::LeftButton, QPoint(50, 100));
    click(Qt::LeftButton, QPoint(150, 100));
    // The same tool and dialog are still in use after the refusal, and this time OK ends them.
    tool->dialog()->accept();
    EXPECT_EQ(manager->getMode(), 0);
    // The stored direction is the plain difference of the two points and is not brought to length
    // 1.
    const Na3DPoint d = planePoint(QPoint(150, 100)) - planePoint(QPoint(50, 100));
    EXPECT_LT((main->moveDirection - d).length(), 1e-3);
    EXPECT_NE(main->moveDirection, before);
}

TEST_F(MouseValueToolsTest, CursorAxisButtonTakesTheCursorsZAxis) {
    // A turn by 90 degrees lays the cursor's Z axis along the Y axis. The check below accepts
    // either sign, so only abs(y) = 1 and z = 0 matter.
    manager->get3DCursor()->setAnglesDeg(90, 0, 0);
    ASSERT_TRUE(manager->onCommand(32928));
    auto* tool = dynamic_cast<NaI3DVByMouseIndicateHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    tool->takeCursorAxis();
    // Read back from the edits: the tool has not ended, so nothing is stored in the view yet.
    const Na3DPoint d = tool->dialog()->getRow(0, true);
    EXPECT_NEAR(std::fabs(d.y), 1.0, 1e-6);
    EXPECT_NEAR(d.z, 0.0, 1e-6);
}

}  // namespace

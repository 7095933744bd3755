// View layouts, the splitter and the main view, with real views in a shown window.
#include "viewmanager/VmViewFixture.h"

namespace {

using LayoutTest = VmViewFixture;

// Switches layouts, hits and drags the dividers with mouse events, and compares pane rectangles,
// view geometry, focus and split ratios with exact values. The numbers hold for a client area of
// 400 x 300, where ratios of one half put the dividers at 200 and 150. ltrb builds the expected
// rectangles with exclusive right and bottom edges: QRect's corner constructor includes its second
// point, so ltrb(0, 0, 198, 300) ends at x = 197 and is 198 wide. Which divider a point hits
// depends on the layout, so each splitter test sets one first.
QRect ltrb(int l, int t, int r, int b) {
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

TEST_F(LayoutTest, PaneRectanglesAndMainViewPerLayout) {
    // 400 x 300 client area, dividers at 200 and 150.
    struct Case {
        int layout;
        int pane;
        QRect rect;
        int mainView;
    };
    // A pane stops 2 pixels short of a divider and the next begins 2 pixels past it: around 200
    // the left pane ends before 198 and the right one starts at 202.
    const Case cases[] = {
        {1, 1, ltrb(0, 0, 400, 300), 1},     {2, 0, ltrb(0, 0, 400, 148), 0},
        {2, 2, ltrb(0, 152, 400, 300), 0},   {3, 0, ltrb(0, 0, 198, 300), 1},
        {3, 1, ltrb(202, 0, 400, 300), 1},   {4, 0, ltrb(0, 0, 198, 148), 1},
        {4, 1, ltrb(202, 0, 400, 148), 1},   {4, 2, ltrb(0, 152, 198, 300), 1},
        {4, 3, ltrb(202, 152, 400, 300), 1},
    };
    for (const Case& c : cases) {
        manager->setLayout(c.layout);
        EXPECT_EQ(manager->getPaneRect(c.pane), c.rect) << c.layout << "/" << c.pane;
        EXPECT_EQ(manager->getMainView(), manager->getView(c.mainView)) << c.layout;
        // The computed rectangle is not enough: the view widget itself must have been moved there.
        EXPECT_EQ(manager->getView(c.pane)->geometry(), c.rect);
        EXPECT_TRUE(manager->getView(c.pane)->isVisible());
    }
    // The last case left layout 4 with its four views shown, so views 1 and 3 really have to be
    // hidden here.
    manager->setLayout(2);
    EXPECT_FALSE(manager->getView(1)->isVisible());
    EXPECT_FALSE(manager->getView(3)->isVisible());
}

TEST_F(LayoutTest, InvalidLayoutIsRefused) {
    manager->setLayout(4);
    for (int bad : {0, 5, -1, 100}) {
        manager->setLayout(bad);
        EXPECT_EQ(manager->getLayout(), 4);
    }
}

TEST_F(LayoutTest, ToggleSwitchesOneAndFourViewsAndFocusesViewOne) {
    // View 3 gets the focus first, so that the move of the focus to view 1 can be seen.
    manager->setFocusedView(manager->getView(3));
    manager->onToggleLayout();
    EXPECT_EQ(manager->getLayout(), 4);
    EXPECT_EQ(manager->getFocusedView(), manager->getView(1));
    manager->onToggleLayout();
    EXPECT_EQ(manager->getLayout(), 1);
    EXPECT_EQ(manager->getFocusedView(), manager->getView(1));
    EXPECT_EQ(manager->getMainView(), manager->getView(1));
}

TEST_F(LayoutTest, SplitterHitTestToleratesOnePixel) {
    manager->setLayout(4);
    // 1 is the vertical divider, 2 the horizontal one, 3 both at once and 0 none. (201, 149) is
    // one pixel from each divider and gives 3; (202, 50) is two away and gives 0.
    const std::pair<QPoint, int> cases[] = {
        {{200, 50}, 1}, {{201, 50}, 1}, {{199, 50}, 1},  {{202, 50}, 0},
        {{50, 151}, 2}, {{50, 152}, 0}, {{200, 150}, 3}, {{201, 149}, 3},
    };
    for (const auto& [p, expected] : cases)
        EXPECT_EQ(manager->hitTestSplitter(p), expected) << p.x() << "," << p.y();
    manager->setLayout(1);
    EXPECT_EQ(manager->hitTestSplitter(QPoint(200, 150)), 0);
    manager->setLayout(3);
    EXPECT_EQ(manager->hitTestSplitter(QPoint(200, 150)), 1);
}

TEST_F(LayoutTest, DraggingTheCrossingMovesBothDividersClampedToTheEdges) {
    manager->setLayout(4);
    QTest::mousePress(manager, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    // The event is built by hand so that it carries the left button as held during the move.
    QMouseEvent move(QEvent::MouseMove, QPoint(500, -20), manager->mapToGlobal(QPoint(500, -20)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(manager, &move);
    QTest::mouseRelease(manager, Qt::LeftButton, Qt::NoModifier, QPoint(500, -20));
    // Released beyond the client edges: 3 pixels from the far edge, 4 from the near edge.
    EXPECT_FLOAT_EQ(manager->splitRatio(1), 397.0f / 400.0f);
    EXPECT_FLOAT_EQ(manager->splitRatio(3), 4.0f / 300.0f);
    // The right pane starts 2 pixels past the divider, at 397 + 2 = 399, so one pixel of width is
    // left at the clamp.
    EXPECT_EQ(manager->getView(1)->geometry().left(), 399);
    // The layout-3 divider keeps its own ratio.
    EXPECT_FLOAT_EQ(manager->splitRatio(0), 0.5f);
    // A double click on the crossing centres both again.
    QTest::mouseDClick(manager, Qt::LeftButton, Qt::NoModifier, QPoint(397, 4));
    EXPECT_FLOAT_EQ(manager->splitRatio(1), 0.5f);
    EXPECT_FLOAT_EQ(manager->splitRatio(3), 0.5f);
}

TEST_F(LayoutTest, ResizingKeepsTheRatios) {
    manager->setLayout(3);
    QTest::mousePress(manager, Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));
    // No move is sent: the release position alone places the divider, and 100 / 400 gives 0.25.
    QTest::mouseRelease(manager, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
    EXPECT_FLOAT_EQ(manager->splitRatio(0), 0.25f);
    manager->resize(800, 300);
    // The ratio of 0.25 puts the divider at 200 of 800 pixels, so the pane ends before 198.
    EXPECT_EQ(manager->getPaneRect(0), ltrb(0, 0, 198, 300));
    EXPECT_EQ(manager->getView(0)->geometry(), ltrb(0, 0, 198, 300));
}

}  // namespace

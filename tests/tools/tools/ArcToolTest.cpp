// The arc-and-circle tool: arcs through three points or about a centre, the circle and
// complement buttons, the polyline output's segment counts, the refusals, and the one step the
// tool's end adds.
#include <gtest/gtest.h>

#include <QRadioButton>

#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "foundation/NaConstants.h"
#include "mesh/NaPolyLine.h"
#include "tools/ToolSupport.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/ToolsTestSupport.h"
#include "tools/add/NaAddArcHandler.h"
#include "tools/add/NaArcTool.h"
#include "tools/add/ui/NaAddArcDlg.h"

using namespace tools_test;

TEST(ArcTool, ThreePointsGiveCentreRadiusNormalAndEndAngle) {
    CTalvixDoc doc;
    struct Case {
        Na3DPoint p[3];
        Na3DPoint centre, normal;
        double end;
    };
    const Case cases[] = {
        {{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {1, 0, 0}, {0, 0, -1}, 180},
        // An acute angle at the middle point: the arc through it is the longer way round.
        {{{1, 0, 0}, {0, 1, 0}, {0, -1, 0}}, {0, 0, 0}, {0, 0, 1}, 270},
    };
    for (const Case& c : cases) {
        NaArcToolState s;
        for (const Na3DPoint& p : c.p) EXPECT_TRUE(s.addPoint(p, doc));
        EXPECT_TRUE(s.accepted);
        EXPECT_TRUE(near({s.centre[0], s.centre[1], s.centre[2]}, c.centre, 1e-6));
        EXPECT_NEAR(s.radius, 1, 1e-6);
        EXPECT_TRUE(near(s.normal, c.normal, 1e-9));
        EXPECT_NEAR(s.endAngle, c.end, 1e-4);
        // The arc starts at the first point and ends at the third.
        const Na3DArc arc = s.arc(doc);
        EXPECT_TRUE(near(arc.getCenter() + arc.getStartVector(), c.p[0], 1e-6));
    }
    // Collinear points are refused.
    NaArcToolState line;
    line.addPoint({0, 0, 0}, doc);
    line.addPoint({1, 0, 0}, doc);
    EXPECT_FALSE(line.addPoint({2, 0, 0}, doc));
    EXPECT_EQ(line.pointCount, 0);
    EXPECT_FALSE(line.accepted);
}

TEST(ArcTool, CentreModeRefusesAThirdPointOnTheLineAndKeepsTheNormal) {
    CTalvixDoc doc;
    NaArcToolState s;
    s.mode = 1;
    s.addPoint({0, 0, 0}, doc);
    s.addPoint({2, 0, 0}, doc);
    EXPECT_TRUE(s.addPoint({0, 3, 0}, doc));
    EXPECT_NEAR(s.radius, 2, 1e-9);
    EXPECT_NEAR(s.endAngle, 90, 1e-5);
    EXPECT_TRUE(near(s.normal, {0, 0, 1}));
    s.addPoint({0, 0, 0}, doc);
    s.addPoint({0, 0, 2}, doc);
    EXPECT_FALSE(s.addPoint({0, 0, -5}, doc));
    EXPECT_TRUE(near(s.normal, {0, 0, 1}));
    // A second point on the centre is refused.
    NaArcToolState again;
    again.mode = 1;
    again.addPoint({1, 1, 1}, doc);
    EXPECT_FALSE(again.addPoint({1, 1, 1}, doc));
}

TEST(ArcTool, CircleComplementAndPolylineSegmentCounts) {
    CTalvixDoc doc;
    NaArcToolState s;
    s.radius = 1;
    s.divisions = 1;
    s.fullCircle();
    EXPECT_EQ(s.polylineSegments(doc).size(), 3u);
    s.endAngle = 180;
    EXPECT_EQ(s.polylineSegments(doc).size(), 2u);
    s.startAngle = 30, s.endAngle = 120;
    s.complement();
    EXPECT_FLOAT_EQ(s.endAngle, -240);
    s.endAngle = 500;
    EXPECT_DOUBLE_EQ(s.clampedSweep(), 360);
    EXPECT_FLOAT_EQ(s.endAngle, 390);
}

TEST(ArcTool, UntouchedFieldsAreRefusedAndAPickedArcIsAddedWhenTheToolEnds) {
    NaAddArcDlg::remembered() = {};
    MessageCatcher messages;
    ToolFixture f;
    ASSERT_TRUE(f.manager.startTool(24));
    NaAddArcDlg* dlg = f.handler<NaAddArcHandler>()->dialog();
    click(dlg, 1);
    EXPECT_EQ(messages.texts,
              QStringList{QStringLiteral("半径は、０より大きな値を指定して下さい。")});
    EXPECT_EQ(f.manager.getMode(), 24);

    // Three picks, then the polyline output and the command again.
    dlg->addArcPoint({0, 0, 0});
    dlg->addArcPoint({1, 1, 0});
    dlg->addArcPoint({2, 0, 0});
    child<QRadioButton>(dlg, 1816)->click();
    EXPECT_EQ(f.handler<NaAddArcHandler>()->previewPolyLine()->polyline().getSegmentCount(), 10);
    EXPECT_TRUE(f.manager.startTool(24));
    ASSERT_EQ(f.doc.m_figures.size(), 1u);
    auto* line = dynamic_cast<Na3DViewPolyLine*>(f.doc.m_figures[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->polyline().getSegmentCount(), 10);
    EXPECT_EQ(f.lastStepName(), L"円/円弧の追加");

    // The output is remembered; an arc figure by typed fields and OK.
    ASSERT_TRUE(f.manager.startTool(24));
    dlg = f.handler<NaAddArcHandler>()->dialog();
    EXPECT_TRUE(child<QRadioButton>(dlg, 1816)->isChecked());
    child<QRadioButton>(dlg, 1767)->click();
    type(dlg, 1140, QStringLiteral("5"));
    type(dlg, 1143, QStringLiteral("2"));
    click(dlg, 1817);  // 円
    click(dlg, 1);
    ASSERT_EQ(f.doc.m_figures.size(), 2u);
    auto* arc = dynamic_cast<Na3DViewArc*>(f.doc.m_figures[1]);
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(arc->arc().isFullCircle());
    EXPECT_TRUE(near(arc->arc().getCenter(), {5, 0, 0}));
    EXPECT_NEAR(arc->arc().getRadius(), 2, 1e-9);

    // Cancel adds nothing.
    ASSERT_TRUE(f.manager.startTool(24));
    dlg = f.handler<NaAddArcHandler>()->dialog();
    dlg->addArcPoint({0, 0, 0});
    dlg->addArcPoint({1, 1, 0});
    dlg->addArcPoint({2, 0, 0});
    click(dlg, 2);
    EXPECT_EQ(f.doc.m_figures.size(), 2u);
}

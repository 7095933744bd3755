// The add-polyline tool on its dialog: typed points, "前へ", closing, OK, Cancel and the other
// ends of the tool, the history while it runs, the remembered settings, and a typed radius that
// a new point must not lose.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "figures/basic/Na3DViewPolyLine.h"
#include "mesh/NaPolyLine.h"
#include "tools/ToolSupport.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/ToolsTestSupport.h"
#include "tools/add/NaAddPolyLineHandler.h"
#include "tools/add/ui/NaAddPolyLineDlg.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace poly_line_tool_test_file {

using namespace tools_test;

namespace {

class PolyLineTool : public ::testing::Test, public ToolFixture {
protected:
    void SetUp() override { NaAddPolyLineDlg::remembered() = {}; }
    NaAddPolyLineDlg* start() {
        EXPECT_TRUE(manager.startTool(21));
        auto* h = handler<NaAddPolyLineHandler>();
        return h ? h->dialog() : nullptr;
    }
    void typePoint(NaAddPolyLineDlg* dlg, double x, double y, double z) {
        type(dlg, 1020, QString::number(x));
        type(dlg, 1022, QString::number(y));
        type(dlg, 1024, QString::number(z));
        click(dlg, 1067);
    }
    Na3DViewPolyLine* last() {
        return doc.m_figures.empty() ? nullptr
                                     : dynamic_cast<Na3DViewPolyLine*>(doc.m_figures.back());
    }
    MessageCatcher messages;
};

std::vector<Na3DSegment> segmentsOf(Na3DViewPolyLine* f) {
    std::vector<Na3DSegment> s;
    std::vector<char> v;
    f->polyline().getSegments(s, v);
    return s;
}

}  // namespace

TEST_F(PolyLineTool, ClosedPolylineByTypedPointsIsOneStepWithTheHistoryOffMeanwhile) {
    NaAddPolyLineDlg* dlg = start();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(manager.getMode(), 21);
    EXPECT_FALSE(doc.m_historyEnabled);
    child<QCheckBox>(dlg, 1139)->click();
    typePoint(dlg, 0, 0, 0);
    typePoint(dlg, 4, 0, 0);
    typePoint(dlg, 4, 3, 0);
    click(dlg, 1);
    EXPECT_EQ(manager.getMode(), 0);
    EXPECT_TRUE(doc.m_historyEnabled);
    EXPECT_EQ(manager.markerCount(), 0u);
    ASSERT_EQ(doc.m_figures.size(), 1u);
    const auto s = segmentsOf(last());
    ASSERT_EQ(s.size(), 3u);
    EXPECT_TRUE(near(s[2].getPoint0(), {4, 3, 0}) && near(s[2].getPoint1(), {0, 0, 0}));
    EXPECT_TRUE(last()->polyline().isClosed());
    EXPECT_FALSE(last()->isSelected());
    EXPECT_EQ(doc.m_history.size(), 1u);
    EXPECT_EQ(lastStepName(), L"ポリラインの追加");
    doc.OnUndo();
    EXPECT_TRUE(doc.m_figures.empty());
}

TEST_F(PolyLineTool, EveryEndButCancelCommits) {
    // The command again, with the closed flag: the same three segments as OK gives.
    NaAddPolyLineDlg* dlg = start();
    child<QCheckBox>(dlg, 1139)->click();
    typePoint(dlg, 0, 0, 0);
    typePoint(dlg, 1, 0, 0);
    typePoint(dlg, 1, 1, 0);
    EXPECT_TRUE(manager.startTool(21));  // toggles the tool off
    EXPECT_EQ(manager.getMode(), 0);
    ASSERT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(segmentsOf(last()).size(), 3u);

    // Another tool taking over: committed too.
    dlg = start();
    child<QCheckBox>(dlg, 1139)->setChecked(false);
    typePoint(dlg, 0, 0, 5);
    typePoint(dlg, 2, 0, 5);
    manager.setMode(0);
    ASSERT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(segmentsOf(last()).size(), 1u);

    // Cancel adds nothing; OK with one point adds nothing.
    dlg = start();
    typePoint(dlg, 0, 0, 0);
    typePoint(dlg, 9, 0, 0);
    click(dlg, 2);
    dlg = start();
    typePoint(dlg, 0, 0, 0);
    click(dlg, 1);
    EXPECT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(doc.m_history.size(), 2u);
}

TEST_F(PolyLineTool, PreviousShowsTheRemovedPointWhichOkDoesNotAddAgain) {
    NaAddPolyLineDlg* dlg = start();
    typePoint(dlg, 0, 0, 0);
    typePoint(dlg, 5, 0, 0);
    typePoint(dlg, 5, 5, 0);
    click(dlg, 1068);
    EXPECT_EQ(textOf(dlg, 1020), QStringLiteral("5"));
    EXPECT_EQ(textOf(dlg, 1022), QStringLiteral("5"));
    click(dlg, 1);
    ASSERT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(segmentsOf(last()).size(), 1u);
}

TEST_F(PolyLineTool, TypedRadiusSurvivesTheNextPointAndSettingsAreRememberedButNotTheMaterial) {
    doc.GetMaterialByColor(0x0000FF, true, false);
    NaAddPolyLineDlg* dlg = start();
    dlg->setMaterial(doc.m_materials.back());
    typePoint(dlg, 0, 0, 0);
    type(dlg, 1669, QStringLiteral("2.5"));
    dlg->addPoint(Na3DPoint(3, 0, 0));  // a click refreshes the fields
    EXPECT_EQ(textOf(dlg, 1669), QStringLiteral("2.5"));
    dlg->toggleCollapsed();
    click(dlg, 1);
    ASSERT_EQ(doc.m_figures.size(), 1u);
    EXPECT_FLOAT_EQ(last()->getRadius(), 2.5f);
    EXPECT_EQ(last()->getMaterial(), doc.m_materials.back());
    dlg = start();
    EXPECT_EQ(textOf(dlg, 1669), QStringLiteral("2.5"));
    EXPECT_FALSE(dlg->isCollapsed());
    EXPECT_EQ(dlg->material(), doc.m_materials[0]);
    click(dlg, 2);
}

}  // namespace poly_line_tool_test_file

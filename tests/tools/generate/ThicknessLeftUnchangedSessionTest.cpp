// The give thickness and push part tools left without a height: whether the user chooses another
// tool or presses OK, the box is as it was (no walls of no height) and the history holds no step;
// a height given before leaving is still filed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "GenerateSessionSupport.h"
#include "app/NaInputEdit.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "tools/generate/NaGiveThicknessHandler.h"
#include "tools/generate/ui/NaGiveThicknessDlg.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace thickness_left_unchanged_test_file {

using namespace generate_test;

namespace {

// A closed box 2 x 3 x 4 of 12 triangles; its top is triangles 2 and 3.
Na3DViewTPolyMesh* addBox(CTalvixDoc& doc) {
    const Na3DPoint p[8] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0},
                            {0, 0, 4}, {2, 0, 4}, {2, 3, 4}, {0, 3, 4}};
    const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    auto* solid = new NaTPolyMesh();
    for (const auto& k : f) solid->addTriangle(Na3DTriangle(p[k[0]], p[k[1]], p[k[2]]), 0);
    solid->lock();
    auto* mesh = new Na3DViewTPolyMesh();
    mesh->setGeometry(solid);
    mesh->setMaterial(doc.m_materials[0]);
    return addFigure(doc, mesh);
}

std::vector<Na3DTriangle> trianglesOf(const Na3DViewTPolyMesh& mesh) {
    std::vector<Na3DTriangle> list;
    const NaTPolyMesh& s = *const_cast<Na3DViewTPolyMesh&>(mesh).getSolid();
    for (int i = 0; i < s.getTriangleCount(); ++i) {
        Na3DTriangle t;
        s.getTriangle(t, i);
        list.push_back(t);
    }
    return list;
}

bool sameTriangles(const std::vector<Na3DTriangle>& a, const std::vector<Na3DTriangle>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].getPoint0() != b[i].getPoint0() || a[i].getPoint1() != b[i].getPoint1() ||
            a[i].getPoint2() != b[i].getPoint2())
            return false;
    return true;
}

enum class Leave { OtherTool, OkAtZero, OtherToolAfterRaising };

}  // namespace

TEST(ThicknessLeftUnchanged, NoHeightFilesNoStepAndLeavesTheBoxAsItWas) {
    struct Case {
        const char* item;
        bool part;  // the top selected as a part, else the whole box
        Leave leave;
        int steps;
    } cases[] = {
        {"押し出し...", true, Leave::OtherTool, 0},
        {"押し出し...", false, Leave::OtherTool, 0},  // nothing to push
        {"厚み付け...", false, Leave::OtherTool, 0},
        {"押し出し...", true, Leave::OkAtZero, 0},
        {"厚み付け...", false, Leave::OkAtZero, 0},
        {"押し出し...", true, Leave::OtherToolAfterRaising, 1},
        {"厚み付け...", false, Leave::OtherToolAfterRaising, 1},
    };
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.part ? " part" : " whole") + " leave " +
                     std::to_string(static_cast<int>(c.leave)));
        Na3DViewTPolyMesh* box = addBox(doc);
        if (c.part) {
            box->selectPart(2, true);
            box->selectPart(3, true);
        } else {
            box->setSelected(true);
        }
        const std::vector<Na3DTriangle> before = trianglesOf(*box);
        const std::vector<bool> selectionBefore = box->getPartSelection();
        const int stepsBefore = doc.GetHistoryPosition();

        ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QString::fromUtf8(c.item)}));
        auto* tool = dynamic_cast<NaGiveThicknessHandler*>(manager->currentHandler());
        ASSERT_NE(tool, nullptr);
        NaGiveThicknessDlg* dialog = tool->dialog();
        if (dialog->normalCheck->isChecked()) dialog->normalCheck->setChecked(false);
        if (c.leave == Leave::OtherToolAfterRaising) {
            dialog->edits[2]->setText(QStringLiteral("1"));
            QTest::mouseClick(dialog->applyButton, Qt::LeftButton);
        }
        if (c.leave == Leave::OkAtZero)
            QTest::mouseClick(dialog->okButton, Qt::LeftButton);
        else
            ASSERT_TRUE(session.clickMenu({QStringLiteral("追加"), QStringLiteral("点...")}));
        NaAppSession::settle();
        EXPECT_EQ(dynamic_cast<NaGiveThicknessHandler*>(manager->currentHandler()), nullptr);

        EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore + c.steps);
        if (c.steps == 0) {
            EXPECT_TRUE(sameTriangles(trianglesOf(*box), before)) << "no walls of no height";
            EXPECT_EQ(box->getPartSelection(), selectionBefore);
        } else {
            EXPECT_GT(box->getTriangleCount(), 12);
            EXPECT_EQ(box->getSolid()->checkConsistency(), "");
            EXPECT_EQ(lastStepName(doc),
                      c.part ? std::wstring(L"部分押し出し") : std::wstring(L"厚み付け"));
            // Undone, the box is as it was, its selected part with it.
            manager->endTool();
            doc.OnUndo();
            EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore);
            EXPECT_TRUE(sameTriangles(trianglesOf(*box), before));
            EXPECT_EQ(box->getPartSelection(), selectionBefore);
        }
        box->setSelected(false);
        box->setPartSelection({});
        box->m_shown = false;
        session.manager()->endTool();
        NaAppSession::settle();
    }
}

}  // namespace thickness_left_unchanged_test_file

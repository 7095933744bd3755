// The edge flip tool in the running application: a click on an inner diagonal of a square pair
// turns it into the other diagonal as one step "辺の交換"; a click on the border changes nothing;
// undo inside the tool stops at its first flip.
#include <gtest/gtest.h>

#include "GenerateSessionSupport.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "tools/generate/NaEdgeFlipHandler.h"

using namespace generate_test;

namespace {

// Whether the mesh has a side between the two points.
bool hasSide(const NaTPolyMesh& mesh, const Na3DPoint& a, const Na3DPoint& b) {
    for (int i = 0; i < mesh.getSideCount(); ++i) {
        Na3DSegment s;
        mesh.getSide(s, i);
        if ((s.getPoint0() == a && s.getPoint1() == b) ||
            (s.getPoint0() == b && s.getPoint1() == a))
            return true;
    }
    return false;
}

}  // namespace

TEST(EdgeFlipSession, ClickedDiagonalTurns) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    auto* solid = new NaTPolyMesh();
    solid->addTriangle(Na3DTriangle({0, 0, 0}, {4, 0, 0}, {4, 4, 0}), 0);
    solid->addTriangle(Na3DTriangle({0, 0, 0}, {4, 4, 0}, {0, 4, 0}), 0);
    solid->lock();
    auto* mesh = new Na3DViewTPolyMesh();
    mesh->setGeometry(solid);
    mesh->setMaterial(doc.m_materials[0]);
    addFigure(doc, mesh);
    mesh->setSelected(true);
    Na3DView* view = planView(manager, -1, 5, -1, 5, 1.0);
    NaAppSession::settle(200);
    const int stepsBefore = doc.GetHistoryPosition();

    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("辺の交換...")}));
    auto* tool = dynamic_cast<NaEdgeFlipHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);

    // The border is no inner edge: nothing happens.
    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {2, 0, 0}));
    NaAppSession::settle();
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore);
    EXPECT_TRUE(hasSide(*mesh->getSolid(), {0, 0, 0}, {4, 4, 0}));

    QTest::mouseClick(view, Qt::LeftButton, {}, widgetPoint(view, {1, 1, 0}));
    NaAppSession::settle();
    EXPECT_FALSE(hasSide(*mesh->getSolid(), {0, 0, 0}, {4, 4, 0}));
    EXPECT_TRUE(hasSide(*mesh->getSolid(), {4, 0, 0}, {0, 4, 0}));
    EXPECT_EQ(mesh->getSolid()->checkConsistency(), "");
    EXPECT_EQ(doc.GetHistoryPosition(), stepsBefore + 1);
    EXPECT_EQ(lastStepName(doc), L"辺の交換");

    // Undo inside the tool takes the flip back and stops there.
    doc.OnUndo();
    EXPECT_TRUE(hasSide(*mesh->getSolid(), {0, 0, 0}, {4, 4, 0}));
    EXPECT_FALSE(doc.CanUndo()) << "the history is locked below the tool's first step";

    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("辺の交換...")}));
    EXPECT_EQ(manager->getMode(), 0);
    EXPECT_TRUE(doc.CanUndo()) << "the lock ends with the tool";
}

// The triangle-mesh tool: the rails that make fans and strips (also when the orientation changes
// on the way or points are taken back), and the one mesh its end adds.
#include <gtest/gtest.h>

#include <QTest>

#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "tools/ToolSupport.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/ToolsTestSupport.h"
#include "tools/add/NaAddTPolyMeshHandler.h"
#include "tools/add/NaMeshToolRails.h"
#include "tools/add/ui/NaAddTPolyMeshDlg.h"

using namespace tools_test;
using Tri = std::array<int, 3>;

namespace {

NaMeshToolRails railsOf(int points, int orientation) {
    NaMeshToolRails r;
    for (int n = 0; n < points; ++n) r.extend(n, orientation);
    return r;
}

}  // namespace

TEST(MeshToolRails, FansAndStripsOfFivePoints) {
    EXPECT_EQ(railsOf(5, 0).triangles(), (std::vector<Tri>{{1, 0, 2}, {2, 0, 3}, {3, 0, 4}}));
    EXPECT_EQ(railsOf(5, 1).triangles(), (std::vector<Tri>{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}));
    EXPECT_EQ(railsOf(5, 2).triangles(), (std::vector<Tri>{{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}));
    EXPECT_EQ(railsOf(4, 2).triangles(), (std::vector<Tri>{{0, 1, 2}, {2, 1, 3}}));
}

TEST(MeshToolRails, OrientationChangedOnTheWayAndPointsTakenBack) {
    NaMeshToolRails r = railsOf(4, 0);
    EXPECT_EQ(r.nextTriangle(4), (Tri{3, 0, 4}));
    r.extend(4, 2);
    EXPECT_EQ(r.triangles().back(), (Tri{3, 0, 4}));
    // Taking the second point back empties the rails; a new second point starts them again.
    NaMeshToolRails two = railsOf(2, 0);
    two.dropLast();
    EXPECT_TRUE(two.a.empty() && two.b.empty());
    two.extend(1, 1);
    EXPECT_EQ(two.a, std::vector<int>{0});
    EXPECT_EQ(two.b, std::vector<int>{1});
}

TEST(MeshTool, EscapeCommitsTheStripAsOneUnselectedMesh) {
    NaAddTPolyMeshDlg::remembered() = {};
    ToolFixture f;
    ASSERT_TRUE(f.manager.startTool(22));
    NaAddTPolyMeshDlg* dlg = f.handler<NaAddTPolyMeshHandler>()->dialog();
    const double pts[4][2] = {{0, 0}, {4, 0}, {0, 4}, {4, 4}};
    for (const auto& p : pts) {
        type(dlg, 1020, QString::number(p[0]));
        type(dlg, 1022, QString::number(p[1]));
        click(dlg, 1704);
    }
    // A point added and taken back again changes nothing.
    dlg->addMeshPoint(Na3DPoint(9, 9, 9));
    f.handler<NaAddTPolyMeshHandler>()->onRButtonDown(QPoint(), nullptr);
    EXPECT_EQ(dlg->points.size(), 4u);
    QTest::keyClick(dlg, Qt::Key_Escape);
    EXPECT_EQ(f.manager.getMode(), 0);
    ASSERT_EQ(f.doc.m_figures.size(), 1u);
    auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(f.doc.m_figures[0]);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getTriangleCount(), 2);
    EXPECT_EQ(mesh->getSolid()->getPointCount(), 4);
    EXPECT_FALSE(mesh->isSelected());
    EXPECT_EQ(f.lastStepName(), L"三角形メッシュの追加");
    // Both triangles face the same way: the strip keeps one winding.
    Na3DTriangle t0, t1;
    mesh->getSolid()->getTriangle(t0, 0);
    mesh->getSolid()->getTriangle(t1, 1);
    auto normal = [](const Na3DTriangle& t) {
        return crossProduct(t.getPoint1() - t.getPoint0(), t.getPoint2() - t.getPoint0());
    };
    EXPECT_GT(dotProduct(normal(t0), normal(t1)), 0);

    // Two points are not a mesh.
    ASSERT_TRUE(f.manager.startTool(22));
    dlg = f.handler<NaAddTPolyMeshHandler>()->dialog();
    dlg->addMeshPoint(Na3DPoint(0, 0, 0));
    dlg->addMeshPoint(Na3DPoint(1, 0, 0));
    click(dlg, 1);
    EXPECT_EQ(f.doc.m_figures.size(), 1u);
}

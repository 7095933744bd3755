// Merging triangles and meshes, islands, facing, redundant edge vertices and edge segments.
#include "CommandTestSupport.h"
#include "commands/NaMeshCommands.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"

using namespace cmd_test;
using namespace mesh_test;

namespace {

// Builds small meshes and triangles in the fixture's document, runs one mesh command on them, then
// checks the figures left, the name of the recorded step, the messages and, for several commands,
// undo. Figures go in selected unless a test says otherwise, and the document holds the raw
// pointers of figures and materials from then on. Commands that replace figures are checked by
// position in the document, and undo by pointer identity. A figure that is no mesh comes back from
// the mesh lookup as null, so the count is usually asserted before a result is used.
struct MeshRestructureTest : CommandFixture {
    Na3DViewMaterial* material(const wchar_t* name) {
        auto* m = new Na3DViewMaterial(name);
        doc.m_materials.push_back(m);
        return m;
    }
    Na3DViewTPolyMesh* mesh(const Tris& tris, Na3DViewMaterial* m = nullptr, bool selected = true) {
        return add(meshOf(tris, m).release(), selected);
    }
    Na3DViewTPolyMesh* meshAt(size_t i) const { return dynamic_cast<Na3DViewTPolyMesh*>(at(i)); }
};

TEST_F(MeshRestructureTest, MergeKeepsEachTrianglesMaterialAndTexture) {
    Na3DViewMaterial* m1 = material(L"m1");
    Na3DViewMaterial* m2 = material(L"m2");
    Na3DViewMaterial* m3 = material(L"m3");
    // A 1 x 1 grid is two triangles, so the merge gives 2 + 1 + 2 = 5 in document order: 0 and 1
    // from this mesh, 2 from the triangle figure, 3 and 4 from the second mesh.
    Na3DViewTPolyMesh* first = mesh(gridTris(1, 1), m1);
    auto* tri = add(new Na3DViewTriangle(
        Na3DTriangle(Na3DPoint(5, 0, 0), Na3DPoint(6, 0, 0), Na3DPoint(5, 1, 0)), m2));
    tri->setMapping(record(fakeTexture(1), 7));
    Na3DViewTPolyMesh* second = mesh(gridTris(1, 1, 1.0, 3.0), m3);
    // Channel 3, while the triangle figure's mapping is expected in channel 0: the merge has to
    // keep the channels apart. The records named 0 and 1 must move to triangles 3 and 4.
    second->setTexCoords(channel(fakeTexture(2), 2), 3);

    NaMeshCommands::makeMesh(doc);
    EXPECT_EQ(lastStepName(), L"三角形メッシュの作成");
    ASSERT_EQ(count(), 1u);
    Na3DViewTPolyMesh* merged = meshAt(0);
    ASSERT_EQ(merged->getTriangleCount(), 5);
    EXPECT_EQ(merged->getMaterial(), m1);
    EXPECT_TRUE(merged->isSelected());
    EXPECT_TRUE(merged->isSmoothDrawing());
    // The first mesh's and the second mesh's triangles take the figure material (the second mesh
    // had no sub-materials); the triangle figure keeps its own.
    const Na3DViewMaterial* expected[5] = {nullptr, nullptr, m2, nullptr, nullptr};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(merged->getSubMaterial(i), expected[i]) << i;
    EXPECT_EQ(namedBy(merged->getTexCoords(2, 0)), 7);
    EXPECT_EQ(merged->getTexCoords(0, 0), nullptr);
    EXPECT_EQ(namedBy(merged->getTexCoords(3, 3)), 0);
    EXPECT_EQ(namedBy(merged->getTexCoords(4, 3)), 1);

    // Undo must bring back the very same objects, not equal copies, so the pointers taken before
    // the merge are compared.
    doc.OnUndo();
    ASSERT_EQ(count(), 3u);
    EXPECT_EQ(at(0), first);
    EXPECT_EQ(at(1), tri);
    EXPECT_EQ(at(2), second);
}

TEST_F(MeshRestructureTest, MergeSkipsARefusedTriangleWithoutShiftingTheOthers) {
    Na3DViewMaterial* m1 = material(L"m1");
    Na3DViewMaterial* m2 = material(L"m2");
    Na3DViewMaterial* m3 = material(L"m3");
    mesh(gridTris(1, 1), m1);
    // Two corners coincide: the merged solid refuses this one.
    add(new Na3DViewTriangle(
        Na3DTriangle(Na3DPoint(5, 0, 0), Na3DPoint(5, 0, 0), Na3DPoint(5, 1, 0)), m2));
    auto* good = add(new Na3DViewTriangle(
        Na3DTriangle(Na3DPoint(8, 0, 0), Na3DPoint(9, 0, 0), Na3DPoint(8, 1, 0)), m3));
    good->setMapping(record(fakeTexture(1), 9));

    NaMeshCommands::makeMesh(doc);
    Na3DViewTPolyMesh* merged = meshAt(0);
    // Of the four source triangles the third is refused, so the good one moves from source index 3
    // to merged index 2. A material or mapping stored by source index would miss it.
    ASSERT_EQ(merged->getTriangleCount(), 3);
    EXPECT_EQ(merged->getSubMaterial(2), m3);
    EXPECT_EQ(namedBy(merged->getTexCoords(2, 0)), 9);
    ASSERT_NE(merged->getTexList(0), nullptr);
    // The channel has one entry for each merged triangle, including the two from the mesh that had
    // no mapping.
    EXPECT_EQ(merged->getTexList(0)->size(), 3u);
}

TEST_F(MeshRestructureTest, MergeOfTwoGroupsBelongsToNone) {
    auto* g1 = new Na3DViewFigureGroup(L"a", 0);
    auto* g2 = new Na3DViewFigureGroup(L"b", 0);
    doc.m_groups = {g1, g2};
    g1->addFigure(mesh(gridTris(1, 1)), nullptr);
    g2->addFigure(mesh(gridTris(1, 1, 1.0, 2.0)), nullptr);
    NaMeshCommands::makeMesh(doc);
    EXPECT_EQ(at(0)->getGroup(), nullptr);
}

TEST_F(MeshRestructureTest, IslandsAndFacingReplaceTheMesh) {
    Tris two = cubeTris(0, 0, 0);
    const Tris other = cubeTris(3, 0, 0);
    two.insert(two.end(), other.begin(), other.end());
    Na3DViewTPolyMesh* source = mesh(two);
    NaMeshCommands::divideIntoIslands(doc);
    EXPECT_EQ(lastStepName(), L"複数の島に分割");
    ASSERT_EQ(count(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(meshAt(i)->getTriangleCount(), 12);
        EXPECT_TRUE(at(i)->isSelected());
    }
    doc.OnUndo();
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(at(0), source);

    // One triangle of a square turned the other way: the aligned mesh faces one way, unselected.
    for (auto* f : doc.m_figures) delete f;
    doc.m_figures.clear();
    Tris square = gridTris(1, 1);
    // Swapping the last two corners reverses the winding, and with it the normal, while the
    // triangle covers the same area.
    square[1] = Na3DTriangle(square[1].getPoint0(), square[1].getPoint2(), square[1].getPoint1());
    mesh(square);
    NaMeshCommands::alignFaces(doc);
    EXPECT_EQ(lastStepName(), L"表・裏の整列");
    ASSERT_EQ(count(), 1u);
    EXPECT_FALSE(at(0)->isSelected());
    Na3DTriangle t0, t1;
    meshAt(0)->getSolid()->getTriangle(t0, 0);
    meshAt(0)->getSolid()->getTriangle(t1, 1);
    // A positive product means both normals point to the same side; which side that is, the test
    // leaves open.
    EXPECT_GT(dotProduct(t0.getNormal(), t1.getNormal()), 0);
}

TEST_F(MeshRestructureTest, BoneBoundMeshesAreRefused) {
    Na3DViewTPolyMesh* m = mesh(cubeTris());
    boneGroup()->addFigure(m, nullptr);
    for (auto run : {&NaMeshCommands::divideIntoIslands, &NaMeshCommands::alignFaces,
                     &NaMeshCommands::removeVerticesOnEdges}) {
        // Cleared for each command, so that exactly one refusal from each is required.
        messages.texts.clear();
        run(doc);
        EXPECT_EQ(messages.texts,
                  QStringList{q(L"ボーンに属している図形の頂点は編集できません。")});
    }
    // Checked after all three commands: a refusal must come before any step is recorded.
    EXPECT_EQ(steps(), 0);
    EXPECT_EQ(views.depth(), 0);
}

TEST_F(MeshRestructureTest, RedundantBorderVerticesGoAndUndoBringsThemBack) {
    // A flat 2 x 1 strip: the two vertices in the middle of its long borders are redundant.
    Na3DViewTPolyMesh* m = mesh(gridTris(2, 1));
    m->setTexCoords(channel(fakeTexture(1), 4), 0);
    NaMeshCommands::removeVerticesOnEdges(doc);
    EXPECT_EQ(lastStepName(), L"辺上の余分な頂点削除");
    // The strip has 6 points and 4 triangles; without the two middle points, 4 points and 2
    // triangles remain.
    EXPECT_EQ(m->getTriangleCount(), 2);
    EXPECT_EQ(m->getSolid()->getPointCount(), 4);
    EXPECT_FALSE(m->hasAnyTexCoords());
    // This command edits the mesh in place, so the same pointer serves before and after undo,
    // which must also restore the dropped texture coordinates.
    doc.OnUndo();
    EXPECT_EQ(m->getTriangleCount(), 4);
    EXPECT_EQ(namedBy(m->getTexCoords(3, 0)), 3);
}

TEST_F(MeshRestructureTest, SegmentsOnSharpAndOpenEdges) {
    // A cube of 12 triangles has 12 * 3 / 2 = 18 sides: 12 cube edges and 6 face diagonals. Flat
    // drawing gives a segment for each side. Smooth drawing leaves out the diagonals, whose
    // triangles are coplanar, and at a limit of 90 the right-angled edges still count as sharp; at
    // 180 none do.
    struct Case {
        bool smooth;
        double angle;
        int segments;
        const wchar_t* message;
    } cases[] = {{false, 90, 18, L"18本の線分を追加"},
                 {true, 90, 12, L"12本の線分を追加"},
                 {true, 180, 0, L"線分は追加されませんでした。"}};
    for (const Case& c : cases) {
        for (auto* f : doc.m_figures) delete f;
        doc.m_figures.clear();
        messages.texts.clear();
        Na3DViewTPolyMesh* cube = mesh(cubeTris());
        cube->m_smoothingAngle = c.angle;
        cube->setSmoothDrawing(c.smooth);
        // Steps add up over the cases, so each is measured against the count just before its
        // command.
        const int before = steps();
        NaMeshCommands::segmentsFromEdges(doc);
        EXPECT_EQ(steps(), before + 1);  // recorded also when nothing was added
        EXPECT_EQ(lastStepName(), L"辺の位置に線分を作成");
        // The cube itself stays as figure 0 and the segments follow it.
        EXPECT_EQ(count(), 1u + static_cast<size_t>(c.segments));
        EXPECT_EQ(messages.texts, QStringList{q(c.message)});
        if (c.segments) {
            EXPECT_EQ(at(1)->getType(), kFigSegment);
        }
    }
}

}  // namespace

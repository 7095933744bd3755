// New meshes from parts of a mesh (detachPart, divSolids) and the open sides as loops.
#include <gtest/gtest.h>

#include "MeshOpsTestUtil.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMeshOperations.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace islands_border_test_file {

using namespace mesh_ops;
using namespace solid_shapes;

namespace {

// Erases the flagged triangles one by one, as the figure's erase record would.
class EraseFlagged : public NaTPolyMeshPartEraser {
public:
    explicit EraseFlagged(NaTPolyMesh& m) : mesh(m) {}
    bool eraseParts(const std::vector<bool>& selection) override {
        ++calls;
        if (selection.size() != static_cast<size_t>(mesh.getTriangleCount())) return false;
        for (int i = mesh.getTriangleCount(); i-- > 0;)
            if (selection[i]) mesh.eraseTriangles(i, i + 1);
        return true;
    }
    NaTPolyMesh& mesh;
    int calls = 0;
};

}  // namespace

TEST(Islands, DetachMovesTheSelectedTrianglesWithTheirSourceIndices) {
    NaTPolyMesh m = make(grid(3));
    const int n = m.getTriangleCount();
    std::vector<bool> sel(n, false);
    sel[1] = sel[4] = sel[5] = true;
    EraseFlagged eraser(m);
    NaTPolyMesh* part = nullptr;
    std::vector<int> map;
    ASSERT_TRUE(m.detachPart(part, map, sel, eraser));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(map, (std::vector<int>{1, 4, 5}));
    EXPECT_EQ(part->getTriangleCount(), 3);
    EXPECT_TRUE(part->isLocked());
    EXPECT_EQ(m.getTriangleCount(), n - 3);
    EXPECT_VALID(*part);
    EXPECT_VALID(m);
    delete part;

    // Refusals create nothing and leave the erase alone.
    NaTPolyMesh* none = nullptr;
    std::vector<bool> wrong(m.getTriangleCount() + 1, true);
    EXPECT_FALSE(m.detachPart(none, map, wrong, eraser));
    EXPECT_FALSE(m.detachPart(none, map, std::vector<bool>(m.getTriangleCount(), false), eraser));
    NaTPolyMesh empty;
    EXPECT_FALSE(empty.detachPart(none, map, {}, eraser));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(eraser.calls, 1);
}

TEST(Islands, IslandsJoinThroughSidesOnly) {
    struct Case {
        const char* name;
        Tris tris;
        std::vector<int> sizes;
    };
    const std::vector<Case> cases = {
        {"one sphere", sphere({0, 0, 0}, 1, 5, 8), {64}},
        {"cubes sharing a corner", joined(unitCube(), unitCube(1, 1, 1)), {12, 12}},
        {"cube and a flat square",
         joined(unitCube(), {{{3, 0, 0}, {4, 0, 0}, {4, 1, 0}}, {{3, 0, 0}, {4, 1, 0}, {3, 1, 0}}}),
         {12, 2}},
    };
    for (const Case& c : cases) {
        NaTPolyMesh m = make(c.tris);
        std::vector<NaTPolyMesh*> meshes;
        std::vector<std::vector<int>> maps;
        m.divSolids(meshes, maps);
        ASSERT_EQ(meshes.size(), c.sizes.size()) << c.name;
        size_t next = 0;
        for (size_t k = 0; k < meshes.size(); ++k) {
            EXPECT_EQ(meshes[k]->getTriangleCount(), c.sizes[k]) << c.name;
            EXPECT_EQ(maps[k].size(), static_cast<size_t>(c.sizes[k])) << c.name;
            EXPECT_VALID(*meshes[k]);
            // Each island's map names the source triangles it copied, in the island's order.
            for (size_t j = 0; j < maps[k].size(); ++j) {
                Na3DTriangle a, b;
                meshes[k]->getTriangle(a, static_cast<int>(j));
                m.getTriangle(b, maps[k][j]);
                EXPECT_TRUE(a.getPoint0() == b.getPoint0() && a.getPoint1() == b.getPoint1());
            }
            next += maps[k].size();
            delete meshes[k];
        }
        EXPECT_EQ(next, static_cast<size_t>(m.getTriangleCount())) << c.name;
    }
    // A single connected mesh: the identity map.
    NaTPolyMesh one = make(unitCube());
    std::vector<NaTPolyMesh*> meshes;
    std::vector<std::vector<int>> maps;
    one.divSolids(meshes, maps);
    ASSERT_EQ(maps.size(), 1u);
    for (size_t j = 0; j < maps[0].size(); ++j) EXPECT_EQ(maps[0][j], static_cast<int>(j));
    delete meshes[0];
}

TEST(BorderLoops, OpenSidesBecomeLoopsInTheirTrianglesDirection) {
    NaPolyLine loops;
    // Closed: nothing.
    NaTPolyMesh cube = make(unitCube());
    EXPECT_FALSE(cube.getBorderLoops(loops));
    EXPECT_EQ(loops.getSegmentCount(), 0);

    // One triangle: one closed loop of three segments running as the triangle does.
    NaTPolyMesh one = make({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
    ASSERT_TRUE(one.getBorderLoops(loops));
    EXPECT_EQ(loops.getSegmentCount(), 3);
    EXPECT_TRUE(loops.isClosed());
    std::vector<Na3DSegment> segs;
    std::vector<char> values;
    loops.getSegments(segs, values);
    double turn = 0;
    for (const Na3DSegment& s : segs) turn += crossProduct(s.getPoint0(), s.getPoint1()).z;
    EXPECT_GT(turn, 0) << "counter-clockwise seen from +z";

    // A 3 x 3 grid without its middle square: an outer loop and a hole loop of opposite senses.
    Tris holed = grid(3);
    holed.erase(holed.begin() + 8, holed.begin() + 10);
    NaTPolyMesh frame = make(holed);
    ASSERT_TRUE(frame.getBorderLoops(loops));
    std::vector<std::vector<Na3DLoops<char>::SegmentIterator>> chains;
    loops.getConnectedChains(chains);
    ASSERT_EQ(chains.size(), 2u);
    double senses[2] = {0, 0};
    for (int c = 0; c < 2; ++c)
        for (const auto& it : chains[c]) senses[c] += crossProduct(*it.tag->start, *it.tag->end).z;
    EXPECT_LT(senses[0] * senses[1], 0);

    // With a list: only the chains that touch a listed triangle, each whole.
    NaTPolyMesh big = make(grid(5));
    const std::vector<int> inner = {24, 25};  // the two triangles of the middle square
    ASSERT_TRUE(big.getBorderLoops(loops, &inner));
    EXPECT_EQ(loops.getSegmentCount(), 0);
    const std::vector<int> corner = {0};
    ASSERT_TRUE(big.getBorderLoops(loops, &corner));
    EXPECT_EQ(loops.getSegmentCount(), 20) << "the whole outer loop";
    EXPECT_EQ(big.getTriangleTag(0)->addedData, nullptr);
}

}  // namespace islands_border_test_file

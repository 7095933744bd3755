// The copy tools' work on real figures in a real document, without windows: each run is one
// history step that undo takes back whole, the copies land where the known answers say,
// mirrored copies are turned over, group membership and joint groups are carried over, and
// refused input (a count out of range, copies of part references past the bound on what parts
// expand to) leaves the document as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "common/NaTestFigure.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaMEGroupCommand.h"
#include "document/NaPartNesting.h"
#include "document/NaBoneInfPoint.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/MeshTestUtil.h"
#include "fileio/PartTreeFiles.h"
#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DTMatrix.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "tools/copy/NaCopyOperations.h"
#include "tools/copy/NaCopyRun.h"
#include "tools/generate/GenerateSessionSupport.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace copy_operations_test_file {

using namespace mesh_test;

namespace {

// Builds a cube with (x, y, z) as its lowest corner and s as its side, so addCube(doc, 0, 0, 0, 1)
// has its centre at (0.5, 0.5, 0.5). release() gives up the smart pointer's hold, because the
// document's figure list keeps raw pointers. Call order matters: the {0} that some tests pass is
// the cube's position in that list.
Na3DViewTPolyMesh* addCube(CTalvixDoc& doc, double x, double y, double z, double s,
                           bool selected = true) {
    Na3DViewTPolyMesh* f = meshOf(cubeTris(x, y, z, s)).release();
    doc.m_figures.push_back(f);
    f->setSelected(selected);
    return f;
}

// Hands back the pointer with its own type, so that a test can go on using the concrete class
// after the figure has entered the document's list.
template <class F>
F* addFigure(CTalvixDoc& doc, F* f, bool selected) {
    doc.m_figures.push_back(f);
    f->setSelected(selected);
    return f;
}

// The middle of the bounding box. For the axis-aligned cubes used here it is the cube's centre,
// and it stays so after moves, reflections and quarter turns, so one point is enough to check
// where a copy landed.
Na3DPoint centreOf(Na3DViewFigureBase* f) {
    double mx, my, mz, nx, ny, nz;
    f->getBoundingBox(mx, my, mz, nx, ny, nz);
    return Na3DPoint((mx + nx) / 2, (my + ny) / 2, (mz + nz) / 2);
}

// The sign tells which way the faces look: positive for a closed mesh facing outwards, negative
// for the same mesh turned inside out. A bounding box could not tell the two apart.
double signedVolume(Na3DViewTPolyMesh* f) {
    return generate_test::signedVolume(*f->getSolid());
}

std::wstring stepName(const CTalvixDoc& doc) {
    return generate_test::lastStepName(doc);
}

::testing::AssertionResult near(const Na3DPoint& a, const Na3DPoint& b, double tol = 1e-9) {
    // The tolerance holds for each axis separately, not for the distance between the points. A
    // coordinate that is not a number fails the comparison, so it is reported as a mismatch.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

// A joint node of `kind` with its figure in the document, as the command that makes joints
// leaves them, linked under `parent`.
Na3DViewFigureGroup* addJoint(CTalvixDoc& doc, const std::wstring& name, const Na3DPoint& centre,
                              Na3DViewFigureGroup* parent, bool bone = false,
                              Na3DViewFigureBase** figure = nullptr) {
    // Kind 2 marks a joint node; addGroup makes its plain groups with kind 0. The tests rely on
    // the difference, as copying a figure of a plain group adds no group while copying a joint's
    // figure does.
    auto* g = new Na3DViewFigureGroup(name, 2);
    g->setCentre(centre);
    g->setBoneJoint(bone);
    g->updateJointMatrices();
    // The link has to be made on both sides: the child's m_parent and the parent's list of
    // children. The joint test reads both, so a node linked on one side alone would give a false
    // picture of the tree.
    if (parent) {
        g->m_parent = parent;
        parent->addChild(g);
    }
    doc.m_groups.push_back(g);
    Na3DViewFigureBase* f = g->createJointFigure();
    EXPECT_NE(f, nullptr) << "the joint figure kind is registered";
    doc.m_figures.push_back(f);
    f->setSelected(true);
    // The figure is handed out because a joint is copied by naming its figure among the sources;
    // the node itself is not something reproduce takes.
    if (figure) *figure = f;
    return g;
}

// The document deletes its nodes before its figures, and a joint figure still reaches for its
// node when it goes: the joint figures go first.
void dropJointFigures(CTalvixDoc& doc) {
    // The survivors go into a new list in their old order, so nothing is erased from m_figures
    // while it is being walked. After the call any pointer a test still holds to a joint figure is
    // dangling, which is why the call stands last in a test.
    std::vector<Na3DViewFigureBase*> kept;
    for (Na3DViewFigureBase* f : doc.m_figures) {
        if (f->getType() == kFigJoint)
            delete f;
        else
            kept.push_back(f);
    }
    doc.m_figures = kept;
}

// Checks the type as well as the group, because ordinary members of a joint's group answer
// getGroup() with the same node. Gives null when the node has no joint figure in the document,
// which the callers test for.
Na3DViewFigureBase* jointFigureOf(CTalvixDoc& doc, Na3DViewFigureGroup* g) {
    for (Na3DViewFigureBase* f : doc.m_figures)
        if (f->getType() == kFigJoint && f->getGroup() == g) return f;
    return nullptr;
}

// Makes a plain group, linked on both sides when a parent is given. With a null parent it stands
// at the root of the tree.
Na3DViewFigureGroup* addGroup(CTalvixDoc& doc, const std::wstring& name,
                              Na3DViewFigureGroup* parent) {
    auto* g = new Na3DViewFigureGroup(name, 0);
    doc.m_groups.push_back(g);
    if (parent) {
        g->m_parent = parent;
        parent->addChild(g);
    }
    return g;
}

}  // namespace

TEST(CopyOperations, RepeatedMoveIsOneStepThatUndoTakesBack) {
    CTalvixDoc doc;
    Na3DViewTPolyMesh* cube = addCube(doc, 0, 0, 0, 1);
    NaCopyMath::ReproduceValues v;
    v.move = Na3DPoint(10, 0, 0);
    const int before = doc.GetHistoryPosition();
    // Pass i applies the move i times to the source, not once to the copy before it with a new
    // source: three passes of (10, 0, 0) put the centres at x = 10.5, 20.5 and 30.5. The last
    // argument is the centre of the source cube.
    ASSERT_TRUE(NaCopyOperations::reproduce(doc, {cube}, 3, v, Na3DPoint(0.5, 0.5, 0.5)));

    ASSERT_EQ(doc.m_figures.size(), 4u);
    for (int i = 1; i <= 3; ++i) {
        // The source keeps index 0 and the copies follow it in pass order, so the loop index is
        // both the position in the list and the number of moves applied.
        EXPECT_TRUE(near(centreOf(doc.m_figures[i]), Na3DPoint(0.5 + 10 * i, 0.5, 0.5))) << i;
        EXPECT_TRUE(doc.m_figures[i]->isSelected()) << i;
        EXPECT_EQ(doc.m_figures[i]->getType(), kFigTriangleMesh);
    }
    EXPECT_TRUE(cube->isSelected()) << "the sources stay selected";
    EXPECT_TRUE(near(centreOf(cube), Na3DPoint(0.5, 0.5, 0.5))) << "the source does not move";
    EXPECT_EQ(doc.GetHistoryPosition(), before + 1);
    EXPECT_EQ(stepName(doc), L"図形の複製");
    EXPECT_TRUE(doc.m_modified);

    doc.OnUndo();
    ASSERT_EQ(doc.m_figures.size(), 1u);
    // Compares the pointer, not just the count: undo must leave the very source figure in place
    // rather than an equal one.
    EXPECT_EQ(doc.m_figures[0], cube);
    doc.OnRedo();
    ASSERT_EQ(doc.m_figures.size(), 4u);
    EXPECT_TRUE(near(centreOf(doc.m_figures[3]), Na3DPoint(30.5, 0.5, 0.5)));
}

// Four passes of a mirror with no move, so that both odd and even passes are seen twice. The odd
// ones are reflections; the even ones are two reflections that cancel out.
TEST(CopyOperations, MirroredCopiesAreTurnedOverAndStayClosedOutward) {
    CTalvixDoc doc;
    Na3DViewTPolyMesh* cube = addCube(doc, 1, 0, 0, 1);
    const double volume = signedVolume(cube);
    // The later comparison proves outward faces only if the source faces outwards to begin with,
    // so the test stops here if it does not.
    ASSERT_GT(volume, 0);
    NaCopyMath::ReproduceValues v;
    // The mirror plane is x = 0, through the origin and square to X. The cube spans x = 1 to 2
    // with its centre at 1.5, so pass 1 puts the copy at -1.5, pass 2 back at 1.5, and so on by
    // turns.
    v.mirrorDirection = Na3DPoint(1, 0, 0);
    v.mirrorCentre = Na3DPoint(0, 0, 0);
    ASSERT_TRUE(NaCopyOperations::reproduce(doc, {cube}, 4, v, Na3DPoint(1.5, 0.5, 0.5)));
    ASSERT_EQ(doc.m_figures.size(), 5u);
    for (int i = 1; i <= 4; ++i) {
        auto* copy = static_cast<Na3DViewTPolyMesh*>(doc.m_figures[i]);
        const bool odd = i % 2 == 1;
        EXPECT_TRUE(near(centreOf(copy), Na3DPoint(odd ? -1.5 : 1.5, 0.5, 0.5))) << i;
        // A reflection alone would turn the faces inwards; the turned-over copy faces out.
        EXPECT_NEAR(signedVolume(copy), volume, 1e-9) << i;
    }
}

TEST(CopyOperations, RepeatedCopyFollowsTheUserCoordinateSystem) {
    CTalvixDoc doc;
    Na3DTMatrix turn;
    setRotateXYZMatrix(turn, 0, 0, M_PI / 2);  // user X along world Y
    doc.m_userCoordSystems.push_back(new Na3DViewUserCoordSystemData(L"u", turn, nullptr));
    // The index is taken from the size of the list after the push, so it names the new system
    // whatever the document's list held before.
    doc.SetCurrentUserCoordSystem(static_cast<int>(doc.m_userCoordSystems.size()) - 1, false);
    Na3DViewTPolyMesh* cube = addCube(doc, -0.5, -0.5, -0.5, 1);
    NaCopyMath::ReproduceValues v;
    // The move is given in user coordinates. With user X lying along world Y, (10, 0, 0) becomes
    // (0, 10, 0) in the world, and two passes give y = 10 and y = 20.
    v.move = Na3DPoint(10, 0, 0);
    ASSERT_TRUE(NaCopyOperations::reproduce(doc, {cube}, 2, v, Na3DPoint(0, 0, 0)));
    ASSERT_EQ(doc.m_figures.size(), 3u);
    EXPECT_TRUE(near(centreOf(doc.m_figures[1]), Na3DPoint(0, 10, 0), 1e-9));
    EXPECT_TRUE(near(centreOf(doc.m_figures[2]), Na3DPoint(0, 20, 0), 1e-9));
}

// The same bad counts go to both the repeated copy and the path copy, and the document is compared
// once at the end, so a single stray figure or history step from any of the eight calls would
// show.
TEST(CopyOperations, RefusedCountsChangeNothing) {
    CTalvixDoc doc;
    Na3DViewTPolyMesh* cube = addCube(doc, 0, 0, 0, 1);
    // A selected path, so that only the count can refuse the path copy.
    addFigure(doc, new Na3DViewSegment(Na3DSegment({0, 0, 5}, {0, 0, 15}), nullptr), true);
    const int before = doc.GetHistoryPosition();
    // Zero and a negative number lie below the range, kMaxCopyCount + 1 is the first value above
    // it, and the last is far beyond. The limit itself is checked further down and is accepted:
    // its message is empty.
    for (int n : {0, -3, NaCopyMath::kMaxCopyCount + 1, 100000000}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(NaCopyOperations::countMessage(n).empty());
        EXPECT_FALSE(NaCopyOperations::reproduce(doc, {cube}, n, {}, Na3DPoint(0, 0, 0)));
        NaCopyMath::PathCopyValues p;
        p.count = n;
        EXPECT_FALSE(NaCopyOperations::copyAlongPaths(doc, {0}, p));
    }
    // The two wordings are for the two ends of the range: the first asks for a value greater than
    // 0, the second for one of 10000 or less.
    EXPECT_EQ(NaCopyOperations::countMessage(0), L"複製回数は、0より大きな値を指定してください。");
    EXPECT_EQ(NaCopyOperations::countMessage(NaCopyMath::kMaxCopyCount + 1),
              L"複製回数は、10000以下の値を指定してください。");
    EXPECT_TRUE(NaCopyOperations::countMessage(NaCopyMath::kMaxCopyCount).empty());
    EXPECT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(doc.GetHistoryPosition(), before);
}

// Copies of a reference stand for all its part expands to: a run whose copies would take the
// document past the bound on parts is taken back whole and says why; a smaller one is kept.
TEST(CopyOperations, CopiesOfReferencesStopAtTheBoundOnParts) {
    CTalvixDoc doc;
    // 1,111,111 units of drawing for one reference.
    Na3DViewBlockRef* r =
        part_tree::place(doc, part_tree::addParts(doc, 5, 10, 10, part_tree::triangleLeaf));
    r->setSelected(true);
    const int before = doc.GetHistoryPosition();
    // The source counts towards the bound along with its copies: nine copies make ten references,
    // or 11,111,110 units, which is refused. Eight copies make nine references, or 9,999,999
    // units, which still fits, as the end of the test shows.
    EXPECT_FALSE(NaCopyOperations::reproduce(doc, {r}, 9, {}, Na3DPoint(0, 0, 0)));
    EXPECT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(doc.GetHistoryPosition(), before);
    {
        // Does the same nine passes on a run directly, because reproduce answers with true or
        // false and the reason can be read only from the run. The block ends the run's life before
        // the document is checked again.
        NaCopyRun run(&doc, L"図形の複製");
        for (int i = 0; i < 9; ++i) run.pass({r}, Na3DTMatrix(), false, true);
        // The refusal is asserted at commit, after the passes have been made, so a caller has to
        // look at commit's answer and not take finished passes for a kept copy.
        EXPECT_FALSE(run.commit());
        EXPECT_EQ(run.refusal(), naEditExpandsTooMuchMessage());
    }
    EXPECT_EQ(doc.m_figures.size(), 1u);
    EXPECT_TRUE(NaCopyOperations::reproduce(doc, {r}, 8, {}, Na3DPoint(0, 0, 0)));
    EXPECT_EQ(doc.m_figures.size(), 9u);
    // One step for the eight copies, counted from a position read before the refused runs: neither
    // of those may have left a step behind.
    EXPECT_EQ(doc.GetHistoryPosition(), before + 1);
}

TEST(CopyOperations, CopiesAlongAnLShapedPolylineAndASegment) {
    CTalvixDoc doc;
    // Left unselected on purpose. The source is named by its index, while the paths are found
    // among the selected figures.
    addCube(doc, -0.5, -0.5, -0.5, 1, false);
    NaPolyLine shape;
    ASSERT_TRUE(shape.setPoints({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
    addFigure(doc, new Na3DViewPolyLine(shape, nullptr), true);
    NaCopyMath::PathCopyValues v;
    // The path is 20 long, so four copies stand 5 apart along it, at lengths 5, 10, 15 and 20.
    // That gives (5, 0, 0), the corner (10, 0, 0), then (10, 5, 0) and the end (10, 10, 0). The
    // start gets no copy, since the source stands there.
    v.count = 4;
    ASSERT_TRUE(NaCopyOperations::copyAlongPaths(doc, {0}, v));
    ASSERT_EQ(doc.m_figures.size(), 6u);
    EXPECT_EQ(stepName(doc), L"経路に沿った複製");
    const Na3DPoint expected[4] = {{5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 10, 0}};
    for (int i = 0; i < 4; ++i) {
        // Indices 0 and 1 are the cube and the polyline; the copies begin at 2.
        Na3DViewFigureBase* copy = doc.m_figures[2 + i];
        EXPECT_TRUE(near(centreOf(copy), expected[i])) << i;
        EXPECT_TRUE(copy->isSelected());
    }
    doc.OnUndo();
    EXPECT_EQ(doc.m_figures.size(), 2u);

    // A segment and the polyline together: copies along each, one step.
    addFigure(doc, new Na3DViewSegment(Na3DSegment({0, 0, 5}, {0, 0, 15}), nullptr), true);
    // The count is per path, not shared out between them: two copies on each of two paths added to
    // three figures make seven.
    v.count = 2;
    const int before = doc.GetHistoryPosition();
    ASSERT_TRUE(NaCopyOperations::copyAlongPaths(doc, {0}, v));
    EXPECT_EQ(doc.GetHistoryPosition(), before + 1);
    ASSERT_EQ(doc.m_figures.size(), 7u);
    // The segment runs along +Z: the cube keeps its offset from the segment's start.
    EXPECT_TRUE(near(centreOf(doc.m_figures[5]), Na3DPoint(0, 0, 5)));
    // The segment is 10 long, so its copies lie 5 and 10 further along Z than the source, at z = 5
    // and z = 10. They do not lie on the segment itself, which starts at z = 5. They are the last
    // two figures because the polyline comes before the segment in the document.
    EXPECT_TRUE(near(centreOf(doc.m_figures[6]), Na3DPoint(0, 0, 10)));
}

TEST(CopyOperations, NoPathOrNoTargetLeavesTheDocumentAlone) {
    CTalvixDoc doc;
    addCube(doc, 0, 0, 0, 1, false);
    // A selected mesh is neither a segment nor a polyline.
    addCube(doc, 5, 0, 0, 1, true);
    const int before = doc.GetHistoryPosition();
    EXPECT_FALSE(NaCopyOperations::copyAlongPaths(doc, {0}, {}));
    // With nothing selected there is no target whose vertices could take a copy, so the second
    // call has to be refused for that reason.
    doc.m_figures[1]->setSelected(false);
    EXPECT_FALSE(NaCopyOperations::copyToVertices(doc, {0}, 0, Na3DPoint(0, 0, 1)));
    EXPECT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(doc.GetHistoryPosition(), before);
    // A refused call must not mark the document as changed either, or the user would be asked to
    // save a document in which nothing happened.
    EXPECT_FALSE(doc.m_modified);
}

TEST(CopyOperations, CopiesStandOnTheVerticesOfTheTargets) {
    CTalvixDoc doc;
    // The cube is centred on the origin in X and Y but stands on z = 0, so the middle of its
    // bottom face is the origin. That makes the height of a copy's centre show which point of the
    // source was set on the vertex.
    addCube(doc, -0.5, -0.5, 0, 1, false);
    auto* target = addFigure(
        doc, new Na3DViewTriangle(Na3DTriangle({0, 0, 0}, {10, 0, 0}, {0, 10, 0}), nullptr), true);
    const Na3DPoint vertices[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    struct Case {
        int base;
        double centreHeight;  // of each copy above its vertex
    };
    // Base 0 sets the bottom of the cube on the vertex, so the centre is 0.5 above it. Base 1 sets
    // the centre there, giving 0. Base 2 sets the top there, so the centre is 0.5 below.
    for (const Case c : {Case{0, 0.5}, Case{1, 0.0}, Case{2, -0.5}}) {
        SCOPED_TRACE(c.base);
        ASSERT_TRUE(NaCopyOperations::copyToVertices(doc, {0}, c.base, Na3DPoint(0, 0, 1)));
        ASSERT_EQ(doc.m_figures.size(), 5u);
        EXPECT_EQ(stepName(doc), L"頂点の位置に複製");
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(near(centreOf(doc.m_figures[2 + i]),
                             vertices[i] + Na3DPoint(0, 0, c.centreHeight)))
                << i;
        doc.OnUndo();
        ASSERT_EQ(doc.m_figures.size(), 2u);
        // Targets are taken from the selection, so the triangle is selected again for the next
        // round, whatever the copy and its undo did to the selection.
        target->setSelected(true);
    }
    // Turned to +X: the cube lies on its side, its bottom centre on the vertex.
    ASSERT_TRUE(NaCopyOperations::copyToVertices(doc, {0}, 0, Na3DPoint(1, 0, 0)));
    // Figure 3 is the second copy, the one on the vertex (10, 0, 0). The cube's upward axis now
    // points along +X, so its centre lies half a side further on, at x = 10.5, and no longer above
    // the vertex.
    EXPECT_TRUE(near(centreOf(doc.m_figures[3]), Na3DPoint(10.5, 0, 0)));
    doc.OnUndo();

    // A target that is also the source gets copies on its own vertices.
    doc.m_figures[0]->setSelected(true);
    target->setSelected(false);
    ASSERT_TRUE(NaCopyOperations::copyToVertices(doc, {0}, 0, Na3DPoint(0, 0, 1)));
    // The cube has eight corners and gets eight copies, one per corner, although each corner is
    // shared by several triangles of the mesh. Together with the two figures already there that
    // makes ten.
    EXPECT_EQ(doc.m_figures.size(), 2u + 8u);
}

TEST(CopyOperations, CopiesJoinTheGroupOfTheirSource) {
    CTalvixDoc doc;
    Na3DViewTPolyMesh* cube = addCube(doc, 0, 0, 0, 1);
    Na3DViewFigureGroup* group = addGroup(doc, L"箱", nullptr);
    group->addFigure(cube, nullptr);
    NaCopyMath::ReproduceValues v;
    v.move = Na3DPoint(2, 0, 0);
    ASSERT_TRUE(NaCopyOperations::reproduce(doc, {cube}, 2, v, Na3DPoint(0.5, 0.5, 0.5)));
    ASSERT_EQ(doc.m_figures.size(), 3u);
    EXPECT_EQ(doc.m_groups.size(), 1u) << "a plain group is not copied";
    for (int i = 1; i <= 2; ++i) {
        // Membership is kept on both sides, as the figure's own group and as the group's list of
        // members, and a copy has to be entered in both.
        EXPECT_EQ(doc.m_figures[i]->getGroup(), group);
        EXPECT_TRUE(group->hasMember(doc.m_figures[i]));
    }
    Na3DViewFigureBase* copy = doc.m_figures[1];
    doc.OnUndo();
    // Undo must also take the copies off the group's member list. Removing them from the
    // document's figures alone would leave the group pointing at figures that are no longer there.
    EXPECT_EQ(group->memberCount(), 1u);
    doc.OnRedo();
    // The pointer was taken before the undo, so this shows that redo brings back the same figure
    // object and joins it to the group again, rather than making a new copy.
    EXPECT_TRUE(group->hasMember(copy));
    EXPECT_EQ(group->memberCount(), 3u);
}

TEST(CopyOperations, JointGroupsGetUniqueNamesAndHangUnderTheirParentsCopies) {
    CTalvixDoc doc;
    Na3DViewFigureGroup* body = addGroup(doc, L"Body", nullptr);
    Na3DViewFigureBase* armJoint = nullptr;
    Na3DViewFigureBase* handJoint = nullptr;
    Na3DViewFigureGroup* arm = addJoint(doc, L"Arm", {1, 0, 0}, body, false, &armJoint);
    Na3DViewFigureGroup* hand = addJoint(doc, L"Hand", {2, 0, 0}, arm, false, &handJoint);
    Na3DViewTPolyMesh* member = addCube(doc, 0, 0, 0, 1);
    hand->addFigure(member, nullptr);

    // Two passes over the arm, the hand and a member of the hand.
    NaCopyMath::ReproduceValues v;
    v.move = Na3DPoint(10, 0, 0);
    // The joint figures stand for their nodes here. The body has no figure among the sources, so
    // it is not copied, and that decides where the arm's copies are hung.
    ASSERT_TRUE(NaCopyOperations::reproduce(doc, {armJoint, handJoint, member}, 2, v,
                                            Na3DPoint(0, 0, 0)));
    // Body, Arm and Hand, plus two copied joints in each of two passes, make seven. The copies are
    // appended pass by pass, so pass p has its arm at index 3 + 2p and its hand at 4 + 2p.
    ASSERT_EQ(doc.m_groups.size(), 7u);
    const std::wstring names[4] = {L"Arm(1)", L"Hand(1)", L"Arm(2)", L"Hand(2)"};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(doc.m_groups[3 + k]->m_name, names[k]) << k;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Na3DViewFigureGroup* armCopy = doc.m_groups[3 + 2 * pass];
        Na3DViewFigureGroup* handCopy = doc.m_groups[4 + 2 * pass];
        EXPECT_EQ(armCopy->m_parent, body) << "the arm's parent was not copied";
        EXPECT_EQ(handCopy->m_parent, armCopy);
        ASSERT_TRUE(armCopy->m_children);
        EXPECT_EQ(armCopy->m_children->front(), handCopy);
        // The joints' data went through the pass's transform, and each copy shows as a joint
        // figure of its own.
        EXPECT_EQ(armCopy->getKind(), 2);
        // The arm's centre starts at x = 1, so its copies are at 11 and 21; the hand's, from x =
        // 2, are at 12 and 22.
        EXPECT_TRUE(near(armCopy->m_centre, Na3DPoint(1 + 10.0 * (pass + 1), 0, 0)));
        EXPECT_TRUE(near(handCopy->m_centre, Na3DPoint(2 + 10.0 * (pass + 1), 0, 0)));
        EXPECT_NE(jointFigureOf(doc, armCopy), nullptr);
        EXPECT_NE(jointFigureOf(doc, handCopy), nullptr);
        EXPECT_EQ(armCopy->getJointFigure(), jointFigureOf(doc, armCopy));
        // The member joined the hand's copy.
        Na3DViewFigureBase* memberCopy = doc.m_figures[doc.m_figures.size() - 2 + pass];
        EXPECT_EQ(memberCopy->getGroup(), handCopy);
        EXPECT_TRUE(handCopy->hasMember(memberCopy));
    }
    EXPECT_TRUE(near(arm->m_centre, Na3DPoint(1, 0, 0))) << "the source joint stays";
    // Records: one group record per copied joint, pass by pass, then the added figures.
    auto* step = dynamic_cast<NaCommandComposite*>(doc.m_history[doc.m_historyIndex]);
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(step->childCount(), 5u);
    for (int k = 0; k < 4; ++k)
        EXPECT_NE(dynamic_cast<NaMEGroupCommand*>(step->child(k)), nullptr) << k;
    EXPECT_NE(dynamic_cast<NaAddCommand*>(step->child(4)), nullptr);
    EXPECT_TRUE(doc.m_groupsChanged);

    // One undo removes every copy, every copied group and its joint figure; the tree is as
    // before.
    doc.OnUndo();
    EXPECT_EQ(doc.m_groups.size(), 3u);
    EXPECT_EQ(doc.m_figures.size(), 3u);
    ASSERT_TRUE(body->m_children);
    EXPECT_EQ(body->m_children->size(), 1u);
    EXPECT_EQ(hand->memberCount(), 1u);
    doc.OnRedo();
    EXPECT_EQ(doc.m_groups.size(), 7u);
    EXPECT_EQ(doc.m_figures.size(), 9u);
    // The original arm and its two copies. The hands hang under their own arms and do not count
    // here.
    EXPECT_EQ(body->m_children->size(), 3u);
    dropJointFigures(doc);
}

// Covers both outcomes for a skinned figure. When its bone is copied in the same run, weights and
// bind matrices are carried over to the new bone; when it is not, the copy is bound anew to the
// old one.
TEST(CopyOperations, SkinFollowsTheCopiedSkeletonWhenItsBonesWereCopied) {
    CTalvixDoc doc;
    Na3DViewFigureBase* boneFigure = nullptr;
    Na3DViewFigureGroup* bone = addJoint(doc, L"Bone", {0, 0, 0}, nullptr, true, &boneFigure);
    Na3DViewFigureGroup* tip = addJoint(doc, L"Tip", {4, 0, 0}, bone, false);
    (void)tip;
    Na3DViewTPolyMesh* skin = addCube(doc, 0, -0.5, -0.5, 1);
    // Passing true binds the cube to the skeleton, which fills in the bone weights and bind
    // matrices that the following lines depend on.
    bone->addFigure(skin, true);
    Na3DViewFigureGroup::OneFigData* source = nullptr;
    ASSERT_TRUE(bone->findFigureData(skin, source));
    ASSERT_TRUE(source && source->m_bonePoints);
    ASSERT_FALSE(source->m_bindMatrices.empty());
    ASSERT_EQ(source->m_bindMatrices.front().first, bone);
    // A bind matrix as a posed skeleton leaves it: a quarter turn about Z, then (1, 0, 0).
    const double posed[12] = {0, -1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0};
    // Written straight into the group's own record, so the run meets a matrix that is not the
    // identity. With an identity matrix, a copy that dropped the source's matrix and kept just the
    // move would still pass.
    std::copy(posed, posed + 12, source->m_bindMatrices.front().second.m);

    NaCopyMath::ReproduceValues v;
    v.move = Na3DPoint(0, 5, 0);
    ASSERT_TRUE(NaCopyOperations::reproduce(doc, {boneFigure, skin}, 1, v, Na3DPoint()));
    // The copied joint is the last group added, and the skin's copy the last figure, since
    // ordinary copies follow the joint figures.
    Na3DViewFigureGroup* boneCopy = doc.m_groups.back();
    EXPECT_EQ(boneCopy->m_name, L"Bone(1)");
    EXPECT_TRUE(boneCopy->isBone());
    Na3DViewFigureBase* skinCopy = doc.m_figures.back();
    ASSERT_EQ(skinCopy->getGroup(), boneCopy);
    const Na3DViewFigureGroup::OneFigData* copied = boneCopy->figureData(skinCopy);
    ASSERT_TRUE(copied && copied->m_bonePoints);
    ASSERT_EQ(copied->m_bonePoints->size(), source->m_bonePoints->size());
    for (size_t i = 0; i < copied->m_bonePoints->size(); ++i) {
        const NaBoneInfPoint* a = (*source->m_bonePoints)[i];
        const NaBoneInfPoint* b = (*copied->m_bonePoints)[i];
        // A point may have no weights at all, held as null. The copy must have nulls at the same
        // positions, because the two lists are matched by vertex index.
        ASSERT_EQ(a == nullptr, b == nullptr) << i;
        if (!a) continue;
        ASSERT_EQ(a->count(), b->count());
        for (uint32_t k = 0; k < a->count(); ++k) {
            EXPECT_EQ(b->joint(k), boneCopy) << "the weights name the copied bone";
            EXPECT_EQ(b->weight(k), a->weight(k));
        }
    }
    // Every bind matrix is the copy's transform times the source's: the turn, then (1, 5, 0).
    ASSERT_EQ(copied->m_bindMatrices.size(), source->m_bindMatrices.size());
    EXPECT_EQ(copied->m_bindMatrices.front().first, boneCopy);
    const double* m = copied->m_bindMatrices.front().second.m;
    // The matrix is three rows of four with the translation in the fourth column. Moving by (0, 5,
    // 0) after the turn adds 5 to element 7 and leaves the rest, so (1, 0, 0) becomes (1, 5, 0).
    // Multiplying in the other order would turn the move as well and give (-4, 0, 0).
    const double expected[12] = {0, -1, 0, 1, 1, 0, 0, 5, 0, 0, 1, 0};
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(m[k], expected[k], 1e-12) << k;
    EXPECT_EQ(bone->figureData(skin)->m_bindMatrices.front().first, bone) << "the source keeps";

    // Without its bone the copy stays with the source skeleton, bound afresh by it where the
    // copy stands: turning the bone then turns the copy from its own place.
    doc.OnUndo();
    // Takes the planted pose out again, so that the second half starts from an ordinary binding.
    // The bone is not among the sources this time.
    source->m_bindMatrices.front().second = Na3DViewFigureGroup::BindMatrix();
    ASSERT_TRUE(NaCopyOperations::reproduce(doc, {skin}, 1, v, Na3DPoint()));
    skinCopy = doc.m_figures.back();
    EXPECT_EQ(skinCopy->getGroup(), bone);
    const Na3DViewFigureGroup::OneFigData* fresh = bone->figureData(skinCopy);
    ASSERT_TRUE(fresh && fresh->m_bonePoints);
    for (const NaBoneInfPoint* p : *fresh->m_bonePoints) {
        if (!p) continue;
        for (uint32_t k = 0; k < p->count(); ++k) EXPECT_EQ(p->joint(k), bone);
    }
    std::vector<Na3DPoint> placed, turned;
    skinCopy->getVertices(placed);
    bone->applyJointValues(M_PI / 2, 0);
    skinCopy->getVertices(turned);
    ASSERT_EQ(placed.size(), turned.size());
    for (size_t i = 0; i < placed.size(); ++i)
        EXPECT_TRUE(near(turned[i], Na3DPoint(-placed[i].y, placed[i].x, placed[i].z), 1e-9)) << i;
    // Puts the skeleton back in its rest position before the document is torn down.
    bone->applyJointValues(0, 0);
    dropJointFigures(doc);
}

TEST(CopyOperations, ACopyBoundAfreshMovesWithTheSkeletonFromWhereItStands) {
    // Two bones meeting at x = 10: points near the junction blend both, and a blended point
    // moves by its bind position.
    CTalvixDoc doc;
    Na3DViewFigureGroup* shoulder = addJoint(doc, L"shoulder", {0, 0, 0}, nullptr, true);
    Na3DViewFigureGroup* elbow = addJoint(doc, L"elbow", {10, 0, 0}, shoulder, true);
    addJoint(doc, L"hand", {20, 0, 0}, elbow, true);
    // One point lies exactly on the junction, one on each side of it, and one well inside the
    // first bone, so both blended and singly held points are compared.
    auto* skin = new TestFigure({{9.5, 0, 0}, {10, 0, 0}, {10.5, 0, 0}, {3, 0, 0}});
    doc.m_figures.push_back(skin);
    skin->setSelected(true);
    shoulder->addFigure(skin, true);
    // Index 1 is the point at (10, 0, 0). The test would prove little if that point followed one
    // bone, so the blend is made a condition for going on.
    const NaBoneInfPoint* junction = (*shoulder->figureData(skin)->m_bonePoints)[1];
    ASSERT_TRUE(junction && junction->count() == 2) << "the junction blends both bones";

    // The copy stays with the source skeleton; a figure bound where the copy stands is the
    // reference for how it must follow the skeleton.
    NaCopyMath::ReproduceValues v;
    v.move = Na3DPoint(0, 5, 0);
    ASSERT_TRUE(NaCopyOperations::reproduce(doc, {skin}, 1, v, Na3DPoint()));
    Na3DViewFigureBase* copy = doc.m_figures.back();
    ASSERT_EQ(copy->getGroup(), shoulder);
    Na3DViewFigureBase* reference = skin->clone();
    Na3DTMatrix up;
    setTranslateMatrix(up, 0, 5, 0);
    reference->transform(up);
    doc.m_figures.push_back(reference);
    // The reference is moved first and bound afterwards, so its bind positions are those at y = 5.
    // Binding before the move would record the source's place instead, and it could no longer
    // serve as the known answer.
    shoulder->addFigure(reference, true);

    std::vector<Na3DPoint> before, moved, expected;
    copy->getVertices(before);
    elbow->applyJointValues(M_PI / 2, 0);
    copy->getVertices(moved);
    reference->getVertices(expected);
    ASSERT_EQ(moved.size(), expected.size());
    for (size_t i = 0; i < moved.size(); ++i) EXPECT_TRUE(near(moved[i], expected[i], 1e-9)) << i;
    // Without this check the comparison above would also pass if the turn had moved neither the
    // copy nor the reference.
    EXPECT_FALSE(near(moved[1], before[1], 1e-3)) << "the junction point moved";
    elbow->applyJointValues(0, 0);
    for (Na3DViewFigureGroup* g : doc.m_groups) g->removeAllFigures();
    dropJointFigures(doc);
}

TEST(CopyOperations, MovePathsAreCopiedAndMirroredWithTheCopy) {
    CTalvixDoc doc;
    Na3DViewFigureGroup* joint = addJoint(doc, L"J", {0, 0, 0}, nullptr);
    auto* point = addFigure(doc, new Na3DViewPoint(Na3DPoint(1, 1, 0), nullptr), true);
    joint->addFigure(point, nullptr);
    // Records a path for vertex 0, the one vertex a point figure has, which is why the path is
    // looked up at index 0 below.
    joint->recordMovePathKeys(point, {Na3DPoint(0, 2, 0)}, {0});
    const Na3DViewFigureGroup::OneFigData* source = joint->figureData(point);
    ASSERT_TRUE(source && source->m_movePaths && (*source->m_movePaths)[0]);
    const Na3DNurbsCurve& path = *(*source->m_movePaths)[0];

    NaCopyMath::ReproduceValues v;
    v.mirrorDirection = Na3DPoint(0, 1, 0);
    ASSERT_TRUE(NaCopyOperations::reproduce(doc, {point}, 2, v, Na3DPoint()));
    ASSERT_EQ(doc.m_figures.size(), 4u);
    for (int i = 1; i <= 2; ++i) {
        // The joint's figure is at index 0 and the source point at 1, so copy i is at 1 + i.
        Na3DViewFigureBase* copy = doc.m_figures[1 + i];
        ASSERT_EQ(copy->getGroup(), joint);
        const Na3DViewFigureGroup::OneFigData* d = joint->figureData(copy);
        ASSERT_TRUE(d && d->m_movePaths && (*d->m_movePaths)[0]) << i;
        const Na3DNurbsCurve& c = *(*d->m_movePaths)[0];
        // A shared curve would be changed in the source as soon as the copy's was mirrored, and
        // two owners would hold one object.
        EXPECT_NE(&c, &path) << "a copy of its own";
        ASSERT_EQ(c.getControlPointCount(), path.getControlPointCount());
        for (int k = 0; k < c.getControlPointCount(); ++k) {
            Na3DHPoint a, b;
            path.getHControlPoint(a, k);
            c.getHControlPoint(b, k);
            EXPECT_EQ(b[0], a[0]);
            // Mirroring across y = 0 changes the sign of the second coordinate and leaves the
            // others, the weight in b[3] included. Copy 2 is mirrored twice and so has the
            // source's values again. A sign change is exact, so the values are compared without a
            // tolerance.
            EXPECT_EQ(b[1], i == 1 ? -a[1] : a[1]) << "copy 1 is mirrored";
            EXPECT_EQ(b[2], a[2]);
            EXPECT_EQ(b[3], a[3]);
        }
    }
    dropJointFigures(doc);
}

// A pass over no figures is allowed, but it yields nothing to file: commit answers false and the
// history gains no empty step for the user to undo.
TEST(CopyOperations, AnEmptyRunFilesNothing) {
    CTalvixDoc doc;
    const int before = doc.GetHistoryPosition();
    {
        NaCopyRun run(&doc, L"図形の複製");
        Na3DTMatrix w;
        setIdentityMatrix(w);
        run.pass({}, w, false, true);
        EXPECT_FALSE(run.commit());
    }
    EXPECT_EQ(doc.GetHistoryPosition(), before);
    EXPECT_FALSE(doc.m_modified);
}

TEST(CopyOperations, ARunDroppedWithoutCommitTakesItsPassesBack) {
    CTalvixDoc doc;
    Na3DViewFigureBase* joint = nullptr;
    Na3DViewFigureGroup* arm = addJoint(doc, L"Arm", {1, 0, 0}, nullptr, false, &joint);
    Na3DViewTPolyMesh* member = addCube(doc, 0, 0, 0, 1);
    arm->addFigure(member, nullptr);
    {
        NaCopyRun run(&doc, L"図形の複製");
        Na3DTMatrix w;
        setTranslateMatrix(w, 5, 0, 0);
        run.pass({joint, member}, w, false, true);
        EXPECT_EQ(doc.m_groups.size(), 2u);
        EXPECT_EQ(doc.m_figures.size(), 3u) << "the copy's joint figure";
        // The joint's copy and its figure are already in the document, while the cube's copy is
        // still held by the run. Both kinds have to be undone when the run is dropped.
        EXPECT_EQ(run.cloneCount(), 1u);
    }
    EXPECT_EQ(doc.m_groups.size(), 1u);
    EXPECT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(arm->memberCount(), 1u);
    // The list of children may be missing or present but empty; either means that no copied node
    // is left hanging under the arm.
    EXPECT_FALSE(arm->m_children && !arm->m_children->empty());
    dropJointFigures(doc);
}

namespace {

// A point figure whose clone fails for want of memory after `budget` clones.
class FailingPoint : public Na3DViewPoint {
public:
    FailingPoint(const Na3DPoint& p, int budget) : Na3DViewPoint(p, nullptr), m_budget(budget) {}
    Na3DViewFigureBase* clone() override {
        // The budget is tested and then lowered, so a budget of 1 lets the first clone through and
        // makes the second throw.
        if (m_budget-- <= 0) throw std::bad_alloc();
        return Na3DViewPoint::clone();
    }

private:
    int m_budget;
};

}  // namespace

// The failure comes in the middle of a run, once there is something to take back, and the
// exception must still reach the caller after the document has been restored.
TEST(CopyOperations, ARunThatRunsOutOfMemoryLeavesTheDocumentAsItWas) {
    CTalvixDoc doc;
    Na3DViewFigureBase* joint = nullptr;
    Na3DViewFigureGroup* arm = addJoint(doc, L"Arm", {1, 0, 0}, nullptr, false, &joint);
    Na3DViewTPolyMesh* cube = addCube(doc, 0, 0, 0, 1);
    arm->addFigure(cube, nullptr);
    // Placed last among the sources with a budget of one clone, so pass 1 succeeds in full and
    // pass 2 fails. By then a joint has been copied and figures cloned, and the third pass is
    // never reached.
    auto* failing = addFigure(doc, new FailingPoint({3, 3, 3}, 1), true);
    const int before = doc.GetHistoryPosition();
    NaCopyMath::ReproduceValues v;
    v.move = Na3DPoint(4, 0, 0);
    EXPECT_THROW(NaCopyOperations::reproduce(doc, {joint, cube, failing}, 3, v, Na3DPoint()),
                 std::bad_alloc);
    // The joint's figure, the cube and the failing point: the three sources and nothing from
    // either pass.
    EXPECT_EQ(doc.m_figures.size(), 3u);
    EXPECT_EQ(doc.m_groups.size(), 1u);
    EXPECT_EQ(arm->memberCount(), 1u);
    EXPECT_EQ(doc.GetHistoryPosition(), before);
    EXPECT_FALSE(doc.m_modified);
    dropJointFigures(doc);
}

}  // namespace copy_operations_test_file

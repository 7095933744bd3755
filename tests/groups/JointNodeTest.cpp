// The group and joint node: kinds, tree walks, member records and properties.
#include <gtest/gtest.h>

#include <cmath>

#include "groups/JointTestSupport.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace joint_node_test_file {

namespace {

constexpr double kPi = 3.14159265358979;

TEST(JointNode, KindRangesAndScaleStart) {
    struct Row {
        int kind;
        double min1, max1, min2, max2, value1;
    };
    const Row rows[] = {
        {0, 0, 0, -kPi, kPi, 0},
        {1, 0, 1, -kPi, kPi, 0},
        {2, -kPi, kPi, 0, kPi, 0},
        // A scale joint starts at factor 1: a factor of 0 has no inverse.
        {3, 1, 10, -kPi, kPi, 1},
        {4, 0, kPi, -kPi, kPi, 0},
        {5, 0, 1, -kPi, kPi, 0},
        {9, 0, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        Na3DViewFigureGroup g(L"n", r.kind);
        EXPECT_EQ(g.m_min1, r.min1) << r.kind;
        EXPECT_EQ(g.m_max1, r.max1) << r.kind;
        EXPECT_EQ(g.m_min2, r.min2) << r.kind;
        EXPECT_EQ(g.m_max2, r.max2) << r.kind;
        EXPECT_EQ(g.m_value1, r.value1) << r.kind;
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(g.m_unposeMatrix.values()[i]));
    }
}

TEST(JointNode, ChildListsAndUnlinking) {
    Na3DViewFigureGroup root(L"r", 0), a(L"a", 0), b(L"b", 0), a1(L"a1", 0);
    root.addChild(&a);
    root.removeChild(&a);
    EXPECT_EQ(root.m_children, nullptr);  // the last child takes the list with it
    root.addChild(&a);
    root.addChild(&a);  // twice: once
    root.addChild(&b);
    a.m_parent = b.m_parent = &root;
    a.addChild(&a1);
    a1.m_parent = &a;
    ASSERT_EQ(root.m_children->size(), 2u);

    std::vector<Na3DViewFigureGroup*> d{&a1};
    root.collectDescendants(d);
    EXPECT_EQ(d, (std::vector<Na3DViewFigureGroup*>{&b, &a, &a1}));

    // A root's children become roots when it leaves the tree.
    root.unlinkFromTree();
    EXPECT_EQ(root.m_children, nullptr);
    EXPECT_EQ(a.m_parent, nullptr);
    EXPECT_EQ(b.m_parent, nullptr);
    // An inner node hands its children to its parent.
    a.m_parent = &root;
    root.addChild(&a);
    a.unlinkFromTree();
    EXPECT_EQ(a1.m_parent, &root);
    EXPECT_EQ(*root.m_children, std::vector<Na3DViewFigureGroup*>{&a1});
}

TEST(JointNode, BoneChains) {
    CTalvixDoc doc;
    auto* top = makeJoint(doc, L"top", {2, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, true});
    auto* mid = makeJoint(doc, L"mid", {2, {10, 0, 0}, {1, 0, 0}, {0, 0, 1}, true}, top);
    auto* leaf = makeJoint(doc, L"leaf", {1, {20, 0, 0}, {1, 0, 0}, {0, 0, 1}, false}, mid);
    auto* plain = makeJoint(doc, L"plain", {0, {}, {1, 0, 0}, {0, 0, 1}, false}, mid);
    auto* below = makeJoint(doc, L"below", {2, {30, 0, 0}, {1, 0, 0}, {0, 0, 1}, true}, leaf);

    std::vector<Na3DViewFigureGroup*> chain;
    mid->collectBoneChain(chain);
    // From the topmost bone, through bones only; a joint below a bone is a leaf of the chain.
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0], top);
    EXPECT_NE(std::find(chain.begin(), chain.end(), leaf), chain.end());
    EXPECT_EQ(std::find(chain.begin(), chain.end(), plain), chain.end());
    EXPECT_EQ(std::find(chain.begin(), chain.end(), below), chain.end());
    EXPECT_EQ(mid->boneChainRoot(), top);
    EXPECT_EQ(leaf->boneChainRoot(), leaf);
    leaf->collectBoneChain(chain);
    EXPECT_TRUE(chain.empty());
    plain->collectBoneChain(chain);
    EXPECT_TRUE(chain.empty());
}

TEST(JointNode, MemberRecordsCloneAndRestoreInPlace) {
    Na3DViewFigureGroup g(L"g", 0);
    EXPECT_FALSE(g.removeAllFigures());
    TestFigure f1, f2, f3;
    auto* d1 = new Na3DViewFigureGroup::OneFigData();
    setRecordWeights(d1, {0.25});
    g.addFigure(&f1, d1);
    g.addFigure(&f2, static_cast<Na3DViewFigureGroup::OneFigData*>(nullptr));
    g.addFigure(&f3, new Na3DViewFigureGroup::OneFigData());
    std::vector<Na3DViewFigureBase*> members{&f3};
    g.getFigures(members);
    EXPECT_EQ(members, (std::vector<Na3DViewFigureBase*>{&f1, &f2, &f3}));  // insertion order
    EXPECT_EQ(f2.getGroup(), &g);

    auto* saved = g.cloneAllFigureData();
    g.setFigureData(Na3DViewFigureGroup::OneFigData(), &f1);
    auto* changed = new Na3DViewFigureGroup::OneFigData();
    setRecordWeights(changed, {9});
    g.replaceFigureData(&f2, changed);
    g.restoreAllFigureData(*saved);
    delete saved;
    EXPECT_EQ(recordWeights(g.figureData(&f1)), std::vector<double>{0.25});
    EXPECT_EQ(g.figureData(&f2), nullptr);
    EXPECT_NE(g.figureData(&f3), nullptr);

    TestFigure stranger;
    Na3DViewFigureGroup::OneFigData out;
    EXPECT_FALSE(g.getFigureData(&stranger, out));
    EXPECT_FALSE(g.setFigureData(out, &stranger));
    EXPECT_TRUE(g.removeAllFigures());
    EXPECT_EQ(f1.getGroup(), nullptr);
    EXPECT_EQ(g.getFigureCount(), 0);
}

TEST(JointNode, AxesRefuseShortVectorsAndPropertiesCopy) {
    Na3DViewFigureGroup g(L"g", 5);
    EXPECT_FALSE(g.setXAxis(Na3DPoint(0, 0, 0)));
    EXPECT_FALSE(g.setZAxis(Na3DPoint(NAN, 0, 0)));
    EXPECT_EQ(g.m_xAxisVector, Na3DPoint(1, 0, 0));
    // A rig drawn in metres has axes as short as its bones.
    ASSERT_TRUE(g.setXAxis(Na3DPoint(1e-5, 0, 0)));
    EXPECT_EQ(g.m_xAxis, Na3DPoint(1, 0, 0));
    ASSERT_TRUE(g.setXAxis(Na3DPoint(0, 2, 0)));
    EXPECT_EQ(g.m_xAxis, Na3DPoint(0, 1, 0));
    ASSERT_TRUE(g.setZAxis(Na3DPoint(0, 0, 3)));

    // A path from a curve: the centre moves to its start, the path is kept relative to it.
    Na3DNurbsCurve line({0, 0, 1, 1}, {Na3DHPoint(5, 5, 5, 1), Na3DHPoint(15, 5, 5, 1)}, 1, false);
    g.setPathFromCurve(line);
    EXPECT_EQ(g.m_centre, Na3DPoint(5, 5, 5));
    EXPECT_EQ(g.m_xAxisVector, Na3DPoint(1, 0, 0));
    Na3DPoint start;
    ASSERT_TRUE(g.getPath()->getPoint(start, 0));
    EXPECT_TRUE(near3(start, Na3DPoint(0, 0, 0), 1e-12));
    Na3DViewFigureGroup plain(L"p", 2);
    plain.setPathFromCurve(line);
    EXPECT_EQ(plain.getPath(), nullptr);

    g.setValues(0.5, 0);
    g.setAnimationData(
        new Na2DNurbsCurve({0, 0, 1, 1}, {Na2DHPoint(0, 0, 1), Na2DHPoint(1, 1, 1)}, 1, false), 1,
        0, nullptr, 0, 0);
    Na3DViewFigureGroup other(L"o", 0), parent(L"p", 0), child(L"c", 0);
    TestFigure member;
    other.addFigure(&member, static_cast<Na3DViewFigureGroup::OneFigData*>(nullptr));
    other.m_parent = &parent;
    other.addChild(&child);
    g.copyPropertiesTo(other);
    EXPECT_EQ(other.m_kind, 5);
    EXPECT_EQ(other.m_centre, Na3DPoint(5, 5, 5));
    EXPECT_NE(other.getPath(), g.getPath());
    ASSERT_NE(other.m_animationCurve1, nullptr);
    EXPECT_NE(other.m_animationCurve1, g.m_animationCurve1);
    EXPECT_EQ(other.getFigureCount(), 1);
    EXPECT_EQ(other.m_parent, &parent);
    EXPECT_EQ(other.m_children->size(), 1u);
    // The copy's matrices describe its new frame and values: the rest pose maps back onto the
    // present pose.
    const Na3DTMatrix id = other.m_poseMatrix * other.m_unposeMatrix;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(id.get(r, c), r == c ? 1.0 : 0.0, 1e-12);
    other.removeAllFigures();
}

}  // namespace

}  // namespace joint_node_test_file

// Bone influences, bind matrices and the blended movement of bound control points.
#include <gtest/gtest.h>

#include <memory>

#include "document/NaBoneInfPoint.h"
#include "document/NaCommandComposite.h"
#include "document/NaJointTransfer.h"
#include "groups/JointTestSupport.h"

namespace {

constexpr double kPi = 3.14159265358979;

// Shoulder, elbow and hand on the X axis, 10 apart, all bones turning about Z.
struct Arm {
    explicit Arm(float tip = 0, float origin = 0) {
        shoulder = makeJoint(doc, L"shoulder", {2, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, true});
        elbow = makeJoint(doc, L"elbow", {2, {10, 0, 0}, {1, 0, 0}, {0, 0, 1}, true}, shoulder);
        hand = makeJoint(doc, L"hand", {2, {20, 0, 0}, {1, 0, 0}, {0, 0, 1}, true}, elbow);
        shoulder->setBoneWeights(0, tip);
        elbow->setBoneWeights(origin, 0);
    }
    ~Arm() { releaseMembers(doc); }
    CTalvixDoc doc;
    Na3DViewFigureGroup* shoulder;
    Na3DViewFigureGroup* elbow;
    Na3DViewFigureGroup* hand;
};

std::vector<std::pair<std::wstring, double>> influences(const NaBoneInfPoint* p) {
    std::vector<std::pair<std::wstring, double>> out;
    for (uint32_t k = 0; p && k < p->count(); ++k) out.emplace_back(p->joint(k)->m_name, p->weight(k));
    return out;
}

TEST(Skinning, InfluencesAlongAChain) {
    struct Row {
        const char* name;
        float tip, origin;
        Na3DPoint point;
        std::vector<std::pair<std::wstring, double>> expected;
    };
    const Row rows[] = {
        // Equal bones meeting with both blend settings 0: half and half at the junction.
        {"junction", 0, 0, {10, 0, 0}, {{L"shoulder", 0.5}, {L"elbow", 0.5}}},
        {"upper arm", 0, 0, {2, 1, 0}, {{L"shoulder", 1}}},
        {"before the chain", 0, 0, {-5, 0, 0}, {{L"shoulder", 1}}},
        {"forearm end", 0, 0, {19, 0, 0}, {{L"elbow", 1}}},
        // Settings of 0.9999 narrow the blend to 0.0001 of each half bone: 0.001 away from the
        // junction a point has one bone, 0.0004 away it still blends.
        {"narrow outside", 0.9999f, 0.9999f, {10.001, 0, 0}, {{L"elbow", 1}}},
        {"narrow inside", 0.9999f, 0.9999f, {9.9999, 0, 0}, {}},
    };
    for (const Row& r : rows) {
        Arm arm(r.tip, r.origin);
        std::unique_ptr<NaBoneInfPoint> p(arm.shoulder->computeBoneInfluence(r.point));
        ASSERT_NE(p, nullptr) << r.name;
        EXPECT_EQ(Na3DPoint(*p), r.point) << r.name;
        if (r.expected.empty()) {
            EXPECT_EQ(p->count(), 2u) << r.name;
            EXPECT_NEAR(p->weight(0) + p->weight(1), 1.0, 1e-15) << r.name;
            continue;
        }
        const auto got = influences(p.get());
        ASSERT_EQ(got.size(), r.expected.size()) << r.name;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].first, r.expected[k].first) << r.name;
            EXPECT_NEAR(got[k].second, r.expected[k].second, 1e-12) << r.name;
        }
    }
    // No bone: no influence.
    CTalvixDoc doc;
    auto* plain = makeJoint(doc, L"p", {2, {}, {1, 0, 0}, {0, 0, 1}, false});
    EXPECT_EQ(plain->computeBoneInfluence(Na3DPoint(1, 0, 0)), nullptr);
}

TEST(Skinning, SingleInfluenceMovesByTheWholeDeltaWhateverItsWeight) {
    CTalvixDoc doc;
    auto* j = makeJoint(doc, L"j", {1, {}, {1, 0, 0}, {0, 0, 1}, true});
    auto* f = new TestFigure({Na3DPoint(0, 1, 0)});
    doc.m_figures.push_back(f);
    auto* record = new Na3DViewFigureGroup::OneFigData();
    auto* p = new NaBoneInfPoint(Na3DPoint(0, 1, 0));
    p->resize(1);
    p->setInfluence(j, 0.3, 0);
    record->m_bonePoints = new std::vector<NaBoneInfPoint*>{p};
    record->m_bindMatrices.emplace_back(j, Na3DViewFigureGroup::BindMatrix());
    j->addFigure(f, record);
    j->applyJointValues(2, 0);
    EXPECT_TRUE(near3(f->pts()[0], Na3DPoint(2, 1, 0), 1e-12));
    releaseMembers(doc);
}

TEST(Skinning, RebindStartsFromThePresentPositions) {
    Arm arm;
    auto* f = new TestFigure({Na3DPoint(2, 0, 0), Na3DPoint(10, 0, 0)});
    arm.doc.m_figures.push_back(f);
    arm.shoulder->addFigure(f, true);
    NaCommandComposite steps;
    arm.elbow->setJointValues(&steps, 0.5, 0, false, 0);
    Na3DViewFigureGroup::OneFigData* d = nullptr;
    ASSERT_TRUE(arm.shoulder->findFigureData(f, d));
    ASSERT_EQ(d->m_bindMatrices.size(), 2u);
    EXPECT_NE(d->findBindMatrix(arm.elbow)->m[0], 1.0);
    // An edit moved a point: the rebind takes the present positions as the bind pose, so every
    // bind matrix starts again from the identity and nothing jumps at the next pose change.
    f->pts()[0] = Na3DPoint(19, 0, 0);
    const std::vector<Na3DPoint> before = f->pts();
    arm.shoulder->rebindMember(f);
    ASSERT_TRUE(arm.shoulder->findFigureData(f, d));
    for (const auto& e : d->m_bindMatrices)
        for (int k = 0; k < 12; ++k) EXPECT_EQ(e.second.m[k], Na3DViewFigureGroup::BindMatrix().m[k]);
    EXPECT_EQ(influences((*d->m_bonePoints)[0]),
              (std::vector<std::pair<std::wstring, double>>{{L"elbow", 1}}));
    arm.elbow->setJointValues(&steps, 0.5, 0, false, 0);
    EXPECT_TRUE(near3(f->pts()[0], before[0], 1e-12));
    EXPECT_TRUE(near3(f->pts()[1], before[1], 1e-12));
}

// Every bound point ends at the weighted sum of its bones' transforms of its bind position,
// whatever order the joints moved in, and goes back exactly with the undo records.
TEST(Skinning, BoundPointsAreTheWeightedSumOfTheirBonesTransforms) {
    Arm arm(0.2f, 0.3f);
    std::vector<Na3DPoint> bind;
    for (int i = 0; i <= 40; ++i) bind.emplace_back(i * 0.5, (i % 3) * 0.25 - 0.25, 0.1 * (i % 2));
    auto* f = new TestFigure(bind);
    arm.doc.m_figures.push_back(f);
    arm.shoulder->addFigure(f, true);

    NaCommandComposite steps;
    arm.elbow->setJointValues(&steps, 0.7, 0, false, 0);
    arm.shoulder->setJointValues(&steps, 0.3, 0, false, 0);
    arm.elbow->setJointValues(&steps, 1.1, 0, false, 0);

    // Absolute transforms of the bones from the bind pose: the shoulder turns about the origin,
    // the elbow (and the hand below it) about its bind centre first.
    Na3DTMatrix rs, re, to, back;
    setRotateXYZMatrix(rs, 0, 0, 0.3);
    setRotateXYZMatrix(re, 0, 0, 1.1);
    setTranslateMatrix(to, 10, 0, 0);
    setTranslateMatrix(back, -10, 0, 0);
    const Na3DTMatrix shoulderT = rs;
    const Na3DTMatrix elbowT = rs * to * re * back;
    const Na3DViewFigureGroup::OneFigData* d = arm.shoulder->figureData(f);
    int blended = 0;
    for (size_t i = 0; i < bind.size(); ++i) {
        const NaBoneInfPoint* p = (*d->m_bonePoints)[i];
        ASSERT_NE(p, nullptr);
        Na3DPoint expected;
        for (uint32_t k = 0; k < p->count(); ++k) {
            const Na3DTMatrix& t = p->joint(k) == arm.shoulder ? shoulderT : elbowT;
            Na3DPoint q;
            t.transformPoint(q, bind[i]);
            expected += q * p->weight(k);
        }
        blended += p->count() > 1;
        EXPECT_TRUE(near3(f->pts()[i], expected, 1e-9)) << i;
    }
    EXPECT_GT(blended, 3);

    steps.undo();
    for (size_t i = 0; i < bind.size(); ++i) {
        EXPECT_EQ(f->pts()[i].x, bind[i].x) << i;
        EXPECT_EQ(f->pts()[i].y, bind[i].y) << i;
        EXPECT_EQ(f->pts()[i].z, bind[i].z) << i;
    }
    EXPECT_EQ(arm.elbow->m_value1, 0);
    EXPECT_EQ(arm.hand->m_centre, Na3DPoint(20, 0, 0));
    for (const auto& e : arm.shoulder->figureData(f)->m_bindMatrices)
        for (int k = 0; k < 12; ++k) EXPECT_EQ(e.second.m[k], Na3DViewFigureGroup::BindMatrix().m[k]);
    steps.redo();
    EXPECT_NEAR(arm.hand->m_centre.y, (elbowT.get(1, 0) * 20 + elbowT.get(1, 3)), 1e-12);
}

TEST(Skinning, MovingABoneJointAsAWholeCarriesItsSkin) {
    Arm arm;
    auto* f = new TestFigure({Na3DPoint(5, 0, 0), Na3DPoint(10, 0, 0)});
    arm.doc.m_figures.push_back(f);
    arm.shoulder->addFigure(f, true);
    Na3DTMatrix shift;
    setTranslateMatrix(shift, 0, 4, 0);
    arm.shoulder->transformBoundMembers(shift);
    EXPECT_EQ(f->pts()[0], Na3DPoint(5, 4, 0));
    // The bind matrices moved too: a later pose change starts from the moved skin.
    arm.shoulder->setCentre(Na3DPoint(0, 4, 0));
    arm.elbow->setCentre(Na3DPoint(10, 4, 0));
    arm.hand->setCentre(Na3DPoint(20, 4, 0));
    arm.elbow->applyJointValues(0, 0);
    EXPECT_TRUE(near3(f->pts()[1], Na3DPoint(10, 4, 0), 1e-12));
}

}  // namespace

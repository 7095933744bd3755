// Joints in native documents: every joint field, the bones' skin records, animation curves and
// move paths go out and come back; the chunks appear under the conditions of the format; joint
// figures are rebuilt from their nodes.
#include "NativeTestSupport.h"
#include "document/NaBoneInfPoint.h"
#include "document/NaCommandComposite.h"
#include "figures/joint/NaJointFigures.h"
#include "modules/NaModules.h"
#include "nurbs/Na3DNurbsCurve.h"

using namespace nt;

namespace {

// Adds a group of the given kind to the document and links it with its parent in both directions,
// so a parent must be made before its children. The order of calls fixes the index in m_groups, by
// which the tests find joints again. A kind for which createJointFigure returns null, such as 0,
// adds no figure.
Na3DViewFigureGroup* joint(CTalvixDoc& doc, const wchar_t* name, int kind, Na3DPoint centre,
                           Na3DViewFigureGroup* parent) {
    auto* g = new Na3DViewFigureGroup(name, kind);
    g->setCentre(centre);
    if (parent) {
        g->m_parent = parent;
        parent->addChild(g);
    }
    doc.m_groups.push_back(g);
    if (Na3DViewFigureBase* f = g->createJointFigure()) doc.m_figures.push_back(f);
    return g;
}

// A skinned arm posed away from its bind pose, a free rotation with limits and two curves, a
// path joint and a translation joint whose member carries a move path.
void buildJointDocument(CTalvixDoc& doc) {
    doc.m_materials.push_back(new Na3DViewMaterial(L"デフォルト"));
    auto* shoulder = joint(doc, L"肩", 2, {0, 0, 0}, nullptr);
    auto* elbow = joint(doc, L"肘", 2, {1, 0, 0}, shoulder);
    joint(doc, L"手", 2, {2, 0, 0}, elbow);
    for (Na3DViewFigureGroup* g : {shoulder, elbow}) g->setBoneJoint(true);
    // The hand is reached by index because its pointer was not kept above: it is the third joint
    // made, so index 2.
    doc.m_groups[2]->setBoneJoint(true);
    shoulder->setBoneWeights(0.25f, 0.5f);
    elbow->setBoneWeights(0.125f, 0);
    shoulder->setIKLock(true);
    // Around the elbow: its points blend the two bones.
    Na3DViewTPolyMesh* arm = cubeMesh(doc.m_materials[0], 0.8);
    doc.m_figures.push_back(arm);
    // The arm is attached before the joint values below are set. With the order reversed, it would
    // be bound in the pose already bent and the test would lose its difference between bind pose
    // and current pose.
    shoulder->addFigure(arm, true);
    NaCommandComposite pose;
    elbow->setJointValues(&pose, 0.5, 0, false, 0);
    shoulder->setJointValues(&pose, -0.25, 0, false, 0);

    auto* free = joint(doc, L"自由", 4, {0, 5, 0}, nullptr);
    // Both values lie inside the limits set next: 0.5 in 0.1 to 2, and -1 in -3 to 1.5.
    free->setValues(0.5, -1);
    free->setUseLimits(true);
    free->setRange1(0.1, 2);
    free->setRange2(-3, 1.5);
    auto* c1 = new Na2DNurbsCurve();
    auto* c2 = new Na2DNurbsCurve();
    // The curves are filled from the joint first and handed over afterwards. The key of value 3
    // then goes into the joint's own first curve, so that the two curves differ when they are
    // compared.
    free->makeConstantAnimationCurves(*c1, *c2);
    free->setAnimationData(c1, 4, -1, c2, 2, -2);
    Na3DViewFigureGroup::setAnimationKey(*free->m_animationCurve1, 0.5, 3);

    auto* path = joint(doc, L"経路", 5, {}, nullptr);
    // Three control points of degree 2 need 3 + 2 + 1 = 6 knots. The middle point alone has a
    // fourth component of 2, so a reader that dropped the weights would be noticed.
    path->setPathFromCurve(Na3DNurbsCurve({0, 0, 0, 1, 1, 1}, {H(1, 1, 1), H(3, 1, 1, 2), H(5, 2, 1)},
                                          2, false));
    path->setFollowPath(false);
    path->setValues(0.75, 0);

    auto* slide = joint(doc, L"移動", 1, {0, 0, 7}, nullptr);
    slide->setXAxis(Na3DPoint(0, 2, 0));
    auto* dot = new Na3DViewPoint(Na3DPoint(1, 1, 7), doc.m_materials[0]);
    doc.m_figures.push_back(dot);
    slide->addFigure(dot, false);
    // The parameter is set before the key is recorded, and the test plays the path back at the
    // same 0.5, where it expects the displacement (0, 0, 1) for point 0.
    slide->m_pathParameter = 0.5;
    slide->recordMovePathKeys(dot, {Na3DPoint(0, 0, 1)}, {0});
    // Runs last, since the values, axes and path parameter above have to be in place before the
    // matrices are computed from them.
    for (Na3DViewFigureGroup* g : doc.m_groups) g->updateJointMatrices();
}

// Despite the name there is no tolerance: the value read must equal the wanted one rounded to
// float. A limit of 0.1 has to come back as about 0.1000000015, while 0.5 comes back unchanged.
void expectNearF(double got, double want) {
    EXPECT_EQ(got, f32(want));
}

}  // namespace

TEST(NativeJoints, EveryJointFieldAndSkinComesBack) {
    registerAllModules();
    Folder folder;
    const std::wstring path = folder.file("joints.vlm");
    CTalvixDoc want;
    buildJointDocument(want);
    save(want, path);
    CTalvixDoc got;
    ASSERT_TRUE(openInto(got, path));

    ASSERT_EQ(got.m_groups.size(), want.m_groups.size());
    for (size_t i = 0; i < got.m_groups.size(); ++i) {
        const Na3DViewFigureGroup& a = *got.m_groups[i];
        const Na3DViewFigureGroup& b = *want.m_groups[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(a.m_name, b.m_name);
        EXPECT_EQ(a.getKind(), b.getKind());
        // The two documents hold different objects, so joints are compared by their position in
        // their own document, here and for the skin below.
        EXPECT_EQ(indexIn(got.m_groups, a.m_parent), indexIn(want.m_groups, b.m_parent));
        for (const auto& [p, q] : {std::pair{a.m_centre, b.m_centre},
                                   std::pair{a.m_xAxisVector, b.m_xAxisVector},
                                   std::pair{a.m_zAxisVector, b.m_zAxisVector}}) {
            expectNearF(p.x, q.x);
            expectNearF(p.y, q.y);
            expectNearF(p.z, q.z);
        }
        expectNearF(a.m_value1, b.m_value1);
        expectNearF(a.m_value2, b.m_value2);
        EXPECT_EQ(a.m_boneJoint, b.m_boneJoint);
        EXPECT_EQ(a.m_originWeight, b.m_originWeight);
        EXPECT_EQ(a.m_tipWeight, b.m_tipWeight);
        EXPECT_EQ(a.m_useLimits, b.m_useLimits);
        EXPECT_EQ(a.m_ikLocked, b.m_ikLocked);
        EXPECT_EQ(a.m_followPath, b.m_followPath);
        // Limits are compared only where they are in use, which here means the free rotation
        // joint.
        if (b.m_useLimits) {
            expectNearF(a.m_min1, b.m_min1);
            expectNearF(a.m_max1, b.m_max1);
            expectNearF(a.m_min2, b.m_min2);
            expectNearF(a.m_max2, b.m_max2);
        }
        // Stops the test when only one side has a path, so that the comparison below never follows
        // a null pointer.
        ASSERT_EQ(a.getPath() != nullptr, b.getPath() != nullptr);
        if (b.getPath()) {
            const auto& pa = a.getPath()->getHControlPoints();
            const auto& pb = b.getPath()->getHControlPoints();
            ASSERT_EQ(pa.size(), pb.size());
            for (size_t k = 0; k < pa.size(); ++k)
                for (unsigned c = 0; c < 4; ++c) expectNearF(pa[k][c], pb[k][c]);
        }
        ASSERT_EQ(a.m_animationCurve1 != nullptr, b.m_animationCurve1 != nullptr);
        ASSERT_EQ(a.m_animationCurve2 != nullptr, b.m_animationCurve2 != nullptr);
        for (auto [ca, cb] : {std::pair{a.m_animationCurve1, b.m_animationCurve1},
                              std::pair{a.m_animationCurve2, b.m_animationCurve2}}) {
            // The assertions above make both curves present or both absent, so checking the wanted
            // one is enough.
            if (!cb) continue;
            ASSERT_EQ(ca->getControlPointCount(), cb->getControlPointCount());
            for (int k = 0; k < cb->getControlPointCount(); ++k) {
                expectNearF(ca->getHControlPoints()[k][0], cb->getHControlPoints()[k][0]);
                expectNearF(ca->getHControlPoints()[k][1], cb->getHControlPoints()[k][1]);
            }
        }
        if (b.hasAnimation()) {
            EXPECT_EQ(a.m_rangeTop1, b.m_rangeTop1);
            EXPECT_EQ(a.m_rangeBottom1, b.m_rangeBottom1);
        }
        EXPECT_EQ(a.memberCount(), b.memberCount());
    }

    // Joint figures are rebuilt, one a joint, ahead of the file's figures.
    int joints = 0;
    for (Na3DViewFigureBase* f : got.m_figures) joints += f->getType() == kFigJoint;
    // Three bones, the free rotation, the path joint and the translation joint make six.
    EXPECT_EQ(joints, 6);
    for (Na3DViewFigureGroup* g : got.m_groups) {
        ASSERT_NE(g->getJointFigure(), nullptr);
        EXPECT_EQ(g->getJointFigure()->getGroup(), g);
    }

    // The arm's skin: the same bone points and bind matrices, naming the read joints.
    auto figureOfType = [](CTalvixDoc& d, int type) -> Na3DViewFigureBase* {
        // Looks figures up by type because their positions differ: the built document mixes joint
        // figures with the others, the read one has them in front. Each document holds one mesh
        // and one point, so the first match is the right one.
        for (Na3DViewFigureBase* f : d.m_figures)
            if (f->getType() == type) return f;
        return nullptr;
    };
    Na3DViewFigureBase* gotArm = figureOfType(got, kFigTriangleMesh);
    Na3DViewFigureBase* wantArm = figureOfType(want, kFigTriangleMesh);
    // Group 0 is the shoulder, the joint the arm was added to, and so the one that holds its skin
    // data.
    const Na3DViewFigureGroup::OneFigData* ga = got.m_groups[0]->figureData(gotArm);
    const Na3DViewFigureGroup::OneFigData* wa = want.m_groups[0]->figureData(wantArm);
    ASSERT_NE(ga, nullptr);
    ASSERT_NE(ga->m_bonePoints, nullptr);
    ASSERT_EQ(ga->m_bonePoints->size(), wa->m_bonePoints->size());
    ASSERT_EQ(ga->m_bindMatrices.size(), wa->m_bindMatrices.size());
    for (size_t k = 0; k < wa->m_bindMatrices.size(); ++k) {
        EXPECT_EQ(indexIn(got.m_groups, ga->m_bindMatrices[k].first),
                  indexIn(want.m_groups, wa->m_bindMatrices[k].first));
        for (int e = 0; e < 12; ++e)
            expectNearF(ga->m_bindMatrices[k].second.m[e], wa->m_bindMatrices[k].second.m[e]);
    }
    int blended = 0;
    for (size_t k = 0; k < wa->m_bonePoints->size(); ++k) {
        const NaBoneInfPoint* p = (*ga->m_bonePoints)[k];
        const NaBoneInfPoint* q = (*wa->m_bonePoints)[k];
        // An entry may be null, but then it must be null in both documents; the next line skips
        // such pairs.
        ASSERT_EQ(p == nullptr, q == nullptr);
        if (!q) continue;
        ASSERT_EQ(p->count(), q->count());
        for (uint32_t i = 0; i < q->count(); ++i) {
            EXPECT_EQ(indexIn(got.m_groups, p->joint(i)), indexIn(want.m_groups, q->joint(i)));
            // Weights are compared only where several bones share a point. For a single bone, the
            // joint it names is what counts here.
            if (q->count() > 1) expectNearF(p->weight(i), q->weight(i));
        }
        if (q->count() > 1) {
            ++blended;
            expectNearF(p->x, q->x);
        }
    }
    // Without a point shared by several bones, the weight and position checks above would pass
    // without having compared anything.
    EXPECT_GT(blended, 0);

    // The move path plays back the same displacement.
    Na3DViewFigureBase* gotDot = figureOfType(got, kFigPoint);
    std::vector<Na3DPoint> d;
    // The parameter is set again here, so the playback does not depend on whether the file keeps
    // it. The translation joint was made last, hence back().
    got.m_groups.back()->m_pathParameter = 0.5;
    got.m_groups.back()->updateJointMatrices();
    got.m_groups.back()->evaluateMovePaths(gotDot, d, {0});
    ASSERT_EQ(d.size(), 1u);
    EXPECT_NEAR(d[0].z, 1, 1e-6);
    for (Na3DViewFigureGroup* g : want.m_groups) g->removeAllFigures();
    for (Na3DViewFigureGroup* g : got.m_groups) g->removeAllFigures();
}

// None of the three groups gets a path, limits, curves or members, so the exact tag lists show
// which chunks are written regardless and which stay out. Comparing whole lists also fixes the
// order of the chunks.
TEST(NativeJoints, ChunksAppearUnderTheirConditions) {
    registerAllModules();
    Folder folder;
    const std::wstring path = folder.file("layout.vlm");
    CTalvixDoc doc;
    doc.m_materials.push_back(new Na3DViewMaterial(L"デフォルト"));
    auto* plain = joint(doc, L"g", 0, {}, nullptr);
    auto* pathJoint = joint(doc, L"p", 5, {}, plain);
    auto* bone = joint(doc, L"b", 2, {}, nullptr);
    bone->setBoneJoint(true);
    (void)pathJoint;
    save(doc, path);

    const Bytes s = streamOf(readAll(path));
    const std::vector<Chunk> top = chunksIn(s, 0, s.size());
    const Chunk* groups = find(top, 0x4000);
    ASSERT_NE(groups, nullptr);
    const std::vector<Chunk> records = children(s, *groups);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(tagsOf(children(s, records[0])),
              (std::vector<uint16_t>{0x4110, 0x4120, 0x4128}));
    // A path joint without a path: the follow flag, no path, no limits.
    EXPECT_EQ(tagsOf(children(s, records[1])),
              (std::vector<uint16_t>{0x4110, 0x4120, 0x4128, 0x4130, 0x4140, 0x4150, 0x4160,
                                     0x4170, 0x4180, 0x4179}));
    // A bone without skin: the weights alone.
    const std::vector<Chunk> b = children(s, records[2]);
    // Guards the next line, which dereferences the same lookup.
    ASSERT_NE(find(b, 0x4200), nullptr);
    EXPECT_EQ(tagsOf(children(s, *find(b, 0x4200))), std::vector<uint16_t>{0x4210});
    EXPECT_EQ(find(b, 0x4300), nullptr);
    // No figure section: the document holds only joint figures.
    EXPECT_EQ(find(top, 0x5000), nullptr);

    CTalvixDoc back;
    ASSERT_TRUE(openInto(back, path));
    // The two figures are those of the path joint and the bone, made anew on reading although the
    // file has no figure section. The group of kind 0 gets none.
    EXPECT_EQ(back.m_figures.size(), 2u);
    EXPECT_EQ(back.m_groups[0]->getJointFigure(), nullptr);
}

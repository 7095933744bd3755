// The animated forms of the control-point, deformation and lattice tools on real meshes that are
// members of an animated rotation joint in a real document: a move made at one animation time is
// written into the points' move paths, so that playing the animation back through the joint puts
// the points where the tool left them at that time and nowhere else; undo restores points and
// paths exactly; the path buttons; the tools keep running across a change of the time; and the
// steps are named as the tools name them.
#include <gtest/gtest.h>

#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <memory>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaAddCommand.h"
#include "document/NaChangeAnimationTimeCommand.h"
#include "document/NaChangeMoveCPointJointPathCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaMoveCPointCommand.h"
#include "figures/mesh/MeshTestUtil.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "tools/ToolSupport.h"
#include "tools/deform/NaDeformFunctions.h"
#include "tools/deform/NaDeformHandlers.h"
#include "tools/deform/NaFFDHandler.h"
#include "tools/transform/NaMoveCPointHandler.h"
#include "tools/transform/NaMoveCPointSession.h"

using namespace mesh_test;

namespace {

constexpr double kQuarter = M_PI / 2;

// The rotation about Z (the joint's axis through the origin).
Na3DPoint turned(const Na3DPoint& p, double a) {
    return Na3DPoint(p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a),
                     p.z);
}

void expectNear(const Na3DPoint& a, const Na3DPoint& b, const char* what, int i) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what << " " << i;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what << " " << i;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what << " " << i;
}

bool sameCurve(const Na3DNurbsCurve* a, const Na3DNurbsCurve* b) {
    if (!a || !b) return a == b;
    if (a->getKnots() != b->getKnots() || a->getDegree() != b->getDegree()) return false;
    const auto& p = a->getHControlPoints();
    const auto& q = b->getHControlPoints();
    if (p.size() != q.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
        for (int k = 0; k < 4; ++k)
            if (p[i][k] != q[i][k]) return false;
    return true;
}

// Copies of a member's paths (null entries where a point has none; empty for no list).
std::vector<std::shared_ptr<Na3DNurbsCurve>> pathsOf(Na3DViewFigureGroup* g,
                                                     Na3DViewFigureBase* f) {
    std::vector<std::shared_ptr<Na3DNurbsCurve>> out;
    const Na3DViewFigureGroup::OneFigData* d = g->figureData(f);
    if (!d || !d->m_movePaths) return out;
    for (const Na3DNurbsCurve* c : *d->m_movePaths)
        out.push_back(c ? std::make_shared<Na3DNurbsCurve>(*c) : nullptr);
    return out;
}

void expectSamePaths(const std::vector<std::shared_ptr<Na3DNurbsCurve>>& a,
                     const std::vector<std::shared_ptr<Na3DNurbsCurve>>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(sameCurve(a[i].get(), b[i].get())) << i;
}

std::vector<Na3DPoint> pointsOf(Na3DViewFigureBase* f) {
    std::vector<Na3DPoint> v;
    f->getVertices(v);
    return v;
}

void expectExactly(const std::vector<Na3DPoint>& a, const std::vector<Na3DPoint>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x) << i;
        EXPECT_EQ(a[i].y, b[i].y) << i;
        EXPECT_EQ(a[i].z, b[i].z) << i;
    }
}

std::wstring nameOf(const NaCommandBase* c) {
    std::wstring name;
    c->getName(name);
    return name;
}

// Meshes in the planes z = 0, 1, ... (strips of four squares from x = 1 along +x), each a member
// of its own rotation joint about Z through the origin whose angle runs from 0 at the time 0 to a
// quarter turn at the time 1. The document's time is 0 and every joint stands at it.
struct JointScene {
    explicit JointScene(CTalvixDoc& document, int meshes = 1) : doc(document) {
        Na3DTMatrix shift;
        setTranslateMatrix(shift, 1, 0, 0);
        for (int m = 0; m < meshes; ++m) {
            auto* mesh = meshOf(gridTris(4, 1, 1.0, static_cast<double>(m))).release();
            mesh->transform(shift);
            doc.m_figures.push_back(mesh);
            auto* add = new NaAddCommand(&doc);
            add->addFigure(static_cast<int>(doc.m_figures.size()) - 1);
            doc.AddCommand(add);
            auto* joint = new Na3DViewFigureGroup(L"回転", 2);
            doc.m_groups.push_back(joint);
            joint->addFigure(mesh, false);
            const double a = kQuarter;
            joint->setAnimationData(
                new Na2DNurbsCurve(
                    {0, 0, 0, 0, 1, 1, 1, 1},
                    {{0, 0, 1}, {1.0 / 3, a / 3, 1}, {2.0 / 3, 2 * a / 3, 1}, {1, a, 1}}, 3, false),
                static_cast<float>(a), 0, nullptr, 1, 0);
            mesh->setSelected(true);
            this->meshes.push_back(mesh);
            joints.push_back(joint);
            rest.push_back(pointsOf(mesh));
        }
        doc.m_modified = false;
    }
    // Moves the animation to time t as the key-frame window does (one step in the history).
    void setTime(float t) { doc.AddCommand(doc.SetAnimationTime(t)); }
    // Where the points of mesh m are at time t with no move path (the curves are read at times
    // kept a little inside 0..1, as a float).
    std::vector<Na3DPoint> posed(size_t m, double t) const {
        const double inside = static_cast<float>(std::clamp(t, 1e-7, 0.9999999));
        std::vector<Na3DPoint> out;
        for (const Na3DPoint& p : rest[m]) out.push_back(turned(p, kQuarter * inside));
        return out;
    }
    void expectAt(size_t m, const std::vector<Na3DPoint>& want, const char* what) const {
        const std::vector<Na3DPoint> now = pointsOf(meshes[m]);
        ASSERT_EQ(now.size(), want.size());
        for (size_t i = 0; i < now.size(); ++i) expectNear(now[i], want[i], what, int(i));
    }
    std::wstring stepName() const {
        std::wstring name;
        if (doc.m_historyIndex >= 0) doc.m_history[doc.m_historyIndex]->getName(name);
        return name;
    }

    CTalvixDoc& doc;
    std::vector<Na3DViewTPolyMesh*> meshes;
    std::vector<Na3DViewFigureGroup*> joints;
    std::vector<std::vector<Na3DPoint>> rest;
};

}  // namespace

// A move at the time 0.5 (the joint turned by an eighth) is the key at 0.5 of the moved point's
// path, in the joint's rest frame: playing back to 0 and 1 shows the joint's pose alone, and back
// at 0.5 the point is exactly where the tool left it.
TEST(AnimatedMoveCPoint, AMoveIsPlayedBackThroughTheJointAtItsTimeOnly) {
    CTalvixDoc doc;
    JointScene s(doc);
    s.setTime(0.5f);
    s.expectAt(0, s.posed(0, 0.5), "posed at 0.5");
    const Na3DPoint d(0.5, -1, 2);
    {
        NaMoveCPointSession tool(&doc, {0}, true);
        ASSERT_TRUE(tool.animated());
        tool.click({3}, false);
        tool.beginDrag();
        tool.dragTo(Na3DPoint(0, 0, 7), nullptr, true);
        tool.dragTo(d, nullptr, true);  // the keys are those of the whole move, not the sum
        tool.endDrag();
        ASSERT_NE(tool.pendingRecord(), nullptr);
        EXPECT_EQ(nameOf(tool.pendingRecord()), L"制御点の移動(アニメーション)");
        EXPECT_TRUE(tool.selectionHasMovePaths());
        tool.clearSelection();
    }
    EXPECT_EQ(s.stepName(), L"制御点の移動(アニメーション)");
    std::vector<Na3DPoint> want = s.posed(0, 0.5);
    want[3] += d;
    s.expectAt(0, want, "moved at 0.5");
    const auto paths = pathsOf(s.joints[0], s.meshes[0]);
    ASSERT_EQ(paths.size(), s.rest[0].size());
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(paths[i] != nullptr, i == 3) << i;

    s.setTime(0.0f);
    s.expectAt(0, s.posed(0, 0), "played back to 0");
    s.setTime(1.0f);
    s.expectAt(0, s.posed(0, 1), "played back to 1");
    s.setTime(0.5f);
    s.expectAt(0, want, "back at 0.5");
    // Between the keys the point is on its way: off its pose, but not beyond the move.
    s.setTime(0.25f);
    const double off = (pointsOf(s.meshes[0])[3] - s.posed(0, 0.25)[3]).length();
    EXPECT_GT(off, 0.1);
    EXPECT_LT(off, d.length() + 0.5);
}

// Undo of a step takes back the points and the paths as they were before it, bit for bit, and
// redo brings the later ones back; the first step's undo leaves no path list at all.
TEST(AnimatedMoveCPoint, UndoRestoresPointsAndPathsExactly) {
    CTalvixDoc doc;
    JointScene s(doc);
    s.setTime(0.5f);
    const int base = doc.GetHistoryPosition();
    const std::vector<Na3DPoint> start = pointsOf(s.meshes[0]);
    std::vector<Na3DPoint> afterFirst;
    std::vector<std::shared_ptr<Na3DNurbsCurve>> pathsAfterFirst;
    {
        NaMoveCPointSession tool(&doc, {0}, true);
        tool.click({2}, false);
        tool.applyMove(Na3DPoint(0, 0, 1), nullptr);
        tool.click({2}, false);  // a selected hit: the move is filed, the point stays selected
        EXPECT_EQ(doc.GetHistoryPosition(), base + 1);
        afterFirst = pointsOf(s.meshes[0]);
        pathsAfterFirst = pathsOf(s.joints[0], s.meshes[0]);
        // A second move of the same point (its key at 0.5 grows) and of another one.
        tool.selectRect({1});
        tool.applyMove(Na3DPoint(0.25, 0, -3), nullptr);
    }
    EXPECT_EQ(doc.GetHistoryPosition(), base + 2);
    const std::vector<Na3DPoint> afterSecond = pointsOf(s.meshes[0]);
    const auto pathsAfterSecond = pathsOf(s.joints[0], s.meshes[0]);
    ASSERT_EQ(pathsAfterSecond.size(), start.size());
    EXPECT_FALSE(sameCurve(pathsAfterSecond[2].get(), pathsAfterFirst[2].get()));
    EXPECT_NE(pathsAfterSecond[1], nullptr);

    doc.OnUndo();
    expectExactly(pointsOf(s.meshes[0]), afterFirst);
    expectSamePaths(pathsOf(s.joints[0], s.meshes[0]), pathsAfterFirst);
    doc.OnRedo();
    expectExactly(pointsOf(s.meshes[0]), afterSecond);
    expectSamePaths(pathsOf(s.joints[0], s.meshes[0]), pathsAfterSecond);
    doc.OnUndo();
    doc.OnUndo();
    expectExactly(pointsOf(s.meshes[0]), start);
    EXPECT_TRUE(pathsOf(s.joints[0], s.meshes[0]).empty()) << "no path list is left behind";
    EXPECT_FALSE(s.joints[0]->hasMovePaths());
}

// The path buttons: moving by paths moves each point by what its path gives now (one step; a
// time at which every path gives zero files nothing); deleting paths is one step
// "制御点の移動経路の削除" that keeps the points where they are and undoes to the paths.
TEST(AnimatedMoveCPoint, MoveByPathsAndDeletePathsAreOneStepEach) {
    CTalvixDoc doc;
    JointScene s(doc);
    s.setTime(0.5f);
    const Na3DPoint d(0, 0, 2);
    NaMoveCPointSession tool(&doc, {0}, true);
    tool.click({3}, false);
    tool.applyMove(d, nullptr);
    tool.clearSelection();
    const Na3DPoint movedOnce = pointsOf(s.meshes[0])[3];

    // Only a point with a path enables the path buttons.
    tool.click({1}, false);
    EXPECT_FALSE(tool.selectionHasMovePaths());
    tool.selectRect({3});
    EXPECT_TRUE(tool.selectionHasMovePaths());

    // At the time 0 the path gives nothing: no step, nothing modified, the selection gone.
    tool.clearSelection();
    s.setTime(0.0f);
    doc.m_modified = false;
    const int atZero = doc.GetHistoryPosition();
    tool.click({3}, false);
    tool.moveByPaths();
    EXPECT_EQ(doc.GetHistoryPosition(), atZero);
    EXPECT_FALSE(doc.m_modified);
    EXPECT_TRUE(tool.selection().empty());

    // At 0.5 the point moves by its path once more (and that move is a key again).
    s.setTime(0.5f);
    expectNear(pointsOf(s.meshes[0])[3], movedOnce, "back at 0.5", 3);
    const int before = doc.GetHistoryPosition();
    tool.click({3}, false);
    tool.moveByPaths();
    EXPECT_EQ(doc.GetHistoryPosition(), before + 1);
    EXPECT_EQ(s.stepName(), L"制御点の移動(アニメーション)");
    expectNear(pointsOf(s.meshes[0])[3], movedOnce + d, "moved by its path", 3);

    // Deleting the paths of the selection: the points stay, the paths go; undo brings them back.
    const auto paths = pathsOf(s.joints[0], s.meshes[0]);
    const std::vector<Na3DPoint> shape = pointsOf(s.meshes[0]);
    tool.click({3}, false);
    tool.click({1}, true);
    ASSERT_TRUE(tool.deleteMovePaths());
    EXPECT_EQ(doc.GetHistoryPosition(), before + 2);
    EXPECT_EQ(s.stepName(), L"制御点の移動経路の削除");
    EXPECT_TRUE(tool.selection().empty());
    expectExactly(pointsOf(s.meshes[0]), shape);
    EXPECT_FALSE(s.joints[0]->hasMovePaths());
    EXPECT_FALSE(tool.deleteMovePaths()) << "nothing selected, nothing filed";
    EXPECT_EQ(doc.GetHistoryPosition(), before + 2);
    doc.OnUndo();
    expectSamePaths(pathsOf(s.joints[0], s.meshes[0]), paths);
    expectExactly(pointsOf(s.meshes[0]), shape);
}

// Through the view manager: 33236 starts the animated tool on the joint's member with the joint's
// matrices brought up to its values, a change of the animation time files the selection's move
// and leaves the tool running, and the tool's panels are the animated ones.
TEST(AnimatedMoveCPoint, TheToolStaysAcrossATimeChangeAndFilesTheMoveFirst) {
    tools_test::ToolFixture fx;
    CTalvixDoc& doc = fx.doc;
    JointScene s(doc);
    s.setTime(0.5f);
    // Matrices that do not describe the joint's value: the start brings them up to date.
    Na3DViewFigureGroup* joint = s.joints[0];
    joint->m_unposeMatrix = Na3DTMatrix();
    ASSERT_TRUE(fx.manager.onCommand(33236));
    ASSERT_EQ(fx.manager.getMode(), 74);
    auto* tool = fx.handler<NaMoveCPointHandler>();
    ASSERT_NE(tool, nullptr);
    EXPECT_NEAR(joint->m_unposeMatrix.get(0, 0), std::cos(kQuarter / 2), 1e-12);
    NaMoveCPointParamDlg* panel = tool->panel();
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("制御点の移動（アニメーション）"));
    EXPECT_EQ(panel->objectName(), QStringLiteral("675"));
    ASSERT_NE(panel->moveByPathsButton(), nullptr);
    EXPECT_FALSE(panel->moveByPathsButton()->isEnabled());
    EXPECT_FALSE(panel->deletePathsButton()->isEnabled());
    EXPECT_EQ(tool->scalePanel()->windowTitle(),
              QStringLiteral("制御点の拡大/縮小（アニメーション）"));

    const int base = doc.GetHistoryPosition();
    tool->session().click({3}, false);
    tool->session().applyMove(Na3DPoint(0, 0, 1), nullptr);
    const Na3DPoint moved = pointsOf(s.meshes[0])[3];
    s.setTime(0.0f);
    EXPECT_EQ(fx.manager.getMode(), 74) << "the animated tool keeps running";
    EXPECT_EQ(fx.manager.currentHandler(), tool);
    EXPECT_TRUE(tool->session().selection().empty());
    ASSERT_EQ(doc.GetHistoryPosition(), base + 2) << "the move, then the time";
    std::wstring name;
    doc.m_history[static_cast<size_t>(base)]->getName(name);
    EXPECT_EQ(name, L"制御点の移動(アニメーション)");
    EXPECT_TRUE(doc.CanUndo());
    expectNear(pointsOf(s.meshes[0])[3], s.posed(0, 0)[3], "played back to 0", 3);
    s.setTime(0.5f);
    expectNear(pointsOf(s.meshes[0])[3], moved, "back at 0.5", 3);

    // The plain tool ends at a change of the time.
    fx.manager.installNormalHandler();
    ASSERT_TRUE(fx.manager.onCommand(32844));
    ASSERT_EQ(fx.manager.getMode(), 27);
    s.setTime(0.25f);
    EXPECT_EQ(fx.manager.getMode(), 0);
}

// The deformations record a path record after each figure's move record; the composite holds them
// last first; the twist alone names its animated step apart; undo and redo are exact; the step's
// keys are played back through the joints.
TEST(AnimatedDeform, TwistOfTwoMembersIsKeyedPerFigureAndUndoesExactly) {
    tools_test::ToolFixture fx;
    CTalvixDoc& doc = fx.doc;
    JointScene s(doc, 2);
    s.setTime(0.5f);
    const std::vector<Na3DPoint> start[2] = {pointsOf(s.meshes[0]), pointsOf(s.meshes[1])};
    const int base = doc.GetHistoryPosition();

    auto* twist = new NaTwistHandler(&fx.manager, true);
    fx.manager.setHandler(twist);
    ASSERT_TRUE(twist->setAxisFrame({s.meshes[0], s.meshes[1]}, Na3DPoint(1, 0, 0)));
    twist->setParameters(90, 1);
    const auto& recorded = twist->moves().recorded();
    ASSERT_EQ(recorded.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(dynamic_cast<NaMoveCPointCommand*>(recorded[k]) != nullptr, k % 2 == 0) << k;
        EXPECT_EQ(dynamic_cast<NaChangeMoveCPointJointPathCommand*>(recorded[k]) != nullptr,
                  k % 2 == 1)
            << k;
    }
    const NaCommandBase* order[4] = {recorded[3], recorded[2], recorded[1], recorded[0]};
    const std::vector<Na3DPoint> twisted[2] = {pointsOf(s.meshes[0]), pointsOf(s.meshes[1])};
    fx.manager.installNormalHandler();

    ASSERT_EQ(doc.GetHistoryPosition(), base + 1);
    auto* step = dynamic_cast<NaCommandComposite*>(doc.m_history[static_cast<size_t>(base)]);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(nameOf(step), L"ねじる（アニメーション）");
    ASSERT_EQ(step->childCount(), 4u);
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(step->child(k), order[k]) << k;
    for (size_t m = 0; m < 2; ++m) {
        double most = 0;
        for (size_t i = 0; i < start[m].size(); ++i)
            most = std::max(most, (twisted[m][i] - start[m][i]).length());
        EXPECT_GT(most, 0.5) << m;
        EXPECT_TRUE(s.joints[m]->hasMovePaths()) << m;
    }

    doc.OnUndo();
    for (size_t m = 0; m < 2; ++m) {
        expectExactly(pointsOf(s.meshes[m]), start[m]);
        EXPECT_FALSE(s.joints[m]->hasMovePaths()) << m;
    }
    doc.OnRedo();
    for (size_t m = 0; m < 2; ++m) expectExactly(pointsOf(s.meshes[m]), twisted[m]);

    s.setTime(1.0f);
    for (size_t m = 0; m < 2; ++m) s.expectAt(m, s.posed(m, 1), "played back to 1");
    s.setTime(0.5f);
    for (size_t m = 0; m < 2; ++m) s.expectAt(m, twisted[m], "back at 0.5");
}

// The other six keep their plain history names in the animated form; the plain forms record no
// path.
TEST(AnimatedDeform, HistoryNamesOfThePlainAndAnimatedForms) {
    enum Kind { Twist, Taper, Crush };
    const struct {
        Kind kind;
        bool animated;
        double amount;
        const wchar_t* name;
    } cases[] = {
        {Twist, false, 90, L"ねじる"},
        {Twist, true, 90, L"ねじる（アニメーション）"},
        {Taper, true, 0.5, L"先細り"},
        {Crush, true, 0.5, L"縮める/伸ばす"},
    };
    for (const auto& c : cases) {
        tools_test::ToolFixture fx;
        JointScene s(fx.doc);
        NaGlobalCPointMoveHandler* h = nullptr;
        bool framed = false;
        const std::vector<Na3DViewFigureBase*> figures{s.meshes[0]};
        if (c.kind == Twist) {
            auto* t = new NaTwistHandler(&fx.manager, c.animated);
            framed = t->setAxisFrame(figures, Na3DPoint(1, 0, 0));
            h = t;
        } else if (c.kind == Taper) {
            auto* t = new NaTaperHandler(&fx.manager, c.animated);
            framed = t->setAxisFrame(figures, Na3DPoint(1, 0, 0));
            h = t;
        } else {
            auto* t = new NaCrushHandler(&fx.manager, c.animated);
            framed = t->setAxisFrame(figures, Na3DPoint(1, 0, 0));
            h = t;
        }
        fx.manager.setHandler(h);
        ASSERT_TRUE(framed);
        h->setParameters(c.amount, 1);
        fx.manager.installNormalHandler();
        EXPECT_EQ(fx.lastStepName(), c.name);
        EXPECT_EQ(s.joints[0]->hasMovePaths(), c.animated) << c.animated;
    }
}

// The animated lattice: a typed move of its vertices is keyed per figure, its step is
// "枠変形（アニメーション）" and undoes points and paths exactly, and the keys play back.
TEST(AnimatedLattice, TypedMoveIsKeyedAndItsStepUndoesPointsAndPaths) {
    tools_test::ToolFixture fx;
    CTalvixDoc& doc = fx.doc;
    JointScene s(doc);
    s.setTime(0.5f);
    const std::vector<Na3DPoint> start = pointsOf(s.meshes[0]);
    auto* lattice = new NaFFDHandler(&fx.manager, true);
    fx.manager.setHandler(lattice);
    const double angles[3] = {0, 0, 0};
    ASSERT_TRUE(lattice->setupLattice({s.meshes[0]}, angles, 2, 2, 2));
    ASSERT_TRUE(lattice->session().addToSelection({1, 3, 5, 7}));  // the far end in x
    lattice->applyMoveVector(Na3DPoint(0, 0, 1.5));
    const std::vector<Na3DPoint> moved = pointsOf(s.meshes[0]);
    ASSERT_EQ(lattice->session().recorded().size(), 2u);
    EXPECT_NE(dynamic_cast<NaChangeMoveCPointJointPathCommand*>(lattice->session().recorded()[1]),
              nullptr);
    fx.manager.installNormalHandler();
    EXPECT_EQ(fx.lastStepName(), L"枠変形（アニメーション）");
    EXPECT_TRUE(s.joints[0]->hasMovePaths());

    doc.OnUndo();
    expectExactly(pointsOf(s.meshes[0]), start);
    EXPECT_FALSE(s.joints[0]->hasMovePaths());
    doc.OnRedo();
    expectExactly(pointsOf(s.meshes[0]), moved);
    s.setTime(0.0f);
    s.expectAt(0, s.posed(0, 0), "played back to 0");
    s.setTime(0.5f);
    s.expectAt(0, moved, "back at 0.5");
}

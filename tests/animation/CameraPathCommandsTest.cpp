// The camera-path commands (reverse the view direction, turn upside down, interpolate by a curve,
// make one path from figures) and the paths made from polylines, on documents without views:
// the selection stands as it is, and every command files one undo step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "animation/NaCameraPathCommands.h"
#include "animation/NaMakeCPathFromPLineHandler.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandBase.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/camera/Na3DViewCameraPath.h"

using namespace NaCameraPathCommands;

namespace {

void expectNear(const Na3DPoint& got, const Na3DPoint& want, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

Na3DViewCameraPath* addPath(CTalvixDoc& doc, const std::vector<Na3DPoint>& eyes,
                            const Na3DPoint& look, const Na3DPoint& up, bool selected = true) {
    std::vector<Na3DPoint> t, u;
    for (const Na3DPoint& e : eyes) {
        t.push_back(e + look);
        u.push_back(e + up);
    }
    auto* p = new Na3DViewCameraPath(NaCameraPathFigure(eyes, t, u));
    p->setName(L"経路");
    p->setSelected(selected);
    doc.m_figures.push_back(p);
    doc.RecountFigureTypes();
    return p;
}

Na3DViewCameraPath* pathAt(CTalvixDoc& doc, size_t i) {
    return i < doc.m_figures.size() ? dynamic_cast<Na3DViewCameraPath*>(doc.m_figures[i])
                                    : nullptr;
}

struct Key {
    Na3DPoint eye, look, up;
};
Key keyOf(Na3DViewCameraPath* p, int k) {
    Key key;
    p->path().getEyePoint(key.eye, k);
    p->path().getTargetPoint(key.look, k);
    p->path().getUpPoint(key.up, k);
    return key;
}

Na3DViewSegment* addSegment(CTalvixDoc& doc, const Na3DPoint& a, const Na3DPoint& b) {
    auto* s = new Na3DViewSegment(Na3DSegment(a, b), doc.m_materials[0]);
    s->setSelected(true);
    doc.m_figures.push_back(s);
    return s;
}

Na3DViewPolyLine* addPolyLine(CTalvixDoc& doc, const std::vector<Na3DSegment>& segments) {
    NaPolyLine line;
    for (const Na3DSegment& s : segments) line.addSegment(s, 0);
    auto* p = new Na3DViewPolyLine(line, doc.m_materials[0]);
    p->setSelected(true);
    doc.m_figures.push_back(p);
    return p;
}

std::wstring lastStepName(CTalvixDoc& doc) {
    std::wstring name;
    if (!doc.m_history.empty()) doc.m_history.back()->getName(name);
    return name;
}

}  // namespace

TEST(CameraPathCommands, ReversingAndTurningNegateOneVectorAndUndoAsOneStep) {
    CTalvixDoc doc;
    Na3DViewCameraPath* p =
        addPath(doc, {Na3DPoint(0, 0, 0), Na3DPoint(5, 0, 0)}, Na3DPoint(1, 2, 0), Na3DPoint(0, 0, 3));
    Na3DViewCameraPath* unselected =
        addPath(doc, {Na3DPoint(9, 9, 9)}, Na3DPoint(1, 0, 0), Na3DPoint(0, 0, 1), false);
    reverseCameraPathDirection(doc);
    EXPECT_EQ(lastStepName(doc), L"カメラ経路の方向反転");
    Key k = keyOf(p, 1);
    expectNear(k.eye, Na3DPoint(5, 0, 0));
    expectNear(k.look, Na3DPoint(-1, -2, 0));
    expectNear(k.up, Na3DPoint(0, 0, 3));
    expectNear(keyOf(unselected, 0).look, Na3DPoint(1, 0, 0));
    reverseCameraPathDirection(doc);
    expectNear(keyOf(p, 0).look, Na3DPoint(1, 2, 0));
    doc.OnUndo();
    expectNear(keyOf(p, 0).look, Na3DPoint(-1, -2, 0));

    turnCameraPathsUpsideDown(doc);
    EXPECT_EQ(lastStepName(doc), L"カメラ経路の上下反転");
    k = keyOf(p, 0);
    expectNear(k.eye, Na3DPoint(0, 0, 0));
    expectNear(k.look, Na3DPoint(-1, -2, 0));
    expectNear(k.up, Na3DPoint(0, 0, -3));
    doc.OnUndo();
    expectNear(keyOf(p, 0).up, Na3DPoint(0, 0, 3));

}

TEST(CameraPathCommands, InterpolationReplacesPathsByCurvesThroughTheirKeys) {
    // The sampling itself: two keys get a middle key and C = 4 gives 5 keys ending at the old eyes;
    // a polyline of length 10 divided by 3 gives N = 4.
    NaCameraPathFigure two({Na3DPoint(0, 0, 0), Na3DPoint(8, 0, 0)},
                           {Na3DPoint(0, 4, 0), Na3DPoint(8, 4, 0)},
                           {Na3DPoint(0, 0, 2), Na3DPoint(8, 0, 2)});
    NaCameraPathFigure out;
    NaInterpolationOptions byCount;
    byCount.count = 4;
    ASSERT_TRUE(interpolateCameraPath(out, two, byCount));
    ASSERT_EQ(out.getKeyCount(), 5);
    Na3DPoint e;
    out.getEyePoint(e, 0);
    expectNear(e, Na3DPoint(0, 0, 0), 1e-9);
    out.getEyePoint(e, 4);
    expectNear(e, Na3DPoint(8, 0, 0), 1e-9);
    out.getEyePoint(e, 2);
    expectNear(e, Na3DPoint(4, 0, 0), 1e-6);
    Na3DPoint look;
    out.getTargetPoint(look, 3);
    expectNear(look, Na3DPoint(0, 4, 0), 1e-6);

    NaCameraPathFigure bent({Na3DPoint(0, 0, 0), Na3DPoint(6, 0, 0), Na3DPoint(6, 4, 0)},
                            {Na3DPoint(1, 0, 0), Na3DPoint(7, 0, 0), Na3DPoint(7, 4, 0)},
                            {Na3DPoint(0, 0, 1), Na3DPoint(6, 0, 1), Na3DPoint(6, 4, 1)});
    NaInterpolationOptions byLength;
    byLength.mode = 1;
    byLength.length = 3;
    ASSERT_TRUE(interpolateCameraPath(out, bent, byLength));
    EXPECT_EQ(out.getKeyCount(), 5);

    // All eyes in one point: no length to divide, no replacement (no division by zero).
    NaCameraPathFigure still({Na3DPoint(1, 1, 1), Na3DPoint(1, 1, 1), Na3DPoint(1, 1, 1)},
                             {Na3DPoint(2, 1, 1), Na3DPoint(2, 1, 1), Na3DPoint(2, 1, 1)},
                             {Na3DPoint(1, 1, 2), Na3DPoint(1, 1, 2), Na3DPoint(1, 1, 2)});
    EXPECT_FALSE(interpolateCameraPath(out, still, byLength));

    // The command: the replacement keeps the name and the group and is selected; a path that
    // cannot be replaced (a single key) stays in the document.
    CTalvixDoc doc;
    auto* group = new Na3DViewFigureGroup(L"g", 0);
    doc.m_groups.push_back(group);
    Na3DViewCameraPath* single = addPath(doc, {Na3DPoint(3, 3, 3)}, Na3DPoint(1, 0, 0), Na3DPoint(0, 0, 1));
    Na3DViewCameraPath* source = addPath(doc, {Na3DPoint(0, 0, 0), Na3DPoint(8, 0, 0)},
                                         Na3DPoint(0, 4, 0), Na3DPoint(0, 0, 2));
    source->setName(L"入口");
    group->addFigure(source, nullptr);
    bool asked = false;
    interpolateCameraPaths(doc, [&asked](NaInterpolationOptions& o) {
        asked = true;
        o.count = 4;
        return true;
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(lastStepName(doc), L"カメラ経路を曲線で補間");
    ASSERT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(doc.m_figures[0], single);
    Na3DViewCameraPath* made = pathAt(doc, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->path().getKeyCount(), 5);
    EXPECT_EQ(made->getName(), L"入口");
    EXPECT_EQ(made->getGroup(), group);
    EXPECT_TRUE(made->isSelected());
    doc.OnUndo();
    ASSERT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(doc.m_figures[1], source);
    EXPECT_EQ(source->path().getKeyCount(), 2);

    // Cancelling the dialog leaves everything as it was, without a step.
    const size_t steps = doc.m_history.size();
    interpolateCameraPaths(doc, [](NaInterpolationOptions&) { return false; });
    EXPECT_EQ(doc.m_history.size(), steps);
    EXPECT_EQ(doc.m_figures[1], source);
}

TEST(CameraPathCommands, JoiningFiguresMakesOneChainWithDefaultOrientations) {
    auto join = [](CTalvixDoc& doc) {
        makeCameraPathFromFigures(doc, [](std::wstring& text) {
            EXPECT_EQ(text, L"カメラ経路");
            return true;
        });
        return pathAt(doc, doc.m_figures.size() - 1);
    };
    {
        // Two segments head to tail: three keys; the middle looks along the chord.
        CTalvixDoc doc;
        addSegment(doc, Na3DPoint(0, 0, 0), Na3DPoint(4, 0, 0));
        addSegment(doc, Na3DPoint(4, 0, 0), Na3DPoint(4, 4, 0));
        Na3DViewCameraPath* p = join(doc);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(lastStepName(doc), L"カメラ経路の作成（図形の連結）");
        ASSERT_EQ(doc.m_figures.size(), 1u) << "the sources are erased";
        EXPECT_EQ(p->getName(), L"カメラ経路3");
        EXPECT_TRUE(p->isSelected());
        ASSERT_EQ(p->path().getKeyCount(), 3);
        // |E2 - E0| = sqrt(32): the middle key's look-at vector is (E2 - E0) / 2 at length / 4.
        const double w = std::sqrt(32.0) / 4;
        expectNear(keyOf(p, 1).look, Na3DPoint(w / std::sqrt(2.0), w / std::sqrt(2.0), 0));
        expectNear(keyOf(p, 0).look, Na3DPoint(2, 0, 0));
        expectNear(keyOf(p, 2).look, Na3DPoint(0, 2, 0));
        // Level directions give the Z axis as up, at the look-at length.
        expectNear(keyOf(p, 0).up, Na3DPoint(0, 0, 2));
        doc.OnUndo();
        EXPECT_EQ(doc.m_figures.size(), 2u);
    }
    {
        // A path, then a segment from its last eye: the path's keys stay, one default key is
        // added; a rising direction tilts the up vector back.
        CTalvixDoc doc;
        addPath(doc, {Na3DPoint(0, 0, 0), Na3DPoint(2, 0, 0)}, Na3DPoint(0, 1, 0),
                Na3DPoint(0, 0, 1));
        addSegment(doc, Na3DPoint(2, 0, 0), Na3DPoint(6, 0, 4));
        Na3DViewCameraPath* p = join(doc);
        ASSERT_EQ(p->path().getKeyCount(), 3);
        expectNear(keyOf(p, 1).look, Na3DPoint(0, 1, 0));
        const Key last = keyOf(p, 2);
        const double w = std::sqrt(32.0) / 2;
        expectNear(last.look, Na3DPoint(1, 0, 1) * (w / std::sqrt(2.0)));
        expectNear(last.up, Na3DPoint(-1, 0, 1) * (w / std::sqrt(2.0)));
    }
    {
        // Two paths meeting at one eye: one joint key with the average vectors.
        CTalvixDoc doc;
        addPath(doc, {Na3DPoint(0, 0, 0), Na3DPoint(2, 0, 0)}, Na3DPoint(0, 2, 0),
                Na3DPoint(0, 0, 1));
        addPath(doc, {Na3DPoint(2, 0, 0), Na3DPoint(4, 0, 0)}, Na3DPoint(2, 0, 0),
                Na3DPoint(0, 0, 3));
        Na3DViewCameraPath* p = join(doc);
        ASSERT_EQ(p->path().getKeyCount(), 3);
        expectNear(keyOf(p, 1).look, Na3DPoint(1, 1, 0));
        expectNear(keyOf(p, 1).up, Na3DPoint(0, 0, 2));
    }
    {
        // Coincident eyes give a zero direction: such a key keeps zero vectors.
        CTalvixDoc doc;
        addSegment(doc, Na3DPoint(0, 0, 0), Na3DPoint(2, 0, 0));
        addPath(doc, {Na3DPoint(5, 0, 0), Na3DPoint(5, 0, 0)}, Na3DPoint(0, 0, 0),
                Na3DPoint(0, 0, 0));
        Na3DViewCameraPath* p = join(doc);
        ASSERT_EQ(p->path().getKeyCount(), 4);
        expectNear(keyOf(p, 3).look, Na3DPoint(0, 0, 0));
        expectNear(keyOf(p, 3).up, Na3DPoint(0, 0, 0));
    }
    {
        // Cancelling the name leaves everything as it was.
        CTalvixDoc doc;
        addSegment(doc, Na3DPoint(0, 0, 0), Na3DPoint(2, 0, 0));
        makeCameraPathFromFigures(doc, [](std::wstring&) { return false; });
        EXPECT_EQ(doc.m_figures.size(), 1u);
        EXPECT_TRUE(doc.m_history.empty());
    }
}

TEST(CameraPathFromPolylines, KeysFollowTheLookModeAndTheSegmentLengths) {
    // A-B-C along X, 2 each.
    const std::vector<Na3DSegment> chain = {Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(2, 0, 0)),
                                            Na3DSegment(Na3DPoint(2, 0, 0), Na3DPoint(4, 0, 0))};
    std::vector<Na3DPoint> e, t, u;
    NaCameraPathLook along;
    naCameraKeysFromChain(chain, along, e, t, u);
    ASSERT_EQ(e.size(), 3u);
    expectNear(t[0] - e[0], Na3DPoint(0.5, 0, 0));
    expectNear(t[1] - e[1], Na3DPoint(1, 0, 0));
    expectNear(t[2] - e[2], Na3DPoint(0.5, 0, 0));
    expectNear(u[1] - e[1], Na3DPoint(0, 0, 1));

    NaCameraPathLook direction;
    direction.mode = 1;
    direction.look = Na3DPoint(0, 5, 0);
    e.clear(), t.clear(), u.clear();
    naCameraKeysFromChain(chain, direction, e, t, u);
    expectNear(t[0] - e[0], Na3DPoint(0, 0.5, 0));
    expectNear(t[1] - e[1], Na3DPoint(0, 1, 0));
    expectNear(t[2] - e[2], Na3DPoint(0, 1, 0));

    NaCameraPathLook point;
    point.mode = 2;
    point.look = Na3DPoint(2, 10, 0);
    const std::vector<Na3DSegment> withZero = {
        Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(2, 0, 0)),
        Na3DSegment(Na3DPoint(2, 0, 0), Na3DPoint(2, 0, 0))};
    e.clear(), t.clear(), u.clear();
    naCameraKeysFromChain(withZero, point, e, t, u);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_NEAR((t[0] - e[0]).length(), 0.5, 1e-12);
    EXPECT_NEAR((t[1] - e[1]).normalized().y, (Na3DPoint(0, 10, 0)).normalized().y, 1e-12);
    // The zero-length segment's end: look-at and up points on the eye.
    expectNear(t[2], e[2]);
    expectNear(u[2], e[2]);
}

TEST(CameraPathFromPolylines, EveryChainBecomesAPathNamedAfterItsPolyline) {
    CTalvixDoc doc;
    auto* group = new Na3DViewFigureGroup(L"g", 0);
    doc.m_groups.push_back(group);
    // Polyline 1: two separate chains, the second stored from its far end.
    Na3DViewPolyLine* first = addPolyLine(
        doc, {Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0)),
              Na3DSegment(Na3DPoint(7, 0, 0), Na3DPoint(8, 0, 0)),
              Na3DSegment(Na3DPoint(6, 0, 0), Na3DPoint(7, 0, 0)),
              Na3DSegment(Na3DPoint(5, 0, 0), Na3DPoint(6, 0, 0))});
    group->addFigure(first, nullptr);
    addPolyLine(doc, {Na3DSegment(Na3DPoint(0, 5, 0), Na3DPoint(0, 6, 0))});
    naMakeCameraPathsFromPolylines(doc, {0, 1}, L"道", NaCameraPathLook());
    EXPECT_EQ(lastStepName(doc), L"カメラ経路の作成");
    ASSERT_EQ(doc.m_figures.size(), 3u) << "the polylines are replaced";
    std::vector<std::wstring> names;
    int longest = 0;
    for (size_t i = 0; i < 3; ++i) {
        Na3DViewCameraPath* p = pathAt(doc, i);
        ASSERT_NE(p, nullptr);
        names.push_back(p->getName());
        EXPECT_TRUE(p->isSelected());
        if (p->path().getKeyCount() == 4) {
            ++longest;
            // The reversed chain is walked from its true start.
            expectNear(keyOf(p, 0).eye, Na3DPoint(5, 0, 0));
            expectNear(keyOf(p, 3).eye, Na3DPoint(8, 0, 0));
            EXPECT_EQ(p->getGroup(), group);
        }
    }
    EXPECT_EQ(longest, 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), L"道_1"), 2);
    EXPECT_EQ(std::count(names.begin(), names.end(), L"道_2"), 1);
    doc.OnUndo();
    ASSERT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(doc.m_figures[0], first);

    // With one polyline the paths take the name itself.
    naMakeCameraPathsFromPolylines(doc, {1}, L"道", NaCameraPathLook());
    EXPECT_EQ(pathAt(doc, doc.m_figures.size() - 1)->getName(), L"道");
}

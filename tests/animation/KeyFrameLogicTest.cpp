// The key-frame window's arithmetic without windows: the break edits of the curve buttons and
// their enabling, the shapes of new curves, the graph's mapping, grabs, drags and cuts, the
// frames of the time and the camera of a frame, and the time record's take-back.
#include <gtest/gtest.h>

#include <cmath>

#include "animation/NaAnimationCurveEdits.h"
#include "animation/NaAnimationGraphMath.h"
#include "animation/NaKeyFrameTiming.h"
#include "common/NaScaleFixtures.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeAnimationTimeCommand.h"
#include "document/NaChangeGroupAnimationDataCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/camera/NaCameraPathFigure.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/NaCurveSurfaceOps.h"

using namespace NaAnimationCurveEdits;

namespace {

// The one-segment cubic with control points at times 0, 1/3, 2/3, 1 and the given values.
Na2DNurbsCurve cubic(double a, double b, double c, double d) {
    return Na2DNurbsCurve({0, 0, 0, 0, 1, 1, 1, 1},
                          {{0, a, 1}, {1.0 / 3, b, 1}, {2.0 / 3, c, 1}, {1, d, 1}}, 3, false);
}

Na2DPoint at(const Na2DNurbsCurve& c, double u) {
    Na2DPoint p;
    c.getPoint(p, u);
    return p;
}

Na2DPoint cp(const Na2DNurbsCurve& c, int i) {
    Na2DPoint p;
    c.getControlPoint(p, unsigned(i));
    return p;
}

int multiplicity(const Na2DNurbsCurve& c, double v) {
    int r = 0;
    for (double k : c.getKnots()) r += std::fabs(k - v) < 1e-9;
    return r;
}


}  // namespace

TEST(AnimationCurveEdits, CreaseUncreaseDeleteKeepTheShapeWhereTheyShould) {
    // An interior knot at 0.5 (cubic): 3 breaks, the middle one simple.
    Na2DNurbsCurve c = fromPlaneCurve([] {
        Na3DNurbsCurve three = toPlaneCurve(cubic(0, 3, -1, 2));
        NaCurveSurfaceOps::insertCurveKnot(three, 0.5, 1);
        return three;
    }());
    ASSERT_EQ(breakCount(c), 3);
    Na2DNurbsCurve creased = crease(c, {0.5});
    EXPECT_EQ(multiplicity(creased, 0.5), 3);
    for (double u : {0.1, 0.45, 0.5, 0.8}) {
        EXPECT_NEAR(at(creased, u).y, at(c, u).y, 1e-9) << "creasing keeps the shape";
    }
    Na2DNurbsCurve smoothAgain = uncrease(creased, {0.5, 0.5, 0.5});
    EXPECT_EQ(multiplicity(smoothAgain, 0.5), 1);
    // Deleting the start, the interior and the end break removes only the interior one.
    Na2DNurbsCurve deleted = deleteBreaks(c, {0.0, 0.5, 1.0});
    EXPECT_EQ(breakCount(deleted), 2);
    EXPECT_NEAR(at(deleted, 0).y, 0, 1e-9);
    EXPECT_NEAR(at(deleted, 1).y, 2, 1e-9);

    // The enabling of the buttons: start and end selected enable flatten only.
    Enabling e;
    addEnabling(e, c, {true, false, true});
    EXPECT_TRUE(e.flatten);
    EXPECT_FALSE(e.deleteBreaks || e.crease || e.uncrease || e.smooth);
    Enabling inner;
    addEnabling(inner, c, {false, true, false});
    EXPECT_TRUE(inner.deleteBreaks && inner.crease);
    EXPECT_FALSE(inner.flatten || inner.uncrease);
    Enabling crease3;
    addEnabling(crease3, creased, {false, true, true, true, false});
    EXPECT_TRUE(crease3.uncrease && crease3.smooth);
    EXPECT_FALSE(crease3.crease) << "already a crease";
    Enabling wrongSize;
    addEnabling(wrongSize, c, {true, true});
    EXPECT_FALSE(wrongSize.flatten);
}

TEST(AnimationCurveEdits, FlattenSmoothAndShapes) {
    const Na2DNurbsCurve c = cubic(0, 5, -3, 3);
    const Na2DNurbsCurve flat = flatten(c, {0.0, 1.0});
    EXPECT_NEAR(cp(flat, 1).y, 1, 1e-9);
    EXPECT_NEAR(cp(flat, 2).y, 2, 1e-9);
    EXPECT_NEAR(cp(flat, 1).x, 1.0 / 3, 1e-9);
    EXPECT_EQ(flatten(c, {0.5}).getKnots(), c.getKnots()) << "one value: unchanged";

    // Smooth at a crease: the neighbours go onto one line through the crease point.
    const Na2DNurbsCurve kinked = crease(fromPlaneCurve([&] {
                                             Na3DNurbsCurve t = toPlaneCurve(c);
                                             NaCurveSurfaceOps::insertCurveKnot(t, 0.5, 1);
                                             return t;
                                         }()),
                                         {0.5});
    const Na2DNurbsCurve smoothed = smooth(kinked, {0.5, 0.5, 0.5});
    const int i = 3;  // the crease point's control point
    const Na2DPoint A = cp(smoothed, i - 1), Q = cp(smoothed, i), B = cp(smoothed, i + 1);
    EXPECT_NEAR((Q.y - A.y) * (B.x - Q.x), (B.y - Q.y) * (Q.x - A.x), 1e-9) << "collinear";
    EXPECT_NEAR(A.x, cp(kinked, i - 1).x, 1e-12) << "times kept";
    // Neighbours on the crease point: nothing changes.
    Na2DNurbsCurve stuck = kinked;
    std::vector<Na2DHPoint> pts = stuck.getHControlPoints();
    pts[size_t(i - 1)] = pts[size_t(i)];
    stuck.setData(stuck.getKnots(), pts, 3, false);
    EXPECT_EQ(smooth(stuck, {0.5, 0.5, 0.5}).getHControlPoints()[size_t(i + 1)][1],
              stuck.getHControlPoints()[size_t(i + 1)][1]);

    // Shapes of four points: flat, slanted, and the ease-in-ease-out step.
    Na2DNurbsCurve s = cubic(0, 0, 0, 0);
    shapeCurve(s, 2, 1, 5);
    EXPECT_DOUBLE_EQ(cp(s, 0).y, 1);
    EXPECT_DOUBLE_EQ(cp(s, 1).y, 1);
    EXPECT_DOUBLE_EQ(cp(s, 2).y, 5);
    EXPECT_DOUBLE_EQ(cp(s, 3).y, 5);
    shapeCurve(s, 1, 0, 6);
    EXPECT_DOUBLE_EQ(cp(s, 2).y, 4);
    shapeCurve(s, 0, 7, 9);
    EXPECT_DOUBLE_EQ(cp(s, 3).y, 7);
}

TEST(AnimationCurveEdits, SmoothIsAlikeWhateverUnitsTheValuesAreIn) {
    // A crease whose earlier neighbour lies straight above it (the same time, one unit higher):
    // a handle, not a point on the crease, whether the values are a part's position drawn in
    // metres or a site's in millimetres. Smoothing gives the same curve at every size.
    const Na2DNurbsCurve c = cubic(0, 5, -3, 3);
    Na2DNurbsCurve kinked = crease(fromPlaneCurve([&] {
                                       Na3DNurbsCurve t = toPlaneCurve(c);
                                       NaCurveSurfaceOps::insertCurveKnot(t, 0.5, 1);
                                       return t;
                                   }()),
                                   {0.5});
    const int i = 3;  // the crease point's control point
    std::vector<Na2DHPoint> pts = kinked.getHControlPoints();
    pts[size_t(i - 1)] =
        Na2DHPoint(pts[size_t(i)][0], pts[size_t(i)][1] + pts[size_t(i)][2], pts[size_t(i)][2]);
    kinked.setData(kinked.getKnots(), pts, 3, false);
    const Na2DNurbsCurve unit = smooth(kinked, {0.5, 0.5, 0.5});
    for (double s : na_scale::kModelScales) {
        SCOPED_TRACE(s);
        std::vector<Na2DHPoint> scaled = pts;
        for (Na2DHPoint& h : scaled) h = Na2DHPoint(h[0], h[1] * s, h[2]);
        Na2DNurbsCurve values = kinked;
        values.setData(kinked.getKnots(), scaled, 3, false);
        const Na2DNurbsCurve got = smooth(values, {0.5, 0.5, 0.5});
        ASSERT_EQ(got.getControlPointCount(), unit.getControlPointCount());
        for (int k = 0; k < unit.getControlPointCount(); ++k) {
            EXPECT_NEAR(cp(got, k).x, cp(unit, k).x, 1e-12) << k;
            EXPECT_NEAR(cp(got, k).y / s, cp(unit, k).y, 1e-9) << k;
        }
    }
}

TEST(AnimationGraph, MappingGrabsDragsAndCuts) {
    const NaGraphMapping m = NaGraphMapping::forWindow(208, 108, 10, 0);
    float x, y, t, v;
    m.valueToPixel(0.5f, 10, x, y);
    EXPECT_FLOAT_EQ(x, 102);
    EXPECT_FLOAT_EQ(y, 2) << "the upper bound at the top";
    m.pixelToValue(x, 52, t, v);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_FLOAT_EQ(v, 5);

    // A curve with a key at 0.5 (a crease): its control points are handle, key, handle.
    const Na2DNurbsCurve keyed = crease(fromPlaneCurve([] {
                                            Na3DNurbsCurve t = toPlaneCurve(cubic(0, 2, 8, 10));
                                            NaCurveSurfaceOps::insertCurveKnot(t, 0.5, 1);
                                            return t;
                                        }()),
                                        {0.5});
    EXPECT_EQ(naClassifyGrab(keyed, 3).role, 2);
    EXPECT_EQ(naClassifyGrab(keyed, 2).role, 1);
    EXPECT_EQ(naClassifyGrab(keyed, 4).role, 3);
    EXPECT_EQ(naClassifyGrab(keyed, 0).role, 2) << "the start is a key";

    std::vector<Na2DPoint> points;
    for (int i = 0; i < keyed.getControlPointCount(); ++i) points.push_back(cp(keyed, i));
    // Dragging the key carries its handles; with Ctrl they stay.
    const NaGraphGrab key = naClassifyGrab(keyed, 3);
    std::vector<Na2DPoint> moved = points;
    naDragControlPoint(moved, key, 0.55f, 6, false, m);
    EXPECT_NEAR(moved[3].x, 0.55, 1e-6);
    EXPECT_NEAR(moved[2].x - points[2].x, 0.05, 1e-6);
    EXPECT_NEAR(moved[4].y - points[4].y, 6 - points[3].y, 1e-5);
    std::vector<Na2DPoint> alone = points;
    naDragControlPoint(alone, key, 0.55f, 6, true, m);
    EXPECT_DOUBLE_EQ(alone[2].x, points[2].x);
    // The key cannot take its handles past the neighbouring points.
    std::vector<Na2DPoint> far = points;
    naDragControlPoint(far, key, 0.99f, 6, false, m);
    EXPECT_LT(far[4].x, points[5].x);
    EXPECT_NEAR(points[5].x - far[4].x, 0.0001, 1e-5);
    // The first point keeps its time.
    std::vector<Na2DPoint> first = points;
    naDragControlPoint(first, naClassifyGrab(keyed, 0), 0.3f, 1, false, m);
    EXPECT_DOUBLE_EQ(first[0].x, 0);
    // A handle turns the opposite one; with Ctrl the opposite stays.
    std::vector<Na2DPoint> turned = points;
    naDragControlPoint(turned, naClassifyGrab(keyed, 2), float(points[2].x), 9, false, m);
    EXPECT_NE(turned[4].y, points[4].y);
    std::vector<Na2DPoint> still = points;
    naDragControlPoint(still, naClassifyGrab(keyed, 2), float(points[2].x), 9, true, m);
    EXPECT_DOUBLE_EQ(still[4].y, points[4].y);

    // Breaks inside a rectangle: a degenerate click rectangle on the start break finds it.
    float sx, sy;
    m.valueToPixel(0, 0, sx, sy);
    EXPECT_EQ(naBreaksInRect(keyed, m, sx, sy, sx, sy), std::vector<int>{0});
    EXPECT_EQ(naBreaksInRect(keyed, m, 50, 50, 60, 60), std::vector<int>{});

    // A vertical cut at t = 0.25 inserts one break; cutting at an existing knot adds nothing.
    Na2DNurbsCurve cut = cubic(0, 2, 8, 10);
    ASSERT_TRUE(naCutCurve(cut, 0.25f, -20, 0.25f, 20));
    EXPECT_EQ(breakCount(cut), 3);
    EXPECT_FALSE(naCutCurve(cut, 0.25f, -20, 0.25f, 20));
    EXPECT_FALSE(naCutCurve(cut, 0.0f, 50, 1.0f, 50)) << "a line that misses";
}

TEST(KeyFrameTiming, FramesTimesAndTheCameraOfAFrame) {
    using namespace NaKeyFrameTiming;
    EXPECT_FLOAT_EQ(timeOfFrame(1, 2), 0);
    EXPECT_FLOAT_EQ(timeOfFrame(2, 2), 1);
    EXPECT_EQ(frameA(1.0f, 10), 10);
    EXPECT_EQ(frameA(0.5f, 11), 6);
    EXPECT_EQ(frameB(1.0f / 3.0f, 4), 2);
    // Conversion C tolerates a time just below a frame.
    EXPECT_EQ(frameC(0.4999999f, 3), 2);
    EXPECT_EQ(frameA(0.4999999f, 3), 1);

    const NaCameraPathFigure path(
        {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, {{0, 1, 0}, {10, 1, 0}, {10, 11, 0}},
        {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}});
    const Na3DPoint want[5] = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 10, 0}};
    for (int n = 1; n <= 5; ++n) {
        Na3DPoint eye, look, up;
        ASSERT_TRUE(cameraOfFrame(path, n, 5, eye, look, up));
        EXPECT_NEAR((eye - want[n - 1]).length(), 0, 1e-9) << n;
        EXPECT_NEAR(look.y, 1, 1e-9);
    }
    const NaCameraPathFigure one({{3, 3, 3}}, {{4, 3, 3}}, {{3, 3, 4}});
    Na3DPoint eye, look, up;
    ASSERT_TRUE(cameraOfFrame(one, 7, 9, eye, look, up));
    EXPECT_NEAR((eye - Na3DPoint(3, 3, 3)).length(), 0, 1e-12);
    // Two equal first eyes: frame 1 is the first key, not NaN.
    const NaCameraPathFigure stuck({{0, 0, 0}, {0, 0, 0}, {4, 0, 0}},
                                   {{1, 0, 0}, {1, 0, 0}, {5, 0, 0}},
                                   {{0, 0, 1}, {0, 0, 1}, {4, 0, 1}});
    ASSERT_TRUE(cameraOfFrame(stuck, 1, 3, eye, look, up));
    EXPECT_FALSE(std::isnan(eye.x) || std::isnan(look.x));
    EXPECT_NEAR(eye.x, 0, 1e-12);
    EXPECT_FALSE(cameraOfFrame(NaCameraPathFigure(), 1, 3, eye, look, up));

    // Animated groups: each once, descendants included.
    CTalvixDoc doc;
    auto* top = new Na3DViewFigureGroup(L"top", 1);
    auto* child = new Na3DViewFigureGroup(L"child", 2);
    auto* still = new Na3DViewFigureGroup(L"still", 1);
    child->m_parent = top;
    top->addChild(child);
    doc.m_groups = {top, child, still};
    Na2DNurbsCurve c1, c2;
    child->makeConstantAnimationCurves(c1, c2);
    child->setAnimationData(new Na2DNurbsCurve(c1), 1, 0, nullptr, 1, 0);
    EXPECT_EQ(animatedGroups(doc), std::vector<Na3DViewFigureGroup*>{child});
}

TEST(AnimationTimeRecord, TakeBackLeavesTheRecordInEffectAndUndoRestoresTheTime) {
    CTalvixDoc doc;
    doc.m_animationTime = 0.25f;
    NaChangeAnimationTimeCommand* change = doc.SetAnimationTime(0.75f);
    ASSERT_NE(change, nullptr);
    EXPECT_FLOAT_EQ(doc.m_animationTime, 0.75f);
    change->swapTimeAndUndo();
    EXPECT_FLOAT_EQ(doc.m_animationTime, 0.25f);
    EXPECT_FALSE(change->isUndone()) << "the take-back leaves the undone state alone";
    change->swapTimeAndUndo();
    EXPECT_FLOAT_EQ(doc.m_animationTime, 0.25f) << "a second take-back does nothing";
    delete change;
    EXPECT_FLOAT_EQ(doc.m_animationTime, 0.25f);

    // An empty composite still moves the time back and forth in the history.
    doc.AddCommand(doc.SetAnimationTime(0.5f));
    doc.m_groupsChanged = false;
    doc.OnUndo();
    EXPECT_FLOAT_EQ(doc.m_animationTime, 0.25f);
    EXPECT_TRUE(doc.m_groupsChanged) << "the views refresh the key-frame window";
    doc.OnRedo();
    EXPECT_FLOAT_EQ(doc.m_animationTime, 0.5f);
    EXPECT_EQ(doc.SetAnimationTime(1.5f), nullptr);
}

// A point at the origin on a translation joint that gets a curve from 0 to 4, the curve added
// as one step of the history.
struct AnimatedPoint {
    AnimatedPoint() {
        point = new Na3DViewPoint(Na3DPoint(0, 0, 0), doc.m_materials[0]);
        doc.m_figures.push_back(point);
        joint = new Na3DViewFigureGroup(L"移動", 1);
        doc.m_groups.push_back(joint);
        joint->addFigure(point, false);
        auto* curves = new NaCommandComposite(L"アニメーションデータの追加");
        curves->add(new NaChangeGroupAnimationDataCommand(joint));
        Na2DNurbsCurve line = cubic(0, 0, 0, 0);
        shapeCurve(line, 1, 0, 4);
        joint->setAnimationData(new Na2DNurbsCurve(line), 4, 0, nullptr, 1, 0);
        doc.AddCommand(curves);
    }
    CTalvixDoc doc;
    Na3DViewPoint* point;
    Na3DViewFigureGroup* joint;
};

TEST(AnimationTimeRecord, TimeAndCurveRecordsUndoTheirPosesTogether) {
    AnimatedPoint scene;
    CTalvixDoc& doc = scene.doc;
    Na3DViewPoint* point = scene.point;
    Na3DViewFigureGroup* joint = scene.joint;

    doc.AddCommand(doc.SetAnimationTime(0.5f));
    EXPECT_NEAR(point->position().x, 2, 1e-6);
    EXPECT_NEAR(joint->m_value1, 2, 1e-6);
    doc.OnUndo();
    EXPECT_FLOAT_EQ(doc.m_animationTime, 0);
    EXPECT_NEAR(point->position().x, 0, 1e-6);
    doc.OnRedo();
    EXPECT_FLOAT_EQ(doc.m_animationTime, 0.5f);
    EXPECT_NEAR(point->position().x, 2, 1e-6);
    // Back to the time 0, then the curves go: the joint has none and shows flat ones.
    doc.OnUndo();
    doc.OnUndo();
    EXPECT_FALSE(joint->hasAnimation());
    doc.OnRedo();
    EXPECT_TRUE(joint->hasAnimation());
}

// A frame shown (playback, the slider's frames, a recording) poses the document without filing
// anything: the step before it is still the one an undo takes back.
TEST(AnimationTimeRecord, PosingAFrameFilesNoRecord) {
    AnimatedPoint scene;
    CTalvixDoc& doc = scene.doc;
    Na3DViewPoint* point = scene.point;
    Na3DViewFigureGroup* joint = scene.joint;

    const std::vector<Na3DViewFigureGroup*> animated = NaKeyFrameTiming::animatedGroups(doc);
    EXPECT_FALSE(NaKeyFrameTiming::poseDocumentAt(doc, 1.5f, animated));
    EXPECT_FLOAT_EQ(doc.m_animationTime, 0);
    ASSERT_TRUE(NaKeyFrameTiming::poseDocumentAt(doc, 0.5f, animated));
    EXPECT_FLOAT_EQ(doc.m_animationTime, 0.5f);
    EXPECT_NEAR(joint->m_value1, 2, 1e-6);
    EXPECT_NEAR(point->position().x, 2, 1e-6);
    ASSERT_TRUE(NaKeyFrameTiming::poseDocumentAt(doc, 0.25f, animated));
    EXPECT_NEAR(point->position().x, 1, 1e-6);
    doc.OnUndo();
    EXPECT_FALSE(joint->hasAnimation()) << "the undo took back the curves, not a pose";
}

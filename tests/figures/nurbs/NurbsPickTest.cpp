// The 3D point under the mouse on curves and surfaces, through a real view's per-figure pick:
// curves within 3 pixels, surfaces where the ray crosses them (trims not consulted), snapping to
// control points in vertex mode while the polygon or net is drawn, and the centre mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "NurbsFigureFixtures.h"
#include "figures/NaFigurePickView.h"
#include "nurbs/NaCurveSurfaceOps.h"

using namespace nurbsfig;

namespace {

// Looking down Z at x from -2 to 8 and y from -6 to 6.
struct PickView : NaFigurePickView {
    PickView() : NaFigurePickView(kBox) {}
    static constexpr double kBox[6] = {8, -2, 6, -6, 6, -6};
    bool pick(Na3DPoint& point, Na3DPoint& normal, Na3DViewFigureBase* f, const Na3DSegment& ray) {
        Get3DPointByMouse_oneFigure_GetSpotSize_Normal spot(view.get());
        int element = 0;
        normal = Na3DPoint();
        const bool hit = view->Get3DPointByMouse_oneFigure(point, normal, element, f, ray, spot);
        if (hit) {
            EXPECT_EQ(element, 1);
        }
        return hit;
    }
};

}  // namespace

TEST(NurbsPick, CurveWithinThreePixelsSnapsInVertexModeOnlyWithItsPolygon) {
    PickView v;
    Na3DViewNurbsCurve f(waveCurve(3, clamped(7, 3)), nullptr);
    Na3DPoint onCurve;
    f.curve()->getPoint(onCurve, 1.5);
    // Two pixels beside the curve (across it, in window y): hit, the point lies on the curve.
    Na3DPoint point, normal;
    ASSERT_TRUE(v.pick(point, normal, &f, v.rayAt(onCurve, 0, 2)));
    double t = 0;
    ASSERT_TRUE(NaCurveSurfaceOps::getNearestCurveParam(t, point, *f.curve()));
    Na3DPoint foot;
    f.curve()->getPoint(foot, t);
    EXPECT_LT((foot - point).length(), 1e-6);
    EXPECT_LT((point - onCurve).length(), 0.2);
    // Ten pixels away: missed.
    EXPECT_FALSE(v.pick(point, normal, &f, v.rayAt(onCurve, 0, 10)));

    // Vertex mode: the curve point while the polygon is hidden, a control point once shown.
    v.view->figurePointMode = 1;
    ASSERT_TRUE(v.pick(point, normal, &f, v.rayAt(onCurve, 0, 1)));
    EXPECT_LT((point - onCurve).length(), 0.2);
    f.m_drawControlPolygon = true;
    ASSERT_TRUE(v.pick(point, normal, &f, v.rayAt(onCurve, 0, 1)));
    std::vector<Na3DPoint> controls;
    f.getControlPoints(controls);
    EXPECT_NE(std::find(controls.begin(), controls.end(), point), controls.end());

    // Centre mode: the mean of the control points, whatever the ray.
    v.view->figurePointMode = 2;
    ASSERT_TRUE(v.pick(point, normal, &f, v.rayAt(Na3DPoint(100, 100, 0))));
    Na3DPoint mean;
    for (const Na3DPoint& c : controls) mean += c;
    EXPECT_EQ(point, mean * (1.0 / controls.size()));
}

TEST(NurbsPick, SurfaceCrossingNormalHoleAndNetSnapping) {
    PickView v;
    Na3DViewNurbsSurface f(gridSurface(clamped(5, 3), clamped(5, 3), 3, 3, 0, -2), nullptr);
    Na3DPoint target;
    f.surface()->getPoint(target, 0.7, 1.2);
    Na3DPoint point, normal;
    ASSERT_TRUE(v.pick(point, normal, &f, v.rayAt(target)));
    Na3DPoint expected, expectedNormal;
    f.surface()->getPointAndNormal(expected, expectedNormal, 0.7, 1.2);
    // The ray through the window point of `target` meets the surface there (the view looks
    // straight down, so only depth rounding separates them).
    EXPECT_LT((point - expected).length(), 1e-3);
    EXPECT_NEAR(std::fabs(dotProduct(normal, expectedNormal)), 1.0, 1e-3);

    // A trimmed surface picked inside its hole still answers the untrimmed crossing.
    addRectangleTrim(&f, 0, 0, 2, 2, false);
    addRectangleTrim(&f, 0.5, 0.9, 1.0, 1.5, true);
    f.updateDisplayData();
    ASSERT_TRUE(v.pick(point, normal, &f, v.rayAt(target)));
    EXPECT_LT((point - expected).length(), 1e-3);

    // Missing the surface altogether.
    EXPECT_FALSE(v.pick(point, normal, &f, v.rayAt(Na3DPoint(-1.5, 5, 0))));

    // Vertex mode with the net drawn: the nearest control point, the surface normal kept.
    v.view->figurePointMode = 1;
    f.m_controlPolygonDisplay = true;
    ASSERT_TRUE(v.pick(point, normal, &f, v.rayAt(target)));
    std::vector<Na3DPoint> controls;
    f.getCharacteristicPoints(controls);
    EXPECT_NE(std::find(controls.begin(), controls.end(), point), controls.end());
    EXPECT_NEAR(std::fabs(dotProduct(normal, expectedNormal)), 1.0, 1e-3);

    // Centre mode: the mean of all control points.
    v.view->figurePointMode = 2;
    ASSERT_TRUE(v.pick(point, normal, &f, v.rayAt(Na3DPoint(100, 100, 0))));
    Na3DPoint mean;
    for (const Na3DPoint& c : controls) mean += c;
    EXPECT_EQ(point, mean * (1.0 / controls.size()));
}

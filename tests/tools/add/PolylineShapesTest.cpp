// The planar polyline shapes: their segments as known answers, the star's inner radius, the
// spiral's points, the dialogs' commit as one closed or open polyline, and the refusals.
#include <gtest/gtest.h>

#include "document/CTalvixDoc.h"
#include "document/NaCommandBase.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "foundation/NaConstants.h"
#include "mesh/NaPolyLine.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/ToolsTestSupport.h"
#include "tools/add/NaPolylineShapes.h"
#include "tools/add/ui/NaAddPolylineDlgs.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace polyline_shapes_test_file {

using namespace tools_test;

namespace {

// Leaves a shape in its own coordinates, so the expected points follow from the field values
// alone.
const NaPlacement kIdentity = naIdentityPlacement();

// Checks a connected path: n segments need n + 1 points, and each inner point is compared twice,
// as the end of one segment and the start of the next, so a gap or a reversed segment fails. The
// size assertion keeps points[i + 1] in range, but it leaves only this helper; the calling test
// runs on.
void expectChain(const std::vector<Na3DSegment>& segments, const std::vector<Na3DPoint>& points) {
    ASSERT_EQ(segments.size() + 1, points.size());
    for (size_t i = 0; i < segments.size(); ++i) {
        EXPECT_TRUE(near(segments[i].getPoint0(), points[i], 1e-6)) << "segment " << i;
        EXPECT_TRUE(near(segments[i].getPoint1(), points[i + 1], 1e-6)) << "segment " << i;
    }
}

}  // namespace

TEST(PolylineShapes, CircleRectangleSpiralAndStarKnownSegments) {
    NaCircleFields circle;
    circle.radius = 1, circle.segments = 4;
    expectChain(naCircleSegments(circle, kIdentity),
                {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}});
    // Turned 90 degrees about X at (10, 20, 30): the second point rises along Z.
    Na3DTMatrix world;
    setIdentityMatrix(world);
    const auto turned = naCircleSegments(circle, naPlacement(world, 10, 20, 30, 90, 0, 0));
    // The start lies on the X axis, so the turn leaves it alone and only the move shows; (0, 1, 0)
    // turns to (0, 0, 1) and lands at z = 31.
    EXPECT_TRUE(near(turned[0].getPoint0(), {11, 20, 30}, 1e-9));
    EXPECT_TRUE(near(turned[0].getPoint1(), {10, 20, 31}, 1e-9));

    NaRectangleFields rect;
    rect.width = 4, rect.height = 6, rect.columns = 2, rect.rows = 3;
    const auto r = naRectangleSegments(rect, kIdentity);
    // Only the outline is divided: 2 * (2 + 3) = 10 segments. Each column is 4 / 2 = 2 wide, and
    // the bottom piece is followed by a top piece running the opposite way.
    ASSERT_EQ(r.size(), 10u);
    EXPECT_TRUE(near(r[0].getPoint0(), {-2, -3, 0}) && near(r[0].getPoint1(), {0, -3, 0}));
    EXPECT_TRUE(near(r[1].getPoint0(), {0, 3, 0}) && near(r[1].getPoint1(), {-2, 3, 0}));
    // Without columns the top and bottom edges drop out, leaving 3 rows on each of two sides.
    rect.columns = 0;
    EXPECT_EQ(naRectangleSegments(rect, kIdentity).size(), 6u);

    NaSpiralFields spiral;
    spiral.radius = 1, spiral.height = 4, spiral.angle = 360, spiral.step = 90;
    expectChain(naSpiralSegments(spiral, kIdentity),
                {{1, 0, 0}, {0, 1, 1}, {-1, 0, 2}, {0, -1, 3}, {1, 0, 4}});
    // 100 degrees in steps of 30 gives three full steps and a rest of 10. Height follows the
    // angle, so the last segment starts at 90 degrees with z = 10 * 90 / 100 = 9 and ends exactly
    // at 100 degrees and full height.
    spiral.radius = 2, spiral.height = 10, spiral.angle = 100, spiral.step = 30;
    const auto partial = naSpiralSegments(spiral, kIdentity);
    ASSERT_EQ(partial.size(), 4u);
    EXPECT_TRUE(near(partial[3].getPoint0(), {0, 2, 9}, 1e-9));
    const double a = 100 * kNaDegToRad;
    EXPECT_TRUE(near(partial[3].getPoint1(), {2 * std::cos(a), 2 * std::sin(a), 10}, 1e-9));
    // An angle smaller than the step still yields one segment.
    spiral.angle = 20;
    const auto single = naSpiralSegments(spiral, kIdentity);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_TRUE(near(single[0].getPoint0(), {2, 0, 0}));

    NaStarFields star;
    star.inner = 1, star.outer = 2, star.points = 5;
    const auto s = naStarSegments(star, kIdentity);
    ASSERT_EQ(s.size(), 10u);
    // The chain starts on an inner point 36 degrees from the +Y tip, at (sin 36, cos 36), then
    // goes out to the tip; inner and outer points alternate, hence 10 segments for 5 points.
    EXPECT_TRUE(near(s[0].getPoint0(), {0.587785, 0.809017, 0}, 1e-6));
    EXPECT_TRUE(near(s[0].getPoint1(), {0, 2, 0}, 1e-9));
}

TEST(PolylineShapes, StarInnerRadiusLiesOnTheLinesOfEverySecondPoint) {
    // The expected values fit outer * |cos(360 / n)| / cos(180 / n): for 5 points 10 * 0.309017 /
    // 0.809017 = 3.81966, for 4 the cosine is 0.
    EXPECT_NEAR(naStarInnerRadius(10, 5), 3.81966, 1e-5);
    EXPECT_NEAR(naStarInnerRadius(1, 3), 1, 1e-12);
    EXPECT_NEAR(naStarInnerRadius(1, 4), 0, 1e-12);
}

TEST(PolylineShapes, RefusalsAndBudgets) {
    NaCircleFields circle;
    circle.radius = 0;
    EXPECT_EQ(naCheckCircle(circle), L"半径は０より大きな値を入力して下さい。");
    NaSpiralFields spiral;
    spiral.angle = 1e8f, spiral.step = 1e-6f;  // 1e14 segments
    EXPECT_EQ(naCheckSpiral(spiral), L"線分の数が多すぎます。角度の刻み幅を大きくして下さい。");
    NaCircleFields many;
    many.segments = 100000000;
    EXPECT_EQ(naCheckCircle(many), L"線分の数が多すぎます。分割数を減らして下さい。");
    NaRectangleFields empty;
    empty.columns = empty.rows = 0;
    // An empty text means accepted: the check lets zero divisions through, and the builder then
    // returns no segments.
    EXPECT_EQ(naCheckRectangle(empty), L"");
    EXPECT_TRUE(naRectangleSegments(empty, kIdentity).empty());
}

TEST(PolylineShapes, DialogsAddOneClosedOrOpenPolylineAndRefuseAnEmptyOne) {
    MessageCatcher messages;
    CTalvixDoc doc;
    {
        NaAddStarDlg dlg(doc, nullptr);
        EXPECT_EQ(textOf(&dlg, 1169), QStringLiteral("3.81966"));
        dlg.show();
        type(&dlg, 1147, QStringLiteral("20"));
        // The inner radius is recomputed from the typed value: 20 * 0.381966 = 7.63932.
        click(&dlg, 1558);
        EXPECT_EQ(textOf(&dlg, 1169), QStringLiteral("7.63932"));
        click(&dlg, 1);
    }
    {
        NaAddSpiralDlg dlg(doc, nullptr);
        dlg.show();
        click(&dlg, 1);
    }
    ASSERT_EQ(doc.m_figures.size(), 2u);
    auto* star = dynamic_cast<Na3DViewPolyLine*>(doc.m_figures[0]);
    auto* spiral = dynamic_cast<Na3DViewPolyLine*>(doc.m_figures[1]);
    ASSERT_TRUE(star && spiral);
    EXPECT_TRUE(star->polyline().isClosed());
    EXPECT_EQ(star->polyline().getSegmentCount(), 10);
    EXPECT_FALSE(spiral->polyline().isClosed());
    EXPECT_EQ(spiral->polyline().getSegmentCount(), 60);
    // Adding the second figure leaves the first one selected.
    EXPECT_TRUE(star->isSelected() && spiral->isSelected());
    std::wstring name;
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"螺旋の追加");

    // A rectangle without divisions has no segment: refused, nothing is added.
    NaAddRectangleDlg rect(doc, nullptr);
    rect.show();
    type(&rect, 1443, QStringLiteral("0"));
    type(&rect, 1150, QStringLiteral("0"));
    click(&rect, 1);
    EXPECT_TRUE(rect.isVisible());
    // The catcher has been active since the start of the test, so a count of one also shows that
    // the two earlier dialogs raised no message.
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(doc.m_figures.size(), 2u);
}

}  // namespace polyline_shapes_test_file

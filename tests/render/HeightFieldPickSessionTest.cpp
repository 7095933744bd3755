// The 3D point under the mouse on a height field in the running application: on the shaded
// surface through the ray tracer's walk, on the grid's edges in wireframe, and its centre.
#include <gtest/gtest.h>

#include "document/NaAddCommand.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/NaHField.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "support/NaSessionSteps.h"

namespace {

QPoint onScreen(Na3DView* v, const Na3DPoint& p) {
    double x, y;
    v->frame->worldToScreen(x, y, p);
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace

TEST(HeightFieldPickSession, ShadedWireframeAndCentre) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    // A 5 x 5 field of cells 2 wide, raised in the middle, at (-4, -4, 0).
    auto* f = new Na3DViewHField;
    auto* h = new NaHField;
    float** g = naNewHeights(5, 5);
    for (uint32_t r = 0; r < 5; ++r)
        for (uint32_t c = 0; c < 5; ++c) g[r][c] = (r == 2 && c == 2) ? 3.0f : 0.0f;
    h->setHeights(g, 5, 5);
    h->setSize(2, 2);
    h->setPosition(Na3DPoint(-4, -4, 0));
    f->setGeometry(h);
    f->setMaterial(doc.GetMaterialByColor(0x8080FF, true, false));
    NaSessionSteps::addAsStep(doc, f);
    Na3DView* v = s.manager()->getMainView();
    v->setTopView();
    const double mx[3] = {6, 6, 6}, mn[3] = {-6, -6, -6};
    s.manager()->setViewBox(mx, mn);
    s.manager()->redrawViews(0);
    NaAppSession::settle(200);

    // Shaded: the point on the slope of the peak, height from the triangle it lies on.
    v->frame->setWireframe(false);
    const Na3DPoint onSlope(-0.5, -0.7, 0);  // cell (1, 1), the upper triangle toward the peak
    Na3DPoint p, n;
    int index = -1, element = -1;
    const QPoint q = onScreen(v, onSlope);
    ASSERT_TRUE(v->Get3DPointByMouse(p, n, index, element, q.x(), q.y()));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(element, 1);
    // Grid (x, y) = ((x + 4) / 2, (y + 4) / 2); the upper triangle of cell (1, 1) rises to the
    // peak at (2, 2) with h = 3 (x + y - 3) over x + y >= 3.
    const double gx = (p.x + 4) / 2, gy = (p.y + 4) / 2;
    EXPECT_NEAR(p.z, 3 * (gx + gy - 3), 1e-6);
    EXPECT_GT(p.z, 0.5);
    EXPECT_GT(n.z, 0);
    // Beside the field: nothing.
    const QPoint beside = onScreen(v, Na3DPoint(5.5, 5.5, 0));
    index = -1;
    v->Get3DPointByMouse(p, n, index, element, beside.x(), beside.y());
    EXPECT_NE(index, 0);

    // Wireframe: the nearest grid edge within the spot, element 0.
    v->frame->setWireframe(true);
    const QPoint nearEdge = onScreen(v, Na3DPoint(-2, -3.3, 0));  // on the edge x = -2
    index = -1;
    ASSERT_TRUE(v->Get3DPointByMouse(p, n, index, element, nearEdge.x(), nearEdge.y()));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(element, 0);
    EXPECT_NEAR(p.x, -2, 0.05);
    // Centre mode: the box's centre.
    v->frame->setWireframe(false);
    v->figurePointMode = 2;
    const QPoint anywhere = onScreen(v, Na3DPoint(0, 0, 0));
    ASSERT_TRUE(v->Get3DPointByMouse(p, n, index, element, anywhere.x(), anywhere.y()));
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(p.z, 1.5, 1e-6);
    v->figurePointMode = 0;
}

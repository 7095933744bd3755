// Figures lying on a view's drawing plane are drawn over its grid, in the four views of a real
// view manager and with the plane seen from either side: a line on a grid line shows in its own
// colour and a filled face is not crossed by the grid's lines. A line behind the plane stays
// hidden by the grid line in front of it; one in front of the plane shows.
#include <gtest/gtest.h>

#include <QTest>
#include <string>

#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaBmp.h"
#include "support/NaFramePixels.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "view/NaViewDisplaySettings.h"
#include "viewmanager/VmViewFixture.h"

namespace {

using NaFramePixels::pixelAt;

constexpr uint32_t kGrid = 0x00C0C0C0;

class DrawingPlaneGrid : public VmViewFixture {
protected:
    void SetUp() override {
        naViewDisplaySettings().drawingPlaneColor = kGrid;
        VmViewFixture::SetUp();
        window->resize(640, 480);
        manager->setGeometry(0, 0, 640, 480);
        manager->setLayout(4);  // the four views
        for (int v = 0; v < manager->viewCount(); ++v)
            ASSERT_TRUE(QTest::qWaitFor([&] { return manager->getView(v)->isCreated(); }));
        green = doc.GetMaterialByColor(0x00FF00, true, false);
        red = doc.GetMaterialByColor(0x0000FF, true, false);
    }

    void TearDown() override {
        VmViewFixture::TearDown();
        naViewDisplaySettings().drawingPlaneColor = NaViewDisplaySettings().drawingPlaneColor;
    }

    void segment(const Na3DPoint& a, const Na3DPoint& b) {
        doc.m_figures.push_back(new Na3DViewSegment(Na3DSegment(a, b), green));
    }

    // Every view shows the box of ±20 around the origin, its scene built from the document.
    void showBox() {
        const double mx[3] = {20, 20, 20}, mn[3] = {-20, -20, -20};
        manager->setViewBox(mx, mn);
        doc.m_sceneChanged = true;
        settle();
    }

    // The view drawn as it draws itself, read back.
    NaBmp picture(Na3DView* view) {
        NaBmp bmp;
        EXPECT_TRUE(view->frame->renderToBitmap(&bmp));
        return bmp;
    }

    // Whether a pixel within one pixel of where the view shows `p` has the colour.
    static bool shows(const NaBmp& bmp, Na3DView* view, const Na3DPoint& p, uint32_t colour) {
        return NaFramePixels::anyNear(bmp, *view->frame, p, colour, 1, 3);
    }

    Na3DViewMaterial* green = nullptr;
    Na3DViewMaterial* red = nullptr;
};

}  // namespace

TEST_F(DrawingPlaneGrid, LinesOnGridLinesShowInEveryView) {
    // Two lines on grid lines of each view's plane, clear of the 3D cursor and the coordinate
    // axes around the origin, which are drawn over everything.
    const Na3DPoint X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    struct Line {
        Na3DPoint along, at;
    };
    const Line xy[2] = {{X, Y * -15}, {Y, X * -15}}, zx[2] = {{X, Z * -15}, {Z, X * -15}},
               yz[2] = {{Y, Z * -15}, {Z, Y * -15}};
    for (const Line* lines : {xy, zx, yz})
        for (int k = 0; k < 2; ++k)
            segment(lines[k].at - lines[k].along * 18, lines[k].at + lines[k].along * 18);
    struct Case {
        const char* view;
        int index;
        const Line* lines;  // the two lines lying in the view's drawing plane
    };
    // The top view sees its plane (normal +Z) from the normal's side, the front view its plane
    // (normal +Y) from behind; the free view looks at the XY plane at an angle, in a parallel
    // projection and then in perspective.
    const Case cases[] = {{"top", 0, xy},
                          {"free", 1, xy},
                          {"front", 2, zx},
                          {"side", 3, yz},
                          {"free in perspective", 1, xy}};
    showBox();
    const uint32_t line = NaFramePixels::drawn(0x00FF00);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        Na3DView* view = manager->getView(c.index);
        ASSERT_TRUE(view->showDrawingPlane);
        if (std::string(c.view) == "free in perspective") {
            view->frame->setPerspective(true, 45);
            view->redraw();
        }
        const NaBmp bmp = picture(view);
        // The grid is there: halfway along a cell side beside the first line.
        const Na3DPoint onGrid = c.lines[0].at + c.lines[0].along * 2.5 - c.lines[1].along * 5;
        EXPECT_TRUE(shows(bmp, view, onGrid, kGrid));
        EXPECT_FALSE(shows(bmp, view, onGrid, line));
        // The lines, halfway between the grid lines that cross them.
        for (const Line& l : {c.lines[0], c.lines[1]})
            for (double t : {-12.5, -7.5, -2.5, 2.5, 7.5, 12.5}) {
                const Na3DPoint p = l.at + l.along * t;
                EXPECT_TRUE(shows(bmp, view, p, line)) << p.x << " " << p.y << " " << p.z;
            }
    }
}

TEST_F(DrawingPlaneGrid, AFaceInThePlaneIsNotCrossedByTheGridAndDepthStillHolds) {
    // A red triangle lying in the XY plane across the grid lines x = 15 and y = 15; lines along
    // the grid line x = -20 below the plane, along x = -15 above it.
    doc.m_figures.push_back(new Na3DViewTriangle(
        Na3DTriangle(Na3DPoint(12, 12, 0), Na3DPoint(28, 12, 0), Na3DPoint(12, 28, 0)), red));
    segment({-20, -28, -5}, {-20, -12, -5});
    segment({-15, -28, 5}, {-15, -12, 5});
    showBox();
    const uint32_t line = NaFramePixels::drawn(0x00FF00);
    for (bool fromBehind : {false, true}) {
        SCOPED_TRACE(fromBehind ? "plane seen from behind" : "plane seen from its normal's side");
        Na3DView* top = manager->getView(0);
        if (fromBehind) {
            // The same plane with its normal turned to -Z, away from the eye.
            top->drawingPlane =
                Na3DTriangle(Na3DPoint(0, 0, 0), Na3DPoint(0, 100, 0), Na3DPoint(100, 0, 0));
            top->redraw();
        }
        const NaBmp bmp = picture(top);
        double x, y;
        top->frame->worldToScreen(x, y, Na3DPoint(17.5, 17.5, 0));
        const uint32_t face = pixelAt(bmp, static_cast<int>(x), static_cast<int>(y));
        ASSERT_FALSE(NaFramePixels::colorNear(face, kGrid, 3));
        // Across the grid lines x = 15 and y = 15 the face keeps its colour, pixel for pixel.
        struct Crossing {
            Na3DPoint p;
            bool alongX;  // crossing the grid line x = 15
        };
        for (const Crossing& c : {Crossing{{15, 17.5, 0}, true}, Crossing{{15, 22.5, 0}, true},
                                  Crossing{{17.5, 15, 0}, false}, Crossing{{22.5, 15, 0}, false}}) {
            top->frame->worldToScreen(x, y, c.p);
            for (int d = -2; d <= 2; ++d) {
                const int px = static_cast<int>(x) + (c.alongX ? d : 0);
                const int py = static_cast<int>(y) + (c.alongX ? 0 : d);
                EXPECT_TRUE(NaFramePixels::colorNear(pixelAt(bmp, px, py), face, 3))
                    << c.p.x << " " << c.p.y << " at " << px << "," << py;
            }
        }
        // Below the plane a line on a grid line is hidden by it; above the plane it shows.
        for (double t : {-26.0, -22.5, -17.5, -13.0}) {
            EXPECT_FALSE(shows(bmp, top, Na3DPoint(-20, t, -5), line)) << t;
            EXPECT_TRUE(shows(bmp, top, Na3DPoint(-15, t, 5), line)) << t;
        }
    }
}

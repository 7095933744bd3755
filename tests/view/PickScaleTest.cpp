// Picking on the drawing plane and its grid for the same scene drawn at every size, from a part in
// metres to a site in millimetres, on a real view: the point lies on the plane with every digit
// it has, a grid of any spacing snaps it to its nearest grid point (never to the plane's origin),
// and the grid counts beyond an int; scaled back, every size picks what unit size picks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ViewTestHost.h"
#include "common/NaScaleFixtures.h"
#include "view/Na3DVDPlaneDrawObject.h"
#include "view/NaOpenGLFrame.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace pick_scale_test_file {

struct View {
    TestViewHost host;
    std::unique_ptr<Na3DView> view;

    View() {
        view = std::make_unique<Na3DView>(&host);
        host.view = view.get();
        view->resize(200, 160);
        view->show();
        QElapsedTimer t;
        t.start();
        while (!(view->isValid() && view->windowHandle() && view->windowHandle()->isExposed()) &&
               t.elapsed() < 3000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        view->frame->setAutoFit(false);
        view->frame->getCamera()->setViewport(200, 160);
    }
    ~View() {
        host.view = nullptr;
        view.reset();
    }

    // Looks down on the square of half size `half` about `centre` at a slant, the drawing plane
    // z = centre.z with its origin at `origin` (in the plane), the grid `spacing` apart.
    void look(const Na3DPoint& centre, double half, const Na3DPoint& origin, double spacing) {
        view->setViewAnglesNow(0, -60, -70);
        const double box[6] = {centre.x + half, centre.x - half, centre.y + half,
                               centre.y - half, centre.z + half, centre.z - half};
        view->frame->fitToBox(box);
        view->frame->getCamera()->setViewport(200, 160);
        Na3DTriangle plane;
        plane.setPoint0(origin);
        plane.setPoint1(origin + Na3DPoint(100, 0, 0));
        plane.setPoint2(origin + Na3DPoint(0, 100, 0));
        view->drawingPlane = plane;
        view->displayedPlane = plane;
        view->planeDrawObject->setGridSpacing(spacing);
    }

    bool pick(Na3DPoint& p, unsigned x, unsigned y, bool grid) {
        Na3DView::InputOptions o;
        o.pickOnFigures = false;
        o.pickOnDrawingPlane = true;
        o.drawingPlanePointMode = grid ? 1 : 0;
        view->setInputOptions(o);
        Na3DPoint n;
        int figure = 7, element = 7;
        return view->Get3DPointByMouse(p, n, figure, element, x, y);
    }
};

TEST(PickScale, PlaneAndGridPicksAsAtUnitSize) {
    struct Scene {
        const char* name;
        Na3DPoint centre;  // at unit size
        double half;
    };
    // A part in metres: its drawing plane 4.5 mm up; a site in millimetres at survey coordinates.
    const Scene scenes[] = {{"small part", {0.0213, -0.0117, 0.0045}, 0.003},
                            {"large site", {3.74e7, 1.63e7, 8e4}, 5e6}};
    const unsigned pixels[][2] = {{100, 80}, {37, 121}, {170, 22}};
    View v;
    for (const Scene& scene : scenes) {
        // A fine grid: a thousandth of the scene, with its origin off the scene's centre.
        const double spacing = scene.half / 1000;
        const Na3DPoint origin = scene.centre + Na3DPoint(0.31 * scene.half, -0.27 * scene.half, 0);
        std::vector<Na3DPoint> unit;
        std::vector<double> scales = {1.0};
        for (double s : na_scale::kModelScales)
            if (s != 1.0) scales.push_back(s);
        for (double s : scales) {
            SCOPED_TRACE(std::string(scene.name) + ", scale " + std::to_string(s));
            v.look(scene.centre * s, scene.half * s, origin * s, spacing * s);
            std::vector<Na3DPoint> got;
            for (const auto& px : pixels) {
                Na3DPoint free, snapped;
                ASSERT_TRUE(v.pick(free, px[0], px[1], false));
                ASSERT_TRUE(v.pick(snapped, px[0], px[1], true));
                // On the plane, with its height kept however small.
                EXPECT_NEAR(free.z, scene.centre.z * s, 1e-12 * scene.centre.z * s);
                EXPECT_NEAR(snapped.z, free.z, 1e-12 * scene.centre.z * s);
                // The nearest grid point: within half a cell of the free point, a whole number of
                // cells from the origin.
                const double a = (snapped.x - origin.x * s) / (spacing * s);
                const double b = (snapped.y - origin.y * s) / (spacing * s);
                EXPECT_NEAR(a, std::round(a), 1e-3);
                EXPECT_NEAR(b, std::round(b), 1e-3);
                EXPECT_LE(std::fabs(snapped.x - free.x), 0.5001 * spacing * s);
                EXPECT_LE(std::fabs(snapped.y - free.y), 0.5001 * spacing * s);
                got.push_back(snapped * (1.0 / s));
            }
            if (s == 1) {
                unit = got;
                continue;
            }
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_LE((got[i] - unit[i]).length(), 1e-9 * scene.half) << "pixel " << i;
        }
    }
}

TEST(PickScale, AGridCountsBeyondAnInt) {
    // A centimetre grid from the world origin under a site at survey coordinates: 3.7e9 cells
    // out, beyond an int.
    View v;
    const Na3DPoint centre(3.74e7, 1.63e7, 0);
    v.look(centre, 5e3, Na3DPoint(0, 0, 0), 0.01);
    for (unsigned x : {40u, 100u, 160u}) {
        Na3DPoint free, snapped;
        ASSERT_TRUE(v.pick(free, x, 70, false));
        ASSERT_TRUE(v.pick(snapped, x, 70, true));
        EXPECT_NEAR(snapped.x, free.x, 0.005 + 1e-6);
        EXPECT_NEAR(snapped.y, free.y, 0.005 + 1e-6);
        EXPECT_GT(snapped.x, 3e7) << "not wrapped round to a negative index";
        double i = 0, j = 0;
        ASSERT_TRUE(v.view->planeDrawObject->snapToGrid(i, j, free));
        EXPECT_GT(i, 2147483647.0);
        int small = 1, other = 1;
        EXPECT_FALSE(v.view->planeDrawObject->snapToGrid(small, other, free))
            << "indices beyond an int are refused, not wrapped";
        EXPECT_EQ(small, 1);
    }
}

}  // namespace pick_scale_test_file

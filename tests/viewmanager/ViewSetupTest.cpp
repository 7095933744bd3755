// Views that make their OpenGL frame after the scene was built: a view first shown by a layout
// change shows the scene with the camera it was given, without building the scene again.
#include <gtest/gtest.h>

#include "VmViewFixture.h"
#include "foundation/NaBmp.h"

namespace {

// Pixels of the view's presented image brighter than 200 in every channel.
int brightPixels(Na3DView* view) {
    view->repaint();
    QCoreApplication::processEvents();
    view->repaint();
    NaBmp bmp;
    if (!view->frame->readPresentedImage(bmp)) return -1;
    int n = 0;
    for (uint32_t y = 0; y < bmp.height; ++y)
        for (uint32_t x = 0; x < bmp.width; ++x) {
            uint8_t r = 0, g = 0, b = 0;
            bmp.getPixel(r, g, b, x, y);
            if (r > 200 && g > 200 && b > 200) ++n;
        }
    return n;
}

TEST_F(VmViewFixture, ViewsShownByALayoutChangeShowTheSceneWithoutANewBuild) {
    addQuad(0, 0, 0, 10);
    settle();
    ASSERT_GT(brightPixels(main), 100);
    const int builds = manager->sceneBuildCount();
    // The three other views make their frames only now.
    for (int v : {0, 2, 3}) ASSERT_FALSE(manager->getView(v)->isCreated());
    manager->setLayout(4);
    settle();
    EXPECT_EQ(manager->sceneBuildCount(), builds);
    for (int v : {0, 2, 3}) {
        Na3DView* view = manager->getView(v);
        ASSERT_TRUE(view->isCreated());
        double box[6];
        view->frame->getViewBox(box);
        EXPECT_LE(box[1], box[0]) << "view " << v << " has a camera";
    }
    // The plan view (0) looks down at the quad in the XY plane.
    EXPECT_GT(brightPixels(manager->getView(0)), 50);
}

}  // namespace

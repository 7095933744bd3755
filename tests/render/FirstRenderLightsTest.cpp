// A first render of a simple scene with the start-up settings: a white floor, a red box and a
// point light of the add dialog's strength. The editing light joins the scene's own light at the
// render settings' strength, and the channels clip at 1.0 with no exposure, so the floor where
// both lights fall is pure white and the scene light's shadow is washed out by the editing
// light. Turning the editing light off (the render settings' check box) leaves the scene's light
// alone: a graded floor with the box's shadow. The pictures are kept as artifacts.
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QTest>

#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/mesh/MeshTestUtil.h"
#include "foundation/NaBmp.h"
#include "render/NaRenderDriver.h"
#include "render/ui/NaRenderWnd.h"
#include "RenderWindowTestSupport.h"

using namespace mesh_test;

namespace {

QImage toImage(const NaBmp& b) {
    QImage img(int(b.width), int(b.height), QImage::Format_RGB888);
    for (uint32_t y = 0; y < b.height; ++y)
        for (uint32_t x = 0; x < b.width; ++x) {
            uint8_t r, g, bl;
            b.getPixel(r, g, bl, x, y);
            img.setPixel(int(x), int(y), qRgb(r, g, bl));
        }
    return img;
}

// Share of the floor's pixels (grey, not the red box) that are pure white, and of those in shade.
struct FloorCount {
    int white = 0, shade = 0, lit = 0;
};

FloorCount countFloor(const QImage& img) {
    FloorCount c;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            if (std::abs(r - g) > 12 || std::abs(g - b) > 12) continue;  // the box or colour
            if (r < 8) continue;                                        // background
            ++c.lit;
            if (r == 255 && g == 255 && b == 255) ++c.white;
            if (r < 150) ++c.shade;
        }
    return c;
}

QImage renderNow(NaAppSession& s) {
    NaRenderWnd* w = NaRenderWnd::instance();
    EXPECT_TRUE(clickToolButton(s, 33155));
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->endMessageDock()->isVisible(); }, 60000));
    NaAppSession::settle(100);
    const QImage img = toImage(w->driver().image());
    w->endMessageDock()->hide();
    return img;
}

}  // namespace

TEST(FirstRenderLights, TheEditingLightJoinsTheScenesLightAsTheSettingsSay) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    Na3DViewMaterial* white = doc.GetMaterialByColor(0xFFFFFF, true, false);
    Na3DViewMaterial* red = doc.GetMaterialByColor(0x0000FF, true, false);
    // The floor: a 40 x 40 grid at z = 0; a box of 8 standing on it; the light above.
    Tris floorTris = gridTris(4, 4, 10, 0);
    auto floor = meshOf(floorTris, white);
    Na3DTMatrix shift;
    setTranslateMatrix(shift, -20, -20, 0);
    floor->transform(shift);
    doc.m_figures.push_back(floor.release());
    doc.m_figures.push_back(meshOf(cubeTris(-4, -4, 0, 8), red).release());
    doc.m_figures.push_back(new Na3DViewLight(Na3DPoint(12, -10, 30), 0xFFFFFF, 0.7, 2));
    auto* add = new NaAddCommand(&doc);
    for (int i = 0; i < 3; ++i) add->addFigure(int(doc.m_figures.size()) - 3 + i);
    doc.AddCommand(add);
    doc.m_sceneChanged = true;
    const double mx[3] = {22, 22, 10}, mn[3] = {-22, -22, -2};
    s.manager()->setViewBox(mx, mn);
    s.manager()->redrawViews(0);
    NaAppSession::settle(100);

    NaRenderWnd* w = NaRenderWnd::instance();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->driver().settings().editingLight) << "on from the start";
    EXPECT_NEAR(w->driver().settings().editingLightStrength, 0.8, 1e-6);
    const QImage both = renderNow(s);
    NaAppSession::saveArtifact(both, QStringLiteral("first_render_two_lights.png"));

    w->driver().settings().editingLight = false;
    const QImage own = renderNow(s);
    NaAppSession::saveArtifact(own, QStringLiteral("first_render_scene_light_only.png"));

    const FloorCount a = countFloor(both), b = countFloor(own);
    ASSERT_GT(a.lit, 1000);
    ASSERT_GT(b.lit, 1000);
    EXPECT_GT(a.white, a.lit / 2) << "both lights together clip the floor";
    EXPECT_LT(b.white, a.white / 2) << "the scene's light alone clips far less of it";
    EXPECT_GT(b.shade, 200) << "and shows the box's shadow";
}

// A document saved by the running program renders, once opened again, as it rendered before it
// was saved: the lights, the material and the key animation's settings with the camera path its
// frames are seen from all come back, and a smooth sphere of 追加 shades as it did when added.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "animation/ui/NaFullAnimationDlg.h"
#include "app/CMainFrame.h"
#include "app/NaAppSettings.h"
#include "app/CTalvixApp.h"
#include "app/NaFramePane.h"
#include "document/CTalvixDoc.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/camera/Na3DViewCameraPath.h"
#include "figures/camera/NaCameraPathFigure.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/ui/NaNativeFormat.h"
#include "foundation/NaBmp.h"
#include "render/NaRenderDriver.h"
#include "render/ui/NaRenderWnd.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

NaFullAnimationDlg* keyFrameWindow(NaAppSession& s) {
    return qobject_cast<NaFullAnimationDlg*>(s.frame()->toolPane(7)->hostedWindow());
}

// A red ball over a white floor under a point light, and a camera path of three keys that
// circles it; the key-frame window shows its three frames from the path, rendered at 64 x 48.
// The editing light (on, as by default) is switched from the eye to the world.
void buildAnimatedScene(NaAppSession& s) {
    CTalvixDoc& doc = s.document();
    auto* ball =
        new Na3DViewPoint(Na3DPoint(0, 0, 0), doc.GetMaterialByColor(0x0000FF, true, false));
    ball->setRadius(2.0f);
    doc.m_figures.push_back(ball);
    doc.m_figures.push_back(new Na3DViewTriangle(
        Na3DTriangle(Na3DPoint(-12, -12, -2), Na3DPoint(12, -12, -2), Na3DPoint(0, 12, -2)),
        doc.GetMaterialByColor(0xFFFFFF, true, false)));
    doc.m_figures.push_back(new Na3DViewLight(Na3DPoint(6, 3, 9), 0xFFFFFF, 1.0, 2));
    const std::vector<Na3DPoint> eyes{{14, 0, 7}, {10, 10, 8}, {0, 14, 7}};
    std::vector<Na3DPoint> targets(3, Na3DPoint(0, 0, 0)), ups;
    for (const Na3DPoint& e : eyes) ups.push_back(e + Na3DPoint(0, 0, 1));
    doc.m_figures.push_back(new Na3DViewCameraPath(NaCameraPathFigure(eyes, targets, ups)));
    doc.m_sceneChanged = true;
    // The editing light stays with the world, not with the eye.
    ASSERT_TRUE(s.clickMenu({QStringLiteral("設定"), QStringLiteral("編集用光源"),
                             QStringLiteral("視点とともに回転")}));
    ASSERT_FALSE(s.manager()->getMainView()->frame->m_lightFollowsView);
    const double mx[3] = {12, 12, 6}, mn[3] = {-12, -12, -2};
    s.manager()->setViewBox(mx, mn);
    NaAppSession::settle(100);
    NaFullAnimationDlg* w = keyFrameWindow(s);
    ASSERT_NE(w, nullptr);
    w->rebuildGroupTree();
    NaFullAnimationDlg::SetUp setUp;
    setUp.frameCount = 3;
    setUp.outputKind = 1;
    setUp.width = 64;
    setUp.height = 48;
    setUp.cameraPathIndex = 0;
    w->applySetUp(setUp);
}

// Frame n as the recording renders it: the window moves the eye along the path, the render
// window renders the frame at the window's image size.
NaBmp renderFrame(NaAppSession& s, int n) {
    NaFullAnimationDlg* w = keyFrameWindow(s);
    w->goToFrame(n);
    NaAppSession::settle(50);
    int width = 0, height = 0;
    w->getImageSize(width, height);
    NaBmp picture;
    EXPECT_TRUE(NaRenderWnd::instance()->renderFrame(picture, width, height, QStringLiteral("")));
    return picture;
}

// The document rendered at the default settings, 160 x 120 around the origin, under its lights
// and the editing light.
NaBmp renderDocument(CTalvixDoc& doc) {
    NaAppSettings app;
    app.resetToDefaults(2);
    NaRenderDriver driver(app.render);
    EXPECT_TRUE(driver.setImageSize(160, 120));
    NaRenderViewSetup view;
    view.camera.setViewport(160, 120);
    view.camera.setTarget(Na3DPoint(0, 0, 0), 14, true);
    view.editingLightDirection = Na3DPoint(-1, 0.5, -1);
    EXPECT_TRUE(driver.renderNow(&doc, view, {0, 0, 160, 120}));
    return driver.image();
}

int differingPixels(const NaBmp& a, const NaBmp& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x) {
            uint8_t r1, g1, b1, r2, g2, b2;
            a.getPixel(r1, g1, b1, x, y);
            b.getPixel(r2, g2, b2, x, y);
            if (r1 != r2 || g1 != g2 || b1 != b2) ++n;
        }
    return n;
}

}  // namespace

TEST(NativeRenderAgain, AnAnimatedDocumentRendersAfterOpeningAsBeforeSaving) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("animated.vlm"));
    std::vector<NaBmp> before;
    {
        NaAppSession s;
        ASSERT_TRUE(s.started());
        buildAnimatedScene(s);
        for (int n = 1; n <= 3; ++n) before.push_back(renderFrame(s, n));
        QString error;
        ASSERT_TRUE(NaNativeFormat::instance().write(s.document(), path, error, false))
            << error.toStdString();
    }

    NaAppSession s;
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.app()->openDocumentFile(path, false));
    ASSERT_TRUE(NaAppSession::settleUntil([&s] { return !s.document().m_sceneChanged; }));
    NaFullAnimationDlg* w = keyFrameWindow(s);
    ASSERT_NE(w, nullptr);
    // The window's settings as they were: the frames, the rendered output of 64 x 48 and the
    // eye on the document's camera path.
    EXPECT_EQ(w->getFrameCount(), 3);
    EXPECT_EQ(w->getOutputKind(), 1);
    int width = 0, height = 0;
    w->getImageSize(width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    ASSERT_NE(w->cameraPath(), nullptr);
    EXPECT_FALSE(s.manager()->getMainView()->frame->m_lightFollowsView);
    for (int n = 1; n <= 3; ++n) {
        const NaBmp after = renderFrame(s, n);
        // Something was rendered: the ball's red is in the frame.
        int red = 0;
        for (uint32_t y = 0; y < after.height; ++y)
            for (uint32_t x = 0; x < after.width; ++x) {
                uint8_t r, g, b;
                after.getPixel(r, g, b, x, y);
                if (r > 100 && g < 40) ++red;
            }
        EXPECT_GT(red, 20) << "frame " << n;
        EXPECT_EQ(differingPixels(after, before[size_t(n - 1)]), 0) << "frame " << n;
    }
}

TEST(NativeRenderAgain, AnAddedSphereShadesAfterOpeningAsWhenItWasAdded) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("sphere.vlm"));
    NaAppSession s;
    ASSERT_TRUE(s.started());
    // 追加 > 三次元 > 球 with the dialog's values: a sphere of 12 x 12 at the 3D cursor.
    NaAppSession::onNextDialog(
        [](QDialog* d) { NaAppSession::clickButton(d, QStringLiteral("OK")); });
    ASSERT_TRUE(
        s.clickMenu({QStringLiteral("追加"), QStringLiteral("三次元"), QStringLiteral("球...")}));
    ASSERT_TRUE(NaAppSession::settleUntil([&s] { return s.document().m_figures.size() == 1; }));
    auto* sphere = dynamic_cast<Na3DViewTPolyMesh*>(s.document().m_figures[0]);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->getTriangleCount(), 2 * 12 * 11);
    ASSERT_TRUE(sphere->isSmoothDrawing());
    CTalvixDoc& doc = s.document();
    sphere->setMaterial(doc.GetMaterialByColor(0x0000FF, true, false));
    doc.m_figures.push_back(new Na3DViewTriangle(
        Na3DTriangle(Na3DPoint(-60, -60, -12), Na3DPoint(60, -60, -12), Na3DPoint(0, 60, -12)),
        doc.GetMaterialByColor(0xFFFFFF, true, false)));
    doc.m_figures.push_back(new Na3DViewLight(Na3DPoint(20, 10, 40), 0xFFFFFF, 1.0, 2));
    doc.m_sceneChanged = true;
    const NaBmp added = renderDocument(doc);
    QString error;
    ASSERT_TRUE(NaNativeFormat::instance().write(doc, path, error, false)) << error.toStdString();

    ASSERT_TRUE(s.app()->openDocumentFile(path, false));
    ASSERT_TRUE(NaAppSession::settleUntil([&s] { return !s.document().m_sceneChanged; }));
    ASSERT_EQ(s.document().m_figures.size(), 3u);
    const NaBmp opened = renderDocument(s.document());
    // The red sphere is in the picture, lit and shaded.
    int red = 0;
    for (uint32_t y = 0; y < opened.height; ++y)
        for (uint32_t x = 0; x < opened.width; ++x) {
            uint8_t r, g, b;
            opened.getPixel(r, g, b, x, y);
            if (r > 80 && r > 2 * g + 20) ++red;
        }
    EXPECT_GT(red, 1000);
    EXPECT_EQ(differingPixels(opened, added), 0);
}

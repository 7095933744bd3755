// A document saved with the key-frame window's slider on a frame of a camera path opens, in a
// new run of the program, with the main view where that frame puts it, and renders at once as
// it rendered before it was saved.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "KeyFrameWindowSupport.h"
#include "animation/ui/NaFullAnimationDlg.h"
#include "app/NaFramePane.h"
#include "document/CTalvixDoc.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/camera/Na3DViewCameraPath.h"
#include "figures/camera/NaCameraPathFigure.h"
#include "fileio/ui/NaNativeFormat.h"
#include "foundation/NaBmp.h"
#include "render/ui/NaRenderWnd.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// A red ball over a white floor under a point light, and a camera path of three keys that
// circles it, seen by the key-frame window in 30 frames.
void buildScene(NaAppSession& s, NaFullAnimationDlg* w) {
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
    doc.RecountFigureTypes();
    doc.m_sceneChanged = true;
    const double mx[3] = {12, 12, 6}, mn[3] = {-12, -12, -2};
    s.manager()->setViewBox(mx, mn);
    NaAppSession::settle(100);
    w->rebuildGroupTree();
    NaFullAnimationDlg::SetUp setUp;
    setUp.frameCount = 30;
    setUp.cameraPathIndex = 0;
    w->applySetUp(setUp);
}

// The main view rendered now, as the render command renders it.
NaBmp renderMainView() {
    NaBmp picture;
    EXPECT_TRUE(NaRenderWnd::instance()->renderFrame(picture, 80, 60, QStringLiteral("")));
    return picture;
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

struct Eye {
    Na3DPoint eye, dir, up;
};

Eye mainEye(NaAppSession& s) {
    Eye e;
    EXPECT_TRUE(s.manager()->getMainView()->frame->getCamera()->getEye(e.eye, e.dir, e.up));
    return e;
}

}  // namespace

TEST(ReopenedAnimationSession, OpensWhereTheSliderPutsTheViewAndRendersAsBefore) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("path.vlm"));
    NaBmp before;
    Eye eyeBefore;
    {
        NaAppSession s;
        ASSERT_TRUE(s.started());
        NaFullAnimationDlg* w = openKeyFrameWindow(s);
        ASSERT_NE(w, nullptr);
        buildScene(s, w);
        slideByKey(w, Qt::Key_Home);
        slideByKey(w, Qt::Key_Right, 19);
        ASSERT_EQ(w->currentFrame(), 20);
        eyeBefore = mainEye(s);
        before = renderMainView();
        QString error;
        ASSERT_TRUE(NaNativeFormat::instance().write(s.document(), path, error, false))
            << error.toStdString();
    }
    // Something was rendered: the ball's red is in the picture.
    int red = 0;
    for (uint32_t y = 0; y < before.height; ++y)
        for (uint32_t x = 0; x < before.width; ++x) {
            uint8_t r, g, b;
            before.getPixel(r, g, b, x, y);
            if (r > 100 && g < 40) ++red;
        }
    ASSERT_GT(red, 20);

    // A restart with the key-frame window's pane open, the document opened from the command
    // line or with 開く in the running program.
    for (const bool fromCommandLine : {true, false}) {
        SCOPED_TRACE(fromCommandLine ? "command line" : "opened in the program");
        NaAppSession s(true, fromCommandLine ? QStringList{path} : QStringList{});
        ASSERT_TRUE(s.started());
        if (!fromCommandLine) {
            ASSERT_TRUE(s.app()->openDocumentFile(path, false));
        }
        // The open places the frame's eye once the views have taken the new scene.
        ASSERT_TRUE(NaAppSession::settleUntil([&s] { return !s.document().m_sceneChanged; }));
        ASSERT_TRUE(s.manager()->isToolPaneVisible(7));
        auto* w = qobject_cast<NaFullAnimationDlg*>(s.frame()->toolPane(7)->hostedWindow());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->currentFrame(), 20);
        EXPECT_EQ(w->slider()->value(), 20);
        const Eye eyeAfter = mainEye(s);
        EXPECT_LT((eyeAfter.eye - eyeBefore.eye).length(), 1e-6 * eyeBefore.eye.length());
        EXPECT_LT((eyeAfter.dir.normalized() - eyeBefore.dir.normalized()).length(), 1e-9);
        EXPECT_EQ(differingPixels(renderMainView(), before), 0);
    }
}

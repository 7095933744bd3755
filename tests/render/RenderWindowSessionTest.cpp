// The render window in the running application: a render started from the main tool bar,
// saved through the window's menu and file dialog and read back; pause, resume and stop through
// the progress pane's buttons; the commands' states while rendering; the image-size dialog.
#include <gtest/gtest.h>

#include <cerrno>

#include <cstring>

#include <QDockWidget>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>

#include "document/NaAddCommand.h"
#include "RenderWindowTestSupport.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewPoint.h"
#include "foundation/NaImageFile.h"
#include "render/ui/NaRenderView.h"
#include "render/ui/NaRenderWnd.h"
#include "render/ui/NaRenderWndBmpSizeDlg.h"
#include "render/ui/NaRenderWndPanes.h"
#include "support/NaWaitUntil.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// A red ball and a light, added to the document as one undo step.
void addBallAndLight(NaAppSession& s) {
    CTalvixDoc& doc = s.document();
    auto* ball =
        new Na3DViewPoint(Na3DPoint(0, 0, 0), doc.GetMaterialByColor(0x0000FF, true, false));
    ball->setRadius(2.0f);
    doc.m_figures.push_back(ball);
    doc.m_figures.push_back(new Na3DViewLight(Na3DPoint(10, 4, 8), 0xFFFFFF, 1.0, 2));
    auto* add = new NaAddCommand(&doc);
    add->addFigure(int(doc.m_figures.size()) - 2);
    add->addFigure(int(doc.m_figures.size()) - 1);
    doc.AddCommand(add);
    doc.m_sceneChanged = true;
    const double mx[3] = {4, 4, 4}, mn[3] = {-4, -4, -4};
    s.manager()->setViewBox(mx, mn);
    s.manager()->redrawViews(0);
    NaAppSession::settle(100);
}

void typeFileName(QDialog* dlg, const QString& path) {
    EXPECT_TRUE(NaAppSession::acceptFileDialog(dlg, path));
}

}  // namespace

TEST(RenderWindowSession, RenderFromTheToolBarThenSaveAPng) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    addBallAndLight(s);
    NaRenderWnd* w = NaRenderWnd::instance();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());  // made hidden, with the start-up size
    EXPECT_EQ(w->driver().imageWidth(), 320);
    EXPECT_EQ(w->driver().imageHeight(), 240);

    ASSERT_TRUE(clickToolButton(s, 33155));
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->endMessageDock()->isVisible(); }, 30000));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(
        w->endMessagePane()->text2123->text().startsWith(QStringLiteral("レンダリング終了：")));
    EXPECT_TRUE(w->endMessagePane()->text2123->text().endsWith(QStringLiteral("秒")));
    EXPECT_FALSE(w->progressDock()->isVisible());
    EXPECT_TRUE(s.frame()->isEnabled());
    NaAppSession::settle(100);
    EXPECT_TRUE(w->action(32866)->isEnabled());

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/render.png");
    NaAppSession::onNextDialog([&](QDialog* dlg) { typeFileName(dlg, path); });
    ASSERT_TRUE(NaAppSession::clickWindowMenu(w, QStringLiteral("ファイル"),
                                              QStringLiteral("画像の保存...")));
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(w->lastSaveExtension(), QStringLiteral(".png"));

    NaBmp back;
    readImageFile(back, path.toStdWString());
    ASSERT_EQ(back.width, 320u);
    ASSERT_EQ(back.height, 240u);
    // Not flat: the ball's pixels stand clearly out of the black background.
    uint8_t r, g, b;
    back.getPixel(r, g, b, 160, 120);
    EXPECT_GT(int(r), 60);
    EXPECT_LT(int(g) + int(b), int(r));
    back.getPixel(r, g, b, 3, 3);
    EXPECT_LT(int(r) + int(g) + int(b), 10);
    NaAppSession::saveArtifact(NaAppSession::grab(w), QStringLiteral("render_window.png"));

    // A save into a folder that cannot be written tells why and keeps the image.
    s.messages.clear();
    EXPECT_FALSE(w->saveImageAs(QStringLiteral("/proc/no-such-folder/x.png")));
    ASSERT_EQ(s.messages.size(), 1);
    EXPECT_EQ(s.messages.front(), QStringLiteral("ファイルが書き込みモードで開けません。\n"
                                                 "/proc/no-such-folder/x.png: ") +
                                      QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_FALSE(w->saveImageAs(dir.path() + QStringLiteral("/x.xyz")));
    EXPECT_EQ(s.messages.back(), QStringLiteral("この形式では書き出せません。"));
    w->driver().image().getPixel(r, g, b, 160, 120);
    EXPECT_GT(int(r), 60);

    // Copying: enabled up to 2048 pixels a side.
    EXPECT_TRUE(w->action(32969)->isEnabled());
    w->applyImageSize(2049, 100, false);
    NaAppSession::settle();
    EXPECT_FALSE(w->action(32969)->isEnabled());
    w->applyImageSize(2048, 100, false);
    EXPECT_TRUE(w->action(32969)->isEnabled());
}

TEST(RenderWindowSession, PauseResumeAndStopFromTheProgressPane) {
    using NaWaitUntil::kHangLimitMs;
    auto session = std::make_unique<NaAppSession>();
    NaAppSession& s = *session;
    ASSERT_TRUE(s.started());
    addBallAndLight(s);
    NaRenderSettings& settings = s.app()->settings().render;
    settings.antialiasing = true;
    settings.antialiasingLevel = 3;
    settings.antialiasingThreshold = 0.0;  // every pixel refined: a render that takes a while
    settings.threadNum = 2;
    NaRenderWnd* w = NaRenderWnd::instance();
    ASSERT_NE(w, nullptr);
    w->applyImageSize(1000, 800, false);
    ASSERT_EQ(NaRenderDriver::liveThreadCount(), 0);

    ASSERT_TRUE(clickToolButton(s, 33155));
    NaRenderDriver& d = w->driver();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.progressPixelsDone() > 2000; }, kHangLimitMs));
    EXPECT_TRUE(w->progressDock()->isVisible());
    // The render thread and two workers (a worker may not have been scheduled yet on a busy
    // machine when the first pixels are done).
    EXPECT_TRUE(
        QTest::qWaitFor([] { return NaRenderDriver::liveThreadCount() == 3; }, kHangLimitMs))
        << NaRenderDriver::liveThreadCount();
    EXPECT_FALSE(s.frame()->isEnabled());
    for (unsigned id : {32866u, 32869u, 32867u, 32969u})
        EXPECT_FALSE(w->action(id)->isEnabled()) << id;
    EXPECT_TRUE(w->action(33024)->isEnabled());  // zoom stays
    EXPECT_FALSE(w->startRender());              // one at a time

    // Pause: the gate takes hold of the workers, and the render does not end meanwhile.
    QPushButton* pause = w->progressPane()->pauseButton;
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(pause->text(), QStringLiteral("再開"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.threadsHeld() > 0 || !d.isBusy(); }, kHangLimitMs));
    EXPECT_GT(d.threadsHeld(), 0) << "the render went on through the pause";
    EXPECT_TRUE(d.isBusy());
    const int held = d.progressPixelsDone();
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(pause->text(), QStringLiteral("一時停止"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return d.progressPixelsDone() > held + 2000; }, kHangLimitMs));

    // Stop: it ends saying so, each worker finishing no more than the band of samples in hand
    // (at most 16 rows of the 1001 corner columns); the partial image stays.
    QTest::mouseClick(w->progressPane()->stopButton, Qt::LeftButton);
    const int atStop = d.progressPixelsDone();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isBusy(); }, kHangLimitMs));
    EXPECT_LE(d.progressPixelsDone() - atStop, 2 * 16 * 1001);
    NaAppSession::settle(100);
    EXPECT_FALSE(w->progressDock()->isVisible());
    EXPECT_TRUE(w->endMessageDock()->isVisible());
    EXPECT_EQ(w->endMessagePane()->text2123->text(),
              QStringLiteral("レンダリングを中止しました。途中までの画像を表示しています。"));
    EXPECT_TRUE(s.frame()->isEnabled());
    EXPECT_TRUE(w->action(32869)->isEnabled());
    EXPECT_EQ(NaRenderDriver::liveThreadCount(), 0);
    uint8_t r, g, b;
    int lit = 0;
    for (uint32_t x = 0; x < 1000; x += 10) {
        d.image().getPixel(r, g, b, x, 799 - 20);  // a top row, rendered first
        lit += r + g + b > 0;
        d.image().getPixel(r, g, b, x, 400);
        lit += r + g + b > 0;
    }
    EXPECT_GT(lit, 0);

    // Closing the window during a render stops it and hides the window at the end.
    ASSERT_TRUE(w->startRender());
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.progressPixelsDone() > 1000; }, kHangLimitMs));
    w->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isBusy(); }, kHangLimitMs));
    NaAppSession::settle(100);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(NaRenderDriver::liveThreadCount(), 0);

    // Closing the program during a render joins every thread before the document goes.
    ASSERT_TRUE(w->startRender());
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.progressPixelsDone() > 1000; }, kHangLimitMs));
    session.reset();
    EXPECT_EQ(NaRenderDriver::liveThreadCount(), 0);
}

TEST(RenderWindowSession, AStopInThePhotonPassSaysSoAndKeepsThePictureBefore) {
    using NaWaitUntil::kHangLimitMs;
    NaAppSession s;
    ASSERT_TRUE(s.started());
    addBallAndLight(s);
    NaRenderWnd* w = NaRenderWnd::instance();
    ASSERT_NE(w, nullptr);
    w->applyImageSize(160, 120, false);
    NaRenderDriver& d = w->driver();

    // A first render: the picture a stopped one must leave in place.
    ASSERT_TRUE(clickToolButton(s, 33155));
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->endMessageDock()->isVisible(); }, kHangLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isBusy(); }, kHangLimitMs));
    NaAppSession::settle(100);
    const NaBmp before = d.image();

    // Global illumination with far more photons than the test waits for: stopped in the
    // photon pass, no pixel is rendered.
    NaRenderSettings& settings = s.app()->settings().render;
    settings.globalIllumination = true;
    settings.photonNumber = 100000000;
    settings.threadNum = 2;
    ASSERT_TRUE(clickToolButton(s, 33155));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.photonsDone() > 1000; }, kHangLimitMs));
    EXPECT_FALSE(w->endMessageDock()->isVisible());
    QTest::mouseClick(w->progressPane()->stopButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isBusy(); }, kHangLimitMs));
    NaAppSession::settle(100);
    EXPECT_FALSE(w->progressDock()->isVisible());
    EXPECT_TRUE(w->endMessageDock()->isVisible());
    EXPECT_EQ(w->endMessagePane()->text2123->text(),
              QStringLiteral("レンダリングを中止しました。画像は前回のままです。"));
    EXPECT_FALSE(d.imageChanged());
    EXPECT_EQ(
        0, std::memcmp(before.pixels, d.image().pixels, size_t(before.rowBytes) * before.height));
    // 閉じる puts the message away.
    QTest::mouseClick(w->endMessagePane()->closeButton, Qt::LeftButton);
    EXPECT_FALSE(w->endMessageDock()->isVisible());
}

TEST(RenderWindowSession, ImageSizeDialog) {
    struct Case {
        int w, h;
        bool aspect;
        int sw, sh;
        bool accepted;
        int outH;
    } cases[] = {{640, 480, false, 800, 600, true, 480}, {0, 10, false, 800, 600, false, 0},
                 {8001, 10, false, 800, 600, false, 0},  {300, 10, true, 800, 600, true, 225},
                 {1, 10, true, 800, 100, true, 1},       {300, 10, true, 0, 600, false, 0}};
    for (const Case& c : cases) {
        NaImageSizeRequest r{c.w, c.h, c.aspect, c.sw, c.sh};
        EXPECT_EQ(acceptImageSize(r).isEmpty(), c.accepted) << c.w << " " << c.h;
        if (c.accepted) {
            EXPECT_EQ(r.height, c.outH);
        }
    }

    NaAppSession s;
    ASSERT_TRUE(s.started());
    NaRenderWnd* w = NaRenderWnd::instance();
    ASSERT_NE(w, nullptr);
    w->show();
    NaAppSession::settle();
    // An absurd size is refused with a message, then a good one is taken.
    NaAppSession::onNextDialog([&](QDialog* dlg) {
        auto* size = static_cast<NaRenderWndBmpSizeDlg*>(dlg);
        size->widthEdit->clear();
        QTest::keyClicks(size->widthEdit, QStringLiteral("90000"));
        NaAppSession::clickButton(dlg, QStringLiteral("OK"));
        EXPECT_TRUE(dlg->isVisible());
        size->widthEdit->clear();
        QTest::keyClicks(size->widthEdit, QStringLiteral("200"));
        size->heightEdit->clear();
        QTest::keyClicks(size->heightEdit, QStringLiteral("150"));
        NaAppSession::clickButton(dlg, QStringLiteral("OK"));
    });
    ASSERT_TRUE(NaAppSession::clickWindowMenu(w, QStringLiteral("設定"),
                                              QStringLiteral("画像の大きさ...")));
    EXPECT_EQ(s.messages.size(), 1);
    EXPECT_EQ(w->driver().imageWidth(), 200);
    EXPECT_EQ(w->driver().imageHeight(), 150);
    EXPECT_TRUE(s.document().m_modified);
}

TEST(RenderWindowSession, FrameOfAnAnimationLitByTheEditingLight) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    auto* ball =
        new Na3DViewPoint(Na3DPoint(0, 0, 0), doc.GetMaterialByColor(0xFFFFFF, true, false));
    ball->setRadius(2.0f);
    doc.m_figures.push_back(ball);
    const double mx[3] = {4, 4, 4}, mn[3] = {-4, -4, -4};
    s.manager()->setViewBox(mx, mn);
    NaAppSession::settle(100);
    NaRenderWnd* w = NaRenderWnd::instance();
    ASSERT_NE(w, nullptr);
    s.app()->settings().render.editingLight = true;
    s.app()->settings().render.ambientStrength = 0;
    NaBmp frame;
    ASSERT_TRUE(w->renderFrame(frame, 64, 48, QStringLiteral("フレーム 1 ")));
    ASSERT_EQ(frame.width, 64u);
    ASSERT_EQ(frame.height, 48u);
    // The editing light shines from the viewer's side, as in the views: the ball's middle is lit.
    uint8_t r, g, b;
    frame.getPixel(r, g, b, 32, 24);
    EXPECT_GT(int(r), 80);
    EXPECT_EQ(w->driver().imageWidth(), 64);
    EXPECT_FALSE(w->driver().isBusy());
}

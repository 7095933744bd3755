// The render view's mapping between the image and the client area: centring, zoom, the
// rectangle of a partial-render drag (either direction, cut to the image, refused when empty);
// the mask and depth files and the clipboard copy of the render window.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "document/CTalvixDoc.h"
#include "figures/basic/Na3DViewPoint.h"
#include "foundation/NaImageFile.h"
#include "render/ui/NaRenderView.h"
#include "render/ui/NaRenderWnd.h"

TEST(RenderView, CentringZoomAndDragRectangles) {
    NaRenderSettings settings;
    NaRenderWnd w(settings, nullptr);
    w.driver().setImageSize(320, 240);
    w.resize(500, 450);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    NaRenderView* v = w.view();
    v->setZoom(1.0);
    QApplication::processEvents();
    const QSize client = v->viewport()->size();
    ASSERT_GT(client.width(), 320);
    EXPECT_FALSE(v->horizontalScrollBar()->isVisible());
    EXPECT_EQ(v->imageOriginX(), std::trunc((client.width() - 320) * 0.5));
    EXPECT_EQ(v->imageOriginY(), std::trunc((client.height() - 240) * 0.5));
    // Image pixel (0, 0) is at the origin.
    const QPointF p = v->clientToImage(v->imageOriginX() + 0.5, v->imageOriginY() + 0.5);
    EXPECT_EQ(int(p.x()), 0);
    EXPECT_EQ(int(p.y()), 0);

    const int ox = int(v->imageOriginX()), oy = int(v->imageOriginY());
    const QRect ltr = v->dragToImageRect(QPoint(ox + 10, oy + 20), QPoint(ox + 110, oy + 70));
    const QRect rtl = v->dragToImageRect(QPoint(ox + 110, oy + 70), QPoint(ox + 10, oy + 20));
    EXPECT_EQ(ltr, rtl);
    EXPECT_EQ(ltr, QRect(QPoint(10, 20), QPoint(109, 69)));
    // Past the right edge: cut to the image.
    const QRect past = v->dragToImageRect(QPoint(ox + 300, oy + 10), QPoint(ox + 400, oy + 30));
    EXPECT_EQ(past.right() + 1, 320);
    // A drag in the grey margin left of the image, and a click, render nothing.
    EXPECT_TRUE(v->dragToImageRect(QPoint(2, oy + 10), QPoint(ox - 2, oy + 40)).isEmpty());
    EXPECT_FALSE(
        w.startPartialRender(v->dragToImageRect(QPoint(2, oy + 10), QPoint(ox - 2, oy + 40))));
    EXPECT_FALSE(
        w.startPartialRender(v->dragToImageRect(QPoint(ox + 5, oy + 5), QPoint(ox + 5, oy + 5))));
    EXPECT_FALSE(w.driver().isBusy());

    // At zoom 2 the image no longer fits: scroll bars appear.
    v->setZoom(2.0);
    QApplication::processEvents();
    EXPECT_TRUE(v->horizontalScrollBar()->maximum() > 0 || v->verticalScrollBar()->maximum() > 0);
    EXPECT_EQ(v->imageOriginX(), std::max(0.0, std::trunc((v->viewport()->width() - 640) * 0.5)));
    // Auto zoom fits the image with a pixel to spare, without scroll bars.
    v->setAutoZoom(true);
    QApplication::processEvents();
    EXPECT_LE(320 * v->zoom(), v->viewport()->width() - 1 + 1e-9);
    EXPECT_LE(240 * v->zoom(), v->viewport()->height() - 1 + 1e-9);
    EXPECT_EQ(v->horizontalScrollBar()->maximum(), 0);
}

TEST(RenderWindowFiles, MaskDepthAndClipboard) {
    CTalvixDoc doc;
    auto* ball =
        new Na3DViewPoint(Na3DPoint(0, 0, 0), doc.GetMaterialByColor(0xFF0000, true, false));
    ball->setRadius(1.5f);
    doc.m_figures.push_back(ball);
    NaRenderSettings settings;
    settings.antialiasing = false;
    settings.preserveAlpha = settings.preserveDepth = true;
    NaRenderWnd w(settings, nullptr);
    w.driver().setImageSize(40, 30);
    NaRenderViewSetup view;
    view.camera.setViewport(40, 30);
    view.camera.setTarget(Na3DPoint(0, 0, 0), 5, true);
    ASSERT_TRUE(w.driver().renderNow(&doc, view, {0, 0, 40, 30}));

    QTemporaryDir dir;
    const QString mask = dir.path() + QStringLiteral("/mask.bmp");
    const QString depth = dir.path() + QStringLiteral("/depth.bmp");
    ASSERT_TRUE(w.saveMaskAs(mask));
    ASSERT_TRUE(w.saveDepthAs(depth));
    NaBmp m, d;
    readImageFile(m, mask.toStdWString());
    readImageFile(d, depth.toStdWString());
    uint8_t r, g, b;
    m.getPixel(r, g, b, 20, 15);
    EXPECT_EQ(r, 255);  // the ball
    m.getPixel(r, g, b, 0, 0);
    EXPECT_EQ(r, 0);  // background
    d.getPixel(r, g, b, 20, 15);
    EXPECT_GT(r, 200);  // the nearest point of the ball
    d.getPixel(r, g, b, 0, 0);
    EXPECT_EQ(r, 0);

    // A 3 x 2 image goes to the clipboard as a BMP file: 14 + 40 header bytes, two rows of 12.
    w.driver().setImageSize(3, 2);
    w.driver().image().setPixel(10, 20, 30, 0, 0);
    w.copyImage();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QByteArray file = data->data(QStringLiteral("image/bmp"));
    ASSERT_EQ(file.size(), 14 + 40 + 24);
    EXPECT_TRUE(file.startsWith("BM"));
    EXPECT_EQ(uint8_t(file[14 + 40]), 30);  // bottom row first, blue, green, red
    EXPECT_EQ(uint8_t(file[14 + 42]), 10);
    const QImage image = QApplication::clipboard()->image();
    EXPECT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(QColor(image.pixel(0, 1)), QColor(10, 20, 30));
}

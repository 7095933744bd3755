/*
 * Copies a frame's presented image into a QImage and later paints that copy pixel for pixel,
 * unscaled, with fixed-function GL. Both sides keep the bottom row first, so no flip is needed.
 */
#include "view/NaFrozenImage.h"

#include <GL/gl.h>

#include "foundation/NaBmp.h"
#include "view/NaOpenGLFrame.h"

bool naCaptureFrozenImage(NaOpenGLFrame& frame, QImage& out) {
    NaBmp shown;
    if (!frame.readPresentedImage(shown)) return false;
    QImage img(static_cast<int>(shown.width), static_cast<int>(shown.height),
               QImage::Format_RGBA8888);
    for (uint32_t y = 0; y < shown.height; ++y) {
        uchar* line = img.scanLine(static_cast<int>(y));  // row 0 at the bottom, as GL
        for (uint32_t x = 0; x < shown.width; ++x) {
            const uint8_t* p = shown.pixels + y * shown.rowBytes + 3 * x;
            // Swaps blue, green, red to RGBA: bytes 10, 20, 30 become 30, 20, 10, 255.
            line[4 * x] = p[2];
            line[4 * x + 1] = p[1];
            line[4 * x + 2] = p[0];
            line[4 * x + 3] = 255;
        }
    }
    out = img;
    return true;
}

void naDrawFrozenImage(const QImage& image, int width, int height) {
    if (image.isNull()) return;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // With both matrices at identity, (-1, -1) is the viewport's lower-left corner.
    glRasterPos2d(-1, -1);
    glDisable(GL_DEPTH_TEST);
    glDrawPixels(image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.constBits());
}

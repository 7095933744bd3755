/*
 * Paints a picture into a rectangle and computes the centred rectangle that keeps a picture's
 * shape.
 */
#include "app/NaDrawBmp.h"

#include <QPainter>
#include <algorithm>

#include "foundation/NaBmp.h"
#include "foundation/NaImageFile.h"

void drawBmp(QPainter& painter, const NaBmp& bmp, const QRect& target) {
    if (bmp.width == 0 || bmp.height == 0 || target.isEmpty()) return;
    const QImage image = bmpToQImage(bmp);
    if (target.size() == image.size()) {
        painter.drawImage(target.topLeft(), image);
        return;
    }
    // Saving and restoring keeps the smoothing hint from affecting what the caller paints next.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, image);
    painter.restore();
}

QRect naLetterboxRect(int fw, int fh, int iw, int ih) {
    if (fw <= 0 || fh <= 0 || iw <= 0 || ih <= 0) return {};
    const double sy = double(fh) / ih, sx = double(fw) / iw;
    // The smaller scale fits both ways: a 100 x 100 picture in a 200 x 100 frame has sy = 1 and sx
    // = 2, giving x = 50 and size 100 x 100.
    if (sy < sx) {
        const double s = std::min(sy, sx);
        return QRect(int((fw - iw * s) * 0.5), 0, int(iw * s), fh);
    }
    const double s = std::min(sy, sx);
    return QRect(0, int((fh - ih * s) * 0.5), fw, int(ih * s));
}

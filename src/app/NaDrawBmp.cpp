#include "app/NaDrawBmp.h"

#include <QPainter>
#include <algorithm>

#include "foundation/NaBmp.h"

QImage naQImageFromBmp(const NaBmp& bmp) {
    QImage image(static_cast<int>(bmp.width), static_cast<int>(bmp.height), QImage::Format_RGB32);
    for (uint32_t y = 0; y < bmp.height; ++y) {
        const uint8_t* row = bmp.pixels + static_cast<size_t>(y) * bmp.rowBytes;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(bmp.height - 1 - y)));
        for (uint32_t x = 0; x < bmp.width; ++x)
            out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    return image;
}

void drawBmp(QPainter& painter, const NaBmp& bmp, const QRect& target) {
    if (bmp.width == 0 || bmp.height == 0 || target.isEmpty()) return;
    const QImage image = naQImageFromBmp(bmp);
    if (target.size() == image.size()) {
        painter.drawImage(target.topLeft(), image);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, image);
    painter.restore();
}

QRect naLetterboxRect(int fw, int fh, int iw, int ih) {
    if (fw <= 0 || fh <= 0 || iw <= 0 || ih <= 0) return {};
    const double sy = double(fh) / ih, sx = double(fw) / iw;
    if (sy < sx) {
        const double s = std::min(sy, sx);
        return QRect(int((fw - iw * s) * 0.5), 0, int(iw * s), fh);
    }
    const double s = std::min(sy, sx);
    return QRect(0, int((fh - ih * s) * 0.5), fw, int(ih * s));
}

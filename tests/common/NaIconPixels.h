#pragma once

#include <QColor>
#include <QImage>
#include <cstdlib>

// How many pixels of an image are near the outline colour of the program's own drawings (the
// dark blue-grey of src/resources/icons): a drawn letter or a stock picture has none or few.
inline int naOutlinePixels(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.alpha() > 200 && std::abs(c.red() - 0x2b) < 24 &&
                std::abs(c.green() - 0x3a) < 24 && std::abs(c.blue() - 0x55) < 24)
                ++n;
        }
    return n;
}

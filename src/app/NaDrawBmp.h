#pragma once

#include <QImage>
#include <QRect>

class NaBmp;
class QPainter;

// A 24-bit bottom-up picture as a Qt image of the same pixels, rows top-down.
QImage naQImageFromBmp(const NaBmp& image);

// Draws the picture into `target`: a plain copy when the sizes match, a smoothed stretch
// otherwise. An empty picture or target draws nothing.
void drawBmp(QPainter& painter, const NaBmp& image, const QRect& target);

// Where a picture of iw x ih goes inside a frame of fw x fh keeping its shape: as large as fits,
// centred across the spare direction (offsets truncated).
QRect naLetterboxRect(int frameWidth, int frameHeight, int imageWidth, int imageHeight);

#pragma once

#include <QRect>

class NaBmp;
class QPainter;

// Draws the picture into `target`: a plain copy when the sizes match, a smoothed stretch
// otherwise. An empty picture or target draws nothing.
void drawBmp(QPainter& painter, const NaBmp& image, const QRect& target);

// Where a picture of iw x ih goes inside a frame of fw x fh keeping its shape: as large as fits,
// centred across the spare direction (offsets truncated).
QRect naLetterboxRect(int frameWidth, int frameHeight, int imageWidth, int imageHeight);

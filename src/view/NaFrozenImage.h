#pragma once

#include <QImage>

class NaOpenGLFrame;

// The picture a frozen view keeps showing while its scene is locked: the frame's presented image
// read back once and drawn again at each paint instead of the scene.

// The presented image into `out` as RGBA rows, the bottom row first as GL draws pixels; false
// (out untouched) when the frame cannot read it back.
bool naCaptureFrozenImage(NaOpenGLFrame& frame, QImage& out);
// Draws the captured image from the lower-left corner of a viewport of width × height pixels, in
// the current GL context; nothing for a null image.
void naDrawFrozenImage(const QImage& image, int width, int height);

#pragma once

// The render settings and the arithmetic of a render that does not need a window: the table
// that turns the settings into the ray tracer's parameters, the progressive step, the split of
// the photon passes, the order of the anti-aliasing rows, the byte conversions, the progress and
// end-message texts and the grey images of the mask and depth buffers.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "document/NaRenderPrefs.h"

class NaBmp;
class NaRayTrace;

// The shell reads and writes the settings file into this record and the render window edits
// and renders with the same one: there is a single copy of the render settings.
using NaRenderSettings = NaRenderPrefs;

// Writes the settings into a new ray tracer before its scene is built. The fog density depends
// on the largest extent of the scene box (max x, y, z and min x, y, z).
void applyRenderSettings(NaRayTrace& rayTrace, const NaRenderSettings& settings,
                         const double* boxMax, const double* boxMin);

// The precision value of the photon passes: precision x 10 + 1 (the caustic pass runs only
// above 1).
unsigned causticPrecisionValue(const NaRenderSettings& settings);

// The coarsest step of the progressive passes for a rectangle (x1, y1 exclusive): doubled from 1
// while it stays below both extents divided by 50.
int progressiveStep(int x0, int y0, int x1, int y1);

// Photons [first, end) of thread k of `threads` for n photons; the last thread takes the rest.
std::pair<unsigned, unsigned> photonRange(unsigned k, unsigned threads, unsigned n);

// The pixel rows of the anti-aliasing pass in queue order: y0 + 1, y0 + 3, ... up to y1, then
// y0 + 2, y0 + 4, ... (pixel row y lies between sample rows y - 1 and y).
std::vector<int> antialiasRowOrder(int y0, int y1);

// A rendered channel as a byte: trunc(c x 256) limited to 0..255 (negative channels, which
// plug-ins can give, become 0 instead of wrapping). Inline: three calls per rendered pixel.
inline int channelToByte(double c) {
    if (!(c > 0)) return 0;  // also a channel that is not a number
    const double v = c * 256.0;
    return v >= 255.0 ? 255 : int(v);
}

// The elapsed time of the progress pane, "h:m:s" without leading zeros.
std::wstring formatElapsedTime(long long seconds);
// "レンダリング終了：" with hours and minutes only where they are not 0.
std::wstring formatEndMessage(long long seconds);
// What the end pane says after a stopped render: that it was stopped, and whether the image
// shows the rows finished before the stop or, untouched, the picture of the render before.
std::wstring formatStoppedMessage(bool imageChanged);

// The grey images of the buffers (bottom-up rows like the image; one float per pixel, row by
// row in the same order). Mask: the low byte of floor(m x 255.99). Depth: 255 for the nearest
// depth, 1 for the farthest, 0 where nothing was hit.
void maskToGrey(NaBmp& out, const float* mask, int width, int height);
void depthToGrey(NaBmp& out, const float* depth, int width, int height);

// The zoom that fits an image into a client area with one pixel to spare.
double fitZoomFor(int clientWidth, int clientHeight, int imageWidth, int imageHeight);

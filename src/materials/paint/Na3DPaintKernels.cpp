/*
 * Paints into a texture's image with the pen and the spray. The pen paths, paintSegment() for
 * texture coordinates and paintScreenSegment() for screen pixels, both record the region for undo
 * and then call paintLine(), which walks the pixels and sets a paintDab() at even spacing. That
 * spacing lives in a counter carried from one segment to the next; nothing here sets it back to
 * -1, so the caller must do so when a stroke begins. sprayAt() stands apart: it keeps no counter
 * and records nothing for undo.
 */
#include "materials/paint/Na3DPaintKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaQuasiRandom.h"
#include "materials/texture/NaTextureCommands.h"

namespace {

// Byte k of a packed colour: 0 is red, 1 green, 2 blue. channel(0x00FF8040, 1) gives 0x80, which
// is 128.
int channel(uint32_t colour, int k) {
    return static_cast<int>((colour >> (8 * k)) & 0xFF);
}

// The remainder keeping the sign of the value, made non-negative.
int wrap(int value, int size) {
    // With a size of 256, -3 leaves the remainder -3, which becomes 253. The size must be above 0.
    const int r = value % size;
    return r < 0 ? r + size : r;
}

}  // namespace

int Na3DPaintKernels::clampPenWidth(long long width) {
    // The value is limited while still a long long, so one beyond the range of int cannot change
    // on narrowing first.
    return static_cast<int>(std::clamp<long long>(width, 1, kMaxPenWidth));
}

void Na3DPaintKernels::paintDab(int x, int y, NaOpenGLTexture* texture, int button) {
    NaBmp* image = texture ? texture->image() : nullptr;
    if (!image || image->width == 0 || image->height == 0) return;
    // A width of 10 gives r = 5 and r2 = 25, so a pixel 3 across and 4 up, with d2 = 25, is
    // already outside. Widths 1 to 3 all end with r = 1, which paints the centre pixel alone.
    long long r = clampPenWidth(penWidth) / 2;
    if (r <= 1) r = 1;
    const long long r2 = r * r;
    // The square is cut at the image's edges, not wrapped as in sprayAt(). A centre off the image
    // still paints the part that reaches in.
    const int i0 = static_cast<int>(std::max<long long>(0, x - r));
    const int i1 = static_cast<int>(std::min<long long>(image->width - 1, x + r));
    const int j0 = static_cast<int>(std::max<long long>(0, y - r));
    const int j1 = static_cast<int>(std::min<long long>(image->height - 1, y + r));
    const uint32_t c = colours[button ? 1 : 0];
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const long long d2 = (long long)(i - x) * (i - x) + (long long)(j - y) * (j - y);
            if (d2 >= r2) continue;
            double w = 1;
            if (mixColours) {
                // The weight is 1 at the centre and falls towards 0 at the rim. With r2 = 25 and
                // d2 = 9, f is 0.64 and w about 0.26, so an old value of 200 under a new 0 becomes
                // 147.
                const double f = 1 - double(d2) / double(r2);
                w = f * f * f;
            }
            uint8_t old[3];
            image->getPixel(old[0], old[1], old[2], uint32_t(i), uint32_t(j));
            int out[3];
            for (int k = 0; k < 3; ++k)
                out[k] = static_cast<int>(old[k] * (1 - w) + channel(c, k) * w);
            image->setPixel(out[0], out[1], out[2], uint32_t(i), uint32_t(j));
        }
    texture->dropPowerOfTwoImage();
}

bool Na3DPaintKernels::clipToImage(int& x0, int& y0, int& x1, int& y1, int w, int h) {
    if ((x0 < 0 && x1 < 0) || (x0 >= w && x1 >= w) || (y0 < 0 && y1 < 0) || (y0 >= h && y1 >= h))
        return false;
    // An end beyond an edge slides along the segment onto it.
    auto clip = [w, h](int& ax, int& ay, int bx, int by) {
        auto onColumn = [&](int column) {
            // With a width of 100, the end (-10, 20) of a segment to (30, 60) moves to column 0
            // and row 20 + 40 * 10 / 40 = 30. The test keeps a vertical segment from dividing by
            // zero.
            if (bx != ax) ay = ay + static_cast<int>(double(by - ay) * (column - ax) / (bx - ax));
            ax = column;
        };
        auto onRow = [&](int row) {
            if (by != ay) ax = ax + static_cast<int>(double(bx - ax) * (row - ay) / (by - ay));
            ay = row;
        };
        if (ax < 0) onColumn(0);
        if (ax > w - 1) onColumn(w - 1);
        if (ay < 0) onRow(0);
        if (ay > h - 1) onRow(h - 1);
    };
    clip(x0, y0, x1, y1);
    // The second end is cut against the first one as already moved, which lies on the same line up
    // to rounding.
    clip(x1, y1, x0, y0);
    return true;
}

bool Na3DPaintKernels::paintLine(int x0, int y0, int x1, int y1, NaOpenGLTexture* texture,
                                 int& counter, int button) {
    NaBmp* image = texture ? texture->image() : nullptr;
    if (!image || image->width == 0 || image->height == 0) return false;
    if (!clipToImage(x0, y0, x1, y1, static_cast<int>(image->width),
                     static_cast<int>(image->height)))
        return false;
    const int s = clampPenWidth(penWidth) / 4;
    // Starting at s gives the first pixel of a stroke its dab. With a width below 4, s is 0 and
    // every visited pixel gets one.
    if (counter == -1) counter = s;
    const int dx = x1 - x0, dy = y1 - y0;
    const bool alongX = std::abs(dx) > std::abs(dy);
    const int major = alongX ? std::abs(dx) : std::abs(dy);
    const int minor = alongX ? std::abs(dy) : std::abs(dx);
    const int stepX = dx > 0 ? 1 : -1, stepY = dy > 0 ? 1 : -1;
    int x = x0, y = y0, error = 0;
    for (int i = 0; i <= major; ++i) {
        if (counter >= s) {
            paintDab(x, y, texture, button);
            counter -= s;
        }
        // Every visited point counts its step, the last one too: with the final minus one the
        // spacing runs on evenly into the next segment, which starts at this one's end.
        bool diagonal = false;
        if (i < major) {
            if (alongX)
                x += stepX;
            else
                y += stepY;
            // error gathers the minor distance; when it passes major, the walk also takes one step
            // in the minor direction.
            error += minor;
            if (error > major) {
                if (alongX)
                    y += stepY;
                else
                    x += stepX;
                error -= major;
                diagonal = true;
            }
        }
        // A diagonal step counts as two, one for its move in x and one for its move in y.
        counter += diagonal ? 2 : 1;
    }
    // The counter ends at 0 or more, so a running stroke is not mistaken for a new one, which is
    // marked by -1.
    counter -= 1;
    return true;
}

Na3DPaintKernels::Rect Na3DPaintKernels::paintSegment(double uA, double vA, double uB, double vB,
                                                      NaOpenGLTexture* texture, int button,
                                                      NaChangeTextureCommand* record) {
    NaBmp* image = texture ? texture->image() : nullptr;
    if (!image || image->width == 0 || image->height == 0) return {0, 0, -1, -1};
    const double w = image->width, h = image->height;
    auto reduce = [](double t) {
        // fmod keeps the sign: -0.25 stays -0.25 and then becomes 0.75, which is column 192 of
        // 256.
        double f = std::fmod(t, 1.0);
        if (f < 0) f += 1;
        return f;
    };
    const int x0 = int(reduce(uA) * w), y0 = int(reduce(vA) * h);
    const int x1 = int(reduce(uB) * w), y1 = int(reduce(vB) * h);
    const int e = clampPenWidth(penWidth) / 2 + 1;
    // The region has to be recorded before paintLine() changes it, or the undo would hold the new
    // pixels. The margin e is one pixel more than the dab's radius, 6 for a width of 10.
    if (record)
        record->recordRegion(texture, std::min(x0, x1) - e, std::min(y0, y1) - e,
                             std::max(x0, x1) + e, std::max(y0, y1) + e);
    paintLine(x0, y0, x1, y1, texture, dabCounter, button);
    // These corners stay unreduced: u = 1.25 on a width of 256 gives column 320.
    // Na3DPaintPicker::collectElementsForTexels() folds such coordinates back into the tile.
    const int cx0 = int(w * uA), cx1 = int(w * uB), cy0 = int(h * vA), cy1 = int(h * vB);
    return {std::min(cx0, cx1) - e, std::min(cy0, cy1) - e, std::max(cx0, cx1) + e,
            std::max(cy0, cy1) + e};
}

Na3DPaintKernels::Rect Na3DPaintKernels::paintScreenSegment(int x0, int y0, int x1, int y1,
                                                            NaOpenGLTexture* texture, int& counter,
                                                            int button,
                                                            NaChangeTextureCommand* record) {
    NaBmp* image = texture ? texture->image() : nullptr;
    if (!image || image->width == 0 || image->height == 0) return {0, 0, -1, -1};
    const int w = static_cast<int>(image->width), h = static_cast<int>(image->height);
    if (!clipToImage(x0, y0, x1, y1, w, h)) return {0, 0, -1, -1};
    const int e = clampPenWidth(penWidth) / 2 + 1;
    // The rectangle in screen rows, then in image rows (bottom-up).
    const int left = std::max(0, std::min(x0, x1) - e), right = std::min(w - 1, std::max(x0, x1) + e);
    const int top = std::max(0, std::min(y0, y1) - e), bottom = std::min(h - 1, std::max(y0, y1) + e);
    // Turning the rows over swaps top and bottom, which keeps y0 <= y1: with h = 100, screen rows
    // 10 to 20 become image rows 79 to 89.
    const Rect r{left, h - 1 - bottom, right, h - 1 - top};
    if (record) record->recordRegion(texture, r.x0, r.y0, r.x1, r.y1);
    paintLine(x0, h - 1 - y0, x1, h - 1 - y1, texture, counter, button);
    return r;
}

void Na3DPaintKernels::sprayAt(int x, int y, NaOpenGLTexture* texture, int button) {
    NaBmp* image = texture ? texture->image() : nullptr;
    if (!image || image->width == 0 || image->height == 0) return;
    long long r = clampPenWidth(penWidth) / 2;
    if (r <= 1) r = 1;
    // A width of 10 gives 25 / 5 = 5 dots, a width of 40 gives 80.
    const long long n = std::max<long long>(1, r * r / 5);
    const uint32_t c = colours[button ? 1 : 0];
    const double keep = mixColours ? 0.5 : 0.0;
    const int w = static_cast<int>(image->width), h = static_cast<int>(image->height);
    for (long long k = 0; k < n; ++k) {
        float pq[2];
        NaQuasiRandom::stream2().next(pq);
        // The distance grows linearly with the second number, so evenly spread numbers crowd the
        // dots towards the centre.
        const double angle = pq[0] * 6.2831853, distance = pq[1] * double(r);
        const int px = wrap(int(std::cos(angle) * distance) + x, w);
        const int py = wrap(int(std::sin(angle) * distance) + y, h);
        uint8_t old[3];
        image->getPixel(old[0], old[1], old[2], uint32_t(px), uint32_t(py));
        int out[3];
        // Dots that fall on the same pixel blend again: with mixColours, 200 under a new 0 goes to
        // 100 and then to 50.
        for (int i = 0; i < 3; ++i)
            out[i] = std::clamp(int(keep * old[i] + (1 - keep) * channel(c, i)), 0, 255);
        image->setPixel(out[0], out[1], out[2], uint32_t(px), uint32_t(py));
    }
    texture->dropPowerOfTwoImage();
}

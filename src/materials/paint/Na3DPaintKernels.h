#pragma once

#include <cstdint>

class NaChangeTextureCommand;
class NaOpenGLTexture;

// The texture-space painting of the 3D paint tool and the paint window: round dabs, dabbed pixel
// lines, pen segments between texture coordinates with their undo capture, and spray bursts.
// GL-free; the console owns one and sets its pen from the controls.
class Na3DPaintKernels {
public:
    // The widest pen: far below where the squared radius would leave 32 bits, and as wide as the
    // largest texture a new one can have.
    static constexpr int kMaxPenWidth = 4096;

    int penWidth = 10;                           // pixels, 1..kMaxPenWidth
    bool mixColours = false;                     // blend with the old colour instead of covering it
    uint32_t colours[2] = {0x000000, 0xFFFFFF};  // right (0) and left (1) button, 0x00BBGGRR
    // The spacing counter of the running stroke's dabs; -1 at the start of a stroke.
    int dabCounter = -1;

    // A pen width from a control, held within 1..kMaxPenWidth.
    static int clampPenWidth(long long width);

    // One round dab centred on pixel (x, y): radius penWidth / 2 (at least 1), pixels strictly
    // inside the disc; with mixColours the weight falls off as (1 - d²/r²)³.
    void paintDab(int x, int y, NaOpenGLTexture* texture, int button);
    // Dabs every penWidth / 4 pixels along the pixel line (ends moved onto the image's edges,
    // segments wholly beyond one edge refused with false). `counter` carries the spacing across
    // the segments of a stroke.
    bool paintLine(int x0, int y0, int x1, int y1, NaOpenGLTexture* texture, int& counter,
                   int button);

    // The rectangle of a pen segment: inclusive pixel bounds.
    struct Rect {
        int x0, y0, x1, y1;
    };
    // One piece of a pen stroke between texture coordinates (each reduced into 0..1): records the
    // pixels it may change into `record` (when given), then paints the line. Returns the changed
    // rectangle from the unreduced coordinates (not clipped).
    Rect paintSegment(double uA, double vA, double uB, double vB, NaOpenGLTexture* texture,
                      int button, NaChangeTextureCommand* record);
    // One piece of a stroke of the 2D paint window, between pixels given in screen order (rows
    // counted from the top of the image): the segment is cut to the image (dropped when both ends
    // lie beyond one edge), the pixels it may change are recorded into `record` (when given) and
    // the line is painted with `counter` as its dab spacing. Returns the recorded rectangle in
    // image rows (from the bottom), or an empty one (x1 < x0) when the segment was dropped.
    Rect paintScreenSegment(int x0, int y0, int x1, int y1, NaOpenGLTexture* texture,
                            int& counter, int button, NaChangeTextureCommand* record);
    // Moves the ends of a pixel segment that lie beyond the image (0..width - 1, 0..height - 1)
    // along it onto the edges they cross; false (nothing moved) when both ends lie beyond one
    // edge.
    static bool clipToImage(int& x0, int& y0, int& x1, int& y1, int width, int height);

    // One burst of penWidth² / 20 dots (at least 1) around pixel (x, y) from the shared
    // quasi-random stream, wrapping around every edge.
    void sprayAt(int x, int y, NaOpenGLTexture* texture, int button);
};

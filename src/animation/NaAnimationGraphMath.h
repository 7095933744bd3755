#pragma once

#include <vector>

#include "foundation/Na2DPoint.h"

class Na2DNurbsCurve;

// The arithmetic of the key-frame window's curve graph, without windows: the mapping between a
// curve's (time, value) plane and the graph's pixels, the roles of a grabbed control point and
// how a drag moves it and its neighbours, and the breaks inside a rectangle.
//
// The graph is W = width - 8 pixels wide and H = height - 8 high with a 2-pixel margin; time
// 0..1 runs left to right, the display range's upper bound U is at the top (y = 2) and the
// lower bound L at the bottom (y = H + 2). Values are computed in floats.
struct NaGraphMapping {
    float W = 1, H = 1;
    float U = 1, L = 0;

    static NaGraphMapping forWindow(int width, int height, float upper, float lower);
    void valueToPixel(float t, float v, float& px, float& py) const;
    void pixelToValue(float px, float py, float& t, float& v) const;
    void deltaValueToPixel(float dt, float dv, float& dx, float& dy) const;
    void deltaPixelToValue(float dx, float dy, float& dt, float& dv) const;
};

// What a press on control point i of a curve found: its role (0 free point, 1 handle before the
// key P[i+1], 2 key, 3 handle after the key P[i-1]) and the points it remembers.
struct NaGraphGrab {
    int index = 0;
    int role = 0;
    Na2DPoint key, before, after;
};
NaGraphGrab naClassifyGrab(const Na2DNurbsCurve& curve, int index);

// Moves the grabbed point of `points` (the curve's Cartesian control points) to (u, v), with
// the neighbours its role moves, clamped so that no time passes a neighbour's; with `ctrl` the
// neighbours stay. `mapping` turns the handle pairs in pixel space.
void naDragControlPoint(std::vector<Na2DPoint>& points, const NaGraphGrab& grab, float u, float v,
                        bool ctrl, const NaGraphMapping& mapping);

// The breaks of a curve whose mapped position lies inside the rectangle (bounds included), as
// break numbers; a crease's repeated knots all come.
std::vector<int> naBreaksInRect(const Na2DNurbsCurve& curve, const NaGraphMapping& mapping,
                                float left, float top, float right, float bottom);

// Inserts a break (once) where the segment between two graph points, in the curve's values,
// crosses the curve and no knot is yet; false when nothing was inserted.
bool naCutCurve(Na2DNurbsCurve& curve, float t0, float v0, float t1, float v1);

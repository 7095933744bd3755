#pragma once

#include <array>
#include <vector>

// How the triangle-mesh tool joins its points into triangles. Two rails of point indices grow by
// one entry per point from the second point on; at each point one rail takes the new point and
// the other repeats its last entry, and the triangle of a step joins the two rails' last points
// with the new one.
//
// Orientations: 0 "右回転" (a fan about the first point), 1 "左回転" (the fan with the opposite
// winding), 2 "交互" (a strip whose triangles keep one winding). The orientation is read at
// every point, so a change in the middle continues from the current rails.
struct NaMeshToolRails {
    std::vector<int> a, b;

    // Extends the rails for point n (the count of points before it).
    void extend(int n, int orientation);
    // The triangle point n makes (n >= 2), before the rails are extended for it.
    std::array<int, 3> nextTriangle(int n) const { return {a.back(), b.back(), n}; }
    // Drops the last entry of both rails.
    void dropLast();
    // The triangles in order, as point indices.
    std::vector<std::array<int, 3>> triangles() const;
};

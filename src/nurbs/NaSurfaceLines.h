#pragma once

#include <vector>

#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"

// The control lines of one surface direction as curves: for direction u every row iv (points
// (0..nu-1, iv)), for direction v every column iu. Each curve carries that direction's knots,
// degree and closed flag. A curve operation applied alike to every line (knot insertion, seam
// shift, degree elevation, removal) is the same operation on the surface; store() puts the lines
// back as the new net, keeping the other direction as it was.
class NaSurfaceLines {
public:
    NaSurfaceLines(const Na3DNurbsSurface& surface, int dir);

    std::vector<Na3DNurbsCurve>& curves() { return m_lines; }
    bool valid() const { return m_valid; }

    // Stores the lines when they all share one knot vector, degree, closed flag and point count;
    // false (surface unchanged) otherwise.
    bool store(Na3DNurbsSurface& surface) const;
    // Stores the first line's knots and point count, each line contributing its first points up
    // to that count; false (unchanged) when a line has fewer points than the first.
    bool storeAsFirst(Na3DNurbsSurface& surface) const;

private:
    bool assemble(Na3DNurbsSurface& surface, bool requireEqual) const;

    bool m_u;
    bool m_valid = true;
    std::vector<Na3DNurbsCurve> m_lines;
};

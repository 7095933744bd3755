#pragma once

#include <cmath>

#include "foundation/Na2DPoint.h"

// Small planar constructions shared by the planar triangulation code.
namespace NaPlanar {

inline double cross(const Na2DPoint& a, const Na2DPoint& b) {
    return a.x * b.y - a.y * b.x;
}

// Centre of the circle through three points; false when the points lie on one line: the
// determinant of the edge vectors below 1e-13 of the product of their lengths (the sine of the
// angle between them), whatever the units (outputs untouched).
inline bool getCircumcentre2D(double& cx, double& cy, double x0, double x1, double x2, double y0,
                              double y1, double y2) {
    const double ax = x1 - x0, ay = y1 - y0, bx = x2 - x0, by = y2 - y0;
    const double det = ax * by - ay * bx;
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
    if (!(std::fabs(det) >= 1e-13 * std::sqrt(a2) * std::sqrt(b2)) || det == 0) return false;
    cx = x0 + (by * a2 - ay * b2) / (2 * det);
    cy = y0 + (ax * b2 - bx * a2) / (2 * det);
    return true;
}

// False when the point lies farther than tol from the infinite line through start and end (or
// the line has no length). Otherwise t = (point - start) / (end - start), measured on the
// coordinate in which the line extends more; t is not limited to 0 .. 1.
inline bool getParameterOnLine2D(double& t, double px, double py, double sx, double sy, double ex,
                                 double ey, double tol) {
    const double dx = ex - sx, dy = ey - sy;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0)) return false;
    const double dist = std::fabs(dx * (py - sy) - dy * (px - sx)) / len;
    if (dist > tol) return false;
    t = std::fabs(dy) >= std::fabs(dx) ? (py - sy) / dy : (px - sx) / dx;
    return true;
}

// The private pseudo-random sequence of the planar triangulation: draws in 0 .. 32767.
class Random15 {
public:
    explicit Random15(unsigned seed) : m_x(seed) {}
    int operator()() {
        m_x = m_x * 214013u + 2531011u;
        return static_cast<int>((m_x >> 16) & 0x7FFF);
    }

private:
    unsigned m_x;
};

}  // namespace NaPlanar

#pragma once

#include <cmath>

#include "foundation/NaConstants.h"

// 2D point or vector: screen positions, texture and parameter coordinates, planar algorithms.
// Unlike Na3DPoint its normalisation and its equality use NaEpsilon.
class Na2DPoint {
public:
    double x = 0.0;
    double y = 0.0;

    Na2DPoint() = default;
    Na2DPoint(double px, double py) : x(px), y(py) {}
    Na2DPoint(const Na2DPoint& p) : x(p.x), y(p.y) {}

    virtual Na2DPoint& operator=(const Na2DPoint& p) {
        x = p.x;
        y = p.y;
        return *this;
    }
    virtual Na2DPoint& operator+=(const Na2DPoint& p) {
        x += p.x;
        y += p.y;
        return *this;
    }
    virtual Na2DPoint& operator-=(const Na2DPoint& p) {
        x -= p.x;
        y -= p.y;
        return *this;
    }
    virtual Na2DPoint& operator*=(double f) {
        x *= f;
        y *= f;
        return *this;
    }

    void set(double px, double py) {
        x = px;
        y = py;
    }
    double length() const { return std::sqrt(x * x + y * y); }
    // Unit vector; (0, 0) when the length is below NaEpsilon.
    Na2DPoint normalized() const {
        const double len = length();
        if (len < NaEpsilon) return Na2DPoint();
        return Na2DPoint(x / len, y / len);
    }
    // In place; unchanged when the length is below NaEpsilon.
    void normalize() {
        const double len = length();
        if (len < NaEpsilon) return;
        x /= len;
        y /= len;
    }
};

inline Na2DPoint operator+(const Na2DPoint& a, const Na2DPoint& b) {
    return Na2DPoint(a.x + b.x, a.y + b.y);
}
inline Na2DPoint operator-(const Na2DPoint& a, const Na2DPoint& b) {
    return Na2DPoint(a.x - b.x, a.y - b.y);
}
inline Na2DPoint operator*(const Na2DPoint& a, double f) {
    return Na2DPoint(a.x * f, a.y * f);
}
inline double dotProduct(const Na2DPoint& a, const Na2DPoint& b) {
    return a.x * b.x + a.y * b.y;
}
// Equal when both coordinates differ by strictly less than NaEpsilon.
inline bool operator==(const Na2DPoint& a, const Na2DPoint& b) {
    return std::fabs(a.x - b.x) < NaEpsilon && std::fabs(a.y - b.y) < NaEpsilon;
}
inline bool operator!=(const Na2DPoint& a, const Na2DPoint& b) {
    return !(a == b);
}

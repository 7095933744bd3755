#pragma once

#include "foundation/Na3DFigure.h"
#include "foundation/NaPoint.h"

// Homogeneous control point of rational curves and surfaces. The four stored coordinates are
// (w*x, w*y, w*z, w): the Cartesian point times its weight, then the weight. Everything here
// works on the stored values and never divides by w; code that needs the Cartesian image of a
// weighted point divides by w, transforms and multiplies by w itself.
class Na3DHPoint : public NaPoint<double, 4>, public Na3DFigure {
public:
    Na3DHPoint() = default;
    // The stored coordinates, in the order w*x, w*y, w*z, w, kept exactly as passed.
    Na3DHPoint(double wx, double wy, double wz, double w)
        : NaPoint<double, 4>(std::array<double, 4>{wx, wy, wz, w}) {}
    Na3DHPoint(const Na3DHPoint& p) : NaPoint<double, 4>(p), Na3DFigure() {}
    explicit Na3DHPoint(const NaPoint<double, 4>& p) : NaPoint<double, 4>(p) {}
    ~Na3DHPoint() override = default;

    Na3DHPoint& operator=(const Na3DHPoint& p) {
        NaPoint<double, 4>::operator=(p);
        return *this;
    }
    using NaPoint<double, 4>::operator=;

    // Applies m to (w*x, w*y, w*z, 1) (weight 1, not the stored w); keeps w. Returns true.
    bool transform(const Na3DTMatrix& m) override;
    using Na3DFigure::getBoundingBox;
    // (w*x, w*y, w*z) as both maximum and minimum, not divided by w.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override {
        maxX = minX = m_coords[0];
        maxY = minY = m_coords[1];
        maxZ = minZ = m_coords[2];
    }
};

// Plain four-vector arithmetic on the stored coordinates, w included.
inline Na3DHPoint operator+(const Na3DHPoint& a, const Na3DHPoint& b) {
    return Na3DHPoint(a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]);
}
inline Na3DHPoint operator-(const Na3DHPoint& a, const Na3DHPoint& b) {
    return Na3DHPoint(a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3] - b[3]);
}
inline Na3DHPoint operator*(const Na3DHPoint& a, double f) {
    return Na3DHPoint(a[0] * f, a[1] * f, a[2] * f, a[3] * f);
}
inline Na3DHPoint operator*(double f, const Na3DHPoint& a) {
    return a * f;
}

#pragma once

#include "foundation/NaPoint.h"

// Homogeneous control point of 2D rational curves: (w*x, w*y, w), stored as passed.
class Na2DHPoint : public NaPoint<double, 3> {
public:
    Na2DHPoint() = default;
    Na2DHPoint(double wx, double wy, double w)
        : NaPoint<double, 3>(std::array<double, 3>{wx, wy, w}) {}
    Na2DHPoint(const Na2DHPoint& p) : NaPoint<double, 3>(p) {}
    explicit Na2DHPoint(const NaPoint<double, 3>& p) : NaPoint<double, 3>(p) {}
    ~Na2DHPoint() override = default;

    Na2DHPoint& operator=(const Na2DHPoint& p) {
        NaPoint<double, 3>::operator=(p);
        return *this;
    }
    using NaPoint<double, 3>::operator=;
};

#pragma once

#include "document/NaPointTransfer.h"

// The falloff of a control-point move in the global-deformation mode: a point inside the
// cylinder of radius `radius` around the line of the move, reaching `axisLength` to both sides of
// the picked point, receives the move weighted by a radial and an axial profile (0 spline,
// 1 quadratic, 2 linear, 3 constant: the order of the dialog's combo boxes). Its limits are
// judged in proportion to the cylinder's size when the cylinder is smaller than a unit or larger
// than a thousand, so that a part drawn in metres and a site drawn in millimetres fall off as the
// same shape does at unit size.
class NaMoveCPointParam : public NaPointTransfer {
public:
    NaMoveCPointParam(double radius, double axisLength, int radialProfile, int axialProfile)
        : radius(radius),
          axisLength(axisLength),
          radialProfile(radialProfile),
          axialProfile(axialProfile) {}

    void transferPoint(Na3DPoint& out, const Na3DPoint& point, const Na3DPoint& move,
                       const Na3DPoint& origin) override;
    // The same sum as one transferPoint per picked point, in one call.
    void transferPointSum(Na3DPoint& sum, const Na3DPoint& point, const Na3DPoint* moves,
                          const Na3DPoint* origins, std::size_t count) override;
    // Whether the radius counts as one: at least NaEpsilon in magnitude, judged at the cylinder's
    // own scale (as every limit of the falloff). Without one the tool moves the picked points
    // alone.
    bool hasRadius() const;
    // The share (0..1 within the cylinder) of a move that `point` receives.
    double weight(const Na3DPoint& point, const Na3DPoint& move, const Na3DPoint& origin) const;

    double radius;
    double axisLength;
    int radialProfile;
    int axialProfile;
};

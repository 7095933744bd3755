#pragma once

#include "implicit/NaPointWarpBase.h"

// The five concrete warps a warp chain is made of. Each tests an axis's active flag before any
// work; intermediate results are doubles, only the coordinates written back are floats.

// x -> F x with F a 3x4 affine matrix (row by row); the inverse matrix maps back.
class NaAffineWarp : public NaPointWarpBase {
public:
    NaAffineWarp(const float inverse[12], const float forward[12]);
    void unwarpPoint(float& x, float& y, float& z) const override;
    void warpPoint(float& x, float& y, float& z) const override;
    NaPointWarpBase* clone() const override { return new NaAffineWarp(*this); }

    float m_inverse[12];
    float m_forward[12];
};

// For each active axis, the other two coordinates scaled by 1 - amount * coordinate. The inverse
// divides by that factor, raised to 0.001 where it is smaller.
class NaTaperWarp : public NaPointWarpBase {
public:
    NaTaperWarp(float tx, float ty, float tz);
    void unwarpPoint(float& x, float& y, float& z) const override;
    void warpPoint(float& x, float& y, float& z) const override;
    NaPointWarpBase* clone() const override { return new NaTaperWarp(*this); }

    float m_amount[3];
    bool m_active[3];
};

// For each active axis, a rotation about it by rate * coordinate (radians per unit length).
class NaTwistWarp : public NaPointWarpBase {
public:
    NaTwistWarp(float ax, float ay, float az);
    void unwarpPoint(float& x, float& y, float& z) const override;
    void warpPoint(float& x, float& y, float& z) const override;
    NaPointWarpBase* clone() const override { return new NaTwistWarp(*this); }

    float m_rate[3];
    bool m_active[3];
};

// For each active axis, the next axis (X bends y, Y bends z, Z bends x) curled into a circular
// arc reaching the bend angle at the half extent. Inactive until setRange gives half extents.
class NaBendWarp : public NaPointWarpBase {
public:
    NaBendWarp(float bx, float by, float bz);
    void setRange(float rx, float ry, float rz);
    void unwarpPoint(float& x, float& y, float& z) const override;
    void warpPoint(float& x, float& y, float& z) const override;
    NaPointWarpBase* clone() const override;

    float m_angle[3];
    float m_range[3] = {0.0f, 0.0f, 0.0f};
    bool m_active[3] = {false, false, false};
};

// For each active axis, the other two coordinates squeezed by 1 - amount at the axis's zero,
// fading smoothly to no change at the half extent. Inactive until setRange gives half extents.
// Forward and inverse both visit z, y, x, so the inverse is exact for one active axis.
class NaWringWarp : public NaPointWarpBase {
public:
    NaWringWarp(float wx, float wy, float wz);
    void setRange(float rx, float ry, float rz);
    void unwarpPoint(float& x, float& y, float& z) const override;
    void warpPoint(float& x, float& y, float& z) const override;
    NaPointWarpBase* clone() const override;

    float m_amount[3];
    float m_range[3] = {0.0f, 0.0f, 0.0f};
    bool m_active[3] = {false, false, false};
};

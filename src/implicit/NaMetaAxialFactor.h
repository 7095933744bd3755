#pragma once

#include "foundation/Na3DPoint.h"
#include "implicit/NaMetaShapedFactor.h"

// What the cone and cylinder factors share: a radius, a height along local z and a roundness,
// set together with the placement, and the local box they span.
class NaMetaAxialFactor : public NaMetaShapedFactor {
public:
    // Takes the shape and rebuilds the factor's terms and box.
    void setShape(double radius, double height, double roundness, double angleX, double angleY,
                  double angleZ, const Na3DPoint& centre) {
        m_radius = radius;
        m_height = height;
        m_roundness = roundness;
        m_angle[0] = angleX;
        m_angle[1] = angleY;
        m_angle[2] = angleZ;
        m_centre = centre;
        updateBounds();
    }
    double getRadius() const { return m_radius; }
    double getHeight() const { return m_height; }
    double getRoundness() const { return m_roundness; }

protected:
    NaMetaAxialFactor(double radius, double height, double roundness)
        : m_radius(radius), m_height(height), m_roundness(roundness) {}
    // Like the shared part's copy: the values come with the assignment.
    NaMetaAxialFactor(const NaMetaAxialFactor& o) : NaMetaShapedFactor(o) {}
    // The shared part and the shape values (the caller updates its terms).
    void copyAxial(const NaMetaAxialFactor& o) {
        copyShaped(o);
        m_radius = o.m_radius;
        m_height = o.m_height;
        m_roundness = o.m_roundness;
    }
    void localHalfExtents(double& hx, double& hy, double& hz) const override {
        hx = m_radius;
        hy = m_radius;
        hz = m_height / 2;
    }

    double m_radius = 0, m_height = 0, m_roundness = 0;
};

#pragma once

#include "foundation/Na3DFigure.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"
#include "implicit/Na3DVImplicitFactorBase.h"

// What the factors with a local frame share (box, pyramid, cone, cylinder, torus, ellipsoid): the
// placement L = T(centre) * Rz * Ry * Rx of three angles in degrees and its inverse W, kept as
// the first three rows of W; the cached world box; the local point of a world point (through W,
// in single precision, then through the warp's inverse); and the boxes.
//
// `transform` moves only the centre: rotations and scaling reach a factor through its figure,
// which hands it the new shape.
class NaMetaShapedFactor : public Na3DFigure, public Na3DVImplicitFactorBase {
public:
    // The box under a matrix: with a warp the generic box of the cached box; without, the box
    // of the local box's eight corners under m * L.
    bool transform(const Na3DTMatrix& m) override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;
    bool getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) override;

    const Na3DPoint& getCentrePoint() const { return m_centre; }
    void getAngles(double& ax, double& ay, double& az) const {
        ax = m_angle[0];
        ay = m_angle[1];
        az = m_angle[2];
    }
    const Na3DTMatrix& placement() const { return m_place; }

protected:
    NaMetaShapedFactor() = default;
    NaMetaShapedFactor(const NaMetaShapedFactor& o) : Na3DFigure(o), Na3DVImplicitFactorBase() {}
    void copyShaped(const NaMetaShapedFactor& o);
    // Sets the angles (degrees) and the centre; the caller then calls updateBounds.
    void setPlacement(double angleX, double angleY, double angleZ, const Na3DPoint& centre) {
        m_angle[0] = angleX;
        m_angle[1] = angleY;
        m_angle[2] = angleZ;
        m_centre = centre;
    }

    // The half extents of the local box the corners and samples are taken on.
    virtual void localHalfExtents(double& hx, double& hy, double& hz) const = 0;

    // Rebuilds L and W from the centre and the angles.
    void buildPlacement();
    // W * p in single precision, then the warp's inverse when there is a warp.
    void localPoint(double x, double y, double z, float& lx, float& ly, float& lz) const;
    // The box: without a warp the eight corners of the local box under L, with a warp the 638
    // samples; the effective centre is the centre or L of the warped origin. `asFloats` keeps
    // the box in single precision.
    void updateBox(bool asFloats);
    // A point of the local circle of radius r about the z axis, at an angle drawn from the
    // shared quasi-random sequence, through the warp and the placement. Returns true.
    bool pointOnLocalCircle(double r, double& x, double& y, double& z) const;

    Na3DPoint m_centre;
    double m_angle[3] = {0, 0, 0};
    double m_toLocal[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    Na3DTMatrix m_place;
    double m_box[6] = {0, 0, 0, 0, 0, 0};
    Na3DPoint m_effectiveCentre;
};

#pragma once

#include "render/NaRTSimpleObject.h"

class Na3DViewHField;
class NaHField;

// The part of a height-field figure: the surface of two triangles per grid cell, met by walking
// the ray through the grid cell by cell (cells whose height range the ray misses are skipped)
// and testing only the two triangles of each cell it passes. Flat or smooth shading (the
// figure's switch), and the figure's seven texture channels: colour, bump, transparency, gloss,
// reflectivity, clipping and emission.
//
// Grid space: x is the column (0 .. columns - 1), y the row (0 .. rows - 1), z the height.
// Picking and 3D painting make one for a single query through intersectRay.
class Na3DVRTHField : public NaRTSimpleObject {
public:
    explicit Na3DVRTHField(Na3DViewHField* figure);

    // The nearest hit of origin + t * direction at or beyond the entry value of t: t, the grid
    // fractions u = x / (columns - 1) and v = y / (rows - 1), and unit world normals. False when
    // there is none (also for a ray that only touches the grid box).
    bool intersectRay(double& t, double& u, double& v, Na3DPoint& shadingNormal,
                      Na3DPoint& geometricNormal, const Na3DPoint& origin,
                      const Na3DPoint& direction) const;

    using NaRTSimpleObject::getBoundingBox;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;
    bool intersectShadowRay(double* color, double& t, Na3DPoint& shadingNormal,
                            Na3DPoint& geometricNormal, double& refractiveIndex,
                            const Na3DPoint& origin, const Na3DPoint& segment,
                            const Na3DPoint& lightDirection, const float* lightColor,
                            unsigned char lightFlag, unsigned char angleSwitch,
                            const double* angleFactor) const override;
    bool intersect(double& t, Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                   NaRTMaterial& material, NaRTExtraData*& extra, const Na3DPoint& origin,
                   const Na3DPoint& direction) const override;
    bool isSolid() const override { return true; }

    // max x, min x, max y, min y, max z, min z
    float box[6];
    // World to grid: the first three rows of the 4 x 4 inverse of the placement.
    double toGrid[12];
    // How far past a crossing that a texture cuts away the next search starts: 1e-6 as it stands
    // for a field of the field's size (its box's longest side).
    double skip = 1e-6;

    struct Walk;

protected:
    void getPluginBox(double* out) const override;

private:
    bool intersectCell(double& t, Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                       const Walk& walk) const;
    // Whether a texture cuts the surface away at the grid fractions (u, v).
    bool isCutAt(double u, double v) const;
    void bump(Na3DPoint& normal, double u, double v) const;
    Na3DViewHField* field() const;
    const NaHField& geometry() const;
};

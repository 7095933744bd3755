#pragma once

#include "foundation/Na3DPoint.h"

class Na3DViewTextFigure;

// What the ray tracer sees of a text figure: its flat rectangle O + sU + rV (O the corner
// (xmin, ymin), U the bottom edge, V the left edge, fixed when the part is made), hit where the
// text image is opaque. A hit shades as an emitting, opaque surface in the material's diffuse
// colour; texts cast no shadows. Picking makes one on the fly for its glyph test.
class Na3DViewRTTextFigure {
public:
    // The shading of a hit: black ambient, diffuse and specular colours, the diffuse colour of
    // the material as emission (0..1 floats), alpha 1, no reflection, emission strength 1.
    struct Shading {
        float ambient[3], diffuse[3], specular[3];
        float emission[3];
        double alpha, reflectivity, emissionStrength;
    };

    explicit Na3DViewRTTextFigure(Na3DViewTextFigure* source);

    // Solves O + sU + rV = origin + t * direction; false when the ray runs parallel to the plane
    // (|det| < 5e-7) or the plane lies behind the origin (t < 0). s and r are not limited.
    bool intersectRectangle(double& t, double& s, double& r, const Na3DPoint& origin,
                            const Na3DPoint& direction) const;
    // Whether the text image is opaque at the rectangle point O + sU + rV.
    bool isTextAt(double s, double r) const;
    // The hit of a camera, reflected or refracted ray: inside the rectangle and on a glyph. Both
    // normals are the text's front side, whichever side the ray comes from.
    bool intersectFromSurface(double& t, Na3DPoint& geometricNormal, Na3DPoint& shadingNormal,
                              Shading& shading, const Na3DPoint& origin,
                              const Na3DPoint& direction) const;
    // Shadow rays pass through texts.
    bool intersect() const { return false; }
    // The box of the source figure's rectangle.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const;

    const Na3DPoint& origin() const { return m_origin; }
    const Na3DPoint& u() const { return m_u; }
    const Na3DPoint& v() const { return m_v; }

private:
    Na3DViewTextFigure* m_source;
    Na3DPoint m_origin, m_u, m_v;
};

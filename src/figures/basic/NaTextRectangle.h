#pragma once

#include "foundation/Na3DPoint.h"

class Na3DViewTextFigure;

// What rays see of a text figure: its flat rectangle O + sU + rV (O the corner (xmin, ymin), U
// the bottom edge, V the left edge, fixed when the object is made), covered where the text image
// is opaque. The pick tests its glyphs with it; the ray tracer's text part is built on it.
class NaTextRectangle {
public:
    explicit NaTextRectangle(Na3DViewTextFigure* source);

    // Solves O + sU + rV = origin + t * direction; false when the ray runs parallel to the plane
    // (|det| < 5e-7) or the plane lies behind the origin (t < 0). s and r are not limited.
    bool intersectRectangle(double& t, double& s, double& r, const Na3DPoint& origin,
                            const Na3DPoint& direction) const;
    // Whether the text image is opaque at the rectangle point O + sU + rV.
    bool isTextAt(double s, double r) const;
    // The box of the source figure's rectangle.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const;

    Na3DViewTextFigure* source() const { return m_source; }
    const Na3DPoint& origin() const { return m_origin; }
    const Na3DPoint& u() const { return m_u; }
    const Na3DPoint& v() const { return m_v; }

private:
    Na3DViewTextFigure* m_source;
    Na3DPoint m_origin, m_u, m_v;
};

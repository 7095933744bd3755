#pragma once

#include <string>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"

class Na3DNurbsCurve;
class Na3DNurbsSurface;
class NaPolyLine;
class NaTPolyMesh;

// The straight extrusion's transform: at the fraction w of the way, a section is scaled across
// the axis through the centre, turned about that axis and moved along the vector, all in
// proportion to w (M(0) is the identity, M(1) the far end). Angles in degrees.
class NaExtrusionFrame {
public:
    NaExtrusionFrame(const Na3DPoint& vector, const Na3DPoint& centre, double rotationDegrees,
                     double scale);

    // The message that refuses the vector ("" when it is usable): the zero vector, or one that is
    // not finite. Any other length extrudes, however short.
    static std::wstring vectorMessage(const Na3DPoint& vector);

    Na3DTMatrix at(double w) const;
    // World to the frame where the centre is the origin and the vector runs along +Z, and back.
    const Na3DTMatrix& toFrame() const { return m_toFrame; }
    const Na3DTMatrix& toWorld() const { return m_toWorld; }

private:
    Na3DTMatrix m_toFrame, m_toWorld;
    double m_length, m_rotation, m_scale;
};

// A point's trace in n segments.
void extrudePoint(NaPolyLine& out, const Na3DPoint& point, const NaExtrusionFrame& frame,
                  int divisions);
// A segment's strip, 2n triangles, locked.
void extrudeSegment(NaTPolyMesh& out, const Na3DSegment& segment, const NaExtrusionFrame& frame,
                    int divisions);
// A polyline's walls, 2n triangles a segment, then the top face (from the last ring) and the
// bottom face (the source, facing the other way) when asked for and the loops close; locked.
void extrudePolyLine(NaTPolyMesh& out, const NaPolyLine& polyline, const NaExtrusionFrame& frame,
                     int divisions, bool topFace, bool bottomFace);
// A curve's surface: d + 3 rows of its control points spaced evenly along the extrusion, a
// clamped cubic with d spans across, the curve's own direction along.
bool buildSurfaceFromCurve(Na3DNurbsSurface& out, const Na3DNurbsCurve& curve,
                           const NaExtrusionFrame& frame, int divisions);

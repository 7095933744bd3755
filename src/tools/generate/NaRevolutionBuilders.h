#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"

class Na3DNurbsCurve;
class Na3DNurbsSurface;
class NaPolyLine;
class NaTPolyMesh;

// What a revolution turns by: the divisions, the angle and the changes that grow linearly from
// the start to the end of the revolution (uniform scale and twist of the profile about its own
// centre, a shift along the axis and away from it), and the axis in world terms. Angles are in
// degrees as the user typed them; the direction need not be unit length but must not be zero.
struct NaRevolutionParams {
    int divisions = 12;
    double angle = 360.0;
    double twist = 0.0;
    double scale = 1.0;
    double axialShift = 0.0;
    double radialShift = 0.0;
    bool endFaces = false;
    Na3DPoint axisPoint;
    Na3DPoint axisDirection;
};

// The frame of one source: local X runs along the axis through the origin, local +Y points from
// the axis towards the source's reference point. When the reference lies on the axis the frame
// is any one with X along the axis. `step(k)` is the matrix of step k of n (step 0 is the
// identity, step n the final position).
class NaRevolutionFrame {
public:
    NaRevolutionFrame(const NaRevolutionParams& params, const Na3DPoint& reference);

    Na3DTMatrix step(int k) const;
    // The same with t = k / n given directly.
    Na3DTMatrix stepAt(double t) const;
    const Na3DTMatrix& toLocal() const { return m_toLocal; }
    const Na3DTMatrix& toWorld() const { return m_toWorld; }
    const Na3DTMatrix& rotation() const { return m_rotation; }
    const Na3DTMatrix& inverseRotation() const { return m_inverseRotation; }

private:
    NaRevolutionParams m_params;
    Na3DTMatrix m_rotation, m_inverseRotation;
    Na3DTMatrix m_toLocal, m_toWorld;
    Na3DPoint m_localReference;
};

// The polyline a point traces: n segments from the point through every step, joined into one
// chain (closed when the last step comes back onto the point).
void revolvePoint(NaPolyLine& out, const Na3DPoint& point, const NaRevolutionParams& params);

// The strips the segments sweep, each segment's strip in full before the next, about the frame
// of `reference`. Triangles with two equal corners (a segment touching the axis, a zero angle)
// are left out by the solid. The solid is not locked.
void revolveSegments(NaTPolyMesh& out, const std::vector<Na3DSegment>& segments,
                     const Na3DPoint& reference, const NaRevolutionParams& params);

// A segment's or a polyline's mesh as the tool makes it: the strips about the average of the
// points, the two end faces when asked for and the revolution does not come back onto itself
// (the end face facing the other way), then locked.
void revolveSegment(NaTPolyMesh& out, const Na3DSegment& segment, const NaRevolutionParams& params);
void revolvePolyLine(NaTPolyMesh& out, const NaPolyLine& polyline,
                     const NaRevolutionParams& params);

// The number of rational quadratic arcs a NURBS profile turns through: at least one per quarter
// turn started, and the divisions when they are more.
int revolutionArcCount(double angleDegrees, int divisions);

// The surface a NURBS profile sweeps: degree q (the profile's) in u, cubic in v, the arcs of
// `revolutionArcCount` each raised from an exact rational quadratic to a cubic, the scale, shift
// and twist applied column by column, closed in v when the revolution comes back onto itself.
// False when the data makes no valid surface (an empty profile); `out` is then left as it was.
bool makeRevolvedNurbsSurface(Na3DNurbsSurface& out, const Na3DNurbsCurve& profile,
                              const NaRevolutionParams& params);

#pragma once

#include <memory>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"

// How a section is carried along a path: moved onto the path's start first (align centre),
// closed with end faces (segment sections), and scaled and turned about the path by amounts
// that grow with the length travelled, reaching `scale` and `rotation` (radians) at the end.
struct NaSweepSettings {
    bool alignCentre = false;
    bool endFaces = false;
    double scale = 1.0;
    double rotation = 0.0;
};

// The three sweeps. Every section point slides parallel to the current path segment onto the
// plane at the next path vertex (the mitre plane, whose normal bisects the two segments there),
// then is scaled about the vertex and turned about the plane's normal.
//
// Points: N + 1 positions per point (N path segments), point after point. A path whose second
// segment ends where its first starts is travelled backwards; a closed path starts at the
// segment whose start lies nearest the section's centroid, unless `startAtFirstSegment`.
void naSweepPointsAlongPolyline(std::vector<Na3DPoint>& out, const std::vector<Na3DPoint>& section,
                                const std::vector<Na3DSegment>& path, bool pathClosed,
                                bool startAtFirstSegment, const NaSweepSettings& settings);
// Segments along a chain or one segment: two triangles per section segment and path segment,
// then the two end caps when asked for and the last ring differs from the first.
void naSweepSegmentsAlongPolyline(std::vector<Na3DTriangle>& out,
                                  const std::vector<Na3DSegment>& section,
                                  const std::vector<Na3DSegment>& chain, bool pathClosed,
                                  const NaSweepSettings& settings);
void naSweepSegmentsAlongSegment(std::vector<Na3DTriangle>& out,
                                 const std::vector<Na3DSegment>& section, const Na3DSegment& path,
                                 const NaSweepSettings& settings);

// A section as the sweep tool takes it from a figure: a point, segments (a segment figure, or a
// polyline's chains, each chain's segments in chain order), or a curve (a NURBS curve or an arc
// in its rational form).
struct NaSweepSection {
    enum Kind { Point, Segments, Curve } kind = Point;
    Na3DPoint point;
    std::vector<std::vector<Na3DSegment>> chains;
    std::shared_ptr<const Na3DNurbsCurve> curve;
};

// One figure's geometry made by the sweep; exactly one member is set.
struct NaSweptGeometry {
    std::unique_ptr<NaTPolyMesh> mesh;
    std::unique_ptr<NaPolyLine> polyline;
    std::unique_ptr<Na3DNurbsSurface> surface;
    std::unique_ptr<Na3DNurbsCurve> curve;
};

// Whether a chain of a polyline path counts as closed: at least three segments, the first and
// the last sharing an end point.
bool naIsClosedChain(const std::vector<Na3DSegment>& chain);

// A section along one straight path: a chain (closed as above) or, with `singleSegment`, the
// one segment of a segment figure. Segments give a mesh, curves a surface with straight cubic
// pieces along the path, a point a polyline.
std::vector<NaSweptGeometry> naSweepAlongStraightPath(const std::vector<Na3DSegment>& path,
                                                      bool singleSegment,
                                                      const NaSweepSection& section,
                                                      const NaSweepSettings& settings);
// A section along a NURBS path, swept through its control polygon: the swept control points
// become a net that keeps the path's degree and knots in v. A point gives a curve, anything else
// surfaces (one per chain of a polyline).
std::vector<NaSweptGeometry> naSweepAlongCurvedPath(const Na3DNurbsCurve& path,
                                                    const NaSweepSection& section,
                                                    const NaSweepSettings& settings);

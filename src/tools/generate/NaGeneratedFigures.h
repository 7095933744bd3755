#pragma once

#include <functional>
#include <string>
#include <vector>

#include "document/NaFigureType.h"

// The kinds that are no source of a generating tool (the sources are points, segments,
// polylines, NURBS curves and arcs): the surfaces, the metaballs, lights, camera paths, joints,
// part references and texts, as one case label: `NA_FIG_CASES_NOT_SOURCE:`.
#define NA_FIG_CASES_NOT_SOURCE  \
    case kFigTriangle:           \
    case kFigTriangleMesh:       \
    case kFigNurbsSurface:       \
    case kFigSubdivisionSurface: \
    case kFigHeightField:        \
    NA_FIG_CASES_METABALL:       \
    case kFigLight:              \
    case kFigCameraPath:         \
    case kFigJoint:              \
    case kFigPartReference:      \
    case kFigText

class CTalvixDoc;
class Na3DNurbsCurve;
class Na3DNurbsSurface;
class Na3DPoint;
class Na3DSegment;
class Na3DViewFigureBase;
class Na3DViewFigureGroup;
class NaPolyLine;
class NaTPolyMesh;

// The figures a generating tool made, each with the group of the source it came from (may be
// null). Filed in one step: appended to the document inside the views' update bracket, joined to
// their source's group with bone data, recorded in one add record named after the tool, which
// enters the history even when nothing could be made.
struct NaGeneratedFigure {
    Na3DViewFigureBase* figure;
    Na3DViewFigureGroup* group;
};
void naFileGeneratedFigures(CTalvixDoc& document, const std::vector<NaGeneratedFigure>& figures,
                            const std::wstring& name);

// Figures over new geometry (owned by the figure from then on). A mesh or polyline takes the
// source's material; a NURBS surface takes the document's first (default) material.
Na3DViewFigureBase* naMakeMeshFigure(NaTPolyMesh* mesh, Na3DViewFigureBase* source);
Na3DViewFigureBase* naMakePolyLineFigure(NaPolyLine* polyline, Na3DViewFigureBase* source,
                                         float radius);
Na3DViewFigureBase* naMakeSurfaceFigure(Na3DNurbsSurface* surface, CTalvixDoc& document);

// Whether a source figure is a polyline whose loops are all closed: the one kind of source for
// which end faces can be made.
bool naIsClosedPolyLineFigure(Na3DViewFigureBase* figure);

// How a generating tool turns each kind of source into new geometry: a point into a polyline, a
// segment or polyline into a mesh, a NURBS curve into a surface (false when it cannot).
struct NaSourceBuilders {
    std::function<void(NaPolyLine&, const Na3DPoint&)> point;
    std::function<void(NaTPolyMesh&, const Na3DSegment&)> segment;
    std::function<void(NaTPolyMesh&, const NaPolyLine&)> polyline;
    std::function<bool(Na3DNurbsSurface&, const Na3DNurbsCurve&)> curve;
};

// Builds every source (the figure numbers in `sources`; numbers out of range and other kinds are
// passed over) with the tool's builders, each new figure with its source's group. An arc goes
// through the curve builder as a rational curve raised one degree; a source that yields no
// surface yields nothing.
std::vector<NaGeneratedFigure> naBuildFromSources(CTalvixDoc& document,
                                                  const std::vector<int>& sources,
                                                  const NaSourceBuilders& build);

#pragma once

#include <functional>

#include "foundation/Na3DPoint.h"

class Na3DViewFigureBase;
class Na3DViewMaterial;

// A face as the exports write it: three corners in the figure's coordinates and the material it
// shows (the figure's own, or a face's sub-material).
using NaFigureFaceVisit = std::function<void(const Na3DPoint& a, const Na3DPoint& b,
                                             const Na3DPoint& c, Na3DViewMaterial* material)>;

// The faces of the surfaces that are drawn as triangles the figure does not store as a mesh: the
// tessellation of a NURBS surface (rebuilt first when it is out of date; triangles it marks
// invalid and those of an area below 5e-05 left out), and the display triangles of a subdivision
// surface (each with its face's sub-material where it has one). False, with nothing visited,
// for a figure of any other kind.
bool naForEachSurfaceFace(Na3DViewFigureBase& figure, const NaFigureFaceVisit& face);

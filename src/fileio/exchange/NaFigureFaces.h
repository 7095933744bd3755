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
// tessellation of a NURBS surface (rebuilt first when it is out of date), and the display
// triangles of a subdivision surface (each with its face's sub-material where it has one). False,
// with nothing visited, for a figure of any other kind.
//
// Of a NURBS surface, the triangles the tessellation marks invalid are left out, and so are
// those it collapses (at a pole, along a degenerate edge): a triangle whose height over its
// longest side is at most a billionth of the size of the surface (the diagonal of the box of its
// triangles), whatever the drawing's units. The collapsed ones are counted into `collapsed`
// when it is given, for the note of what an export left out.
bool naForEachSurfaceFace(Na3DViewFigureBase& figure, const NaFigureFaceVisit& face,
                          int* collapsed = nullptr);

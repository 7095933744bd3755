#pragma once

// The commands that divide, decompose, split and cut line figures (segments, polylines, NURBS
// curves, arcs) and decompose meshes, texts and surfaces. Each runs on the document's selection
// through the command frame (NaCommandFrame.h) and files one undo step.
//
//   32865 divideLines    32884 decompose    33131 intersectLines    33212 cutLinesByFaces

#include <functional>
#include <vector>

#include "commands/NaCommandOptions.h"
#include "foundation/Na3DPoint.h"

class CTalvixDoc;
class Na3DArc;

namespace NaLineCommands {

inline constexpr unsigned kDivideLines = 32865;
inline constexpr unsigned kDecompose = 32884;
inline constexpr unsigned kIntersectLines = 33131;
inline constexpr unsigned kCutLinesByFaces = 33212;

// "線分の分割": every selected segment, polyline segment, curve span and arc in n equal pieces.
void divideLines(CTalvixDoc& doc, const std::function<bool(NaDivideLinesOptions&)>& ask);

// "分解": meshes into triangles, polylines into segments, subdivision surfaces into faces,
// trimmed surfaces into their surface and trim curves, texts into outlines. `askText` runs once,
// for the first text. A figure that gives nothing stays as it is.
void decompose(CTalvixDoc& doc, const std::function<bool(NaDecomposeTextOptions&)>& askText);

// "線の交差計算": the selected lines split where they cross each other.
void intersectLines(CTalvixDoc& doc);

// "線を面で切断": the selected lines cut where they pass through the selected faces.
void cutLinesByFaces(CTalvixDoc& doc);

// The angle (0 .. 2 pi) at which a point lies on an arc, measured from its start vector in the
// sense of its sweep, so that it can be compared with the sweep's magnitude.
double angleOnArc(const Na3DArc& arc, const Na3DPoint& point);

// The pieces of an arc cut at angles measured by angleOnArc: the angles are clamped into the
// sweep, those within NaEpsilon of its ends or of each other are dropped, and each piece runs
// from one cut to the next. Empty when no angle cuts the arc.
std::vector<Na3DArc> splitArc(const Na3DArc& arc, std::vector<double> angles);

}  // namespace NaLineCommands

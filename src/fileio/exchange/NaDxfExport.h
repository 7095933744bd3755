#pragma once

#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "fileio/exchange/NaExportLeftOut.h"

class CTalvixDoc;
class NaDxfWriter;

// The whole scene as one DXF ENTITIES section after a HEADER that names the release (R12,
// "AC1009") and the code page of the layer names and texts (NaDxfWriter::header), and, when a
// group's figures are all hidden, a TABLES section whose layer table gives its layer as off (the
// figures on it open hidden again; every other layer is on without an entry), in figure-list
// order, hidden and shown figures alike, followed by the faces of the current metaball surface.
// Only records of that release are written. Each figure's group names its layer ("0" without a
// group), in a name the format allows and apart from every other group's (NaDxfLayerNames.h); its
// material becomes the nearest of the sixteen colours. World coordinates
// throughout, except where the format puts a point into the entity's object coordinate system
// (the vertices of a 2D polyline, the points of a TEXT off the XY plane, arcs and circles).
//
// Records: points as POINT, segments as LINE, triangles and the faces of meshes, NURBS surfaces
// (but the faces they collapse, NaFigureFaces.h) and subdivision surfaces as 3DFACE, polyline
// chains as a 2D POLYLINE in their plane when they lie in one (naDxfChainPlane) and as a 3D
// POLYLINE otherwise, both with VERTEX records, NURBS curves as POLYLINE of sampled points (the
// figure's divisions per knot span), texts as one TEXT a line, arcs as ARC and full circles as
// CIRCLE in the plane of their normal. A part reference is written as the figures of its part
// (nested references included) where it places them, since the file has no BLOCKS section.
// Lights, height fields, camera paths and joints give nothing, nor do the metaball figures
// themselves, whose surface stands for them, nor polylines without a segment. Texts read back as
// written, whatever characters they hold (naDxfEscape).
//
// Returns what was left out (NaExportLeftOut.h): the figures counted by figure type (those
// above, the metaballs too when there is no surface to write, and what a part holds of them),
// the collapsed faces of NURBS surfaces and the polylines without a segment. `renamed`, when given, receives the groups whose
// layer names differ from their names, as (group name, layer name).
using NaDxfLeftOut = NaExportLeftOut;
NaDxfLeftOut naWriteDxfDocument(
    NaDxfWriter& dxf, CTalvixDoc& document,
    std::vector<std::pair<std::wstring, std::wstring>>* renamed = nullptr);

// The note after an export that left something out (naExportLeftOutMessage); empty when nothing
// was.
std::wstring naDxfLeftOutMessage(const NaDxfLeftOut& leftOut);

// Writes the document as a DXF file at `path` through the safe writer: the previous file stays
// unless the new one is complete. False with `message` set (the user's words); true with
// `message` set to the note of what was left out and of the layer names changed
// (naDxfLayerNamesMessage; empty when everything was written as it is).
bool naExportDxfFile(const QString& path, CTalvixDoc& document, std::wstring& message);

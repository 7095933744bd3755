#pragma once

#include <QString>
#include <map>
#include <string>

class CTalvixDoc;
class NaDxfWriter;

// The whole scene as one DXF ENTITIES section after a HEADER that names the code page of the
// layer names and texts (NaDxfWriter::header), in figure-list order, hidden and shown figures
// alike, followed by the faces of the current metaball surface. Each figure's group names its
// layer ("0" without a group); its material becomes the nearest of the sixteen colours. World
// coordinates throughout, except where the format puts a point into the entity's object
// coordinate system (LWPOLYLINE vertices, the points of a TEXT off the XY plane).
//
// Records: points as POINT, segments as LINE, triangles and the faces of meshes, NURBS surfaces
// (faces of area at least 5e-05) and subdivision surfaces as 3DFACE, polyline chains as
// LWPOLYLINE when planar and POLYLINE with VERTEX records otherwise, NURBS curves as POLYLINE of
// sampled points (the figure's divisions per knot span), texts as one TEXT a line, arcs as ARC
// and full circles as CIRCLE in the plane of their normal. A part reference is written as the
// figures of its part (nested references included) where it places them, since the file has
// no BLOCKS section. Lights, height fields, camera paths and joints give nothing, nor do the
// metaball figures themselves, whose surface stands for them.
//
// Returns the figures left out, counted by figure type: those above, the metaballs too when
// there is no surface to write, and what a part holds of them.
using NaDxfLeftOut = std::map<int, int>;
NaDxfLeftOut naWriteDxfDocument(NaDxfWriter& dxf, CTalvixDoc& document);

// The note after an export that left figures out, a line for each kind; empty when nothing was.
std::wstring naDxfLeftOutMessage(const NaDxfLeftOut& leftOut);

// Writes the document as a DXF file at `path` through the safe writer: the previous file stays
// unless the new one is complete. False with `message` set (the user's words); true with
// `message` set to the note of the figures left out (empty when every figure was written).
bool naExportDxfFile(const QString& path, CTalvixDoc& document, std::wstring& message);

#pragma once

#include <QString>
#include <string>

class CTalvixDoc;
class NaDxfWriter;

// The whole scene as one DXF ENTITIES section, in figure-list order, hidden and shown figures
// alike, followed by the faces of the current metaball surface. Each figure's group names its
// layer ("0" without a group); its material becomes the nearest of the sixteen colours. World
// coordinates throughout, except where the format puts a point into the entity's object
// coordinate system (LWPOLYLINE vertices, the points of a TEXT off the XY plane).
//
// Records: points as POINT, segments as LINE, triangles and the faces of meshes, NURBS surfaces
// (faces of area at least 5e-05) and subdivision surfaces as 3DFACE, polyline chains as
// LWPOLYLINE when planar and POLYLINE with VERTEX records otherwise, NURBS curves as POLYLINE of
// sampled points (the figure's divisions per knot span), texts as one TEXT a line. Lights,
// arcs, height fields, camera paths, joints, part references and the metaball figures
// themselves give nothing.
void naWriteDxfDocument(NaDxfWriter& dxf, CTalvixDoc& document);

// Writes the document as a DXF file at `path` through the safe writer: the previous file stays
// unless the new one is complete. False with `message` set (the user's words).
bool naExportDxfFile(const QString& path, CTalvixDoc& document, std::wstring& message);

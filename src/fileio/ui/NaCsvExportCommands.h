#pragma once

#include <QByteArray>
#include <vector>

class CTalvixDoc;
class Na3DViewFigureBase;
struct NaExtensionContext;

// The CSV text of the shown figures a points (32816), lines (32817) or faces (32818) export
// writes; empty when the document has none of them.
QByteArray naCsvExportText(CTalvixDoc& document, unsigned command);

// The CSV text of the distinct vertices (control points) of the figures, in the order first met.
QByteArray naVertexExportText(const std::vector<Na3DViewFigureBase*>& figures);

// Command 32863: the vertices of the selected figures (shown or hidden) into a CSV file.
void naOnExportVertices(NaExtensionContext& context);

// Commands 32816, 32817 and 32818: the shown points, segments and polylines, or triangles and
// triangle meshes into a CSV file chosen in the save dialog.
void naOnExportCsv(NaExtensionContext& context, unsigned command);

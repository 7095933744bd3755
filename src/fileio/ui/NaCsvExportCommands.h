#pragma once

#include <QByteArray>

class CTalvixDoc;
struct NaExtensionContext;

// The CSV text of the shown figures a points (32816), lines (32817) or faces (32818) export
// writes; empty when the document has none of them.
QByteArray naCsvExportText(CTalvixDoc& document, unsigned command);

// Commands 32816, 32817 and 32818: the shown points, segments and polylines, or triangles and
// triangle meshes into a CSV file chosen in the save dialog.
void naOnExportCsv(NaExtensionContext& context, unsigned command);

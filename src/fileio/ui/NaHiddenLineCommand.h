#pragma once

#include <QString>

struct NaExtensionContext;

// Command 33134 陰線処理: the scene as the focused view shows it, as a drawing of the lines
// nothing hides, copied to the clipboard as an enhanced metafile ("image/emf") or saved as a DXF
// or EMF file. The destination is settled (and a file's folder checked writable) before the
// computation; the computation runs behind the modeless progress window; a file is written
// through the safe writer, so that the old file stays whole until the new one is complete.
void naOnHiddenLineRemoval(NaExtensionContext& context);

// Enabled while the document shows a segment, triangle, triangle mesh, polyline, NURBS curve or
// NURBS surface (the view manager's rule for the command).
bool naHiddenLineRemovalEnabled(const NaExtensionContext& context);

// Whether a chosen path gets an EMF file: its extension is "emf" in any case (the filter entry
// chosen does not matter); every other path gets DXF.
bool naIsMetafilePath(const QString& path);

// The clipboard type of the drawing.
inline constexpr const char* kEmfMimeType = "image/emf";

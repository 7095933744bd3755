#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "fileio/exchange/NaExportLeftOut.h"

class CTalvixDoc;
class NaOpenGLTexture;

// A VRML 1.0 file of the document's shown triangle meshes, in figure-list order: one Separator a
// mesh (ShapeHints with the smoothing angle less one degree as crease angle, Material,
// Coordinate3, IndexedFaceSet), or one a texture area of a textured mesh (with Texture2 naming
// the texture's PNG image beside the file and TextureCoordinate2 in the order of the area's
// vertices). Reals with six decimals in the C locale, CR LF line ends. Meshes without triangles
// are left out. Every other shown figure is left out too (the file holds meshes alone), counted by
// its figure type; a part figure counts as one, whatever its part holds.
//
// Shininess is written on VRML's 0..1 scale (the material's 0..128 divided by 128). A texture
// file name holding blanks or quotes is written as a quoted string; otherwise as it stands.
struct NaVrmlText {
    QByteArray text;
    // The image files the text names, in order of first use: the texture and the file name
    // (base name, "_", its number from 1, ".png").
    std::vector<std::pair<NaOpenGLTexture*, QString>> textures;
    // The shown figures the text does not hold, by figure type.
    NaExportLeftOut leftOut;
};

// The text for an output file whose title without its last extension is `baseName`.
NaVrmlText naVrmlText(CTalvixDoc& document, const QString& baseName);

// Writes the texture images into the file's folder, then the file itself through the safe
// writer (the previous file stays unless the new one is complete). False with `message` set
// (the user's words) when an image or the file could not be written; nothing of the VRML file
// is written then. True with `message` set to the note of the figures left out
// (naExportLeftOutMessage), empty when every shown figure was written.
bool naExportVrmlFile(const QString& path, CTalvixDoc& document, std::wstring& message);

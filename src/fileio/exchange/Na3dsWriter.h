#pragma once

#include <QByteArray>
#include <QString>
#include <string>

#include "fileio/exchange/NaExportLeftOut.h"

class CTalvixDoc;
class NaViewCamera;

// The 3DS writer. The file holds, inside the editor chunk: every material of the document, one
// extra material "TEXn" for each pair of a mesh material and a texture that textured meshes use
// (its texture map names a JPEG file written beside the 3DS file), every saved eye position as a
// camera, every shown light and every shown triangle mesh of 1 to 65535 triangles. A textured
// mesh is written as one object per texture area, with mapping coordinates. An object that would
// need more than 65535 points or triangles (u16 counts) is written as several objects of the
// same name.
//
// The other surfaces are written as the triangles they are drawn with, as the DXF export writes
// them: a triangle figure as an object of one face, a NURBS or subdivision surface as one object
// for each material its faces show, the current metaball surface as one object of the document's
// first material. A shown part reference is written as the shown figures of its part where it
// places them (nested references included), each object named after the reference's group.
// Figures of other kinds, lights and metaballs inside parts, and metaballs without a surface are
// left out, counted in `leftOut`, as are the faces NURBS surfaces collapse (NaFigureFaces.h).
//
// `camera` is a copy of the main view's camera: each eye position is applied to a copy of it to
// find the camera's eye point, target, roll and field of view. Images go into `imageFolder`
// under names not yet taken there.
//
// False with `message` set when an image could not be written.
using Na3dsLeftOut = NaExportLeftOut;
bool naWrite3ds(QByteArray& out, const CTalvixDoc& document, const NaViewCamera& camera,
                const QString& imageFolder, std::wstring& message, Na3dsLeftOut* leftOut = nullptr);

// Writes the file at `path` through the safe writer (the previous file stays unless the new one
// is complete), its images beside it. False with `message` set (the user's words) on failure;
// true with `message` set to the note of the figures left out (empty when every figure was
// written).
bool naExport3dsFile(const QString& path, const CTalvixDoc& document, const NaViewCamera& camera,
                     std::wstring& message);

// Whether a shown triangle mesh, or one a shown part reference places, has more triangles than
// a 3DS object can hold (it is left out).
bool na3dsHasTooLargeMesh(const CTalvixDoc& document);

// Whether the user sees faces the file can hold (a triangle mesh of 1 to 65535 triangles, a
// triangle, a NURBS or subdivision surface, the metaball surface, in the document or placed by
// a part reference): without one the file would hold materials, cameras and lights and no
// faces, which other programs refuse.
bool na3dsHasWritableMesh(const CTalvixDoc& document);

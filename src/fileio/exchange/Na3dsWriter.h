#pragma once

#include <QByteArray>
#include <QString>
#include <string>

class CTalvixDoc;
class NaViewCamera;

// The 3DS writer. The file holds, inside the editor chunk: every material of the document, one
// extra material "TEXn" for each pair of a mesh material and a texture that textured meshes use
// (its texture map names a JPEG file written beside the 3DS file), every saved eye position as a
// camera, every shown light and every shown triangle mesh of 1 to 65535 triangles. A textured
// mesh is written as one object per texture area, with mapping coordinates. An object that would
// need more than 65535 points (a u16 count) is written as several objects of the same name.
//
// `camera` is a copy of the main view's camera: each eye position is applied to a copy of it to
// find the camera's eye point, target, roll and field of view. Images go into `imageFolder`
// under names not yet taken there.
//
// False with `message` set when an image could not be written.
bool naWrite3ds(QByteArray& out, const CTalvixDoc& document, const NaViewCamera& camera,
                const QString& imageFolder, std::wstring& message);

// Writes the file at `path` through the safe writer (the previous file stays unless the new one
// is complete), its images beside it. False with `message` set (the user's words) on failure.
bool naExport3dsFile(const QString& path, const CTalvixDoc& document, const NaViewCamera& camera,
                     std::wstring& message);

// Whether a shown triangle mesh has more triangles than a 3DS object can hold (it is left out).
bool na3dsHasTooLargeMesh(const CTalvixDoc& document);

// Whether a shown triangle mesh of 1 to 65535 triangles is there to write: without one the file
// would hold materials, cameras and lights and no faces, which other programs refuse.
bool na3dsHasWritableMesh(const CTalvixDoc& document);

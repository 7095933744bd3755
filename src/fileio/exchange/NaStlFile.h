#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/Na3DViewFigureBase.h"
#include "fileio/exchange/NaExportLeftOut.h"
#include "foundation/Na3DTriangle.h"

class CTalvixDoc;
class NaLoadMonitor;
class NaTPolyMesh;
class QIODevice;

// STL, both variants. Binary: an 80-byte header, a little-endian u32 facet count and 50 bytes a
// facet (normal, three corners as float32, two attribute bytes). ASCII: "solid" … "endsolid"
// with CR LF line ends, every real the shortest text that reads back as the same double.
enum class NaStlVariant { Binary, Ascii };

// The triangles the document shows, in list order: its shown mesh figures, and the shown meshes
// of the parts its shown part references place (nested references included), as copies moved to
// where they are shown, held in `placed`; its shown triangle figures, those of parts where they
// are shown, in `triangles`. The other shown surfaces, which the file does not take (NURBS and
// subdivision surfaces, height fields, metaballs), are counted by figure type in `leftOut`.
struct NaStlShownMeshes {
    std::vector<const NaTPolyMesh*> meshes;
    std::vector<Na3DTriangle> triangles;
    NaExportLeftOut leftOut;
    std::vector<std::unique_ptr<Na3DViewFigureBase>> placed;

    bool empty() const { return meshes.empty() && triangles.empty(); }
};
NaStlShownMeshes naStlShownMeshes(const CTalvixDoc& document);

// Writes every triangle of the meshes, in order, then the triangles, as one solid. `fileName`
// (without its folder) fills the binary header. False when the device refused a write.
bool naWriteStl(QIODevice& out, const std::vector<const NaTPolyMesh*>& meshes, NaStlVariant variant,
                const QString& fileName, const std::vector<Na3DTriangle>& triangles = {});

// Writes the file through the safe writer: the previous file stays unless the new one is
// complete. False with `message` set (the user's words) when it could not be created or written.
bool naExportStlFile(const QString& path, const std::vector<const NaTPolyMesh*>& meshes,
                     NaStlVariant variant, std::wstring& message,
                     const std::vector<Na3DTriangle>& triangles = {});

// The note after an STL export that left shown surfaces out (naExportLeftOutMessage); empty when
// it left none.
std::wstring naStlLeftOutMessage(const NaExportLeftOut& leftOut);

struct NaStlReadResult {
    // The locked solid of every facet read; null when nothing was read.
    std::unique_ptr<NaTPolyMesh> solid;
    // The message for the user when the file could not be read; empty after a stop request.
    std::wstring message;
    bool stopped = false;
};

// Reads an STL file of either variant from `in` (positioned at its start), `fileSize` bytes
// long. Binary exactly when the size is 84 + 50·count; everything else is read as ASCII, every
// solid of the file ("solid" … "endsolid", one after the other) into the one mesh, its lines
// ended by LF, CR LF or a bare CR. A file that ends after a whole facet without its "endsolid"
// line keeps the facets read. A file that gives no triangle, is cut short inside a facet, holds a
// coordinate that is not a finite number, or a vertex value that is not wholly a number
// ("0 0 blah", "3,5") is refused as broken; a value too small for a double (1e-400) is 0. The
// facet's normal is not used, and its line is passed over whatever it holds, as are words after
// the keywords that end a loop or a facet.
NaStlReadResult naReadStl(QIODevice& in, std::int64_t fileSize, NaLoadMonitor& monitor);

// The message of a broken or foreign file.
std::wstring naStlBrokenFileMessage();

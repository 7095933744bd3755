#pragma once

#include <QString>
#include <string>
#include <vector>

class CTalvixDoc;
class NaLoadMonitor;
class Na3DViewFigureBase;

// The formats a file may be read as, chosen by the extension of its file name (case ignored).
enum class NaExchangeKind { Unknown, Native, Csv, Dxf, Stl, Iges, Tds };

// The extension is the text from the last "." of the file name on; a dot in a folder name does
// not count.
NaExchangeKind naExchangeKindOf(const QString& path);

// What one read gave.
struct NaExchangeReadResult {
    // The user's message when the file could not be read or its type is unknown, or a warning
    // about a read that succeeded (a texture image it could not read); else empty.
    std::wstring message;
    bool stopped = false;
    // The type is not one this build reads.
    bool unknownType = false;
};

// Reads the file into `list` (figures appended; the caller owns them) on the calling thread,
// reporting to `monitor`. Meshes get the document's first material. Nothing is appended when
// the read fails or is stopped.
NaExchangeReadResult naReadExchangeFile(CTalvixDoc& document, const QString& path,
                                        std::vector<Na3DViewFigureBase*>& list,
                                        NaLoadMonitor& monitor);

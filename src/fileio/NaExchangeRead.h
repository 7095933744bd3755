#pragma once

#include <QString>
#include <string>
#include <vector>

#include "fileio/exchange/NaExchangeAdditions.h"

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
    explicit NaExchangeReadResult(CTalvixDoc& document) : items(document) {}

    // The user's message when the file could not be read or its type is unknown, or a warning
    // about a read that succeeded (a texture image it could not read); else empty.
    std::wstring message;
    bool stopped = false;
    // The type is not one this build reads.
    bool unknownType = false;
    // Groups, parts and materials the read made besides the figures (DXF layers, blocks and
    // colours), and the groups its figures join; the caller commits them on the user-interface
    // thread. The 3DS and IGES readers commit theirs themselves when merging and leave this
    // empty; for an open they leave them here too.
    NaExchangeAdditions items;
};

// The message of a file that held nothing to read: the same for every format.
std::wstring naNothingReadableMessage();

// Reads the file, of the kind naExchangeKindOf gave for it, into `list` (figures appended; the
// caller owns them) on the calling thread, reporting to `monitor`. Meshes get the document's first
// material. Nothing is appended when the read fails or is stopped. The document is only read:
// `inserting` says whether the figures join it (its groups and materials are then reused by name)
// or replace its contents.
NaExchangeReadResult naReadExchangeFile(CTalvixDoc& document, const QString& path,
                                        NaExchangeKind kind, std::vector<Na3DViewFigureBase*>& list,
                                        NaLoadMonitor& monitor, bool inserting = true);

#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fileio/exchange/NaExchangeAdditions.h"

class CTalvixDoc;
class NaLoadMonitor;
class Na3DViewFigureBase;
class Na3DViewFigureGroup;
class Na3DViewMaterial;
class QIODevice;

// What the DXF reader needs of the document it reads for, taken before the read and only read
// while it runs.
struct NaDxfReadContext {
    // The groups a layer of the same name joins (the document's groups when the file is merged
    // into it; none when it is opened as the document). The first of equal names counts.
    std::vector<Na3DViewFigureGroup*> groups;
    // The material of figures without a colour (the document's first material).
    Na3DViewMaterial* defaultMaterial = nullptr;
    // Materials a colour reuses when one of them has the colour's name ("赤R緑G青B").
    std::vector<Na3DViewMaterial*> materials;
};

// What a read left out or read in part besides the kinds of entity it passed over.
struct NaDxfReadNotes {
    // Entities of the drawing's own that lie in paper space (group code 67 = 1): not read.
    int paperSpace = 0;
    // Inserts that place their part in columns and rows (70 or 71 above 1), as the drawing shows
    // them: each gives one reference, its first copy.
    int arrayInserts = 0;
    // References inside parts cut because they closed a cycle of parts.
    int cycleCuts = 0;
    // Entities with a value that is not wholly a number ("2,5" for 2.5), or a coordinate, size
    // or scale that is no finite number ("nan"): not made.
    int malformed = 0;
    // Circles and arcs of radius 0 or below: not made.
    int nonPositiveRadius = 0;
    // Texts longer than a line holds (4095 bytes): read up to there.
    int cutTexts = 0;
};

struct NaDxfReadResult {
    explicit NaDxfReadResult(CTalvixDoc& document) : items(document) {}
    NaDxfReadResult(const NaDxfReadResult&) = delete;
    NaDxfReadResult& operator=(const NaDxfReadResult&) = delete;
    NaDxfReadResult(NaDxfReadResult&&) = default;
    NaDxfReadResult& operator=(NaDxfReadResult&&) = default;
    // Deletes the figures still held.
    ~NaDxfReadResult();

    // The figures of the ENTITIES section in file order, owned until the caller takes them.
    std::vector<Na3DViewFigureBase*> figures;
    // The layers' groups, the blocks' parts, the colours' materials and the group memberships,
    // for the document the read is for.
    NaExchangeAdditions items;
    // The user's message when the file is no DXF file (or could not be held in memory).
    std::wstring message;
    bool stopped = false;
    // The kinds of entity that were passed over, each with how many, in the order first met
    // (entities of anonymous blocks, which make no part, not counted).
    std::vector<std::pair<std::wstring, int>> skipped;
    NaDxfReadNotes notes;
};

// Reads an ASCII DXF drawing of `fileSize` bytes from `in`: the LAYER table (layers become
// groups), BLOCKS (block definitions become parts, their nested inserts part references without
// cycles) and ENTITIES (points, lines, faces, circles, arcs, texts, inserts, solids, splines,
// polylines, polygon meshes and polyface meshes); entities of other kinds are passed over and
// counted by kind, and the entities of paper space are left out and counted. An entity with a
// real value that is not wholly a number is not made, and counted. A value longer than 4095
// bytes is cut there, on a character boundary (the texts so cut are counted). A binary DXF file
// is refused with a
// message of its own. Asks the monitor once per file how curved polyline segments are read,
// reports progress as "n / m バイト" and stops at its request after any entity. Never throws;
// after a stop or failure nothing is held (figures, groups, parts and materials are dropped) and
// the result says why. `document` is only the one the result's items are committed
// to: what the read looks up in it is what `context` says.
//
// Readings where the format is followed rather than older behaviour: colour 256 (BYLAYER) and a
// missing colour take the layer's colour; the insertion points of TEXT and INSERT are in the
// entity's object coordinate system; a justified TEXT is placed at its alignment point; the
// vertical justification of TEXT counts 0 baseline, 1 bottom, 2 middle and 3 top; a circle or
// arc of radius 0 or below is no figure, and is counted; a cycle of parts is cut at the reference
// that would place again a part the drawing's own insert is placing, so that the insert shows
// every part of the cycle.
//
// Layer, block and text strings are read in the code page the drawing declares in its HEADER,
// before the first section that holds strings (NaDxfText.h); the codes of TEXT strings ("%%c",
// "\U+XXXX" ...) become their characters.
NaDxfReadResult naReadDxf(QIODevice& in, std::int64_t fileSize, CTalvixDoc& document,
                          const NaDxfReadContext& context, NaLoadMonitor& monitor);

// The message of a file that is no DXF file.
std::wstring naDxfBrokenFileMessage();
// The message of a DXF file in the binary form, which is not read.
std::wstring naDxfBinaryFileMessage();
// The message of a drawing that gave no figure and no part.
std::wstring naDxfNothingReadableMessage();
// What the user is told about the entities a read passed over: the kinds and their counts, the
// entities of paper space, then what was read only in part (inserts in columns and rows,
// references that closed cycles of parts) and what was left out for its values (values that are
// not numbers, circles and arcs of radius 0 or below), and the texts that were cut. Empty when
// there was nothing of these.
std::wstring naDxfSkippedKindsMessage(const std::vector<std::pair<std::wstring, int>>& skipped,
                                      const NaDxfReadNotes& notes = {});

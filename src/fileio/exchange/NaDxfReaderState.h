#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fileio/exchange/NaArcImportChoice.h"
#include "fileio/exchange/NaDxfGeometry.h"
#include "fileio/exchange/NaDxfReader.h"
#include "foundation/Na3DPoint.h"
#include "foundation/NaConstants.h"

// The inside of the DXF reader (NaDxfReader.cpp, NaDxfReader_Polylines.cpp). naReadDxf in
// NaDxfReader.h is the way in; this header exists so that the reader's parts can be read and
// compiled apart.

class Na3DViewArc;
class Na3DViewFigureBlock;
class NaTPolyMesh;
class QIODevice;

// Magnitudes at or above this read as malformed (0): no drawing needs them, and below it
// squares and products of coordinates stay finite.
inline constexpr double kDxfLargestValue = 1e100;

// The lines of the file: a line ends at CR, LF or CR LF and holds at most 4095 bytes. A longer
// line keeps what fits, less the start of a character (or of a "\U+XXXX" escape) the limit
// would cut, and the rest of it is passed over, so that codes and values stay in step. Lines
// given back are read again first, last given first.
class NaDxfLineSource {
public:
    static constexpr size_t kMaxLine = 4095;

    explicit NaDxfLineSource(QIODevice& in);
    // The code page long lines are cut in (an iconv name); null, the legacy code page.
    void setCodePage(const char* codePage) { m_codePage = codePage; }
    // The next line without its end; false at the end of the file.
    bool next(std::string& line);
    // Puts a line read before back in front (with the bytes it took).
    void giveBack(std::string line, int64_t bytes);
    // Bytes taken so far (lines given back not counted) and by the last line read.
    int64_t consumed() const { return m_consumed; }
    int64_t lastBytes() const { return m_lastBytes; }
    // Whether the last line read was longer than kMaxLine and cut (never for a line given back).
    bool lastCut() const { return m_lastCut; }

    // Looking ahead: after hold(), the lines read until rewind() are read again after it (the
    // bytes they take stay in memory meanwhile); release() keeps what was read instead.
    void hold();
    void rewind();
    void release();

private:
    bool fill();
    int peekByte();

    struct Pending {
        std::string text;
        int64_t bytes;
    };
    QIODevice& m_in;
    std::string m_buffer;
    size_t m_pos = 0;
    bool m_end = false;
    int64_t m_consumed = 0;
    int64_t m_lastBytes = 0;
    bool m_lastCut = false;
    std::vector<Pending> m_pending;
    const char* m_codePage = nullptr;
    // While holding: where the held bytes begin in the buffer, and the state to go back to.
    bool m_holding = false;
    size_t m_heldFrom = 0;
    int64_t m_heldConsumed = 0;
    int64_t m_heldLastBytes = 0;
    std::vector<Pending> m_heldPending;
};

// Coordinates, radii and scales at or beyond this magnitude are outside the reader's range: the
// geometry kernel's boxes start empty at NaHugeValue, so a figure reaching past it would be
// measured wrong wherever a box is taken.
inline constexpr double kDxfLargestCoordinate = NaHugeValue;

// The real values of one entity. A value that is not wholly a number (blanks around it aside:
// "2,5", "1e", "0 0", an empty line) marks the entity as malformed. Those that place and size it
// (coordinates, extrusion, radius, text height, scale) mark it as malformed too when they are no
// finite number ("nan", "inf", 1e999), and as unreadable when they are that or lie outside the
// reader's range. Either way the entity is not made and is counted for the user: as malformed
// when it is, else by its kind.
struct NaDxfPlacement {
    bool unreadable = false;
    bool malformed = false;
    // A value that places or sizes the entity.
    double read(const std::string& line);
    // Any other real (angles, bulges, knots, weights, a block's base point): 0 for one that is
    // no finite number below kDxfLargestValue in magnitude.
    double real(const std::string& line);
    bool failed() const { return unreadable || malformed; }
};

// A decimal integer after optional blanks and a sign, ending at the first other character; 0
// without digits. Values beyond the int range are held at its ends.
int naDxfParseInt(const std::string& line);

// One layer: its group (the document's or a new one), the material of figures of colour
// BYLAYER, and whether its figures are shown.
struct NaDxfLayer {
    Na3DViewFigureGroup* group = nullptr;
    Na3DViewMaterial* material = nullptr;
    bool visible = true;
};

// A figure as an entity reader made it, with the layer it was drawn on (null for layer "0" and
// unknown layers) and the group it joins.
struct NaDxfMade {
    Na3DViewFigureBase* figure;
    NaDxfLayer* layer;
    Na3DViewFigureGroup* group;
};

// Entities passed over in one place (the drawing's own, or a block): a run of one kind, how many,
// and the number of the first of them among all passed over in the file.
struct NaDxfSkippedRun {
    int kind;
    int count;
    int64_t first;
};

// A block read from BLOCKS: its part and, for the part references inside it, the name each
// names and its place in the part's figure list.
struct NaDxfBlock {
    Na3DViewFigureBlock* part = nullptr;
    // A block the drawing names "*U", "*X" or "*T": kept only while something refers to it.
    bool anonymous = false;
    // The entities it passes over: (kind, count), counted once for each time it is shown.
    std::vector<NaDxfSkippedRun> skipped;
    std::vector<std::pair<std::wstring, int>> nested;
    // Inserts of a part in columns and rows it holds (read as one reference each).
    int arrayInserts = 0;
    // Its references cut because they closed a cycle of parts.
    int cycleCuts = 0;
};

class NaDxfReader;

// The names older drawings give their model and paper space blocks ("$MODEL_SPACE",
// "$PAPER_SPACE", case ignored): layouts, not parts.
bool naDxfIsLayoutBlockName(const std::wstring& name);
// The anonymous blocks that programs place with INSERTs of their own: "*U" (dynamic blocks),
// "*X" (hatches and arrays), "*T" (tables), either case.
bool naDxfIsInsertedAnonymousBlockName(const std::wstring& name);

// Layer (8) and colour (62) of the entity being read. The colour counts whatever the order of
// the two codes; 256 (BYLAYER) and no colour give the layer's material, 0 (BYBLOCK) and negative
// numbers the default material.
struct NaDxfStyle {
    NaDxfLayer* layer = nullptr;
    bool zeroLayer = true;
    int color = 256;

    void setLayer(NaDxfReader& reader, const std::string& name);
    // Takes code 8 or 62; false for any other code.
    bool take(NaDxfReader& reader, int code, const std::string& value);
    Na3DViewMaterial* material(NaDxfReader& reader) const;
    Na3DViewFigureGroup* group() const;
};

class NaDxfReader {
public:
    NaDxfReader(QIODevice& in, int64_t fileSize, const NaDxfReadContext& context,
                NaLoadMonitor& monitor, NaDxfReadResult& result);
    NaDxfReader(const NaDxfReader&) = delete;
    NaDxfReader& operator=(const NaDxfReader&) = delete;

    // Reads the whole file into the result.
    void run();

    // ---- used by NaDxfStyle ----
    Na3DViewMaterial* getDxfMaterial(int number);
    // The layer of that name; with `create`, a new layer (and group) when there is none.
    NaDxfLayer* layerNamed(const std::string& bytes, bool create);
    // A name or text of the file in the code page it declares, its escapes resolved (with
    // `controlCodes`, those of TEXT strings too: NaDxfText.h).
    std::wstring decode(const std::string& bytes, bool controlCodes = false) const;
    Na3DViewMaterial* defaultMaterial() const { return m_defaultMaterial; }

    static bool equalsNoCase(const std::string& a, const char* b);

private:
    struct EndOfFile {};
    struct Stopped {};

    // Lines. nextCode and readValue throw EndOfFile at the end of the file.
    int nextCode();
    const std::string& readValue();
    // Gives back the "0" code line just read (the caller reads it again).
    void giveBackCode();
    void progressStep();
    void ensureArcChoice();
    // Counts an entity of that type as passed over (in the block being read, or the file).
    void noteSkipped(const std::string& type);
    // Counts one more of the kind (an index into m_skippedKinds) where the entities are being
    // counted.
    void noteRun(int kind);
    // An entity of that type that cannot be made (a value outside the reader's range): counted as
    // passed over. Returns false, as the entity readers do.
    bool unreadable(const char* type);
    // The same for an entity whose values `place` found wanting: one with a value that is not
    // wholly a number is counted apart from the kinds passed over.
    bool unreadable(const char* type, const NaDxfPlacement& place);
    // The kinds passed over, and the inserts in columns and rows, as the drawing shows them: a
    // block's once for every time it is placed (through nested references too), nothing for a
    // block that is not placed.
    void countSkipped();
    // Deletes the anonymous blocks' parts that neither the drawing nor a named part refers to.
    void dropUnusedAnonymousParts();
    // The name an anonymous block's part gets: "パーツ" and a number no part of the document or
    // of this read has.
    std::wstring anonymousPartName();

    void mainLoop();
    // The HEADER section: what it says about the file's code page.
    void readHeader();
    void readTable();
    void readDxfLayerEntry();
    void readBlock();
    // Binds the references inside parts to their parts and cuts those that close a cycle: the
    // parts are walked from the drawing's own references (in file order) and then from every
    // part (in file order), each once, and a reference to a part whose walk is under way is cut.
    // Then every part's box and every reference's box is worked out again. Once, after the
    // whole file is read.
    void resolveNestedReferences();
    // Whether the entity whose type was just read lies in paper space (67 = 1 among its pairs,
    // wherever it comes); its pairs are read again afterwards.
    bool entityInPaperSpace();
    // Passes over an entity of paper space, with the records that belong to it (the vertices of
    // a POLYLINE, the attributes of an INSERT, up to their SEQEND), and counts it.
    void passOverPaperSpace(const std::string& type);
    void takeTopLevel(std::vector<NaDxfMade>& made);
    Na3DViewFigureGroup* newGroup(const std::wstring& name);
    void dropAll();
    void fail(const std::wstring& message);

    // Entity readers: read the entity's pairs up to the next "0" line, give that line back and
    // append what they made. They return false (the end of the file arrives as EndOfFile).
    bool readDxfEntity(const std::string& type, std::vector<NaDxfMade>& out, bool insideBlocks);
    bool readDxf3DFace(std::vector<NaDxfMade>& out);
    bool readDxfLine(std::vector<NaDxfMade>& out);
    bool readDxfPoint(std::vector<NaDxfMade>& out);
    bool readDxfCircle(std::vector<NaDxfMade>& out, bool isArc);
    bool readDxfText(std::vector<NaDxfMade>& out);
    bool readDxfInsert(std::vector<NaDxfMade>& out, bool insideBlocks,
                       std::wstring* referencedName);
    bool readDxfSolid(std::vector<NaDxfMade>& out);
    bool readDxfSpline(std::vector<NaDxfMade>& out);
    bool readDxfLwPolyline(std::vector<NaDxfMade>& out);
    bool readDxfPolyline(std::vector<NaDxfMade>& out);

    void addMade(std::vector<NaDxfMade>& out, Na3DViewFigureBase* figure, const NaDxfStyle& style);
    // A mesh figure of the locked solid (taken over); false, the solid deleted, when it holds
    // no triangle.
    bool addMeshMade(std::vector<NaDxfMade>& out, NaTPolyMesh* solid, const NaDxfStyle& style);
    // Arc figures in the OCS: a full circle, or the arc from `start` to `end` (radians,
    // counter-clockwise about the extrusion). Null when the result is not finite.
    Na3DViewArc* makeDxfCircleGeometry(const NaOcsMatrix& m, const Na3DPoint& centre,
                                      double radius);
    Na3DViewArc* makeDxfArcGeometry(const NaOcsMatrix& m, double start, const Na3DPoint& centre,
                                   double end, double radius);
    // The triangle mesh of a polyface mesh's faces (corner numbers from 1 into `vertices`,
    // world coordinates); false when no face has three distinct corners.
    bool buildPolyfaceMesh(std::vector<NaDxfMade>& out, const NaDxfStyle& style,
                           const std::vector<Na3DPoint>& vertices,
                           const std::vector<std::array<int, 4>>& faces);
    // The polyline of mode 0 and the arc figures of mode 1 (NaDxfReader_Polylines.cpp).
    void buildPolyline(std::vector<NaDxfMade>& out, const NaDxfStyle& style,
                       const std::vector<Na3DPoint>& vertices, const std::vector<double>& bulges,
                       const NaOcsMatrix& m, bool extruded, bool arcs, char straightValue);

    NaDxfLineSource m_lines;
    std::string m_line;
    int64_t m_codeBytes = 0;
    int64_t m_fileSize;
    int64_t m_progressStep = 0;
    const NaDxfReadContext& m_context;
    NaLoadMonitor& m_monitor;
    NaDxfReadResult& m_result;
    Na3DViewMaterial* m_defaultMaterial;
    std::unordered_map<std::wstring, Na3DViewMaterial*> m_materialsByName;
    std::unordered_map<std::wstring, NaDxfLayer> m_layers;
    std::unordered_map<std::wstring, int> m_partMap;
    std::vector<NaDxfBlock> m_parts;
    std::vector<Na3DViewFigureBase*> m_hidden;
    NaArcImportChoice m_arc;
    bool m_arcAsked = false;
    bool m_sawSection = false;
    // What the user is told about apart from the kinds passed over, counted like them (as the
    // drawing shows it) under kinds of their own, the first ones of m_skippedKinds: entities with
    // a value that is not wholly a number, circles and arcs of radius 0 or below, and texts cut
    // at the longest line.
    enum ToldApart { kMalformedEntities, kNonPositiveRadii, kCutTexts, kToldApartKinds };
    // The kinds passed over, in the order first met, and their numbers.
    std::vector<std::wstring> m_skippedKinds;
    std::unordered_map<std::wstring, int> m_skippedKindNumbers;
    int64_t m_skippedSoFar = 0;
    // Where passed-over entities are counted: the drawing's own entities, or the block being
    // read.
    std::vector<NaDxfSkippedRun> m_topSkipped;
    std::vector<NaDxfSkippedRun>* m_skipInto = &m_topSkipped;
    // Where inserts in columns and rows are counted: the drawing's own, or the block being read.
    int m_topArrayInserts = 0;
    int* m_arrayInsertsInto = &m_topArrayInserts;
    // The part names taken, filled when the first anonymous block needs a name.
    std::unordered_set<std::wstring> m_partNames;
    bool m_partNamesKnown = false;
    // The code page of the file's strings (an iconv name; null for the legacy code page), fixed
    // once the first section that holds strings begins: a HEADER after it changes nothing.
    const char* m_codePage = nullptr;
    bool m_codePageFixed = false;
};

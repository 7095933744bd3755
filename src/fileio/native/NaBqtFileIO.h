#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "fileio/native/NaNativeSettings.h"
#include "fileio/native/NaNativeTags.h"
#include "platform/NaFileStamp.h"

class CTalvixDoc;
class Na2DNurbsCurve;
class Na3DNurbsCurve;
class Na3DViewEyePosition;
class Na3DViewFigureBase;
class Na3DViewFigureBlock;
class Na3DViewFigureGroup;
class Na3DViewMaterial;
class Na3DViewUserCoordSystemData;
class NaBmp;
class NaOpenGLTexture;
class NaPreviewSource;
class NaReadProgress;
class NaSafeFileWriter;
struct NaNativeReadTarget;
struct NaFigureReadState;

// The reader and writer of native documents (.vlm). One object serves one operation: it is made,
// one of write, writeFigures, read or readPreview runs once, and it is destroyed.
//
// File: "vlm", version byte 1, a random u32 (ignored), the block size (0x8FFFF), then blocks of
// u32 compressed length and a zlib stream each, up to the end of the file. Inflated and joined,
// the blocks are the chunk stream: a tree of chunks (u16 tag, u32 payload size, payload), all
// little-endian.
//
// Writing: the chunk stream goes through a 0x8FFFF-byte buffer; every full block is compressed,
// on worker threads that each hold one block while the stream goes on (on the calling thread
// where the system gives no thread, as for a stream of one block), and appended in order
// through the program's safe writer (platform/NaSafeFileWriter.h) to a temporary file beside the
// target, which replaces the target only when complete. Nothing is staged in the temporary
// folder: a save needs room only where the file goes. A block that still holds the size field of
// an open chunk keeps those bytes as stored pieces of its zlib stream, patched in the file (with
// the block's checksum) when the chunk ends; every other block is exactly what `compress` makes
// of it. A failure throws NaException<int> (code 0 compression, 2 a file that cannot be written)
// and leaves the previous target untouched; no temporary file stays behind.
//
// Reading holds one inflated block at a time. Nothing from the file is trusted: the block size
// and every block length are checked against the file, every block but the last must inflate to
// exactly the block size, and every size, count and number is checked against the bytes left in
// its chunk and the items it may name. Failures throw NaException<int>: code 2 "ファイルが開けません。"
// (cannot open), code 1 "このバージョンのファイルは読み込めません。" (version), code 1
// "ファイルが壊れています。" (anything else), code 5 with an empty message (cancelled).
//
// Source files: NaBqtFileIO.cpp (container, chunk stream, values), NaBqtFileIO_Document.cpp
// (top level, numbering, preview), NaBqtFileIO_Settings.cpp, NaBqtFileIO_Materials.cpp,
// NaBqtFileIO_Groups.cpp (groups, parts, coordinate systems, eye positions),
// NaBqtFileIO_Figures.cpp (figure section and common fields), NaBqtFileIO_BasicRecords.cpp,
// NaBqtFileIO_MeshRecord.cpp, NaBqtFileIO_NurbsRecords.cpp, NaBqtFileIO_MetaballRecords.cpp,
// NaBqtFileIO_SubdivRecord.cpp, NaBqtFileIO_PartRefRecord.cpp.
class NaBqtFileIO {
public:
    static constexpr uint32_t kBlockSize = 0x8FFFF;
    // The largest block size a reader accepts (files of this format use kBlockSize).
    static constexpr uint32_t kMaxBlockSize = 64u << 20;

    NaBqtFileIO();
    virtual ~NaBqtFileIO();
    NaBqtFileIO(const NaBqtFileIO&) = delete;
    NaBqtFileIO& operator=(const NaBqtFileIO&) = delete;

    // ---- top level ------------------------------------------------------------------------
    // The whole document with the settings snapshot; a preview chunk when the snapshot asks for
    // one and `preview` can draw it.
    void write(const std::wstring& path, CTalvixDoc& document, const NaNativeSettings& settings,
               NaPreviewSource* preview);
    // The figures with exactly the materials, textures, groups and parts they need.
    void writeFigures(const std::wstring& path, const std::vector<Na3DViewFigureBase*>& figures,
                      CTalvixDoc& document);
    // Reads the file into `target` (see NaNativeReadTarget.h). `progress` (may be null) hears the
    // progress; `cancel` (may be null) is polled at every read and ends it with code 5.
    void read(const std::wstring& path, NaNativeReadTarget& target,
              NaReadProgress* progress = nullptr, const std::atomic<bool>* cancel = nullptr);
    // The preview image and memo of a file, each a new object or null; false when the file
    // cannot be opened or is not a native document. Never throws.
    static bool readPreview(const std::wstring& path, NaBmp*& preview, std::wstring*& memo);

    // A chunk stream of the caller's own (tests, tools): `openChunkFile`, then the put
    // operations, then `finishStream` completes the file at `path` as write does. Opened with the
    // path, the blocks go straight into the temporary beside it (finishStream then takes the same
    // path); opened without, they collect in memory until finishStream names the target.
    // `openForReading` checks the header and block chain of a file and makes its chunk stream
    // readable.
    void openChunkFile(const std::wstring& path);
    void openChunkFile();
    void finishStream(const std::wstring& path);
    void openForReading(const std::wstring& path);

    // After a write threw: the errno value of the target file's failure (0 when the failure was
    // not the file's, such as the compression or a document too large to store) and whether the
    // temporary beside the target had been made. The caller words the user's message from them
    // (foundation/NaWriteFailureMessage.h).
    int fileError() const { return m_fileError; }
    bool fileMade() const { return m_fileMade; }
    // After a write that succeeded: the file now at the target, as it was put there.
    const NaFileStamp& writtenFile() const { return m_written; }
    // Makes the file written a private copy (platform/NaSafeFileWriter.h): a link at the path is
    // replaced, never followed, and only the user may read the file. Set before writing.
    void setPrivateCopy(bool privateCopy) { m_privateCopy = privateCopy; }

    // Worker threads that compress blocks while writing (at least 1); tests and benchmarks set it.
    static void setCompressionThreads(int threads);
    static int compressionThreads();

    // ---- writing the chunk stream ---------------------------------------------------------
    void putBytes(const void* bytes, size_t n) {
        if (n == 0) return;  // callers pass a null pointer for empty data, which memcpy forbids
        if (n <= kBlockSize - m_bufferPos) {
            std::memcpy(m_buffer.data() + m_bufferPos, bytes, n);
            m_bufferPos += n;
            m_streamSize += n;
        } else {
            putBytesSlow(bytes, n);
        }
    }
    void putBool(bool v) {
        const uint8_t b = v ? 1 : 0;
        putBytes(&b, 1);
    }
    void putByte(uint8_t v) { putBytes(&v, 1); }
    void putShort(uint16_t v) { putBytes(&v, 2); }
    void putInt(uint32_t v) { putBytes(&v, 4); }
    void putFloat(double v) {
        const float f = static_cast<float>(v);
        putBytes(&f, 4);
    }
    void putDouble(double v) { putBytes(&v, 8); }
    void putColor(uint8_t r, uint8_t g, uint8_t b);
    // A packed 0x00BBGGRR colour as a typed colour.
    void putPackedColor(uint32_t color) {
        putColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    }
    void putPoint(double x, double y, double z) { putTriple(NaTag::Point, x, y, z); }
    void putDirection(double x, double y, double z) { putTriple(NaTag::Direction, x, y, z); }
    void putQuad(double a, double b, double c, double d);
    void putPair(double a, double b);
    // Opens a chunk whose tag was just written: a size placeholder patched by endChunk.
    void beginChunk();
    void endChunk();
    // Tag, then beginChunk.
    void beginChunk(uint16_t tag) {
        putShort(tag);
        beginChunk();
    }
    void putString(const std::wstring& s);
    void putMaterialNumber(uint32_t n);
    void putGroupNumber(uint32_t n);
    void putShown(bool shown);
    // The embedded image (compressed length and zlib stream of the row-delta pixels).
    void putImage(const NaBmp& image);
    // Convenience for chunks holding one value.
    void putIntChunk(uint16_t tag, uint32_t v);
    void putBoolChunk(uint16_t tag, bool v);
    void putFloatChunk(uint16_t tag, double v);
    void putStringChunk(uint16_t tag, const std::wstring& s);
    uint64_t streamSize() const { return m_streamSize; }

    // ---- reading the chunk stream ---------------------------------------------------------
    bool readBytes(void* destination, size_t n) {
        if (n <= m_len - m_pos) {
            std::memcpy(destination, m_block.data() + m_pos, n);
            m_pos += n;
            m_consumed += n;
            if (m_cancel && m_cancel->load(std::memory_order_relaxed)) throwCancelled();
            if (m_consumed > m_nextProgress) reportProgress();
            return true;
        }
        return readBytesSlow(destination, n);
    }
    void skipBytes(uint64_t n);
    uint64_t consumed() const { return m_consumed; }

    // Values that must be there: a missing one makes the document broken, and so does a float
    // that is not finite (no figure, setting or matrix of a document holds one).
    uint8_t byte();
    bool boolean() { return byte() == 1; }
    uint16_t u16();
    uint32_t u32();
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32();
    double f64();
    // Typed values: false when not even the type code can be read; broken for another code or a
    // missing value.
    bool readColor(uint8_t& r, uint8_t& g, uint8_t& b);
    bool readPoint(float& x, float& y, float& z) { return readTriple(NaTag::Point, x, y, z); }
    bool readDirection(float& x, float& y, float& z) {
        return readTriple(NaTag::Direction, x, y, z);
    }
    bool readQuad(float& a, float& b, float& c, float& d);
    bool readPair(float& a, float& b);
    // The same, broken when absent.
    void color(uint8_t rgb[3]);
    uint32_t packedColor();
    void point(double xyz[3]);
    void direction(double xyz[3]);
    // A whole string chunk, tag included: false when no tag can be read, broken for another tag
    // or a short payload.
    bool readString(std::wstring& out);
    std::wstring string();
    // Reads the embedded image of the given size into `image`.
    void readImage(NaBmp& image, uint32_t width, uint32_t height);
    // u32 width, u32 height and the embedded image.
    void readSizedImage(NaBmp& image);

    // Chunk walking. The reader keeps a stack of the ends of the chunks it is inside; a chunk
    // may not claim more bytes than its parent has left, and nothing may be read past a chunk's
    // end.
    // Reads the u32 size of the chunk whose tag was just read and enters it.
    void enterChunk();
    // Enters a chunk whose size was read already.
    void enterChunk(uint32_t size);
    // Skips what is left of the innermost chunk (children the reader does not know) and leaves
    // it; broken when more was read than the chunk holds.
    void leaveChunk();
    // Reads the size of the chunk whose tag was just read and skips the payload.
    void skipChunk();
    // The next child tag of the innermost chunk; false at its end. Inside a chunk a missing tag
    // means a cut file: broken.
    bool nextChild(uint16_t& tag);
    // The next top-level tag; false at the end of the stream.
    bool nextTopLevel(uint16_t& tag);
    // Bytes left in the innermost chunk.
    uint64_t left() const;
    // Broken unless `count` items of at least `bytesEach` bytes fit in the innermost chunk: no
    // allocation is ever sized by a number the chunk cannot hold.
    void requireItems(uint64_t count, uint64_t bytesEach);

    [[noreturn]] static void throwBroken();

private:
    // ---- container ----
    void putBytesSlow(const void* bytes, size_t n);
    void startStream();
    // The buffer holds the next block: it goes to the compressor.
    void handOffBlock();
    bool readBlock();
    // Inflates the next blocks on `threads` worker threads while the current one is read (only for
    // files of several blocks). Where the system gives no thread, the blocks are inflated on the
    // calling thread as they are reached.
    void startInflatingAhead(int threads);
    bool readBytesSlow(void* destination, size_t n);
    void releaseBlockBuffer();
    void reportProgress();
    [[noreturn]] void throwCancelled();
    void putTriple(uint16_t type, double x, double y, double z);
    bool readTriple(uint16_t type, float& x, float& y, float& z);

    // ---- top level (NaBqtFileIO_Document.cpp) ----
    void putPreview(NaPreviewSource* preview);
    void writeHeaderChunks();
    void readTopLevel();

    // ---- sections ----
    void writeSettings(CTalvixDoc& document, const NaNativeSettings& s);
    void writeBackgroundImage(const NaBmp& image);
    void writeAnimationSettings(const NaNativeSettings& s);
    void readSettings();
    void readRenderSettings();
    void readBackgroundEffect();
    void readBackgroundImage();
    void readAnimationSettings();
    void writeMaterial(const Na3DViewMaterial& material);
    void writeTexture(const NaOpenGLTexture& texture);
    void readMaterials();
    void readTextures();
    void writeGroup(Na3DViewFigureGroup& group);
    void readGroups();
    // ---- joints (NaBqtFileIO_Joints.cpp) ----
    // The joint children of a group chunk: kind, frame, values, path, limits, lock, bones,
    // animation curves and move paths.
    void writeJoint(Na3DViewFigureGroup& group);
    // Reads one joint child whose tag was just read into the group; false for another tag.
    bool readJointChild(uint16_t tag, Na3DViewFigureGroup& group, size_t fileGroup);
    void writeBoneData(Na3DViewFigureGroup& group);
    void readBoneData(Na3DViewFigureGroup& group, size_t fileGroup);
    void writeAnimationCurves(Na3DViewFigureGroup& group);
    void readAnimationCurves(Na3DViewFigureGroup& group);
    void writeMovePaths(Na3DViewFigureGroup& group);
    void readMovePaths(size_t fileGroup);
    // After the groups of a section are read: group numbers inside the skin records must name
    // groups of that section.
    void checkSkinGroupNumbers(size_t firstGroup, size_t count);
    // Once every figure exists: the skin records and move paths join their figures.
    void attachSkinning();
    // The numbers the skin records give figures: every figure that writes a record, joints
    // excepted, in list order (0-based).
    void numberFigures(const std::vector<Na3DViewFigureBase*>& figures);
    uint32_t figureNumber(const Na3DViewFigureBase* figure) const;
    void writeParts(const std::vector<Na3DViewFigureBlock*>& parts);
    void readParts();
    void writeUserCoordSystems(const std::vector<Na3DViewUserCoordSystemData*>& systems);
    void readUserCoordSystems();
    void writeEyePositions(const std::vector<Na3DViewEyePosition*>& eyes);
    void readEyePositions();

    // ---- figures (NaBqtFileIO_Figures.cpp) ----
    void writeFigureSection(const std::vector<Na3DViewFigureBase*>& figures);
    void writeFigure(Na3DViewFigureBase* figure);
    void readFigures(std::vector<Na3DViewFigureBase*>& list, std::vector<uint32_t>* partRefs);

public:
    // ---- what records use (NaFigureRecords) ----
    // Numbers of the objects being written (1-based; 0 none).
    uint32_t materialNumber(const Na3DViewMaterial* material) const;
    uint32_t textureNumber(const NaOpenGLTexture* texture) const;
    uint32_t partNumber(const Na3DViewFigureBlock* part) const;
    uint32_t groupNumber(const Na3DViewFigureGroup* group) const;
    // Objects named by numbers read from the file; broken for a number that names nothing.
    Na3DViewMaterial* materialByNumber(uint32_t n) const;
    NaOpenGLTexture* textureByNumber(uint32_t n) const;
    // The same, but 0 stands for a mapping without a texture.
    NaOpenGLTexture* textureOrNone(uint32_t n) const { return n == 0 ? nullptr : textureByNumber(n); }
    // The referenced part, or null when the number names no part (not an error).
    Na3DViewFigureBlock* partByNumber(uint32_t n) const;
    Na3DViewFigureGroup* groupByNumber(uint32_t n) const;

private:
    // Throws code 2 for a failure of `file` (null: the target file is not known), keeping what
    // fileError() and fileMade() report.
    [[noreturn]] void throwFileFailure(const NaSafeFileWriter* file, const wchar_t* message);
    // The writer of the file at `path`, a private copy or not as set.
    std::unique_ptr<NaSafeFileWriter> makeTarget(const std::wstring& path) const;

    // ---- writing state ----
    std::unique_ptr<NaSafeFileWriter> m_targetFile;
    bool m_privateCopy = false;
    int m_fileError = 0;
    bool m_fileMade = false;
    NaFileStamp m_written;
    struct Compressor;
    std::unique_ptr<Compressor> m_compressor;
    std::vector<uint8_t> m_buffer;
    size_t m_bufferPos = 0;
    uint64_t m_streamSize = 0;
    std::deque<uint64_t> m_chunkStack;
    std::unordered_map<const Na3DViewMaterial*, uint32_t> m_materialNumbers;
    std::unordered_map<const NaOpenGLTexture*, uint32_t> m_textureNumbers;
    std::unordered_map<const Na3DViewFigureBlock*, uint32_t> m_partNumbers;
    std::unordered_map<const Na3DViewFigureGroup*, uint32_t> m_groupNumbers;
    std::unordered_map<const Na3DViewFigureBase*, uint32_t> m_figureNumbers;
    // The last material looked up (runs of figures share one).
    mutable const Na3DViewMaterial* m_lastMaterial = nullptr;
    mutable uint32_t m_lastMaterialNumber = 0;

    // ---- reading state ----
    int m_fd = -1;
    uint64_t m_fileSize = 0;
    uint32_t m_blockCapacity = 0;
    uint32_t m_blockCount = 0;
    uint32_t m_blocksRead = 0;
    std::vector<uint64_t> m_blockOffsets;  // of each block's length field
    struct Inflater;
    std::unique_ptr<Inflater> m_inflater;
    std::vector<uint8_t> m_block;
    std::vector<uint8_t> m_compressed;
    size_t m_pos = 0;
    size_t m_len = 0;
    uint64_t m_consumed = 0;
    uint64_t m_expectedTotal = 0;
    uint64_t m_nextProgress = 0;
    NaReadProgress* m_progress = nullptr;
    const std::atomic<bool>* m_cancel = nullptr;
    std::vector<uint64_t> m_ends;
    NaNativeReadTarget* m_target = nullptr;
    // File material k (1-based) is m_materialMap[k - 1]; likewise textures (merged ones point at
    // the document's texture of the same name).
    std::vector<Na3DViewMaterial*> m_materialMap;
    std::vector<NaOpenGLTexture*> m_textureMap;
    std::multimap<std::wstring, Na3DViewMaterial*> m_materialNames;
    bool m_settingsRead = false;
    // Skin data read with the groups, attached once every figure exists (NaBqtFileIO_Joints.cpp).
    struct SkinPoint {
        double position[3] = {0, 0, 0};
        std::vector<uint32_t> groups;  // file group numbers, one per influence
        std::vector<float> weights;
    };
    struct SkinEntry {
        size_t groupsBase = 0;  // the section's first group in the target's list
        size_t group = 0;       // the owning group in the target's list
        uint32_t figure = 0;    // 1-based figure number
        std::vector<std::pair<uint32_t, std::array<double, 12>>> matrices;
        std::vector<SkinPoint> points;
    };
    struct PathEntry {
        size_t group = 0;
        uint32_t figure = 0;
        std::vector<std::pair<std::unique_ptr<Na3DNurbsCurve>, uint32_t>> paths;
    };
    std::vector<SkinEntry> m_skinEntries;
    std::vector<PathEntry> m_pathEntries;
    size_t m_sectionGroupsBase = 0;
    // The figure list's size right after the groups section (its joint figures included).
    size_t m_figureBase = 0;
};

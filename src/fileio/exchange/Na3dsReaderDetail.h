#pragma once

// The 3DS reader's own state, shared by its two source files (Na3dsReader.cpp for the file,
// materials, lights and cameras; Na3dsTriObject.cpp for the triangle objects). Not for use
// elsewhere.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fileio/exchange/Na3dsReader.h"
#include "fileio/exchange/NaLoadMonitor.h"
#include "foundation/Na3DPoint.h"

class Na3DViewFigureBase;
class Na3DViewFigureGroup;
class Na3DViewMaterial;
class NaExchangeAdditions;
class NaOpenGLTexture;
class QIODevice;
struct NaTriangleTexCoords;

namespace Na3ds {

// Codes of the reader's exceptions.
inline constexpr int kForeign = 0;
inline constexpr int kStopped = 1;
inline constexpr int kBroken = 2;

struct Chunk {
    std::uint16_t id = 0;
    std::int64_t start = 0;  // offset of the id
    std::int64_t end = 0;    // start + length
};

// Little-endian reads through a 64 KiB buffer, never past the limit (the end of the innermost
// chunk being read): a read that would is the broken-file error.
class Input {
public:
    Input(QIODevice& device, std::int64_t size);
    std::int64_t size() const { return m_size; }
    std::int64_t pos() const { return m_pos; }
    void seek(std::int64_t pos) { m_pos = pos; }
    std::int64_t limit() const { return m_limit; }
    void setLimit(std::int64_t limit) { m_limit = limit; }

    void read(void* out, std::size_t n);
    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    float f32();
    // Bytes up to a 0 byte or the limit, at most 1023 of them kept, from the legacy code page.
    std::wstring string();
    // The header of the chunk at the present position, when at least 6 bytes are left before
    // `parentEnd`. A length below 6 or an end beyond the parent's is the broken-file error.
    bool nextChunk(Chunk& chunk, std::int64_t parentEnd);

private:
    void fill();

    QIODevice& m_device;
    std::int64_t m_size;
    std::int64_t m_limit;
    std::int64_t m_pos = 0;
    std::vector<char> m_buffer;
    std::int64_t m_bufferStart = 0;
    std::int64_t m_bufferLength = 0;
};

// Narrows the input's limit to a chunk for the lifetime of the guard.
class Window {
public:
    Window(Input& in, std::int64_t end) : m_in(in), m_saved(in.limit()) { in.setLimit(end); }
    ~Window() { m_in.setLimit(m_saved); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

private:
    Input& m_in;
    std::int64_t m_saved;
};

// The textures of a material's five map slots: 0xA200, 0xA204, 0xA210, 0xA220, 0xA230.
using TextureRecord = std::array<NaOpenGLTexture*, 5>;

class Reader {
public:
    Reader(QIODevice& in, std::int64_t fileSize, const QString& imageFolder,
           NaExchangeAdditions& additions, std::vector<Na3DViewFigureBase*>& list,
           NaLoadMonitor& monitor);

    void readFile();
    const std::vector<Na3dsCamera>& cameras() const { return m_cameras; }
    bool unreadableImage() const { return m_unreadableImage; }

private:
    void check();
    void walk(const Chunk& parent, const std::function<void(const Chunk&)>& handle);
    void readEditor(const Chunk& editor);
    void readNamedObject(const Chunk& object);
    void readLight(const Chunk& light);
    void readCamera(const std::wstring& name);
    void readMaterial(const Chunk& material);
    std::uint32_t readColourChunk(const Chunk& parent);
    double readPercentage(const Chunk& parent);
    NaOpenGLTexture* readTextureMap(const Chunk& map);
    QString imagePath(const std::wstring& mapName) const;
    Na3DPoint point();
    void appendFigure(Na3DViewFigureBase* figure);
    const TextureRecord* textureRecord(const std::wstring& materialName) const;

    // Na3dsTriObject.cpp.
    void readTriObject(const Chunk& object);
    void makeMesh(const std::vector<Na3DPoint>& points, const std::vector<int>& a,
                  const std::vector<int>& b, const std::vector<int>& c,
                  Na3DViewMaterial* material,
                  std::vector<std::vector<NaTriangleTexCoords*>>* slotLists,
                  const TextureRecord* record);

    Input m_in;
    QString m_imageFolder;
    NaExchangeAdditions& m_additions;
    std::vector<Na3DViewFigureBase*>& m_list;
    NaLoadMonitor& m_monitor;
    NaByteProgress m_progress;
    Na3DViewMaterial* m_defaultMaterial = nullptr;
    Na3DViewFigureGroup* m_group = nullptr;
    bool m_unreadableImage = false;
    std::map<std::wstring, TextureRecord> m_textureRecords;
    std::vector<Na3dsCamera> m_cameras;
};

}  // namespace Na3ds

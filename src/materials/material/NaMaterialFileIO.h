#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Na3DViewMaterial;
class NaBqmManager;

// Reads and writes a material file (".kvm"): one material with its functional effects, outside
// any document.
//
// Layout (little-endian, uncompressed): the magic 4D 54 1A, then top-level chunks to the end of
// the file. A chunk is a u16 tag, a u32 length of what follows (nested chunks included) and the
// payload. Leaves carry a u16 kind instead of a tag: 1 colour (three bytes red, green, blue),
// 2 string (u32 byte length, UTF-16LE units, no terminator), 3 byte block (u32 length, bytes).
// Tags in writing order: 0x0001 version (u32 1), 0x0005 name, 0x0010 ambient, 0x0020 diffuse,
// 0x0030 specular colour with child 0x0040 shininess, 0x0050 emission colour with child 0x0051
// strength, 0x0060 alpha, 0x0070 reflectivity, 0x0078 reflection colour, 0x0080 refractive index,
// 0x0090 roughness (float32 values), 0x0100 casts shadows (one byte), 0x1000 effects (one 0x1010
// per effect: 0x1011 key string, 0x1012 settings block). Tags a reader does not know are skipped
// by their length. The preview radius and the effects' display names are not stored.
//
// One object serves one write or one read, on one thread.
class NaMaterialFileIO {
public:
    NaMaterialFileIO() = default;

    // Writes the file through a temporary one that replaces the target only when complete.
    // False, and any previous file untouched, when the file cannot be created or written;
    // `failure` (when given) then receives the message for the user.
    bool write(const std::wstring& path, const Na3DViewMaterial& material,
               std::wstring* failure = nullptr);
    // Fills `material` (usually a fresh one with an empty name): 0 on success, 1 when the file
    // cannot be opened, 2 when it is not a valid material file. After a 2 the fields read before
    // the fault keep their new values; the caller treats the material as unusable.
    int read(const std::wstring& path, Na3DViewMaterial& material);

    // The file's bytes for a material, as write() stores them.
    std::vector<uint8_t> encode(const Na3DViewMaterial& material);
    // Reads a material from bytes in memory, with read()'s results (never 1).
    int decode(const std::vector<uint8_t>& bytes, Na3DViewMaterial& material);

private:
    // Writing.
    void writeBody(const Na3DViewMaterial& material);
    void beginChunk(uint16_t tag);
    void endChunk();
    void putU16(uint16_t v);
    void putU32(uint32_t v);
    void putFloat(float v);
    void putByte(uint8_t v);
    void putColorLeaf(uint8_t red, uint8_t green, uint8_t blue);
    void putPackedColorLeaf(uint32_t color);
    void putStringLeaf(const std::wstring& text);
    void putBlobLeaf(const void* bytes, uint32_t length);

    // Reading; each throws through throwBroken when the bytes end early or a leaf is wrong.
    void readBody(Na3DViewMaterial& material);
    bool tryReadU16(uint16_t& v);
    uint16_t readU16();
    uint32_t readU32();
    float readFloat();
    uint8_t readByte();
    uint32_t readColorLeaf();
    std::wstring readStringLeaf(size_t end);
    std::vector<uint8_t> readBlobLeaf(size_t end);
    void readSpecular(Na3DViewMaterial& material, size_t end);
    void readEmission(Na3DViewMaterial& material, size_t end);
    void readEffects(Na3DViewMaterial& material, size_t end);
    void readEffect(Na3DViewMaterial& material, size_t end);
    void skipBytes(size_t n);
    // The end of a chunk whose length was just read, checked against the end of its parent.
    size_t chunkEnd(uint32_t length, size_t parentEnd);
    [[noreturn]] void throwBroken();

    std::vector<uint8_t> m_bytes;
    size_t m_bytesRead = 0;
    std::vector<size_t> m_openChunks;
};

/*
 * Converts one material to and from a byte format of nested chunks, each a 16-bit tag, a 32-bit
 * payload length and the payload, with the low byte first. Writing reserves the length in
 * beginChunk and fills it in at endChunk. Reading moves one position, m_bytesRead, through
 * m_bytes, limits each chunk to its parent and jumps to the chunk's end afterwards, so unknown
 * chunks are passed over. Broken input is thrown from any depth and becomes a return code in
 * decode. Both directions share m_bytes, so one object handles one operation at a time.
 */
#include "materials/material/NaMaterialFileIO.h"

#include <QFile>
#include <QString>
#include <cstring>
#include <memory>

#include "document/Na3DViewMaterial.h"
#include "document/NaBqmManager.h"
#include "foundation/NaException.h"
#include "foundation/NaUtf16.h"
#include "foundation/NaWriteFailureMessage.h"

namespace {

// The reader accepts the top-level tags in any order. kShininess is recognised only inside
// kSpecular, kEmissionStrength inside kEmission, and kEffectKey and kEffectSettings inside
// kEffect.
enum : uint16_t {
    kVersion = 0x0001,
    kName = 0x0005,
    kAmbient = 0x0010,
    kDiffuse = 0x0020,
    kSpecular = 0x0030,
    kShininess = 0x0040,
    kEmission = 0x0050,
    kEmissionStrength = 0x0051,
    kAlpha = 0x0060,
    kReflectivity = 0x0070,
    kReflectionColor = 0x0078,
    kRefractiveIndex = 0x0080,
    kRoughness = 0x0090,
    kCastsShadows = 0x0100,
    kEffects = 0x1000,
    kEffect = 0x1010,
    kEffectKey = 0x1011,
    kEffectSettings = 0x1012,
};

// Leaves are the typed values inside chunks. A colour is three bytes with no length, while strings
// and blobs carry a byte count. The numbers overlap the chunk tags (1 is also kVersion), so only
// the position in the file tells them apart.
enum : uint16_t { kColorLeaf = 1, kStringLeaf = 2, kBlobLeaf = 3 };

constexpr uint8_t kMagic[3] = {0x4D, 0x54, 0x1A};

// Material files hold one material; anything larger is not one.
constexpr qint64 kMaxFileBytes = 256LL << 20;

}  // namespace

// ---- writing ------------------------------------------------------------------------------------

void NaMaterialFileIO::putU16(uint16_t v) {
    m_bytes.push_back(static_cast<uint8_t>(v));
    m_bytes.push_back(static_cast<uint8_t>(v >> 8));
}

void NaMaterialFileIO::putU32(uint32_t v) {
    for (int k = 0; k < 4; ++k) m_bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

void NaMaterialFileIO::putFloat(float v) {
    uint32_t bits;
    // Copying the bits keeps the exact value and avoids reading a float through an integer
    // pointer.
    std::memcpy(&bits, &v, sizeof bits);
    putU32(bits);
}

void NaMaterialFileIO::putByte(uint8_t v) {
    m_bytes.push_back(v);
}

// The position of the still unknown length is put on a stack, which lets chunks nest. Every call
// needs a matching endChunk, innermost first.
void NaMaterialFileIO::beginChunk(uint16_t tag) {
    putU16(tag);
    m_openChunks.push_back(m_bytes.size());
    putU32(0);
}

void NaMaterialFileIO::endChunk() {
    const size_t at = m_openChunks.back();
    m_openChunks.pop_back();
    // The length leaves out the six bytes of tag and length. A shadow flag of 1 is written as 00
    // 01, then 01 00 00 00, then 01.
    const auto length = static_cast<uint32_t>(m_bytes.size() - at - 4);
    for (int k = 0; k < 4; ++k) m_bytes[at + k] = static_cast<uint8_t>(length >> (8 * k));
}

void NaMaterialFileIO::putColorLeaf(uint8_t red, uint8_t green, uint8_t blue) {
    putU16(kColorLeaf);
    putByte(red);
    putByte(green);
    putByte(blue);
}

// Red sits in the lowest byte: 0x000080FF is written as 255, 128, 0.
void NaMaterialFileIO::putPackedColorLeaf(uint32_t color) {
    putColorLeaf(static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                 static_cast<uint8_t>(color >> 16));
}

void NaMaterialFileIO::putStringLeaf(const std::wstring& text) {
    const std::u16string units = naUtf16FromWide(text);
    putU16(kStringLeaf);
    // The count is in bytes and no terminating zero is written: "abc" gives 6.
    putU32(static_cast<uint32_t>(2 * units.size()));
    for (char16_t u : units) putU16(static_cast<uint16_t>(u));
}

// A null pointer must come with length 0, because the length is written before the bytes are
// looked at; writeBody sees to that.
void NaMaterialFileIO::putBlobLeaf(const void* bytes, uint32_t length) {
    putU16(kBlobLeaf);
    putU32(length);
    const auto* p = static_cast<const uint8_t*>(bytes);
    if (p && length) m_bytes.insert(m_bytes.end(), p, p + length);
}

void NaMaterialFileIO::writeBody(const Na3DViewMaterial& m) {
    beginChunk(kVersion);
    putU32(1);
    endChunk();
    beginChunk(kName);
    putStringLeaf(m.m_name);
    endChunk();
    beginChunk(kAmbient);
    putPackedColorLeaf(m.m_ambientColor);
    endChunk();
    beginChunk(kDiffuse);
    putPackedColorLeaf(m.m_diffuseColor);
    endChunk();
    beginChunk(kSpecular);
    putPackedColorLeaf(m.m_specularColor);
    // The shininess chunk lies inside the specular chunk, after its colour leaf, so the outer
    // length covers both.
    beginChunk(kShininess);
    putFloat(m.m_shininess);
    endChunk();
    endChunk();
    beginChunk(kEmission);
    putPackedColorLeaf(m.m_emissionColor);
    beginChunk(kEmissionStrength);
    putFloat(static_cast<float>(m.m_emissionStrength));
    endChunk();
    endChunk();
    beginChunk(kAlpha);
    putFloat(m.m_opacity);
    endChunk();
    beginChunk(kReflectivity);
    putFloat(static_cast<float>(m.m_reflectivity));
    endChunk();
    beginChunk(kReflectionColor);
    putPackedColorLeaf(m.m_reflectionColor);
    endChunk();
    beginChunk(kRefractiveIndex);
    putFloat(static_cast<float>(m.m_refractiveIndex));
    endChunk();
    beginChunk(kRoughness);
    putFloat(static_cast<float>(m.m_roughness));
    endChunk();
    beginChunk(kCastsShadows);
    putByte(m.m_castsShadows ? 1 : 0);
    endChunk();
    beginChunk(kEffects);
    for (int i = 0; i < m.getFunctionalMaterialCount(); ++i) {
        const NaBqmManager* e = m.getFunctionalMaterial(static_cast<unsigned>(i));
        beginChunk(kEffect);
        // The key has to precede the settings, as readEffect rejects settings that no key came
        // before.
        beginChunk(kEffectKey);
        putStringLeaf(e->key());
        endChunk();
        beginChunk(kEffectSettings);
        void* settings = nullptr;
        int32_t size = 0;
        e->getSettings(settings, size);
        // An effect without settings still gets a blob leaf, with length 0.
        putBlobLeaf(settings, size > 0 && settings ? static_cast<uint32_t>(size) : 0u);
        endChunk();
        endChunk();
    }
    endChunk();
}

std::vector<uint8_t> NaMaterialFileIO::encode(const Na3DViewMaterial& material) {
    // Starting from empty buffers lets the same object encode again after an earlier encode or
    // decode.
    m_bytes.clear();
    m_openChunks.clear();
    m_bytes.insert(m_bytes.end(), kMagic, kMagic + 3);
    writeBody(material);
    return m_bytes;
}

bool NaMaterialFileIO::write(const std::wstring& path, const Na3DViewMaterial& material,
                             std::wstring* failure) {
    return naWriteWholeFile(path, encode(material), failure);
}

// ---- reading ------------------------------------------------------------------------------------

void NaMaterialFileIO::throwBroken() {
    throw NaException<int>(L"", 2);
}

// Reports the end of the data instead of throwing, which is how the chunk loops stop; a single
// leftover byte at the end of the file is therefore ignored. The subtraction cannot wrap because
// m_bytesRead never passes the size.
bool NaMaterialFileIO::tryReadU16(uint16_t& v) {
    if (m_bytes.size() - m_bytesRead < 2) return false;
    v = static_cast<uint16_t>(m_bytes[m_bytesRead] | (m_bytes[m_bytesRead + 1] << 8));
    m_bytesRead += 2;
    return true;
}

uint16_t NaMaterialFileIO::readU16() {
    uint16_t v;
    if (!tryReadU16(v)) throwBroken();
    return v;
}

uint32_t NaMaterialFileIO::readU32() {
    if (m_bytes.size() - m_bytesRead < 4) throwBroken();
    uint32_t v = 0;
    // The cast comes before the shift, since a byte promoted to int could overflow when moved up
    // by 24 bits.
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(m_bytes[m_bytesRead + k]) << (8 * k);
    m_bytesRead += 4;
    return v;
}

float NaMaterialFileIO::readFloat() {
    const uint32_t bits = readU32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

uint8_t NaMaterialFileIO::readByte() {
    if (m_bytesRead >= m_bytes.size()) throwBroken();
    return m_bytes[m_bytesRead++];
}

void NaMaterialFileIO::skipBytes(size_t n) {
    if (m_bytes.size() - m_bytesRead < n) throwBroken();
    m_bytesRead += n;
}

// To be called right after the length is read, when m_bytesRead stands at the payload. At position
// 9 with a parent ending at 20, a length of 5 gives 14, while 12 throws because only 11 bytes
// remain. Comparing with the remainder avoids an overflowing sum, and the first test catches a tag
// or length that itself crossed the parent's end.
size_t NaMaterialFileIO::chunkEnd(uint32_t length, size_t parentEnd) {
    // A chunk never reaches beyond its parent (or the end of the file).
    if (m_bytesRead > parentEnd || length > parentEnd - m_bytesRead) throwBroken();
    return m_bytesRead + length;
}

uint32_t NaMaterialFileIO::readColorLeaf() {
    if (readU16() != kColorLeaf) throwBroken();
    // Separate statements fix the order of the reads; inside one expression joined by | the order
    // would be unspecified.
    const uint32_t r = readByte();
    const uint32_t g = readByte();
    const uint32_t b = readByte();
    return r | (g << 8) | (b << 16);
}

std::wstring NaMaterialFileIO::readStringLeaf(size_t end) {
    if (readU16() != kStringLeaf) throwBroken();
    const uint32_t length = readU32();
    // The byte length is bounded by the chunk that holds the leaf.
    if (m_bytesRead > end || length > end - m_bytesRead) throwBroken();
    std::u16string units;
    units.reserve(length / 2);
    // The check above keeps these direct accesses inside the buffer. With an odd length the last
    // byte is dropped but still consumed: 5 bytes give two units.
    for (uint32_t i = 0; i + 1 < length; i += 2)
        units.push_back(
            static_cast<char16_t>(m_bytes[m_bytesRead + i] | (m_bytes[m_bytesRead + i + 1] << 8)));
    m_bytesRead += length;
    // The text ends at its first zero unit.
    const size_t zero = units.find(u'\0');
    if (zero != std::u16string::npos) units.resize(zero);
    return naWideFromUtf16(units);
}

std::vector<uint8_t> NaMaterialFileIO::readBlobLeaf(size_t end) {
    if (readU16() != kBlobLeaf) throwBroken();
    const uint32_t length = readU32();
    // The upper limit is there because setSettings receives the size as an int32_t.
    if (m_bytesRead > end || length > end - m_bytesRead || length > INT32_MAX) throwBroken();
    std::vector<uint8_t> bytes(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_bytesRead),
                               m_bytes.begin() + static_cast<std::ptrdiff_t>(m_bytesRead + length));
    m_bytesRead += length;
    return bytes;
}

void NaMaterialFileIO::readSpecular(Na3DViewMaterial& m, size_t end) {
    uint16_t tag;
    while (m_bytesRead < end && tryReadU16(tag)) {
        // The colour leaf must be recognised before chunkEnd is reached: it has no length field,
        // and its colour bytes would be taken for one.
        if (tag == kColorLeaf) {
            const uint32_t r = readByte(), g = readByte(), b = readByte();
            m.m_specularColor = r | (g << 8) | (b << 16);
            continue;
        }
        const size_t childEnd = chunkEnd(readU32(), end);
        if (tag == kShininess) m.m_shininess = readFloat();
        // A shininess chunk shorter than four bytes lets readFloat run into what follows, which is
        // caught here. The jump below skips unknown children and surplus bytes.
        if (m_bytesRead > childEnd) throwBroken();
        m_bytesRead = childEnd;
    }
}

// Works as readSpecular does, with the emission strength as the one child chunk it understands.
void NaMaterialFileIO::readEmission(Na3DViewMaterial& m, size_t end) {
    uint16_t tag;
    while (m_bytesRead < end && tryReadU16(tag)) {
        if (tag == kColorLeaf) {
            const uint32_t r = readByte(), g = readByte(), b = readByte();
            m.m_emissionColor = r | (g << 8) | (b << 16);
            continue;
        }
        const size_t childEnd = chunkEnd(readU32(), end);
        if (tag == kEmissionStrength) m.m_emissionStrength = readFloat();
        if (m_bytesRead > childEnd) throwBroken();
        m_bytesRead = childEnd;
    }
}

// Each key starts a new effect and settings go to the latest one, so a chunk may hold several. The
// effects stay in local unique_ptrs until the chunk has been read to its end; if it proves broken
// they are destroyed and none of them reaches the material.
void NaMaterialFileIO::readEffect(Na3DViewMaterial& m, size_t end) {
    std::vector<std::unique_ptr<NaBqmManager>> list;
    std::unique_ptr<NaBqmManager> current;
    uint16_t tag;
    while (m_bytesRead < end && tryReadU16(tag)) {
        const size_t childEnd = chunkEnd(readU32(), end);
        if (tag == kEffectKey) {
            if (current) list.push_back(std::move(current));
            current = std::make_unique<NaBqmManager>();
            // An effect whose plug-in is not loaded stays unbound but keeps key and settings.
            current->attachByKey(readStringLeaf(childEnd));
        } else if (tag == kEffectSettings) {
            std::vector<uint8_t> bytes = readBlobLeaf(childEnd);
            if (!current) throwBroken();
            // The settings are passed in a buffer from naCopyPluginBuffer because the local vector
            // is gone at the end of this block.
            current->setSettings(
                naCopyPluginBuffer(bytes.data(), static_cast<int32_t>(bytes.size())),
                static_cast<int32_t>(bytes.size()));
        }
        if (m_bytesRead > childEnd) throwBroken();
        m_bytesRead = childEnd;
    }
    if (current) list.push_back(std::move(current));
    // release gives up ownership, so from here on the effect is no longer freed by this list.
    for (auto& e : list) m.addFunctionalMaterial(e.release());
}

void NaMaterialFileIO::readEffects(Na3DViewMaterial& m, size_t end) {
    uint16_t tag;
    while (m_bytesRead < end && tryReadU16(tag)) {
        const size_t childEnd = chunkEnd(readU32(), end);
        if (tag == kEffect) readEffect(m, childEnd);
        // No overrun test is needed before this jump: readEffect either throws or stops at or
        // before the end it was given.
        m_bytesRead = childEnd;
    }
}

void NaMaterialFileIO::readBody(Na3DViewMaterial& m) {
    const size_t fileEnd = m_bytes.size();
    uint16_t tag;
    while (tryReadU16(tag)) {
        const size_t end = chunkEnd(readU32(), fileEnd);
        switch (tag) {
            // The number is consumed but not compared, so it does not decide whether the file is
            // accepted.
            case kVersion:
                (void)readU32();
                break;
            case kName:
                m.m_name = readStringLeaf(end);
                break;
            case kAmbient:
                m.m_ambientColor = readColorLeaf();
                break;
            case kDiffuse:
                m.m_diffuseColor = readColorLeaf();
                break;
            case kReflectionColor:
                m.m_reflectionColor = readColorLeaf();
                break;
            case kSpecular:
                readSpecular(m, end);
                break;
            case kEmission:
                readEmission(m, end);
                break;
            case kAlpha:
                m.m_opacity = readFloat();
                break;
            case kReflectivity:
                m.m_reflectivity = readFloat();
                break;
            case kRefractiveIndex:
                m.m_refractiveIndex = readFloat();
                break;
            case kRoughness:
                m.setRoughness(readFloat());
                break;
            case kCastsShadows:
                // Only the value 1 turns shadows on; any other byte reads as off.
                m.m_castsShadows = readByte() == 1;
                break;
            case kEffects:
                readEffects(m, end);
                break;
            // Unknown tags are not an error; the assignment after the switch moves past their
            // payload.
            default:
                break;
        }
        // A value that ran past its chunk means the lengths do not describe the file.
        if (m_bytesRead > end) throwBroken();
        m_bytesRead = end;
    }
}

// Returns 0 on success and 2 for damaged data. Values go straight into the material as they are
// read, so fields whose chunk is absent keep their value, and a failure late in the data leaves
// the earlier fields already changed.
int NaMaterialFileIO::decode(const std::vector<uint8_t>& bytes, Na3DViewMaterial& material) {
    m_bytes = bytes;
    m_bytesRead = 0;
    try {
        if (m_bytes.size() < 3 || std::memcmp(m_bytes.data(), kMagic, 3) != 0) throwBroken();
        m_bytesRead = 3;
        readBody(material);
    } catch (const NaException<int>& e) {
        // 2 stands unless getCode replaces it with the code that was thrown.
        int code = 2;
        e.getCode(code);
        return code;
    }
    return 0;
}

// Returns 1 when the file cannot be opened, 2 when it is too large or cannot be read whole, and
// otherwise the result of decode.
int NaMaterialFileIO::read(const std::wstring& path, Na3DViewMaterial& material) {
    QFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    // Tested before readAll, so an oversized file is never loaded into memory; exactly 256 MiB is
    // still accepted.
    if (file.size() > kMaxFileBytes) return 2;
    const QByteArray data = file.readAll();
    if (data.size() != file.size()) return 2;
    return decode(std::vector<uint8_t>(data.begin(), data.end()), material);
}

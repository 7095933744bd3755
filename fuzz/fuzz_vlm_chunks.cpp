// Feeds arbitrary bytes to the native document reader as the inflated chunk stream, wrapped in a
// sound container (header and one zlib block), so that every input reaches the chunk readers
// rather than failing a block's checksum. Each input is opened as the document and merged into
// it: the reader must refuse what does not fit with its message, never read past a chunk, size
// an allocation by a number the chunk cannot back, build a metaball surface without bound, or
// crash. Seeds (fuzz/corpus/vlm_chunks/) are chunk streams of rich documents; use it with
// fuzz/vlm_chunks.dict (chunk tags, sizes and extreme floats).
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"

namespace {

void putLE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The input as a zlib stream of stored blocks: the reader inflates it as any other, and the
// harness spends nothing on deflate's state and search for each input.
void storedZlib(std::vector<uint8_t>& out, const uint8_t* data, size_t size) {
    out.push_back(0x78);
    out.push_back(0x01);
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(size - at, 0xFFFF);
        out.push_back(at + n == size ? 1 : 0);
        out.push_back(static_cast<uint8_t>(n));
        out.push_back(static_cast<uint8_t>(n >> 8));
        out.push_back(static_cast<uint8_t>(~n));
        out.push_back(static_cast<uint8_t>(~n >> 8));
        out.insert(out.end(), data + at, data + at + n);
        at += n;
    } while (at < size);
    const uint32_t sum = static_cast<uint32_t>(adler32(adler32(0, nullptr, 0), data, static_cast<uInt>(size)));
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(sum >> (8 * i)));
}

// "vlm", version 1, an ignored u32, the block size, then the one block: its compressed length
// and the zlib stream. The block size is the stream's own length, so the block is exactly full.
void container(std::vector<uint8_t>& out, const uint8_t* data, size_t size) {
    std::vector<uint8_t> packed;
    packed.reserve(size + size / 0xFFFF * 5 + 11);
    storedZlib(packed, data, size);
    out = {'v', 'l', 'm', 1};
    putLE32(out, 0x12345678);
    putLE32(out, static_cast<uint32_t>(size == 0 ? 1 : size));
    putLE32(out, static_cast<uint32_t>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader accepts blocks of at most 64 MB; larger inputs say nothing new.
    if (size > (1u << 20)) return 0;
    static const NaFuzzScratchFile scratch("fuzz-vlm-chunks");
    const std::string& path = scratch.path;
    std::vector<uint8_t> file;
    container(file, data, size);
    if (!naFuzzWriteFile(path, file.data(), file.size())) return 0;
    naFuzzOpenAndInsert(path);
    return 0;
}

// Feeds arbitrary bytes to the native document reader as the inflated chunk stream, wrapped in a
// sound container (header and one zlib block), so that every input reaches the chunk readers
// rather than failing a block's checksum. Each input is opened as the document and merged into
// it: the reader must refuse what does not fit with its message, never read past a chunk, size
// an allocation by a number the chunk cannot back, build a metaball surface without bound, or
// crash. Seeds (fuzz/corpus/vlm_chunks/) are chunk streams of rich documents; use it with
// fuzz/vlm_chunks.dict (chunk tags, sizes and extreme floats).
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"

namespace {

void putLE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// "vlm", version 1, an ignored u32, the block size, then the one block: its compressed length
// and the zlib stream. The block size is the stream's own length, so the block is exactly full.
bool container(std::vector<uint8_t>& out, const uint8_t* data, size_t size) {
    uLongf length = compressBound(static_cast<uLong>(size));
    std::vector<uint8_t> packed(length);
    if (compress2(packed.data(), &length, data, static_cast<uLong>(size), 1) != Z_OK) return false;
    out = {'v', 'l', 'm', 1};
    putLE32(out, 0x12345678);
    putLE32(out, static_cast<uint32_t>(size == 0 ? 1 : size));
    putLE32(out, static_cast<uint32_t>(length));
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<long>(length));
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader accepts blocks of at most 64 MB; larger inputs say nothing new.
    if (size > (1u << 20)) return 0;
    static const std::string path = naFuzzScratchFile("fuzz-vlm-chunks");
    std::vector<uint8_t> file;
    if (!container(file, data, size)) return 0;
    if (!naFuzzWriteFile(path, file.data(), file.size())) return 0;
    static CTalvixDoc* doc = new CTalvixDoc();
    naFuzzOpenAndInsert(doc, path);
    return 0;
}

// Feeds arbitrary bytes to the native document reader as the inflated chunk stream, wrapped in a
// sound container (header and one zlib block), so that every input reaches the chunk readers
// rather than failing a block's checksum. Each input is opened as the document and merged into
// it: the reader must refuse what does not fit with its message, never read past a chunk, size
// an allocation by a number the chunk cannot back, build a metaball surface without bound, or
// crash. Seeds (fuzz/corpus/vlm_chunks/) are chunk streams of rich documents; use it with
// fuzz/vlm_chunks.dict (chunk tags, sizes and extreme floats).
#include <unistd.h>
#include <zlib.h>

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "document/CTalvixDoc.h"
#include "fileio/native/NaNativeDocumentIO.h"
#include "fileio/native/NaNativeReadTarget.h"
#include "fileio/native/NaNativeSettings.h"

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

// The font library keeps its matcher's caches until the process ends and LeakSanitizer reports
// them at exit: not ours, and it would fail every long run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

// Text records measure their text with the platform's fonts, which need an application object.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader accepts blocks of at most 64 MB; larger inputs say nothing new.
    if (size > (1u << 20)) return 0;
    static const std::string path = [] {
        char name[] = "/tmp/fuzz-vlm-chunks-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        return std::string(name);
    }();
    std::vector<uint8_t> file;
    if (!container(file, data, size)) return 0;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    const std::wstring wpath(path.begin(), path.end());

    static CTalvixDoc* doc = new CTalvixDoc();
    {
        NaNativeReadTarget target;
        naPrepareOpen(*doc, target, NaNativeSettings());
        if (naReadNativeFile(wpath, target).ok() && !naCommitOpen(*doc, target))
            doc->ClearContents();
    }
    {
        NaNativeReadTarget target;
        naPrepareInsert(*doc, target);
        if (naReadNativeFile(wpath, target).ok()) naCommitInsert(*doc, target);
    }
    // Keep the document small between inputs.
    if (doc->m_figures.size() > 1000) {
        delete doc;
        doc = new CTalvixDoc();
    }
    return 0;
}

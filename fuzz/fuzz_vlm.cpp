// Feeds arbitrary bytes to the native document reader, as a file opened as the document and as a
// file merged into one: it must refuse what does not fit with its message, never read past what
// it holds, allocate by a size the file cannot back, or crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const NaFuzzScratchFile scratch("fuzz-vlm");
    const std::string& path = scratch.path;
    if (!naFuzzWriteFile(path, data, size)) return 0;
    naFuzzOpenAndInsert(path);
    return 0;
}

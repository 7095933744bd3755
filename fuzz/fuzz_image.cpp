// Feeds arbitrary bytes to every image reader through readImageFile: the first byte picks the
// file name's extension, the rest is the file. A reader must refuse what it cannot read with its
// message, never crash, read outside its data or allocate what the file merely claims.
#include <unistd.h>

#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/NaBmp.h"
#include "foundation/NaException.h"
#include "foundation/NaImageFile.h"

namespace {

// One file per process, rewritten for each input (in memory when /dev/shm exists).
const std::string& scratchBase() {
    static const std::string base = [] {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(dir) + "/velmora_fuzz_image_" + std::to_string(getpid());
    }();
    return base;
}

}  // namespace

// The decoders' complaints about broken input would only slow the run down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const extensions[] = {".bmp", ".png", ".jpg", ".gif", ".tif"};
    const std::string path = scratchBase() + extensions[data[0] % 5];
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    NaBmp bmp;
    try {
        readImageFile(bmp, std::wstring(path.begin(), path.end()));
        if (!bmp.pixels || bmp.width == 0 || bmp.height == 0) __builtin_trap();
    } catch (const NaException<int>&) {
    }
    std::remove(path.c_str());
    return 0;
}

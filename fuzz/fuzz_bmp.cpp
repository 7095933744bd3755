// Feeds arbitrary bytes to the BMP decoder: it must refuse what does not fit, never read past the
// buffer or crash.
#include <cstddef>
#include <cstdint>

#include "foundation/NaBmp.h"
#include "foundation/NaException.h"
#include "foundation/NaImageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NaBmp bmp;
    try {
        decodeBmp(bmp, data, size);
    } catch (const NaException<int>&) {
    }
    return 0;
}

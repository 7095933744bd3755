/*
 * Collects the raw bytes of a line first and converts them in one go, so that a double-byte
 * character is never decoded in halves by the loop. An empty line still returns its line end's
 * bytes, which tells it from the 0 of end of file.
 */
#include "foundation/NaTextLineReader.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

bool isCp932Lead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace

size_t readTextLineW(wchar_t* buffer, size_t capacity, FILE* stream) {
    // This return leaves buffer untouched, while end of file writes an empty string into it.
    if (!buffer || capacity < 2 || !stream) return 0;
    std::vector<char> line;
    size_t taken = 0;
    bool ended = false;
    while (line.size() < capacity - 1) {
        const int c = std::fgetc(stream);
        if (c == EOF) {
            ended = true;
            break;
        }
        ++taken;
        if (c == '\n') {
            ended = true;
            break;
        }
        if (c == '\r') {
            const int next = std::fgetc(stream);
            if (next == '\n')
                ++taken;
            else if (next != EOF)
                std::ungetc(next, stream);
            ended = true;
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    if (!ended && std::string(naLegacyCodePage()) == "CP932") {
        // Cut at the capacity: a lead byte whose second byte did not fit goes back to the stream.
        size_t i = 0;
        while (i < line.size()) i += isCp932Lead(static_cast<unsigned char>(line[i])) ? 2 : 1;
        if (i > line.size() && line.size() > 1) {
            std::ungetc(static_cast<unsigned char>(line.back()), stream);
            line.pop_back();
            --taken;
        }
    }
    const std::wstring wide = naLegacyToWide(line.data(), line.size());
    const size_t n = std::min(wide.size(), capacity - 1);
    for (size_t k = 0; k < n; ++k) buffer[k] = wide[k];
    buffer[n] = 0;
    return taken;
}

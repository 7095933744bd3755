#include "foundation/NaTextLineReader.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

std::string& codePage() {
    static std::string name = "CP932";
    return name;
}

bool isCp932Lead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Converts the bytes; an invalid or incomplete sequence becomes U+FFFD and the conversion goes
// on after its first byte.
std::wstring toWide(const std::vector<char>& bytes) {
    std::wstring out;
    if (bytes.empty()) return out;
    iconv_t cd = iconv_open("WCHAR_T", codePage().c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (char c : bytes) out.push_back(static_cast<unsigned char>(c));
        return out;
    }
    std::vector<wchar_t> chunk(bytes.size() + 1);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(chunk.data());
        size_t outLeft = chunk.size() * sizeof(wchar_t);
        const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const size_t produced = (chunk.size() * sizeof(wchar_t) - outLeft) / sizeof(wchar_t);
        out.append(chunk.data(), produced);
        if (r != static_cast<size_t>(-1)) break;
        if (errno == EILSEQ || errno == EINVAL) {
            out.push_back(L'\xFFFD');
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else {
            break;
        }
    }
    iconv_close(cd);
    return out;
}

// One character at a time, so that a character the code page lacks costs only itself.
std::string toLegacy(const std::wstring& text) {
    std::string out;
    if (text.empty()) return out;
    iconv_t cd = iconv_open(codePage().c_str(), "WCHAR_T");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        return out;
    }
    for (wchar_t c : text) {
        wchar_t one = c;
        char* in = reinterpret_cast<char*>(&one);
        size_t inLeft = sizeof(wchar_t);
        char bytes[16];
        char* outPtr = bytes;
        size_t outLeft = sizeof(bytes);
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            out.push_back('?');
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else {
            out.append(bytes, static_cast<size_t>(outPtr - bytes));
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::wstring naLegacyToWide(const std::string& bytes) {
    return toWide(std::vector<char>(bytes.begin(), bytes.end()));
}

std::string naWideToLegacy(const std::wstring& text) {
    return toLegacy(text);
}

void naSetLegacyCodePage(const char* name) {
    codePage() = name ? name : "CP932";
}

size_t readTextLineW(wchar_t* buffer, size_t capacity, FILE* stream) {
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
    if (!ended && codePage() == "CP932") {
        // Cut at the capacity: a lead byte whose second byte did not fit goes back to the stream.
        size_t i = 0;
        while (i < line.size()) i += isCp932Lead(static_cast<unsigned char>(line[i])) ? 2 : 1;
        if (i > line.size() && line.size() > 1) {
            std::ungetc(static_cast<unsigned char>(line.back()), stream);
            line.pop_back();
            --taken;
        }
    }
    const std::wstring wide = toWide(line);
    const size_t n = std::min(wide.size(), capacity - 1);
    for (size_t k = 0; k < n; ++k) buffer[k] = wide[k];
    buffer[n] = 0;
    return taken;
}

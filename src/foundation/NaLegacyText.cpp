#include "foundation/NaLegacyText.h"

#include <iconv.h>
#include <strings.h>

#include <cerrno>
#include <mutex>
#include <vector>

namespace {

std::mutex& codePageMutex() {
    static std::mutex m;
    return m;
}

// The reference leads to the shared string itself, so codePageMutex must be held while it is used.
std::string& codePage() {
    static std::string name = "CP932";
    return name;
}

std::string currentCodePage() {
    std::lock_guard lock(codePageMutex());
    return codePage();
}

// True for count 0, so empty input never reaches iconv. The cast matters where char is signed:
// bytes from 0x80 up would compare as negative.
bool allAscii(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
    return true;
}

std::wstring asciiToWide(const char* bytes, std::size_t count) {
    std::wstring out(count, L'\0');
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(bytes[i]);
    return out;
}

bool legacyNameIsUtf8(const char* codePage) {
    return strcasecmp(codePage, "UTF-8") == 0 || strcasecmp(codePage, "UTF8") == 0;
}

// iconv's UTF-8 also takes the sequences of the old, longer form that stand for numbers beyond
// U+10FFFF, which are no characters: their first byte (F4 before 90 or above, or F5 to FF)
// begins no character here.
bool legacyBeginsBeyondUnicode(const char* at, const char* end) {
    const auto byte = [](const char* p) { return static_cast<unsigned char>(*p); };
    return byte(at) >= 0xF5 || (byte(at) == 0xF4 && at + 1 < end && byte(at + 1) >= 0x90);
}

}  // namespace

// Null or an empty name brings the default back. The name is not checked here; an unknown one
// shows only when iconv_open fails in a conversion.
void naSetLegacyCodePage(const char* name) {
    std::lock_guard lock(codePageMutex());
    codePage() = name && *name ? name : "CP932";
}

const char* naLegacyCodePage() {
    std::lock_guard lock(codePageMutex());
    return codePage().c_str();
}

std::wstring naLegacyToWide(const char* bytes, std::size_t count) {
    if (allAscii(bytes, count)) return asciiToWide(bytes, count);
    return naBytesToWide(bytes, count, currentCodePage().c_str());
}

std::wstring naBytesToWide(const char* bytes, std::size_t count, const char* codePage) {
    // Holds whatever codePage says: byte 5C stays a backslash.
    if (allAscii(bytes, count)) return asciiToWide(bytes, count);
    std::wstring out;
    iconv_t cd = iconv_open("WCHAR_T", codePage);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // Without a converter each byte becomes the character of the same number, E9 giving
        // U+00E9.
        for (std::size_t i = 0; i < count; ++i) out.push_back(static_cast<unsigned char>(bytes[i]));
        return out;
    }
    std::vector<wchar_t> chunk(count + 1);
    // Converts with `from` (null: hands out what the converter still holds) and appends.
    auto convert = [&](char** from, std::size_t* fromLeft) {
        char* outPtr = reinterpret_cast<char*>(chunk.data());
        std::size_t outLeft = chunk.size() * sizeof(wchar_t);
        const std::size_t r = iconv(cd, from, fromLeft, &outPtr, &outLeft);
        out.append(chunk.data(), (chunk.size() * sizeof(wchar_t) - outLeft) / sizeof(wchar_t));
        return r;
    };
    // The bytes from `first` up to `last`, each that begins no character replaced.
    auto convertRun = [&](const char* first, const char* last) {
        char* in = const_cast<char*>(first);
        std::size_t inLeft = static_cast<std::size_t>(last - first);
        while (inLeft > 0) {
            // Success means the whole run was consumed. On failure the characters before the bad
            // byte are already in out, and `in` stands at that byte.
            if (convert(&in, &inLeft) != static_cast<std::size_t>(-1)) break;
            if (errno == EILSEQ || errno == EINVAL) {
                // Code pages whose characters combine with the next (CP1255, CP1258) hold the
                // last one back: it comes before the replacement, not lost with the converter's
                // state.
                convert(nullptr, nullptr);
                out.push_back(L'\xFFFD');
                // Only one byte is skipped, so a good character right after it survives. In CP932
                // the bytes 41 81 give "A", then U+FFFD for the lead byte that lacks its second
                // half.
                ++in;
                --inLeft;
            } else if (errno != E2BIG) {
                // E2BIG just goes round again, as convert starts each call with an empty chunk;
                // any other error gives up the rest of the run.
                break;
            }
        }
    };
    const char* end = bytes + count;
    const char* from = bytes;
    // Such bytes are cut out before iconv sees them. F4 90 80 80 gives one U+FFFD here and three
    // more from convertRun, since the bytes left begin no character either.
    if (legacyNameIsUtf8(codePage)) {
        for (const char* at = bytes; at < end; ++at)
            if (legacyBeginsBeyondUnicode(at, end)) {
                convertRun(from, at);
                out.push_back(L'\xFFFD');
                from = at + 1;
            }
    }
    convertRun(from, end);
    // A character still held back at the end of the text would be lost without this call.
    convert(nullptr, nullptr);
    iconv_close(cd);
    return out;
}

std::string naWideToLegacy(const std::wstring& text) {
    std::string out;
    bool ascii = true;
    for (wchar_t c : text)
        if (static_cast<unsigned long>(c) >= 0x80) ascii = false;
    if (ascii) {
        out.reserve(text.size());
        for (wchar_t c : text) out.push_back(static_cast<char>(c));
        return out;
    }
    iconv_t cd = iconv_open(currentCodePage().c_str(), "WCHAR_T");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (wchar_t c : text) out.push_back(static_cast<unsigned long>(c) < 0x80 ? char(c) : '?');
        return out;
    }
    // One character at a time, so that a character the code page lacks becomes "?" alone.
    char buf[16];
    for (wchar_t c : text) {
        char* in = reinterpret_cast<char*>(&c);
        std::size_t inLeft = sizeof(wchar_t);
        char* outPtr = buf;
        std::size_t outLeft = sizeof buf;
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            // Returns the converter to its initial state, so that the failure does not affect the
            // next character.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            out.push_back('?');
            continue;
        }
        out.append(buf, static_cast<std::size_t>(outPtr - buf));
    }
    iconv_close(cd);
    return out;
}

std::string naWideToLegacy(const std::wstring& text,
                           const std::function<std::string(wchar_t)>& standIn) {
    std::string out;
    out.reserve(text.size());
    iconv_t to = reinterpret_cast<iconv_t>(-1), back = reinterpret_cast<iconv_t>(-1);
    bool opened = false;
    char bytes[16];
    wchar_t again[4];
    for (wchar_t c : text) {
        if (static_cast<unsigned long>(c) < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Opened at the first character outside ASCII and tried only once; if either fails, every
        // such character goes to standIn. Both use one copy of the name, so a change in between
        // cannot pair different code pages.
        if (!opened) {
            const std::string page = currentCodePage();
            to = iconv_open(page.c_str(), "WCHAR_T");
            back = iconv_open("WCHAR_T", page.c_str());
            opened = true;
        }
        // The character's bytes count only when they read back as the same one character.
        bool exact = false;
        char* in = reinterpret_cast<char*>(&c);
        std::size_t inLeft = sizeof(wchar_t);
        char* outPtr = bytes;
        std::size_t outLeft = sizeof bytes;
        if (to != reinterpret_cast<iconv_t>(-1) && back != reinterpret_cast<iconv_t>(-1)) {
            if (iconv(to, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
                outPtr != bytes) {
                char* readFrom = bytes;
                std::size_t readLeft = static_cast<std::size_t>(outPtr - bytes);
                char* againPtr = reinterpret_cast<char*>(again);
                std::size_t againLeft = sizeof again;
                // All bytes must be used and exactly one wchar_t written, leaving 12 of 16 bytes
                // where wchar_t has four. A code page that writes U+00A5 as 5C and reads 5C as a
                // backslash fails the last test, so standIn decides.
                exact = iconv(back, &readFrom, &readLeft, &againPtr, &againLeft) !=
                            static_cast<std::size_t>(-1) &&
                        readLeft == 0 && againLeft == sizeof again - sizeof(wchar_t) &&
                        again[0] == c;
            }
            iconv(to, nullptr, nullptr, nullptr, nullptr);
            iconv(back, nullptr, nullptr, nullptr, nullptr);
        }
        if (exact)
            out.append(bytes, static_cast<std::size_t>(outPtr - bytes));
        else
            out += standIn(c);
    }
    if (to != reinterpret_cast<iconv_t>(-1)) iconv_close(to);
    if (back != reinterpret_cast<iconv_t>(-1)) iconv_close(back);
    return out;
}

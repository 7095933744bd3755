#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Text of the 8-bit exchange files (DXF, CSV, IGES, 3DS names) in the legacy code page: CP932,
// the Japanese code page, unless naSetLegacyCodePage chose another. Readers and writers convert
// through these two functions so that what one writes the other reads back.
//
// Bytes below 0x80 are ASCII in every code page the program supports and are converted without
// asking iconv, so that the common all-ASCII line costs no conversion.

// The bytes as wide text; a byte sequence that is no character of the code page becomes U+FFFD
// and the conversion goes on after its first byte. In UTF-8 that includes the sequences of
// numbers beyond U+10FFFF (F4 90 80 80 and up, and the old 5- and 6-byte forms).
std::wstring naLegacyToWide(const char* bytes, std::size_t count);
inline std::wstring naLegacyToWide(const std::string& bytes) {
    return naLegacyToWide(bytes.data(), bytes.size());
}

// The same for bytes in the named code page (an iconv name such as "CP1252" or "UTF-8"), for a
// file that declares its own. A name iconv does not know gives each byte as the character of
// that number.
std::wstring naBytesToWide(const char* bytes, std::size_t count, const char* codePage);

// The wide text in the code page; a character the code page lacks becomes "?".
std::string naWideToLegacy(const std::wstring& text);

// The same, where every character the code page cannot give back as itself is written as the
// bytes `standIn` gives for it: one the code page lacks, one it writes as the bytes of another
// (CP932 writes the yen sign as the backslash's byte) and what is no character (a lone UTF-16
// half, a number beyond U+10FFFF). Costs two conversions a character beyond ASCII.
std::string naWideToLegacy(const std::wstring& text,
                           const std::function<std::string(wchar_t)>& standIn);

// The code page of both conversions, as an iconv name ("CP932" by default).
void naSetLegacyCodePage(const char* name);
const char* naLegacyCodePage();

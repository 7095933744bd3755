#pragma once

#include <cstddef>
#include <string>

// Text of the 8-bit exchange files (DXF, CSV, IGES, 3DS names) in the legacy code page: CP932,
// the Japanese code page, unless naSetLegacyCodePage chose another. Readers and writers convert
// through these two functions so that what one writes the other reads back.
//
// Bytes below 0x80 are ASCII in every code page the program supports and are converted without
// asking iconv, so that the common all-ASCII line costs no conversion.

// The bytes as wide text; a byte sequence that is no character of the code page becomes U+FFFD
// and the conversion goes on after its first byte.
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

// The code page of both conversions, as an iconv name ("CP932" by default).
void naSetLegacyCodePage(const char* name);
const char* naLegacyCodePage();

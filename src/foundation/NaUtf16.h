#pragma once

#include <cstddef>
#include <string>

// UTF-16, the form in which files and plug-in records hold wide text, against the program's
// wide strings (32-bit wchar_t here). Surrogate pairs become one character and back; an unpaired
// surrogate is kept as it is, so that text round-trips unchanged.
std::u16string naUtf16FromWide(const std::wstring& text);
std::wstring naWideFromUtf16(const char16_t* units, size_t count);
inline std::wstring naWideFromUtf16(const std::u16string& text) {
    return naWideFromUtf16(text.data(), text.size());
}
// The number of code units before the first zero unit, looking at no more than `limit` units;
// `limit` + 1 when there is no zero among them (the text is longer than the limit).
size_t naUtf16Length(const char16_t* units, size_t limit);

#include "fileio/exchange/NaDxfText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/NaLegacyText.h"

namespace {

// Code pages by their number, whatever the prefix ("ANSI_", "DOS", "CP") says.
struct NaDxfNumberedCodePage {
    int number;
    const char* iconv;
    const char* ansiName;  // the name a Windows drawing gives it, when it has one
};
constexpr NaDxfNumberedCodePage kNumberedCodePages[] = {
    {437, "CP437", nullptr},       {850, "CP850", nullptr},        {852, "CP852", nullptr},
    {855, "CP855", nullptr},       {857, "CP857", nullptr},        {860, "CP860", nullptr},
    {861, "CP861", nullptr},       {863, "CP863", nullptr},        {864, "CP864", nullptr},
    {865, "CP865", nullptr},       {866, "CP866", nullptr},        {869, "CP869", nullptr},
    {874, "CP874", "ANSI_874"},    {932, "CP932", "ANSI_932"},     {936, "CP936", "ANSI_936"},
    {949, "CP949", "ANSI_949"},    {950, "CP950", "ANSI_950"},     {1250, "CP1250", "ANSI_1250"},
    {1251, "CP1251", "ANSI_1251"}, {1252, "CP1252", "ANSI_1252"},  {1253, "CP1253", "ANSI_1253"},
    {1254, "CP1254", "ANSI_1254"}, {1255, "CP1255", "ANSI_1255"},  {1256, "CP1256", "ANSI_1256"},
    {1257, "CP1257", "ANSI_1257"}, {1258, "CP1258", "ANSI_1258"},  {1361, "JOHAB", "ANSI_1361"},
};

// Names without a number (after folding: upper case, letters and digits only).
struct NaDxfNamedCodePage {
    const char* name;
    const char* iconv;
};
constexpr NaDxfNamedCodePage kNamedCodePages[] = {
    {"MACINTOSH", "MACINTOSH"}, {"MACROMAN", "MACINTOSH"}, {"BIG5", "CP950"},
    {"KSC5601", "CP949"},       {"JOHAB", "JOHAB"},        {"GB2312", "CP936"},
    {"UTF8", "UTF-8"},
};

constexpr const char* kIsoCodePages[] = {"ISO-8859-1", "ISO-8859-2", "ISO-8859-3", "ISO-8859-4",
                                         "ISO-8859-5", "ISO-8859-6", "ISO-8859-7", "ISO-8859-8",
                                         "ISO-8859-9", "ISO-8859-10"};

// Upper case, letters and digits only: "ansi_1252" and "ANSI-1252" both give "ANSI1252".
std::string dxfFoldedName(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c >= 'a' && c <= 'z') out.push_back(static_cast<char>(c - 'a' + 'A'));
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out.push_back(c);
    }
    return out;
}

// The number after `prefix` when the rest of the name is digits only (at most six); -1 else.
int dxfNumberAfter(const std::string& folded, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (folded.size() <= n || folded.size() > n + 6 || folded.compare(0, n, prefix) != 0) return -1;
    int v = 0;
    for (size_t i = n; i < folded.size(); ++i) {
        if (folded[i] < '0' || folded[i] > '9') return -1;
        v = v * 10 + (folded[i] - '0');
    }
    return v;
}

std::string dxfTrimmedValue(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

bool dxfIsHexDigit(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

int dxfHexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return c - L'A' + 10;
}

// The value of "\U+XXXX" at `at`, or -1 when no such escape stands there.
long dxfUnicodeEscapeAt(const std::wstring& s, size_t at) {
    if (at + 7 > s.size() || s[at] != L'\\' || s[at + 1] != L'U' || s[at + 2] != L'+') return -1;
    long v = 0;
    for (size_t i = at + 3; i < at + 7; ++i) {
        if (!dxfIsHexDigit(s[i])) return -1;
        v = v * 16 + dxfHexValue(s[i]);
    }
    return v;
}

// Whether `count` hex digits follow `at` in `s`.
bool dxfHexDigitsAt(const std::wstring& s, size_t at, size_t count) {
    if (at + count > s.size()) return false;
    for (size_t i = at; i < at + count; ++i)
        if (!dxfIsHexDigit(s[i])) return false;
    return true;
}

// Whether the backslash at `at` begins an escape some reader decodes: "\U+" with four hex digits
// or "\M+" with five, the letter in either case.
bool dxfBeginsEscape(const std::wstring& s, size_t at) {
    if (at + 2 >= s.size() || s[at + 2] != L'+') return false;
    const wchar_t letter = s[at + 1];
    if (letter == L'U' || letter == L'u') return dxfHexDigitsAt(s, at + 3, 4);
    if (letter == L'M' || letter == L'm') return dxfHexDigitsAt(s, at + 3, 5);
    return false;
}

void dxfAppendUnicodeEscape(std::string& out, unsigned long code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\\U+%04lX", code);
    out += buf;
}

// The escape of a character the legacy code page cannot hold.
std::string dxfUnicodeEscape(wchar_t c) {
    const auto code = static_cast<unsigned long>(c);
    std::string out;
    if (code >= 0x10000 && code <= 0x10FFFF) {
        dxfAppendUnicodeEscape(out, 0xD800 + ((code - 0x10000) >> 10));
        dxfAppendUnicodeEscape(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
    } else if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        dxfAppendUnicodeEscape(out, 0xFFFD);
    } else {
        dxfAppendUnicodeEscape(out, code);
    }
    return out;
}

// How the bytes of a code page make characters.
enum class DxfCharacterForm {
    Single,      // one byte each
    Utf8,        // a lead byte and up to three continuation bytes
    ShiftJis,    // a lead byte 0x81-0x9F or 0xE0-0xFC takes the byte after it
    DoubleByte,  // a lead byte 0x81-0xFE takes the byte after it (GBK, UHC, Big5, Johab)
};

DxfCharacterForm dxfCharacterFormOf(const char* codePage) {
    if (!codePage) return DxfCharacterForm::Single;
    const std::string folded = dxfFoldedName(codePage);
    if (folded == "UTF8") return DxfCharacterForm::Utf8;
    for (const char* name : {"CP932", "SHIFTJIS", "SJIS", "MS932", "WINDOWS31J"})
        if (folded == name) return DxfCharacterForm::ShiftJis;
    for (const char* name : {"CP936", "GBK", "GB2312", "CP949", "UHC", "CP950", "BIG5", "JOHAB"})
        if (folded == name) return DxfCharacterForm::DoubleByte;
    return DxfCharacterForm::Single;
}

// The last character boundary at or before `limit` (bytes holds more than `limit`).
size_t dxfCharacterBoundary(const std::string& bytes, size_t limit, DxfCharacterForm form) {
    const auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    switch (form) {
        case DxfCharacterForm::Single:
            return limit;
        case DxfCharacterForm::Utf8: {
            // Back over the continuation bytes to the lead byte of the character the limit
            // falls in; bytes that are no UTF-8 are cut where the limit says.
            size_t cut = limit;
            while (cut + 3 > limit && cut > 0 && (byte(cut) & 0xC0) == 0x80) --cut;
            return cut == limit || byte(cut) >= 0xC0 ? cut : limit;
        }
        case DxfCharacterForm::ShiftJis:
        case DxfCharacterForm::DoubleByte: {
            // A trail byte may look like any other byte: the characters are counted from the
            // start.
            const bool shiftJis = form == DxfCharacterForm::ShiftJis;
            size_t at = 0;
            while (at < limit) {
                const unsigned char b = byte(at);
                const bool lead = shiftJis ? (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)
                                           : b >= 0x81 && b <= 0xFE;
                const size_t step = lead ? 2 : 1;
                if (at + step > limit) break;
                at += step;
            }
            return at;
        }
    }
    return limit;
}

// Whether bytes[from, to) could be the start of a "\U+XXXX" escape. Its bytes are characters of
// their own in every code page when the first one is.
bool dxfEscapeStart(const std::string& bytes, size_t from, size_t to, DxfCharacterForm form) {
    if (dxfCharacterBoundary(bytes, from, form) != from) return false;  // a double-byte's trail
    static const char kPattern[] = "\\U+";
    for (size_t i = from; i < to; ++i) {
        const size_t k = i - from;
        if (k < 3 ? bytes[i] != kPattern[k] : !dxfIsHexDigit(static_cast<unsigned char>(bytes[i])))
            return false;
    }
    return true;
}

}  // namespace

size_t naDxfCutLength(const std::string& bytes, size_t limit, const char* codePage) {
    if (bytes.size() <= limit) return bytes.size();
    const DxfCharacterForm form = dxfCharacterFormOf(codePage);
    size_t cut = dxfCharacterBoundary(bytes, limit, form);
    // An escape the cut would split is left out whole (as far as the bytes past the cut show, it
    // is one).
    for (size_t at = cut > 6 ? cut - 6 : 0; at < cut; ++at) {
        if (bytes[at] == '\\' && dxfEscapeStart(bytes, at, std::min(at + 7, bytes.size()), form)) {
            cut = dxfCharacterBoundary(bytes, at, form);
            break;
        }
    }
    // So is the first half of a character beyond U+FFFF whose second half is cut off.
    if (cut >= 7 && dxfEscapeStart(bytes, cut - 7, cut, form)) {
        const std::wstring escape(bytes.begin() + static_cast<std::ptrdiff_t>(cut - 7),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        const long code = dxfUnicodeEscapeAt(escape, 0);
        if (code >= 0xD800 && code <= 0xDBFF) cut = dxfCharacterBoundary(bytes, cut - 7, form);
    }
    return cut;
}

const char* naDxfCodePageOf(const std::string& name) {
    const std::string folded = dxfFoldedName(name);
    for (const char* prefix : {"ANSI", "DOS", "CP"}) {
        const int number = dxfNumberAfter(folded, prefix);
        for (const NaDxfNumberedCodePage& page : kNumberedCodePages)
            if (page.number == number) return page.iconv;
    }
    const int iso = dxfNumberAfter(folded, "ISO8859");
    if (iso >= 1 && iso <= 10) return kIsoCodePages[iso - 1];
    for (const NaDxfNamedCodePage& page : kNamedCodePages)
        if (folded == page.name) return page.iconv;
    return nullptr;
}

const char* naDxfCodePageName(const char* iconvName) {
    if (!iconvName) return nullptr;
    for (const NaDxfNumberedCodePage& page : kNumberedCodePages)
        if (page.ansiName && std::strcmp(page.iconv, iconvName) == 0) return page.ansiName;
    return nullptr;
}

void NaDxfDeclaredCodePage::take(int code, const std::string& value) {
    if (code == 9)
        m_variable = dxfTrimmedValue(value);
    else if (code == 1 && m_variable == "$ACADVER")
        m_version = dxfTrimmedValue(value);
    else if (code == 3 && m_variable == "$DWGCODEPAGE")
        m_codePage = value;
}

const char* NaDxfDeclaredCodePage::codePage() const {
    // Release 2007 ("AC1021") and later hold every string in UTF-8, whatever code page they name.
    const int version = dxfNumberAfter(dxfFoldedName(m_version), "AC");
    if (version >= 1021) return "UTF-8";
    return m_codePage.empty() ? nullptr : naDxfCodePageOf(m_codePage);
}

std::wstring naDxfUnescape(std::wstring text, bool controlCodes) {
    if (text.find(L'\\') == std::wstring::npos &&
        (!controlCodes || text.find(L"%%") == std::wstring::npos))
        return text;
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const long code = dxfUnicodeEscapeAt(text, i);
        if (code > 0) {
            i += 7;
            long c = code;
            if (code >= 0xD800 && code <= 0xDBFF) {
                // A character beyond U+FFFF is written as its two UTF-16 halves.
                const long low = dxfUnicodeEscapeAt(text, i);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    i += 7;
                } else {
                    c = 0xFFFD;
                }
            } else if (code >= 0xDC00 && code <= 0xDFFF) {
                c = 0xFFFD;
            }
            out.push_back(static_cast<wchar_t>(c));
            continue;
        }
        if (controlCodes && text[i] == L'%' && i + 2 < text.size() && text[i + 1] == L'%') {
            wchar_t stands = 0;
            bool known = true;
            switch (text[i + 2]) {
                case L'c': case L'C': stands = L'\u00D8'; break;  // diameter
                case L'd': case L'D': stands = L'\u00B0'; break;  // degree
                case L'p': case L'P': stands = L'\u00B1'; break;  // plus or minus
                case L'%': stands = L'%'; break;
                case L'u': case L'U': case L'o': case L'O': break;  // underline, overline
                default: known = false; break;
            }
            if (known) {
                if (stands) out.push_back(stands);
                i += 3;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

std::string naDxfEscape(const std::wstring& text, bool controlCodes) {
    // The escapes of ASCII characters first; the code page conversion then escapes the rest.
    std::wstring escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\\' && dxfBeginsEscape(text, i))
            escaped += L"\\U+005C";
        else if (c == L'\r')
            escaped += L"\\U+000D";
        else if (c == L'\n')
            escaped += L"\\U+000A";
        else if (controlCodes && c == L'%' && i + 1 < text.size() && text[i + 1] == L'%')
            escaped += L"%%%";
        else
            escaped.push_back(c);
    }
    return naWideToLegacy(escaped, dxfUnicodeEscape);
}

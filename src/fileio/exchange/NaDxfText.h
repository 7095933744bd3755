#pragma once

#include <cstddef>
#include <string>

// The text of DXF files: the code page a drawing declares for its names and texts, and the
// escapes those strings may carry.
//
// A drawing of release 2007 or later ($ACADVER "AC1021" and up) holds its strings in UTF-8. An
// older one names its code page in $DWGCODEPAGE: the Windows names "ANSI_1252", "ANSI_932" ...,
// the DOS names "DOS850", "DOS932" ..., "ISO8859-1" ... and a few others, in any case and with or
// without the "_" or "-". A drawing that names none, or one this reader does not know, is read in
// the legacy code page (NaLegacyText.h), which is also the one our writer uses.

// What the HEADER section says about the file's text, fed its pairs in order.
class NaDxfDeclaredCodePage {
public:
    void take(int code, const std::string& value);
    // The iconv name of the declared code page, or null when the file declares none known.
    const char* codePage() const;

private:
    std::string m_variable;
    std::string m_version;
    std::string m_codePage;
};

// The iconv name of a $DWGCODEPAGE value; null for a name not known.
const char* naDxfCodePageOf(const std::string& name);

// The $DWGCODEPAGE value that names an iconv code page ("CP932" gives "ANSI_932"); null when
// there is none.
const char* naDxfCodePageName(const char* iconvName);

// How many bytes of a value longer than `limit` bytes are kept: at most `limit`, ending on a
// character boundary of the code page (an iconv name: "UTF-8", a double-byte page such as
// "CP932", else one byte a character) and outside a "\U+XXXX" escape (or the pair of them that
// stands for one character). `bytes` holds at least limit + 1 bytes of the value. Costs at most
// `limit` steps.
size_t naDxfCutLength(const std::string& bytes, size_t limit, const char* codePage);

// A string of the file as its author typed it. "\U+XXXX" (four hex digits; a pair of them for a
// character beyond U+FFFF) becomes the character, a lone surrogate U+FFFD. With `controlCodes`
// (the strings of TEXT), "%%c" becomes "Ø", "%%d" "°", "%%p" "±" and "%%%" "%", and the
// underline and overline toggles "%%u" and "%%o" are dropped (letters in either case). Every
// other sequence stays as it is.
std::wstring naDxfUnescape(std::wstring text, bool controlCodes);

// A name (`controlCodes` false) or a TEXT string (true) as the bytes our file holds it in, in the
// legacy code page, so that naDxfUnescape gives back exactly the string, other readers too:
// - a character the code page cannot give back as itself becomes "\U+XXXX" (upper-case digits,
//   as some readers take no others; beyond U+FFFF its two UTF-16 halves, what is no character at
//   all U+FFFD), and so do line breaks, which would end the value's line;
// - a backslash that would begin such an escape ("\U+" and four hex digits, or "\M+" and five,
//   which other readers take for a character of an Asian code page) becomes "\U+005C";
// - in a TEXT string, a "%" that another follows becomes "%%%" (the code of "%"), so that no
//   "%%" code is seen where none was typed.
// Names keep their "%": no reader takes codes in them.
std::string naDxfEscape(const std::wstring& text, bool controlCodes);

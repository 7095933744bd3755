// The IGES file layer: records and sections, the Global delimiters, parameter splitting, the
// directory entries, the two directory passes, progress, colours, and the rollback on failure.
#include "fileio/exchange/NaIgesReader.h"

#include <QFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaPartNesting.h"
#include "fileio/exchange/NaExchangeAdditions.h"
#include "fileio/exchange/NaIgesReadContext.h"
#include "fileio/exchange/NaLoadMonitor.h"
#include "foundation/NaDecimalReal.h"
#include "foundation/NaException.h"

std::wstring naIgesBrokenFileMessage() {
    return L"ファイルが壊れているか、Igesファイルではありません。";
}

// ---- parameters and numbers ------------------------------------------------------------------

namespace {

// The splitting as a machine fed piece by piece, so that parameter records are joined only as
// far as the entity's data goes.
class Splitter {
public:
    // The caller's vector is held by reference and emptied here, so one vector can serve entity
    // after entity, as in mainPass, but it must outlive the splitter.
    Splitter(std::vector<std::string>& fields, char parameterDelimiter, char recordDelimiter)
        : m_fields(fields), m_parameter(parameterDelimiter), m_record(recordDelimiter) {
        m_fields.clear();
    }
    // False once the record delimiter has been met.
    bool feed(const char* text, std::size_t n) {
        // The position inside a token or a Hollerith string is kept in the members, so a string
        // may begin in one piece and end in the next. Characters after the record delimiter in the
        // same piece are dropped.
        for (std::size_t i = 0; i < n && !m_done; ++i) step(text[i]);
        return !m_done;
    }
    // Closes text that ran out without a record delimiter: the unfinished token becomes the last
    // field, even when it is empty, so empty text still gives one empty field. After a record
    // delimiter it adds nothing, and calling it twice does no harm.
    void finish() {
        if (!m_done) m_fields.push_back(m_token);
        m_done = true;
    }
    bool ended() const { return m_done; }

private:
    void step(char c) {
        if (m_hollerith > 0) {
            // Inside a Hollerith string every character is text, delimiters included.
            m_token.push_back(c);
            // The count runs down to 0, after which the next character is judged as a delimiter
            // again.
            --m_hollerith;
            return;
        }
        // The record delimiter is tested first, so it wins should both delimiters be the same
        // character.
        if (c == m_record) {
            m_fields.push_back(m_token);
            m_done = true;
        } else if (c == m_parameter) {
            // Pushed even when empty, so that an omitted parameter keeps its place: "110,,5;"
            // gives "110", "" and "5", and later fields keep their index.
            m_fields.push_back(m_token);
            m_token.clear();
            m_afterHollerith = false;
        } else if (c == 'H' && !m_afterHollerith && countBeforeH()) {
            // The count itself is not part of the value. For "3HA,B," the token "3" is dropped,
            // the next three characters "A,B" are taken as text, and the comma after them closes
            // the field as "A,B".
            m_token.clear();
            // Without this flag the text of "2H12H," would be misread: after the string "12" the
            // second H would announce another string, of 12 characters.
            m_afterHollerith = true;
        } else {
            m_token.push_back(c);
        }
    }
    // A token of digits (after blanks) before an H announces a Hollerith string of that length.
    bool countBeforeH() {
        std::size_t i = m_token.find_first_not_of(' ');
        // An H with nothing but blanks before it is ordinary text. So is one after a token holding
        // anything but digits, including a blank between the digits and the H.
        if (i == std::string::npos) return false;
        long n = 0;
        for (; i < m_token.size(); ++i) {
            const char d = m_token[i];
            if (d < '0' || d > '9') return false;
            // The cap keeps the sum inside a 32-bit long: at the limit the next step is at most
            // 1000000009. A string that claims more than the text holds simply runs to the end of
            // the text.
            n = std::min<long>(n * 10 + (d - '0'), 100000000L);
        }
        // Set only when the whole token proved to be digits, so a refusal leaves the state
        // untouched. A count of 0 gives an empty string, and the next character is read normally.
        m_hollerith = n;
        return true;
    }

    std::vector<std::string>& m_fields;
    char m_parameter;
    char m_record;
    std::string m_token;
    // Characters of the current Hollerith string still to be taken; above 0, step looks for no
    // delimiter.
    long m_hollerith = 0;
    // The token holds a Hollerith string's text: digits in it announce nothing.
    bool m_afterHollerith = false;
    bool m_done = false;
};

}  // namespace

// Splits a text that is complete in memory. The result tells whether the record delimiter was met;
// the fields are filled in either case, the last one by finish when it was not.
bool naSplitIgesParameters(std::vector<std::string>& fields, const std::string& text,
                           char parameterDelimiter, char recordDelimiter) {
    Splitter s(fields, parameterDelimiter, recordDelimiter);
    s.feed(text.data(), text.size());
    const bool ended = s.ended();
    s.finish();
    return ended;
}

// Lenient by design of its loop: leading blanks are skipped and reading stops at the first
// character that is no digit, so "  -3" gives -3, "12.7" gives 12, and a blank field or plain text
// gives 0. Values too large are held at INT_MAX, or at its negative.
int naIgesInteger(const std::string& field) {
    std::size_t i = field.find_first_not_of(' ');
    if (i == std::string::npos) return 0;
    bool negative = false;
    if (field[i] == '+' || field[i] == '-') {
        negative = field[i] == '-';
        ++i;
    }
    long long v = 0;
    // Clamping at each step, not at the end, keeps v * 10 far from overflowing however many digits
    // the field has.
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        v = std::min<long long>(v * 10 + (field[i] - '0'), static_cast<long long>(INT_MAX));
    return static_cast<int>(negative ? -v : v);
}

// A blank field, or one without a leading number, is 0 and counts as success; false is kept for a
// number that cannot be held as a finite double. The value is 0 whenever false is returned.
bool naIgesReal(double& value, const std::string& field) {
    value = 0.0;
    std::size_t i = field.find_first_not_of(' ');
    if (i == std::string::npos) return true;
    // The longest prefix of the form [sign] digits [. digits] [exponent [sign] digits].
    std::string s;
    // The number is rebuilt in s in one spelling: a leading plus is dropped and any exponent
    // letter becomes e, so "+1.5D3" is converted as "1.5e3".
    if (field[i] == '+' || field[i] == '-') {
        if (field[i] == '-') s.push_back('-');
        ++i;
    }
    bool digits = false;
    auto take = [&] {
        while (i < field.size() && field[i] >= '0' && field[i] <= '9') {
            s.push_back(field[i++]);
            digits = true;
        }
    };
    take();
    if (i < field.size() && field[i] == '.') {
        s.push_back(field[i++]);
        take();
    }
    // A lone sign or point has no digit to convert and is taken as 0, like a blank field.
    if (!digits) return true;
    if (i < field.size() &&
        (field[i] == 'E' || field[i] == 'e' || field[i] == 'D' || field[i] == 'd')) {
        // The exponent is collected apart and joined only if it has at least one digit, so "2E+"
        // is read as 2 instead of being handed on as a malformed number.
        std::size_t j = i + 1;
        std::string e = "e";
        if (j < field.size() && (field[j] == '+' || field[j] == '-')) e.push_back(field[j++]);
        const std::size_t first = j;
        while (j < field.size() && field[j] >= '0' && field[j] <= '9') e.push_back(field[j++]);
        if (j > first) s += e;
    }
    double v = 0.0;
    // Too small to hold is 0; too large is no number a coordinate can be.
    const auto r = naDecimalReal(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// ---- context: file layer -----------------------------------------------------------------------

NaIgesReadContext::NaIgesReadContext(const QByteArray& data, NaExchangeAdditions& additions,
                                     std::vector<Na3DViewFigureBase*>& list,
                                     NaLoadMonitor& monitor)
    : m_data(data), m_additions(additions), m_list(list), m_monitor(monitor) {}

// The context owns the figures still listed under its subfigures. It is also destroyed when a read
// is broken off by an exception, so whatever hands such figures on must take them out of these
// lists first, or they would be deleted twice.
NaIgesReadContext::~NaIgesReadContext() {
    // Figures of subfigure definitions that never became a part.
    for (auto& s : m_subfigures)
        for (Na3DViewFigureBase* f : s.second.figures) delete f;
}

// Does not return: the exception unwinds to naReadIges, which takes its message into the result
// and rolls back. Checks can therefore call it as a plain statement and go on as if the condition
// held.
void NaIgesReadContext::broken() {
    throw NaException<int>(naIgesBrokenFileMessage(), kBroken);
}

// A parameter beyond the end of the list reads as 0, the same as one left blank, because files may
// omit trailing parameters.
int NaIgesReadContext::integer(const NaIgesFields& fields, std::size_t k) {
    return k < fields.size() ? naIgesInteger(fields[k]) : 0;
}

// Missing and blank parameters are 0 as in integer, but a number too large for a double makes the
// whole file count as broken.
double NaIgesReadContext::real(const NaIgesFields& fields, std::size_t k) {
    double v = 0.0;
    if (k < fields.size() && !naIgesReal(v, fields[k])) broken();
    return v;
}

// Since integer and real give 0 for absent fields, code that must tell absent data from zeros has
// to check the number of fields here first. The comparison is made in 64 bits, so a large count
// taken from the file is not cut down.
void NaIgesReadContext::require(const NaIgesFields& fields, std::int64_t n) {
    if (static_cast<std::int64_t>(fields.size()) < n) broken();
}

// Gives a copy padded with blanks to exactly 80 characters, so callers can cut out fixed columns
// without checking the length. The index counts the records kept by scanRecords and is not checked
// here.
std::string NaIgesReadContext::record(int index) const {
    std::string r(m_data.constData() + m_offsets[static_cast<std::size_t>(index)],
                  static_cast<std::size_t>(m_lengths[static_cast<std::size_t>(index)]));
    r.resize(80, ' ');
    return r;
}

// Stopping travels as an exception with an empty text and its own code, by which naReadIges tells
// it from a real error.
void NaIgesReadContext::checkStop() {
    if (m_monitor.stopRequested()) throw NaException<int>(std::wstring(), kStopped);
}

void NaIgesReadContext::reportProgress(std::int64_t position) {
    // The display is renewed only in steps of 10000 bytes. After a report at 25000, m_nextProgress
    // is 3 and nothing more is shown until the position passes 30000; going back to an earlier
    // entry shows nothing either.
    if (position <= m_nextProgress * 10000) return;
    const std::int64_t size = m_data.size();
    m_monitor.setSubText(std::to_wstring(position) + L" / " + std::to_wstring(size) + L"バイト " +
                         std::to_wstring(surfaceCount) + L"サーフェス");
    m_nextProgress = position / 10000 + 1;
    // The position is turned into a percentage, held at 100, with an empty file guarded against
    // division by zero.
    m_monitor.setPos(size > 0 ? static_cast<int>(std::min<std::int64_t>(100, position * 100 / size))
                              : 0);
}

// Records are the lines of the file (LF or CR LF), each taken to its first 80 columns; a file
// without any line end is read as consecutive 80-byte records.
void NaIgesReadContext::scanRecords() {
    const char* d = m_data.constData();
    const std::int64_t size = m_data.size();
    // Decided once for the whole file: a single line feed anywhere makes it a file of lines.
    const bool lines = std::find(d, d + size, '\n') != d + size;
    std::int64_t pos = 0;
    while (pos < size) {
        std::int64_t end;
        std::int64_t next;
        if (lines) {
            const char* lf = std::find(d + pos, d + size, '\n');
            end = lf - d;
            next = end + 1;
            // The test against pos keeps an empty line from looking at the byte before it, which
            // belongs to the previous line.
            if (end > pos && d[end - 1] == '\r') --end;
        } else {
            end = std::min(size, pos + 80);
            next = end;
        }
        const std::int64_t length = std::min<std::int64_t>(end - pos, 80);
        // Blank lines, and a DOS end-of-file mark, carry no record.
        bool blank = true;
        // Skipped lines get no index. Directory and parameter pointers are later resolved by
        // counting records, so a blank line between two records must not shift them.
        for (std::int64_t i = pos; i < pos + length && blank; ++i)
            blank = d[i] == ' ' || d[i] == '\t' || d[i] == '\x1A';
        if (!blank) {
            // A zero byte in the columns of a record that is not blank marks binary data, and the
            // file is refused.
            for (std::int64_t i = pos; i < pos + length; ++i)
                if (d[i] == '\0') broken();
            m_offsets.push_back(pos);
            m_lengths.push_back(static_cast<int>(length));
        }
        pos = next;
    }

    // The sections follow in the order S, G, D, P, T; only S may be missing.
    static const char kLetters[] = "SGDPT";
    const int count = static_cast<int>(m_offsets.size());
    int current = -1;
    std::string global;
    // The section letter stands in column 73, offset 72. A record shorter than that gets a blank
    // as its letter, which matches no section, so the file is refused.
    for (int i = 0; i < count; ++i) {
        const char letter =
            m_lengths[static_cast<std::size_t>(i)] >= 73
                ? m_data.at(static_cast<qsizetype>(m_offsets[static_cast<std::size_t>(i)] + 72))
                : ' ';
        // The search covers the five letters and not the terminating zero of the literal.
        const char* at = std::find(kLetters, kLetters + 5, letter);
        const int section = at == kLetters + 5 ? -1 : static_cast<int>(at - kLetters);
        if (section < 0) broken();
        if (current < 0) {
            // Only S or G may open the file.
            if (section > 1) broken();
            current = section;
            m_start[current] = i;
            // A file may begin with its Global section: the Start section is then empty.
            if (current == 1) m_start[0] = i;
        } else if (section == current + 1) {
            // Sections advance one at a time; a letter that skips a section or returns to an
            // earlier one falls through to broken.
            current = section;
            m_start[current] = i;
        } else if (section != current) {
            broken();
        }
        // The Global records are joined without gaps, as a parameter or a Hollerith string may run
        // over from one record to the next. Columns 73 to 80 are left out, being the letter and
        // sequence number.
        if (current == 1) global += record(i).substr(0, 72);
    }
    // Refuses a file with no Global section, which includes an empty file, where current is still
    // -1.
    if (current < 1) broken();
    // Sections never reached are empty at the end of the file.
    for (int s = current + 1; s < 5; ++s) m_start[s] = count;
    // Each section is the half-open range from m_start to m_end. With 1 S, 2 G, 4 D, 3 P and 1 T
    // record the starts are 0, 1, 3, 7, 10 and the ends 1, 3, 7, 10, 11.
    for (int s = 0; s < 5; ++s) m_end[s] = s < 4 ? m_start[s + 1] : count;
    // Has to run before any parameter record is split, because it sets the delimiters used there.
    parseGlobal(global);
}

void NaIgesReadContext::parseGlobal(const std::string& global) {
    // The delimiters are declared in the very text they divide, so they are picked out by position
    // before splitting. In "1H,,1H;," the comma at index 2 is the parameter delimiter, the one at
    // index 3 ends that field, and the semicolon at index 6 is the record delimiter. Where the
    // pattern is absent the members keep the values they had.
    if (global.size() >= 3 && global[0] == '1' && global[1] == 'H') {
        m_parameterDelimiter = global[2];
        if (global.size() >= 7 && global[4] == '1' && global[5] == 'H')
            m_recordDelimiter = global[6];
    }
    NaIgesFields fields;
    naSplitIgesParameters(fields, global, m_parameterDelimiter, m_recordDelimiter);
    // Parameter 19, the minimum user-intended resolution; every other Global value is unused.
    if (fields.size() > 18 && fields[18].find_first_not_of(' ') != std::string::npos) {
        double r = 0.0;
        // A resolution that is blank or cannot be held leaves m_resolution as it was.
        if (naIgesReal(r, fields[18])) m_resolution = r;
    }
}

// A pointer is the 1-based number of an entry's first record in the directory section, and as each
// entry takes two records it must be odd.
bool NaIgesReadContext::isEntity(int pointer) const {
    if (pointer < 1 || pointer % 2 == 0) return false;
    // Tests that the second record of the entry also lies in the section: with four directory
    // records pointer 3 passes and 5 fails. The sum is made in 64 bits because a pointer from the
    // file can be near INT_MAX.
    return static_cast<std::int64_t>(m_start[2]) + pointer < m_end[2];
}

// Every entry read passes through the stop check and the progress report, so long runs over the
// directory stay interruptible without checks of their own.
void NaIgesReadContext::readEntry(int pointer, NaIgesEntry& entry) {
    if (!isEntity(pointer)) broken();
    checkStop();
    const int first = m_start[2] + pointer - 1;
    reportProgress(m_offsets[static_cast<std::size_t>(first)]);
    const std::string text = record(first) + record(first + 1);
    entry = NaIgesEntry();
    entry.pointer = pointer;
    // The two records make 160 characters, twenty fields of 8 columns: field k starts at offset 8
    // * (k - 1), so field 11 is the first of the second record. Fields 10 and 20 begin with the
    // section letter and therefore come out as 0.
    for (int k = 1; k <= 20; ++k)
        entry.field[k] = naIgesInteger(text.substr(static_cast<std::size_t>(8 * (k - 1)), 8));
    // Kept as text because its digits are read by position in pairs, and as a number it would lose
    // its leading zeros.
    entry.status = text.substr(64, 8);
    // Blanks count as zeros, so a status written as "   1" and one written as "0001" compare
    // alike.
    std::replace(entry.status.begin(), entry.status.end(), ' ', '0');
    // Offset 136 is field 18, which may hold letters and would be lost in the numeric array.
    entry.label = text.substr(136, 8);
}

void NaIgesReadContext::readParameters(const NaIgesEntry& entry, NaIgesFields& fields) {
    const int pointer = entry.field[2];
    // The pointer is the 1-based number of a record in the parameter section, so 1 is its first
    // record. The range is checked in 64 bits before the sum is used as an index.
    if (pointer < 1 || static_cast<std::int64_t>(m_start[3]) + pointer - 1 >= m_end[3]) broken();
    Splitter splitter(fields, m_parameterDelimiter, m_recordDelimiter);
    // Columns 1 to 64 of each record hold the data; the entity ends at its record delimiter,
    // which a Hollerith string may contain without ending it. Without a delimiter it ends with
    // its own records: as many as its directory entry counts, and any after them that name its
    // entry in columns 66 to 72. (Reading on to the end of the section would give it the data
    // of every entity after it, and cost the square of the entity count.)
    const int first = m_start[3] + pointer - 1;
    // At least one record is read even if the directory entry counts none. With first at 100 and a
    // count of 2, records 100 and 101 are taken unconditionally, and 102 only if it names this
    // entry.
    const std::int64_t counted =
        static_cast<std::int64_t>(first) + std::max(entry.parameterLineCount(), 1);
    for (int r = first; r < m_end[3]; ++r) {
        const std::string line = record(r);
        if (r >= counted && naIgesInteger(line.substr(65, 7)) != entry.pointer) break;
        if (!splitter.feed(line.data(), 64)) break;
        // A single entity can span a great many records, so the stop request is looked at once in
        // every 64.
        if ((r & 63) == 63) checkStop();
    }
    splitter.finish();
}

void NaIgesReadContext::readEntity(int pointer, NaIgesFields& fields, NaIgesEntry& entry) {
    readEntry(pointer, entry);
    readParameters(entry, fields);
}

// The table is indexed by the IGES colour number, and red is in the low byte: number 2, red, is
// 0x0000FF. Zero, meaning no colour given, and negative values, which point to a colour definition
// entity, get the default material.
Na3DViewMaterial* NaIgesReadContext::colourMaterial(int colour) {
    static const std::uint32_t kColours[9] = {0,        0x000000, 0x0000FF, 0x00FF00, 0xFF0000,
                                              0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    if (colour < 1 || colour > 8) return m_additions.defaultMaterial();
    return m_additions.materialByColor(kColours[colour]);
}

// ---- what is left out -------------------------------------------------------------------------

std::wstring naIgesEntityKindName(int type) {
    static const std::map<int, const wchar_t*> kNames = {{100, L"円弧"},
                                                         {102, L"複合曲線"},
                                                         {104, L"円錐曲線"},
                                                         {106, L"点列"},
                                                         {108, L"平面"},
                                                         {110, L"線分"},
                                                         {112, L"スプライン曲線"},
                                                         {114, L"スプライン曲面"},
                                                         {116, L"点"},
                                                         {118, L"線織面"},
                                                         {120, L"回転面"},
                                                         {122, L"柱状面"},
                                                         {123, L"方向"},
                                                         {125, L"フラッシュ"},
                                                         {126, L"Bスプライン曲線"},
                                                         {128, L"Bスプライン曲面"},
                                                         {130, L"オフセット曲線"},
                                                         {140, L"オフセット曲面"},
                                                         {141, L"境界"},
                                                         {142, L"曲面上の曲線"},
                                                         {143, L"境界付き曲面"},
                                                         {144, L"トリム曲面"},
                                                         {150, L"ブロック"},
                                                         {152, L"くさび"},
                                                         {154, L"円柱"},
                                                         {156, L"円錐台"},
                                                         {158, L"球"},
                                                         {160, L"トーラス"},
                                                         {162, L"回転体"},
                                                         {164, L"押し出し体"},
                                                         {168, L"楕円体"},
                                                         {180, L"ブール木"},
                                                         {184, L"ソリッドの組立"},
                                                         {186, L"ソリッド"},
                                                         {190, L"平面"},
                                                         {192, L"円柱面"},
                                                         {194, L"円錐面"},
                                                         {196, L"球面"},
                                                         {198, L"トーラス面"},
                                                         {202, L"角度寸法"},
                                                         {206, L"直径寸法"},
                                                         {210, L"ラベル"},
                                                         {212, L"注記"},
                                                         {214, L"引出線"},
                                                         {216, L"長さ寸法"},
                                                         {218, L"座標寸法"},
                                                         {222, L"半径寸法"},
                                                         {228, L"記号"},
                                                         {230, L"断面"},
                                                         {412, L"矩形配列"},
                                                         {414, L"円形配列"},
                                                         {416, L"外部参照"},
                                                         {430, L"ソリッドの配置"},
                                                         {502, L"頂点リスト"},
                                                         {504, L"エッジリスト"},
                                                         {508, L"ループ"},
                                                         {510, L"面"},
                                                         {514, L"シェル"}};
    // An unlisted type gets a general word, but its number is still appended, so different unknown
    // types remain separate kinds in the count.
    const auto it = kNames.find(type);
    return std::wstring(it == kNames.end() ? L"エンティティ" : it->second) + L"（" +
           std::to_wstring(type) + L"）";
}

std::wstring naIgesLeftOutMessage(const std::vector<std::pair<std::wstring, int>>& kinds) {
    // The most frequent kinds first, a sentence each, as the DXF reader tells what it did not
    // read; the rest summed.
    std::vector<std::pair<std::wstring, int>> sorted = kinds;
    // A stable sort keeps kinds with equal counts in the order in which they were first met, so
    // the message is the same for the same file.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    constexpr std::size_t kListed = 10;
    std::wstring text;
    long long restKinds = 0, restCount = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // From the eleventh kind on only totals are kept: with twelve kinds whose last two have
        // counts 3 and 1, the closing sentence speaks of 2 kinds and 4 figures. An empty list
        // gives an empty text, which callers take as nothing to tell.
        if (i >= kListed) {
            ++restKinds;
            restCount += sorted[i].second;
            continue;
        }
        text += (text.empty() ? L"" : L"\n") + sorted[i].first + std::to_wstring(sorted[i].second) +
                L"個は、読み込みませんでした。";
    }
    if (restKinds > 0)
        text += L"\nほか" + std::to_wstring(restKinds) + L"種類の図形" +
                std::to_wstring(restCount) + L"個は、読み込みませんでした。";
    return text;
}

void NaIgesReadContext::leftOut(const std::wstring& kind) {
    ++m_leftOutTotal;
    // The index maps a kind to its place in m_leftOut, which keeps the order of first appearance.
    // The current size is the place a new kind will get; for a known kind emplace changes nothing
    // and returns the existing place.
    const auto [at, first] = m_leftOutIndex.emplace(kind, m_leftOut.size());
    if (first)
        m_leftOut.emplace_back(kind, 1);
    else
        ++m_leftOut[at->second].second;
}

namespace {

// Entities that describe others or the file (matrices, definitions, properties, views,
// drawings, colours, units, groups and subfigures, which are read as such) rather than make
// geometry: nothing of them is missed when they make no figure.
bool makesGeometry(int type) {
    switch (type) {
        case 0:
        case 124:
        case 302:
        case 304:
        case 306:
        case 308:
        case 310:
        case 312:
        case 314:
        case 316:
        case 320:
        case 322:
        case 402:
        case 404:
        case 406:
        case 410:
            return false;
        // Types not listed count as geometry, so an entity type this reader does not know is
        // reported rather than passed over silently.
        default:
            return true;
    }
}

}  // namespace

void NaIgesReadContext::convertCounted(const NaIgesEntry& entry, const NaIgesFields& fields,
                                       std::vector<Na3DViewFigureBase*>& out) {
    // Success is judged by comparison, as convertEntity returns nothing: either out has grown or
    // the total of left-out kinds has. Comparing the total prevents a second count when a
    // conversion has already called leftOut itself.
    const std::size_t had = out.size();
    const int told = m_leftOutTotal;
    convertEntity(entry, fields, out);
    if (out.size() == had && m_leftOutTotal == told && makesGeometry(entry.type()))
        leftOut(naIgesEntityKindName(entry.type()));
}

void NaIgesReadContext::convertEntity(const NaIgesEntry& entry, const NaIgesFields& fields,
                                      std::vector<Na3DViewFigureBase*>& out) {
    // The matrix is looked up among those gathered by readMatrices, which must have run. Single
    // curves, points and surfaces get the matrix and colour directly; composites, bounded and
    // trimmed surfaces and instances get the whole entry.
    const Na3DTMatrix* matrix = matrixOf(entry.matrixPointer());
    const int colour = entry.colour();
    switch (entry.type()) {
        case 100:
            makeArcFigure(fields, out, colour, matrix);
            break;
        case 102:
            makeCompositeFigures(entry, fields, out);
            break;
        case 106:
            makePolyLineFigure(fields, entry.form(), out, colour, matrix);
            break;
        case 110:
            makeLineFigure(fields, out, colour, matrix);
            break;
        case 116:
            makePointFigure(entry, fields, out, colour, matrix);
            break;
        case 126:
            makeCurveFigure(fields, out, colour, matrix);
            break;
        case 128:
            makeSurfaceFigure(fields, out, colour, matrix);
            break;
        case 143:
            makeBoundedSurface(entry, fields, out);
            break;
        case 144:
            makeTrimmedSurface(entry, fields, out);
            break;
        case 408:
            makeInstance(entry, fields, out);
            break;
        // Adds nothing; convertCounted notices that and records the kind.
        default:
            break;
    }
}

// The batch owns its figures until take is called, so an exception in the middle of a conversion
// does not leak those already made.
NaIgesBatch::~NaIgesBatch() {
    for (Na3DViewFigureBase* f : figures) delete f;
}

// Swapping leaves the batch empty, so its destructor deletes nothing and the figures belong to the
// caller.
std::vector<Na3DViewFigureBase*> NaIgesBatch::take() {
    std::vector<Na3DViewFigureBase*> out;
    out.swap(figures);
    return out;
}

void NaIgesReadContext::mainPass() {
    // Two records make an entry; an odd record left over at the end is ignored.
    const int entries = (m_end[2] - m_start[2]) / 2;
    NaIgesEntry entry;
    NaIgesFields fields;
    for (int k = 0; k < entries; ++k) {
        const int pointer = 2 * k + 1;
        readEntry(pointer, entry);
        // Physically dependent entities are reached through those that refer to them.
        const char subordinate = entry.status.size() > 3 ? entry.status[3] : '0';
        if (entry.type() != 308 && (subordinate == '1' || subordinate == '3')) continue;
        switch (entry.type()) {
            case 402:
                readParameters(entry, fields);
                readGroup(entry, fields);
                continue;
            case 308:
                readParameters(entry, fields);
                readSubfigure(entry, fields);
                continue;
            // These make no figure of their own; the matrices were already gathered by
            // readMatrices.
            case 124:
            case 404:
            case 406:
            case 410:
                continue;
            default:
                break;
        }
        // A group that came first has already taken this entity's figures.
        if (convertedForGroup(pointer)) continue;
        readParameters(entry, fields);
        // A new batch for each entity, so that a failure deletes only the figures of the entity
        // being converted, while those already in m_list are left to the rollback in naReadIges.
        NaIgesBatch batch;
        convertCounted(entry, fields, batch.figures);
        const std::vector<Na3DViewFigureBase*> out = batch.take();
        m_list.insert(m_list.end(), out.begin(), out.end());
        // Records under the entry's pointer which figures it gave. The list took only copies of
        // the pointers, so out still names them all.
        rememberConverted(pointer, out);
    }
}

// The order matters: scanRecords sets the section ranges and delimiters the rest relies on,
// matrices come before the entities that refer to them, and parts are made last, when mainPass has
// met every definition in the directory.
void NaIgesReadContext::read() {
    scanRecords();
    readMatrices();
    mainPass();
    makePartsAndPlaceInstances();
}

// ---- entry points --------------------------------------------------------------------------------

std::wstring naIgesNothingReadableMessage() {
    return L"読み込める図形がありませんでした。IGESファイルの曲線、曲面、トリム曲面で書き出してください。";
}

NaIgesReadResult naReadIges(const QByteArray& data, NaExchangeAdditions& additions,
                            std::vector<Na3DViewFigureBase*>& list, NaLoadMonitor& monitor) {
    NaIgesReadResult result;
    // The list may already hold figures of the document; this mark separates them from the new
    // ones, both for the checks below and for the rollback.
    const std::size_t before = list.size();
    try {
        NaIgesReadContext context(data, additions, list, monitor);
        context.read();
        // Taken while the context still exists, since the counts live in it.
        result.note = naIgesLeftOutMessage(context.leftOutKinds());
        // Subfigures may hold instances of subfigures: cycles among them are cut, boxes made
        // inside out, and a file that nests deeper or expands to more drawing than the views can
        // do in seconds refused.
        const std::vector<Na3DViewFigureBase*> read(list.begin() + before, list.end());
        // Cycles must be cut before the boxes are computed and the nesting is judged, as both
        // follow parts into the parts they contain.
        naUnbindPartCycles(additions.parts());
        naRefreshPartBoxes(additions.parts(), read);
        if (const std::wstring refusal = naPartNestingRefusal(additions.parts(), read);
            !refusal.empty())
            throw NaException<int>(refusal, 2);
        // A file whose geometry is only in entities this reader does not take (solids and
        // shells of a boundary representation) would otherwise open as nothing, silently.
        if (list.size() > before || !additions.parts().empty()) return result;
        // Here the note is kept, unlike after an exception, so the user can see which kinds of
        // entity the file held instead.
        result.message = naIgesNothingReadableMessage();
    } catch (const NaException<int>& e) {
        int code = 0;
        e.getCode(code);
        // A stop by the user is no error: the message stays empty and only the flag is set.
        if (code == NaIgesReadContext::kStopped)
            result.stopped = true;
        else
            e.getMessage(result.message);
        result.note.clear();
    } catch (const std::bad_alloc&) {
        result.message = L"メモリが不足しているため、図形を作成できませんでした。";
        result.note.clear();
    } catch (const std::exception&) {
        result.message = L"読み込み中にエラーが発生しました。";
        result.note.clear();
    }
    // Reached only on failure. The context was a local of the try block and is already gone, with
    // the subfigure figures it owned; what remains to undo is the additions and the list beyond
    // its old length.
    additions.rollBack(list, before);
    return result;
}

NaExchangeReadResult naReadIgesFile(CTalvixDoc& document, const QString& path,
                                    std::vector<Na3DViewFigureBase*>& list, NaLoadMonitor& monitor,
                                    bool inserting) {
    NaExchangeReadResult result(document);
    QFile file(path);
    // A file that cannot be opened gives the result as constructed, with no message set here.
    if (!file.open(QIODevice::ReadOnly)) return result;
    const QByteArray data = file.readAll();
    file.close();
    const std::size_t before = list.size();
    NaExchangeAdditions additions(document);
    additions.setReplacing(!inserting);
    const NaIgesReadResult r = naReadIges(data, additions, list, monitor);
    if (!r.ok()) {
        result.message = r.message;
        // The note survives only when nothing readable was found, and is then put below the
        // message on a line of its own.
        if (!r.note.empty()) result.message += L"\n" + r.note;
        result.stopped = r.stopped;
        return result;
    }
    // What was read is kept; the user is told what was left out.
    result.message = r.note;
    // When opening, nothing is committed here: the additions move into the result and their commit
    // is left to whoever receives it.
    if (!inserting) {
        result.items = std::move(additions);
        return result;
    }
    // When inserting, the document is changed through the monitor on the user's thread, and this
    // thread goes on only with the answer. False is treated as a stop: the additions and the new
    // figures in the list are undone.
    if (!monitor.runOnUserThread([&] { additions.commit(); })) {
        additions.rollBack(list, before);
        result.stopped = true;
    }
    return result;
}

#include "fileio/exchange/NaDxfReader.h"

#include <QByteArray>
#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <new>
#include <unordered_map>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaBlockRef.h"
#include "document/NaPartNesting.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/basic/NaTextFigure.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "fileio/exchange/NaDxfGeometry.h"
#include "fileio/exchange/NaDxfReaderState.h"
#include "fileio/exchange/NaDxfText.h"
#include "fileio/exchange/NaLoadMonitor.h"
#include "foundation/Na3DArc.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDecimalReal.h"
#include "foundation/NaFinitePoint.h"
#include "foundation/NaLegacyText.h"
#include "foundation/NaRotationAngles.h"
#include "foundation/NaTolerance.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"

std::wstring naDxfBrokenFileMessage() {
    return L"ファイルが壊れているか、フォーマットが違います。";
}

std::wstring naDxfBinaryFileMessage() {
    return L"バイナリ形式のDXFファイルは読み込めません。"
           L"テキスト(ASCII)形式のDXFファイルで保存し直してから開いてください。";
}

std::wstring naDxfNothingReadableMessage() {
    return L"読み込める図形がありませんでした。";
}

std::wstring naDxfSkippedKindsMessage(const std::vector<std::pair<std::wstring, int>>& skipped,
                                      const NaDxfReadNotes& notes) {
    std::wstring text;
    if (!skipped.empty() || notes.paperSpace > 0)
        text = L"次の種類の図形は読み込めないため、読み飛ばしました。";
    // A drawing of many kinds is told its ten most frequent ones; the rest are summed.
    std::vector<std::pair<std::wstring, int>> kinds = skipped;
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    constexpr size_t kListed = 10;
    long long restKinds = 0, restCount = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (i < kListed) {
            text += L"\n" + kinds[i].first + L"：" + std::to_wstring(kinds[i].second) + L"個";
        } else {
            ++restKinds;
            restCount += kinds[i].second;
        }
    }
    if (restKinds > 0)
        text +=
            L"\nほか" + std::to_wstring(restKinds) + L"種類：" + std::to_wstring(restCount) + L"個";
    if (notes.paperSpace > 0)
        text += L"\nペーパー空間の図形：" + std::to_wstring(notes.paperSpace) + L"個";
    // What was read in part, each in a sentence of its own.
    auto sentence = [&text](const std::wstring& s) { text += (text.empty() ? L"" : L"\n") + s; };
    if (notes.arrayInserts > 0)
        sentence(L"パーツを配列で並べる挿入" + std::to_wstring(notes.arrayInserts) +
                 L"個は、それぞれ最初の1つだけを読み込みました。");
    if (notes.cycleCuts > 0)
        sentence(L"パーツが自分自身を含むように挿入されていたため、循環を作る挿入" +
                 std::to_wstring(notes.cycleCuts) + L"個を外しました。");
    if (notes.malformed > 0)
        sentence(L"数値として読めない値を含む図形" + std::to_wstring(notes.malformed) +
                 L"個は、読み込みませんでした。");
    if (notes.nonPositiveRadius > 0)
        sentence(L"半径が0以下の円または円弧" + std::to_wstring(notes.nonPositiveRadius) +
                 L"個は、読み込みませんでした。");
    if (notes.cutTexts > 0)
        sentence(L"4095バイトを超える文字列" + std::to_wstring(notes.cutTexts) +
                 L"個は、先頭の4095バイトまでを読み込みました。");
    return text;
}

NaDxfReadResult::~NaDxfReadResult() {
    for (Na3DViewFigureBase* f : figures) delete f;
}

namespace {

constexpr double kDegree = 0.0174532925199433;

// The build of one figure list in progress: deleted unless handed on.
struct OwnedFigures {
    std::vector<NaDxfMade> made;
    OwnedFigures() = default;
    OwnedFigures(const OwnedFigures&) = delete;
    OwnedFigures& operator=(const OwnedFigures&) = delete;
    ~OwnedFigures() {
        for (NaDxfMade& m : made) delete m.figure;
    }
};

}  // namespace

// ---- lines -------------------------------------------------------------------------------------

NaDxfLineSource::NaDxfLineSource(QIODevice& in) : m_in(in) {}

bool NaDxfLineSource::fill() {
    if (m_end) return false;
    // Chunks of up to 1 MB, but no larger than what is left: a small file (or the rest of one)
    // must not pay for clearing a megabyte it never fills. Held bytes move to the front and the
    // chunk follows them.
    size_t kept = 0;
    if (m_holding) {
        kept = m_buffer.size() - m_heldFrom;
        m_buffer.erase(0, m_heldFrom);
        m_heldFrom = 0;
    }
    constexpr qint64 kChunk = 1 << 20;
    const qint64 left = m_in.bytesAvailable();
    const qint64 chunk = left > 0 ? std::min(left, kChunk) : qint64{1} << 16;
    m_buffer.resize(kept + static_cast<size_t>(chunk));
    const qint64 n = m_in.read(m_buffer.data() + kept, chunk);
    m_pos = kept;
    if (n <= 0) {
        m_end = true;
        m_buffer.resize(kept);
        return false;
    }
    m_buffer.resize(kept + static_cast<size_t>(n));
    return true;
}

int NaDxfLineSource::peekByte() {
    if (m_pos >= m_buffer.size() && !fill()) return -1;
    return static_cast<unsigned char>(m_buffer[m_pos]);
}

bool NaDxfLineSource::next(std::string& line) {
    if (!m_pending.empty()) {
        line = std::move(m_pending.back().text);
        m_consumed += m_pending.back().bytes;
        m_lastBytes = m_pending.back().bytes;
        m_lastCut = false;
        m_pending.pop_back();
        return true;
    }
    line.clear();
    int64_t taken = 0;
    bool any = false;
    for (;;) {
        if (m_pos >= m_buffer.size() && !fill()) break;
        any = true;
        // The run of the line that the buffer holds, up to its end or the buffer's.
        const char* begin = m_buffer.data() + m_pos;
        const char* stop = m_buffer.data() + m_buffer.size();
        const char* end = begin;
        while (end != stop && *end != '\n' && *end != '\r') ++end;
        // One byte past the limit is kept to see whether the limit falls inside a character;
        // the rest of a longer line is only counted.
        const size_t run = static_cast<size_t>(end - begin);
        if (line.size() <= kMaxLine) line.append(begin, std::min(run, kMaxLine + 1 - line.size()));
        m_pos += run;
        taken += static_cast<int64_t>(run);
        if (end == stop) continue;
        ++m_pos;
        ++taken;
        if (*end == '\r' && peekByte() == '\n') {
            ++m_pos;
            ++taken;
        }
        break;
    }
    if (!any) return false;
    m_lastCut = line.size() > kMaxLine;
    if (m_lastCut)
        line.resize(naDxfCutLength(line, kMaxLine, m_codePage ? m_codePage : naLegacyCodePage()));
    m_consumed += taken;
    m_lastBytes = taken;
    return true;
}

void NaDxfLineSource::giveBack(std::string line, int64_t bytes) {
    m_consumed -= bytes;
    m_pending.push_back({std::move(line), bytes});
}

void NaDxfLineSource::hold() {
    m_holding = true;
    m_heldFrom = m_pos;
    m_heldConsumed = m_consumed;
    m_heldLastBytes = m_lastBytes;
    m_heldPending = m_pending;
}

void NaDxfLineSource::rewind() {
    m_pos = m_heldFrom;
    m_consumed = m_heldConsumed;
    m_lastBytes = m_heldLastBytes;
    m_pending.swap(m_heldPending);
    release();
}

void NaDxfLineSource::release() {
    m_holding = false;
    m_heldPending.clear();
}

// ---- numbers ----------------------------------------------------------------------------------

int naDxfParseInt(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t v = 0;
    bool digits = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        digits = true;
        if (v < 4000000000LL) v = v * 10 + (s[i] - '0');
    }
    if (!digits) return 0;
    if (negative) v = -v;
    if (v > 2147483647LL) v = 2147483647LL;
    if (v < -2147483647LL) v = -2147483647LL;
    return static_cast<int>(v);
}

// The real of the line: 0 for text that is no number (and for a magnitude too small to hold);
// false for a number no double holds finitely ("nan", "inf", 1e999). `whole` tells whether the
// line is that number and nothing else but blanks before and after it.
static bool parseDxfNumber(const std::string& s, double& v, bool& whole) {
    v = 0;
    whole = false;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    const char* b = s.data() + i;
    const char* e = s.data() + s.size();
    // A "+" the conversion does not take; a sign after it is no number.
    if (b != e && *b == '+' && ++b != e && *b == '-') return true;
    double parsed = 0;
    const auto r = naDecimalReal(b, e, parsed);
    if (r.ec != std::errc()) return true;
    whole = std::all_of(r.ptr, e, blank);
    if (!std::isfinite(parsed)) return false;
    v = parsed;
    return true;
}

double NaDxfPlacement::read(const std::string& line) {
    double v = 0;
    bool whole;
    const bool finite = parseDxfNumber(line, v, whole);
    // "nan", "inf" or 1e999 is no number the drawing can mean, as "2,5" is not.
    malformed = malformed || !whole || !finite;
    if (!finite || !(std::fabs(v) < kDxfLargestCoordinate)) {
        unreadable = true;
        return 0;
    }
    return v;
}

double NaDxfPlacement::real(const std::string& line) {
    double v = 0;
    bool whole;
    const bool finite = parseDxfNumber(line, v, whole);
    malformed = malformed || !whole;
    // "nan", "inf", or a magnitude no drawing has, reads as 0.
    return finite && std::fabs(v) < kDxfLargestValue ? v : 0;
}

// ---- the reader -------------------------------------------------------------------------------

NaDxfReader::NaDxfReader(QIODevice& in, int64_t fileSize, const NaDxfReadContext& context,
                         NaLoadMonitor& monitor, NaDxfReadResult& result)
    : m_lines(in),
      m_fileSize(fileSize),
      m_context(context),
      m_monitor(monitor),
      m_result(result),
      m_defaultMaterial(context.defaultMaterial),
      m_arc(naDefaultArcImportChoice()),
      m_skippedKinds(kToldApartKinds) {
    for (Na3DViewMaterial* m : context.materials)
        if (m) m_materialsByName.emplace(m->m_name, m);
    for (Na3DViewFigureGroup* g : context.groups) {
        if (!g) continue;
        NaDxfLayer record;
        record.group = g;
        record.material = m_defaultMaterial;
        m_layers.emplace(g->m_name, record);
    }
}

const std::string& NaDxfReader::readValue() {
    if (!m_lines.next(m_line)) throw EndOfFile();
    return m_line;
}

void NaDxfReader::giveBackCode() {
    m_lines.giveBack("0", m_codeBytes);
}

int NaDxfReader::nextCode() {
    if (!m_lines.next(m_line)) throw EndOfFile();
    m_codeBytes = m_lines.lastBytes();
    return naDxfParseInt(m_line);
}

void NaDxfReader::progressStep() {
    const int64_t bytes = m_lines.consumed();
    if (m_progressStep * 50000 < bytes) {
        m_monitor.setSubText(std::to_wstring(bytes) + L" / " + std::to_wstring(m_fileSize) +
                             L"バイト");
        const int64_t percent = m_fileSize > 0 ? bytes * 100 / m_fileSize : 0;
        m_monitor.setPos(static_cast<int>(percent < 0 ? 0 : percent > 100 ? 100 : percent));
        ++m_progressStep;
    }
    if (m_monitor.stopRequested()) throw Stopped();
}

// Section and block marks met out of place, the records of a polyline met without it, and what
// draws nothing by itself (viewports, attribute templates) are not the user's loss.
static bool dxfDrawsNothing(const std::string& type) {
    static const char* const kNotDrawn[] = {"ENDSEC", "SECTION", "EOF",    "BLOCK",   "ENDBLK",
                                            "SEQEND", "VERTEX",  "ATTDEF", "VIEWPORT"};
    if (type.empty()) return true;
    for (const char* k : kNotDrawn)
        if (type == k) return true;
    return false;
}

void NaDxfReader::noteSkipped(const std::string& type) {
    if (dxfDrawsNothing(type)) return;
    // The kind as the user reads it: printable characters only, at most 40 of them.
    std::wstring name;
    for (char c : type) {
        if (name.size() >= 40) break;
        if (c > ' ' && c < 127) name.push_back(static_cast<wchar_t>(c));
    }
    if (name.empty()) return;
    auto [at, added] = m_skippedKindNumbers.emplace(name, static_cast<int>(m_skippedKinds.size()));
    if (added) m_skippedKinds.push_back(name);
    noteRun(at->second);
}

void NaDxfReader::noteRun(int kind) {
    const int64_t number = m_skippedSoFar++;
    if (!m_skipInto->empty() && m_skipInto->back().kind == kind &&
        m_skipInto->back().count < 2147483647) {
        ++m_skipInto->back().count;
        return;
    }
    m_skipInto->push_back({kind, 1, number});
}

bool NaDxfReader::unreadable(const char* type) {
    noteSkipped(type);
    return false;
}

bool NaDxfReader::unreadable(const char* type, const NaDxfPlacement& place) {
    if (place.malformed) {
        noteRun(kMalformedEntities);
        return false;
    }
    return unreadable(type);
}

void NaDxfReader::ensureArcChoice() {
    if (m_arcAsked) return;
    m_arcAsked = true;
    m_monitor.askArcImport(m_arc);
}

// ---- layers and colours -----------------------------------------------------------------------

Na3DViewMaterial* NaDxfReader::getDxfMaterial(int number) {
    if (number <= 0) return m_defaultMaterial;
    const uint32_t rgb = dxfColorToRgb(number);
    const std::wstring name = CTalvixDoc::ColorMaterialName(rgb);
    auto it = m_materialsByName.find(name);
    if (it != m_materialsByName.end()) return it->second;
    auto* m = new Na3DViewMaterial(name);
    m_result.items.addMaterial(m);
    m->setBaseColor(rgb);
    m_materialsByName.emplace(name, m);
    return m;
}

std::wstring NaDxfReader::decode(const std::string& bytes, bool controlCodes) const {
    return naDxfUnescape(m_codePage ? naBytesToWide(bytes.data(), bytes.size(), m_codePage)
                                    : naLegacyToWide(bytes),
                         controlCodes);
}

NaDxfLayer* NaDxfReader::layerNamed(const std::string& bytes, bool create) {
    const std::wstring name = decode(bytes);
    auto it = m_layers.find(name);
    if (it != m_layers.end()) return &it->second;
    if (!create) return nullptr;
    NaDxfLayer record;
    record.group = newGroup(name);
    record.material = m_defaultMaterial;
    return &m_layers.emplace(name, record).first->second;
}

Na3DViewFigureGroup* NaDxfReader::newGroup(const std::wstring& name) {
    return m_result.items.addGroup(name);
}

void NaDxfStyle::setLayer(NaDxfReader& reader, const std::string& name) {
    // Layer "0" is the drawing's default layer: its figures join no group.
    if (name == "0") {
        layer = reader.layerNamed(name, false);
        zeroLayer = true;
        return;
    }
    zeroLayer = false;
    layer = reader.layerNamed(name, true);
}

Na3DViewMaterial* NaDxfStyle::material(NaDxfReader& reader) const {
    // 256 (BYLAYER), and no colour at all, mean the layer's colour.
    if (color == 256) return layer ? layer->material : reader.defaultMaterial();
    return reader.getDxfMaterial(color);
}

Na3DViewFigureGroup* NaDxfStyle::group() const {
    return layer && !zeroLayer ? layer->group : nullptr;
}

bool NaDxfStyle::take(NaDxfReader& reader, int code, const std::string& value) {
    if (code == 8) {
        setLayer(reader, value);
        return true;
    }
    if (code == 62) {
        color = naDxfParseInt(value);
        return true;
    }
    return false;
}

void NaDxfReader::readDxfLayerEntry() {
    std::string name;
    bool named = false;
    Na3DViewMaterial* material = m_defaultMaterial;
    bool visible = true, locked = false;
    for (;;) {
        const int code = nextCode();
        if (code == 0) {
            giveBackCode();
            break;
        }
        const std::string& v = readValue();
        if (code == 2) {
            name = v;
            named = true;
        } else if (code == 62) {
            const int c = naDxfParseInt(v);
            material = c > 0 ? getDxfMaterial(c) : m_defaultMaterial;
            if (c < 0) visible = false;
        } else if (code == 70) {
            locked = (naDxfParseInt(v) & (1 | 2 | 4)) != 0;
        }
    }
    if (!named) return;
    const std::wstring wide = decode(name);
    if (m_layers.count(wide)) return;
    NaDxfLayer record;
    record.group = newGroup(wide);
    record.group->setSelectionLock(locked);
    record.material = material;
    record.visible = visible;
    m_layers.emplace(wide, record);
}

// ---- figures ----------------------------------------------------------------------------------

void NaDxfReader::addMade(std::vector<NaDxfMade>& out, Na3DViewFigureBase* figure,
                       const NaDxfStyle& style) {
    out.push_back({figure, style.layer, style.group()});
}

bool NaDxfReader::addMeshMade(std::vector<NaDxfMade>& out, NaTPolyMesh* solid,
                              const NaDxfStyle& style) {
    if (solid->getTriangleCount() == 0) {
        delete solid;
        return false;
    }
    auto* f = new Na3DViewTPolyMesh();
    f->setMaterial(style.material(*this));
    f->setGeometry(solid);
    addMade(out, f, style);
    return true;
}

Na3DViewArc* NaDxfReader::makeDxfCircleGeometry(const NaOcsMatrix& m, const Na3DPoint& centre,
                                               double radius) {
    return makeDxfArcGeometry(m, 0.0, centre, NaTwoPi, radius);
}

Na3DViewArc* NaDxfReader::makeDxfArcGeometry(const NaOcsMatrix& m, double start,
                                            const Na3DPoint& centre, double end, double radius) {
    Na3DPoint c = centre, n(0, 0, 1), s(radius * std::cos(start), radius * std::sin(start), 0);
    transformByOcs(c, m, true);
    transformByOcs(n, m, true);
    transformByOcs(s, m, true);
    if (!naIsFinite(c) || !naIsFinite(n) || !naIsFinite(s)) return nullptr;
    n.normalize();
    auto* arc = new Na3DArc(c, n, s, 0.0);
    arc->setAngle(end - start);
    auto* f = new Na3DViewArc();
    f->setGeometry(arc);
    return f;
}

bool NaDxfReader::readDxfEntity(const std::string& type, std::vector<NaDxfMade>& out,
                                bool insideBlocks) {
    if (type == "3DFACE") return readDxf3DFace(out);
    if (type == "POLYLINE") return readDxfPolyline(out);
    if (type == "LWPOLYLINE") return readDxfLwPolyline(out);
    if (type == "LINE") return readDxfLine(out);
    if (type == "POINT") return readDxfPoint(out);
    if (type == "CIRCLE") return readDxfCircle(out, false);
    if (type == "ARC") return readDxfCircle(out, true);
    if (type == "TEXT") return readDxfText(out);
    if (type == "INSERT") return readDxfInsert(out, insideBlocks, nullptr);
    if (type == "SOLID") return readDxfSolid(out);
    if (type == "SPLINE") return readDxfSpline(out);
    // Any other entity is passed over up to its end, and counted for the user.
    noteSkipped(type);
    while (nextCode() != 0) readValue();
    giveBackCode();
    return false;
}

bool NaDxfReader::entityInPaperSpace() {
    // Programs write 67 among the first codes of an entity, but nothing says so: the whole
    // entity is looked at, and read again from its first pair.
    m_lines.hold();
    bool paper = false;
    for (int code; (code = nextCode()) != 0;) {
        const std::string& v = readValue();
        if (code == 67) paper = naDxfParseInt(v) == 1;
    }
    if (!paper) {
        m_lines.rewind();
        return false;
    }
    m_lines.release();
    giveBackCode();
    return true;
}

void NaDxfReader::passOverPaperSpace(const std::string& type) {
    if (!dxfDrawsNothing(type) && m_result.notes.paperSpace < 2147483647)
        ++m_result.notes.paperSpace;
    // The vertices of a POLYLINE and the attributes of an INSERT, up to their SEQEND, go with
    // it.
    if (type != "POLYLINE" && type != "INSERT") return;
    for (;;) {
        nextCode();
        const int64_t codeBytes = m_codeBytes;
        const std::string record = readValue();
        if (record != "VERTEX" && !equalsNoCase(record, "ATTRIB") &&
            !equalsNoCase(record, "SEQEND")) {
            m_lines.giveBack(record, m_lines.lastBytes());
            m_lines.giveBack("0", codeBytes);
            return;
        }
        while (nextCode() != 0) readValue();
        giveBackCode();
        if (equalsNoCase(record, "SEQEND")) return;
    }
}

bool NaDxfReader::readDxfPoint(std::vector<NaDxfMade>& out) {
    NaDxfStyle style;
    NaDxfPlacement place;
    Na3DPoint p;
    for (int code; (code = nextCode()) != 0;) {
        const std::string& v = readValue();
        if (style.take(*this, code, v)) continue;
        if (code == 10) p.x = place.read(v);
        else if (code == 20) p.y = place.read(v);
        else if (code == 30) p.z = place.read(v);
    }
    giveBackCode();
    if (place.failed()) return unreadable("POINT", place);
    addMade(out, new Na3DViewPoint(p, style.material(*this)), style);
    return false;
}

bool NaDxfReader::readDxfLine(std::vector<NaDxfMade>& out) {
    NaDxfStyle style;
    NaDxfPlacement place;
    Na3DPoint a, b;
    for (int code; (code = nextCode()) != 0;) {
        const std::string& v = readValue();
        if (style.take(*this, code, v)) continue;
        switch (code) {
            case 10: a.x = place.read(v); break;
            case 20: a.y = place.read(v); break;
            case 30: a.z = place.read(v); break;
            case 11: b.x = place.read(v); break;
            case 21: b.y = place.read(v); break;
            case 31: b.z = place.read(v); break;
            default: break;  // the extrusion of a LINE moves nothing: its ends are world points
        }
    }
    giveBackCode();
    if (place.failed()) return unreadable("LINE", place);
    addMade(out, new Na3DViewSegment(Na3DSegment(a, b), style.material(*this)), style);
    return false;
}

// The corners of a 3DFACE or SOLID, each coordinate kept under its own group code (10..13,
// 20..23, 30..33) in whatever order the codes come. A face without any code of the fourth corner
// has it equal to the third.
struct NaDxfCorners {
    Na3DPoint c[4];
    bool fourthGiven = false;

    void take(int code, double value) {
        const int axis = code / 10 - 1, k = code % 10;
        if (axis < 0 || axis > 2 || k > 3) return;
        double* p[4][3] = {{&c[0].x, &c[0].y, &c[0].z},
                           {&c[1].x, &c[1].y, &c[1].z},
                           {&c[2].x, &c[2].y, &c[2].z},
                           {&c[3].x, &c[3].y, &c[3].z}};
        *p[k][axis] = value;
        if (k == 3) fourthGiven = true;
    }
    void finish() {
        if (!fourthGiven) c[3] = c[2];
    }
};

static bool cornerCode(int code) {
    return code >= 10 && code <= 33 && code % 10 <= 3;
}

// How far apart two corners of a face may lie and be one corner written twice: NaEpsilon in the
// units of a face of 1 to 1024 units, and the same share of a smaller or larger face (by
// the power of two that brings its corners' box into that range), so that the faces of a part
// drawn in metres keep the corners they have drawn in millimetres.
static double dxfCornerTolerance(const Na3DPoint c[4]) {
    NaPointBounds box;
    for (int k = 0; k < 4; ++k) box.add(c[k]);
    return naLengthTolerance(NaEpsilon, box.extent());
}

static bool dxfCornersDiffer(const Na3DPoint& a, const Na3DPoint& b, double tolerance) {
    return std::fabs(a.x - b.x) > tolerance || std::fabs(a.y - b.y) > tolerance ||
           std::fabs(a.z - b.z) > tolerance;
}

static bool fourthDiffers(const Na3DPoint c[4]) {
    return dxfCornersDiffer(c[3], c[2], dxfCornerTolerance(c));
}

bool NaDxfReader::readDxf3DFace(std::vector<NaDxfMade>& out) {
    NaDxfStyle style;
    NaDxfPlacement place;
    NaDxfCorners corners;
    for (int code; (code = nextCode()) != 0;) {
        const std::string& v = readValue();
        if (style.take(*this, code, v)) continue;
        if (cornerCode(code)) corners.take(code, place.read(v));
    }
    giveBackCode();
    if (place.failed()) return unreadable("3DFACE", place);
    corners.finish();
    const Na3DPoint* c = corners.c;
    // A triangle is often written as a face whose corners repeat (the fourth equal to the third,
    // or to the first, or the first written twice): the face is the outline of its distinct
    // corners, in order.
    const double tolerance = dxfCornerTolerance(c);
    Na3DPoint outline[4];
    int n = 0;
    for (int k = 0; k < 4; ++k)
        if (n == 0 || dxfCornersDiffer(c[k], outline[n - 1], tolerance)) outline[n++] = c[k];
    if (n > 1 && !dxfCornersDiffer(outline[n - 1], outline[0], tolerance)) --n;
    Na3DViewMaterial* m = style.material(*this);
    if (n < 3) {
        // Fewer than three distinct corners: the face as written, flat as it is.
        addMade(out, new Na3DViewTriangle(Na3DTriangle(c[0], c[1], c[2]), m), style);
        return false;
    }
    addMade(out, new Na3DViewTriangle(Na3DTriangle(outline[0], outline[1], outline[2]), m), style);
    if (n == 4)
        addMade(out, new Na3DViewTriangle(Na3DTriangle(outline[0], outline[2], outline[3]), m),
                style);
    return false;
}

bool NaDxfReader::readDxfCircle(std::vector<NaDxfMade>& out, bool isArc) {
    NaDxfStyle style;
    NaDxfPlacement place;
    Na3DPoint centre, n(0, 0, 1);
    double radius = 0, start = 0, end = 0;
    bool extruded = false;
    NaOcsMatrix m;
    for (int code; (code = nextCode()) != 0;) {
        const std::string& v = readValue();
        if (style.take(*this, code, v)) continue;
        switch (code) {
            case 10: centre.x = place.read(v); break;
            case 20: centre.y = place.read(v); break;
            case 30: centre.z = place.read(v); break;
            case 40: radius = place.read(v); break;
            case 50: start = place.real(v); break;
            case 51: end = place.real(v); break;
            case 210: n.x = place.read(v); extruded = true; break;
            case 220: n.y = place.read(v); break;
            case 230: n.z = place.read(v); m = makeOcsMatrix(n); break;
            default: break;
        }
    }
    giveBackCode();
    const char* type = isArc ? "ARC" : "CIRCLE";
    if (place.failed()) return unreadable(type, place);
    // A circle of radius 0 draws nothing a user could see or pick; a negative radius would
    // turn it half a turn about its centre.
    if (!(radius > 0)) {
        noteRun(kNonPositiveRadii);
        return false;
    }
    // Without its x the extrusion does not count: the circle lies in the world's XY plane.
    if (!extruded) m = NaOcsMatrix();
    Na3DViewArc* f;
    if (isArc) {
        double a = start * kDegree, b = end * kDegree;
        if (a > b) b += NaTwoPi;
        f = makeDxfArcGeometry(m, a, centre, b, radius);
    } else {
        f = makeDxfCircleGeometry(m, centre, radius);
    }
    if (!f) return unreadable(type);
    f->setMaterial(style.material(*this));
    addMade(out, f, style);
    return false;
}

// The three angles of the frame whose X axis is M · (cos θ, sin θ, 0) and whose Z axis is the
// extrusion direction M · (0, 0, 1).
static void ocsRotationAngles(double& ax, double& ay, double& az, const NaOcsMatrix& m,
                              double theta) {
    Na3DPoint x(std::cos(theta), std::sin(theta), 0), z(0, 0, 1);
    transformByOcs(x, m, true);
    transformByOcs(z, m, true);
    ax = ay = 0;
    az = theta;
    if (m.isIdentity()) return;
    double a = 0, b = 0, c = 0;
    if (getRotateAnglesFromAxes(a, b, c, x, z)) {
        ax = a;
        ay = b;
        az = c;
    }
}

bool NaDxfReader::readDxfText(std::vector<NaDxfMade>& out) {
    NaDxfStyle style;
    NaDxfPlacement place;
    std::string content;
    bool contentCut = false;
    Na3DPoint insertion, alignment, n(0, 0, 1);
    bool alignmentRead = false;
    double height = 1.0, rotation = 0;
    int justifyH = -1, justifyV = -1;
    NaOcsMatrix m;
    for (int code; (code = nextCode()) != 0;) {
        const std::string& v = readValue();
        if (style.take(*this, code, v)) continue;
        switch (code) {
            case 1:
                content = v;
                contentCut = m_lines.lastCut();
                break;
            case 10: insertion.x = place.read(v); break;
            case 20: insertion.y = place.read(v); break;
            case 30: insertion.z = place.read(v); break;
            case 11: alignment.x = place.read(v); alignmentRead = true; break;
            case 21: alignment.y = place.read(v); break;
            case 31: alignment.z = place.read(v); break;
            case 40: height = place.read(v); break;
            case 50: rotation = place.real(v); break;
            case 72: justifyH = naDxfParseInt(v); break;
            case 73: justifyV = naDxfParseInt(v); break;
            case 210: n.x = place.read(v); break;
            case 220: n.y = place.read(v); break;
            case 230: n.z = place.read(v); m = makeOcsMatrix(n); break;
            default: break;
        }
    }
    giveBackCode();
    if (place.failed()) return unreadable("TEXT", place);

    // Justification: 72 is 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit; 73 is 0
    // baseline, 1 bottom, 2 middle, 3 top. The text figure knows left/centre/right and
    // bottom/centre/top.
    int h = justifyH >= 0 && justifyH <= 2 ? justifyH : justifyH == 4 ? 1 : 0;
    int vert = justifyV == 2 ? 1 : justifyV == 3 ? 2 : 0;
    if (justifyH == 4 && justifyV < 0) vert = 1;
    // A justified text is placed by its alignment point; both points are in the OCS.
    Na3DPoint anchor = (h != 0 || vert != 0) && alignmentRead ? alignment : insertion;
    transformByOcs(anchor, m, true);
    double ax, ay, az;
    ocsRotationAngles(ax, ay, az, m, rotation * kDegree);
    if (!naIsFinite(anchor)) return unreadable("TEXT");

    auto* text = new NaTextFigure();
    text->text = decode(content, true);
    text->updateSize();
    text->horizontalAlignment = static_cast<signed char>(h);
    text->verticalAlignment = static_cast<signed char>(vert);
    text->setHeight(height);
    text->setPosition(anchor);
    text->setRotation(ax, ay, az);
    auto* f = new Na3DViewTextFigure();
    f->setGeometry(text);
    f->setMaterial(style.material(*this));
    addMade(out, f, style);
    if (contentCut) noteRun(kCutTexts);
    return false;
}

bool NaDxfReader::readDxfInsert(std::vector<NaDxfMade>& out, bool insideBlocks,
                                std::wstring* referencedName) {
    NaDxfStyle style;
    NaDxfPlacement place;
    std::string name;
    Na3DPoint p, n(0, 0, 1);
    double scale[3] = {1, 1, 1}, rotation = 0;
    bool attributes = false;
    int columns = 1, rows = 1;
    NaOcsMatrix m;
    for (int code; (code = nextCode()) != 0;) {
        const std::string& v = readValue();
        // An INSERT takes its group from its layer; its figures keep their own colours.
        if (code == 8) {
            style.setLayer(*this, v);
            continue;
        }
        switch (code) {
            case 2: name = v; break;
            case 10: p.x = place.read(v); break;
            case 20: p.y = place.read(v); break;
            case 30: p.z = place.read(v); break;
            case 41: scale[0] = place.read(v); break;
            case 42: scale[1] = place.read(v); break;
            case 43: scale[2] = place.read(v); break;
            case 50: rotation = place.real(v); break;
            case 66: attributes = naDxfParseInt(v) == 1; break;
            case 70: columns = naDxfParseInt(v); break;
            case 71: rows = naDxfParseInt(v); break;
            case 210: n.x = place.read(v); break;
            case 220: n.y = place.read(v); break;
            case 230: n.z = place.read(v); m = makeOcsMatrix(n); break;
            default: break;
        }
    }
    if (attributes) {
        // The attributes (ATTRIB ... SEQEND) belong to the insert and are passed over; those
        // that are shown (flag 1 clear) are counted for the user.
        giveBackCode();
        bool inAttribute = false;
        int attributeFlags = 0;
        for (;;) {
            const int code = nextCode();
            if (code != 0) {
                const std::string& v = readValue();
                if (inAttribute && code == 70) attributeFlags = naDxfParseInt(v);
                continue;
            }
            if (inAttribute && !(attributeFlags & 1)) noteSkipped("ATTRIB");
            inAttribute = false;
            const int64_t codeBytes = m_codeBytes;
            const std::string type = readValue();
            const int64_t typeBytes = m_lines.lastBytes();
            if (equalsNoCase(type, "ATTRIB")) {
                inAttribute = true;
                attributeFlags = 0;
                continue;
            }
            if (equalsNoCase(type, "SEQEND")) continue;
            m_lines.giveBack(type, typeBytes);
            m_lines.giveBack("0", codeBytes);
            break;
        }
    } else {
        giveBackCode();
    }

    const std::wstring wide = decode(name);
    Na3DViewFigureBlock* part = nullptr;
    auto it = m_partMap.find(wide);
    if (it != m_partMap.end()) part = m_parts[it->second].part;
    if (!insideBlocks && !part) return false;
    if (place.failed()) return unreadable("INSERT", place);

    Na3DPoint position = p;
    transformByOcs(position, m, true);
    double ax, ay, az;
    ocsRotationAngles(ax, ay, az, m, rotation * kDegree);
    if (!naIsFinite(position)) return unreadable("INSERT");
    // A scale nearer to 0 than 1e-9 would collapse the part: it becomes 1e-9.
    for (double& s : scale)
        if (std::fabs(s) < 1e-9) s = 1e-9;
    auto* ref = new NaBlockRef(insideBlocks ? nullptr : part);
    ref->setTransformParams(position.x, position.y, position.z, ax, ay, az, scale[0], scale[1],
                            scale[2]);
    auto* f = new Na3DViewBlockRef();
    f->setGeometry(ref);
    if (referencedName) *referencedName = wide;
    addMade(out, f, style);
    // An array (columns and rows, spaced by 44 and 45) gives its first copy only, and the user is
    // told.
    if ((columns > 1 || rows > 1) && *m_arrayInsertsInto < 2147483647) ++*m_arrayInsertsInto;
    return false;
}

bool NaDxfReader::readDxfSolid(std::vector<NaDxfMade>& out) {
    NaDxfStyle style;
    NaDxfPlacement place;
    NaDxfCorners corners;
    Na3DPoint n(0, 0, 1);
    double thickness = 0;
    bool extruded = false;
    NaOcsMatrix m;
    for (int code; (code = nextCode()) != 0;) {
        const std::string& v = readValue();
        if (style.take(*this, code, v)) continue;
        if (cornerCode(code)) {
            corners.take(code, place.read(v));
        } else if (code == 39) {
            thickness = place.read(v);
        } else if (code == 210) {
            n.x = place.read(v);
            extruded = true;
        } else if (code == 220) {
            n.y = place.read(v);
        } else if (code == 230) {
            n.z = place.read(v);
            m = makeOcsMatrix(n);
        }
    }
    giveBackCode();
    if (place.failed()) return unreadable("SOLID", place);
    corners.finish();
    const Na3DPoint* c = corners.c;

    // The face: (1, 2, 3) and, for a quadrilateral, (3, 2, 4): the corners run 1, 2, 4, 3.
    std::vector<Na3DTriangle> faces;
    faces.emplace_back(c[0], c[1], c[2]);
    const bool quad = fourthDiffers(c);
    if (quad) faces.emplace_back(c[2], c[1], c[3]);
    std::vector<Na3DTriangle> triangles = faces;
    if (thickness != 0) {
        // A prism: the face turned down at the bottom, a copy lifted by the thickness along the
        // OCS z axis on top, and a wall along each edge of the outline 1, 2, 4, 3.
        const Na3DPoint lift(0, 0, thickness);
        const double turn =
            (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[1].y - c[0].y) * (c[2].x - c[0].x);
        std::vector<Na3DPoint> outline = {c[0], c[1]};
        if (quad) outline.push_back(c[3]);
        outline.push_back(c[2]);
        if (turn < 0) std::reverse(outline.begin(), outline.end());
        triangles.clear();
        for (const Na3DTriangle& t : faces) {
            const Na3DPoint a = t.getPoint0(), b = t.getPoint1(), d = t.getPoint2();
            const bool up = turn >= 0;
            triangles.emplace_back(up ? b : a, up ? a : b, d);              // bottom, facing down
            triangles.emplace_back(up ? a + lift : b + lift, up ? b + lift : a + lift,
                                   d + lift);                               // top, facing up
        }
        for (size_t i = 0; i < outline.size(); ++i) {
            const Na3DPoint& a = outline[i];
            const Na3DPoint& b = outline[(i + 1) % outline.size()];
            triangles.emplace_back(a, b, b + lift);
            triangles.emplace_back(a, b + lift, a + lift);
        }
        // Lifted downwards, every face looks inwards: turn them all.
        if (thickness < 0)
            for (Na3DTriangle& t : triangles) t = Na3DTriangle(t.getPoint1(), t.getPoint0(), t.getPoint2());
    }
    auto* solid = new NaTPolyMesh();
    for (Na3DTriangle& t : triangles) {
        Na3DPoint q[3] = {t.getPoint0(), t.getPoint1(), t.getPoint2()};
        for (Na3DPoint& x : q) transformByOcs(x, m, extruded);
        solid->addTriangle(Na3DTriangle(q[0], q[1], q[2]), 0);
    }
    solid->lock();
    addMeshMade(out, solid, style);
    return false;
}

bool NaDxfReader::readDxfSpline(std::vector<NaDxfMade>& out) {
    NaDxfStyle style;
    NaDxfPlacement place;
    int flags = 0, degree = 3;
    std::vector<Na3DPoint> control, fit;
    std::vector<double> knots, weights;
    Na3DPoint cp, fp;
    for (int code; (code = nextCode()) != 0;) {
        const std::string& v = readValue();
        if (style.take(*this, code, v)) continue;
        switch (code) {
            case 70: flags = naDxfParseInt(v); break;
            case 71: degree = naDxfParseInt(v); break;
            case 10: cp.x = place.read(v); break;
            case 20: cp.y = place.read(v); break;
            case 30: cp.z = place.read(v); control.push_back(cp); break;
            case 11: fp.x = place.read(v); break;
            case 21: fp.y = place.read(v); break;
            case 31: fp.z = place.read(v); fit.push_back(fp); break;
            case 40: knots.push_back(place.real(v)); break;
            case 41: weights.push_back(place.real(v)); break;
            default: break;
        }
    }
    giveBackCode();
    if (place.failed()) return unreadable("SPLINE", place);
    const bool closed = (flags & 2) != 0;
    auto* curve = new Na3DNurbsCurve();
    bool made = false;
    if (control.empty()) {
        made = !fit.empty() && NaCurveSurfaceOps::makeInterpolatingCurve(*curve, fit, closed);
    } else if (degree >= 1 && static_cast<size_t>(degree) <= control.size() &&
               knots.size() >= control.size() + static_cast<size_t>(degree) + 1) {
        weights.resize(control.size(), 1.0);
        if (closed) {
            if (control.front() == control.back()) {
                control.pop_back();
                weights.pop_back();
            }
            // A periodic knot vector: knots 1..n, one spacing before them, and 2 × degree after
            // them repeating the spacings from the start.
            const size_t n = control.size();
            if (n >= 2) {
                std::vector<double> periodic;
                periodic.push_back(knots[1] - (knots[n] - knots[n - 1]));
                periodic.insert(periodic.end(), knots.begin() + 1, knots.begin() + 1 + n);
                for (int h = 0; h < 2 * degree; ++h)
                    periodic.push_back(periodic.back() + (periodic[h + 1] - periodic[h]));
                knots.swap(periodic);
            } else {
                knots.clear();
            }
        }
        std::vector<Na3DHPoint> points;
        points.reserve(control.size());
        for (size_t i = 0; i < control.size(); ++i) {
            const double w = weights[i];
            points.emplace_back(control[i].x * w, control[i].y * w, control[i].z * w, w);
        }
        made = !knots.empty() && curve->setData(knots, points, degree, closed, false, 0.1);
    }
    if (!made) {
        delete curve;
        return false;
    }
    addMade(out, new Na3DViewNurbsCurve(curve, style.material(*this)), style);
    return false;
}

// ---- sections ---------------------------------------------------------------------------------

bool NaDxfReader::equalsNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return i == a.size() && !b[i];
}

void NaDxfReader::readHeader() {
    NaDxfDeclaredCodePage declared;
    for (;;) {
        const int code = nextCode();
        if (code == 0) {
            giveBackCode();
            break;
        }
        declared.take(code, readValue());
    }
    if (!m_codePageFixed) {
        m_codePage = declared.codePage();
        m_lines.setCodePage(m_codePage);
    }
}

void NaDxfReader::readTable() {
    bool skipTable = false;
    for (;;) {
        const int code = nextCode();
        if (code == 0) {
            const std::string v = readValue();
            progressStep();
            if (v == "ENDTAB") {
                skipTable = false;
            } else if (v == "ENDSEC") {
                return;
            }
            continue;
        }
        if (code == 2) {
            const std::string v = readValue();
            progressStep();
            if (skipTable) continue;
            if (!equalsNoCase(v, "LAYER")) {
                skipTable = true;
                continue;
            }
            // The entries of the LAYER table up to its end (normally "ENDTAB", consumed here).
            for (;;) {
                const int c = nextCode();
                if (c != 0) {
                    readValue();
                    progressStep();
                    continue;
                }
                const std::string type = readValue();
                progressStep();
                if (!equalsNoCase(type, "LAYER")) break;
                readDxfLayerEntry();
            }
            continue;
        }
        readValue();
        progressStep();
    }
}

void NaDxfReader::readBlock() {
    NaDxfBlock block;
    OwnedFigures owned;
    std::wstring name;
    Na3DPoint base;
    NaDxfPlacement place;
    // What the block passes over counts only as often as the drawing shows the block.
    std::vector<NaDxfSkippedRun>* const outer = m_skipInto;
    int* const outerArrays = m_arrayInsertsInto;
    m_skipInto = &block.skipped;
    m_arrayInsertsInto = &block.arrayInserts;
    struct Restore {
        NaDxfReader* reader;
        std::vector<NaDxfSkippedRun>* outer;
        int* outerArrays;
        ~Restore() {
            reader->m_skipInto = outer;
            reader->m_arrayInsertsInto = outerArrays;
        }
    } restore{this, outer, outerArrays};
    for (;;) {
        const int code = nextCode();
        if (code != 0) {
            const std::string& v = readValue();
            if (code == 2 || code == 3) name = decode(v);
            else if (code == 10) base.x = place.real(v);
            else if (code == 20) base.y = place.real(v);
            else if (code == 30) base.z = place.real(v);
            progressStep();
            continue;
        }
        const std::string type = readValue();
        if (type == "ENDBLK") break;
        if (type == "INSERT") {
            std::wstring referenced;
            const size_t before = owned.made.size();
            readDxfInsert(owned.made, true, &referenced);
            if (owned.made.size() > before)
                block.nested.emplace_back(referenced, static_cast<int>(before));
        } else {
            readDxfEntity(type, owned.made, true);
        }
        progressStep();
    }
    // Of the anonymous blocks, those that programs write for inserts of their own (dynamic
    // blocks "*U", hatches and arrays "*X", tables "*T") make parts like named blocks; model and
    // paper space and the blocks of dimensions, which their DIMENSION stands for, make none. Nor
    // do the layout blocks of older drawings, which spell model and paper space with a "$".
    block.anonymous = naDxfIsInsertedAnonymousBlockName(name);
    if (!name.empty() && name[0] == L'*' && !block.anonymous) return;
    if (naDxfIsLayoutBlockName(name)) return;
    // A base point that is no number would move every figure of the part by a wrong amount: the
    // block makes no part, and is counted once with the drawing's own entities.
    if (place.malformed) {
        m_skipInto = outer;
        noteRun(kMalformedEntities);
        return;
    }
    std::vector<Na3DViewFigureBase*> figures;
    figures.reserve(owned.made.size());
    for (NaDxfMade& made : owned.made) {
        made.figure->translate(-base);
        figures.push_back(made.figure);
    }
    owned.made.clear();
    auto* part = new Na3DViewFigureBlock();
    // An anonymous block's name means nothing to the user and repeats from drawing to drawing:
    // its part is named as the user's own new parts are.
    part->m_name = block.anonymous ? anonymousPartName() : name;
    if (m_partNamesKnown) m_partNames.insert(part->m_name);
    part->setFigures(figures, false);
    m_result.items.addPart(part);
    block.part = part;
    m_partMap.emplace(name, static_cast<int>(m_parts.size()));
    m_parts.push_back(std::move(block));
}

bool naDxfIsInsertedAnonymousBlockName(const std::wstring& name) {
    if (name.size() < 2 || name[0] != L'*') return false;
    const wchar_t kind = name[1];
    return kind == L'U' || kind == L'u' || kind == L'X' || kind == L'x' || kind == L'T' ||
           kind == L't';
}

std::wstring NaDxfReader::anonymousPartName() {
    if (!m_partNamesKnown) {
        NaExchangeAdditions& items = m_result.items;
        if (!items.replacing())
            for (const Na3DViewFigureBlock* p : items.document().m_parts)
                m_partNames.insert(p->m_name);
        for (const Na3DViewFigureBlock* p : items.parts()) m_partNames.insert(p->m_name);
        m_partNamesKnown = true;
    }
    for (long long n = m_result.items.nextPartIndex() + 1;; ++n) {
        std::wstring name = L"パーツ" + std::to_wstring(n);
        if (!m_partNames.count(name)) return name;
    }
}

bool naDxfIsLayoutBlockName(const std::wstring& name) {
    auto same = [&name](const wchar_t* layout) {
        size_t i = 0;
        for (; i < name.size() && layout[i]; ++i) {
            wchar_t c = name[i];
            if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
            if (c != layout[i]) return false;
        }
        return i == name.size() && !layout[i];
    };
    return same(L"$MODEL_SPACE") || same(L"$PAPER_SPACE");
}

void NaDxfReader::resolveNestedReferences() {
    if (m_parts.empty()) return;
    // Each reference inside a part places the part its name gives (the first of equal names).
    for (NaDxfBlock& b : m_parts) {
        for (const auto& [refName, at] : b.nested) {
            auto it = m_partMap.find(refName);
            if (it == m_partMap.end()) continue;
            auto* ref = static_cast<Na3DViewBlockRef*>(b.part->m_figures[static_cast<size_t>(at)]);
            ref->setBlock(m_parts[static_cast<size_t>(it->second)].part);
        }
    }
    // The references that close a cycle, met as the drawing places its parts: a part the
    // drawing places shows every part its references reach, and the reference cut is the one
    // that would place again a part being placed. Parts the drawing does not place follow in
    // file order. One walk over the parts and their references.
    std::unordered_map<const Na3DViewFigureBlock*, size_t> number;
    std::vector<Na3DViewFigureBlock*> parts, roots;
    for (size_t i = 0; i < m_parts.size(); ++i) {
        number.emplace(m_parts[i].part, i);
        parts.push_back(m_parts[i].part);
    }
    for (Na3DViewFigureBase* f : m_result.figures)
        if (f->getType() == kFigPartReference)
            if (Na3DViewFigureBlock* p = static_cast<Na3DViewBlockRef*>(f)->getBlock())
                roots.push_back(p);
    roots.insert(roots.end(), parts.begin(), parts.end());
    std::vector<std::vector<Na3DViewFigureBase*>> closing(m_parts.size());
    naVisitPartsInsideOut(
        roots, {}, [&](Na3DViewFigureBlock* part, const std::vector<Na3DViewFigureBase*>& c) {
            closing[number.at(part)] = c;  // sorted by address
        });
    // Cut those, and drop the references whose name gives no part.
    for (size_t i = 0; i < m_parts.size(); ++i) {
        NaDxfBlock& b = m_parts[i];
        if (b.nested.empty()) continue;
        const std::vector<Na3DViewFigureBase*>& cut = closing[i];
        std::vector<Na3DViewFigureBase*> kept;
        kept.reserve(b.part->m_figures.size());
        for (Na3DViewFigureBase* f : b.part->m_figures) {
            if (f->getType() == kFigPartReference &&
                (!static_cast<Na3DViewBlockRef*>(f)->getBlock() ||
                 std::binary_search(cut.begin(), cut.end(), f))) {
                delete f;
                continue;
            }
            kept.push_back(f);
        }
        b.part->m_figures.swap(kept);
        b.cycleCuts = static_cast<int>(cut.size());
    }
    // Boxes from the inside out, and the drawing's references, made before their parts were
    // complete, after them.
    naRefreshPartBoxes(parts, m_result.figures);
}

namespace {

// The parts of a read as a graph: for each part, the parts its references place (one entry a
// reference), and the parts the drawing's own references place.
struct DxfPartGraph {
    std::vector<std::vector<int>> placed;
    std::vector<int> top;

    DxfPartGraph(const std::vector<NaDxfBlock>& parts,
                 const std::vector<Na3DViewFigureBase*>& drawing) {
        std::unordered_map<const Na3DViewFigureBlock*, int> number;
        for (size_t i = 0; i < parts.size(); ++i)
            number.emplace(parts[i].part, static_cast<int>(i));
        auto target = [&number](Na3DViewFigureBase* f) {
            if (f->getType() != kFigPartReference) return -1;
            auto it = number.find(static_cast<Na3DViewBlockRef*>(f)->getBlock());
            return it == number.end() ? -1 : it->second;
        };
        placed.resize(parts.size());
        for (size_t i = 0; i < parts.size(); ++i)
            for (Na3DViewFigureBase* f : parts[i].part->m_figures)
                if (const int t = target(f); t >= 0) placed[i].push_back(t);
        for (Na3DViewFigureBase* f : drawing)
            if (const int t = target(f); t >= 0) top.push_back(t);
    }
};

// Sums that hold at their ceiling instead of wrapping: a tree of parts can place a part more
// often than any integer counts.
constexpr uint64_t kDxfCountCeiling = uint64_t(1) << 62;

uint64_t dxfSaturatedSum(uint64_t a, uint64_t b) {
    return a >= kDxfCountCeiling - b ? kDxfCountCeiling : a + b;
}

uint64_t dxfSaturatedProduct(uint64_t a, uint64_t b) {
    if (a == 0 || b == 0) return 0;
    return a > kDxfCountCeiling / b ? kDxfCountCeiling : a * b;
}

}  // namespace

void NaDxfReader::countSkipped() {
    // How often the drawing shows each part: once for each of its own references, and for a
    // part placed inside another, as often as that one is shown for each reference there. The
    // references never form a cycle, so the parts are taken in an order where every part
    // comes after all that place it.
    const DxfPartGraph graph(m_parts, m_result.figures);
    const size_t count = m_parts.size();
    std::vector<uint64_t> shown(count, 0);
    std::vector<int> placers(count, 0);
    for (int t : graph.top)
        shown[static_cast<size_t>(t)] = dxfSaturatedSum(shown[static_cast<size_t>(t)], 1);
    for (const std::vector<int>& targets : graph.placed)
        for (int t : targets) ++placers[static_cast<size_t>(t)];
    std::vector<int> ready;
    for (size_t i = 0; i < count; ++i)
        if (placers[i] == 0) ready.push_back(static_cast<int>(i));
    while (!ready.empty()) {
        const size_t p = static_cast<size_t>(ready.back());
        ready.pop_back();
        for (int t : graph.placed[p]) {
            const size_t u = static_cast<size_t>(t);
            shown[u] = dxfSaturatedSum(shown[u], shown[p]);
            if (--placers[u] == 0) ready.push_back(t);
        }
    }
    // Each kind with its total, in the order the kinds are first met where the drawing shows
    // them.
    const size_t kinds = m_skippedKinds.size();
    std::vector<uint64_t> totals(kinds, 0);
    std::vector<int64_t> first(kinds, INT64_MAX);
    auto add = [&](const NaDxfSkippedRun& run, uint64_t times) {
        if (times == 0) return;
        const size_t k = static_cast<size_t>(run.kind);
        totals[k] = dxfSaturatedSum(totals[k],
                                    dxfSaturatedProduct(static_cast<uint64_t>(run.count), times));
        first[k] = std::min(first[k], run.first);
    };
    for (const NaDxfSkippedRun& run : m_topSkipped) add(run, 1);
    for (size_t i = 0; i < count; ++i)
        for (const NaDxfSkippedRun& run : m_parts[i].skipped) add(run, shown[i]);
    uint64_t arrays = static_cast<uint64_t>(m_topArrayInserts);
    for (size_t i = 0; i < count; ++i)
        arrays = dxfSaturatedSum(
            arrays, dxfSaturatedProduct(static_cast<uint64_t>(m_parts[i].arrayInserts), shown[i]));
    const auto capped = [](uint64_t total) {
        return static_cast<int>(std::min<uint64_t>(total, 2147483647));
    };
    m_result.notes.arrayInserts = capped(arrays);
    m_result.notes.malformed = capped(totals[kMalformedEntities]);
    m_result.notes.nonPositiveRadius = capped(totals[kNonPositiveRadii]);
    m_result.notes.cutTexts = capped(totals[kCutTexts]);
    std::vector<size_t> order;
    for (size_t k = kToldApartKinds; k < kinds; ++k)
        if (totals[k] > 0) order.push_back(k);
    std::sort(order.begin(), order.end(),
              [&first](size_t a, size_t b) { return first[a] < first[b]; });
    m_result.skipped.clear();
    for (size_t k : order) m_result.skipped.emplace_back(m_skippedKinds[k], capped(totals[k]));
}

void NaDxfReader::dropUnusedAnonymousParts() {
    bool any = false;
    for (const NaDxfBlock& b : m_parts) any = any || b.anonymous;
    if (!any) return;
    // What the drawing places and what the named parts place is kept, and all they place.
    const DxfPartGraph graph(m_parts, m_result.figures);
    std::vector<char> used(m_parts.size(), 0);
    std::vector<int> stack = graph.top;
    for (size_t i = 0; i < m_parts.size(); ++i)
        if (!m_parts[i].anonymous) stack.push_back(static_cast<int>(i));
    while (!stack.empty()) {
        const size_t p = static_cast<size_t>(stack.back());
        stack.pop_back();
        if (used[p]) continue;
        used[p] = 1;
        for (int t : graph.placed[p])
            if (!used[static_cast<size_t>(t)]) stack.push_back(t);
    }
    std::vector<Na3DViewFigureBlock*> unused;
    for (size_t i = 0; i < m_parts.size(); ++i)
        if (!used[i]) unused.push_back(m_parts[i].part);
    m_result.items.deleteParts(unused);
    for (size_t i = 0; i < m_parts.size(); ++i)
        if (!used[i]) m_parts[i].part = nullptr;
}

void NaDxfReader::takeTopLevel(std::vector<NaDxfMade>& made) {
    for (NaDxfMade& m : made) {
        m_result.figures.push_back(m.figure);
        if (m.group) m_result.items.addMembership(m.figure, m.group);
        if (m.group && m.layer && !m.layer->visible) m_hidden.push_back(m.figure);
    }
    made.clear();
}

void NaDxfReader::mainLoop() {
    enum class Section { Outside, Tables, Blocks, Entities } state = Section::Outside;
    for (;;) {
        const int code = nextCode();
        switch (state) {
            case Section::Outside: {
                if (code != 0) {
                    readValue();
                    break;
                }
                if (readValue() != "SECTION") break;
                m_sawSection = true;
                if (nextCode() != 2) {
                    readValue();
                    break;
                }
                const std::string& name = readValue();
                if (equalsNoCase(name, "TABLES"))
                    state = Section::Tables;
                else if (name == "BLOCKS")
                    state = Section::Blocks;
                else if (name == "ENTITIES")
                    state = Section::Entities;
                else if (name == "HEADER")
                    readHeader();
                // From here on names are decoded: a later header must not change their reading.
                if (state != Section::Outside) m_codePageFixed = true;
                break;
            }
            case Section::Tables: {
                if (code != 0) {
                    readValue();
                    break;
                }
                if (readValue() != "TABLE") {
                    state = Section::Outside;
                    break;
                }
                readTable();
                state = Section::Outside;
                break;
            }
            case Section::Blocks: {
                if (code != 0) {
                    readValue();
                    break;
                }
                const std::string v = readValue();
                if (v == "BLOCK") {
                    readBlock();
                } else if (v == "ENDSEC") {
                    // The references inside the parts are bound once the whole file is read:
                    // which of them close cycles depends on what the drawing places.
                    state = Section::Outside;
                } else {
                    progressStep();
                }
                break;
            }
            case Section::Entities: {
                if (code != 0) {
                    readValue();
                    break;
                }
                const std::string type = readValue();
                if (type == "ENDSEC") {
                    state = Section::Outside;
                    break;
                }
                if (entityInPaperSpace()) {
                    passOverPaperSpace(type);
                    progressStep();
                    break;
                }
                OwnedFigures owned;
                readDxfEntity(type, owned.made, false);
                takeTopLevel(owned.made);
                // A cancel is seen after every entity, however long the section.
                progressStep();
                break;
            }
        }
    }
}

void NaDxfReader::run() {
    try {
        try {
            mainLoop();
        } catch (const EndOfFile&) {
            // The end of the file ends the read; an unfinished entity or block is dropped.
        }
        if (!m_sawSection) {
            fail(naDxfBrokenFileMessage());
            return;
        }
        resolveNestedReferences();
        // Blocks that insert blocks several times each can stand for more figures than any view
        // could draw in a lifetime, or nest deeper than the renderer follows: such a drawing is
        // refused before anything is kept.
        if (const std::wstring refusal =
                naPartNestingRefusal(m_result.items.parts(), m_result.figures);
            !refusal.empty()) {
            fail(refusal);
            return;
        }
        // A figure whose extent cannot be computed (placements multiplied beyond the range of
        // doubles) is dropped rather than handed to views that would have to draw it.
        std::vector<Na3DViewFigureBase*> kept;
        for (Na3DViewFigureBase* f : m_result.figures) {
            double b[6];
            f->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            bool finite = true;
            for (double x : b) finite = finite && std::isfinite(x);
            if (finite) {
                kept.push_back(f);
                continue;
            }
            m_result.items.dropMemberships(f);
            m_hidden.erase(std::remove(m_hidden.begin(), m_hidden.end(), f), m_hidden.end());
            delete f;
        }
        m_result.figures.swap(kept);
        countSkipped();
        dropUnusedAnonymousParts();
        // The references cut in the parts that stay.
        int64_t cuts = 0;
        for (const NaDxfBlock& b : m_parts)
            if (b.part) cuts += b.cycleCuts;
        m_result.notes.cycleCuts = static_cast<int>(std::min<int64_t>(cuts, 2147483647));
        // Figures of layers that are off start hidden.
        for (Na3DViewFigureBase* f : m_hidden) {
            f->m_selected = false;
            f->m_shown = false;
        }
    } catch (const Stopped&) {
        dropAll();
        m_result.stopped = true;
    } catch (const std::bad_alloc&) {
        fail(naDxfBrokenFileMessage());
    } catch (const std::length_error&) {
        fail(naDxfBrokenFileMessage());
    }
}

void NaDxfReader::dropAll() {
    for (Na3DViewFigureBase* f : m_result.figures) delete f;
    m_result.figures.clear();
    m_result.items.discard();
    m_hidden.clear();
}

void NaDxfReader::fail(const std::wstring& message) {
    dropAll();
    m_result.message = message;
}

NaDxfReadResult naReadDxf(QIODevice& in, std::int64_t fileSize, CTalvixDoc& document,
                          const NaDxfReadContext& context, NaLoadMonitor& monitor) {
    NaDxfReadResult result(document);
    // The binary form opens with a sentinel of 22 bytes instead of the first pair.
    static const char kBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";
    constexpr qint64 kSentinelSize = sizeof kBinarySentinel;  // the terminating 0 included
    if (in.peek(kSentinelSize) == QByteArray(kBinarySentinel, kSentinelSize)) {
        result.message = naDxfBinaryFileMessage();
        return result;
    }
    try {
        NaDxfReader reader(in, fileSize, context, monitor, result);
        reader.run();
    } catch (const std::exception&) {
        for (Na3DViewFigureBase* f : result.figures) delete f;
        result.figures.clear();
        result.items.discard();
        result.message = naDxfBrokenFileMessage();
    }
    return result;
}

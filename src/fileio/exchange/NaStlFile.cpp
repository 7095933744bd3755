#include "fileio/exchange/NaStlFile.h"

#include <QFileInfo>
#include <QIODevice>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "document/NaPartFigureWalk.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/exchange/NaLoadMonitor.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaDecimalReal.h"
#include "foundation/NaFinitePoint.h"
#include "foundation/NaWriteFailureMessage.h"
#include "mesh/NaTPolyMesh.h"
#include "platform/NaSafeFileWriter.h"

namespace {

constexpr std::int64_t kStlHeaderSize = 84;
constexpr std::int64_t kFacetSize = 50;
// One line read of the text form keeps at most kLineLimit - 1 bytes of text, and then its line
// end; a longer line arrives in pieces, each counting as a line.
constexpr qint64 kLineLimit = 4095;

Na3DPoint unitNormal(const Na3DTriangle& t) {
    const Na3DPoint& a = t.getPoint0();
    const Na3DPoint& b = t.getPoint1();
    const Na3DPoint& c = t.getPoint2();
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (len > 0 && std::isfinite(len)) return Na3DPoint(nx / len, ny / len, nz / len);
    // The squares left the range of doubles (sides of 1e-80 or 1e80): measured in the largest
    // component, the direction is there all the same. Only a triangle without area has none.
    const double m = std::max({std::fabs(nx), std::fabs(ny), std::fabs(nz)});
    if (!(m > 0) || !std::isfinite(m)) return Na3DPoint(0, 0, 0);
    const double x = nx / m, y = ny / m, z = nz / m;
    const double l = std::sqrt(x * x + y * y + z * z);
    return Na3DPoint(x / l, y / l, z / l);
}

void putFloat(char*& p, double v) {
    const float f = static_cast<float>(v);
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int k = 0; k < 4; ++k) *p++ = static_cast<char>((bits >> (8 * k)) & 0xFF);
}

void putPoint(char*& p, const Na3DPoint& q) {
    putFloat(p, q.x);
    putFloat(p, q.y);
    putFloat(p, q.z);
}

// The shortest text that reads back as the same double, under the C locale whatever the
// process's locale says: a part far from the origin keeps every digit of its coordinates.
void appendNumber(QByteArray& out, double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<qsizetype>(r.ptr - buf));
}

void appendTriple(QByteArray& out, const char* keyword, const Na3DPoint& p) {
    out.append(keyword);
    appendNumber(out, p.x);
    out.append(' ');
    appendNumber(out, p.y);
    out.append(' ');
    appendNumber(out, p.z);
    out.append("\r\n");
}

// Visits every facet the file holds: the meshes' triangles in order, then the triangles; false
// as soon as `facet` is.
template <typename Visit>
bool forEachFacet(const std::vector<const NaTPolyMesh*>& meshes,
                  const std::vector<Na3DTriangle>& triangles, Visit&& facet) {
    Na3DTriangle t;
    for (const NaTPolyMesh* m : meshes) {
        const int count = m->getTriangleCount();
        for (int i = 0; i < count; ++i) {
            m->getTriangle(t, i);
            if (!facet(t)) return false;
        }
    }
    for (const Na3DTriangle& triangle : triangles)
        if (!facet(triangle)) return false;
    return true;
}

bool keywordIs(std::string_view token, std::string_view keyword) {
    if (token.size() != keyword.size()) return false;
    for (size_t i = 0; i < token.size(); ++i) {
        char c = token[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != keyword[i]) return false;
    }
    return true;
}

// The 80 bytes of the binary header: the file's name, each character that is not printable
// ASCII written as "_", padded with spaces. Readers that take a file beginning with "solid" for
// the text form (some skip blanks first, some ignore case) would read nothing of a binary file
// named so: such a name follows "binary STL: ".
void fillBinaryHeader(char* header, const QString& fileName) {
    std::string text;
    for (const char32_t c : fileName.toUcs4())
        text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '_';
    const std::size_t word = text.find_first_not_of(' ');
    if (word != std::string::npos && text.size() - word >= 5 &&
        keywordIs(std::string_view(text).substr(word, 5), "solid"))
        text.insert(0, "binary STL: ");
    std::memset(header, 0x20, 80);
    std::memcpy(header, text.data(), std::min<std::size_t>(80, text.size()));
}

bool writeBinary(QIODevice& out, const std::vector<const NaTPolyMesh*>& meshes,
                 const std::vector<Na3DTriangle>& triangles, const QString& fileName) {
    std::uint64_t total = triangles.size();
    for (const NaTPolyMesh* m : meshes) total += static_cast<std::uint64_t>(m->getTriangleCount());
    // The count field is 32 bits; more facets cannot be described by the format.
    if (total > 0xFFFFFFFFull) return false;
    char header[kStlHeaderSize];
    fillBinaryHeader(header, fileName);
    for (int k = 0; k < 4; ++k) header[80 + k] = static_cast<char>((total >> (8 * k)) & 0xFF);
    if (out.write(header, kStlHeaderSize) != kStlHeaderSize) return false;

    constexpr int kBlock = 4096;
    std::vector<char> buffer(static_cast<size_t>(kBlock) * kFacetSize);
    char* p = buffer.data();
    auto flush = [&]() {
        const qint64 size = p - buffer.data();
        p = buffer.data();
        return size == 0 || out.write(buffer.data(), size) == size;
    };
    const bool written = forEachFacet(meshes, triangles, [&](const Na3DTriangle& t) {
        putPoint(p, unitNormal(t));
        putPoint(p, t.getPoint0());
        putPoint(p, t.getPoint1());
        putPoint(p, t.getPoint2());
        *p++ = 0x20;
        *p++ = 0x20;
        return p != buffer.data() + buffer.size() || flush();
    });
    return written && flush();
}

bool writeAscii(QIODevice& out, const std::vector<const NaTPolyMesh*>& meshes,
                const std::vector<Na3DTriangle>& triangles) {
    QByteArray text("solid Velmora_solid\r\n");
    const bool written = forEachFacet(meshes, triangles, [&](const Na3DTriangle& t) {
        appendTriple(text, "facet normal ", unitNormal(t));
        text.append("outer loop\r\n");
        appendTriple(text, "vertex ", t.getPoint0());
        appendTriple(text, "vertex ", t.getPoint1());
        appendTriple(text, "vertex ", t.getPoint2());
        text.append("endloop\r\nendfacet\r\n");
        if (text.size() <= (1 << 20)) return true;
        const bool ok = out.write(text) == text.size();
        text.clear();
        return ok;
    });
    if (!written) return false;
    text.append("endsolid\r\n");
    return out.write(text) == text.size();
}

float getFloat(const unsigned char* p) {
    const std::uint32_t bits = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                               (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

NaStlReadResult broken() {
    NaStlReadResult r;
    r.message = naStlBrokenFileMessage();
    return r;
}

NaStlReadResult stopped() {
    NaStlReadResult r;
    r.stopped = true;
    return r;
}

// Builds the one merged, locked solid of the corners read (nine coordinates a facet); a read
// that keeps no triangle is a broken file.
template <typename S>
NaStlReadResult finish(const std::vector<S>& corners, NaLoadMonitor& monitor) {
    auto solid = std::make_unique<NaTPolyMesh>();
    if (solid->setMergedTriangles(corners.data(), corners.size() / 9, [&monitor] {
            return monitor.stopRequested();
        }) == NaTPolyMesh::MergedBuild::Stopped)
        return stopped();
    if (solid->getTriangleCount() == 0) return broken();
    solid->recalcBoundingBox();
    NaStlReadResult r;
    r.solid = std::move(solid);
    return r;
}

NaStlReadResult readBinary(QIODevice& in, std::uint32_t count, std::int64_t fileSize,
                           NaLoadMonitor& monitor) {
    NaByteProgress progress(monitor, fileSize);
    constexpr std::uint32_t kBlock = 4096;
    std::vector<unsigned char> buffer(static_cast<size_t>(kBlock) * kFacetSize);
    // The count matches the file's size, but the memory grows with what was really read.
    std::vector<float> corners;
    corners.reserve(static_cast<size_t>(std::min<std::uint32_t>(count, 1u << 20)) * 9);
    std::uint32_t done = 0;
    while (done < count) {
        const std::uint32_t n = std::min(kBlock, count - done);
        const qint64 want = static_cast<qint64>(n) * kFacetSize;
        if (in.read(reinterpret_cast<char*>(buffer.data()), want) != want) return broken();
        const size_t base = corners.size();
        corners.resize(base + static_cast<size_t>(n) * 9);
        float* out = corners.data() + base;
        for (std::uint32_t k = 0; k < n; ++k) {
            const unsigned char* f = buffer.data() + static_cast<size_t>(k) * kFacetSize + 12;
            for (int v = 0; v < 9; ++v) {
                const float c = getFloat(f + 4 * v);
                if (!std::isfinite(c)) return broken();
                *out++ = c;
            }
            const std::uint32_t i = done + k;
            progress.advanceTo(kStlHeaderSize + kFacetSize * (static_cast<std::int64_t>(i) + 1));
            if (monitor.stopRequested()) return stopped();
        }
        done += n;
    }
    return finish(corners, monitor);
}

// Reads line pieces as a text-mode stream would deliver them, with each line end (LF, CR LF or
// a bare CR, as files written on older systems end their lines) as one line feed. A piece holds
// at most kLineLimit - 1 bytes of text; a longer line arrives in pieces. CRs before a line end
// belong to it ("\r\r\n", as text converted twice ends its lines), so that they add no blank
// line.
class LineReader {
public:
    explicit LineReader(QIODevice& in) : m_in(in), m_buffer(kChunk) {}
    // False at the end of the file. `length` is the piece's length with its line feed.
    bool next() {
        m_length = 0;
        bool any = false;
        bool ended = false;
        while (!ended && m_length < kLineLimit - 1) {
            if (m_pos == m_end && !fill()) break;
            any = true;
            // Room for the text of the piece: one byte of the limit is its line end's.
            const size_t room = static_cast<size_t>(kLineLimit - 1 - m_length);
            const char* begin = m_buffer.data() + m_pos;
            const char* stop = begin + std::min(m_end - m_pos, room);
            const char* end = begin;
            while (end != stop && *end != '\n' && *end != '\r') ++end;
            const size_t run = static_cast<size_t>(end - begin);
            std::memcpy(m_piece.data() + m_length, begin, run);
            m_length += static_cast<qint64>(run);
            m_pos += run;
            if (end == stop) {
                // A piece of the longest length ends without a line end unless one follows.
                if (m_length < kLineLimit - 1 || (m_pos == m_end && !fill())) continue;
                if (m_buffer[m_pos] != '\n' && m_buffer[m_pos] != '\r') break;
            }
            skipLineEnd();
            m_piece[static_cast<size_t>(m_length++)] = '\n';
            ended = true;
        }
        return any;
    }
    qint64 length() const { return m_length; }
    // Splits the piece, without its line feed, at spaces and tabs.
    void tokens(std::vector<std::string_view>& out) const {
        out.clear();
        qint64 end = m_length;
        if (end > 0 && m_piece[end - 1] == '\n') --end;
        qint64 i = 0;
        while (i < end) {
            while (i < end && (m_piece[i] == ' ' || m_piece[i] == '\t')) ++i;
            const qint64 start = i;
            while (i < end && m_piece[i] != ' ' && m_piece[i] != '\t') ++i;
            if (i > start) out.emplace_back(m_piece.data() + start, static_cast<size_t>(i - start));
        }
    }

private:
    static constexpr size_t kChunk = 1 << 16;

    // Reads on, keeping the bytes from m_pos; false when nothing more came.
    bool fill() {
        if (m_eof) return false;
        const size_t kept = m_end - m_pos;
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, kept);
        m_pos = 0;
        m_end = kept;
        const qint64 n = m_in.read(m_buffer.data() + kept, static_cast<qint64>(kChunk - kept));
        if (n <= 0) {
            m_eof = true;
            return false;
        }
        m_end += static_cast<size_t>(n);
        return true;
    }

    // At a CR or LF: takes the line end. A run of CRs followed by an LF is one line end; a run
    // of CRs that no LF follows ends the line at its first CR.
    void skipLineEnd() {
        if (m_buffer[m_pos] == '\n') {
            ++m_pos;
            return;
        }
        size_t crs = 0;
        for (;;) {
            if (m_pos + crs == m_end && !fill()) break;
            if (m_buffer[m_pos + crs] != '\r') break;
            ++crs;
            // A run longer than the buffer holds is taken as separate line ends.
            if (crs == kChunk - 1) break;
        }
        m_pos += m_pos + crs < m_end && m_buffer[m_pos + crs] == '\n' ? crs + 1 : 1;
    }

    QIODevice& m_in;
    std::vector<char> m_buffer;
    size_t m_pos = 0, m_end = 0;
    bool m_eof = false;
    std::array<char, kLineLimit + 1> m_piece{};
    qint64 m_length = 0;
};

// The token as a decimal real, when it is one and nothing else (a leading "+" allowed); a value
// too small for a double reads as 0, one too large as HUGE_VAL.
bool wholeNumber(std::string_view token, double& v) {
    const char* b = token.data();
    const char* e = b + token.size();
    if (b != e && *b == '+' && ++b != e && *b == '-') return false;
    v = 0;
    const auto r = naDecimalReal(b, e, v);
    return r.ec == std::errc() && r.ptr == e;
}

NaStlReadResult readAscii(QIODevice& in, std::int64_t fileSize, NaLoadMonitor& monitor) {
    std::vector<double> corners;
    NaByteProgress progress(monitor, fileSize);
    LineReader line(in);
    std::vector<std::string_view> tokens;
    std::int64_t position = 0;
    auto read = [&]() {
        if (!line.next()) return false;
        position += line.length() + 1;
        return true;
    };
    // Blank lines between facets (and around them, after the solid line and before its end),
    // as some converters write them, are passed over; a blank line inside a facet stays an error.
    auto readBetweenFacets = [&]() {
        do {
            if (!read()) return false;
            line.tokens(tokens);
        } while (tokens.empty());
        return true;
    };
    const auto isSolidEnd = [&tokens] {
        return keywordIs(tokens[0], "endsolid") || keywordIs(tokens[0], "end");
    };
    bool firstPass = true;
    for (;;) {
        if (firstPass) {
            if (!read()) return broken();
            line.tokens(tokens);
        } else if (!readBetweenFacets()) {
            // The file ends after a whole facet, its "endsolid" line missing (as a write cut off
            // there leaves it): the facets read are kept, as other programs keep them.
            return finish(corners, monitor);
        }
        progress.advanceTo(position);
        if (monitor.stopRequested()) return stopped();
        if (tokens.empty()) return broken();
        if (firstPass) {
            if (!keywordIs(tokens[0], "solid")) return broken();
            firstPass = false;
            if (!readBetweenFacets()) return broken();
        }
        // The end of a solid. Files of several solids (one a part) follow it with the next
        // "solid" line: every facet of every solid goes into the one mesh. Anything else after
        // the end, or the end of the file, ends the reading.
        while (isSolidEnd()) {
            if (!readBetweenFacets() || !keywordIs(tokens[0], "solid"))
                return finish(corners, monitor);
            progress.advanceTo(position);
            if (monitor.stopRequested()) return stopped();
            if (!readBetweenFacets()) return finish(corners, monitor);
        }
        // This line is the facet's normal, which is not used: whatever it holds is passed over,
        // as are words after "outer loop", "endloop" and "endfacet".
        if (!read()) return broken();  // outer loop
        Na3DPoint corner[3];
        for (Na3DPoint& c : corner) {
            if (!read()) return broken();
            line.tokens(tokens);
            if (tokens.size() < 4 || !keywordIs(tokens[0], "vertex")) return broken();
            if (!wholeNumber(tokens[1], c.x) || !wholeNumber(tokens[2], c.y) ||
                !wholeNumber(tokens[3], c.z) || !naIsFinite(c))
                return broken();
        }
        if (!read()) return broken();  // endloop
        if (!read()) return broken();
        line.tokens(tokens);
        if (tokens.empty() || !(keywordIs(tokens[0], "endfacet") || keywordIs(tokens[0], "end")))
            return broken();
        for (const Na3DPoint& c : corner) corners.insert(corners.end(), {c.x, c.y, c.z});
    }
}

}  // namespace

NaStlShownMeshes naStlShownMeshes(const CTalvixDoc& document) {
    NaStlShownMeshes shown;
    naForEachShownFigure(document, [&shown](Na3DViewFigureBase& f, const Na3DTMatrix* placement,
                                            Na3DViewFigureBase&) {
        const NaFigureType type = f.getType();
        if (type == kFigTriangle) {
            Na3DTriangle t = *static_cast<const Na3DTriangle*>(f.m_geometry);
            if (placement) t.transform(*placement);
            shown.triangles.push_back(t);
            return true;
        }
        // Surfaces drawn as triangles the figure does not hold as a mesh are not written.
        if (type == kFigNurbsSurface || type == kFigSubdivisionSurface || type == kFigHeightField ||
            isMetaballFigureType(type)) {
            ++shown.leftOut[static_cast<int>(type)];
            return true;
        }
        if (type != kFigTriangleMesh) return true;
        Na3DViewFigureBase* mesh = &f;
        if (placement) {
            shown.placed.emplace_back(f.clone());
            mesh = shown.placed.back().get();
            mesh->transform(*placement);
        }
        if (const NaTPolyMesh* s = static_cast<Na3DViewTPolyMesh*>(mesh)->getSolid())
            shown.meshes.push_back(s);
        return true;
    });
    return shown;
}

std::wstring naStlBrokenFileMessage() {
    return L"ファイルが壊れているか、フォーマットが違います。";
}

std::wstring naStlLeftOutMessage(const NaExportLeftOut& leftOut) {
    return naExportLeftOutMessage(L"STL", leftOut);
}

bool naWriteStl(QIODevice& out, const std::vector<const NaTPolyMesh*>& meshes, NaStlVariant variant,
                const QString& fileName, const std::vector<Na3DTriangle>& triangles) {
    return variant == NaStlVariant::Binary ? writeBinary(out, meshes, triangles, fileName)
                                           : writeAscii(out, meshes, triangles);
}

bool naExportStlFile(const QString& path, const std::vector<const NaTPolyMesh*>& meshes,
                     NaStlVariant variant, std::wstring& message,
                     const std::vector<Na3DTriangle>& triangles) {
    NaSafeFileWriter writer(path);
    if (!writer.open(QIODevice::WriteOnly)) {
        message = naWriteFailureMessage(writer);
        return false;
    }
    bool ok = false;
    try {
        ok = naWriteStl(writer, meshes, variant, QFileInfo(path).fileName(), triangles) &&
             writer.commit();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        writer.cancelWriting();
        message = naWriteFailureMessage(writer);
        return false;
    }
    return true;
}

NaStlReadResult naReadStl(QIODevice& in, std::int64_t fileSize, NaLoadMonitor& monitor) {
    try {
        unsigned char head[kStlHeaderSize];
        if (fileSize >= kStlHeaderSize &&
            in.read(reinterpret_cast<char*>(head), kStlHeaderSize) == kStlHeaderSize) {
            const std::uint32_t count = std::uint32_t(head[80]) | (std::uint32_t(head[81]) << 8) |
                                        (std::uint32_t(head[82]) << 16) |
                                        (std::uint32_t(head[83]) << 24);
            if (fileSize == kStlHeaderSize + kFacetSize * static_cast<std::int64_t>(count))
                return readBinary(in, count, fileSize, monitor);
        }
        if (!in.seek(0)) return broken();
        return readAscii(in, fileSize, monitor);
    } catch (const std::bad_alloc&) {
        NaStlReadResult r;
        r.message = L"メモリが不足しているため、図形を作成できませんでした。";
        return r;
    }
}

// The records of the basic figure kinds: point, segment, triangle, polyline, arc, text, light and
// height field.
#include <cmath>
#include <memory>

#include "document/Na3DViewMaterial.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaChunkValues.h"
#include "fileio/native/NaFigureRecords.h"
#include "fileio/native/NaTexMappingRecords.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/basic/NaHField.h"
#include "figures/basic/NaLightFigure.h"
#include "figures/basic/NaTextFigure.h"
#include "foundation/Na3DArc.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

void putPoint(NaBqtFileIO& io, const Na3DPoint& p) {
    io.putPoint(p.x, p.y, p.z);
}

// Takes 20 bytes in the stream: 2 for the tag, 4 for the size, and 14 for the typed point (a
// 2-byte type code and three 4-byte floats). The minimum entry size checked in readPolyLine is
// built on this figure.
void putPointChunk(NaBqtFileIO& io, uint16_t tag, const Na3DPoint& p) {
    io.beginChunk(tag);
    putPoint(io, p);
    io.endChunk();
}

// The values go in as bare 4-byte floats without a count or type code, so the reader has to ask
// for the same number in the same order. Doubles are narrowed on the way: 0.1 comes back as about
// 0.1000000015.
void putFloats(NaBqtFileIO& io, uint16_t tag, std::initializer_list<double> values) {
    io.beginChunk(tag);
    for (double v : values) io.putFloat(v);
    io.endChunk();
}

// Expects the tag to have been read already, with the size still ahead. A missing or non-finite
// value makes the document broken, and leaveChunk skips whatever follows the first float.
float readFloatChunk(NaBqtFileIO& io) {
    io.enterChunk();
    const float v = io.f32();
    io.leaveChunk();
    return v;
}

// The caller's array must have room for n values. A chunk with fewer than n floats is broken; one
// with more has the rest skipped by leaveChunk.
void readFloatsChunk(NaBqtFileIO& io, double* out, int n) {
    io.enterChunk();
    for (int i = 0; i < n; ++i) out[i] = io.f32();
    io.leaveChunk();
}

// ---- point ----

void writePoint(NaBqtFileIO& io, Na3DViewFigureBase& f) {
    auto& p = static_cast<Na3DViewPoint&>(f);
    // The point itself sits bare in the record: a typed point without a chunk of its own.
    putPoint(io, p.position());
    putFloats(io, 0x5112, {p.getRadius()});
}

// Like every reader here, it starts just after the figure's tag was read, so enterChunk takes the
// size first. Children may come in any order. The values are gathered in locals, and the figure is
// made only after leaveChunk.
Na3DViewFigureBase* readPoint(NaFigureReadState& st) {
    NaBqtFileIO& io = st.io;
    io.enterChunk();
    double p[3] = {0, 0, 0};
    float radius = 0.0f;
    uint16_t tag;
    while (io.nextChild(tag)) {
        // True means the tag belonged to the fields shared by figures and its payload has been
        // consumed, so the tag must not be looked at again. An unknown tag falls through to
        // skipChunk instead.
        if (st.readCommon(tag)) continue;
        // Here the tag just read is the type code of the bare point, not the start of a chunk. No
        // size follows it, so the three floats are read at once; enterChunk or skipChunk would
        // take the bytes of x for a length.
        if (tag == NaTag::Point) {
            for (double& v : p) v = io.f32();
        } else if (tag == 0x5112) {
            radius = readFloatChunk(io);
        } else {
            io.skipChunk();
        }
    }
    io.leaveChunk();
    // The material is looked up while the constructor's arguments are evaluated, so a material
    // number that names nothing throws before there is a figure to clean up.
    auto* figure = new Na3DViewPoint(Na3DPoint(p[0], p[1], p[2]), st.material());
    figure->setRadius(radius);
    st.finish(figure);
    return figure;
}

// ---- segment ----

// The segment's values as its record holds them.
struct SegmentRecord {
    Na3DPoint a, b;
    float radius = 0.0f;
};

// One list serves both directions: writeSegment calls it with a NaChunkWriter, readSegment passes
// it to naReadListed. Tag and field are therefore paired in one place, and a chunk added here is
// both written and read.
constexpr auto segmentChunks = [](auto& r, auto&& chunk) {
    chunk(0x5311, r.a);
    chunk(0x5312, r.b);
    chunk(0x5313, r.radius);
};

void writeSegment(NaBqtFileIO& io, Na3DViewFigureBase& f) {
    auto& s = static_cast<Na3DViewSegment&>(f);
    const SegmentRecord r{s.segment().getPoint0(), s.segment().getPoint1(), s.getRadius()};
    segmentChunks(r, NaChunkWriter{io});
}

Na3DViewFigureBase* readSegment(NaFigureReadState& st) {
    NaBqtFileIO& io = st.io;
    io.enterChunk();
    SegmentRecord r;
    uint16_t tag;
    // The order of the tests matters, because each tag's payload may be consumed once only. The
    // common fields are tried first, then the segment's list, and skipChunk runs only when both
    // have declined the tag.
    while (io.nextChild(tag))
        if (!st.readCommon(tag) && !naReadListed(io, tag, r, segmentChunks)) io.skipChunk();
    io.leaveChunk();
    auto* figure = new Na3DViewSegment(Na3DSegment(r.a, r.b), st.material());
    figure->setRadius(r.radius);
    st.finish(figure);
    return figure;
}

// ---- triangle ----

// The corners, in the order they are written (the triangle's own mapping follows).
constexpr auto triangleCorners = [](auto& p, auto&& chunk) {
    chunk(0x5321, p[0]);
    chunk(0x5322, p[1]);
    chunk(0x5323, p[2]);
};

void writeTriangle(NaBqtFileIO& io, Na3DViewFigureBase& f) {
    auto& t = static_cast<Na3DViewTriangle&>(f);
    const Na3DPoint corners[3] = {t.triangle().getPoint0(), t.triangle().getPoint1(),
                                  t.triangle().getPoint2()};
    triangleCorners(corners, NaChunkWriter{io});
    // The triangle's own mapping, whatever channel the views show.
    if (const NaTriangleTexCoords* m = t.ownMapping()) {
        // The chunk is left out when the triangle has no mapping of its own, and the reader then
        // never calls setMapping. Inside are the texture number and one typed u, v pair per
        // corner, in corner order.
        io.beginChunk(0x5330);
        io.putInt(io.textureNumber(m->texture));
        for (int k = 0; k < 3; ++k) io.putPair(m->u[k], m->v[k]);
        io.endChunk();
    }
}

Na3DViewFigureBase* readTriangle(NaFigureReadState& st) {
    NaBqtFileIO& io = st.io;
    io.enterChunk();
    Na3DPoint p[3];
    std::unique_ptr<NaTriangleTexCoords> mapping;
    uint16_t tag;
    while (io.nextChild(tag)) {
        if (st.readCommon(tag)) continue;
        if (tag == 0x5330) {
            io.enterChunk();
            // A new object for each mapping chunk: should a record hold two, the later one
            // replaces the earlier, which the unique_ptr frees. It also frees the mapping if a
            // read further on throws.
            mapping = std::make_unique<NaTriangleTexCoords>();
            // Number 0 is a valid mapping without a texture and gives null; any other number has
            // to name a texture of the file or the document is broken.
            mapping->texture = io.textureOrNone(io.u32());
            // readPair returns false when not even its type code can be read. That has to be
            // turned into a broken document here, or the corner would keep coordinates that never
            // came from the file.
            for (int k = 0; k < 3; ++k)
                if (!io.readPair(mapping->u[k], mapping->v[k])) NaBqtFileIO::throwBroken();
            io.leaveChunk();
        } else if (!naReadListed(io, tag, p, triangleCorners)) {
            io.skipChunk();
        }
    }
    io.leaveChunk();
    auto* figure = new Na3DViewTriangle(Na3DTriangle(p[0], p[1], p[2]), st.material());
    if (mapping) figure->setMapping(mapping.release());
    st.finish(figure);
    return figure;
}

// Reports only the texture of the triangle's own mapping. The material set is left unnamed because
// nothing is added to it here, and a mapping without a texture adds nothing at all.
void collectTriangle(Na3DViewFigureBase& f, std::unordered_set<const Na3DViewMaterial*>&,
                     std::unordered_set<const NaOpenGLTexture*>& textures) {
    auto& t = static_cast<Na3DViewTriangle&>(f);
    if (t.ownMapping() && t.ownMapping()->texture) textures.insert(t.ownMapping()->texture);
}

// ---- polyline ----

bool polylineHasSegments(Na3DViewFigureBase& f) {
    auto& p = static_cast<Na3DViewPolyLine&>(f);
    // m_geometry is tested first so that polyline() is called only when there is a line behind it.
    // A line of zero segments is refused as well, matching readPolyLine, which makes no figure
    // from one.
    return p.m_geometry && p.polyline().getSegmentCount() > 0;
}

void writePolyLine(NaBqtFileIO& io, Na3DViewFigureBase& f) {
    auto& p = static_cast<Na3DViewPolyLine&>(f);
    NaPolyLine& line = p.polyline();
    const int n = line.getSegmentCount();
    // Each segment is stored with both its ends, so a vertex shared by two neighbours is written
    // twice. Three segments give a payload of 4 + 3 × 46 = 142 bytes, the first 4 being the count.
    io.beginChunk(0x5410);
    io.putInt(static_cast<uint32_t>(n));
    for (int i = 0; i < n; ++i) {
        Na3DSegment s;
        line.getSegmentGeometry(s, i);
        io.beginChunk(0x5411);
        putPointChunk(io, 0x5412, s.getPoint0());
        putPointChunk(io, 0x5413, s.getPoint1());
        io.endChunk();
    }
    io.endChunk();
    io.putBoolChunk(0x5414, p.drawsVertices());
    putFloats(io, 0x5415, {p.getRadius()});
}

Na3DViewFigureBase* readPolyLine(NaFigureReadState& st) {
    NaBqtFileIO& io = st.io;
    io.enterChunk();
    NaPolyLine line;
    bool drawVertices = false;
    float radius = 0.0f;
    uint16_t tag;
    while (io.nextChild(tag)) {
        if (st.readCommon(tag)) continue;
        switch (tag) {
            case 0x5410: {
                io.enterChunk();
                const uint32_t n = io.u32();
                // 46 is the size of one entry: 6 bytes of tag and size, then two point chunks of
                // 20 bytes each. A count of 100 thus needs 4600 bytes left in the chunk; a count
                // the chunk cannot hold is refused before the loop starts.
                io.requireItems(n, 46);
                // Entries are read by position, not by tag, unlike the other children of the
                // record. writePolyLine must therefore keep the order entry, start, end and put
                // nothing else inside an entry, or all later points would be read from the wrong
                // bytes.
                for (uint32_t i = 0; i < n; ++i) {
                    // Entry, start and end chunks: their tags and sizes are not examined.
                    io.u16();
                    io.u32();
                    io.u16();
                    io.u32();
                    double a[3], b[3];
                    io.point(a);
                    io.u16();
                    io.u32();
                    io.point(b);
                    line.addSegment(Na3DSegment(Na3DPoint(a[0], a[1], a[2]),
                                                Na3DPoint(b[0], b[1], b[2])),
                                    0);
                }
                io.leaveChunk();
                break;
            }
            case 0x5414:
                io.enterChunk();
                // Only the byte 1 counts as true; any other value reads as false.
                drawVertices = io.boolean();
                io.leaveChunk();
                break;
            case 0x5415: radius = readFloatChunk(io); break;
            default: io.skipChunk(); break;
        }
    }
    // The chunk is left before the test for an empty line, so even when null is returned the
    // stream stands at the end of this record, ready for the next one.
    io.leaveChunk();
    // A polyline without segments is no figure.
    if (line.getSegmentCount() == 0) return nullptr;
    auto* figure = new Na3DViewPolyLine(line, st.material());
    figure->setDrawVertices(drawVertices);
    figure->setRadius(radius);
    st.finish(figure);
    return figure;
}

// ---- arc ----

// The arc's values as its record holds them. A record without its angle is taken as a full
// circle.
struct ArcRecord {
    Na3DPoint centre, normal, start;
    double angle = kTwoPi;
    float radius = 0.0f;
};

constexpr auto arcChunks = [](auto& r, auto&& chunk) {
    chunk(0x6650, r.centre);
    chunk(0x6651, r.normal);
    // Filled from getStartVector, so this is a vector although it is held and stored as a point.
    // The reader hands it back to Na3DArc in the same role.
    chunk(0x6652, r.start);
    chunk(0x6653, r.angle);
    chunk(0x6654, r.radius);
};

void writeArc(NaBqtFileIO& io, Na3DViewFigureBase& f) {
    auto& a = static_cast<Na3DViewArc&>(f);
    const Na3DArc& arc = a.arc();
    const ArcRecord r{arc.getCenter(), arc.getNormal(), arc.getStartVector(), arc.getAngle(),
                      a.getRenderRadius()};
    arcChunks(r, NaChunkWriter{io});
}

Na3DViewFigureBase* readArc(NaFigureReadState& st) {
    NaBqtFileIO& io = st.io;
    io.enterChunk();
    ArcRecord r;
    uint16_t tag;
    while (io.nextChild(tag))
        if (!st.readCommon(tag) && !naReadListed(io, tag, r, arcChunks)) io.skipChunk();
    io.leaveChunk();
    // The arguments follow the order of the getters in writeArc: centre, normal, start vector,
    // angle. The first three have the same type, so swapping two of them would still compile.
    auto* figure = new Na3DViewArc(Na3DArc(r.centre, r.normal, r.start, r.angle), st.material());
    figure->setRenderRadius(r.radius);
    st.finish(figure);
    return figure;
}

// ---- text ----

void writeText(NaBqtFileIO& io, Na3DViewFigureBase& f) {
    NaTextFigure& t = static_cast<Na3DViewTextFigure&>(f).text();
    io.putStringChunk(0x6660, t.text);
    const NaLogFont& lf = t.font;
    io.beginChunk(0x6661);
    // The five font numbers are signed but stored as u32. A height of -16 is written as
    // 0xFFFFFFF0, and i32() in readText turns it back into -16.
    io.putIntChunk(0x6662, static_cast<uint32_t>(lf.lfHeight));
    io.putIntChunk(0x6663, static_cast<uint32_t>(lf.lfWidth));
    io.putIntChunk(0x6664, static_cast<uint32_t>(lf.lfEscapement));
    io.putIntChunk(0x6665, static_cast<uint32_t>(lf.lfOrientation));
    io.putIntChunk(0x6666, static_cast<uint32_t>(lf.lfWeight));
    // The position in this array decides the tag: index 0, lfItalic, gets 0x6667 and index 7,
    // lfPitchAndFamily, gets 0x666E. The matching array in readText must keep the same order, or
    // files would load with their font fields exchanged.
    const uint8_t bytes[8] = {lf.lfItalic,        lf.lfUnderline,    lf.lfStrikeOut,
                              lf.lfCharSet,       lf.lfOutPrecision, lf.lfClipPrecision,
                              lf.lfQuality,       lf.lfPitchAndFamily};
    for (int i = 0; i < 8; ++i) {
        io.beginChunk(static_cast<uint16_t>(0x6667 + i));
        io.putByte(bytes[i]);
        io.endChunk();
    }
    io.putStringChunk(0x666F, lf.faceName());
    io.endChunk();
    // Three bare floats, not a typed point as in the other records, which is why the reader uses
    // readFloatsChunk here and not point().
    putFloats(io, 0x6680, {t.position.x, t.position.y, t.position.z});
    putFloats(io, 0x6681, {t.angleX, t.angleY, t.angleZ});
    io.beginChunk(0x6682);
    io.putByte(static_cast<uint8_t>(t.horizontalAlignment));
    io.putByte(static_cast<uint8_t>(t.verticalAlignment));
    io.endChunk();
    putFloats(io, 0x6683, {t.scale});
}

// The font of a text record that carries none: the system font at the size the platform gives it
// (not the three times larger font of new texts).
NaLogFont systemLogFont() {
    NaLogFont lf = naDefaultTextFont();
    // Integer division keeps the sign and drops the remainder: -36 becomes -12, and so does -37.
    lf.lfHeight /= 3;
    return lf;
}

Na3DViewFigureBase* readText(NaFigureReadState& st) {
    NaBqtFileIO& io = st.io;
    io.enterChunk();
    std::wstring text;
    // Starting from a complete font means that a record with no font chunk, or one lacking some of
    // its children, keeps the system font's value for each missing field.
    NaLogFont lf = systemLogFont();
    double position[3] = {0, 0, 0}, angles[3] = {0, 0, 0};
    uint8_t horizontal = 0, vertical = 0;
    double scale = 1.0;
    uint16_t tag;
    while (io.nextChild(tag)) {
        if (st.readCommon(tag)) continue;
        switch (tag) {
            case 0x6660:
                io.enterChunk();
                text = io.string();
                io.leaveChunk();
                break;
            case 0x6661: {
                io.enterChunk();
                uint16_t t;
                while (io.nextChild(t)) {
                    if (t >= 0x6662 && t <= 0x6666) {
                        io.enterChunk();
                        const int32_t v = io.i32();
                        io.leaveChunk();
                        // The tag's distance from 0x6662 picks the field: 0x6664 gives index 2,
                        // lfEscapement. The range test above keeps the index between 0 and 4.
                        int32_t* fields[] = {&lf.lfHeight, &lf.lfWidth, &lf.lfEscapement,
                                             &lf.lfOrientation, &lf.lfWeight};
                        *fields[t - 0x6662] = v;
                    } else if (t >= 0x6667 && t <= 0x666E) {
                        io.enterChunk();
                        const uint8_t v = io.byte();
                        io.leaveChunk();
                        // Works like the table of numbers, counted from 0x6667: tag 0x666A gives
                        // index 3, lfCharSet. The order must match the bytes array in writeText.
                        uint8_t* fields[] = {&lf.lfItalic,        &lf.lfUnderline,
                                             &lf.lfStrikeOut,     &lf.lfCharSet,
                                             &lf.lfOutPrecision,  &lf.lfClipPrecision,
                                             &lf.lfQuality,       &lf.lfPitchAndFamily};
                        *fields[t - 0x6667] = v;
                    } else if (t == 0x666F) {
                        io.enterChunk();
                        lf.setFaceName(io.string());  // cut to 31 characters
                        io.leaveChunk();
                    } else {
                        io.skipChunk();
                    }
                }
                io.leaveChunk();
                break;
            }
            case 0x6680: readFloatsChunk(io, position, 3); break;
            case 0x6681: readFloatsChunk(io, angles, 3); break;
            case 0x6682:
                io.enterChunk();
                horizontal = io.byte();
                vertical = io.byte();
                io.leaveChunk();
                break;
            case 0x6683: scale = readFloatChunk(io); break;
            default: io.skipChunk(); break;
        }
    }
    io.leaveChunk();
    // Fonts of absurd sizes would make the text image and its measurement unbounded.
    if (lf.lfHeight < -4096 || lf.lfHeight > 4096 || lf.lfWidth < -4096 || lf.lfWidth > 4096)
        NaBqtFileIO::throwBroken();
    auto geometry = std::make_unique<NaTextFigure>();
    geometry->text = text;
    // Text, font and scale are assigned straight to the members, which recomputes nothing by
    // itself, so updateSize is called after each of them. This stays below the check of the font's
    // height and width, so no refused font reaches it.
    geometry->updateSize();
    geometry->font = lf;
    geometry->updateSize();
    geometry->scale = scale;
    geometry->updateSize();
    // The writer stored the alignment as an unsigned byte; the cast restores the sign, so 0xFF
    // becomes -1. A file can hold any byte here, hence clampAlignment once both values are in
    // place.
    geometry->horizontalAlignment = static_cast<signed char>(horizontal);
    geometry->verticalAlignment = static_cast<signed char>(vertical);
    geometry->clampAlignment();
    geometry->setPosition(Na3DPoint(position[0], position[1], position[2]));
    geometry->setRotation(angles[0], angles[1], angles[2]);
    geometry->updateSize();
    // Held until it is returned: a material number the file lacks throws after it is made.
    auto figure = std::make_unique<Na3DViewTextFigure>();
    figure->setGeometry(geometry.release());
    figure->setMaterial(st.material());
    st.finish(figure.get());
    // Ownership passes to the caller only at this point; until then the unique_ptr deletes the
    // figure if anything throws.
    return figure.release();
}

// ---- light ----

// The light's chunks after its kind, in the order they are written.
constexpr auto lightChunks = [](auto& l, auto&& chunk) {
    chunk(0x5808, l.m_position);
    chunk(0x5810, NaDirectionValue{l.m_direction});
    chunk(0x5818, NaPackedColour{l.m_colour});
    // The list gives both the member and its setter, so that a strength read from a file goes
    // through setStrength and is not stored unchecked. The spot angle below is handled the same
    // way.
    chunk(0x5819, NaSetThrough{l, l.m_strength, &NaLightFigure::setStrength});
    // One chunk holds four values without tags of their own: the flag, then the constant, linear
    // and quadratic factors. Their order is the file layout, so reordering the arguments would
    // change what existing files mean.
    chunk(0x5820, l.m_attenuate, l.m_constantAttenuation, l.m_linearAttenuation,
          l.m_quadraticAttenuation);
    // A negative spot angle keeps the light's own.
    chunk(0x5830, NaSetThrough{l, l.m_spotAngle, &NaLightFigure::setSpotAngle},
          l.m_offCentreAttenuation, l.m_offCentreStart);
    chunk(0x5840, l.m_size);
    chunk(0x5848, l.m_square);
    chunk(0x5850, l.m_precision);
    chunk(0x5858, l.m_castsShadows);
};

void writeLight(NaBqtFileIO& io, Na3DViewFigureBase& f) {
    auto& view = static_cast<Na3DViewLight&>(f);
    const NaLightFigure& l = view.light();
    io.beginChunk(0x5800);
    // For a shown light these 4 bytes are the whole payload. Only a hidden one carries more, which
    // is why readLight goes on looking for children after the kind.
    io.putInt(static_cast<uint32_t>(l.m_kind));
    // The light's shown flag travels inside its kind chunk.
    if (!view.isShown()) io.putShown(false);
    io.endChunk();
    lightChunks(l, NaChunkWriter{io});
}

Na3DViewFigureBase* readLight(NaFigureReadState& st) {
    NaBqtFileIO& io = st.io;
    io.enterChunk();
    // Made before the loop because lightChunks reads directly into its light. A chunk missing from
    // the record leaves the value the new light started with, and a throw part way deletes the
    // figure.
    auto figure = std::make_unique<Na3DViewLight>();
    NaLightFigure& l = figure->light();
    uint16_t tag;
    while (io.nextChild(tag)) {
        if (st.readCommon(tag)) continue;
        if (tag == 0x5800) {
            io.enterChunk();
            const uint32_t kind = io.u32();
            // The comparison is made on the unsigned value, so a stored -1, read as 0xFFFFFFFF, is
            // refused together with kinds above kArea. Only then is the number cast to the signed
            // member.
            if (kind > NaLightFigure::kArea) NaBqtFileIO::throwBroken();
            l.m_kind = static_cast<int32_t>(kind);
            // The nested shown flag of a hidden light.
            uint16_t t;
            while (io.nextChild(t))
                if (!st.readCommon(t)) io.skipChunk();
            io.leaveChunk();
        } else if (!naReadListed(io, tag, l, lightChunks)) {
            io.skipChunk();
        }
    }
    io.leaveChunk();
    // Has to wait until the loop is over: the chunks set the light's members in whatever order the
    // file has them, so position and direction are both settled only now.
    figure->updateTarget();
    st.finish(figure.get());
    return figure.release();
}

// ---- height field ----

void writeHField(NaBqtFileIO& io, Na3DViewFigureBase& f) {
    auto& view = static_cast<Na3DViewHField&>(f);
    NaHField& h = view.field();
    io.putBoolChunk(0x6528, view.isSmoothShading());
    io.putIntChunk(0x6530, static_cast<uint32_t>(view.getBoundingBoxOnly()));
    uint32_t columns, rows;
    h.getGridSize(columns, rows);
    io.beginChunk(0x6500);
    io.putInt(columns);
    io.putInt(rows);
    // Rows go out whole as 4-byte floats, row after row, which the reader takes back one by one
    // with f32(). A grid of 3 columns and 2 rows gives a payload of 8 + 2 × 12 = 32 bytes.
    for (uint32_t r = 0; r < rows; ++r) io.putBytes(h.getRow(r), size_t(columns) * 4);
    io.endChunk();
    float w, d;
    h.getSize(w, d);
    putFloats(io, 0x6510, {w, d});
    const Na3DPoint& p = h.getPosition();
    putFloats(io, 0x6518, {p.x, p.y, p.z});
    double ax, ay, az;
    h.getRotation(ax, ay, az);
    putFloats(io, 0x6520, {ax, ay, az});
    naWriteTexMappings<Na3DViewHField::kChannels>(io, 0x6540, view);
}

Na3DViewFigureBase* readHField(NaFigureReadState& st) {
    NaBqtFileIO& io = st.io;
    io.enterChunk();
    bool smooth = true;
    uint32_t faceValue = 0;
    uint32_t columns = 0, rows = 0;
    // Owns the raw height rows while the record is being read, so that a throw from any later
    // chunk still frees them. The destructor also runs with null and 0, when no grid was read or
    // the field has taken it over.
    struct Grid {
        float** rows = nullptr;
        uint32_t count = 0;
        ~Grid() { naDeleteHeights(rows, count); }
    } grid;
    double size[2] = {1.0, 1.0}, position[3] = {0, 0, 0}, angles[3] = {0, 0, 0};
    std::unique_ptr<NaHFieldTexMapping> mappings[Na3DViewHField::kChannels];
    uint16_t tag;
    while (io.nextChild(tag)) {
        if (st.readCommon(tag)) continue;
        switch (tag) {
            case 0x6528:
                io.enterChunk();
                smooth = io.boolean();
                io.leaveChunk();
                break;
            case 0x6530:
                io.enterChunk();
                faceValue = io.u32();
                io.leaveChunk();
                break;
            case 0x6500: {
                io.enterChunk();
                const uint32_t c = io.u32();
                const uint32_t r = io.u32();
                // A grid without columns or rows is broken. The size check that follows multiplies
                // in 64 bits: 65536 × 65536 would wrap to 0 in 32 bits, and the grid would seem to
                // fit in any chunk.
                if (c == 0 || r == 0) NaBqtFileIO::throwBroken();
                // The grid must fit in the chunk before a byte of it is allocated.
                io.requireItems(uint64_t(c) * r, 4);
                naDeleteHeights(grid.rows, grid.count);
                // A second grid chunk replaces the first. The old pointer is cleared before the
                // new rows are allocated, because if that allocation threw, the destructor would
                // otherwise free the old rows again.
                grid.rows = nullptr;
                grid.count = 0;
                grid.rows = naNewHeights(c, r);
                // Set before the heights are read, so that a broken value in the middle of the
                // grid lets the destructor free all r rows.
                grid.count = r;
                for (uint32_t y = 0; y < r; ++y)
                    for (uint32_t x = 0; x < c; ++x) grid.rows[y][x] = io.f32();
                columns = c;
                rows = r;
                io.leaveChunk();
                break;
            }
            case 0x6510:
                readFloatsChunk(io, size, 2);
                // Negative extents are refused, while zero is accepted.
                if (size[0] < 0 || size[1] < 0) NaBqtFileIO::throwBroken();
                break;
            case 0x6518: readFloatsChunk(io, position, 3); break;
            case 0x6520: readFloatsChunk(io, angles, 3); break;
            case 0x6540: naReadTexMappings(io, 0x6540, mappings); break;
            default: io.skipChunk(); break;
        }
    }
    io.leaveChunk();
    auto field = std::make_unique<NaHField>();
    field->setPosition(Na3DPoint(position[0], position[1], position[2]));
    field->setRotation(angles[0], angles[1], angles[2]);
    field->setSize(static_cast<float>(size[0]), static_cast<float>(size[1]));
    if (grid.rows) {
        field->setHeights(grid.rows, columns, rows);
        // The field has the rows from setHeights on. Clearing the guard keeps its destructor from
        // deleting them a second time.
        grid.rows = nullptr;
        grid.count = 0;
    }
    auto figure = std::make_unique<Na3DViewHField>();
    figure->setSmoothShading(smooth);
    figure->setBoundingBoxOnly(faceValue != 0);
    figure->setGeometry(field.release());
    figure->setMaterial(st.material());
    // The array index is the channel number. A channel the record had no mapping for is still null
    // here, and setTexture is not called for it.
    for (int c = 0; c < Na3DViewHField::kChannels; ++c)
        if (mappings[c]) figure->setTexture(mappings[c].release(), c);
    st.finish(figure.get());
    return figure.release();
}

void collectHField(Na3DViewFigureBase& f, std::unordered_set<const Na3DViewMaterial*>&,
                   std::unordered_set<const NaOpenGLTexture*>& textures) {
    naCollectTexMappings<Na3DViewHField::kChannels>(static_cast<Na3DViewHField&>(f), textures);
}

}  // namespace

// These rows are how the functions above are reached: each ties a figure kind and its record tag
// to a writer and a reader. The writers cast Na3DViewFigureBase with static_cast and no check, so
// the kind in a row must belong to the class its functions cast to. A null entry means the kind
// has no function for that place.
void NaFigureRecords::appendBasicKinds(std::vector<NaFigureRecordKind>& kinds) {
    kinds.push_back({kFigPoint, NaTag::PointFigure, true, true, nullptr, writePoint, readPoint,
                     nullptr, nullptr, nullptr});
    kinds.push_back({kFigSegment, NaTag::SegmentFigure, true, true, nullptr, writeSegment,
                     readSegment, nullptr, nullptr, nullptr});
    kinds.push_back({kFigTriangle, NaTag::TriangleFigure, true, true, nullptr, writeTriangle,
                     readTriangle, collectTriangle, nullptr, nullptr});
    // The only row here with a test ahead of its writer. writePolyLine calls polyline() without
    // looking at m_geometry, so it relies on polylineHasSegments having returned true for the
    // figure.
    kinds.push_back({kFigPolyline, NaTag::PolyLineFigure, true, true, polylineHasSegments,
                     writePolyLine, readPolyLine, nullptr, nullptr, nullptr});
    kinds.push_back({kFigArc, NaTag::ArcFigure, true, true, nullptr, writeArc, readArc, nullptr,
                     nullptr, nullptr});
    kinds.push_back({kFigText, NaTag::TextFigure, true, true, nullptr, writeText, readText,
                     nullptr, nullptr, nullptr});
    kinds.push_back({kFigLight, NaTag::LightFigure, false, true, nullptr, writeLight, readLight,
                     nullptr, nullptr, nullptr});
    kinds.push_back({kFigHeightField, NaTag::HFieldFigure, true, true, nullptr, writeHField,
                     readHField, collectHField, nullptr, nullptr});
}

// The eight metaball records and the warp block. The factor holds what the surface is made of
// (weight, softness, shape as the factor clamped it), so the records are written from the factor;
// the colour is not stored: it is the diffuse colour of the figure's material.
#include <algorithm>
#include <memory>

#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaFigureRecords.h"
#include "figures/metaball/Na3DViewMetaBall.h"
#include "figures/metaball/Na3DViewMetaBox.h"
#include "figures/metaball/Na3DViewMetaCone.h"
#include "figures/metaball/Na3DViewMetaLine.h"
#include "figures/metaball/Na3DViewMetaTorus.h"
#include "figures/metaball/Na3DViewSMetaBall.h"
#include "implicit/Na3DVImplicitWarp.h"
#include "implicit/NaMetaBallFigure.h"
#include "implicit/NaMetaBoxFigure.h"
#include "implicit/NaMetaConeFigure.h"
#include "implicit/NaMetaCylinderFigure.h"
#include "implicit/NaMetaLineFigure.h"
#include "implicit/NaMetaTorusFigure.h"
#include "implicit/NaSMetaBallFigure.h"

namespace {

// Only the readers below use this. It scales a radius as read into the size handed to the warp
// through setExtent, and the written records don't depend on it.
constexpr double kH = Na3DVImplicitFactorBase::kHalfValueRadius;

// ---- writing --------------------------------------------------------------------------------

void putPointChunk(NaBqtFileIO& io, uint16_t tag, const Na3DPoint& p) {
    io.beginChunk(tag);
    io.putPoint(p.x, p.y, p.z);
    io.endChunk();
}

// The number of values isn't stored, so the reader has to ask for the same count: a chunk written
// here with two values is read by readFloats with n = 2.
void putFloats(NaBqtFileIO& io, uint16_t tag, std::initializer_list<double> values) {
    io.beginChunk(tag);
    for (double v : values) io.putFloat(v);
    io.endChunk();
}

// Works for each factor derived from NaMetaShapedFactor. The ball and the line store no angles and
// don't call it.
void putAngles(NaBqtFileIO& io, uint16_t tag, const NaMetaShapedFactor& f) {
    double ax, ay, az;
    f.getAngles(ax, ay, az);
    putFloats(io, tag, {ax, ay, az});
}

// The warp block: all eight triples, always, in their fixed order.
void writeWarp(NaBqtFileIO& io, const Na3DVImplicitWarp& w) {
    using Getter = void (Na3DVImplicitWarp::*)(float&, float&, float&) const;
    // The tags here and the cases in readWarp form one table kept in two places: a parameter added
    // or renumbered on one side must change on the other, or the reader skips it as an unknown
    // child.
    static constexpr struct {
        uint16_t tag;
        Getter get;
    } kParameters[] = {
        {0x0610, &Na3DVImplicitWarp::getTranslation}, {0x0620, &Na3DVImplicitWarp::getRotation},
        {0x0630, &Na3DVImplicitWarp::getScale},       {0x0640, &Na3DVImplicitWarp::getShear},
        {0x0650, &Na3DVImplicitWarp::getTaper},       {0x0660, &Na3DVImplicitWarp::getTwist},
        {0x0670, &Na3DVImplicitWarp::getBend},        {0x0680, &Na3DVImplicitWarp::getWring},
    };
    // Each triple is a chunk of its own inside the warp chunk. That nesting lets readWarp take the
    // triples in any order and step over a tag it doesn't know.
    io.beginChunk(NaTag::Warp);
    for (const auto& p : kParameters) {
        float x, y, z;
        (w.*p.get)(x, y, z);
        putFloats(io, p.tag, {x, y, z});
    }
    io.endChunk();
}

// A figure without a warp gets no warp chunk at all, and MetaRead::warp then stays null on
// reading. The static_cast is unchecked, so this may be called only for kinds whose figures are
// Na3DViewMetaFigure.
void writeWarpOf(NaBqtFileIO& io, Na3DViewFigureBase& figure) {
    if (const Na3DVImplicitWarp* w = static_cast<Na3DViewMetaFigure&>(figure).getWarp())
        writeWarp(io, *w);
}

// Dereferences factor(), so the figure must have one, which is the condition hasFactor tests.
// Because the cast is to a reference, a factor of another class raises std::bad_cast instead of
// yielding null.
template <class Factor>
const Factor& factorOf(Na3DViewFigureBase& figure) {
    return dynamic_cast<const Factor&>(*static_cast<Na3DViewMetaFigure&>(figure).factor());
}

// A metaball figure without its factor has nothing to store.
bool hasFactor(Na3DViewFigureBase& figure) {
    return static_cast<Na3DViewMetaFigure&>(figure).factor() != nullptr;
}

// The tags must match the table in readBall. The weight written here comes back as
// MetaRead::strength, the radius as v[0].
void writeBall(NaBqtFileIO& io, Na3DViewFigureBase& figure) {
    const auto& f = factorOf<NaMetaBallFigure>(figure);
    putPointChunk(io, 0x5500, f.getCentrePoint());
    io.putFloatChunk(0x5508, f.m_weight);
    io.putFloatChunk(0x5510, f.getRadius());
    io.putFloatChunk(0x5518, f.m_softness);
    writeWarpOf(io, figure);
}

void writeEllipsoid(NaBqtFileIO& io, Na3DViewFigureBase& figure) {
    const auto& f = factorOf<NaSMetaBallFigure>(figure);
    putPointChunk(io, 0x5520, f.getCentrePoint());
    io.putFloatChunk(0x5528, f.m_weight);
    putFloats(io, 0x5530, {f.getRadius(0), f.getRadius(1), f.getRadius(2)});
    io.putFloatChunk(0x5538, f.m_softness);
    putAngles(io, 0x5540, f);
    io.beginChunk(0x5548);
    // Three integers share one chunk, in axis order 0, 1, 2. readMeta takes them back in that
    // order into exponent[0] to exponent[2].
    for (int a = 0; a < 3; ++a) io.putInt(static_cast<uint32_t>(f.getRoundness(a)));
    io.endChunk();
    writeWarpOf(io, figure);
}

void writeLine(NaBqtFileIO& io, Na3DViewFigureBase& figure) {
    const auto& f = factorOf<NaMetaLineFigure>(figure);
    // Point 0 belongs to the start radius and point 1 to the end radius. The reader keeps that
    // pairing, with centre and v[0] for the start, end and v[1] for the other side, so swapping
    // just the points would reverse the taper.
    putPointChunk(io, 0x5550, f.getSegment().getPoint0());
    putPointChunk(io, 0x5551, f.getSegment().getPoint1());
    io.putFloatChunk(0x5558, f.m_weight);
    putFloats(io, 0x5560, {f.m_startRadius, f.m_endRadius});
    io.putFloatChunk(0x5568, f.m_softness);
    writeWarpOf(io, figure);
}

// The box and the pyramid share their layout; only the tags differ.
void writeBoxLike(NaBqtFileIO& io, Na3DViewFigureBase& figure, uint16_t first) {
    // The pyramid comes through here as well, so its factor must also be a NaMetaBoxFigure, or the
    // cast in factorOf throws.
    const auto& f = factorOf<NaMetaBoxFigure>(figure);
    putPointChunk(io, first, f.getCentrePoint());
    // Tags are offsets from the first one: with 0x5570 for the box the weight lands in 0x5578, the
    // sizes in 0x5580 and the roundness in 0x5598; with 0x5610 for the pyramid the same fields
    // land in 0x5618, 0x5620 and 0x5638.
    io.putFloatChunk(first + 0x08, f.m_weight);
    putFloats(io, first + 0x10, {f.getSizeX(), f.getSizeY(), f.getSizeZ()});
    io.putFloatChunk(first + 0x18, f.m_softness);
    putAngles(io, first + 0x20, f);
    io.putFloatChunk(first + 0x28, f.getRoundness());
    writeWarpOf(io, figure);
}

// The kind table takes writers with two parameters, so the box and the pyramid each need a wrapper
// that supplies the first tag.
void writeBox(NaBqtFileIO& io, Na3DViewFigureBase& figure) {
    writeBoxLike(io, figure, 0x5570);
}

void writePyramid(NaBqtFileIO& io, Na3DViewFigureBase& figure) {
    writeBoxLike(io, figure, 0x5610);
}

void writeTorus(NaBqtFileIO& io, Na3DViewFigureBase& figure) {
    const auto& f = factorOf<NaMetaTorusFigure>(figure);
    putPointChunk(io, 0x55A0, f.getCentrePoint());
    io.putFloatChunk(0x55A8, f.m_weight);
    // Outer radius first, then inner. readTorus relies on this order when it takes v[0] as the
    // outer and v[1] as the inner one.
    putFloats(io, 0x55B0, {f.getOuterRadius(), f.getInnerRadius()});
    io.putFloatChunk(0x55B8, f.m_softness);
    putAngles(io, 0x55C0, f);
    writeWarpOf(io, figure);
}

void writeCylinder(NaBqtFileIO& io, Na3DViewFigureBase& figure) {
    const auto& f = factorOf<NaMetaCylinderFigure>(figure);
    putPointChunk(io, 0x55D0, f.getCentrePoint());
    io.putFloatChunk(0x55D8, f.m_weight);
    io.putFloatChunk(0x55E0, f.getRadius());
    io.putFloatChunk(0x55E8, f.m_softness);
    putAngles(io, 0x55F0, f);
    io.putFloatChunk(0x55F8, f.getRoundness());
    io.putFloatChunk(0x5600, f.getHeight());
    // Both flags share one chunk and carry no tags of their own, so their order, top then bottom,
    // is part of the format.
    io.beginChunk(0x5608);
    io.putBool(f.m_topClosed);
    io.putBool(f.m_bottomClosed);
    io.endChunk();
    writeWarpOf(io, figure);
}

void writeCone(NaBqtFileIO& io, Na3DViewFigureBase& figure) {
    const auto& f = factorOf<NaMetaConeFigure>(figure);
    putPointChunk(io, 0x5640, f.getCentrePoint());
    io.putFloatChunk(0x5648, f.m_weight);
    io.putFloatChunk(0x5650, f.getRadius());
    io.putFloatChunk(0x5658, f.m_softness);
    // The cone's last three tags repeat values the line and the box use for other fields.
    putAngles(io, 0x5560, f);
    // Reusing these tags works because readMeta looks a tag up only in the table of the record
    // being read. They mustn't be merged into a table common to all shapes.
    io.putFloatChunk(0x5568, f.getRoundness());
    io.putFloatChunk(0x5570, f.getHeight());
    writeWarpOf(io, figure);
}

// ---- reading --------------------------------------------------------------------------------

// What every shape record may hold besides its shape. Absent shape fields keep the values below
// (every writer writes all of them; these only make an incomplete record a sound metaball).
struct MetaRead {
    // For a line this is the segment's start point, and `end` below is its other end. The other
    // shapes leave `end` unused.
    Na3DPoint centre;
    Na3DPoint end;
    double strength = 1.0;
    double softness = 1.0;
    // Which entries count depends on the shape: one radius for ball, cylinder and cone, two for
    // line and torus, three for ellipsoid, box and pyramid. Unread entries keep 1.
    double v[3] = {1.0, 1.0, 1.0};  // radius / radii / sizes
    double angle[3] = {0.0, 0.0, 0.0};
    int exponent[3] = {2, 2, 2};
    double roundness = 0.0;
    double height = 1.0;
    bool top = true, bottom = true;
    // Null means the record had no warp block. Owned here until finishMeta releases it, so an
    // exception while reading frees it.
    std::unique_ptr<Na3DVImplicitWarp> warp;
};

Na3DPoint readPointChunk(NaBqtFileIO& io) {
    io.enterChunk();
    double p[3];
    io.point(p);
    io.leaveChunk();
    return Na3DPoint(p[0], p[1], p[2]);
}

// `out` must have room for n values. The arrays in MetaRead have three slots, so n may not exceed
// 3 for them.
void readFloats(NaBqtFileIO& io, double* out, int n) {
    io.enterChunk();
    for (int i = 0; i < n; ++i) out[i] = io.f32();
    io.leaveChunk();
}

double readFloat(NaBqtFileIO& io) {
    double v;
    readFloats(io, &v, 1);
    return v;
}

// The warp block after its tag: the eight triples in any order, unknown children skipped; a
// triple cut short makes the document broken (the chain read so far goes with the unique_ptr).
std::unique_ptr<Na3DVImplicitWarp> readWarp(NaBqtFileIO& io) {
    using Setter = void (Na3DVImplicitWarp::*)(float, float, float);
    // Triples absent from the block keep the values of a default constructed chain.
    auto chain = std::make_unique<Na3DVImplicitWarp>();
    io.enterChunk();
    uint16_t tag;
    while (io.nextChild(tag)) {
        Setter set = nullptr;
        switch (tag) {
            case 0x0610:
                set = &Na3DVImplicitWarp::setTranslation;
                break;
            case 0x0620:
                set = &Na3DVImplicitWarp::setRotation;
                break;
            case 0x0630:
                set = &Na3DVImplicitWarp::setScale;
                break;
            case 0x0640:
                set = &Na3DVImplicitWarp::setShear;
                break;
            case 0x0650:
                set = &Na3DVImplicitWarp::setTaper;
                break;
            case 0x0660:
                set = &Na3DVImplicitWarp::setTwist;
                break;
            case 0x0670:
                set = &Na3DVImplicitWarp::setBend;
                break;
            case 0x0680:
                set = &Na3DVImplicitWarp::setWring;
                break;
            default:
                // The `continue` belongs to the while loop, not the switch: it passes over the
                // code below, which would otherwise enter an already skipped chunk and call
                // through a null setter.
                io.skipChunk();
                continue;
        }
        io.enterChunk();
        // Separate declarators are evaluated left to right, so x, y and z come off the stream in
        // order. As three arguments of a single call the reads would have no fixed order.
        const float x = io.f32(), y = io.f32(), z = io.f32();
        io.leaveChunk();
        ((*chain).*set)(x, y, z);
    }
    io.leaveChunk();
    return chain;
}

// One shape field: `fields` maps the record's tags to what they fill.
struct Field {
    uint16_t tag;
    // The kind decides both the target in MetaRead and how the chunk is decoded. V1, V2 and V3
    // fill the first one, two or three entries of v. A new kind also needs its case in readMeta's
    // switch.
    enum Kind {
        Centre,
        End,
        Strength,
        Softness,
        V1,
        V2,
        V3,
        Angles,
        Exponents,
        Round,
        Height,
        Caps
    } kind;
};

// Walks the children of one record and sorts each into one of four ways: common to all figures,
// the warp block, a field in the shape's own table, or skipped. Children may come in any order,
// and when a field repeats, the last one wins.
template <size_t N>
void readMeta(NaFigureReadState& st, MetaRead& r, const Field (&fields)[N]) {
    NaBqtFileIO& io = st.io;
    io.enterChunk();
    uint16_t tag;
    while (io.nextChild(tag)) {
        // Asked first, so a tag readCommon claims never reaches the shape's table. Shape tags must
        // therefore stay clear of the common ones.
        if (st.readCommon(tag)) continue;
        if (tag == NaTag::Warp) {
            // A second warp block replaces the first, which the unique_ptr frees.
            r.warp = readWarp(io);
            continue;
        }
        // Null after the search means the tag isn't in the table. The tags within each table are
        // distinct, so going on after a match changes nothing.
        const Field* field = nullptr;
        for (const Field& f : fields)
            if (f.tag == tag) field = &f;
        if (!field) {
            io.skipChunk();
            continue;
        }
        switch (field->kind) {
            case Field::Centre:
                r.centre = readPointChunk(io);
                break;
            case Field::End:
                r.end = readPointChunk(io);
                break;
            case Field::Strength:
                r.strength = readFloat(io);
                break;
            case Field::Softness:
                r.softness = readFloat(io);
                break;
            case Field::V1:
                r.v[0] = readFloat(io);
                break;
            case Field::V2:
                // Only v[0] and v[1] are filled.
                readFloats(io, r.v, 2);
                break;
            case Field::V3:
                readFloats(io, r.v, 3);
                break;
            case Field::Angles:
                readFloats(io, r.angle, 3);
                break;
            case Field::Round:
                r.roundness = readFloat(io);
                break;
            case Field::Height:
                r.height = readFloat(io);
                break;
            case Field::Exponents:
                io.enterChunk();
                for (int& e : r.exponent) e = io.i32();
                io.leaveChunk();
                break;
            case Field::Caps:
                io.enterChunk();
                r.top = io.boolean();
                r.bottom = io.boolean();
                io.leaveChunk();
                break;
        }
    }
    io.leaveChunk();
}

// Gives the new figure its factor, material, warp chain (sized to the shape as read, dropped when
// it changes nothing), group and shown flag.
Na3DViewFigureBase* finishMeta(NaFigureReadState& st, std::unique_ptr<Na3DViewMetaFigure> figure,
                               Na3DFigure* factor, MetaRead& r, const float extent[3]) {
    // The factor arrives as a bare pointer, so it is attached before the warp check below can
    // throw.
    figure->setGeometry(factor);
    figure->setMaterial(st.material());
    if (r.warp) {
        // The extent must be set while the chain is complete and before it is rebuilt. Until the
        // limit check has passed, r.warp still owns the chain and frees it if the check throws.
        r.warp->setExtent(extent[0], extent[1], extent[2]);
        // A value no sound chain holds (a flipped byte's 1e30 scale) would stretch the surface
        // beyond anything the polygoniser can build: the document is broken.
        if (!r.warp->withinLimits()) NaBqtFileIO::throwBroken();
        // rebuildOrDelete may delete the chain, so the unique_ptr has to give it up first, or it
        // would be deleted a second time.
        Na3DVImplicitWarp* chain = r.warp.release();
        Na3DVImplicitWarp::rebuildOrDelete(chain);
        figure->setWarp(chain);
    }
    // The figure is still held by the unique_ptr during this call, so an exception frees it. After
    // the release the caller owns it.
    st.finish(figure.get());
    return figure.release();
}

// The extent arrays are brace initialised, and braces refuse an implicit narrowing from a computed
// double to float, hence the explicit cast.
float fl(double v) {
    return static_cast<float>(v);
}

Na3DViewFigureBase* readBall(NaFigureReadState& st) {
    static constexpr Field kFields[] = {{0x5500, Field::Centre},
                                        {0x5508, Field::Strength},
                                        {0x5510, Field::V1},
                                        {0x5518, Field::Softness}};
    MetaRead r;
    readMeta(st, r, kFields);
    auto figure = std::make_unique<Na3DViewMetaBall>();
    // The factor takes a pointer to its figure, so the figure has to be created first. The same
    // order holds in each reader below.
    auto* factor =
        new NaMetaBallFigure(r.strength, r.v[0], r.softness, r.centre, 0, 0, 0, figure.get());
    // A ball measures the same along each axis: a radius of 10 gives an extent of 20 * kH.
    const float e = fl(2 * kH * r.v[0]);
    const float extent[3] = {e, e, e};
    return finishMeta(st, std::move(figure), factor, r, extent);
}

Na3DViewFigureBase* readEllipsoid(NaFigureReadState& st) {
    static constexpr Field kFields[] = {{0x5520, Field::Centre}, {0x5528, Field::Strength},
                                        {0x5530, Field::V3},     {0x5538, Field::Softness},
                                        {0x5540, Field::Angles}, {0x5548, Field::Exponents}};
    MetaRead r;
    readMeta(st, r, kFields);
    auto figure = std::make_unique<Na3DViewSMetaBall>();
    auto* factor = new NaSMetaBallFigure(r.strength, r.v[0], r.v[1], r.v[2], r.exponent[0],
                                         r.exponent[1], r.exponent[2], r.angle[0], r.angle[1],
                                         r.angle[2], r.softness, r.centre, 0, 0, 0, figure.get());
    // One extent per axis, from the radii alone: radii 1, 2 and 3 give 2 * kH, 4 * kH and 6 * kH.
    // The angles play no part.
    const float extent[3] = {fl(2 * kH * r.v[0]), fl(2 * kH * r.v[1]), fl(2 * kH * r.v[2])};
    return finishMeta(st, std::move(figure), factor, r, extent);
}

Na3DViewFigureBase* readLine(NaFigureReadState& st) {
    static constexpr Field kFields[] = {{0x5550, Field::Centre},
                                        {0x5551, Field::End},
                                        {0x5558, Field::Strength},
                                        {0x5560, Field::V2},
                                        {0x5568, Field::Softness}};
    MetaRead r;
    readMeta(st, r, kFields);
    auto figure = std::make_unique<Na3DViewMetaLine>();
    auto* factor = new NaMetaLineFigure(r.strength, r.v[0], r.v[1], r.softness,
                                        Na3DSegment(r.centre, r.end), 0, 0, 0, figure.get());
    const double s[3] = {r.centre.x, r.centre.y, r.centre.z};
    const double e[3] = {r.end.x, r.end.y, r.end.z};
    const double rs = kH * r.v[0], re = kH * r.v[1];
    float extent[3];
    // Along each axis this spans both end balls, whichever reaches further. With ends at 0 and 10
    // and scaled radii 1 and 2 it runs from -1 to 12, so 13. With ends at 0 and 1 and scaled radii
    // 5 and 1 the first ball covers the second, and the result is 10.
    for (int a = 0; a < 3; ++a)
        extent[a] = fl(std::max(s[a] + rs, e[a] + re) - std::min(s[a] - rs, e[a] - re));
    return finishMeta(st, std::move(figure), factor, r, extent);
}

template <class Figure, class Factor>
Na3DViewFigureBase* readBoxLike(NaFigureReadState& st, uint16_t first) {
    // Not static constexpr like the other tables, since it depends on `first`. The casts are
    // required: adding to a uint16_t yields an int, which braces won't narrow back.
    const Field fields[] = {{first, Field::Centre},
                            {static_cast<uint16_t>(first + 0x08), Field::Strength},
                            {static_cast<uint16_t>(first + 0x10), Field::V3},
                            {static_cast<uint16_t>(first + 0x18), Field::Softness},
                            {static_cast<uint16_t>(first + 0x20), Field::Angles},
                            {static_cast<uint16_t>(first + 0x28), Field::Round}};
    MetaRead r;
    readMeta(st, r, fields);
    auto figure = std::make_unique<Figure>();
    auto* factor = new Factor(r.strength, r.v[0], r.v[1], r.v[2], r.roundness, r.angle[0],
                              r.angle[1], r.angle[2], r.softness, r.centre, 0, 0, 0, figure.get());
    // The extent comes from the rounding as read, not as the factor limited it.
    const double a = 2 * (1 - kH) * r.roundness;
    // Each side loses the same amount `a`: a size of 10 with a roundness of 2 gives 10 - 4 * (1 -
    // kH), and without rounding the extent is the full size.
    const float extent[3] = {fl(r.v[0] - a), fl(r.v[1] - a), fl(r.v[2] - a)};
    return finishMeta(st, std::move(figure), factor, r, extent);
}

Na3DViewFigureBase* readBox(NaFigureReadState& st) {
    return readBoxLike<Na3DViewMetaBox, NaMetaBoxFigure>(st, 0x5570);
}

Na3DViewFigureBase* readPyramid(NaFigureReadState& st) {
    return readBoxLike<Na3DViewMetaPyramid, NaMetaPyramidFigure>(st, 0x5610);
}

Na3DViewFigureBase* readTorus(NaFigureReadState& st) {
    static constexpr Field kFields[] = {{0x55A0, Field::Centre},
                                        {0x55A8, Field::Strength},
                                        {0x55B0, Field::V2},
                                        {0x55B8, Field::Softness},
                                        {0x55C0, Field::Angles}};
    MetaRead r;
    // Must precede readMeta, which overwrites it when the record has radii. With the general
    // default of 1 both radii would be equal and the differences o - i below would vanish.
    r.v[1] = 0.5;
    readMeta(st, r, kFields);
    auto figure = std::make_unique<Na3DViewMetaTorus>();
    auto* factor = new NaMetaTorusFigure(r.strength, r.v[0], r.v[1], r.angle[0], r.angle[1],
                                         r.angle[2], r.softness, r.centre, 0, 0, 0, figure.get());
    const double o = r.v[0], i = r.v[1];
    const float extent[3] = {fl((o + i) + kH * (o - i)), fl((o + i) + kH * (o - i)),
                             fl(2 * kH * (o - i))};
    return finishMeta(st, std::move(figure), factor, r, extent);
}

// Shared by cylinder and cone, whose height lies along the third axis. Radius 5, height 20 and
// roundness 1 give 8 + 2 * kH across and 18 + 2 * kH along. Needs r filled by readMeta first.
void axialExtent(const MetaRead& r, float extent[3]) {
    const double a = 2 * (1 - kH) * r.roundness;
    extent[0] = extent[1] = fl(2 * r.v[0] - a);
    extent[2] = fl(r.height - a);
}

Na3DViewFigureBase* readCylinder(NaFigureReadState& st) {
    // A record without the 0x5608 chunk keeps MetaRead's defaults, so both ends are closed.
    static constexpr Field kFields[] = {{0x55D0, Field::Centre}, {0x55D8, Field::Strength},
                                        {0x55E0, Field::V1},     {0x55E8, Field::Softness},
                                        {0x55F0, Field::Angles}, {0x55F8, Field::Round},
                                        {0x5600, Field::Height}, {0x5608, Field::Caps}};
    MetaRead r;
    readMeta(st, r, kFields);
    auto figure = std::make_unique<Na3DViewMetaCylinder>();
    // The height stands before the roundness here, though the record stores it after. The
    // neighbouring arguments are all doubles, so the compiler won't notice a swap.
    auto* factor = new NaMetaCylinderFigure(r.strength, r.v[0], r.height, r.roundness, r.angle[0],
                                            r.angle[1], r.angle[2], r.softness, r.centre, r.top,
                                            r.bottom, 0, 0, 0, figure.get());
    float extent[3];
    axialExtent(r, extent);
    return finishMeta(st, std::move(figure), factor, r, extent);
}

Na3DViewFigureBase* readCone(NaFigureReadState& st) {
    // 0x5560 means angles here but two radii in readLine, and 0x5568 is the roundness here but the
    // softness there. The table must mirror the tags of writeCone exactly.
    static constexpr Field kFields[] = {{0x5640, Field::Centre}, {0x5648, Field::Strength},
                                        {0x5650, Field::V1},     {0x5658, Field::Softness},
                                        {0x5560, Field::Angles}, {0x5568, Field::Round},
                                        {0x5570, Field::Height}};
    MetaRead r;
    readMeta(st, r, kFields);
    auto figure = std::make_unique<Na3DViewMetaCone>();
    auto* factor =
        new NaMetaConeFigure(r.strength, r.v[0], r.height, r.roundness, r.angle[0], r.angle[1],
                             r.angle[2], r.softness, r.centre, 0, 0, 0, figure.get());
    float extent[3];
    axialExtent(r, extent);
    return finishMeta(st, std::move(figure), factor, r, extent);
}

}  // namespace

// Each entry ties a figure kind and its record tag to a matching writer and reader. The writers
// cast the figure without a check, so pairing a kind with another shape's writer compiles and
// fails only at run time. hasFactor goes with each of them because the writers need a factor.
void NaFigureRecords::appendMetaballKinds(std::vector<NaFigureRecordKind>& kinds) {
    // Part definitions do not keep metaballs: their records there are skipped.
    kinds.push_back({kFigMetaBall, NaTag::MetaBallFigure, true, false, hasFactor, writeBall,
                     readBall, nullptr, nullptr, nullptr});
    kinds.push_back({kFigEllipsoidMetaBall, NaTag::SMetaBallFigure, true, false, hasFactor,
                     writeEllipsoid, readEllipsoid, nullptr, nullptr, nullptr});
    kinds.push_back({kFigLineMetaBall, NaTag::MetaLineFigure, true, false, hasFactor, writeLine,
                     readLine, nullptr, nullptr, nullptr});
    kinds.push_back({kFigBoxMetaBall, NaTag::MetaBoxFigure, true, false, hasFactor, writeBox,
                     readBox, nullptr, nullptr, nullptr});
    kinds.push_back({kFigPyramidMetaBall, NaTag::MetaPyramidFigure, true, false, hasFactor,
                     writePyramid, readPyramid, nullptr, nullptr, nullptr});
    kinds.push_back({kFigTorusMetaBall, NaTag::MetaTorusFigure, true, false, hasFactor, writeTorus,
                     readTorus, nullptr, nullptr, nullptr});
    kinds.push_back({kFigCylinderMetaBall, NaTag::MetaCylinderFigure, true, false, hasFactor,
                     writeCylinder, readCylinder, nullptr, nullptr, nullptr});
    kinds.push_back({kFigConeMetaBall, NaTag::MetaConeFigure, true, false, hasFactor, writeCone,
                     readCone, nullptr, nullptr, nullptr});
}

/*
 * Serves tests that write a file, read it back and compare. Hand-made input goes from the
 * little-endian writers through chunk and cat into a stream, which fileOfStream compresses and
 * wraps and writeAll puts on disk; streamOf and chunksIn take such bytes apart again. Whole
 * documents go from buildRichDocument through save and openInto to expectSameDocument. The
 * comparisons take the document that was read first and the original second, because only the
 * second is rounded to float32. Objects of two documents are matched by their position in a list,
 * so the order in which a document is filled matters.
 */
#pragma once

// Files, streams and documents for the native format tests: raw chunk streams built by hand and
// wrapped in containers with real zlib (so that a test can make any lying file), a walker of the
// chunk tree that is independent of the reader, a document holding every landed figure kind with
// materials, textures, groups, parts, coordinate systems and eye positions, and a comparison of
// two documents to float32.

#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaBqmManager.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaNativeDocumentIO.h"
#include "fileio/native/NaNativeReadTarget.h"
#include "fileio/native/NaNativeSettings.h"
#include "fileio/ui/NaLoadingFrame.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/basic/NaHField.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/metaball/Na3DViewMetaBall.h"
#include "figures/metaball/Na3DViewMetaBox.h"
#include "figures/metaball/Na3DViewMetaCone.h"
#include "figures/metaball/Na3DViewMetaLine.h"
#include "figures/metaball/Na3DViewMetaTorus.h"
#include "figures/metaball/Na3DViewSMetaBall.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaBmp.h"
#include "foundation/NaException.h"
#include "foundation/NaOpenGLTexture.h"
#include "implicit/Na3DVImplicitWarp.h"
#include "implicit/NaMetaBallFigure.h"
#include "implicit/NaMetaBoxFigure.h"
#include "implicit/NaMetaConeFigure.h"
#include "implicit/NaMetaCylinderFigure.h"
#include "implicit/NaMetaLineFigure.h"
#include "implicit/NaMetaTorusFigure.h"
#include "implicit/NaSMetaBallFigure.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

namespace nt {

using Bytes = std::vector<uint8_t>;

// ---- files ---------------------------------------------------------------------------------

struct Folder {
    // The directory and what lies in it are deleted with this object, so a Folder has to outlive
    // the use of its paths.
    QTemporaryDir dir;
    // Only joins the path; nothing is created on disk. The name is taken as Latin-1, so a test
    // that needs other characters in a file name has to build its path itself.
    std::wstring file(const char* name) const {
        return (dir.path() + QLatin1Char('/') + QLatin1String(name)).toStdWString();
    }
};

// An effect as a reader leaves one whose plug-in is not loaded: a key and settings bytes.
inline NaBqmManager* unboundEffect(const std::wstring& key,
                                   const std::vector<unsigned char>& bytes) {
    // The effect is given a buffer from naCopyPluginBuffer and not the vector's own storage, since
    // callers pass a temporary that is gone after the call.
    auto* e = new NaBqmManager();
    e->setKey(key);
    const auto size = static_cast<int32_t>(bytes.size());
    e->setSettings(naCopyPluginBuffer(bytes.data(), size), size);
    return e;
}

// Null settings give an empty vector, so an effect without a buffer and one with zero bytes
// compare as equal.
inline std::vector<unsigned char> settingsBytes(const NaBqmManager* e) {
    const auto* p = static_cast<const unsigned char*>(e->settings());
    if (!p) return {};
    return std::vector<unsigned char>(p, p + e->settingsSize());
}

// A file that can't be opened gives the same empty result as an empty file, so a test that must
// tell them apart has to check for the file first.
inline Bytes readAll(const std::wstring& path) {
    QFile f(QString::fromStdWString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return Bytes(b.begin(), b.end());
}

// ASSERT_TRUE leaves only this function: after a failed open the calling test is marked as failed
// but runs on. Truncate matters when a path is used twice, as a shorter file would otherwise keep
// the tail of the longer one.
inline void writeAll(const std::wstring& path, const Bytes& bytes) {
    QFile f(QString::fromStdWString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// Low byte first whatever the host's byte order: 12345 is 0x3039 and becomes 39 30 00 00.
inline void le32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void le16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Each byte is widened to uint32_t before the shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit. The caller makes sure that four bytes are there.
inline uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

inline Bytes deflate(const Bytes& in) {
    // n goes in as the room in the buffer and comes out as the length used. compressBound gives
    // the worst case, so even data that does not shrink fits, and the resize below cuts off the
    // unused rest.
    uLongf n = compressBound(static_cast<uLong>(in.size()));
    Bytes out(n);
    EXPECT_EQ(compress(out.data(), &n, in.data(), static_cast<uLong>(in.size())), Z_OK);
    out.resize(n);
    return out;
}

// A container around already compressed blocks.
inline Bytes container(const std::vector<Bytes>& blocks, uint32_t blockSize = 0x8FFFF,
                       uint8_t version = 1) {
    // The header is 12 bytes: three letters and the version, then two 32-bit numbers. The block
    // size lands at offset 8, where streamOf looks for it. Neither it nor the version is checked
    // against the blocks, so a test can state values that do not fit them.
    Bytes f = {'v', 'l', 'm', version};
    le32(f, 12345);
    le32(f, blockSize);
    // A block is preceded by its compressed length. No count of blocks is stored: the end of the
    // file ends the list.
    for (const Bytes& b : blocks) {
        le32(f, static_cast<uint32_t>(b.size()));
        f.insert(f.end(), b.begin(), b.end());
    }
    return f;
}

// A chunk stream cut into blocks of the size and compressed block by block.
inline Bytes fileOfStream(const Bytes& stream, uint32_t blockSize = 0x8FFFF) {
    std::vector<Bytes> blocks;
    // The last block takes what is left: 10 bytes with a block size of 4 become blocks of 4, 4 and
    // 2. An empty stream gives no block at all, just the header. The block size must not be 0, or
    // the loop would never advance.
    for (size_t at = 0; at < stream.size(); at += blockSize)
        blocks.push_back(deflate(
            Bytes(stream.begin() + at, stream.begin() + std::min(stream.size(), at + blockSize))));
    return container(blocks, blockSize);
}

// The inflated chunk stream of a container; fails the test when it is no container.
inline Bytes streamOf(const Bytes& file) {
    Bytes stream;
    EXPECT_GE(file.size(), 12u);
    // EXPECT_GE records the failure but does not stop, so this return is what keeps the header
    // from being read out of a shorter file.
    if (file.size() < 12) return stream;
    const uint32_t blockSize = get32(file.data() + 8);
    size_t at = 12;
    while (at + 4 <= file.size()) {
        const uint32_t n = get32(file.data() + at);
        Bytes out(blockSize);
        // len goes in as the room in the block and comes out as the inflated length, so a last
        // block that is shorter than the block size adds only its real bytes to the stream.
        uLongf len = blockSize;
        EXPECT_EQ(uncompress(out.data(), &len, file.data() + at + 4, n), Z_OK);
        stream.insert(stream.end(), out.begin(), out.begin() + len);
        at += 4 + n;
    }
    // The loop stops when fewer than four bytes are left. A container that ends exactly with its
    // last block leaves at on the file size; one to three stray bytes behind it show up here.
    EXPECT_EQ(at, file.size());
    return stream;
}

// ---- building chunk streams ------------------------------------------------------------------

// A chunk: tag, size, payload.
inline Bytes chunk(uint16_t tag, const Bytes& payload) {
    // The size counts the payload without the six bytes of tag and size, so a payload of 8 bytes
    // makes a chunk of 14. Nested chunks are built from the inside out: the finished inner chunk
    // is passed as the payload of the outer one.
    Bytes b;
    le16(b, tag);
    le32(b, static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
// Joins the parts in the order given with nothing between them, which suits both the fields of one
// payload and chunks that follow one another.
inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}
inline Bytes u32b(uint32_t v) {
    Bytes b;
    le32(b, v);
    return b;
}
inline Bytes f32b(float v) {
    // The bytes are copied in the host's order, which agrees with le32 on a little-endian machine.
    // Copying also keeps special bit patterns such as NaN as they are.
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}
// A point has a tag but no size, unlike what chunk() makes: 2 bytes of tag and 3 times 4 bytes of
// coordinates, 14 in all. chunksIn can't step over it, so a walker has to skip those 14 bytes
// itself.
inline Bytes pointb(float x, float y, float z) {
    Bytes b;
    le16(b, 0x0020);
    for (float v : {x, y, z}) {
        const Bytes f = f32b(v);
        b.insert(b.end(), f.begin(), f.end());
    }
    return b;
}
// Two bytes go out for each UTF-16 unit, with no terminator, so the length follows from the chunk
// size alone. A character outside the basic plane takes two units and so four bytes.
inline Bytes stringb(const std::u16string& s) {
    Bytes payload;
    for (char16_t c : s) le16(payload, c);
    return chunk(0x0510, payload);
}
// The two chunks every document starts with.
inline Bytes headerChunks() {
    // The first chunk wraps a whole string chunk, the second holds two bare numbers. The seven
    // letters take 14 bytes, their string chunk 20 and the chunk around it 26; with the 14 of the
    // second chunk that makes 40 bytes before a test's own data starts.
    return cat({chunk(0x0900, stringb(u"Velmora")), chunk(0x0901, cat({u32b(1), u32b(2)}))});
}

// ---- walking chunk streams ---------------------------------------------------------------------

struct Chunk {
    // The offset counts from the start of the whole stream and not from the parent chunk, so a
    // Chunk from any depth can be used directly on the same bytes. The size is the one stated in
    // the stream.
    uint16_t tag = 0;
    size_t at = 0;  // offset of the payload
    uint32_t size = 0;
};

// The chunks that follow one another in [begin, end), without looking inside them.
inline std::vector<Chunk> chunksIn(const Bytes& s, size_t begin, size_t end) {
    std::vector<Chunk> out;
    // A chunk needs six bytes of header; a shorter rest is ignored. A chunk whose stated size runs
    // past end is still listed, as the last one, because begin then lies behind end. Tests that
    // care compare its at + size with the range.
    while (begin + 6 <= end) {
        Chunk c{get16(s.data() + begin), begin + 6, get32(s.data() + begin + 2)};
        out.push_back(c);
        begin = c.at + c.size;
    }
    return out;
}
// skip is the number of payload bytes before the first child, for chunks that begin with plain
// fields. A payload that opens with a point from pointb, for example, needs a skip of 14.
inline std::vector<Chunk> children(const Bytes& s, const Chunk& c, size_t skip = 0) {
    return chunksIn(s, c.at + skip, c.at + c.size);
}
// Order and repeats are kept, so one comparison with a list of tags checks the whole layout of a
// level.
inline std::vector<uint16_t> tagsOf(const std::vector<Chunk>& cs) {
    std::vector<uint16_t> t;
    for (const Chunk& c : cs) t.push_back(c.tag);
    return t;
}
// Gives the first chunk with the tag, or null when there is none. The pointer is good only as long
// as the list is neither changed nor destroyed.
inline const Chunk* find(const std::vector<Chunk>& cs, uint16_t tag) {
    for (const Chunk& c : cs)
        if (c.tag == tag) return &c;
    return nullptr;
}
// The answer points into the list: a temporary list would leave it dangling.
const Chunk* find(std::vector<Chunk>&& cs, uint16_t tag) = delete;

// ---- documents -----------------------------------------------------------------------------

inline float f32(double v) {
    // The rounding that a double goes through when it is stored as float32. 0.25 survives it
    // unchanged, 1.1 does not, which is why expected values pass through here before they are
    // compared exactly.
    return static_cast<float>(v);
}

inline NaOpenGLTexture* texture(const wchar_t* name, uint32_t w, uint32_t h, uint8_t seed) {
    // The three channels depend on x, on y and on both, so swapped axes, flipped rows or exchanged
    // channels change the picture. With seed 10 the pixel at x 1, y 2 gets 17, 36 and 12.
    NaBmp image(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            image.setPixel((x * 7 + seed) & 0xFF, (y * 13 + seed) & 0xFF, (x * y + seed) & 0xFF, x,
                           y);
    auto* t = new NaOpenGLTexture(image);
    t->m_name = name;
    return t;
}

inline Na3DViewTPolyMesh* cubeMesh(Na3DViewMaterial* material, double x = 0) {
    const Na3DPoint c[8] = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0},
                            {x, 0, 1}, {x + 1, 0, 1}, {x + 1, 1, 1}, {x, 1, 1}};
    // The corners of each face run counter-clockwise seen from outside, so all normals point
    // outwards. Corners 0 to 3 lie at z = 0 and 4 to 7 above them at z = 1.
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    auto* solid = new NaTPolyMesh;
    // Each face is cut along the diagonal from its first to its third corner, which gives 12
    // triangles, two in a row for each face. Face 2 supplies triangles 4 and 5, face 3 triangles 6
    // and 7; buildRichDocument relies on this count and order when it gives single triangles a
    // texture or a material.
    for (const auto& q : quads) {
        solid->addTriangle(Na3DTriangle(c[q[0]], c[q[1]], c[q[2]]), 0);
        solid->addTriangle(Na3DTriangle(c[q[0]], c[q[2]], c[q[3]]), 0);
    }
    solid->lock();
    auto* mesh = new Na3DViewTPolyMesh;
    mesh->setGeometry(solid);
    mesh->setMaterial(material);
    return mesh;
}

// A bumpy grid of n x n points with a little jitter, as scanned meshes have: it compresses about
// as well as real models do.
inline Na3DViewTPolyMesh* bumpyGrid(int n, Na3DViewMaterial* material) {
    // The seed is fixed, so every run gets the same mesh and sizes measured on the file can be
    // compared between runs.
    uint32_t seed = 777;
    auto jitter = [&seed] {
        // The product wraps modulo 2^32, which is well defined for unsigned numbers. Bits 16 to 30
        // give 0 to 32767, so the result lies from -0.5 up to but not including 0.5.
        seed = seed * 214013u + 2531011u;
        return ((seed >> 16) & 0x7FFF) / 32768.0 - 0.5;
    };
    std::vector<Na3DPoint> points;
    std::vector<int> i0, i1, i2;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // The jitter moves x and y by at most 0.005 while neighbours are 0.1 apart, so no cell
            // folds over. x is drawn before y and z last; another order of the calls would give a
            // different mesh.
            const double x = i * 0.1 + 0.01 * jitter(), y = j * 0.1 + 0.01 * jitter();
            points.emplace_back(x, y, std::sin(x * 0.7) * std::cos(y * 0.3) * 5 + 0.05 * jitter());
        }
    // A cell becomes the triangles a, a+1, a+n+1 and a, a+n+1, a+n. For n = 3 the first cell gives
    // 0, 1, 4 and 0, 4, 3, and the whole grid has 9 points and 8 triangles. With n below 2 there
    // are no triangles.
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const int a = j * n + i;
            i0.insert(i0.end(), {a, a});
            i1.insert(i1.end(), {a + 1, a + n + 1});
            i2.insert(i2.end(), {a + n + 1, a + n});
        }
    auto* solid = new NaTPolyMesh;
    std::vector<bool> accepted;
    solid->setIndexedTriangles(accepted, points, i0, i1, i2);
    auto* mesh = new Na3DViewTPolyMesh;
    mesh->setGeometry(solid);
    mesh->setMaterial(material);
    return mesh;
}

// A subdivision surface over a cube of side 1 at x: vertex 6 is a cusp, the edges of face 1
// are creases, face 2 has coordinates of `texture` in channels 0 and 4 and face 3 the
// sub-material `sub` (either may be null: then none).
inline Na3DViewSDivSurf* subdivCube(Na3DViewMaterial* material, double x, NaOpenGLTexture* texture,
                                    Na3DViewMaterial* sub) {
    const std::vector<Na3DPoint> points = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0},
                                           {x, 0, 1}, {x + 1, 0, 1}, {x + 1, 1, 1}, {x, 1, 1}};
    const std::vector<std::vector<int>> faces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                 {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    // One entry for each face; those of faces without coordinates stay empty.
    std::vector<NaSubdivTexArray> tex(faces.size());
    if (texture) {
        // Seven slots make index 4 valid; only 0 and 4 are filled. Each holds four u and four v
        // values, one pair for each corner of the quad. The values of slot 4 differ from those of
        // slot 0 and go above 1, so mixed-up channels or clamped coordinates are noticed.
        tex[2].resize(7);
        const int64_t ref = Na3DViewSDivSurf::referenceOf(texture);
        tex[2][0] = std::make_unique<Na3DSubdivSurface_TexData>(ref, std::vector<float>{0, 1, 1, 0},
                                                                std::vector<float>{0, 0, 1, 1});
        tex[2][4] = std::make_unique<Na3DSubdivSurface_TexData>(
            ref, std::vector<float>{0.25f, 0.5f, 0.75f, 1}, std::vector<float>{1, 2, 3, 4});
    }
    // 0 stands for a face without a sub-material of its own.
    std::vector<int64_t> subs(faces.size(), 0);
    subs[3] = Na3DViewSDivSurf::subMaterialOf(sub);
    auto* mesh = new NaSDivSurfFigure(7);
    // tex is moved from here and must not be used afterwards. The call sits in an EXPECT so that
    // rejected face data shows up here and not later as a puzzling difference between two files.
    EXPECT_TRUE(mesh->setFaceData(points, faces, std::move(tex), subs));
    mesh->rebuildIndexTables();
    // The cusp and the creases are given by vertex and face number, so they can only follow the
    // face data. Vertex 6 is also a corner of face 1, so a cusp and creased edges meet there.
    mesh->setCusp(true, 6);
    mesh->setFaceCreaseFlags({true, true, true, true}, 1);
    auto* figure = new Na3DViewSDivSurf;
    figure->setLevel(1);
    figure->setDisplayMode(3);
    figure->setSmoothDrawing(false);
    figure->setGeometry(mesh);
    figure->setMaterial(material);
    return figure;
}

// A warp chain with every parameter set (extent as the figure gives it after reading does not
// matter: it is not stored).
inline Na3DVImplicitWarp* fullWarp() {
    // Every call makes a new chain, so no two figures share one. The parameters differ from axis
    // to axis within each kind, so values stored under the wrong axis are noticed.
    auto* w = new Na3DVImplicitWarp;
    w->setTranslation(0.5f, -0.25f, 0.125f);
    w->setRotation(10, 20, 30);
    w->setScale(1.5f, 1, 0.75f);
    w->setShear(0.1f, 0, 0.2f);
    w->setTaper(0.3f, 0, 0);
    w->setTwist(0, 0, 45);
    w->setBend(0, 15, 0);
    w->setWring(0, 0, 0.4f);
    return w;
}

// One metaball of each of the eight kinds, with values that are not float32-exact (softness,
// angles and the cylinder's caps vary), the ball with a warp chain.
inline std::vector<Na3DViewMetaFigure*> allMetaballs(Na3DViewMaterial* material) {
    std::vector<Na3DViewMetaFigure*> list;
    // The factor's constructor takes the figure that will hold it as its last argument. That is
    // why each figure is created first and its factor only in the call of take.
    auto take = [&](Na3DViewMetaFigure* f, Na3DFigure* factor) {
        f->setGeometry(factor);
        f->setMaterial(material);
        list.push_back(f);
    };
    auto* ball = new Na3DViewMetaBall;
    take(ball, new NaMetaBallFigure(1.1, 2.3, 0.7, Na3DPoint(1.1, 2.2, 3.3), 0, 0, 0, ball));
    // The warp is set once the ball has its geometry, the same order as in buildRichDocument.
    ball->setWarp(fullWarp());
    auto* ell = new Na3DViewSMetaBall;
    take(ell, new NaSMetaBallFigure(0.9, 1.1, 2.2, 3.3, 2, 4, 6, 10.5, 20.25, 30.1, 0.6,
                                    Na3DPoint(-1, 0, 1), 0, 0, 0, ell));
    auto* line = new Na3DViewMetaLine;
    take(line, new NaMetaLineFigure(1.3, 0.7, 1.9, 0.45,
                                    Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(3.3, 1.1, -2.2)), 0,
                                    0, 0, line));
    auto* box = new Na3DViewMetaBox;
    take(box, new NaMetaBoxFigure(-1, 2.1, 3.2, 4.3, 0.3, 5, 15, 25, 1, Na3DPoint(7, 8, 9), 0, 0, 0,
                                  box));
    auto* pyr = new Na3DViewMetaPyramid;
    take(pyr, new NaMetaPyramidFigure(1, 3.3, 2.2, 4.4, 0.5, 0, 45, 0, 0.8, Na3DPoint(-7, 1, 0), 0,
                                      0, 0, pyr));
    auto* torus = new Na3DViewMetaTorus;
    take(torus, new NaMetaTorusFigure(1.2, 3.3, 1.1, 90, 0, 12.5, 0.9, Na3DPoint(0, -5, 0), 0, 0, 0,
                                      torus));
    auto* cyl = new Na3DViewMetaCylinder;
    take(cyl, new NaMetaCylinderFigure(1, 1.7, 4.1, 0.4, 0, 0, 33, 0.5, Na3DPoint(2, 2, 2), true,
                                       false, 0, 0, 0, cyl));
    auto* cone = new Na3DViewMetaCone;
    take(cone, new NaMetaConeFigure(0.8, 2.6, 3.7, 0.6, 12, 24, 36, 0.3, Na3DPoint(-3, -3, 3), 0, 0,
                                    0, cone));
    return list;
}

inline Na3DHPoint H(double x, double y, double z, double w = 1) {
    // Takes the position in ordinary coordinates and multiplies it by the weight: H(1, 2, 0, 2)
    // stores 2, 4, 0 with weight 2. The control point stays at 1, 2, 0 and only its pull on the
    // curve changes.
    return Na3DHPoint(x * w, y * w, z * w, w);
}

// A document with one figure of every landed kind, three groups (one nested), two parts, two
// user coordinate systems besides World, two eye positions, four materials (two of one name, one
// with a functional-material effect of an unknown key unless `missingPlugin` is false) and three
// textures. Opening the effect's document tells the user its plug-in is missing.
inline void buildRichDocument(CTalvixDoc& doc, bool missingPlugin = true) {
    // The document must come with its default material already in place; it is changed here, not
    // added.
    Na3DViewMaterial* def = doc.m_materials[0];
    def->m_diffuseColor = 0x336699;  // the default material edited by the user
    // Several values, such as 1.33 and 0.1, have no exact float32 form, so the comparison has to
    // round them. A material goes into both the list and the name index; two materials of one name
    // need two entries there, and expectSameDocument checks that a document that was read has as
    // many names as materials.
    auto material = [&doc](const wchar_t* name, uint32_t diffuse) {
        auto* m = new Na3DViewMaterial(name);
        m->setBaseColor(diffuse);
        m->m_reflectivity = 0.25;
        m->m_refractiveIndex = 1.33;
        m->m_roughness = 0.1;
        m->m_castsShadows = false;
        m->m_previewRadius = 12.5f;
        m->m_emissionColor = 0x010203;
        m->m_emissionStrength = 2.0;
        m->m_opacity = 0.5f;
        doc.m_materials.push_back(m);
        doc.m_materialNames.emplace(m->m_name, m);
        return m;
    };
    Na3DViewMaterial* red = material(L"赤", 0x0000FF);
    Na3DViewMaterial* twinA = material(L"金属", 0x808080);
    Na3DViewMaterial* twinB = material(L"金属", 0x404040);
    if (missingPlugin)
        twinB->addFunctionalMaterial(unboundEffect(L"kv.notInstalled", {9, 8, 7, 0, 255}));

    // The sizes are small, uneven and not square, and at 3 bytes a pixel none of the rows is a
    // multiple of four bytes long. This brings out mistakes with row padding and with width and
    // height exchanged.
    NaOpenGLTexture* wood = texture(L"wood", 5, 3, 10);
    NaOpenGLTexture* stone = texture(L"stone", 1, 4, 20);
    NaOpenGLTexture* sky = texture(L"sky", 7, 7, 30);
    stone->m_useTransparentColor = true;
    stone->m_transparentColor[0] = 1;
    stone->m_interpolation = true;
    stone->m_strength = 0.75;
    doc.m_textures = {wood, stone, sky};

    // Nesting is recorded on both sides, as the parent of g2 and as a child of g1. The document's
    // list is flat and holds the nested group too, so a parent can be given by its position in
    // that list.
    auto* g1 = new Na3DViewFigureGroup(L"腕", 0);
    auto* g2 = new Na3DViewFigureGroup(L"手", 0);
    auto* g3 = new Na3DViewFigureGroup(L"脚", 0);
    g2->m_parent = g1;
    g1->addChild(g2);
    g3->setSelectionLock(true);
    doc.m_groups = {g1, g2, g3};

    // Puts the figure into the document's list and hands it back, so that a call can add it to a
    // group at once. Grouped figures are in the document's list as well. The order of the calls
    // fixes the order that expectSameDocument expects.
    auto add = [&doc](Na3DViewFigureBase* f) {
        doc.m_figures.push_back(f);
        return f;
    };
    auto* point = new Na3DViewPoint(Na3DPoint(1.1, 2.2, 3.3), red);
    point->setRadius(0.5f);
    g2->addFigure(add(point), nullptr);
    auto* segment = new Na3DViewSegment(Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(1, 2, 3)), def);
    segment->setRadius(0.25f);
    segment->m_shown = false;
    add(segment);
    auto* triangle = new Na3DViewTriangle(
        Na3DTriangle(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(0, 1, 0)), twinA);
    auto* mapping = new NaTriangleTexCoords;
    mapping->texture = stone;
    mapping->u[1] = 1;
    mapping->v[2] = 1;
    triangle->setMapping(mapping);
    add(triangle);
    NaPolyLine line;
    // The first two segments share a point, the third stands apart, so the polyline consists of
    // two separate runs: one through three points and one through two.
    line.addSegment(Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0)), 0);
    line.addSegment(Na3DSegment(Na3DPoint(1, 0, 0), Na3DPoint(1, 1, 0)), 0);
    line.addSegment(Na3DSegment(Na3DPoint(5, 5, 5), Na3DPoint(6, 5, 5)), 0);
    auto* polyline = new Na3DViewPolyLine(line, twinB);
    polyline->setDrawVertices(true);
    polyline->setRadius(0.125f);
    g1->addFigure(add(polyline), nullptr);
    auto* arc = new Na3DViewArc(
        Na3DArc(Na3DPoint(1, 1, 1), Na3DPoint(0, 0, 1), Na3DPoint(2, 0, 0), 1.5), def);
    arc->setRenderRadius(0.3f);
    add(arc);
    auto* text = new Na3DViewTextFigure();
    auto* tf = new NaTextFigure();
    // The text mixes Japanese, a CR LF line break and ASCII, so a lost character or a converted
    // line end changes it.
    tf->text = L"文字列\r\nabc";
    tf->font.setFaceName(L"IPAGothic");
    tf->font.lfHeight = -24;
    tf->font.lfItalic = 1;
    tf->scale = 0.5;
    tf->horizontalAlignment = 2;
    tf->setPosition(Na3DPoint(3, 4, 5));
    tf->setRotation(0.1, 0.2, 0.3);
    // Comes after the text, font and scale, which are all in place when the size is worked out.
    tf->updateSize();
    text->setGeometry(tf);
    text->setMaterial(red);
    add(text);
    auto* light = new Na3DViewLight(Na3DPoint(1, 2, 3), 0x00FF8040, 1.5, 1);
    light->light().m_direction = Na3DPoint(0, 0, -1);
    // The angle is passed in radians: 30 degrees are about 0.5236.
    light->light().setSpotAngle(30 * M_PI / 180);
    light->light().m_attenuate = true;
    light->light().m_linearAttenuation = 0.5;
    light->light().m_castsShadows = false;
    // Called after the direction has been changed, so that the target follows the new direction.
    light->updateTarget();
    light->m_shown = false;
    g3->addFigure(add(light), nullptr);
    auto* hfield = new Na3DViewHField();
    auto* field = new NaHField();
    // Three columns and two rows, indexed by row first. The heights are about 0, 0.1, 0.2 in row 0
    // and 1.0, 1.1, 1.2 in row 1, so all six differ and a grid read in the wrong order is noticed.
    float** grid = naNewHeights(3, 2);
    for (uint32_t r = 0; r < 2; ++r)
        for (uint32_t c = 0; c < 3; ++c) grid[r][c] = static_cast<float>(r * 10 + c) * 0.1f;
    field->setHeights(grid, 3, 2);
    field->setSize(2.0f, 3.0f);
    field->setPosition(Na3DPoint(-1, -2, -3));
    field->setRotation(0.1, 0, 0);
    hfield->setGeometry(field);
    hfield->setMaterial(def);
    hfield->setSmoothShading(true);
    auto* placement = new NaHFieldTexMapping;
    placement->texture = sky;
    placement->scaleU = 2;
    hfield->setTexture(placement, 2);
    add(hfield);
    Na3DViewTPolyMesh* mesh = cubeMesh(red);
    mesh->m_smoothingAngle = 45;
    mesh->m_drawingMethod = 3;
    mesh->setSmoothDrawing(true);
    // One slot for each of the cube's 12 triangles. Only triangle 4, the first half of face 2,
    // gets coordinates and the others stay null; triangle 7 below gets its own material while the
    // rest keep the figure's.
    auto* channel = new Na3DViewTPolyMesh::TexList(12, nullptr);
    (*channel)[4] = new NaTriangleTexCoords{{0.f, 1.f, 0.5f}, {0.f, 0.f, 1.f}, wood};
    mesh->setTexCoords(channel, 1);
    mesh->setSubMaterial(7, twinA);
    g1->addFigure(add(mesh), nullptr);
    // Seven knots are what four control points of degree 2 need: 4 + 2 + 1. The ends are repeated
    // three times, so the curve starts and ends on its outer control points, and the knot at 1
    // joins two spans. Weights of 2 and 0.5 make it a rational curve.
    std::vector<double> knots = {0, 0, 0, 1, 2, 2, 2};
    auto* curve = new Na3DViewNurbsCurve(
        new Na3DNurbsCurve(knots, {H(0, 0, 0), H(1, 2, 0, 2), H(2, 0, 0), H(3, 1, 1, 0.5)}, 2,
                           false),
        twinA);
    curve->m_divisions = 17;
    curve->m_drawControlPolygon = true;
    curve->m_renderRadius = 0.2f;
    add(curve);
    // u runs fastest. The weights are 1, 1.5 and 2 along u, so exchanging u and v changes the net.
    // Only the middle point is raised; as H multiplies by the weight, it is stored as 1.5, 1.5,
    // 1.5 with weight 1.5.
    std::vector<Na3DHPoint> net;
    for (int v = 0; v < 3; ++v)
        for (int u = 0; u < 3; ++u) net.push_back(H(u, v, (u == 1 && v == 1) ? 1 : 0, 1 + 0.5 * u));
    auto* surface = new Na3DViewNurbsSurface(
        new Na3DNurbsSurface({0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, 3, 3, net, 2, 2, false, false),
        def);
    surface->m_divisions = 5;
    surface->m_controlPolygonDisplay = true;
    // A straight line in the parameter plane from 0.2, 0.2 to 0.8, 0.8, inside the surface's range
    // of 0 to 1. Two points of degree 1 need four knots.
    surface->addTrimCurve(
        nullptr, new Na2DNurbsCurve({0, 0, 1, 1},
                                    {Na2DHPoint(0.2, 0.2, 1), Na2DHPoint(0.8, 0.8, 1)}, 1, false));
    auto* sm = new NaSurfaceTexMapping;
    sm->texture = wood;
    sm->offsetU = 0.5f;
    surface->setTexture(sm, 6);
    // Follows the divisions, trim curve and texture, so the display data is built from the
    // finished surface.
    surface->updateDisplayData();
    add(surface);

    // A subdivision surface in a group, a warped ball and a hidden cone.
    g2->addFigure(add(subdivCube(def, 4, stone, red)), nullptr);
    auto* ball = new Na3DViewMetaBall;
    ball->setGeometry(new NaMetaBallFigure(1.1, 2.3, 0.7, Na3DPoint(1.1, 2.2, 3.3), 0, 0, 0, ball));
    ball->setMaterial(red);
    ball->setWarp(fullWarp());
    add(ball);
    auto* cone = new Na3DViewMetaCone;
    cone->setGeometry(
        new NaMetaConeFigure(1, 2, 3, 0.5, 0, 90, 0, 1, Na3DPoint(0, 0, -4), 0, 0, 0, cone));
    cone->setMaterial(def);
    cone->m_shown = false;
    add(cone);

    auto* p1 = new Na3DViewFigureBlock();
    p1->m_name = L"部品A";
    // These figures belong to the part alone and are not in the document's list, but they use the
    // document's materials. The subdivision surface without texture and sub-material takes the
    // null branches of subdivCube. The second part stays empty, as a part without figures must
    // survive too.
    p1->setFigures({new Na3DViewPoint(Na3DPoint(7, 8, 9), twinB), cubeMesh(def, 3),
                    subdivCube(twinA, -2, nullptr, nullptr)},
                   false);
    auto* p2 = new Na3DViewFigureBlock();
    p2->m_name = L"空";
    doc.m_parts = {p1, p2};

    Na3DTMatrix m;
    setRotateXYZMatrix(m, 0.3, 0.2, 0.1);
    // The translation goes into column 3 after the rotation has been set. 10/3 has no exact value
    // even as a double, so a matrix that passed through float32 would fail the bit-for-bit
    // comparison.
    m.set(0, 3, 10.0 / 3.0);
    m.set(1, 3, -2.0);
    doc.m_userCoordSystems.push_back(new Na3DViewUserCoordSystemData(L"傾き", m, nullptr));
    Na3DTMatrix m2;
    setTranslateMatrix(m2, 1, 2, 3);
    doc.m_userCoordSystems.push_back(new Na3DViewUserCoordSystemData(L"移動", m2, nullptr));

    auto* e1 = new Na3DViewEyePosition(L"正面");
    e1->perspective = true;
    e1->perspectiveAngle = 35;
    e1->angles[0] = 10.1;
    e1->scale = 1.7;
    e1->viewBox[0] = 3.3;
    e1->useWhenOpened = true;
    e1->coordSystemIndex = 2;
    // The first framing keeps the default box, the second has it multiplied by -2.5. Its scale
    // becomes -0.75 and its shift -0.625, so negative values are stored as well.
    for (double k : {1.0, -2.5}) {
        Na3DViewEyePosition::ViewFraming f;
        for (double& v : f.box) v *= k;
        f.scale = 0.3 * k;
        f.shiftX = 0.25 * k;
        f.shiftY = -0.125;
        e1->viewFramings.push_back(f);
    }
    // Left at its defaults apart from the name, next to e1 with many fields changed, so values
    // carried over from one eye position to the next are noticed.
    auto* e2 = new Na3DViewEyePosition(L"上");
    doc.m_eyePositions = {e1, e2};
    doc.m_memo = L"メモ";
    doc.m_voxelSize = 0.75f;
}

// ---- comparing --------------------------------------------------------------------------------

template <typename T>
int indexIn(const std::vector<T*>& list, const T* item) {
    // Compares addresses and not contents, so materials of the same name stay distinct. A null
    // pointer that is not in the list gives -1, so groups without a parent agree in both
    // documents.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == item) return static_cast<int>(i);
    return -1;
}

inline void expectPoint(const Na3DPoint& got, const Na3DPoint& want) {
    // The comparison is exact, without a tolerance: the point that was read must hold precisely
    // the float32 nearest to the original. Exchanging the two arguments would fail for a
    // coordinate such as 1.1.
    EXPECT_EQ(got.x, f32(want.x));
    EXPECT_EQ(got.y, f32(want.y));
    EXPECT_EQ(got.z, f32(want.z));
}

inline void expectSameMaterial(const Na3DViewMaterial& a, const Na3DViewMaterial& b) {
    EXPECT_EQ(a.m_name, b.m_name);
    EXPECT_EQ(a.m_ambientColor, b.m_ambientColor);
    EXPECT_EQ(a.m_diffuseColor, b.m_diffuseColor);
    EXPECT_EQ(a.m_specularColor, b.m_specularColor);
    EXPECT_EQ(a.m_emissionColor, b.m_emissionColor);
    EXPECT_EQ(a.m_shininess, b.m_shininess);
    EXPECT_EQ(a.m_opacity, b.m_opacity);
    EXPECT_EQ(a.m_reflectionColor, b.m_reflectionColor);
    // Rounding is applied to the values of the original that can hold more than a float32; the
    // fields above and below without f32 must agree as they are.
    EXPECT_EQ(a.m_reflectivity, f32(b.m_reflectivity));
    EXPECT_EQ(a.m_refractiveIndex, f32(b.m_refractiveIndex));
    EXPECT_EQ(a.m_emissionStrength, f32(b.m_emissionStrength));
    EXPECT_EQ(a.m_roughness, f32(b.m_roughness));
    EXPECT_EQ(a.m_castsShadows, b.m_castsShadows);
    EXPECT_EQ(a.m_previewRadius, b.m_previewRadius);
    // Has to be fatal, as the loop uses one count to index both materials. It ends only this
    // function, so the caller goes on with the next material.
    ASSERT_EQ(a.getFunctionalMaterialCount(), b.getFunctionalMaterialCount());
    for (int i = 0; i < a.getFunctionalMaterialCount(); ++i) {
        EXPECT_EQ(a.getFunctionalMaterial(i)->key(), b.getFunctionalMaterial(i)->key());
        EXPECT_EQ(settingsBytes(a.getFunctionalMaterial(i)),
                  settingsBytes(b.getFunctionalMaterial(i)));
    }
}

inline void expectSameImage(const NaBmp& a, const NaBmp& b) {
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    // Each image steps by its own row length and only 3 bytes a pixel are compared, so the padding
    // at the end of a row may differ. The size checks above must be fatal, or memcmp could run
    // past the smaller image.
    for (uint32_t y = 0; y < a.height; ++y)
        EXPECT_EQ(std::memcmp(a.pixels + y * a.rowBytes, b.pixels + y * b.rowBytes, 3 * a.width),
                  0);
}

// The figure `got` (of document `gd`) is `want` (of `wd`) as written and read back: same kind,
// shown flag, group and material by position, and every stored value to float32.
void expectSameFigure(CTalvixDoc& gd, Na3DViewFigureBase* got, CTalvixDoc& wd,
                      Na3DViewFigureBase* want);

inline void expectSameDocument(CTalvixDoc& got, CTalvixDoc& want) {
    // The size checks are fatal because the loops index both documents with one counter; a
    // difference ends the whole comparison at that list. Differences inside the elements are only
    // recorded, so one run can show several.
    ASSERT_EQ(got.m_materials.size(), want.m_materials.size());
    for (size_t i = 0; i < got.m_materials.size(); ++i)
        expectSameMaterial(*got.m_materials[i], *want.m_materials[i]);
    // Counts the names in the document that was read. Twin names need an entry each, so an index
    // that kept one per name would come out too small.
    EXPECT_EQ(got.m_materialNames.size(), got.m_materials.size());
    ASSERT_EQ(got.m_textures.size(), want.m_textures.size());
    for (size_t i = 0; i < got.m_textures.size(); ++i) {
        const NaOpenGLTexture& a = *got.m_textures[i];
        const NaOpenGLTexture& b = *want.m_textures[i];
        EXPECT_EQ(a.m_name, b.m_name);
        EXPECT_EQ(a.m_interpolation, b.m_interpolation);
        EXPECT_EQ(a.m_useTransparentColor, b.m_useTransparentColor);
        EXPECT_EQ(std::memcmp(a.m_transparentColor, b.m_transparentColor, 3), 0);
        EXPECT_EQ(a.m_useClippingColor, b.m_useClippingColor);
        EXPECT_EQ(a.m_strength, f32(b.m_strength));
        expectSameImage(*a.image(), *b.image());
    }
    ASSERT_EQ(got.m_groups.size(), want.m_groups.size());
    for (size_t i = 0; i < got.m_groups.size(); ++i) {
        EXPECT_EQ(got.m_groups[i]->m_name, want.m_groups[i]->m_name);
        EXPECT_EQ(got.m_groups[i]->isSelectionLocked(), want.m_groups[i]->isSelectionLocked());
        // Parents are pointers into different documents, so their positions in the two group lists
        // are compared instead.
        EXPECT_EQ(indexIn(got.m_groups, got.m_groups[i]->m_parent),
                  indexIn(want.m_groups, want.m_groups[i]->m_parent));
        // Compares only how many members there are, not which ones.
        EXPECT_EQ(got.m_groups[i]->memberCount(), want.m_groups[i]->memberCount());
    }
    ASSERT_EQ(got.m_parts.size(), want.m_parts.size());
    for (size_t i = 0; i < got.m_parts.size(); ++i) {
        EXPECT_EQ(got.m_parts[i]->m_name, want.m_parts[i]->m_name);
        ASSERT_EQ(got.m_parts[i]->m_figures.size(), want.m_parts[i]->m_figures.size());
        for (size_t k = 0; k < got.m_parts[i]->m_figures.size(); ++k)
            expectSameFigure(got, got.m_parts[i]->m_figures[k], want,
                             want.m_parts[i]->m_figures[k]);
    }
    ASSERT_EQ(got.m_userCoordSystems.size(), want.m_userCoordSystems.size());
    for (size_t i = 0; i < got.m_userCoordSystems.size(); ++i) {
        EXPECT_EQ(got.m_userCoordSystems[i]->name, want.m_userCoordSystems[i]->name);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)  // doubles, bit for bit
                EXPECT_EQ(got.m_userCoordSystems[i]->ucsToWorld.get(r, c),
                          want.m_userCoordSystems[i]->ucsToWorld.get(r, c));
    }
    ASSERT_EQ(got.m_eyePositions.size(), want.m_eyePositions.size());
    for (size_t i = 0; i < got.m_eyePositions.size(); ++i) {
        const Na3DViewEyePosition& a = *got.m_eyePositions[i];
        const Na3DViewEyePosition& b = *want.m_eyePositions[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.perspective, b.perspective);
        EXPECT_EQ(a.perspectiveAngle, f32(b.perspectiveAngle));
        for (int k = 0; k < 3; ++k) EXPECT_EQ(a.angles[k], f32(b.angles[k]));
        EXPECT_EQ(a.scale, f32(b.scale));
        for (int k = 0; k < 6; ++k) EXPECT_EQ(a.viewBox[k], f32(b.viewBox[k]));
        EXPECT_EQ(a.useWhenOpened, b.useWhenOpened);
        EXPECT_EQ(a.coordSystemIndex, b.coordSystemIndex);
        ASSERT_EQ(a.viewFramings.size(), b.viewFramings.size());
        for (size_t v = 0; v < a.viewFramings.size(); ++v) {
            const Na3DViewEyePosition::ViewFraming &p = a.viewFramings[v], &q = b.viewFramings[v];
            for (int k = 0; k < 6; ++k) EXPECT_EQ(p.box[k], f32(q.box[k]));
            EXPECT_EQ(p.scale, f32(q.scale));
            EXPECT_EQ(p.shiftX, f32(q.shiftX));
            EXPECT_EQ(p.shiftY, f32(q.shiftY));
        }
    }
    // Figures come last, after the lists they refer to by position. A difference in the length of
    // the material, texture or group list has then already ended the comparison, so the positions
    // are not taken from lists of unequal length.
    ASSERT_EQ(got.m_figures.size(), want.m_figures.size());
    for (size_t i = 0; i < got.m_figures.size(); ++i)
        expectSameFigure(got, got.m_figures[i], want, want.m_figures[i]);
    EXPECT_EQ(got.m_memo, want.m_memo);
}

// ---- reading -----------------------------------------------------------------------------

// Opens `path` as `doc`'s contents; false (with the message) when the read failed.
inline bool openInto(CTalvixDoc& doc, const std::wstring& path, std::wstring* message = nullptr) {
    // The file is read into a separate target, and naCommitOpen moves on to the document only
    // after a good read; a failed one returns before it. The target is prepared with the
    // document's present settings, so these have to be taken first.
    NaNativeReadTarget target;
    NaNativeSettings present;
    naTakeDocumentSettings(doc, present);
    naPrepareOpen(doc, target, present);
    const NaNativeReadResult r = naReadNativeFile(path, target);
    // Set before the result is tested, so the caller gets the reader's message on failure and on
    // success alike.
    if (message) *message = r.message;
    if (!r.ok()) return false;
    naCommitOpen(doc, target);
    // Follows the commit, so that a document that has just been opened counts as unchanged.
    doc.m_modified = false;
    return true;
}

// Merges `path` into `doc` as the program does (ファイル > 読み込み, paste), without a dialog:
// false when nothing was merged, with the first message the program showed.
inline bool insertInto(CTalvixDoc& doc, const std::wstring& path, std::wstring* message = nullptr) {
    std::wstring shown;
    // The hook answers every message with OK, so no dialog waits for a user. Only the first text
    // is kept. The lambda refers to the local string, so the former hook must be put back before
    // this function returns.
    const NaMessageBoxHook before = naSetMessageBoxHook([&shown](const NaMessageRequest& r) {
        if (shown.empty()) shown = r.text.toStdWString();
        return QMessageBox::Ok;
    });
    // Ends before the former hook returns, so messages shown during the merge are caught. The
    // message is handed out even when the merge succeeded, which lets a test check for warnings as
    // well.
    const bool merged = naMergeFile(doc, QString::fromStdWString(path), false, {}, nullptr);
    naSetMessageBoxHook(before);
    if (message) *message = shown;
    return merged;
}

inline void save(CTalvixDoc& doc, const std::wstring& path) {
    NaNativeSettings s;
    // The settings come from the document, as in openInto. The preview is then switched off, which
    // must happen before the write since the writer gets the settings as they stand.
    naTakeDocumentSettings(doc, s);
    s.savePreview = false;
    NaBqtFileIO().write(path, doc, s, nullptr);
}

}  // namespace nt

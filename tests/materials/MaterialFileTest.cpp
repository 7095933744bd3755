/*
 * Checks how material files are written and read, down to the single byte. A small builder
 * assembles nested chunks by hand; one test compares them with what NaMaterialFileIO encodes,
 * another feeds sound and faulty streams to its decoder. A filled-in sample material is the source
 * for the byte layout, for the round trip through a file on disk and for the writes that are made
 * to fail. The reader's result codes link the tests: 0 for accepted content, 1 for a file that
 * cannot be opened, 2 for malformed content.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "MaterialsTestSupport.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaBqmManager.h"
#include "materials/material/NaMaterialFileIO.h"
#include "support/NaDiskFailures.h"

namespace {

// Builds material-file bytes by hand, as the format describes them.
struct Bytes {
    std::vector<uint8_t> b;
    // Offsets of the size fields of chunks not yet closed, innermost last, so end() always closes
    // the chunk opened most recently.
    std::vector<size_t> open;
    Bytes() {
        b.push_back(0x4D);
        b.push_back(0x54);
        b.push_back(0x1A);
    }
    // Numbers go out low byte first whatever the machine's own byte order, so 0x1010 becomes 10 10
    // and 0x0060 becomes 60 00.
    Bytes& u16(uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
        return *this;
    }
    Bytes& u32(uint32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
        return *this;
    }
    // Copies the bit pattern instead of converting the value, so the float arrives in the file
    // exactly as it is held in memory.
    Bytes& f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    Bytes& byte(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Writes the tag and a size of zero as a placeholder, and remembers where that size sits. Each
    // chunk() needs its own end(), or the size stays 0.
    Bytes& chunk(uint16_t tag) {
        u16(tag);
        open.push_back(b.size());
        return u32(0);
    }
    // Fills in the size of the innermost open chunk, counting neither the tag nor the size field
    // itself. For a first chunk holding one float, the size field is at 5 and the stream ends at
    // 13, so 13 - 5 - 4 gives 4. Calling it with no chunk open would read from an empty vector.
    Bytes& end() {
        const size_t at = open.back();
        open.pop_back();
        const uint32_t n = uint32_t(b.size() - at - 4);
        for (int k = 0; k < 4; ++k) b[at + k] = uint8_t(n >> (8 * k));
        return *this;
    }
    // A value starts with a 16-bit kind: 1 for a colour, 2 for text, 3 for a block of bytes. Plain
    // floats, integers and single bytes carry no kind.
    Bytes& colour(uint8_t r, uint8_t g, uint8_t bl) { return u16(1).byte(r).byte(g).byte(bl); }
    // The length counts bytes, not characters, and no terminating zero follows: "木目" is written
    // with length 4.
    Bytes& text(const std::u16string& s) {
        u16(2).u32(uint32_t(2 * s.size()));
        for (char16_t c : s) u16(c);
        return *this;
    }
    Bytes& blob(std::vector<uint8_t> v) {
        u16(3).u32(uint32_t(v.size()));
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
};

// The double fields hold values a float can represent exactly, such as 0.75 and 0.125, so storing
// them as floats loses nothing and the tests may compare with plain equality.
Na3DViewMaterial sample() {
    Na3DViewMaterial m(L"木目");
    m.m_ambientColor = 0x030201;
    m.m_diffuseColor = 0x000080;
    m.m_specularColor = 0x505090;
    m.m_shininess = 12.5f;
    m.m_emissionColor = 0x0A0B0C;
    m.m_emissionStrength = 0.75;
    m.m_opacity = 0.5f;
    m.m_reflectivity = 0.25;
    m.m_reflectionColor = 0x112233;
    m.m_refractiveIndex = 1.5;
    m.m_roughness = 0.125;
    m.m_castsShadows = false;
    return m;
}

int decode(const std::vector<uint8_t>& bytes, Na3DViewMaterial& m) {
    NaMaterialFileIO io;
    return io.decode(bytes, m);
}

// Copies the effect's raw settings into a vector so that they compare by content. Effects expected
// to have no settings are checked for a null pointer directly instead.
std::vector<uint8_t> settingsOf(const NaBqmManager* e) {
    const auto* p = static_cast<const uint8_t*>(e->settings());
    return std::vector<uint8_t>(p, p + e->settingsSize());
}

}  // namespace

TEST(MaterialFile, WritesTheDocumentedBytes) {
    Na3DViewMaterial m = sample();
    m.addFunctionalMaterial(naBoundEffect(L"velmora.noise", {7, 8}));
    Bytes want;
    want.chunk(0x0001).u32(1).end();
    want.chunk(0x0005).text(u"木目").end();
    want.chunk(0x0010).colour(1, 2, 3).end();
    // Colours are held with red in the lowest byte, so 0x000080 is written as 80 00 00.
    want.chunk(0x0020).colour(0x80, 0, 0).end();
    // The shininess is a chunk nested in the specular colour's chunk, after the colour value; the
    // first end() closes 0x0040 and the second 0x0030. The emission strength sits inside the
    // emission colour in the same way.
    want.chunk(0x0030).colour(0x90, 0x50, 0x50).chunk(0x0040).f32(12.5f).end().end();
    want.chunk(0x0050).colour(0x0C, 0x0B, 0x0A).chunk(0x0051).f32(0.75f).end().end();
    want.chunk(0x0060).f32(0.5f).end();
    want.chunk(0x0070).f32(0.25f).end();
    want.chunk(0x0078).colour(0x33, 0x22, 0x11).end();
    want.chunk(0x0080).f32(1.5f).end();
    want.chunk(0x0090).f32(0.125f).end();
    want.chunk(0x0100).byte(0).end();
    // Both chunks stay open here: 0x1000 encloses the effects and 0x1010 the key and settings that
    // follow. The two end() calls after the settings close them from the inside out.
    want.chunk(0x1000).chunk(0x1010);
    want.chunk(0x1011).text(u"velmora.noise").end();
    want.chunk(0x1012).blob({7, 8}).end();
    want.end().end();
    NaMaterialFileIO io;
    EXPECT_EQ(io.encode(m), want.b);

    // Without effects the effects chunk is still there, empty.
    Na3DViewMaterial plain(L"");
    const std::vector<uint8_t> bytes = NaMaterialFileIO().encode(plain);
    // An empty chunk takes six bytes, the tag 0x1000 as 00 10 and then a size of four zero bytes,
    // so it must be the very end of the stream.
    const std::vector<uint8_t> tail(bytes.end() - 6, bytes.end());
    EXPECT_EQ(tail, (std::vector<uint8_t>{0x00, 0x10, 0, 0, 0, 0}));
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin(), bytes.begin() + 3)),
              (std::vector<uint8_t>{0x4D, 0x54, 0x1A}));
}

TEST(MaterialFile, RoundTripKeepsEverythingButDoublePrecision) {
    QTemporaryDir dir;
    const std::wstring path = dir.filePath("m.kvm").toStdWString();
    Na3DViewMaterial m = sample();
    m.m_reflectivity = 0.1;  // not a float: comes back rounded
    m.addFunctionalMaterial(naBoundEffect(L"velmora.noise", {1, 2, 3}));
    m.addFunctionalMaterial(naBoundEffect(L"velmora.missing", {4}));
    ASSERT_TRUE(NaMaterialFileIO().write(path, m));
    Na3DViewMaterial back(L"");
    ASSERT_EQ(NaMaterialFileIO().read(path, back), 0);
    EXPECT_EQ(back.m_name, m.m_name);
    EXPECT_EQ(back.m_ambientColor, m.m_ambientColor);
    EXPECT_EQ(back.m_diffuseColor, m.m_diffuseColor);
    EXPECT_EQ(back.m_specularColor, m.m_specularColor);
    EXPECT_EQ(back.m_emissionColor, m.m_emissionColor);
    EXPECT_EQ(back.m_reflectionColor, m.m_reflectionColor);
    EXPECT_EQ(back.m_shininess, m.m_shininess);
    EXPECT_EQ(back.m_opacity, m.m_opacity);
    // The file stores a float, so the expected value takes the same detour through float;
    // comparing with 0.1 itself would fail.
    EXPECT_EQ(back.m_reflectivity, double(float(0.1)));
    EXPECT_EQ(back.m_refractiveIndex, 1.5);
    EXPECT_EQ(back.m_emissionStrength, 0.75);
    EXPECT_EQ(back.m_roughness, 0.125);
    EXPECT_FALSE(back.m_castsShadows);
    ASSERT_EQ(back.getFunctionalMaterialCount(), 2);
    EXPECT_TRUE(back.getFunctionalMaterial(0)->isBound());
    EXPECT_EQ(settingsOf(back.getFunctionalMaterial(0)), (std::vector<uint8_t>{1, 2, 3}));
    // The effect whose plug-in is not loaded keeps key and settings, and writes them again.
    EXPECT_FALSE(back.getFunctionalMaterial(1)->isBound());
    EXPECT_EQ(back.getFunctionalMaterial(1)->key(), L"velmora.missing");
    // The bytes agree although the reflectivity of the two materials differs as a double, because
    // encoding rounds both to the same float.
    EXPECT_EQ(NaMaterialFileIO().encode(back), NaMaterialFileIO().encode(m));
}

TEST(MaterialFile, ReaderCasesByTheBytes) {
    struct Case {
        const char* what;
        Bytes bytes;
        int result;
    };
    // The order matters: the checks after the loop pick cases 0, 3, 4 and 5 by index, so new cases
    // belong at the end. The builder's calls return an lvalue reference, and std::move lets the
    // finished temporary be moved into the list instead of copied.
    std::vector<Case> cases;
    cases.push_back({"only the magic", Bytes(), 0});
    cases.push_back({"version 2",
                     std::move(Bytes().chunk(1).u32(2).end().chunk(0x20).colour(9, 9, 9).end()),
                     0});
    // Kind 2 announces text where a colour must have kind 1, so the file is refused although three
    // bytes follow.
    cases.push_back({"colour of the wrong kind",
                     std::move(Bytes().chunk(0x20).u16(2).byte(1).byte(2).byte(3).end()), 2});
    cases.push_back({"roughness below 0 and shadows byte 2",
                     std::move(Bytes().chunk(0x90).f32(-0.5f).end().chunk(0x100).byte(2).end()),
                     0});
    // Unknown chunks are stepped over by their size. One stands before the specular colour inside
    // 0x30, so the reader must still find the colour after it.
    cases.push_back({"unknown tags at every level",
                     std::move(Bytes()
                                   .chunk(0x7777)
                                   .u32(5)
                                   .end()
                                   .chunk(0x30)
                                   .chunk(0x99)
                                   .byte(1)
                                   .end()
                                   .colour(4, 5, 6)
                                   .end()
                                   .chunk(0x1000)
                                   .chunk(0x1234)
                                   .end()
                                   .chunk(0x1010)
                                   .chunk(0x1055)
                                   .byte(0)
                                   .end()
                                   .end()
                                   .end()),
                     0});
    // Each key starts a new effect and the settings go to the latest one, so "a" ends up without
    // settings and "b" gets 5, 6.
    cases.push_back({"two keys, one settings block",
                     std::move(Bytes()
                                   .chunk(0x1000)
                                   .chunk(0x1010)
                                   .chunk(0x1011)
                                   .text(u"a")
                                   .end()
                                   .chunk(0x1011)
                                   .text(u"b")
                                   .end()
                                   .chunk(0x1012)
                                   .blob({5, 6})
                                   .end()
                                   .end()
                                   .end()),
                     0});
    cases.push_back(
        {"settings before any key",
         std::move(Bytes().chunk(0x1000).chunk(0x1010).chunk(0x1012).blob({1}).end().end().end()),
         2});
    cases.push_back({"wrong magic", std::move(Bytes().chunk(1).u32(1).end()), 2});
    // Byte 2 is the last of the three magic bytes, changed here from 0x1A.
    cases.back().bytes.b[2] = 0x1B;
    // The text claims 4000 bytes while its chunk holds only one character after the length.
    cases.push_back({"string longer than its chunk",
                     std::move(Bytes().chunk(5).u16(2).u32(4000).u16('a').end()), 2});
    cases.push_back({"chunk longer than the file", std::move(Bytes().chunk(0x60).f32(1).end()), 2});
    // Byte 5 is the low byte of the first chunk's size, after three magic bytes and a two-byte
    // tag. It now says 40 where only 4 bytes remain.
    cases.back().bytes.b[5] = 40;
    cases.push_back(
        {"truncated value", std::move(Bytes().chunk(0x60).end().u16(0x70).u32(4).byte(1)), 2});
    for (Case& c : cases) {
        Na3DViewMaterial m(L"before");
        m.m_roughness = 0.3;
        m.m_diffuseColor = 0x123456;
        EXPECT_EQ(decode(c.bytes.b, m), c.result) << c.what;
    }

    // One material takes three files in turn, and each decode changes only what its file mentions.
    // The roughness of 0.3 must survive the first file for the check after the second to mean
    // anything.
    Na3DViewMaterial m(L"before");
    m.m_roughness = 0.3;
    ASSERT_EQ(decode(cases[0].bytes.b, m), 0);
    EXPECT_EQ(m.m_name, L"before") << "a file of only the magic changes nothing";
    ASSERT_EQ(decode(cases[3].bytes.b, m), 0);
    EXPECT_EQ(m.m_roughness, 0.3) << "a negative roughness is ignored";
    EXPECT_FALSE(m.m_castsShadows) << "only the byte 1 reads as true";
    ASSERT_EQ(decode(cases[4].bytes.b, m), 0);
    EXPECT_EQ(m.m_specularColor, 0x060504u);

    Na3DViewMaterial two(L"");
    ASSERT_EQ(decode(cases[5].bytes.b, two), 0);
    ASSERT_EQ(two.getFunctionalMaterialCount(), 2);
    EXPECT_EQ(two.getFunctionalMaterial(0)->settings(), nullptr);
    EXPECT_EQ(settingsOf(two.getFunctionalMaterial(1)), (std::vector<uint8_t>{5, 6}));

    // The name starts as "x" to tell an empty name in the file, which replaces it, from a missing
    // name chunk, which would leave it alone. An empty settings block reads back as null, just
    // like an effect with no block.
    Na3DViewMaterial empty(L"x");
    Bytes emptyName;
    emptyName.chunk(5)
        .text(u"")
        .end()
        .chunk(0x1000)
        .chunk(0x1010)
        .chunk(0x1011)
        .text(u"")
        .end()
        .chunk(0x1012)
        .blob({})
        .end()
        .end()
        .end();
    ASSERT_EQ(decode(emptyName.b, empty), 0);
    EXPECT_EQ(empty.m_name, L"");
    ASSERT_EQ(empty.getFunctionalMaterialCount(), 1);
    EXPECT_EQ(empty.getFunctionalMaterial(0)->key(), L"");
    EXPECT_EQ(empty.getFunctionalMaterial(0)->settings(), nullptr);
}

TEST(MaterialFile, OpenFailuresAndFailedWrites) {
    QTemporaryDir dir;
    Na3DViewMaterial m(L"");
    EXPECT_EQ(NaMaterialFileIO().read(dir.filePath("none.kvm").toStdWString(), m), 1);

    // A write that cannot complete reports failure and leaves the previous file as it was.
    const QString path = dir.filePath("kept.kvm");
    ASSERT_TRUE(NaMaterialFileIO().write(path.toStdWString(), sample()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    Na3DViewMaterial big = sample();
    // 100000 bytes of settings push the file far past the 4096 byte limit set below, so the write
    // has to break off partway.
    big.addFunctionalMaterial(naBoundEffect(L"velmora.noise", std::vector<uint8_t>(100000, 1)));
    // The user hears what happened, in the words of every writer.
    std::wstring failure;
    {
        NaDiskFailures::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(NaMaterialFileIO().write(path.toStdWString(), big, &failure));
    }
    // The message is a fixed sentence, then the path and the system's own reason. That reason is
    // asked from strerror, so the expectation follows the wording of the system the test runs on.
    EXPECT_EQ(failure, L"ディスク容量が足りません。\n" + path.toStdWString() + L": " +
                           QString::fromLocal8Bit(std::strerror(EFBIG)).toStdWString());
    // Opening by path again reads whatever file now bears the name, so a replaced file would be
    // noticed as well as a damaged one.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    const QString nowhere = dir.filePath("no/such/folder/m.kvm");
    // The same string is passed again, so this also shows that a new failure replaces the old
    // message instead of adding to it.
    EXPECT_FALSE(NaMaterialFileIO().write(nowhere.toStdWString(), big, &failure));
    EXPECT_EQ(failure, L"ファイルが書き込みモードで開けません。\n" + nowhere.toStdWString() + L": " +
                           QString::fromLocal8Bit(std::strerror(ENOENT)).toStdWString());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left";
}

/*
 * Exercises the operations behind the texture list on a bare document: size steps and checks,
 * creating, loading, deleting and editing textures, and the bitmap form used on the clipboard.
 * Successful creations and loads return the row of the new texture, failed ones return -1 and
 * leave the list as it was. The tests read the name of the current history step to see that a
 * change was recorded, then undo it. The clipboard part builds headers byte by byte and needs no
 * document.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>

#include "document/CTalvixDoc.h"
#include "document/NaCommandBase.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/NaHFieldTexMapping.h"
#include "foundation/NaBmp.h"
#include "foundation/NaClipboardDib.h"
#include "foundation/NaImageFile.h"
#include "foundation/NaOpenGLTexture.h"
#include "materials/texture/NaTextureListOperations.h"

namespace {

// Gives the name of the step at the current history position, or an empty string when the index is
// negative and there is no such step.
std::wstring lastStep(CTalvixDoc& doc) {
    std::wstring n;
    if (doc.m_historyIndex >= 0) doc.m_history[static_cast<size_t>(doc.m_historyIndex)]->getName(n);
    return n;
}

}  // namespace

TEST(NewTexture, SizesAreCheckedAndStepInPowersOfTwo) {
    struct Case {
        int value;
        bool up;
        int result;
    };
    // The results fit rounding down to a power of two, then doubling or halving, held within 1 to
    // 4096. For example 3 rounds to 2 and steps down to 1, and 3000 rounds to 2048 and steps up to
    // 4096.
    const Case steps[] = {{3000, true, 4096}, {4096, true, 4096}, {1, false, 1},
                          {3, false, 1},      {256, true, 512},   {256, false, 128}};
    for (const Case& c : steps)
        EXPECT_EQ(naNewTextureSizeStep(c.value, c.up), c.result) << c.value << " " << c.up;

    NaNewTextureValues v;
    v.name = L"t";
    EXPECT_TRUE(naCheckNewTexture(v).empty());
    // Each pair has one bad side and one good one, so width and height are both shown to be
    // checked; 4097 is the first value above the limit.
    for (auto [w, h] : {std::pair{0, 16}, {16, -1}, {4097, 16}, {16, 100000}}) {
        v.width = w;
        v.height = h;
        EXPECT_FALSE(naCheckNewTexture(v).empty()) << w << "x" << h;
        CTalvixDoc doc;
        EXPECT_EQ(naCreateTexture(doc, v), -1);
        EXPECT_TRUE(doc.m_textures.empty());
    }
    // The size is made valid again so that the empty name is the one thing left to complain about.
    v.width = v.height = 4;
    v.name.clear();
    EXPECT_EQ(naCheckNewTexture(v), L"テクスチャの名前を指定して下さい。");
}

TEST(NewTexture, CreateFillsTheColourAndUndoes) {
    CTalvixDoc doc;
    // The colour keeps red in its low byte, so 0x0000FF is pure red and reads back as 255, 0, 0.
    NaNewTextureValues v{L"赤", 4, 2, 0x0000FF};
    ASSERT_EQ(naCreateTexture(doc, v), 0);
    ASSERT_EQ(doc.m_textures.size(), 1u);
    const NaBmp& image = *doc.m_textures[0]->image();
    uint8_t r, g, b;
    // Column 3 of row 1 is the far corner of a 4 x 2 image, so a fill that stopped early would be
    // caught.
    image.getPixel(r, g, b, 3, 1);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(doc.m_textures[0]->m_name, L"赤");
    EXPECT_EQ(lastStep(doc), L"新規テクスチャ");
    EXPECT_TRUE(doc.m_textureListChanged);
    doc.OnUndo();
    EXPECT_TRUE(doc.m_textures.empty());
    doc.OnRedo();
    EXPECT_EQ(doc.m_textures.size(), 1u);
}

TEST(LoadTexture, NamesFromThePathAndRefusesUnreadableFiles) {
    // The name runs from after the last separator, of either kind, to the first dot that follows,
    // so "tile.v2.png" gives "tile". A path without a separator gives an empty name.
    EXPECT_EQ(naTextureNameFromPath(L"D:\\img\\tile.v2.png"), L"tile");
    EXPECT_EQ(naTextureNameFromPath(L"C:\\tex\\wood.old.bmp"), L"wood");
    EXPECT_EQ(naTextureNameFromPath(L"/home/u/bricks.png"), L"bricks");
    EXPECT_EQ(naTextureNameFromPath(L"noslash.png"), L"");

    QTemporaryDir dir;
    CTalvixDoc doc;
    const std::wstring good = (dir.path() + QStringLiteral("/grass.v1.bmp")).toStdWString();
    NaBmp picture(3, 2);
    picture.setPixel(10, 20, 30, 2, 1);
    writeImageFile(picture, good, false);
    std::wstring error;
    ASSERT_EQ(naLoadTexture(doc, good, error), 0) << QString::fromStdWString(error).toStdString();
    EXPECT_EQ(doc.m_textures[0]->m_name, L"grass");
    EXPECT_EQ(lastStep(doc), L"テクスチャの読み込み");

    const std::wstring bad = (dir.path() + QStringLiteral("/broken.bmp")).toStdWString();
    QFile f(QString::fromStdWString(bad));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The data starts with the two letters of a bitmap file but has no usable header, so the
    // loader has to judge more than the signature or the extension.
    f.write("BM not really");
    f.close();
    EXPECT_EQ(naLoadTexture(doc, bad, error), -1);
    EXPECT_EQ(error, L"ファイルの形式が違います。");
    EXPECT_EQ(naLoadTexture(doc, L"/nonexistent/x.png", error), -1);
    EXPECT_FALSE(error.empty());
    // The one texture is the good file; neither failed load added an entry.
    EXPECT_EQ(doc.m_textures.size(), 1u);
}

TEST(DeleteTexture, UsersLoseItAndOneUndoBringsBothBack) {
    CTalvixDoc doc;
    for (const wchar_t* n : {L"a", L"b"}) naCreateTexture(doc, {n, 2, 2, 0});
    NaOpenGLTexture* b = doc.m_textures[1];
    auto* field = new Na3DViewHField();
    doc.m_figures.push_back(field);
    // The mapping refers to the texture by pointer, so the deletion has to clear it in the figure
    // as well as in the list.
    field->setTexture(new NaHFieldTexMapping{0, 0, 1, 1, b}, 1);
    EXPECT_EQ(naTextureChannelMask(doc, b), 2u) << "only the 凹凸 column";

    ASSERT_TRUE(naDeleteTexture(doc, 1));
    EXPECT_EQ(lastStep(doc), L"テクスチャの削除");
    EXPECT_EQ(doc.m_textures.size(), 1u);
    EXPECT_EQ(field->getTexture(1), nullptr);
    doc.OnUndo();
    ASSERT_EQ(doc.m_textures.size(), 2u);
    // The very same object must return, because the restored mapping points to it.
    EXPECT_EQ(doc.m_textures[1], b);
    ASSERT_NE(field->getTexture(1), nullptr);
    EXPECT_EQ(field->getTexture(1)->texture, b);
    // Rows 0 and 1 exist again, so row 2 is just past the end and is refused.
    EXPECT_FALSE(naDeleteTexture(doc, 2));
}

TEST(TextureAttributes, ApplyIsOneUndoableStep) {
    CTalvixDoc doc;
    naCreateTexture(doc, {L"t", 2, 2, 0xFFFFFF});
    // Edits go to a copy; the document's texture keeps its 2 x 2 picture until the attributes are
    // applied.
    NaOpenGLTexture work(*doc.m_textures[0]);
    work.image()->resize(8, 8);
    NaTextureAttributes a = naTextureAttributesOf(*doc.m_textures[0]);
    a.name = L"新";
    a.useClippingColor = true;
    // The low byte is the first component: 0x030201 splits into 1, 2, 3 for indexes 0 to 2.
    a.clippingColor = 0x030201;
    a.strength = 3.5f;
    ASSERT_TRUE(naApplyTextureAttributes(doc, 0, work, a));
    const NaOpenGLTexture& t = *doc.m_textures[0];
    EXPECT_EQ(t.m_name, L"新");
    EXPECT_EQ(t.image()->width, 8u);
    EXPECT_EQ(t.m_clippingColor[0], 1);
    EXPECT_EQ(t.m_clippingColor[2], 3);
    EXPECT_EQ(t.m_strength, 3.5);
    // One undo takes back name and picture together, while the texture itself stays, since its
    // creation is an earlier step.
    doc.OnUndo();
    EXPECT_EQ(doc.m_textures[0]->m_name, L"t");
    EXPECT_EQ(doc.m_textures[0]->image()->width, 2u);
}

// The clipboard bitmap: our own 24-bit form round-trips byte for byte; other writers' headers
// (longer headers, bit fields, palettes, top-down rows) are honoured; short or lying data is
// refused without touching the image.
TEST(ClipboardDib, RoundTripAndForeignHeaders) {
    NaBmp image(3, 2);
    image.setPixel(1, 2, 3, 0, 0);
    image.setPixel(200, 100, 50, 2, 1);
    const std::vector<uint8_t> dib = naEncodeClipboardDib(image);
    // Three pixels of 3 bytes make 9, padded to a row of 12, so two rows after the 40-byte header
    // give 64 bytes in all.
    ASSERT_EQ(dib.size(), 40u + 12u * 2u);
    EXPECT_EQ(dib[0], 40);
    EXPECT_EQ(dib[14], 24);
    EXPECT_EQ(dib[20], 24) << "image size stride x height";
    NaBmp back;
    ASSERT_TRUE(naDecodeClipboardDib(dib.data(), dib.size(), back));
    ASSERT_EQ(back.width, 3u);
    uint8_t r, g, b;
    back.getPixel(r, g, b, 2, 1);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{200, 100, 50}));

    // A 124-byte header with 32-bit bit fields (masks inside the header), top-down, 1 x 2.
    std::vector<uint8_t> v5(124 + 8, 0);
    // Writes a 32-bit value at a byte offset, lowest byte first, as the bitmap header needs on any
    // host.
    auto put = [&v5](size_t at, uint32_t x) {
        for (int k = 0; k < 4; ++k) v5[at + k] = uint8_t(x >> (8 * k));
    };
    put(0, 124);
    put(4, 1);
    // A negative height marks rows stored from the top down; its magnitude, 2, is the number of
    // rows.
    put(8, uint32_t(-2));
    v5[12] = 1;
    v5[14] = 32;
    // Compression 3 means bit fields; the red, green and blue masks follow at offsets 40, 44 and
    // 48. As they lie inside this long header, the pixels start at 124 with no extra masks
    // between.
    put(16, 3);
    put(40, 0x00FF0000);
    put(44, 0x0000FF00);
    put(48, 0x000000FF);
    put(124, 0x00112233);  // top row
    put(128, 0x00445566);  // bottom row
    ASSERT_TRUE(naDecodeClipboardDib(v5.data(), v5.size(), back));
    back.getPixel(r, g, b, 0, 1);
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0x11, 0x22, 0x33}))
        << "the picture's top row is the image's last row";

    // An 8-bit bitmap with a two-entry palette (biClrUsed 2).
    std::vector<uint8_t> pal(40 + 8 + 4, 0);
    pal[0] = 40;
    pal[4] = 1;
    pal[8] = 1;
    pal[12] = 1;
    pal[14] = 8;
    // With two entries of 4 bytes the pixels start at 40 + 8 = 48. A reader that ignored this
    // count and assumed 256 entries would look for them far past the 52 bytes given.
    pal[32] = 2;
    pal[44] = 9;  // entry 1: blue 9
    pal[48] = 1;  // the pixel: index 1
    ASSERT_TRUE(naDecodeClipboardDib(pal.data(), pal.size(), back));
    back.getPixel(r, g, b, 0, 0);
    EXPECT_EQ(b, 9);

    NaBmp untouched(1, 1);
    // The cuts are no data, one byte less than the header, and one byte less than the full 64; the
    // target must keep its width of 1 each time.
    for (size_t cut : {size_t(0), size_t(39), dib.size() - 1}) {
        EXPECT_FALSE(naDecodeClipboardDib(dib.data(), cut, untouched)) << cut;
        EXPECT_EQ(untouched.width, 1u);
    }
    std::vector<uint8_t> lying = dib;
    lying[0] = 200;  // a header longer than the data
    EXPECT_FALSE(naDecodeClipboardDib(lying.data(), lying.size(), untouched));
    lying = dib;
    // This is the second byte of the width, which becomes 3 + 0x4000 = 16387. Two rows of 49164
    // bytes would be needed where 24 are present.
    lying[5] = 0x40;  // a width far beyond the data
    EXPECT_FALSE(naDecodeClipboardDib(lying.data(), lying.size(), untouched));
}

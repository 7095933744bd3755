/*
 * Runs the texture undo commands directly, without any window, and compares the state before a
 * change with the state after undo and after redo. Order matters: a paint region, a whole texture,
 * a placement or a deletion is handed to its command before the test changes anything, while a
 * load is recorded once the texture is in the list. Undo and redo then exchange the stored state
 * with the live one, so pixels, list rows and some pointers are expected back exactly.
 */
#include <gtest/gtest.h>

#include "common/NaTestFigure.h"
#include "document/CTalvixDoc.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/NaHFieldTexMapping.h"
#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "materials/texture/NaTextureCommands.h"

namespace {

// Flattens the picture row by row into r, g, b triples, so two images compare with one vector
// equality; a 16 x 8 image gives 384 bytes, and a different pixel count shows up as a different
// length.
std::vector<uint8_t> bytes(const NaBmp& image) {
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            uint8_t r, g, b;
            image.getPixel(r, g, b, x, y);
            out.insert(out.end(), {r, g, b});
        }
    return out;
}

// Both corners are inclusive and nothing is clipped here, so callers must pass coordinates inside
// the image.
void fill(NaBmp& image, int x0, int y0, int x1, int y1, uint8_t value) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            image.setPixel(value, value, value, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

// Red follows the column and green the row, so at the sizes used here every pixel differs and a
// misplaced one is noticed. Blue stays 5, so no pixel equals the greys that fill paints. The
// caller receives a raw pointer and has to give it an owner.
NaOpenGLTexture* texture(uint32_t w, uint32_t h) {
    NaBmp image(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) image.setPixel(int(x * 7), int(y * 11), 5, x, y);
    return new NaOpenGLTexture(image);
}

}  // namespace

// A stroke recorded as overlapping rectangles (each recorded just before it is painted) comes
// back byte for byte: undo runs the regions last to first so the oldest pixels win; redo and
// undo alternate exactly.
TEST(TextureCommands, OverlappingPaintRegionsUndoToTheOldestPixels) {
    std::unique_ptr<NaOpenGLTexture> t(texture(16, 8));
    NaBmp& image = *t->image();
    const auto original = bytes(image);
    NaChangeTextureCommand c(nullptr);
    ASSERT_TRUE(c.recordRegion(t.get(), 2, 2, 6, 5));
    fill(image, 2, 2, 6, 5, 200);
    // The two rectangles share columns 4 to 6 and rows 2 to 4. There this record holds the value
    // 200 and the first one the original pixels, so restoring them in recording order would leave
    // 200 behind.
    ASSERT_TRUE(c.recordRegion(t.get(), 4, 1, 20, 4)) << "clipped to the image";
    fill(image, 4, 1, 15, 4, 100);
    // Column 16 is the first one past a 16 pixel wide image, so nothing is left after clipping.
    // The refused call must not disturb the two regions already recorded.
    EXPECT_FALSE(c.recordRegion(t.get(), 16, 0, 30, 3)) << "wholly outside";
    const auto painted = bytes(image);

    ASSERT_TRUE(c.undo());
    EXPECT_EQ(bytes(image), original);
    ASSERT_TRUE(c.redo());
    EXPECT_EQ(bytes(image), painted);
    // A second undo shows that redo stored the older pixels again instead of using them up.
    ASSERT_TRUE(c.undo());
    EXPECT_EQ(bytes(image), original);
    std::wstring name;
    c.getName(name);
    EXPECT_EQ(name, L"テクスチャの変更");
}

TEST(TextureCommands, WholeTextureExchangeKeepsNameAndImage) {
    std::unique_ptr<NaOpenGLTexture> t(texture(4, 4));
    t->m_name = L"old";
    const auto original = bytes(*t->image());
    NaChangeTextureAllCommand c(nullptr);
    // The texture is added before it is touched: what it holds at this moment is what undo brings
    // back.
    c.addTexture(t.get());
    t->m_name = L"new";
    // The new size changes the pixel count from 16 to 4, so the exchange has to carry the
    // dimensions along with the pixels.
    t->image()->resize(2, 2);
    t->m_strength = 2.0;
    ASSERT_TRUE(c.undo());
    EXPECT_EQ(t->m_name, L"old");
    EXPECT_EQ(t->m_strength, 1.0);
    EXPECT_EQ(bytes(*t->image()), original);
    ASSERT_TRUE(c.redo());
    EXPECT_EQ(t->m_name, L"new");
    EXPECT_EQ(t->image()->width, 2u);
}

// Delete and load against the document's list: positions, ownership, and figures' references.
TEST(TextureCommands, ListDeleteAndLoadUndoInPlace) {
    CTalvixDoc doc;
    for (int i = 0; i < 3; ++i) doc.m_textures.push_back(texture(2, 2));
    NaOpenGLTexture* middle = doc.m_textures[1];
    auto* field = new Na3DViewHField();
    doc.m_figures.push_back(field);
    // The mask has one bit per channel: channel 1 gives 1 << 1 = 2.
    field->setTexture(new NaHFieldTexMapping{0, 0, 1, 1, middle}, 1);
    EXPECT_EQ(field->getTextureChannelMask(middle), 2u) << "channel 凹凸 is bit 1";

    // The command is built while row 1 still holds the texture. The erase is left to the caller,
    // and after it the command is the one that holds the pointer.
    auto* del = new NaTextureRDCommand(&doc, NaTextureRDCommand::kDelete, 1);
    doc.m_textures.erase(doc.m_textures.begin() + 1);
    doc.AddCommand(del);
    EXPECT_EQ(del->heldTexture(), middle);
    // Cleared so that the check after the undo proves the undo itself raised the flag.
    doc.m_textureListChanged = false;
    doc.OnUndo();
    ASSERT_EQ(doc.m_textures.size(), 3u);
    EXPECT_EQ(doc.m_textures[1], middle) << "back at its old row";
    EXPECT_TRUE(doc.m_textureListChanged);
    // The list has the texture again, so the command must let go of it; otherwise both would claim
    // the same object.
    EXPECT_EQ(del->heldTexture(), nullptr);
    doc.OnRedo();
    EXPECT_EQ(doc.m_textures.size(), 2u);
    EXPECT_EQ(field->getTextureChannelMask(middle), 0u) << "no figure keeps the deleted texture";

    NaOpenGLTexture* loaded = texture(2, 2);
    doc.m_textures.push_back(loaded);
    // No row is given for a load: the command is made after the push_back, with the new texture
    // last in the list.
    doc.AddCommand(new NaTextureRDCommand(&doc, NaTextureRDCommand::kLoad));
    doc.OnUndo();
    EXPECT_EQ(std::count(doc.m_textures.begin(), doc.m_textures.end(), loaded), 0);
    doc.OnRedo();
    EXPECT_EQ(doc.m_textures.back(), loaded);
}

TEST(TextureCommands, PlacementExchangeKeepsEmptyChannels) {
    Na3DViewHField field;
    field.setTexture(new NaHFieldTexMapping{0.5f, 0, 1, 1, nullptr}, 0);
    NaChangeHFieldTextureCommand c(&field);
    auto* later = new NaHFieldTexMapping{0, 0, 2, 2, nullptr};
    field.setTexture(later, 3);
    // The old mapping is destroyed before undo, so the 0.5 that comes back must be from the
    // command's own copy and not from this pointer.
    delete field.getTexture(0);
    field.setTexture(new NaHFieldTexMapping{0.25f, 0, 1, 1, nullptr}, 0);
    ASSERT_TRUE(c.undo());
    EXPECT_EQ(field.getTexture(3), nullptr) << "a channel filled later is empty again";
    ASSERT_NE(field.getTexture(0), nullptr);
    EXPECT_EQ(field.getTexture(0)->offsetU, 0.5f);
    ASSERT_TRUE(c.redo());
    // The same pointer is expected, not an equal copy: the mapping moved into the command on undo
    // and back on redo.
    EXPECT_EQ(field.getTexture(3), later);
    EXPECT_EQ(field.getTexture(0)->offsetU, 0.25f);
}

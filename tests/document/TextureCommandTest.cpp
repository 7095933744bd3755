/*
 * Checks that deleting all textures is a single step that can be undone and redone, and that each
 * texture is freed exactly once. A counting deleter replaces the real one, and the count is read
 * after the document's scope has closed, when history and texture list have both been destroyed.
 */
#include <gtest/gtest.h>

#include "RecordingViewHooks.h"
#include "common/NaTestFigure.h"

namespace {
// Textures are view objects; the tests use opaque handles and count their deletions.
int g_deletedTextures = 0;
void countDeletion(NaOpenGLTexture*) {
    ++g_deletedTextures;
}

// The address of a local int serves only as a distinct handle. It is never dereferenced here, so
// the int needs no value.
NaOpenGLTexture* handle(int& storage) {
    return reinterpret_cast<NaOpenGLTexture*>(&storage);
}
}  // namespace

TEST(Textures, DeletingAllTexturesIsOneUndoableStep) {
    CTalvixDoc::setTextureDeleter(countDeletion);
    g_deletedTextures = 0;
    int t1, t2;
    // Declared outside the inner scope so that the hooks outlive the document that points to them.
    RecordingViewHooks hooks;
    {
        CTalvixDoc doc;
        doc.setViewHooks(&hooks);
        doc.m_textures = {handle(t1), handle(t2)};
        auto* textured = new TestFigure({Na3DPoint()}, kFigTriangle);
        textured->textures = {handle(t1), nullptr, handle(t2)};
        auto* plain = new TestFigure({Na3DPoint()}, kFigTriangle);
        addFigures(doc, {textured, plain}, false);

        // Answering no must leave no history entry, keep both textures and leave no view frozen.
        hooks.answer = NaAnswer::kNo;
        doc.OnDeleteAllTextures();
        EXPECT_TRUE(doc.m_history.empty());
        EXPECT_EQ(doc.m_textures.size(), 2u);
        EXPECT_EQ(hooks.frozen, 0);

        hooks.answer = NaAnswer::kYes;
        doc.OnDeleteAllTextures();
        ASSERT_EQ(doc.m_history.size(), 1u);
        std::wstring name;
        doc.m_history[0]->getName(name);
        EXPECT_EQ(name, L"テクスチャをすべて削除");
        EXPECT_TRUE(doc.m_textures.empty());
        EXPECT_EQ(textured->getTextureChannelMask(nullptr), 0u);
        EXPECT_TRUE(doc.m_textureListChanged);

        doc.OnUndo();
        EXPECT_EQ(doc.m_textures, (std::vector<NaOpenGLTexture*>{handle(t1), handle(t2)}));
        // Channels 0 and 2 hold textures and channel 1 is null, hence binary 101; undo must
        // restore the gap as well.
        EXPECT_EQ(textured->getTextureChannelMask(nullptr), 0b101u);
        doc.OnRedo();
        EXPECT_TRUE(doc.m_textures.empty());
        EXPECT_EQ(g_deletedTextures, 0);
    }
    // The record in effect owned both textures and deleted them with the history.
    EXPECT_EQ(g_deletedTextures, 2);

    // A document with textures but no textured figures still empties its list, undoably.
    g_deletedTextures = 0;
    {
        CTalvixDoc doc;
        doc.m_textures = {handle(t1)};
        doc.DeleteAllTextures();
        EXPECT_TRUE(doc.m_textures.empty());
        doc.OnUndo();
        EXPECT_EQ(doc.m_textures.size(), 1u);
    }
    // After the undo the texture is back in the document's list, so the record must not delete it
    // too; a count of 2 would mean a double deletion.
    EXPECT_EQ(g_deletedTextures, 1) << "the document deletes its own list at the end";
    // The deleter is static and would otherwise stay in force for later tests.
    CTalvixDoc::setTextureDeleter(nullptr);
}

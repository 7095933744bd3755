// The undo steps of the saved eye positions on a real document.
#include <gtest/gtest.h>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "navigation/NaChangeEyePositionPropCommand.h"
#include "navigation/NaEraseEyePositionCommand.h"

namespace {

// Names in list order, so comparing two results checks the order of the rows as well as which ones
// are left.
std::vector<std::wstring> names(const CTalvixDoc& doc) {
    std::vector<std::wstring> out;
    for (const Na3DViewEyePosition* e : doc.m_eyePositions) out.push_back(e->name);
    return out;
}

// Numbering starts at 1, so the row at index i is named 視点 followed by i + 1.
void addPositions(CTalvixDoc& doc, int n) {
    for (int i = 1; i <= n; ++i)
        doc.m_eyePositions.push_back(new Na3DViewEyePosition(L"視点" + std::to_wstring(i)));
}

}  // namespace

TEST(EyePositionCommands, ErasingRowsAndUndoingRestoresTheOrder) {
    CTalvixDoc doc;
    addPositions(doc, 5);
    const auto before = names(doc);
    auto* erase = new NaEraseEyePositionCommand(&doc);
    // One flag for each row: the second and fourth are set, so indices 1 and 3 go, which are 視点2
    // and 視点4.
    ASSERT_TRUE(erase->erase({false, true, false, true, false}));
    doc.AddCommand(erase);
    EXPECT_EQ(names(doc), (std::vector<std::wstring>{L"視点1", L"視点3", L"視点5"}));
    EXPECT_EQ(erase->indices(), (std::vector<int>{1, 3}));
    doc.OnUndo();
    EXPECT_EQ(names(doc), before);
    doc.OnRedo();
    EXPECT_EQ(names(doc), (std::vector<std::wstring>{L"視点1", L"視点3", L"視点5"}));
    // The last rows and the first one.
    auto* tail = new NaEraseEyePositionCommand(&doc);
    // These flags count the three rows still left, not the original five: 視点1 and 視点5 go.
    ASSERT_TRUE(tail->erase({true, false, true}));
    doc.AddCommand(tail);
    EXPECT_EQ(names(doc), (std::vector<std::wstring>{L"視点3"}));
    // The newer step is undone first, because the indices of the older one only fit the list as it
    // stood then.
    doc.OnUndo();
    doc.OnUndo();
    EXPECT_EQ(names(doc), before);
    // Nothing marked: refused.
    NaEraseEyePositionCommand none(&doc);
    // This command is never added to the document, so the refusal leaves both list and history
    // alone.
    EXPECT_FALSE(none.erase({false, false}));
    EXPECT_EQ(doc.m_eyePositions.size(), 5u);
}

TEST(EyePositionCommands, PropertyChangeUndoesNameAndFlag) {
    CTalvixDoc doc;
    addPositions(doc, 2);
    Na3DViewEyePosition* e = doc.m_eyePositions[1];
    e->angles[1] = -30;
    auto* change = new NaChangeEyePositionPropCommand(&doc);
    // Recorded while the old name and flag are still in place. The new ones are written only after
    // the command was added, so it cannot know them yet and has to take them up later for redo to
    // work.
    change->record(e);
    doc.AddCommand(change);
    e->name = L"正面から";
    e->useWhenOpened = true;
    doc.OnUndo();
    EXPECT_EQ(e->name, L"視点2");
    EXPECT_FALSE(e->useWhenOpened);
    // Set before the record was made, so undo has to leave it as it is.
    EXPECT_EQ(e->angles[1], -30);
    doc.OnRedo();
    EXPECT_EQ(e->name, L"正面から");
    EXPECT_TRUE(e->useWhenOpened);
    EXPECT_EQ(doc.m_eyePositions[1], e) << "the same record, changed in place";
}

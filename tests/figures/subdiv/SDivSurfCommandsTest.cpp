/*
 * Runs subdivision surface commands on a bare document through the extension registry and checks
 * the resulting meshes, undo history and messages. Tests that run a command put figures straight
 * into the document's list, select whole figures or single faces, and pass a command id to run.
 * Results are then read from the same figures, from the list and from lastStep. The fixture's hook
 * records message boxes during a test, so a refused command can be checked by its text.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "app/NaExtensions.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaCommandBase.h"
#include "figures/subdiv/NaSDivSurfCommands.h"
#include "figures/subdiv/SubdivFigureFixtures.h"

using namespace sdivfig;

namespace {

// A document without views; message boxes are recorded.
class CommandsTest : public ::testing::Test {
protected:
    // The hook answers OK at once, so no dialog waits for a user. It captures this, so the
    // previous hook kept in old has to be back before the fixture goes away.
    void SetUp() override {
        old = naSetMessageBoxHook([this](const NaMessageRequest& r) {
            messages.append(r.text);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override { naSetMessageBoxHook(old); }

    Na3DViewSDivSurf* add(Na3DViewSDivSurf* f, bool selected = true) {
        doc.m_figures.push_back(f);
        f->setSelected(selected);
        return f;
    }
    void run(unsigned id) {
        NaExtensionContext c{doc, nullptr};
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(NaExtensions::runDocumentCommand(id, c));
    }
    std::wstring lastStep() {
        std::wstring name;
        // A negative index means there is no step to name: the result stays empty, and the cast
        // below would otherwise give a huge index.
        if (doc.m_historyIndex >= 0)
            doc.m_history[static_cast<size_t>(doc.m_historyIndex)]->getName(name);
        return name;
    }

    CTalvixDoc doc;
    QStringList messages;
    NaMessageBoxHook old;
};

// Two capped tubes facing each other along z.
Cage tubes() {
    Cage m;
    for (double z0 : {0.0, 3.0}) {
        // Index of this tube's first point: 0, then 8. Its six faces are the cap at z0, the cap at
        // z0 + 1 and four sides, so the second tube's faces start at 6.
        const int b = static_cast<int>(m.points.size());
        for (double z : {z0, z0 + 1}) {
            m.points.emplace_back(-1, -1, z);
            m.points.emplace_back(1, -1, z);
            m.points.emplace_back(1, 1, z);
            m.points.emplace_back(-1, 1, z);
        }
        // Wound opposite to the other cap, so that both face outwards.
        m.faces.push_back({b + 0, b + 3, b + 2, b + 1});
        m.faces.push_back({b + 4, b + 5, b + 6, b + 7});
        for (int k = 0; k < 4; ++k) {
            const int k1 = (k + 1) % 4;
            m.faces.push_back({b + k, b + k1, b + 4 + k1, b + 4 + k});
        }
    }
    return m;
}

}  // namespace

TEST_F(CommandsTest, SubdivideIsOneUndoStep) {
    Na3DViewSDivSurf* f = add(figureOf(cube()));
    f->setPartSelection({true, false, false, false, false, false});
    run(NaSDivSurfCommands::kSubdivide);
    // Only one face is selected, yet all six are split into four: 6 * 4 = 24.
    EXPECT_EQ(f->getFaceCount(), 24);
    EXPECT_TRUE(f->partSelection().empty());
    EXPECT_EQ(lastStep(), L"細分割");
    EXPECT_TRUE(doc.m_modified);
    doc.OnUndo();
    EXPECT_EQ(f->getFaceCount(), 6);
    EXPECT_TRUE(valid(f));
    doc.OnRedo();
    EXPECT_EQ(f->getFaceCount(), 24);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(CommandsTest, MessagesLeaveTheHistoryUnchanged) {
    Na3DViewSDivSurf* a = add(figureOf(cube()));
    const int position = doc.GetHistoryPosition();
    run(NaSDivSurfCommands::kMerge);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.back(),
              QStringLiteral("この操作は、細分割曲面を二つ以上選択してから行ってください。"));

    a->setSelected(false);
    // With every face selected, nothing would remain to separate from.
    for (int i = 0; i < 6; ++i) a->setFaceSelected(i, true);
    run(NaSDivSurfCommands::kSeparate);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.back(), QStringLiteral("切り離せる場所がありませんでした。"));

    // One selected face is only one place, and connecting needs two apart.
    a->setPartSelection({true, false, false, false, false, false});
    run(NaSDivSurfCommands::kConnect);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(
        messages.back(),
        QStringLiteral("この操作は、細分割曲面の離れた二ヶ所を部分選択してから行ってください。"));

    // A surface bound to a bone is skipped; none left gives the bone message.
    Na3DViewFigureGroup bone(L"b", 2);
    bone.m_boneJoint = true;
    a->setPartSelection({});
    a->setSelected(true);
    bone.addFigure(a, nullptr);
    run(NaSDivSurfCommands::kSubdivide);
    ASSERT_EQ(messages.size(), 4);
    EXPECT_EQ(messages.back(),
              QStringLiteral("この操作は、ボーンに属していない細分割曲面に対して実行できます。"));
    // The document still holds the figure after this local group is gone, so the link is undone
    // first.
    bone.removeFigure(a);
    EXPECT_EQ(doc.GetHistoryPosition(), position);
    EXPECT_EQ(a->getFaceCount(), 6);
}

TEST_F(CommandsTest, MergeTakesMaterialAndGroupAndWelds) {
    Na3DViewMaterial m1(L"m1"), m2(L"m2");
    Na3DViewFigureGroup group(L"g", 0);
    // Two unit squares sharing the edge x = 1.
    Cage left{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}}};
    Cage right{{{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, {{0, 1, 2, 3}}};
    Na3DViewSDivSurf* a = add(figureOf(left, 3));
    Na3DViewSDivSurf* b = add(figureOf(right, 1));
    a->setMaterial(&m1);
    b->setMaterial(&m2);
    group.addFigure(a, nullptr);
    run(NaSDivSurfCommands::kMerge);
    ASSERT_EQ(doc.m_figures.size(), 1u);
    auto* merged = dynamic_cast<Na3DViewSDivSurf*>(doc.m_figures[0]);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->getFaceCount(), 2);
    // Eight corners less the two that coincide, (1, 0, 0) and (1, 1, 0), leave six.
    EXPECT_EQ(merged->controlMesh()->vertexCount(), 6);
    EXPECT_EQ(merged->getMaterial(), doc.m_materials.front());
    EXPECT_EQ(merged->getGroup(), &group);
    // The inputs have levels 3 and 1; the result has that of the first, which is also the higher.
    EXPECT_EQ(merged->level(), 3);
    EXPECT_FALSE(merged->isSelected());
    EXPECT_EQ(lastStep(), L"一つにまとめる");
    doc.OnUndo();
    ASSERT_EQ(doc.m_figures.size(), 2u);
    // Undo brings back the very same objects, not copies, so a and b can still be used.
    EXPECT_EQ(doc.m_figures[0], a);
    EXPECT_EQ(doc.m_figures[1], b);
    group.removeFigure(a);
}

TEST_F(CommandsTest, SeparateAndConnect) {
    Na3DViewSDivSurf* f = add(figureOf(tubes()), false);
    // Faces 1 and 6 are the caps that face each other, at z = 1 and z = 3.
    f->setPartSelection(
        {false, true, false, false, false, false, true, false, false, false, false, false});
    run(NaSDivSurfCommands::kConnect);
    // The two caps go and four sides bridge the gap: 12 - 2 + 4 = 14.
    EXPECT_EQ(f->getFaceCount(), 14);
    EXPECT_EQ(lastStep(), L"連結");
    EXPECT_TRUE(valid(f));

    // Connecting changed the face count, so the cleared flags are sized for 14 faces.
    f->setPartSelection(std::vector<bool>(14, false));
    f->setFaceSelected(0, true);
    run(NaSDivSurfCommands::kSeparate);
    ASSERT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(f->getFaceCount(), 13);
    auto* part = dynamic_cast<Na3DViewSDivSurf*>(doc.m_figures[1]);
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->isSelected());
    EXPECT_EQ(part->getFaceCount(), 1);
    doc.OnUndo();
    EXPECT_EQ(doc.m_figures.size(), 1u);
    // One undo rejoins the separated face but keeps the connection; without it there would be 12
    // faces.
    EXPECT_EQ(f->getFaceCount(), 14);
}

TEST_F(CommandsTest, EnabledWhileSurfacesAreShown) {
    NaExtensionContext c{doc, nullptr};
    NaCommandState state;
    for (unsigned id : {NaSDivSurfCommands::kSubdivide, NaSDivSurfCommands::kConnect,
                        NaSDivSurfCommands::kMerge, NaSDivSurfCommands::kSeparate}) {
        // No surface is added or selected, so the state follows this count alone. The same state
        // object is reused, so each later call has to overwrite the opposite value left by the one
        // before.
        doc.m_shownPerType[15] = 0;
        ASSERT_TRUE(NaExtensions::updateDocumentCommand(id, c, state));
        EXPECT_FALSE(state.enabled);
        doc.m_shownPerType[15] = 1;
        ASSERT_TRUE(NaExtensions::updateDocumentCommand(id, c, state));
        EXPECT_TRUE(state.enabled);
    }
}

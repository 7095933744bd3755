/*
 * Places a texture on a selected mesh through the placement dialog and checks the mesh and the
 * undo history. The texture and mesh are set up in the document first, then the dialog opens a
 * second one in which the texture is chosen. One run ends with OK and is undone from the menu; the
 * other applies the placement and cancels. Both must leave the mesh without a texture list on
 * channel 0.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>

#include "document/NaAddCommand.h"
#include "document/NaCommandBase.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/MeshTestUtil.h"
#include "foundation/NaOpenGLTexture.h"
#include "materials/texture/NaTextureListOperations.h"
#include "materials/ui/NaSelectTextureDlg.h"
#include "materials/ui/NaSetTextureDlg.h"
#include "view/Na3DView.h"

using namespace mesh_test;

namespace {

// Looks through the top-level windows for a visible placement dialog. Hidden ones are skipped, so
// a closed dialog that still exists does not count, and null means none is open.
NaSetTextureDlg* placementDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<NaSetTextureDlg*>(w); d && d->isVisible()) return d;
    return nullptr;
}

}  // namespace

// The placement tool as a user drives it: a selected mesh, "テクスチャの設定...", 選択... to
// choose the texture, OK; one step "テクスチャの設定" that undo takes back whole. Cancel after
// 適用 leaves the mesh as it was.
TEST(TexturePlacementApp, PlaceByDialogUndoAndCancel) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    ASSERT_GE(naCreateTexture(doc, {L"赤", 16, 16, 0x0000FF}), 0);
    auto mesh = meshOf(gridTris(4, 4, 20, 0), doc.m_materials[0]);
    // The raw pointer is kept for the checks below while the mesh goes into the document's figure
    // list.
    Na3DViewTPolyMesh* m = mesh.release();
    doc.m_figures.push_back(m);
    auto* add = new NaAddCommand(&doc);
    // The command takes an index into the figure list, and the mesh just added is the first figure
    // there.
    add->addFigure(0);
    doc.AddCommand(add);
    m->setSelected(true);
    doc.m_sceneChanged = true;
    s.settle();
    // Counted after the texture and the mesh have been added, so the placement alone accounts for
    // the one extra step expected later.
    const size_t steps = doc.m_history.size();

    ASSERT_TRUE(s.clickMenu({"図形編集", "テクスチャの設定..."}));
    NaSetTextureDlg* dlg = placementDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->button(QStringLiteral("OK"))->isEnabled()) << "no texture chosen yet";
    // Registered before 選択... is clicked, because the list dialog opens from that click.
    NaAppSession::onNextDialog([](QDialog* d) {
        auto* list = qobject_cast<NaSelectTextureDlg*>(d);
        ASSERT_NE(list, nullptr);
        QTreeWidgetItem* row = list->list()->topLevelItem(0);
        ASSERT_NE(row, nullptr);
        // Item rectangles are in viewport coordinates, so the click goes to the viewport and not
        // to the tree widget itself.
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {},
                          list->list()->visualItemRect(row).center());
        ASSERT_TRUE(NaAppSession::clickButton(d, "OK"));
    });
    ASSERT_TRUE(NaAppSession::clickButton(dlg, "選択..."));
    s.settle();
    ASSERT_TRUE(dlg->button(QStringLiteral("OK"))->isEnabled());
    ASSERT_TRUE(NaAppSession::clickButton(dlg, "OK"));
    s.settle();
    // Choosing the texture and pressing OK together must add a single step, or one undo would not
    // take the placement back.
    ASSERT_EQ(doc.m_history.size(), steps + 1);
    std::wstring name;
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"テクスチャの設定");
    // Every triangle needs its own record, so one the placement skipped is caught. With u kept
    // within 0 to 1 at the dialog's initial settings, the picture spans the mesh without repeating
    // across it.
    for (int t = 0; t < m->getTriangleCount(); ++t) {
        const NaTriangleTexCoords* r = m->getTexCoords(t, 0);
        ASSERT_NE(r, nullptr) << t;
        EXPECT_EQ(r->texture, doc.m_textures[0]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(r->u[k], 0.0f);
            EXPECT_LE(r->u[k], 1.0f);
        }
    }
    NaAppSession::saveArtifact(NaAppSession::grab(s.frame()), "texture_placed.png");
    ASSERT_TRUE(s.clickMenu({"編集", "元に戻す「テクスチャの設定」"}));
    // The channel's whole list must be gone, not just emptied, as the mesh had none before.
    EXPECT_EQ(m->getTexList(0), nullptr) << "undo takes the whole placement back";

    // Cancel after 適用 restores the figure as it was.
    m->setSelected(true);
    ASSERT_TRUE(s.clickMenu({"図形編集", "テクスチャの設定..."}));
    dlg = placementDialog();
    ASSERT_NE(dlg, nullptr);
    NaAppSession::onNextDialog([](QDialog* d) {
        auto* list = qobject_cast<NaSelectTextureDlg*>(d);
        ASSERT_NE(list, nullptr);
        // The row is selected by a direct call this time; choosing it with the mouse is covered by
        // the first run.
        list->selectTexture(0);
        ASSERT_TRUE(NaAppSession::clickButton(d, "OK"));
    });
    ASSERT_TRUE(NaAppSession::clickButton(dlg, "選択..."));
    ASSERT_TRUE(NaAppSession::clickButton(dlg, "適用"));
    s.settle();
    EXPECT_NE(m->getTexList(0), nullptr) << "適用 shows the placement at once";
    // Taken after 適用 and before cancelling, so the comparison shows that cancelling itself leaves
    // the number of steps unchanged.
    const size_t before = doc.m_history.size();
    ASSERT_TRUE(NaAppSession::clickButton(dlg, "ｷｬﾝｾﾙ"));
    s.settle();
    EXPECT_EQ(m->getTexList(0), nullptr);
    EXPECT_EQ(doc.m_history.size(), before);
    EXPECT_EQ(placementDialog(), nullptr);
}

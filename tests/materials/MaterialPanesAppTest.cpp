#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QListWidget>

#include "document/Na3DViewMaterial.h"
#include "document/NaCommandBase.h"
#include "figures/NaAppSession.h"
#include "materials/ui/NaBmpFrame.h"
#include "materials/ui/NaSelectMaterialDlg.h"
#include "materials/ui/NaSetupMaterialDlg.h"

namespace {

// Answers the colour dialog the next colour button opens, as a user picks a colour in it.
void pickColour(NaAppSession& s, QWidget* editor, const QString& button, QColor colour) {
    NaAppSession::onNextDialog([colour](QDialog* d) {
        auto* dialog = qobject_cast<QColorDialog*>(d);
        ASSERT_NE(dialog, nullptr) << "the colour button opens the colour dialog";
        dialog->setCurrentColor(colour);
        dialog->accept();
    });
    ASSERT_TRUE(NaAppSession::clickButton(editor, button));
    s.settle();
}

}  // namespace

// The material list and editor panes as a user drives them: show the list from the menu, create
// a material, give it only a diffuse colour in the editor, see its preview in the list, undo.
TEST(MaterialPanesApp, CreateEditPreviewAndUndo) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    ASSERT_TRUE(s.clickMenu({"表示", "材質一覧..."}));
    auto* list =
        s.frame()->findChild<NaSelectMaterialDlg*>(QStringLiteral("NaSelectMaterialDlgPane"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->list()->count(), 1);

    ASSERT_TRUE(NaAppSession::clickButton(list, "作成..."));
    s.settle();
    ASSERT_EQ(doc.m_materials.size(), 2u);
    EXPECT_EQ(doc.m_materials[1]->m_name, L"材質1");
    EXPECT_EQ(list->list()->count(), 2);
    EXPECT_EQ(list->list()->currentRow(), 1);
    auto* editor = s.frame()->findChild<NaSetupMaterialDlg*>(QStringLiteral("NaSetupMaterialDlg"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible()) << "creating shows the editor pane";
    EXPECT_GE(editor->width(), editor->minimumSizeHint().width()) << "the pane fits its controls";
    EXPECT_GE(editor->height(), editor->minimumSizeHint().height());
    EXPECT_EQ(editor->editedMaterial(), doc.m_materials[1]);

    // Only a diffuse colour: the ambient colour set apart and black, no gloss.
    QTest::mouseClick(editor->ambientBox(), Qt::LeftButton);
    s.settle();
    const size_t steps = doc.m_history.size();
    pickColour(s, editor, "環境色", Qt::black);
    pickColour(s, editor, "拡散色", QColor(128, 0, 0));
    pickColour(s, editor, "光沢色", Qt::black);
    pickColour(s, editor, "発光色", Qt::black);
    Na3DViewMaterial* m = doc.m_materials[1];
    EXPECT_EQ(m->m_diffuseColor, 0x000080u);
    EXPECT_EQ(m->m_ambientColor, 0u);
    EXPECT_EQ(m->m_specularColor, 0u);
    EXPECT_GE(doc.m_history.size(), steps + 2) << "each chosen colour is one step";

    // The list's preview (plain mode shows it in the frame beside the list).
    if (list->previewMode()) {
        QTest::mouseClick(list->findChild<QCheckBox*>(), Qt::LeftButton);
        s.settle();
    }
    ASSERT_FALSE(list->previewMode());
    NaBmpFrame* frame = list->previewFrame();
    ASSERT_TRUE(frame->isVisible());
    const QImage shown = NaAppSession::grab(frame);
    // The tool panes float beside the frame: each is saved on its own.
    NaAppSession::saveArtifact(NaAppSession::grab(list->window()), "material_list_pane.png");
    NaAppSession::saveArtifact(NaAppSession::grab(editor->window()), "material_editor_pane.png");
    // The image sits one pixel in from the frame's inside corner.
    const QPoint corner = frame->contentsRect().topLeft() + QPoint(1, 1);
    const QSize size = frame->imageSize();
    const QColor centre = shown.pixelColor(corner + QPoint(size.width() / 2, size.height() / 2));
    EXPECT_EQ(centre.red(), 63);
    EXPECT_EQ(centre.green(), 0);
    EXPECT_EQ(centre.blue(), 0);

    // Undo all the way back removes the material from the document and the list.
    while (doc.m_materials.size() > 1 && doc.CanUndo()) {
        std::wstring step;
        doc.m_history[static_cast<size_t>(doc.m_historyIndex)]->getName(step);
        ASSERT_TRUE(s.clickMenu(
            {"編集", QStringLiteral("元に戻す「%1」").arg(QString::fromStdWString(step))}));
    }
    s.settle();
    EXPECT_EQ(doc.m_materials.size(), 1u);
    EXPECT_EQ(list->list()->count(), 1);
}

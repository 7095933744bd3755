#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QListWidget>
#include <QScreen>
#include <cstdlib>
#include <string>

#include "document/Na3DViewMaterial.h"
#include "document/NaCommandBase.h"
#include "app/NaFramePane.h"
#include "app/NaInputEdit.h"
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

// The editor shows its values with the seven digits a float holds, as the other dialogs do, and
// a value left as shown commits nothing: a value needing more digits keeps them all.
TEST(MaterialPanesApp, ValuesShowSevenDigitsAndStayWhenLeftAsShown) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    ASSERT_TRUE(s.clickMenu({"表示", "材質設定ウインドウ..."}));
    NaAppSession::settle(200);
    auto* editor = s.frame()->findChild<NaSetupMaterialDlg*>(QStringLiteral("NaSetupMaterialDlg"));
    ASSERT_NE(editor, nullptr);
    ASSERT_FALSE(doc.m_materials.empty());
    Na3DViewMaterial* m = doc.m_materials[0];
    m->m_refractiveIndex = 1.23456789;
    m->m_reflectivity = 0.012345678;
    editor->setMaterial(m);
    editor->refreshFromMaterial();
    EXPECT_EQ(editor->edit(kSliderRefractiveIndex)->text(), QStringLiteral("1.234568"));
    EXPECT_EQ(editor->edit(kSliderReflectivity)->text(), QStringLiteral("0.01234568"));
    const size_t steps = doc.m_history.size();
    editor->OnEditFinished(kSliderRefractiveIndex);
    EXPECT_EQ(doc.m_history.size(), steps) << "leaving an edit as shown is no change";
    EXPECT_EQ(static_cast<float>(m->m_refractiveIndex), 1.23456789f);
    EXPECT_EQ(static_cast<float>(m->m_reflectivity), 0.012345678f);

    // A value typed commits as typed.
    editor->edit(kSliderRefractiveIndex)->setText(QStringLiteral("1.5"));
    editor->OnEditFinished(kSliderRefractiveIndex);
    EXPECT_EQ(m->m_refractiveIndex, 1.5);
    EXPECT_EQ(static_cast<float>(m->m_reflectivity), 0.012345678f);
}

// The editor pane's expand/collapse button, pressed where the user put the pane: the pane stays
// where it is and takes the size of the form it shows, the collapsed form without stretched
// controls, and stays inside the screen when it grows by an edge.
TEST(MaterialPanesApp, ExpandButtonKeepsThePanesPlaceAndFitsTheForm) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.clickMenu({"表示", "材質設定ウインドウ..."}));
    NaAppSession::settle(200);
    auto* editor = s.frame()->findChild<NaSetupMaterialDlg*>(QStringLiteral("NaSetupMaterialDlg"));
    ASSERT_NE(editor, nullptr);
    auto* pane = qobject_cast<NaFramePane*>(editor->parentWidget());
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible() && pane->isFloating());
    const QRect area = pane->screen()->availableGeometry();
    const auto press = [&](bool expand) {
        ASSERT_TRUE(NaAppSession::clickButton(editor, expand ? ">>" : "<<"));
        NaAppSession::settle(200);
    };
    if (editor->isExpanded()) press(false);
    const QSize collapsed = editor->sizeHint();

    // Where the user put it; then where it grows past the right edge of the screen.
    const QPoint places[] = {area.topLeft() + QPoint(300, 150),
                             QPoint(area.right() - pane->frameGeometry().width() - 20,
                                    area.top() + 100)};
    for (const QPoint& place : places) {
        const std::string where = std::to_string(place.x()) + "," + std::to_string(place.y());
        pane->move(place);
        NaAppSession::settle(200);
        const QPoint at = pane->frameGeometry().topLeft();
        ASSERT_EQ(at, place) << where;
        press(true);
        ASSERT_TRUE(editor->isExpanded()) << where;
        const QRect grown = pane->frameGeometry();
        EXPECT_TRUE(area.contains(grown)) << where;
        if (grown.right() < area.right()) {
            EXPECT_EQ(grown.topLeft(), at) << where;
        }
        EXPECT_GT(editor->width(), collapsed.width()) << where;
        EXPECT_GE(editor->width(), editor->minimumSizeHint().width()) << where;
        EXPECT_GE(editor->height(), editor->minimumSizeHint().height()) << where;

        press(false);
        ASSERT_FALSE(editor->isExpanded()) << where;
        EXPECT_EQ(pane->frameGeometry().topLeft(), grown.topLeft()) << where;
        // The collapsed form at its own size, not the expanded one's.
        EXPECT_LE(std::abs(editor->width() - collapsed.width()), 2) << where;
        EXPECT_LE(std::abs(editor->height() - collapsed.height()), 2) << where;
    }
    NaAppSession::saveArtifact(NaAppSession::grab(pane), "material_editor_collapsed.png");
}

/*
 * Drives the texture list pane through the running application: menu entries, buttons and
 * keystrokes on one side, the document's texture list and the pane's rows on the other. Dialogs
 * are answered by a handler registered ahead of the click that opens them. After a click the
 * session is settled before results are read, so the pane has caught up with the document. A
 * second test measures the column headings against the space they get.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTreeWidget>

#include "document/NaCommandBase.h"
#include "figures/NaAppSession.h"
#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "materials/ui/NaNewTextureDlg.h"
#include "materials/ui/NaSelectTextureDlg.h"

namespace {

// Clears the field and types with key events rather than setText, so the widget handles the input
// as it would a user's. The old text has to go first, or the new digits would be added to it.
void typeInto(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

}  // namespace

// The texture list as a user drives it: show it from the menu, create a texture (an absurd size
// is refused with a message and the dialog stays open), see its row and preview, delete it and
// undo the deletion.
TEST(TexturePaneApp, CreateRefuseDeleteAndUndo) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    ASSERT_TRUE(s.clickMenu({"表示", "テクスチャ一覧..."}));
    auto* pane =
        s.frame()->findChild<NaSelectTextureDlg*>(QStringLiteral("NaSelectTextureDlgPane"));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());

    bool refusedOnce = false;
    // The handler must be in place before 作成... is clicked, since that click opens the dialog. It
    // writes to refusedOnce by reference, which also proves that it ran.
    NaAppSession::onNextDialog([&](QDialog* d) {
        auto* dlg = qobject_cast<NaNewTextureDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->nameEdit()->text(), QStringLiteral("テクスチャ1"));
        // The text goes to the line edit inside the spin box, which lets the test enter 0 although
        // the allowed range starts at 1.
        typeInto(dlg->widthBox()->findChild<QLineEdit*>(), QStringLiteral("0"));
        ASSERT_TRUE(NaAppSession::clickButton(d, "OK"));
        // Still visible after OK means the input was refused; the same dialog is then corrected to
        // 64 x 32 and accepted.
        refusedOnce = d->isVisible();
        typeInto(dlg->widthBox()->findChild<QLineEdit*>(), QStringLiteral("64"));
        typeInto(dlg->heightBox()->findChild<QLineEdit*>(), QStringLiteral("32"));
        ASSERT_TRUE(NaAppSession::clickButton(d, "OK"));
    });
    ASSERT_TRUE(NaAppSession::clickButton(pane, "作成..."));
    s.settle();
    EXPECT_TRUE(refusedOnce) << "width 0 keeps the dialog open";
    // Exactly one message: the refused OK raised it, and the accepted one must add none.
    ASSERT_EQ(s.messages.size(), 1);
    EXPECT_EQ(s.messages[0],
              QStringLiteral("テクスチャの大きさは、1から4096ピクセルの範囲で指定して下さい。"));
    ASSERT_EQ(doc.m_textures.size(), 1u);
    EXPECT_EQ(doc.m_textures[0]->image()->width, 64u);
    EXPECT_EQ(doc.m_textures[0]->image()->height, 32u);
    EXPECT_EQ(pane->list()->topLevelItemCount(), 1);
    EXPECT_EQ(pane->list()->topLevelItem(0)->text(0), QStringLiteral("テクスチャ1"));
    EXPECT_EQ(pane->sizeText(), QStringLiteral("64X32")) << "as the list shows a selected row";
    const QImage shown = NaAppSession::grab(pane);
    NaAppSession::saveArtifact(shown, "texture_list_pane.png");
    // The new texture is white: the preview shows it.
    const QWidget* preview = pane->findChild<QWidget*>(QStringLiteral("texturePreview"));
    // The grabbed picture covers the whole pane, so the preview's centre is converted to pane
    // coordinates before its pixel is read.
    const QPoint centre = preview->mapTo(pane, preview->rect().center());
    EXPECT_EQ(shown.pixelColor(centre), QColor(Qt::white));

    // The reply is set before the click, so that a question asked during the deletion is answered
    // with OK.
    s.answer = QMessageBox::Ok;
    ASSERT_TRUE(NaAppSession::clickButton(pane, "削除"));
    s.settle();
    EXPECT_TRUE(doc.m_textures.empty());
    EXPECT_EQ(pane->list()->topLevelItemCount(), 0);
    // With the list empty there is no row to delete, so the button must be off.
    EXPECT_FALSE(pane->button(QStringLiteral("削除"))->isEnabled());
    // The menu text contains the name of the step, so this entry is found only while the deletion
    // is the step that undo would take back.
    ASSERT_TRUE(s.clickMenu({"編集", "元に戻す「テクスチャの削除」"}));
    s.settle();
    EXPECT_EQ(doc.m_textures.size(), 1u);
    EXPECT_EQ(pane->list()->topLevelItemCount(), 1) << "the list follows the undo";
}

// The texture list opens wide enough that every column shows its whole heading, the clipping
// column's 「クリッピング」 among them, without scrolling.
TEST(TexturePaneApp, EveryColumnShowsItsWholeHeading) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    ASSERT_TRUE(s.clickMenu({"表示", "テクスチャ一覧..."}));
    auto* pane =
        s.frame()->findChild<NaSelectTextureDlg*>(QStringLiteral("NaSelectTextureDlgPane"));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    // The widths below are read from the laid-out widgets, so pending layout work is given time to
    // finish.
    NaAppSession::settle(100);
    QTreeWidget* list = pane->list();
    QHeaderView* header = list->header();
    // The margin comes from the style in use, so the requirement follows the platform's look
    // instead of a fixed pixel count.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    ::testing::Test::RecordProperty("paneWidth", pane->window()->width());
    for (int c = 0; c < list->columnCount(); ++c) {
        const QString heading = list->headerItem()->text(c);
        // The text is measured in the header's own font, with the margin counted once on each
        // side.
        const int needed = header->fontMetrics().horizontalAdvance(heading) + 2 * margin;
        EXPECT_GE(header->sectionSize(c), needed) << heading.toStdString();
    }
    // Wide enough sections are not sufficient: their total must also fit the visible area, or the
    // last heading could be reached only by scrolling.
    EXPECT_LE(header->length(), list->viewport()->width()) << "a column lies beyond the list";
    NaAppSession::saveArtifact(NaAppSession::grab(pane), "texture_list_headings.png");
}

// A size typed key by key into the 3D cursor's resize dialog, as a user types it: the exponent
// form the field itself shows, and a small value written out in 16 characters, both settle as
// typed and size the cursor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "app/NaInputEdit.h"
#include "figures/NaAppSession.h"
#include "navigation/NaExRd3DCursorHandler.h"
#include "navigation/ui/NaExRd3DCursorDlg.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

TEST(CursorSizeTyping, ExponentAndLongSmallValuesSettleAsTyped) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    Na3DViewManager* manager = session.manager();
    Na3DCursorDObject* cursor = manager->get3DCursor();
    ASSERT_NE(cursor, nullptr);
    ASSERT_TRUE(session.clickMenu({QStringLiteral("編集"), QStringLiteral("三次元カーソル"),
                                   QStringLiteral("拡大/縮小...")}));
    auto* tool = dynamic_cast<NaExRd3DCursorHandler*>(manager->currentHandler());
    ASSERT_NE(tool, nullptr);
    NaExRd3DCursorDlg* dialog = tool->dialog();
    if (dialog->isCube()) dialog->cubeCheck()->click();
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));

    struct Case {
        int axis;
        const char* typed;
        const char* settled;
        double size;
    } cases[] = {
        {2, "1e-7", "1e-07", 1e-7},                              // 大きさ Z
        {1, "0.00000012345678", "1.2345678e-07", 1.2345678e-7},  // 大きさ Y, 16 characters
    };
    for (const Case& c : cases) {
        Na3DViewInputEdit* edit = dialog->sizeEdit(c.axis);
        // The click that gives the field the focus selects its text; typing replaces it.
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 3000));
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text().toStdString(), c.typed);
        QTest::keyClick(edit, Qt::Key_Tab);
        ASSERT_FALSE(edit->hasFocus());
        EXPECT_EQ(edit->text().toStdString(), c.settled);
    }
    dialog->findChild<QPushButton*>(QStringLiteral("1078"))->click();
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join('\n').toStdString();
    EXPECT_NEAR(cursor->m_sizeZ, 1e-7, 1e-7 * 1e-6);
    EXPECT_NEAR(cursor->m_sizeY, 1.2345678e-7, 1.2345678e-7 * 1e-6);
}

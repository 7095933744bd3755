// The settings and output-details dialogs of the walk-through animation as a user fills them:
// which controls each box enables, the speed shown in another unit, the height that follows the
// edit screen's ratio, and the values OK refuses.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "animation/ui/NaWAnimationOptionDetailDlg.h"
#include "animation/ui/NaWAnimationOptionDlg.h"
#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "figures/basic/BasicTestSupport.h"

namespace {

// The click lands near the left edge, at half height, because a check box ignores clicks outside
// its indicator and label. A failed cast returns from this helper only; the calling test runs on
// with the failure recorded.
void clickBox(QWidget* w) {
    auto* box = qobject_cast<QCheckBox*>(w);
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Selecting everything first makes the typed keys replace the old text instead of adding to it.
// Real key events pass through the edit's own key handling, which setText() would bypass.
void type(QWidget* w, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(w);
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

}  // namespace

TEST(WalkAnimationDialogs, SettingsEnableTheirControlsAndConvertTheSpeed) {
    CTalvixDoc doc;
    MessageCatcher messages;
    NaWAnimationOptionDlg dlg(doc, nullptr, 400, 300);
    // The starting speed goes in before start(): 3600 per hour, which is 1 per second.
    dlg.options.shownSpeed = 3600;
    dlg.options.speedUnit = L"/h";
    dlg.start();
    dlg.show();
    EXPECT_FALSE(dlg.detailsButton()->isEnabled());
    EXPECT_TRUE(dlg.control(1422)->isEnabled());
    EXPECT_TRUE(dlg.control(1111)->isEnabled());
    EXPECT_FALSE(dlg.control(1587)->isEnabled());

    clickBox(dlg.control(1423));
    EXPECT_TRUE(dlg.detailsButton()->isEnabled()) << "動画の保存 enables 詳細...";
    EXPECT_FALSE(dlg.control(1422)->isEnabled()) << "and disables the repeat";
    // This box switches to speed mode, as options.bySpeed confirms after OK: the speed and
    // frames-per-second fields become editable in place of 1111 and 1421.
    clickBox(dlg.control(1585));
    EXPECT_FALSE(dlg.control(1111)->isEnabled());
    EXPECT_FALSE(dlg.control(1421)->isEnabled());
    EXPECT_TRUE(dlg.control(1587)->isEnabled());
    EXPECT_TRUE(dlg.control(1588)->isEnabled());

    auto* units = qobject_cast<QComboBox*>(dlg.control(1586));
    ASSERT_NE(units, nullptr);
    // The same speed has to survive the change of unit: 3600 per hour / 60 = 60 per minute.
    units->setCurrentText(QStringLiteral("/min"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.control(1587))->text().toDouble(), 60);

    // By speed, OK needs frames per second and takes the interval from them.
    type(dlg.control(1588), QStringLiteral("0"));
    dlg.accept();
    // Asserted rather than expected, since texts[0] is read next.
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], QStringLiteral("一秒間のフレーム数は、０より大きな値を指定して下さい。"));
    EXPECT_TRUE(dlg.isVisible());
    type(dlg.control(1588), QStringLiteral("25"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.options.bySpeed);
    EXPECT_EQ(dlg.options.speedUnit, L"/min");
    // 1 second / 25 frames = 0.04 s.
    EXPECT_DOUBLE_EQ(dlg.options.interval, 0.04);
}

TEST(WalkAnimationDialogs, DetailsRefuseAnEmptyNameAndFollowTheViewRatio) {
    CTalvixDoc doc;
    MessageCatcher messages;
    NaWAnimationOptionDetailDlg dlg(doc, nullptr, 400, 300);
    dlg.outputPath = L"";
    // 200 x 100 is deliberately not the 4:3 of the 400 x 300 view, so ticking the ratio box has to
    // change the height: 200 * 300 / 400 = 150.
    dlg.imageWidth = 200;
    dlg.imageHeight = 100;
    dlg.matchViewRatio = 0;
    dlg.start();
    dlg.show();
    EXPECT_TRUE(dlg.control(1121)->isEnabled());
    clickBox(dlg.control(1124));
    EXPECT_FALSE(dlg.control(1121)->isEnabled());
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.control(1121))->text(), QStringLiteral("150"));

    dlg.accept();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], QStringLiteral("出力ファイル名を指定してください。"));
    EXPECT_TRUE(dlg.isVisible());
    // A size outside 1..8000 keeps the dialog open too.
    type(dlg.control(1428), QStringLiteral("out.avi"));
    type(dlg.control(1119), QStringLiteral("9000"));
    dlg.accept();
    // The catcher accumulates: one message for the empty name, one for the width of 9000.
    EXPECT_EQ(messages.texts.size(), 2);
    EXPECT_TRUE(dlg.isVisible());
    type(dlg.control(1119), QStringLiteral("640"));
    // The browse button's file dialog, answered.
    NaWAnimationOptionDetailDlg::Browser saved = NaWAnimationOptionDetailDlg::browser();
    NaWAnimationOptionDetailDlg::browser() = [](QString& path, QWidget*) {
        path = QStringLiteral("/tmp/chosen.png");
        return true;
    };
    QTest::mouseClick(qobject_cast<QPushButton*>(dlg.control(1427)), Qt::LeftButton);
    NaWAnimationOptionDetailDlg::browser() = saved;
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The browsed path has replaced the typed out.avi.
    EXPECT_EQ(dlg.outputPath, L"/tmp/chosen.png");
    EXPECT_EQ(dlg.imageWidth, 640);
    EXPECT_EQ(dlg.imageHeight, 480) << "the height follows the ratio at OK";
}

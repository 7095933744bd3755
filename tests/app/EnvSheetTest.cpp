/*
 * Covers the preferences at three levels: a plain set of fields, the sheet that edits them, and
 * the main frame that opens the sheet and stores the result. Values are copied from the settings
 * into the fields, changed through the controls and written back by applyTo, which corrects what
 * is out of range. Before that, validate can refuse a value with a message, which keeps the sheet
 * open. Opening the sheet through the frame blocks, so those tests queue a timer first and work
 * the controls from it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "app/NaEnvFields.h"
#include "app/NaEnvSheet.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"

TEST(EnvFields, AppliedValuesAreNormalised) {
    NaAppSettings s;
    s.resetToDefaults(2);
    NaEnvFields f = NaEnvFields::fromSettings(s);
    struct Case {
        int arc, expectedArc;
    } arcs[] = {{0, 1}, {1, 1}, {179, 179}, {180, 180}, {500, 180}, {-3, 180}};
    // This is not a plain clamp: 0 is raised to 1, but -3 goes to 180, just as 500 does.
    for (const Case& c : arcs) {
        f.arcDivAngle = c.arc;
        f.applyTo(s);
        EXPECT_EQ(s.app.arcDivAngle, c.expectedArc) << c.arc;
    }
    f.autoSaveInterval = 0;
    f.autoSaveFileCount = 0;
    // Index 1 selects the limited history, so the count matters here and its 0 is raised to 1.
    f.historyIndex = 1;
    f.historyCount = 0;
    f.miniViewCount = 37;  // typed into the plain edit, never stepped
    f.applyTo(s);
    EXPECT_EQ(s.app.autoSaveInterval, 1);
    EXPECT_EQ(s.app.autoSaveFileCount, 1);
    EXPECT_FALSE(s.document.historyUnlimited);
    EXPECT_EQ(s.document.historyMax, 1);
    EXPECT_EQ(s.edit.miniViewCount, 10);

    f.controlPointSize = 20;
    // Unlike the values above, a control-point size out of range is refused and not corrected. An
    // empty text means that the fields are acceptable, and 15 itself still is.
    EXPECT_EQ(f.validate(), QStringLiteral("1 から 15 までの整数を入力してください。"));
    f.controlPointSize = 15;
    EXPECT_TRUE(f.validate().isEmpty());

    struct Step {
        int value, delta, expected;
    } steps[] = {{1, -1, 1}, {10, 1, 10}, {5, 1, 6}, {9, 1, 10}, {2, -1, 1}};
    // Stepping stops at both ends: 9 goes up to 10, 10 stays there, and 1 does not go down to 0.
    for (const Step& st : steps)
        EXPECT_EQ(NaEnvFields::stepMiniViewCount(st.value, st.delta), st.expected);
}

TEST(EnvSheet, EnablingFollowsTheSwitchesAndThePageIsRemembered) {
    NaAppSettings s;
    s.resetToDefaults(2);
    {
        // This sheet is destroyed at the end of the block, so the page the next sheet opens on
        // must be remembered outside any one sheet.
        NaEnvSheet sheet(NaEnvFields::fromSettings(s));
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        EXPECT_EQ(sheet.tabs()->tabText(0), QStringLiteral("保存"));
        // Compared with the remembered page and not with 0, because an earlier sheet in the same
        // process may have left another page.
        EXPECT_EQ(sheet.tabs()->currentIndex(), NaEnvSheet::rememberedPage());
        EXPECT_TRUE(sheet.intervalEdit()->isEnabled());
        sheet.autoSaveBox()->click();
        EXPECT_FALSE(sheet.intervalEdit()->isEnabled());
        EXPECT_FALSE(sheet.fileCountEdit()->isEnabled());
        sheet.autoSaveBox()->click();
        EXPECT_TRUE(sheet.intervalEdit()->isEnabled());

        EXPECT_FALSE(sheet.historyCountEdit()->isEnabled());  // unlimited by default
        sheet.historyCountRadio()->click();
        EXPECT_TRUE(sheet.historyCountEdit()->isEnabled());
        sheet.historyAllRadio()->click();
        EXPECT_FALSE(sheet.historyCountEdit()->isEnabled());

        sheet.tabs()->setCurrentIndex(4);  // 色
    }
    NaEnvSheet next(NaEnvFields::fromSettings(s));
    EXPECT_EQ(next.tabs()->currentIndex(), 4);
    EXPECT_EQ(next.tabs()->tabText(4), QStringLiteral("色"));
}

TEST(EnvSheet, OkThroughTheFrameAppliesThePreferences) {
    CTalvixApp app;
    CMainFrame frame(&app);
    // Set before the sheet opens, so that its history page starts from 33; this is the number that
    // must survive the switch to unlimited below.
    app.settings().document.historyMax = 33;
    QStringList messages;
    // The hook answers in place of a real message box, which would block the test. It refers to
    // the local list, so the old hook is put back before the test ends.
    NaMessageBoxHook old = naSetMessageBoxHook([&](const NaMessageRequest& r) {
        messages.append(r.text);
        return QMessageBox::Ok;
    });

    // First OK with a control-point size of 20: refused with the range message, sheet stays.
    // Then 15 is accepted, together with a point size of 15 (the slider stops at 10).
    QTimer::singleShot(0, &frame, [&] {
        auto* sheet = qobject_cast<NaEnvSheet*>(QApplication::activeModalWidget());
        // A fatal check inside the lambda leaves only the lambda, not the whole test.
        ASSERT_NE(sheet, nullptr);
        sheet->controlPointSizeEdit()->setText(QStringLiteral("20"));
        sheet->accept();
        EXPECT_TRUE(sheet->isVisible());
        sheet->controlPointSizeEdit()->setText(QStringLiteral("15"));
        sheet->pointSizeEdit()->setText(QStringLiteral("15"));
        // In Qt setText does not emit textEdited, so the signal is sent by hand to make the slider
        // follow.
        emit sheet->pointSizeEdit()->textEdited(QStringLiteral("15"));
        // The slider rests at its end while the edit keeps 15, and the 15 is what reaches the
        // settings.
        EXPECT_EQ(sheet->pointSizeSlider()->value(), 10);
        sheet->historyAllRadio()->click();
        sheet->miniViewSpin()->setValue(3);
        sheet->autoSaveBox()->setChecked(false);
        sheet->accept();
    });
    // Returns only once the sheet has closed, so the settings can be checked right after it.
    frame.commandAction(33150)->trigger();
    naSetMessageBoxHook(old);

    // A single message shows that the second accept passed without complaint.
    EXPECT_EQ(messages, QStringList{QStringLiteral("1 から 15 までの整数を入力してください。")});
    const NaAppSettings& s = app.settings();
    EXPECT_EQ(s.edit.controlPointSize, 15);
    EXPECT_EQ(s.app.pointSize, 15);
    EXPECT_EQ(s.edit.miniViewCount, 3);
    EXPECT_FALSE(s.app.autoSave);
    EXPECT_TRUE(s.document.historyUnlimited);
    EXPECT_EQ(s.document.historyMax, 33);  // the count the page showed is kept
}

TEST(EnvSheet, CancelChangesNothing) {
    CTalvixApp app;
    CMainFrame frame(&app);
    // A full copy, so the comparison at the end would notice a change in any setting it covers,
    // not just in the point size typed below.
    const NaAppSettings before = app.settings();
    QTimer::singleShot(0, &frame, [&] {
        auto* sheet = qobject_cast<NaEnvSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        sheet->pointSizeEdit()->setText(QStringLiteral("3"));
        sheet->reject();
    });
    frame.OnEnvironmentSettings();
    EXPECT_TRUE(app.settings() == before);
}

// The render settings sheet: what OK changes when nothing was touched, the enable rules of the
// global-illumination page, the scroll positions, and the sheet run through the render
// window's menu (the mask buffer switched on, the page the next sheet opens on), and the reals
// its fields show.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabWidget>

#include "figures/NaAppSession.h"
#include "render/ui/NaRenderSheetData.h"
#include "render/ui/NaRenderWnd.h"
#include "render/ui/NaRenderWndSetupBkGroundPage.h"
#include "render/ui/NaRenderWndSetupSheet.h"

// Puts out-of-range values in the settings, opens the sheet data and closes it again with no edit
// in between. Opening already resolves the view and eye position into indices, while the clamping
// is checked on what closing returns.
TEST(RenderSettingsSheet, OkWithoutChangesOnlyCorrects) {
    NaRenderSettings s;
    s.antialiasingThreshold = 1.5;
    s.threadNum = 0;
    s.irradianceCacheSize = 10;
    s.photonBundleNumber = 3;
    s.photonNumber = 50;
    // Index 4 is beyond the 2 passed to openRenderSheet below, so it comes back as -1. The eye
    // name is likewise not in the list of eyes and comes back empty.
    s.viewpointMiniViewIndex = 4;
    s.viewpointEyePositionName = L"どこにもない";
    s.depthOfFieldLevel = 2;
    const std::vector<std::wstring> eyes = {L"正面", L"上"};
    NaRenderSheetData d = openRenderSheet(s, 2, eyes);
    EXPECT_EQ(d.miniViewIndex, -1);
    // With two eye names the valid indices are 0 and 1, so the value for no selection is one past
    // the last name.
    EXPECT_EQ(d.eyePositionIndex, 2);  // none selected
    const NaRenderSettings out = closeRenderSheet(d);
    EXPECT_EQ(out.antialiasingThreshold, 1.0);
    EXPECT_EQ(out.threadNum, 1);
    EXPECT_EQ(out.irradianceCacheSize, 1000);
    EXPECT_EQ(out.photonBundleNumber, 10);
    EXPECT_EQ(out.photonNumber, 100);
    EXPECT_EQ(out.viewpointMiniViewIndex, -1);
    EXPECT_TRUE(out.viewpointEyePositionName.empty());
    EXPECT_EQ(out.depthOfFieldLevel, 2);
    // Everything else comes back as it went in.
    NaRenderSettings expected = s;
    expected.antialiasingThreshold = 1.0;
    expected.threadNum = 1;
    expected.irradianceCacheSize = 1000;
    expected.photonBundleNumber = 10;
    expected.photonNumber = 100;
    expected.viewpointMiniViewIndex = -1;
    expected.viewpointEyePositionName.clear();
    EXPECT_TRUE(out == expected);

    // The same settings again, now with a name that is in the list (index 1) and a threshold below
    // the range, to check the lower bound as 1.5 checked the upper one.
    s.viewpointEyePositionName = L"上";
    s.antialiasingThreshold = -0.5;
    d = openRenderSheet(s, 2, eyes);
    EXPECT_EQ(d.eyePositionIndex, 1);
    // The same data is closed twice, so this relies on closing not spoiling it for the second
    // call.
    EXPECT_EQ(closeRenderSheet(d).viewpointEyePositionName, L"上");
    EXPECT_EQ(closeRenderSheet(d).antialiasingThreshold, 0.0);
}

TEST(RenderSettingsSheet, GlobalIlluminationEnablesAndScrollPositions) {
    // gi, one, simple, caustics -> photon number, bundle, normal direct, indirect precision
    struct Case {
        // The rows fit these rules: photon needs gi and either not one or caus; bundle needs gi
        // without one; direct needs that and simple as well; the last three columns go together
        // and need gi without simple. A change to one rule should change the matching column here.
        bool gi, one, simple, caus;
        bool photon, bundle, direct, precision, power, caustic;
    } cases[] = {
        {false, false, false, true, false, false, false, false, false, false},
        {true, false, false, true, true, true, false, true, true, true},
        {true, true, false, false, false, false, false, true, true, true},
        {true, true, false, true, true, false, false, true, true, true},
        {true, false, true, false, true, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        const NaGIPageEnables e = giPageEnables(c.gi, c.one, c.simple, c.caus);
        EXPECT_EQ(e.photonNumber, c.photon);
        EXPECT_EQ(e.bundleAndSimple, c.bundle);
        EXPECT_EQ(e.normalDirect, c.direct);
        EXPECT_EQ(e.indirectPrecision, c.precision);
        EXPECT_EQ(e.indirectPower, c.power);
        EXPECT_EQ(e.causticPrecision, c.caustic);
    }
    // The position is the value times the second argument, held between 0 and the third: 0.3 * 50
    // = 15, 2.5 * 50 = 125 is cut to 100, -50 is raised to 0, and 12 * 1 is cut to 10.
    EXPECT_EQ(scrollPositionFor(0.3, 50, 100), 15);
    EXPECT_EQ(scrollPositionFor(2.5, 50, 100), 100);
    EXPECT_EQ(scrollPositionFor(-1, 50, 100), 0);
    EXPECT_EQ(scrollPositionFor(12, 1, 10), 10);
}

TEST(RenderSettingsSheet, MaskBufferSwitchedOnThroughTheSheet) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    NaRenderWnd* w = NaRenderWnd::instance();
    ASSERT_NE(w, nullptr);
    w->show();
    NaAppSession::settle();
    // The starting state matters: the action is disabled and there is no buffer, so the opposite
    // results at the end must come from the sheet.
    EXPECT_FALSE(w->action(33184)->isEnabled());
    EXPECT_EQ(w->driver().maskBuffer(), nullptr);

    // Registered before the menu click that brings up the dialog. A fatal assertion inside leaves
    // only this lambda, not the test.
    NaAppSession::onNextDialog([](QDialog* dlg) {
        // The cast is unchecked, so the next dialog to open has to be the settings sheet.
        auto* sheet = static_cast<NaRenderWndSetupSheet*>(dlg);
        sheet->tabs()->setCurrentIndex(6);
        NaAppSession::settle();
        EXPECT_EQ(sheet->tabs()->tabText(6), QStringLiteral("その他"));
        QCheckBox* mask = nullptr;
        for (QCheckBox* c : sheet->tabs()->widget(6)->findChildren<QCheckBox*>())
            if (c->text() == QStringLiteral("マスク情報の保存")) mask = c;
        ASSERT_NE(mask, nullptr);
        // Clicks near the left edge, where the box itself is drawn: the widget can be wider than
        // its text, and a click in the empty part would not toggle it.
        QTest::mouseClick(mask, Qt::LeftButton, {}, QPoint(6, mask->height() / 2));
        EXPECT_TRUE(mask->isChecked());
        NaAppSession::clickButton(dlg, QStringLiteral("OK"));
    });
    w->raise();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    NaAppSession::settle();
    QMenuBar* bar = w->menuBar();
    QAction* settings = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == QStringLiteral("設定")) settings = a;
    ASSERT_NE(settings, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(settings).center());
    QMenu* menu = settings->menu();
    // The popup must be on screen before the item's rectangle is used as a click target.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 3000));
    QAction* item = w->action(32870);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    NaAppSession::settle();

    EXPECT_TRUE(s.app()->settings().render.preserveAlpha);
    ASSERT_NE(w->driver().maskBuffer(), nullptr);
    const int n = w->driver().imageWidth() * w->driver().imageHeight();
    // The fresh buffer holds one zero float for each image pixel. The fatal form stops at the
    // first wrong one instead of reporting thousands.
    for (int i = 0; i < n; ++i) ASSERT_EQ(w->driver().maskBuffer()[i], 0.0f);
    EXPECT_TRUE(w->action(33184)->isEnabled());
    EXPECT_TRUE(s.document().m_modified);
    EXPECT_EQ(NaRenderWndSetupSheet::lastActivePage, 6);
}

namespace {

// The edit of the row labelled `caption` on any page of the sheet.
QLineEdit* sheetEditOf(NaRenderWndSetupSheet& sheet, const QString& caption) {
    for (QFormLayout* form : sheet.findChildren<QFormLayout*>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            // An empty cell gives a null item, hence the checks before each use.
            QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
            QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
            auto* l = label ? qobject_cast<QLabel*>(label->widget()) : nullptr;
            if (!l || l->text() != caption || !field || !field->widget()) continue;
            if (auto* e = qobject_cast<QLineEdit*>(field->widget())) return e;
            // The field may be a container around the edit, in which case the first edit inside it
            // is taken.
            return field->widget()->findChild<QLineEdit*>();
        }
    }
    return nullptr;
}

}  // namespace

TEST(RenderSettingsSheet, RealsShowAsTypedAndKeepTheirDigitsUntilEdited) {
    // The settings hold the pages' single-precision values widened to double.
    NaRenderSettings s;
    s.editingLight = s.fog = s.antialiasing = s.depthOfField = true;
    s.editingLightStrength = double(0.8f);
    s.ambientStrength = double(0.3f);
    s.fogStrength = double(0.7f);
    s.antialiasingThreshold = double(0.1f);
    s.depthOfFieldStrength = double(0.45f);
    // As a double this is about 0.33333334327, and the field is expected to show seven digits of
    // it, 0.3333333.
    s.depthOfFieldThreshold = double(1.0f / 3.0f);
    NaRenderWndSetupSheet sheet(openRenderSheet(s, 0, {}));
    sheet.show();
    struct Case {
        const char* caption;
        int page;
        const char* shown;
    } cases[] = {
        {"編集用光源の強さ：", 1, "0.8"},
        {"環境光の強さ：", 1, "0.3"},
        {"ぶれの度合い：", 6, "0.45"},
        {"境界：", 6, "0.1"},
    };
    for (const Case& c : cases) {
        sheet.tabs()->setCurrentIndex(c.page);
        QLineEdit* e = sheetEditOf(sheet, QString::fromUtf8(c.caption));
        ASSERT_NE(e, nullptr) << c.caption;
        EXPECT_EQ(e->text(), QString::fromUtf8(c.shown)) << c.caption;
    }
    // The fog's edit on the environment page, and the depth of field's threshold (the second
    // "境界：" of its page).
    EXPECT_EQ(sheet.backgroundPage()->fogEdit()->text(), QStringLiteral("0.7"));
    // Looked up by its text, because sheetEditOf would stop at the first row with that caption,
    // the one showing 0.1.
    bool third = false;
    for (QLineEdit* e : sheet.tabs()->widget(6)->findChildren<QLineEdit*>())
        third = third || e->text() == QStringLiteral("0.3333333");
    EXPECT_TRUE(third);

    // OK without touching a field keeps every digit; a typed value is taken as typed.
    sheet.tabs()->setCurrentIndex(1);
    QLineEdit* ambient = sheetEditOf(sheet, QStringLiteral("環境光の強さ："));
    ASSERT_NE(ambient, nullptr);
    // Selecting everything makes the typed text replace the old 0.3 instead of being added to it.
    ambient->selectAll();
    QTest::keyClicks(ambient, QStringLiteral("0.25"));
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    const NaRenderSettings out = closeRenderSheet(sheet.data());
    // Exact comparison on purpose: parsing the shown "0.8" gives 0.8, while double(0.8f) is about
    // 0.800000012, so a value re-read from an untouched field would fail here.
    EXPECT_EQ(out.editingLightStrength, double(0.8f));
    EXPECT_EQ(out.fogStrength, double(0.7f));
    EXPECT_EQ(out.antialiasingThreshold, double(0.1f));
    EXPECT_EQ(out.depthOfFieldStrength, double(0.45f));
    EXPECT_EQ(out.depthOfFieldThreshold, double(1.0f / 3.0f));
    EXPECT_EQ(out.ambientStrength, 0.25);
}

// A real field takes what it shows: a small value shown as "1e-07" can be typed so, and settles as
// typed.
TEST(RenderSettingsSheet, RealFieldsTakeTheExponentFormTheyShow) {
    NaRenderSettings s;
    s.editingLight = true;
    s.ambientStrength = double(1e-7f);
    NaRenderWndSetupSheet sheet(openRenderSheet(s, 0, {}));
    sheet.show();
    sheet.tabs()->setCurrentIndex(1);
    QLineEdit* ambient = sheetEditOf(sheet, QStringLiteral("環境光の強さ："));
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(ambient->text(), QStringLiteral("1e-07"));
    ambient->selectAll();
    QTest::keyClicks(ambient, QStringLiteral("2.5e-6"));
    // Checked before accepting, so that a field refusing the "e" or the "-" as they are typed is
    // caught here.
    EXPECT_EQ(ambient->text(), QStringLiteral("2.5e-6"));
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    // Unlike 0.25, this number has no exact single-precision form, so equality also shows that the
    // typed value is not narrowed to float on the way.
    EXPECT_EQ(closeRenderSheet(sheet.data()).ambientStrength, 2.5e-6);
}

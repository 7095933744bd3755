// Dialogs 302 and 303 as widgets: the values reach their fields and come back on OK, mixed
// fields stay empty and are not applied, the spins and check boxes keep their limits, values out
// of range are refused with the range text, Cancel applies nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "NurbsFigureFixtures.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/RecordingViewHooks.h"
#include "figures/nurbs/ui/NaNurbsCurvePropertyDlg.h"
#include "figures/nurbs/ui/NaNurbsDialogParts.h"
#include "figures/nurbs/ui/NaNurbsSurfacePropertyDlg.h"

using namespace nurbsfig;

namespace {

template <class T>
T* child(QWidget* dialog, const char* name) {
    T* w = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void clickSpin(QWidget* dialog, const char* spin, bool up, int times = 1) {
    QWidget* s = child<QWidget>(dialog, spin);
    auto* b = s->findChild<QToolButton*>(QString::fromLatin1(up ? "up" : "down"));
    for (int i = 0; i < times; ++i) QTest::mouseClick(b, Qt::LeftButton);
}

void clickOk(QDialog* dialog) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("OK")) QTest::mouseClick(b, Qt::LeftButton);
}

// Collects message boxes instead of showing them.
struct MessageCatcher {
    QStringList texts;
    NaMessageBoxHook old;
    MessageCatcher() {
        old = naSetMessageBoxHook([this](const NaMessageRequest& r) {
            texts.append(r.text);
            return QMessageBox::Ok;
        });
    }
    ~MessageCatcher() { naSetMessageBoxHook(old); }
};

}  // namespace

TEST(CurvePropertyDialog, MixedDegreeSpinsFromTheHeldValueAndClosingAloneIsApplied) {
    Na3DViewNurbsCurve a(waveCurve(2, clamped(6, 2)), nullptr);
    Na3DViewNurbsCurve b(waveCurve(3, clamped(7, 3)), nullptr);
    NaNurbsCurvePropertyDlg dlg(NaNurbsCurvePropertyRules::gather({&a, &b}), nullptr);
    dlg.show();
    auto* degree = child<Na3DViewInputEdit>(&dlg, "1429");
    EXPECT_TRUE(degree->text().isEmpty()) << "a mixed field stays empty";
    EXPECT_EQ(child<QPlainTextEdit>(&dlg, "1086")->toPlainText(), QStringLiteral("2本の曲線"));
    QTest::mouseClick(child<QCheckBox>(&dlg, "1422"), Qt::LeftButton);
    clickOk(&dlg);
    ASSERT_EQ(dlg.QDialog::result(), QDialog::Accepted);
    EXPECT_TRUE(dlg.values().closed);
    EXPECT_FALSE(dlg.values().closedMixed);
    EXPECT_TRUE(dlg.values().degreeMixed) << "an untouched mixed field is not applied";

    NaNurbsCurvePropertyDlg again(NaNurbsCurvePropertyRules::gather({&a, &b}), nullptr);
    again.show();
    clickSpin(&again, "1466", true);
    EXPECT_EQ(child<Na3DViewInputEdit>(&again, "1429")->text(), QStringLiteral("3"));
}

TEST(CurvePropertyDialog, DrawBoxesSpinsAndRangeRefusal) {
    Na3DViewNurbsCurve f(waveCurve(3, clamped(7, 3)), nullptr);
    NaNurbsCurvePropertyDlg dlg(NaNurbsCurvePropertyRules::gather({&f}), nullptr);
    dlg.show();
    EXPECT_EQ(child<QPlainTextEdit>(&dlg, "1086")->toPlainText().toStdWString(),
              L"開いた曲線\n次数:3\n制御点数：7");
    // Unchecking the curve while the polygon is unchecked checks the polygon.
    auto* curve = child<QCheckBox>(&dlg, "1465");
    auto* polygon = child<QCheckBox>(&dlg, "1456");
    ASSERT_TRUE(curve->isChecked());
    ASSERT_FALSE(polygon->isChecked());
    QTest::mouseClick(curve, Qt::LeftButton);
    EXPECT_FALSE(curve->isChecked());
    EXPECT_TRUE(polygon->isChecked());
    // The divisions spin stops at 30 and 1; the degree spin at 1 only.
    clickSpin(&dlg, "1461", true, 25);
    EXPECT_EQ(child<Na3DViewInputEdit>(&dlg, "1464")->text(), QStringLiteral("30"));
    clickSpin(&dlg, "1461", false, 40);
    EXPECT_EQ(child<Na3DViewInputEdit>(&dlg, "1464")->text(), QStringLiteral("1"));
    clickSpin(&dlg, "1466", false, 5);
    EXPECT_EQ(child<Na3DViewInputEdit>(&dlg, "1429")->text(), QStringLiteral("1"));

    // A degree beyond the limit is refused with the range text; the dialog stays open.
    MessageCatcher messages;
    auto* degree = child<Na3DViewInputEdit>(&dlg, "1429");
    degree->setText(QStringLiteral("100000"));
    clickOk(&dlg);
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], QStringLiteral("整数 0以上 25以下の値"));
    // A typed 0 becomes 1.
    degree->setText(QStringLiteral("0"));
    clickOk(&dlg);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.values().degree, 1);
    EXPECT_TRUE(dlg.values().drawControlPolygon);
    EXPECT_FALSE(dlg.values().drawCurve);
    EXPECT_EQ(dlg.values().divisions, 1);
}

TEST(CurvePropertyDialog, MaterialListCancelAndChosenEntryAndTheColourPicker) {
    CTalvixDoc doc;
    RecordingViewHooks hooks;
    doc.setViewHooks(&hooks);
    Na3DViewNurbsCurve f(waveCurve(3, clamped(5, 3)), doc.m_materials[0]);
    doc.GetMaterialByColor(0x00FF0000, true, false);  // a second material, blue
    NaNurbsCurvePropertyDlg dlg(NaNurbsCurvePropertyRules::gather({&f}), &doc);
    dlg.show();
    // The material list answers Cancel: nothing changes.
    hooks.materialOk = false;
    QTest::mouseClick(child<QPushButton>(&dlg, "1036"), Qt::LeftButton);
    EXPECT_EQ(hooks.initialMaterial, 0) << "the current material is preselected";
    EXPECT_EQ(dlg.values().material, doc.m_materials[0]);
    // It answers the second entry: material and swatch colour follow.
    hooks.materialOk = true;
    hooks.chosenMaterial = 1;
    QTest::mouseClick(child<QPushButton>(&dlg, "1036"), Qt::LeftButton);
    EXPECT_EQ(dlg.values().material, doc.m_materials[1]);
    EXPECT_EQ(child<NaColorSwatch>(&dlg, "1034")->color(), 0x00FF0000u);
    // A colour from the picker: kept as a colour until the result is applied.
    NaNurbsDialogParts::setColorPicker([](uint32_t& c, QWidget*) {
        c = 0x0000FF00;
        return true;
    });
    QTest::mouseClick(child<QPushButton>(&dlg, "1031"), Qt::LeftButton);
    NaNurbsDialogParts::setColorPicker({});
    EXPECT_TRUE(dlg.values().materialFromColor);
    EXPECT_EQ(dlg.values().color, 0x0000FF00u);
    EXPECT_EQ(doc.m_materials.size(), 2u);
    dlg.reject();
    doc.setViewHooks(nullptr);
}

TEST(SurfacePropertyDialog, DisplayBoxesDivisionsAndTrimmedFigures) {
    Na3DViewNurbsSurface f(gridSurface(clamped(4, 3), clamped(4, 3), 3, 3), nullptr);
    NaNurbsSurfacePropertyDlg dlg(NaNurbsSurfacePropertyRules::gather({&f}), nullptr);
    dlg.show();
    const QString summary = child<QPlainTextEdit>(&dlg, "1086")->toPlainText();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("横:開いています。横次数:3\n")));
    // Clearing wireframe and surface: the control polygon comes on.
    QTest::mouseClick(child<QCheckBox>(&dlg, "1454"), Qt::LeftButton);
    QTest::mouseClick(child<QCheckBox>(&dlg, "1455"), Qt::LeftButton);
    EXPECT_TRUE(child<QCheckBox>(&dlg, "1454")->isChecked() ||
                child<QCheckBox>(&dlg, "1455")->isChecked() ||
                child<QCheckBox>(&dlg, "1456")->isChecked());
    // The divisions spin keeps 1..20; a typed 25 is accepted.
    clickSpin(&dlg, "1461", true, 30);
    EXPECT_EQ(child<Na3DViewInputEdit>(&dlg, "1464")->text(), QStringLiteral("20"));
    child<Na3DViewInputEdit>(&dlg, "1464")->setText(QStringLiteral("25"));
    child<Na3DViewInputEdit>(&dlg, "1459")->setText(QStringLiteral("4"));
    clickOk(&dlg);
    EXPECT_EQ(dlg.values().divisions, 25);
    EXPECT_EQ(dlg.values().degreeU, 4);

    // A trimmed figure: degrees and closed boxes are disabled.
    Na3DViewNurbsSurface trimmed(gridSurface(clamped(4, 3), clamped(4, 3), 3, 3), nullptr);
    addRectangleTrim(&trimmed, 0, 0, 1, 1, false);
    NaNurbsSurfacePropertyDlg t(NaNurbsSurfacePropertyRules::gather({&trimmed}), nullptr);
    for (const char* id : {"1459", "1460", "1457", "1458", "1462", "1463"})
        EXPECT_FALSE(child<QWidget>(&t, id)->isEnabled()) << id;
    EXPECT_TRUE(child<QWidget>(&t, "1464")->isEnabled());
}

// Values held in single precision in the option dialogs of the commands and in the add dialogs:
// each shows the seven significant digits a float holds, and a field the user leaves as it is
// gives back, on OK, the very value the dialog opened with, also where seven digits do not name
// that float. A field the user edits gives what was typed.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "commands/ui/NaBSInterpolationDlg.h"
#include "commands/ui/NaCurveCornerDlgs.h"
#include "commands/ui/NaHarmonizeVPositionsDlg.h"
#include "commands/ui/NaMeshPartDlgs.h"
#include "commands/ui/NaMeshSmoothingDlgs.h"
#include "commands/ui/NaPolyLine2DOffsetDlg.h"
#include "commands/ui/NaPolyLineCornerDlgs.h"
#include "document/CTalvixDoc.h"
#include "tools/ToolsDialogSupport.h"
#include "tools/add/ui/NaAddMeshDlgs.h"
#include "tools/add/ui/NaAddPolylineDlgs.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

using namespace tools_test;

namespace {

// One single-precision field of a dialog: what the dialog opens with, the dialog, its OK, and
// what it gave back.
struct Field {
    std::string name;
    std::function<void(float)> openWith;
    std::function<QDialog*(CTalvixDoc&)> open;
    std::function<void(QDialog*)> ok;
    std::function<float()> given;
};

// A field of an option dialog, which opens with and gives back its remembered options.
template <class Dlg, class Options>
Field optionField(
    const std::string& name, float Options::*member,
    std::function<QDialog*()> make = [] { return new Dlg(); }) {
    return {name,
            [member](float v) {
                Dlg::remembered() = Options{};
                Dlg::remembered().*member = v;
            },
            [make](CTalvixDoc&) { return make(); }, [](QDialog* d) { d->accept(); },
            [member] { return Dlg::remembered().*member; }};
}

// A field of an add dialog, which opens with its remembered fields and, "設定の保存" being
// checked, remembers what its OK built.
template <class Dlg, class Of>
Field addField(const std::string& name, Of of) {
    return {name,
            [of](float v) {
                auto& r = Dlg::rememberedFields();
                r = std::remove_reference_t<decltype(r)>{};
                of(r) = v;
            },
            [](CTalvixDoc& doc) { return new Dlg(doc, nullptr); }, [](QDialog* d) { click(d, 1); },
            [of] { return of(Dlg::rememberedFields()); }};
}

std::vector<Field> fields() {
    return {
        optionField<NaPolyLine2DOffsetDlg>("二次元オフセット", &NaOffsetOptions::distance,
                                           [] {
                                               return new NaPolyLine2DOffsetDlg(
                                                   QStringLiteral("ポリラインの二次元オフセット"));
                                           }),
        optionField<NaRoundCornerOfPolyLineDlg>("丸み付け", &NaRoundCornerOptions::radius),
        optionField<NaCutCornerOfPolyLineDlg>("面取り", &NaChamferOptions::length),
        optionField<NaBSInterpolationDlg>("曲線で補間", &NaInterpolationOptions::length),
        optionField<NaHarmonizeVPositionsDlg>("頂点の位置を合わせる",
                                              &NaHarmonizeOptions::distance),
        optionField<NaSetParamForPMeshAutoDivisionDlg>("部分分割", &NaMeshDivisionOptions::angle),
        optionField<NaFilletDlg>("べベル", &NaBevelOptions::inward),
        optionField<NaRoundPolyMeshWithSubdivSurfaceDlg>("丸める", &NaRoundMeshOptions::angle),
        optionField<NaFlattenPolyMeshWithSubdivSurfaceDlg>("凹凸を減らす",
                                                           &NaFlattenMeshOptions::angle),
        optionField<NaRoundCurveAndSurfaceDlg>("曲線の丸み",
                                               &NaCurveCommands::NaCornerOptions::distance),
        addField<NaAddSphereDlg>("球の半径", [](NaSphereFields& f) -> float& { return f.radius; }),
        addField<NaAddSphereDlg>("球の中心", [](NaSphereFields& f) -> float& { return f.place.x; }),
        addField<NaAddCircleDlg>("円の半径", [](NaCircleFields& f) -> float& { return f.radius; }),
        addField<NaAddPlaneDlg>("平面の幅", [](NaPlaneFields& f) -> float& { return f.width; }),
        addField<NaAddConeDlg>("円錐の高さ", [](NaConeFields& f) -> float& { return f.height; }),
        addField<NaAddConeDlg>("円錐の向き", [](NaConeFields& f) -> float& { return f.place.ay; }),
    };
}

// The edit of `dialog` that shows `text`; null when none does.
QLineEdit* editShowing(QDialog* dialog, const QString& text) {
    for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
        if (e->text() == text) return e;
    return nullptr;
}

std::uint32_t bitsOf(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

}  // namespace

TEST(DialogFloatFields, UneditedFieldsGiveBackTheValueBitForBitAndEditedOnesWhatWasTyped) {
    const struct {
        float value;
        const char* shown;
    } values[] = {
        {92.903238f, "92.90324"},   // not 92.903236: an eighth digit the float does not hold
        {0.100000024f, "0.1"},      // nine digits name this float; seven read back as 0.1f
        {100.000015f, "100"},       // likewise
        {123.456024f, "123.456"},   // likewise
        {33.3333321f, "33.33333"},  // eight digits name it
    };
    CTalvixDoc doc;
    MessageCatcher messages;
    for (const Field& f : fields()) {
        for (const auto& v : values) {
            const std::string where = f.name + " " + v.shown;
            f.openWith(v.value);
            std::unique_ptr<QDialog> dlg(f.open(doc));
            dlg->show();
            EXPECT_NE(editShowing(dlg.get(), QString::fromLatin1(v.shown)), nullptr)
                << where << ": no field shows the value so";
            f.ok(dlg.get());
            EXPECT_EQ(bitsOf(f.given()), bitsOf(v.value))
                << where << ": gave back " << f.given() << " for " << v.value;
        }
        // A field the user edits gives what was typed (where the dialog lets them type: the
        // interpolation's length waits for its mode, the division's angle is not offered).
        f.openWith(values[0].value);
        std::unique_ptr<QDialog> dlg(f.open(doc));
        dlg->show();
        QLineEdit* edit = editShowing(dlg.get(), QString::fromLatin1(values[0].shown));
        if (!edit || !edit->isEnabled() || !edit->isVisible()) {
            f.openWith(0);
            continue;
        }
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QStringLiteral("7.25"));
        f.ok(dlg.get());
        EXPECT_EQ(f.given(), 7.25f) << f.name << " after typing";
        f.openWith(0);
    }
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();
}

// An add dialog opened over the shown 3D cursor shows its centre with seven digits and, left as
// it is, places the figure at the cursor's centre as a float holds it, not at what seven digits
// read back as.
TEST(DialogFloatFields, AddDialogsKeepTheCursorsPositionAsOpened) {
    CTalvixDoc doc;
    MessageCatcher messages;
    Na3DViewManager manager;
    manager.setDocument(&doc);
    manager.setDraw3DCursor(true);
    manager.get3DCursor()->m_center = Na3DPoint(92.903238, 0.100000024, 100.000015);
    NaAddSphereDlg::rememberedFields() = NaSphereFields{};
    {
        NaAddSphereDlg dlg(doc, &manager);
        dlg.show();
        EXPECT_EQ(textOf(&dlg, 1140), QStringLiteral("92.90324"));
        EXPECT_EQ(textOf(&dlg, 1141), QStringLiteral("0.1"));
        EXPECT_EQ(textOf(&dlg, 1142), QStringLiteral("100"));
        click(&dlg, 1);
    }
    const NaPlaceFields& place = NaAddSphereDlg::rememberedFields().place;
    EXPECT_EQ(bitsOf(place.x), bitsOf(static_cast<float>(92.903238)));
    EXPECT_EQ(bitsOf(place.y), bitsOf(static_cast<float>(0.100000024)));
    EXPECT_EQ(bitsOf(place.z), bitsOf(static_cast<float>(100.000015)));
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();
    NaAddSphereDlg::rememberedFields() = NaSphereFields{};
}

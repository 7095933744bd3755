// The metaball dialogs as widgets: what they show, what typing changes, and what OK refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "app/NaMessageBox.h"
#include "figures/metaball/MetaballFixtures.h"
#include "figures/metaball/NaMetaPropertyForm.h"
#include "figures/metaball/ui/NaImplicitSurfaceVoxelSizeDlg.h"
#include "figures/metaball/ui/NaMetaPropertyDlg.h"
#include "figures/metaball/ui/NaWarpImplicitSurfDlg.h"
#include "mesh/NaThinSize.h"
#include "implicit/Na3DVImplicitWarp.h"

using namespace metaball_test;

namespace {
// Collects message box texts instead of showing them.
struct Messages {
    Messages() {
        old = naSetMessageBoxHook([this](const NaMessageRequest& r) {
            texts.append(r.text);
            return QMessageBox::Ok;
        });
    }
    ~Messages() { naSetMessageBoxHook(old); }
    QStringList texts;
    NaMessageBoxHook old;
};

QLineEdit* edit(QWidget* dlg, int id) {
    return dlg->findChild<QLineEdit*>(QStringLiteral("edit%1").arg(id));
}

void retype(QLineEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

QPushButton* button(QWidget* dlg, const QString& text) {
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}
}  // namespace

TEST(MetaballDialog, BlankMixedFieldsTypedFieldsAndTheSoftnessBar) {
    CTalvixDoc doc;
    std::unique_ptr<Na3DViewMetaCylinder> a(cylinder(Na3DPoint(0, 0, 0), 5, 10, 1));
    std::unique_ptr<Na3DViewMetaCylinder> b(cylinder(Na3DPoint(0, 0, 0), 6, 10, 1));
    b->cylinderFactor()->m_topClosed = false;
    std::vector<Na3DViewFigureBase*> figures{a.get(), b.get()};
    NaMetaPropertyForm form;
    NaMetaProperties::fill(form, figures, &doc);
    NaMetaPropertyDlg dlg(form, figures, &doc);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("円柱メタボールの属性"));
    // The radii differ: blank; the heights agree: shown. Two figures: no warp button.
    EXPECT_TRUE(edit(&dlg, 1143)->text().isEmpty());
    EXPECT_FALSE(edit(&dlg, 1121)->text().isEmpty());
    EXPECT_FALSE(button(&dlg, QStringLiteral("変形..."))->isEnabled());
    EXPECT_TRUE(form.top.keep);

    retype(edit(&dlg, 1143), QStringLiteral("4"));
    EXPECT_FALSE(form.radius.keep);
    dlg.findChild<QCheckBox*>(QStringLiteral("check1559"))->click();
    EXPECT_FALSE(form.top.keep);

    // The bar's left end is the hardest softness the factors take, 0.4.
    auto* bar = dlg.findChild<QScrollBar*>(QStringLiteral("scroll1396"));
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    bar->setSliderPosition(0);
    emit bar->sliderMoved(0);
    EXPECT_EQ(form.softness.value, 0.0f);
    EXPECT_EQ(edit(&dlg, 1397)->text(), QStringLiteral("0.00"));
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_NEAR(form.softness.value, 0.10f, 1e-6);

    QTest::mouseClick(button(&dlg, QStringLiteral("OK")), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(form.radius.value, 4.0f);
    EXPECT_EQ(form.top.value, 0.0f);  // a clicked mixed box starts unchecked
}

TEST(MetaballDialog, RefusalsKeepTheDialogOpen) {
    Messages messages;
    CTalvixDoc doc;
    std::unique_ptr<Na3DViewMetaTorus> t(torus(Na3DPoint(0, 0, 0), 10, 4));
    std::vector<Na3DViewFigureBase*> figures{t.get()};
    NaMetaPropertyForm form;
    NaMetaProperties::fill(form, figures, &doc);
    NaMetaPropertyDlg dlg(form, figures, &doc);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    retype(edit(&dlg, 1451), QStringLiteral("12"));  // inner beyond outer
    QTest::mouseClick(button(&dlg, QStringLiteral("OK")), Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(messages.texts.value(0),
              QStringLiteral("外半径は、内半径より大きな値を指定してください。"));
    edit(&dlg, 1451)->clear();
    QTest::mouseClick(button(&dlg, QStringLiteral("OK")), Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(messages.texts.value(1), QStringLiteral("数字を入力してください。"));
    retype(edit(&dlg, 1451), QStringLiteral("3"));
    QTest::mouseClick(button(&dlg, QStringLiteral("OK")), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(MetaballDialog, WarpDialogChecksAndStoresItsValues) {
    Messages messages;
    float v[24] = {0, 0, 0, 1, 1, 1};
    EXPECT_EQ(NaWarpImplicitSurfDlg::check(v), L"");
    v[4] = 0.1f;
    EXPECT_EQ(NaWarpImplicitSurfDlg::check(v), L"");
    v[4] = 0.09f;
    EXPECT_EQ(NaWarpImplicitSurfDlg::check(v), L"拡大は、0.1より大きな値を指定して下さい。");
    v[4] = 1;
    v[18] = 360;
    EXPECT_EQ(NaWarpImplicitSurfDlg::check(v), L"");
    v[18] = 360.5f;
    EXPECT_EQ(NaWarpImplicitSurfDlg::check(v), L"-360 から 360 までの数字を入力してください。");
    v[18] = 0;
    v[23] = -1;
    v[12] = 1;
    v[6] = 720;  // rotation, move and twist have only wide limits
    EXPECT_EQ(NaWarpImplicitSurfDlg::check(v), L"");
    // Values no surface can be built from get the range of their group; infinity and NaN,
    // which read as numbers, are none.
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        int index;
        float value;
        const wchar_t* message;
    } refused[] = {
        {0, 1e30f, L"-100 から 100 までの数字を入力してください。"},
        {7, -1e30f, L"-36000 から 36000 までの数字を入力してください。"},
        {11, 2e6f, L"-1000000 から 1000000 までの数字を入力してください。"},
        {17, 1e30f, L"-36000 から 36000 までの数字を入力してください。"},
        {22, 1e6f, L"-1 から 1 までの数字を入力してください。"},
        {9, inf, L"数字を入力してください。"},
        {4, std::numeric_limits<float>::quiet_NaN(), L"数字を入力してください。"},
    };
    for (const auto& c : refused) {
        float w[24];
        std::copy(v, v + 24, w);
        w[c.index] = c.value;
        EXPECT_EQ(NaWarpImplicitSurfDlg::check(w), c.message) << c.index;
    }

    // Through the chain editor: a twist typed for a ball, then cancelled on a new chain.
    Na3DVImplicitWarp* chain = nullptr;
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<NaWarpImplicitSurfDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("変形"));
        retype(edit(dlg, 1376), QStringLiteral("0.5"));   // shear z
        retype(edit(dlg, 1371), QStringLiteral("0.05"));  // scale y below 0.1
        QTest::mouseClick(button(dlg, QStringLiteral("OK")), Qt::LeftButton);
        EXPECT_TRUE(dlg->isVisible());
        retype(edit(dlg, 1371), QStringLiteral("2"));
        retype(edit(dlg, 1176), QStringLiteral("90"));  // twist z over the whole extent
        QTest::mouseClick(button(dlg, QStringLiteral("OK")), Qt::LeftButton);
    });
    ASSERT_TRUE(editImplicitWarp(chain, 4, 4, 8));
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(messages.texts.value(0), QStringLiteral("拡大は、0.1より大きな値を指定して下さい。"));
    float x, y, z;
    chain->getTwist(x, y, z);
    EXPECT_FLOAT_EQ(z, 90.0f / 8);
    chain->getScale(x, y, z);
    EXPECT_FLOAT_EQ(y, 2);
    delete chain;

    Na3DVImplicitWarp* none = nullptr;
    QTimer::singleShot(0, [] {
        auto* dlg = QApplication::activeModalWidget();
        QTest::mouseClick(button(dlg, QStringLiteral("ｷｬﾝｾﾙ")), Qt::LeftButton);
    });
    EXPECT_FALSE(editImplicitWarp(none, 4, 4, 4));
    EXPECT_EQ(none, nullptr);
}

TEST(MetaballDialog, ApproximationDegreeStepsAndFloor) {
    EXPECT_EQ(NaImplicitSurfaceVoxelSizeDlg::stepped(0.5f, 1), 0.5f);
    EXPECT_EQ(NaImplicitSurfaceVoxelSizeDlg::stepped(9.5f, 1), 10.0f);
    EXPECT_EQ(NaImplicitSurfaceVoxelSizeDlg::stepped(1.5f, -1), 1.0f);
    EXPECT_EQ(NaImplicitSurfaceVoxelSizeDlg::stepped(3, 1), 4.0f);

    // The finest cell follows the metaballs' size: a cell of 0.01 mm is taken for metaballs a
    // few millimetres across drawn in metres, and refused as 0 is beside metaballs of 20 units,
    // of which it would make nothing more (the refusal names that limit), and 0 is refused as
    // such; the dialog then stays open with its value.
    const QString zero = QStringLiteral("近似の度合いは、０より大きな値を指定して下さい。");
    const QString thin = QString::fromStdWString(naTooThinMessage(L"近似の度合い", 20));
    struct Case {
        double metaballs;
        const char* typed;
        bool taken;
        QString refusal;
    } cases[] = {{5e-3, "0.00001", true, {}},
                 {20, "0.00001", false, thin},
                 {20, "0", false, zero},
                 {0, "0.00001", true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " beside " + std::to_string(c.metaballs));
        Messages messages;
        NaImplicitSurfaceVoxelSizeDlg dlg(3.0f, c.metaballs);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        retype(edit(&dlg, 1398), QString::fromLatin1(c.typed));
        QTest::mouseClick(button(&dlg, QStringLiteral("OK")), Qt::LeftButton);
        if (c.taken) {
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_FLOAT_EQ(dlg.value(), 1e-5f);
            EXPECT_TRUE(messages.texts.isEmpty());
        } else {
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_FLOAT_EQ(dlg.value(), 3.0f);
            EXPECT_EQ(messages.texts, QStringList{c.refusal});
        }
    }
}

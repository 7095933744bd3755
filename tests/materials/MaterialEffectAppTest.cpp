// A functional material effect through the running application: the material editor pane's
// 追加... with its add dialog, the effect's own setup with the live preview, the effect seen in
// a render, and undo taking it off again.
#include <gtest/gtest.h>

#include <QListWidget>

#include "document/Na3DViewMaterial.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandBase.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewPoint.h"
#include "foundation/NaBmp.h"
#include "viewmanager/Na3DViewManager.h"
#include "materials/ui/NaSelectMaterialDlg.h"
#include "materials/ui/NaSetupMaterialDlg.h"
#include "render/ui/NaRenderWnd.h"

namespace {

// Renders the document in the render window at 80 x 60 and gives the image.
NaBmp renderNow(NaAppSession& s) {
    NaRenderWnd* w = NaRenderWnd::instance();
    EXPECT_NE(w, nullptr);
    if (!w) return NaBmp();
    w->applyImageSize(80, 60, false);
    w->setContext(&s.document(), s.manager());
    EXPECT_TRUE(w->startRender());
    EXPECT_TRUE(QTest::qWaitFor([w] { return !w->driver().isBusy(); }, 30000));
    NaAppSession::settle();
    return w->driver().image();
}

int differingPixels(const NaBmp& a, const NaBmp& b, int tolerance) {
    int n = 0;
    for (uint32_t y = 0; y < std::min(a.height, b.height); ++y)
        for (uint32_t x = 0; x < std::min(a.width, b.width); ++x) {
            uint8_t r1, g1, b1, r2, g2, b2;
            a.getPixel(r1, g1, b1, x, y);
            b.getPixel(r2, g2, b2, x, y);
            if (std::abs(r1 - r2) + std::abs(g1 - g2) + std::abs(b1 - b2) > tolerance) ++n;
        }
    return n;
}

bool clickRow(QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(i)).center());
            NaAppSession::settle();
            return list->currentRow() == i;
        }
    return false;
}

}  // namespace

TEST(MaterialEffectApp, AnEffectAddedInTheEditorIsSeenInARenderAndUndone) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    // A blue-grey ball and a light, one step.
    Na3DViewMaterial* m = doc.GetMaterialByColor(0xC07030, true, false);
    auto* ball = new Na3DViewPoint(Na3DPoint(0, 0, 0), m);
    ball->setRadius(2.0f);
    doc.m_figures.push_back(ball);
    doc.m_figures.push_back(new Na3DViewLight(Na3DPoint(10, 4, 8), 0xFFFFFF, 1.0, 2));
    auto* add = new NaAddCommand(&doc);
    add->addFigure(0);
    add->addFigure(1);
    doc.AddCommand(add);
    doc.m_sceneChanged = true;
    const double mx[3] = {3, 3, 3}, mn[3] = {-3, -3, -3};
    s.manager()->setViewBox(mx, mn);

    // The ball's material in the list and the editor.
    ASSERT_TRUE(s.clickMenu({"表示", "材質一覧..."}));
    auto* list =
        s.frame()->findChild<NaSelectMaterialDlg*>(QStringLiteral("NaSelectMaterialDlgPane"));
    ASSERT_NE(list, nullptr);
    int row = -1;
    for (size_t i = 0; i < doc.m_materials.size(); ++i)
        if (doc.m_materials[i] == m) row = int(i);
    ASSERT_GE(row, 0);
    QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {},
                      list->list()->visualItemRect(list->list()->item(row)).center());
    s.settle();
    auto* editor = s.frame()->findChild<NaSetupMaterialDlg*>(QStringLiteral("NaSetupMaterialDlg"));
    ASSERT_NE(editor, nullptr);
    if (!editor->isVisible()) {
        ASSERT_TRUE(s.clickMenu({"表示", "材質設定ウインドウ..."}));
    }
    ASSERT_TRUE(editor->isVisible());
    ASSERT_EQ(editor->editedMaterial(), m);
    EXPECT_EQ(editor->effectPreviewImage(), nullptr) << "no effect, no effect preview";
    // The panes are up now: the views keep their size from here on, and once they have been
    // drawn the editing light follows the camera.
    s.manager()->redrawViews(0);
    s.settle(200);
    const NaBmp plain = renderNow(s);
    const int steps = doc.GetHistoryPosition();

    // 追加...: the add dialog lists the noise plug-in and previews the material with it.
    NaAppSession::onNextDialog([&](QDialog* d) {
        auto* dlg = qobject_cast<NaSetupMaterialDlg_AddVfmDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        if (!clickRow(dlg->list(), QStringLiteral("ノイズ"))) {
            ADD_FAILURE() << "no noise plug-in listed";
            dlg->reject();
            return;
        }
        EXPECT_NE(dlg->previewImage(), nullptr);
        ASSERT_TRUE(NaAppSession::clickButton(dlg, "OK"));
    });
    ASSERT_TRUE(NaAppSession::clickButton(editor, "追加..."));
    s.settle();
    ASSERT_EQ(m->getFunctionalMaterialCount(), 1);
    EXPECT_TRUE(m->getFunctionalMaterial(0)->isBound());
    EXPECT_EQ(editor->effectList()->count(), 1);
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 1) << "adding is one step";
    ASSERT_NE(editor->effectPreviewImage(), nullptr);
    const NaBmp previewBefore = *editor->effectPreviewImage();

    // The effect's own setup: a finer noise, shown at once in the effect preview.
    qputenv("VELMORA_NOISE_SETUP", "3");
    ASSERT_TRUE(clickRow(editor->effectList(), QStringLiteral("ノイズ")));
    ASSERT_TRUE(NaAppSession::clickButton(editor, "設定..."));
    s.settle();
    qunsetenv("VELMORA_NOISE_SETUP");
    EXPECT_EQ(doc.GetHistoryPosition(), steps + 2) << "the changed settings are one more step";
    const NaBmp& previewAfter = *editor->effectPreviewImage();
    EXPECT_GT(differingPixels(previewBefore, previewAfter, 6), 200)
        << "the effect preview shows the finer noise";
    NaAppSession::saveArtifact(NaAppSession::grab(editor->window()), "material_effect_editor.png");

    // The render shows it on the ball.
    const NaBmp noisy = renderNow(s);
    EXPECT_GT(differingPixels(plain, noisy, 6), 100);
    NaAppSession::saveArtifact(NaAppSession::grab(NaRenderWnd::instance()),
                               "render_material_effect.png");

    // Undo takes both steps back: the material is plain again, and so is its render.
    for (int i = 0; i < 2; ++i) {
        std::wstring step;
        doc.m_history[static_cast<size_t>(doc.m_historyIndex)]->getName(step);
        EXPECT_EQ(step, L"材質を編集");
        ASSERT_TRUE(s.clickMenu(
            {"編集", QStringLiteral("元に戻す「%1」").arg(QString::fromStdWString(step))}));
    }
    s.settle();
    EXPECT_EQ(m->getFunctionalMaterialCount(), 0);
    EXPECT_EQ(editor->effectList()->count(), 0);
    EXPECT_EQ(differingPixels(plain, renderNow(s), 0), 0);
}

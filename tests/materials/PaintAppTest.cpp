#include <gtest/gtest.h>

#include <QPushButton>
#include <QTreeWidget>

#include "document/NaAddCommand.h"
#include "document/NaCommandBase.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/MeshTestUtil.h"
#include "foundation/NaBmp.h"
#include "PaintTestSupport.h"
#include "foundation/NaOpenGLTexture.h"
#include "materials/paint/Na3DPaintConsoleDlg.h"
#include "materials/texture/NaTextureListOperations.h"
#include "materials/ui/NaSelectTextureDlg.h"
#include "materials/ui/NaSetTextureDlg.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"

using namespace mesh_test;
using namespace paint_test;

// The whole texture workflow as a user does it: a white texture placed on a mesh with the
// placement tool, then a pen stroke dragged across the view with the 3D paint tool changes the
// texture along the stroke and what the view shows; one undo gives back the texture byte for byte.
TEST(PaintApp, PlaceTexturePaintAStrokeAndUndoIt) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    Na3DViewManager* manager = s.manager();
    ASSERT_GE(naCreateTexture(doc, {L"白", 64, 64, 0xFFFFFF}), 0);
    NaOpenGLTexture* texture = doc.m_textures[0];
    Na3DViewTPolyMesh* mesh = meshOf(gridTris(4, 4, 10, 0), doc.m_materials[0]).release();
    doc.m_figures.push_back(mesh);
    auto* add = new NaAddCommand(&doc);
    add->addFigure(0);
    doc.AddCommand(add);
    mesh->setSelected(true);
    Na3DView* view = manager->getMainView();
    ASSERT_NE(view, nullptr);
    view->setTopView();
    manager->setDrawBackFaces(true);
    const double mx[3] = {45, 45, 5}, mn[3] = {-5, -5, -5};
    manager->setViewBox(mx, mn);
    if (!view->showTextures) {
        ASSERT_TRUE(s.clickMenu({"表示", "テクスチャ"}));
    }
    doc.m_sceneChanged = true;
    manager->redrawViews(0);
    NaAppSession::settle(200);

    // Placement: 選択... picks the texture, OK applies and commits.
    ASSERT_TRUE(s.clickMenu({"図形編集", "テクスチャの設定..."}));
    auto* placement = visibleTopLevel<NaSetTextureDlg>();
    ASSERT_NE(placement, nullptr);
    ASSERT_TRUE(chooseTexture(placement, 0));
    ASSERT_TRUE(NaAppSession::clickButton(placement, "OK"));
    NaAppSession::settle(200);
    ASSERT_NE(mesh->getTexCoords(0, 0), nullptr);

    // 3D paint with the pen, black on the left button.
    mesh->setSelected(true);
    ASSERT_TRUE(s.clickMenu({"図形編集", "三次元ペイント..."}));
    auto* console = visibleTopLevel<Na3DPaintConsoleDlg>();
    ASSERT_NE(console, nullptr) << "the paint console opens with the tool";
    const std::vector<uint8_t> before = bytesOf(*texture->image());
    doc.m_sceneChanged = true;
    manager->redrawViews(0);
    const QImage viewBefore = NaAppSession::grab(view);
    const size_t steps = doc.m_history.size();

    const QPoint from = onScreen(view, Na3DPoint(5, 20, 0));
    const QPoint to = onScreen(view, Na3DPoint(35, 20, 0));
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 10; ++i) QTest::mouseMove(view, from + (to - from) * i / 10);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    NaAppSession::settle(200);

    ASSERT_EQ(doc.m_history.size(), steps + 1) << "one stroke, one step";
    std::wstring name;
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"テクスチャの変更");
    // The stroke runs along v = 0.5 of the texture (y = 20 of 0..40) from u ≈ 0.125 to 0.875.
    const NaBmp& image = *texture->image();
    auto dark = [&image](double u, double v) {
        uint8_t r, g, b;
        image.getPixel(r, g, b, uint32_t(u * image.width), uint32_t(v * image.height));
        return r < 128;
    };
    EXPECT_TRUE(dark(0.5, 0.5));
    EXPECT_TRUE(dark(0.3, 0.5));
    EXPECT_TRUE(dark(0.7, 0.5));
    EXPECT_FALSE(dark(0.5, 0.9)) << "away from the stroke the texture is untouched";
    const QImage viewAfter = NaAppSession::grab(view);
    NaAppSession::saveArtifact(viewAfter, "paint_stroke_view.png");
    NaAppSession::saveArtifact(NaAppSession::grab(s.frame()), "paint_stroke_window.png");
    EXPECT_GT(differingPixels(viewBefore, viewAfter), 50) << "the view shows the stroke";

    ASSERT_TRUE(s.clickMenu({"編集", "元に戻す「テクスチャの変更」"}));
    NaAppSession::settle();
    EXPECT_EQ(bytesOf(*texture->image()), before) << "one undo restores the texture exactly";
}

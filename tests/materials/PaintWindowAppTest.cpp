#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "document/NaAddCommand.h"
#include "document/NaCommandBase.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/NaHField.h"
#include "figures/basic/NaHFieldTexMapping.h"
#include "figures/mesh/MeshTestUtil.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/nurbs/NurbsFigureFixtures.h"
#include "foundation/NaBmp.h"
#include "foundation/NaImageFile.h"
#include "PaintTestSupport.h"
#include "foundation/NaOpenGLTexture.h"
#include "materials/paint/Na3DPaintConsoleDlg.h"
#include "materials/paint/Na3DPaintPaletteDlg.h"
#include "materials/texture/NaSetTextureIndicatorDObject.h"
#include "materials/texture/NaTextureListOperations.h"
#include "materials/ui/Na3DPaintBitmapPaintFrame.h"
#include "materials/ui/Na3DPaintTextureTableDlg.h"
#include "materials/ui/NaSelectTextureDlg.h"
#include "materials/ui/NaSetTextureDlg.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"

using namespace mesh_test;
using namespace paint_test;

namespace {


int darkPixels(const NaBmp& image) {
    int n = 0;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            uint8_t r, g, b;
            image.getPixel(r, g, b, x, y);
            n += r < 128;
        }
    return n;
}

bool darkAt(const NaBmp& image, double u, double v) {
    uint8_t r, g, b;
    image.getPixel(r, g, b, uint32_t(u * image.width), uint32_t(v * image.height));
    return r < 128;
}

// The document holds a white 64 x 64 texture laid on a 40 x 40 grid mesh in the plane z = 0
// (u = x / 40, v = y / 40); the main view looks down on it with textures shown.
struct PaintScene {
    CTalvixDoc& doc;
    Na3DViewManager* manager;
    NaOpenGLTexture* texture = nullptr;
    Na3DViewTPolyMesh* mesh = nullptr;
    Na3DView* view = nullptr;

    PaintScene(NaAppSession& s, bool withMesh = true) : doc(s.document()), manager(s.manager()) {
        EXPECT_GE(naCreateTexture(doc, {L"白", 64, 64, 0xFFFFFF}), 0);
        texture = doc.m_textures[0];
        if (withMesh) {
            mesh = meshOf(gridTris(4, 4, 10, 0), doc.m_materials[0]).release();
            auto* list = new Na3DViewTPolyMesh::TexList;
            for (int t = 0; t < mesh->getTriangleCount(); ++t) {
                Na3DTriangle tri;
                mesh->getSolid()->getTriangle(tri, t);
                auto* r = new NaTriangleTexCoords();
                const Na3DPoint c[3] = {tri.getPoint0(), tri.getPoint1(), tri.getPoint2()};
                for (int k = 0; k < 3; ++k) r->u[k] = float(c[k].x / 40), r->v[k] = float(c[k].y / 40);
                r->texture = texture;
                list->push_back(r);
            }
            mesh->setTexCoords(list, 0);
            add(mesh);
        }
        view = manager->getMainView();
        view->setTopView();
        manager->setDrawBackFaces(true);
        if (!view->showTextures) {
            EXPECT_TRUE(s.clickMenu({"表示", "テクスチャ"}));
        }
    }
    void add(Na3DViewFigureBase* f) {
        doc.m_figures.push_back(f);
        auto* command = new NaAddCommand(&doc);
        command->addFigure(int(doc.m_figures.size()) - 1);
        doc.AddCommand(command);
        f->setSelected(true);
    }
    void look(double maxX, double maxY, double minX, double minY) {
        const double mx[3] = {maxX, maxY, 5}, mn[3] = {minX, minY, -5};
        manager->setViewBox(mx, mn);
        doc.m_sceneChanged = true;
        manager->redrawViews(0);
        NaAppSession::settle(200);
    }
};

}  // namespace

// The 2D paint window of the 3D paint tool: a pen stroke dragged across it changes the texture
// and what the 3D view shows, as one step; the image saves to a file that reads back the same,
// loads back after an undo, and each change undoes byte for byte. A click paints one dab with
// either button.
TEST(PaintWindowApp, StrokeSaveLoadAndUndoInThePaintWindow) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    PaintScene scene(s);
    scene.look(45, 45, -5, -5);
    NaOpenGLTexture* texture = scene.texture;
    CTalvixDoc& doc = scene.doc;

    ASSERT_TRUE(s.clickMenu({"図形編集", "三次元ペイント..."}));
    auto* console = visibleTopLevel<Na3DPaintConsoleDlg>();
    ASSERT_NE(console, nullptr);
    QTest::mouseClick(console->paintFrameBox(), Qt::LeftButton);
    auto* frame = visibleTopLevel<Na3DPaintBitmapPaintFrame>();
    ASSERT_NE(frame, nullptr) << "ペイント画面表示 shows the paint window";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    EXPECT_EQ(frame->texture(), texture);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("白"));
    frame->resize(300, 300);
    NaAppSession::settle();
    // "自動": the whole image fits with a pixel to spare, centred.
    ASSERT_TRUE(frame->autoZoom());
    const QSize client = frame->canvas()->size();
    EXPECT_LE(64 * frame->zoom(), client.width() - 1 + 1e-9);
    EXPECT_LE(64 * frame->zoom(), client.height() - 1 + 1e-9);
    EXPECT_NEAR(frame->offsetX(), (client.width() - 64 * frame->zoom()) / 2, 1.0);

    const std::vector<uint8_t> white = bytesOf(*texture->image());
    const QImage viewBefore = NaAppSession::grab(scene.view);
    const size_t steps = doc.m_history.size();
    const double half = frame->zoom() / 2;
    auto centreOf = [&](int column, int row) {
        return frame->clientOf(column, row) + QPoint(int(half), int(half));
    };
    // Screen row 16 of 64 is image row 47: v = 0.74.
    NaAppSession::drag(frame->canvas(), Qt::LeftButton, centreOf(8, 16), centreOf(56, 16), 8);
    ASSERT_EQ(doc.m_history.size(), steps + 1) << "one stroke, one step";
    std::wstring name;
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"テクスチャの変更");
    const NaBmp& image = *texture->image();
    for (double u : {0.2, 0.5, 0.8}) EXPECT_TRUE(darkAt(image, u, 47.5 / 64)) << "u " << u;
    EXPECT_FALSE(darkAt(image, 0.5, 0.2)) << "away from the stroke the texture is untouched";
    const QImage viewAfter = NaAppSession::grab(scene.view);
    NaAppSession::saveArtifact(NaAppSession::grab(frame), "paint_window.png");
    NaAppSession::saveArtifact(viewAfter, "paint_window_view.png");
    EXPECT_GT(differingPixels(viewBefore, viewAfter), 50) << "the 3D view shows the stroke";
    // The view samples the stroke where the mesh carries v = 0.74: y = 29.6 of 0..40.
    const QImage shown = viewAfter.copy();
    const QPoint p = onScreen(scene.view, Na3DPoint(20, 47.5 / 64 * 40, 0));
    EXPECT_LT(qRed(shown.pixel(p)), 128) << "the stroke at its place in the view";

    // Saved through the window's menu and read back.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("painted.bmp"));
    NaAppSession::onNextDialog([&](QDialog* d) { NaAppSession::acceptFileDialog(d, path); });
    ASSERT_TRUE(NaAppSession::clickWindowMenu(frame, "ファイル", "画像ファイルの書き出し..."));
    // A name of a format the writer does not know is refused with its message.
    const QString odd = dir.filePath(QStringLiteral("painted.xyz"));
    NaAppSession::onNextDialog([&](QDialog* d) { NaAppSession::acceptFileDialog(d, odd); });
    ASSERT_TRUE(NaAppSession::clickWindowMenu(frame, "ファイル", "画像ファイルの書き出し..."));
    EXPECT_TRUE(s.messages.contains(QStringLiteral("この形式では書き出せません。"))) << "messages "
        << s.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFileInfo::exists(odd));
    EXPECT_TRUE(frame->isVisible());
    NaBmp read;
    readImageFile(read, path.toStdWString());
    const std::vector<uint8_t> painted = bytesOf(image);
    EXPECT_EQ(bytesOf(read), painted) << "the file holds the painted image";

    // Undo of the stroke, then the file loaded into the window as one more step.
    const QPoint onStroke = centreOf(32, 16);
    EXPECT_LT(qRed(frame->canvas()->grab().toImage().pixel(onStroke)), 128);
    ASSERT_TRUE(s.clickMenu({"編集", "元に戻す「テクスチャの変更」"}));
    EXPECT_EQ(bytesOf(*texture->image()), white) << "the stroke undoes byte for byte";
    EXPECT_EQ(qRed(frame->canvas()->grab().toImage().pixel(onStroke)), 255)
        << "the paint window shows the restored pixels";
    NaAppSession::onNextDialog([&](QDialog* d) { NaAppSession::acceptFileDialog(d, path); });
    ASSERT_TRUE(NaAppSession::clickWindowMenu(frame, "ファイル", "画像ファイルの読み込み..."));
    EXPECT_EQ(bytesOf(*texture->image()), painted) << "the loaded image";
    EXPECT_EQ(texture->m_name, L"白") << "the texture keeps its name";
    ASSERT_TRUE(s.clickMenu({"編集", "元に戻す「テクスチャの変更」"}));
    EXPECT_EQ(bytesOf(*texture->image()), white);

    // A click paints one dab (width 10: the 69 pixels strictly inside radius 5) with either
    // button.
    console->widthBox()->setValue(10);
    console->palette()->setColor(0xFF0000, 0);  // blue on the right button
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
        const int before = doc.GetHistoryPosition();
        const QPoint at = centreOf(b == Qt::LeftButton ? 20 : 44, 40);
        QTest::mousePress(frame->canvas(), b, {}, at);
        QTest::mouseRelease(frame->canvas(), b, {}, at);
        NaAppSession::settle();
        EXPECT_EQ(doc.GetHistoryPosition(), before + 1);
        EXPECT_EQ(darkPixels(*texture->image()), 69) << "button " << int(b);
        ASSERT_TRUE(s.clickMenu({"編集", "元に戻す「テクスチャの変更」"}));
        EXPECT_EQ(bytesOf(*texture->image()), white);
    }

    // The texture table's rows are the document's textures; choosing one shows it.
    ASSERT_GE(naCreateTexture(doc, {L"青", 8, 8, 0xFF0000}), 0);
    ASSERT_TRUE(s.clickMenu({"図形編集", "三次元ペイント..."})) << "ends the tool";
    ASSERT_TRUE(s.clickMenu({"図形編集", "三次元ペイント..."})) << "and starts it again";
    console = visibleTopLevel<Na3DPaintConsoleDlg>();
    ASSERT_NE(console, nullptr);
    frame = visibleTopLevel<Na3DPaintBitmapPaintFrame>();
    ASSERT_NE(frame, nullptr) << "the paint window's check is kept for the next start";
    QTest::mouseClick(console->textureTableBox(), Qt::LeftButton);
    auto* table = visibleTopLevel<Na3DPaintTextureTableDlg>();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->list()->count(), 2);
    EXPECT_EQ(table->list()->item(1)->text(), QStringLiteral("青"));
    QListWidgetItem* blue = table->list()->item(1);
    QTest::mouseClick(table->list()->viewport(), Qt::LeftButton, {},
                      table->list()->visualItemRect(blue).center());
    EXPECT_EQ(frame->texture(), doc.m_textures[1]);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("青"));
    // "200%" leaves "自動" and starts at the image's corner.
    ASSERT_TRUE(NaAppSession::clickWindowMenu(frame, "表示", "200%"));
    EXPECT_FALSE(frame->autoZoom());
    EXPECT_DOUBLE_EQ(frame->zoom(), 2.0);
    EXPECT_EQ(frame->scrollX(), 0);
    ASSERT_TRUE(s.clickMenu({"図形編集", "三次元ペイント..."}));
}

// 3D paint on a NURBS surface and on a height field: a stroke dragged across each in the view
// changes its texture along the stroke; each undoes byte for byte.
TEST(PaintWindowApp, PaintOnNurbsSurfaceAndHeightField) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    PaintScene scene(s, false);
    CTalvixDoc& doc = scene.doc;
    NaOpenGLTexture* texture = scene.texture;
    ASSERT_GE(naCreateTexture(doc, {L"白2", 64, 64, 0xFFFFFF}), 0);
    NaOpenGLTexture* fieldTexture = doc.m_textures[1];

    // A flat surface over [0, 30]^2 (parameters linear in x and y) ...
    auto* surface = new Na3DViewNurbsSurface(
        nurbsfig::gridSurface(nurbsfig::clamped(4, 3), nurbsfig::clamped(4, 3), 3, 3, 0, 0, true),
        doc.m_materials[0]);
    Na3DTMatrix scale;
    setScaleMatrix(scale, 10, 10, 1);
    surface->transform(scale);
    surface->updateDisplayData();
    surface->setTexture(new NaSurfaceTexMapping{0, 0, 1, 1, texture}, 0);
    scene.add(surface);
    // ... and a flat height field over [40, 70] x [0, 30].
    auto* field = new Na3DViewHField;
    auto* h = new NaHField;
    h->setHeights(naNewHeights(31, 31), 31, 31);
    h->setPosition(Na3DPoint(40, 0, 0));
    field->setGeometry(h);
    field->setMaterial(doc.m_materials[0]);
    field->setTexture(new NaHFieldTexMapping{0, 0, 1, 1, fieldTexture}, 0);
    scene.add(field);
    scene.look(75, 35, -5, -5);

    ASSERT_TRUE(s.clickMenu({"図形編集", "三次元ペイント..."}));
    auto* console = visibleTopLevel<Na3DPaintConsoleDlg>();
    ASSERT_NE(console, nullptr) << "NURBS and height fields paint";
    // ">>" shows the texture and the pixel under the mouse.
    ASSERT_TRUE(NaAppSession::clickButton(console, ">>"));
    EXPECT_TRUE(console->expanded);
    QTest::mouseMove(scene.view, onScreen(scene.view, Na3DPoint(40 + 15.2, 7.7, 0)));
    NaAppSession::settle();
    EXPECT_EQ(console->textureNameText, QStringLiteral("白2"));
    EXPECT_EQ(console->pixelText, QStringLiteral("(32,16)"));
    ASSERT_TRUE(NaAppSession::clickButton(console, ">>"));
    struct Case {
        const char* what;
        NaOpenGLTexture* texture;
        double x0;  // world x of u = 0
    };
    for (const Case& c : {Case{"surface", texture, 0}, Case{"height field", fieldTexture, 40}}) {
        const std::vector<uint8_t> before = bytesOf(*c.texture->image());
        const QImage viewBefore = NaAppSession::grab(scene.view);
        const int steps = doc.GetHistoryPosition();
        // Along v = 0.5 from u = 0.2 to u = 0.8.
        const QPoint from = onScreen(scene.view, Na3DPoint(c.x0 + 6, 15, 0));
        const QPoint to = onScreen(scene.view, Na3DPoint(c.x0 + 24, 15, 0));
        QTest::mousePress(scene.view, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 10; ++i) QTest::mouseMove(scene.view, from + (to - from) * i / 10);
        QTest::mouseRelease(scene.view, Qt::LeftButton, {}, to);
        NaAppSession::settle(200);
        ASSERT_EQ(doc.GetHistoryPosition(), steps + 1) << c.what;
        const NaBmp& image = *c.texture->image();
        for (double u : {0.25, 0.5, 0.75}) EXPECT_TRUE(darkAt(image, u, 0.5)) << c.what << " " << u;
        EXPECT_FALSE(darkAt(image, 0.5, 0.9)) << c.what;
        const QImage viewAfter = NaAppSession::grab(scene.view);
        EXPECT_GT(differingPixels(viewBefore, viewAfter), 50) << c.what << " shows the stroke";
        NaAppSession::saveArtifact(viewAfter, QStringLiteral("paint_%1.png")
                                                  .arg(c.texture == texture ? "nurbs" : "hfield"));
        ASSERT_TRUE(s.clickMenu({"編集", "元に戻す「テクスチャの変更」"})) << c.what;
        EXPECT_EQ(bytesOf(*c.texture->image()), before) << c.what << " undoes byte for byte";
    }
    ASSERT_TRUE(s.clickMenu({"図形編集", "三次元ペイント..."}));
}

// While the placement tool runs, every view shows the placement's outline in white over the
// textured figure: the rectangle of a parallel projection with its centre cross; it goes with
// the tool.
TEST(PaintWindowApp, PlacementIndicatorIsDrawnWhileTheToolRuns) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    PaintScene scene(s, false);
    CTalvixDoc& doc = scene.doc;
    ASSERT_GE(naCreateTexture(doc, {L"灰", 32, 32, 0x404040}), 0);
    Na3DViewTPolyMesh* mesh = meshOf(gridTris(3, 3, 11, 0), doc.m_materials[0]).release();
    scene.add(mesh);
    scene.look(38, 38, -5, -5);

    ASSERT_TRUE(s.clickMenu({"図形編集", "テクスチャの設定..."}));
    auto* placement = visibleTopLevel<NaSetTextureDlg>();
    ASSERT_NE(placement, nullptr);
    ASSERT_TRUE(chooseTexture(placement, 1));
    ASSERT_TRUE(NaAppSession::clickButton(placement, "適用"));
    doc.m_sceneChanged = true;
    scene.manager->redrawViews(0);
    NaAppSession::settle(200);
    const QImage during = NaAppSession::grab(scene.view);
    NaAppSession::saveArtifact(during, "placement_indicator.png");
    NaAppSession::saveArtifact(NaAppSession::grab(s.frame()), "placement_indicator_window.png");
    auto whiteNear = [](const QImage& image, const QPoint& p) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QRgb c = image.pixel(p + QPoint(dx, dy));
                if (qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240) return true;
            }
        return false;
    };
    // The cross through the centre (16.5, 16.5), sampled away from the mesh's own edges and
    // the drawing plane's grid lines (the rectangle's sides run along the mesh's border, which
    // draws its outline there too).
    const Na3DPoint marks[] = {{16.5, 12, 0}, {16.5, 23, 0}, {8, 16.5, 0}, {23, 16.5, 0}};
    for (const Na3DPoint& m : marks)
        EXPECT_TRUE(whiteNear(during, onScreen(scene.view, m))) << m.x << ", " << m.y;
    // Inside a quarter of the mesh the texture's grey shows, not the outline.
    EXPECT_FALSE(whiteNear(during, onScreen(scene.view, Na3DPoint(6, 24, 0))));

    ASSERT_TRUE(NaAppSession::clickButton(placement, "ｷｬﾝｾﾙ"));
    doc.m_sceneChanged = true;
    scene.manager->redrawViews(0);
    NaAppSession::settle(200);
    const QImage after = NaAppSession::grab(scene.view);
    NaAppSession::saveArtifact(after, "placement_indicator_gone.png");
    // Without the outline the cross's place looks as the rest of the untextured mesh.
    const QRgb onCross = after.pixel(onScreen(scene.view, Na3DPoint(16.5, 12, 0)));
    const QRgb inside = after.pixel(onScreen(scene.view, Na3DPoint(6, 24, 0)));
    EXPECT_NEAR(qRed(onCross), qRed(inside), 8) << "the outline goes with the tool";
    EXPECT_NEAR(qGreen(onCross), qGreen(inside), 8);
}

// Meshes in the running application: drawn in the views (screenshots in build/artifacts), picked
// under the mouse, edited through "属性..." and partly deleted through the edit menu, each as
// one step of the history.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <cmath>

#include "MeshTestUtil.h"
#include "document/NaAddCommand.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/ui/NaTPolyMeshPropertyDlg.h"
#include "foundation/NaBmp.h"
#include "foundation/NaIntersection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaOpenGLTexture.h"
#include "view/Na3DView.h"
#include "support/NaSessionSteps.h"

using namespace mesh_test;

namespace {

// Appends the mesh to the document as the add commands do, one undoable step.
Na3DViewTPolyMesh* addMesh(CTalvixDoc& doc, std::unique_ptr<Na3DViewTPolyMesh> mesh) {
    // The document takes over the mesh here; the returned pointer is only for looking at it and
    // must not be deleted.
    return NaSessionSteps::addAsStep(doc, mesh.release());
}

// Builds a closed sphere from lat bands between the poles on the z axis and lon sectors around it.
// Each cell gives two triangles except in the bands at the poles, where it gives one, so there are
// 2 * lon * (lat - 1): 168 for 8 by 12 and 720 for 16 by 24.
Tris sphereTris(const Na3DPoint& c, double r, int lat, int lon) {
    auto at = [&](int i, int j) {
        // Taking j modulo lon makes the last sector end on exactly the coordinates of the first.
        // The sine of 2 * pi is not exactly 0 in floating point, so the seam would otherwise have
        // nearly equal points instead of shared ones.
        const double th = M_PI * i / lat, ph = 2 * M_PI * (j % lon) / lon;
        return Na3DPoint(c.x + r * std::sin(th) * std::cos(ph),
                         c.y + r * std::sin(th) * std::sin(ph), c.z + r * std::cos(th));
    };
    Tris out;
    for (int i = 0; i < lat; ++i)
        for (int j = 0; j < lon; ++j) {
            // In the first band the upper two corners are both the pole, and this triangle would
            // have no area. The next line leaves out its counterpart at the other pole for the
            // same reason.
            if (i != 0) out.emplace_back(at(i, j), at(i + 1, j), at(i, j + 1));
            if (i != lat - 1) out.emplace_back(at(i, j + 1), at(i + 1, j), at(i + 1, j + 1));
        }
    return out;
}

// Where a world point lands in the main view's grabbed image.
QPoint onScreen(Na3DView* view, const Na3DPoint& p) {
    double x, y;
    view->frame->worldToScreen(x, y, p);
    // The projection answers in client units, while the image is measured in the widget's own. If
    // the widget is 500 wide and the client width is 1000, a projected x of 300 lands on image
    // column 150.
    const double scale = view->width() / static_cast<double>(view->clientWidth());
    return QPoint(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

}  // namespace

TEST(MeshSession, MeshesShowFlatSmoothTexturedAndPartSelected) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();

    // The squares alternate between yellow (255, 200, 40) and dark grey (40, 40, 40). The yellow
    // occurs nowhere else in the scene, so finding it on screen proves that the texture was drawn.
    NaBmp image(8, 8);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            image.setPixel((x + y) % 2 ? 255 : 40, (x + y) % 2 ? 200 : 40, 40, x, y);
    NaOpenGLTexture checker(image);
    checker.m_name = L"checker";

    Na3DViewMaterial* grey = doc.GetMaterialByColor(0x00B0B0B0, true, false);
    auto flat = meshOf(sphereTris({-60, 0, 0}, 25, 8, 12), grey);
    auto smooth = meshOf(sphereTris({0, 0, 0}, 25, 16, 24), grey);
    smooth->setSmoothDrawing(true);
    auto* list = new Na3DViewTPolyMesh::TexList;
    // One record is needed for each triangle, so the list is filled first; the loop below then
    // computes the coordinates from the corner positions.
    for (int i = 0; i < smooth->getTriangleCount(); ++i) list->push_back(record(&checker, 0));
    for (int i = 0; i < smooth->getTriangleCount(); ++i) {
        Na3DTriangle t;
        smooth->getSolid()->getTriangle(t, i);
        // These pointers refer to the corners of t, which is declared inside the loop, so they
        // hold for this triangle only.
        const Na3DPoint* p[3] = {&t.getPoint0(), &t.getPoint1(), &t.getPoint2()};
        for (int k = 0; k < 3; ++k) {
            (*list)[i]->u[k] = static_cast<float>(p[k]->x / 25);
            (*list)[i]->v[k] = static_cast<float>(p[k]->z / 25);
        }
    }
    smooth->setTexCoords(list, 0);
    auto parts = meshOf(gridTris(6, 6, 8, 0), grey);
    parts->getSolid()->transform([] {
        Na3DTMatrix m;
        setTranslateMatrix(m, 40, -24, 0);
        return m;
    }());
    // The solid was moved directly, without the figure taking part, so whatever the figure had
    // derived from the old positions has to be discarded.
    parts->invalidateDerivedData();
    for (int i : {0, 1, 14, 15, 20, 21, 30}) parts->selectPart(i, true);
    // The order of adding matters: the smooth sphere becomes figure 1, which the last check of
    // this test relies on.
    addMesh(doc, std::move(flat));
    addMesh(doc, std::move(smooth));
    Na3DViewTPolyMesh* partMesh = addMesh(doc, std::move(parts));

    // Textures on and the faces shown filled (the settings of an earlier session may say
    // otherwise), then a view from above.
    Na3DView* view = manager->getMainView();
    ASSERT_NE(view, nullptr);
    // The menu entry is a toggle, so it is clicked only when textures are off; an unconditional
    // click could turn them off. The wire frame setting below is handled in the same way.
    if (!view->showTextures) {
        ASSERT_TRUE(session.clickMenu({QStringLiteral("表示"), QStringLiteral("テクスチャ")}));
    }
    if (manager->isWireFrame()) {
        ASSERT_TRUE(session.clickMenu(
            {QStringLiteral("表示"), QStringLiteral("面のワイヤーフレーム表示")}));
    }
    ASSERT_TRUE(view->showTextures);
    view->setViewAnglesNow(0, -90, -90);
    doc.m_sceneChanged = true;
    doc.RedrawViews();

    QImage shot;
    QColor background;
    // Samples an 11 by 11 grid of pixels, 3 apart, around the projected point and counts the
    // yellowish ones. The checker's yellow passes with 255 > 100 and 200 > 80, while grey has
    // equal channels and fails whatever its brightness.
    auto yellowAround = [&](const Na3DPoint& p) {
        const QPoint c = onScreen(view, p);
        int yellow = 0;
        for (int dy = -15; dy <= 15; dy += 3)
            for (int dx = -15; dx <= 15; dx += 3) {
                const QColor q = shot.pixelColor(c.x() + dx, c.y() + dy);
                yellow += q.red() > q.blue() + 60 && q.green() > q.blue() + 40;
            }
        return yellow;
    };
    // Compares one pixel with the background by the sum of the three channel differences. A point
    // that projects outside the image counts as not drawn.
    auto differs = [&](const Na3DPoint& p) {
        const QPoint at = onScreen(view, p);
        if (!shot.rect().contains(at)) return false;
        const QColor c = shot.pixelColor(at);
        return std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                   std::abs(c.blue() - background.blue()) >
               30;
    };
    // A loaded machine may take a while to draw: the check waits for the textured sphere.
    const bool shown = QTest::qWaitFor(
        [&] {
            // The lambdas hold shot and background by reference, so each round judges the newest
            // image. Pixel (2, 2) stands for the background and must therefore stay clear of the
            // meshes.
            shot = NaAppSession::grab(view);
            background = shot.pixelColor(2, 2);
            return yellowAround({0, 0, 0}) > 5;
        },
        10000);
    NaAppSession::saveArtifact(shot, QStringLiteral("mesh_views.png"));
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("mesh_window.png"));
    EXPECT_TRUE(shown) << "the checker's yellow shows on the textured sphere";
    EXPECT_EQ(yellowAround({-60, 0, 0}), 0) << "not on the flat grey one";
    EXPECT_TRUE(differs({-60, 0, 0})) << "the flat sphere";
    EXPECT_TRUE(differs({0, 0, 0})) << "the smooth textured sphere";
    // The grid was moved by (40, -24), so this point lies 12 and 4 units in from its corner.
    EXPECT_TRUE(differs({52, -20, 0})) << "the grid";
    EXPECT_TRUE(partMesh->hasPartSelection());
    EXPECT_EQ(static_cast<Na3DViewTPolyMesh*>(doc.m_figures[1])->getDisplayedTexture(0), &checker);
}

TEST(MeshSession, PropertiesAndPartialDeleteAreOneStepEach) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewMaterial* m = doc.GetMaterialByColor(0x00B0B0B0, true, false);
    Na3DViewTPolyMesh* f = addMesh(doc, meshOf(cubeTris(-10, -10, -10, 20), m));
    doc.RedrawViews();
    NaAppSession::settle();
    // Taken after the mesh was added, so that the steps counted below are the edits alone.
    const int start = doc.GetHistoryPosition();

    // The 3D point under the mouse.
    Na3DView* view = session.manager()->getMainView();
    if (session.manager()->isWireFrame()) {
        ASSERT_TRUE(session.clickMenu(
            {QStringLiteral("表示"), QStringLiteral("面のワイヤーフレーム表示")}));
    }
    view->setViewAnglesNow(0, 0, 0);
    doc.RedrawViews();
    double sx, sy;
    // The cube spans -10 to 10 on each axis, so its centre is the origin and the pick there has to
    // meet a face.
    view->frame->worldToScreen(sx, sy, Na3DPoint(0, 0, 0));
    Na3DPoint point, normal;
    int figure = -1, element = -1;
    // Once the view has drawn the cube, the point under its centre is on the face nearest the
    // eye: in the triangle the pick names, on the ray, facing the viewer.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The pick can fail until the view has drawn the cube, so it is repeated for up to ten
            // seconds instead of being tried once.
            return view->Get3DPointByMouse(point, normal, figure, element,
                                           static_cast<unsigned>(sx), static_cast<unsigned>(sy));
        },
        10000));
    EXPECT_EQ(figure, 0);
    ASSERT_GE(element, 0);
    ASSERT_LT(element, 12);
    Na3DTriangle picked;
    f->getSolid()->getTriangle(picked, element);
    EXPECT_TRUE(isPointInTriangle(point, picked)) << element;
    Na3DSegment ray;
    view->frame->screenToRay(ray, sx, sy);
    // The ray runs away from the eye, so a normal facing the viewer gives a negative product.
    EXPECT_LT(dotProduct(normal, ray.getVector()), 0) << "the normal faces the viewer";
    double distance = 0;
    ASSERT_TRUE(getDistanceToLine(distance, point, ray));
    // The pick was given whole pixels while the ray uses the exact fractions, so the point lies
    // close to the ray but not on it.
    EXPECT_LT(distance, 0.5);

    // "属性..." with the figure selected: smooth drawing and the "表面と辺" method.
    f->setSelected(true);
    NaAppSession::onNextDialog([](QDialog* d) {
        auto* dlg = qobject_cast<NaTPolyMeshPropertyDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        // The edge is 20, and 20 * 20 * 20 makes the 8000 expected in the text.
        EXPECT_TRUE(dlg->statisticsEdit()->toPlainText().contains(QStringLiteral("体積：8000")));
        QTest::mouseClick(dlg->smoothBox(), Qt::LeftButton, {},
                          QPoint(8, dlg->smoothBox()->height() / 2));
        dlg->methodBox()->setCurrentIndex(3);
        emit dlg->methodBox()->activated(3);
        EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("属性...")}));
    EXPECT_TRUE(f->isSmoothDrawing());
    EXPECT_EQ(f->m_drawingMethod, 3);
    // Two settings were changed in the dialog, yet the history grows by one step, so a single undo
    // takes back both.
    EXPECT_EQ(doc.GetHistoryPosition(), start + 1);

    // A triangle of the top face part-selected with the part-selection tool, then deleted
    // through the edit menu.
    f->setSelected(false);
    view->setTopView();
    // A margin of 2 around the cube, so that the whole top face lies inside the view.
    const double mx[3] = {12, 12, 12}, mn[3] = {-12, -12, -12};
    session.manager()->setViewBox(mx, mn);
    doc.m_sceneChanged = true;
    session.manager()->redrawViews(0);
    NaAppSession::settle(200);
    Na3DTriangle top;
    f->getSolid()->getTriangle(top, 2);  // the top face is triangles 2 and 3
    // The centroid lies well inside the triangle, away from the diagonal shared with triangle 3,
    // so rounding to whole pixels cannot move the click onto the neighbour.
    const Na3DPoint centroid = (top.getPoint0() + top.getPoint1() + top.getPoint2()) * (1.0 / 3);
    ASSERT_TRUE(session.clickMenu({QStringLiteral("編集"), QStringLiteral("部分選択...")}));
    double cx, cy;
    view->frame->worldToScreen(cx, cy, centroid);
    const QPoint at(static_cast<int>(cx), static_cast<int>(cy));
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at);
    NaAppSession::settle();
    ASSERT_TRUE(f->isPartSelected(2));
    EXPECT_FALSE(f->isPartSelected(3));
    // Read again here because selecting parts adds history steps of its own.
    const int beforeDelete = doc.GetHistoryPosition();
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("編集"), QStringLiteral("選択された図形の削除")}));
    // Only the selected triangle goes, 12 - 1 = 11; the figure itself stays in the document.
    EXPECT_EQ(f->getTriangleCount(), 11);
    EXPECT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(doc.GetHistoryPosition(), beforeDelete + 1);
    EXPECT_EQ(f->getSolid()->checkConsistency(), "");

    // Undone step by step from the edit menu.
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("編集"), QStringLiteral("元に戻す「図形の削除」")}));
    EXPECT_EQ(f->getTriangleCount(), 12);
    // Undoing the delete brings back the triangle together with its part bit, under the same
    // index.
    EXPECT_TRUE(f->isPartSelected(2));
    // The part selection's own steps lie between; the attribute change before them.
    while (doc.GetHistoryPosition() > start + 1) doc.OnUndo();
    // The loop above stops just after the attribute change, so that is the next step to undo. The
    // menu text names this step, and finding the entry confirms it.
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("編集"), QStringLiteral("元に戻す「図形の属性変更」")}));
    EXPECT_FALSE(f->isSmoothDrawing());
    EXPECT_EQ(f->m_drawingMethod, 0);
}

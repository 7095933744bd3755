// The metaball family in the running application: the surface in the four views, the metaball
// menu, the attribute dialog, and the point under the mouse on the surface.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <cmath>

#include "figures/NaAppSession.h"
#include "figures/metaball/MetaballFixtures.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"

using namespace metaball_test;

namespace {
int differingPixels(const QImage& image, QRgb background) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) ++n;
    return n;
}

void typeInto(QDialog* dlg, const QString& name, const QString& text) {
    auto* edit = dlg->findChild<QLineEdit*>(name);
    ASSERT_NE(edit, nullptr) << name.toStdString();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}
}  // namespace

TEST(MetaballSession, EightShapesBlendInTheViewsAndTheMenusDriveThem) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    doc.SetImplicitVoxelSize(1.0f);
    // Faces shaded (an earlier session may have left the views in wireframe).
    if (manager->isWireFrame()) {
        ASSERT_TRUE(session.clickMenu(
            {QStringLiteral("表示"), QStringLiteral("面のワイヤーフレーム表示")}));
    }

    // One metaball of each shape in a ring, neighbours touching so that they blend, each in a
    // colour of its own.
    Na3DViewMetaBall* b = add(doc, ball(Na3DPoint(-22, 2, 0), 7));
    add(doc, ellipsoid(Na3DPoint(-12, 12, 0), 7, 4, 5, 4));
    add(doc, box(Na3DPoint(0, 18, 0), 12, 8, 8, 2, 20));
    add(doc, pyramid(Na3DPoint(13, 13, 0), 12, 12, 12, 1.5));
    add(doc, cone(Na3DPoint(22, 0, 0), 6, 14, 1.5));
    add(doc, cylinder(Na3DPoint(13, -13, 0), 5, 12, 1.5));
    add(doc, torus(Na3DPoint(0, -18, 0), 9, 4));
    add(doc, line(Na3DPoint(-20, -8, 0), Na3DPoint(-8, -14, 0), 4, 2));
    const uint32_t colours[8] = {0x003030E0, 0x0030C030, 0x00E03030, 0x0030C0E0,
                                 0x00E030E0, 0x00E0E030, 0x003090F0, 0x00B0B0B0};
    for (size_t i = 0; i < doc.m_figures.size(); ++i) {
        doc.m_figures[i]->setMaterial(doc.GetMaterialByColor(colours[i], true, false));
        doc.m_figures[i]->setSelected(false);
    }
    const double viewMax[3] = {32, 28, 12}, viewMin[3] = {-32, -28, -12};
    manager->setViewBox(viewMax, viewMin);
    doc.RedrawViews();
    NaAppSession::settle(300);

    // The blended surface: between two neighbours it reaches where neither reaches alone.
    auto* m = polygoniser(doc);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->factorCount(), 8);
    EXPECT_GT(doc.GetImplicitPolygonCount(), 2000);
    auto* f0 = static_cast<Na3DViewMetaFigure*>(doc.m_figures[0])->factor();
    auto* f1 = static_cast<Na3DViewMetaFigure*>(doc.m_figures[1])->factor();
    bool blendedOnly = false;
    for (double t = 0; t <= 1; t += 0.01) {
        const Na3DPoint p = Na3DPoint(-22, 2, 0) * (1 - t) + Na3DPoint(-12, 12, 0) * t;
        if (m->evaluateAt(float(p.x), float(p.y), float(p.z)) > 0 &&
            f0->evaluate(p.x, p.y, p.z) < 0.5 && f1->evaluate(p.x, p.y, p.z) < 0.5)
            blendedOnly = true;
    }
    EXPECT_TRUE(blendedOnly);

    QImage shot = NaAppSession::grab(session.frame()->centralWidget());
    NaAppSession::saveArtifact(shot, QStringLiteral("metaball_shapes.png"));
    Na3DView* view = manager->getMainView();
    const QImage main = NaAppSession::grab(view);
    const QRgb background = main.pixel(2, 2);
    EXPECT_GT(differingPixels(main, background), main.width() * main.height() / 20);

    // The metaball shape display switched off and on from the view menu: the ball's inside
    // shows its surface colour only while the shape is shown.
    auto ballPixel = [&] {
        const QImage image = NaAppSession::grab(view);
        double x, y;
        view->frame->worldToScreen(x, y, Na3DPoint(-22, 2, 0));
        return QColor(image.pixel(static_cast<int>(x), static_cast<int>(y)));
    };
    const QColor shown = ballPixel();
    EXPECT_GT(shown.red(), shown.blue() + 40);
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("表示"), QStringLiteral("メタボール形状の表示")}));
    const QColor hidden = ballPixel();
    EXPECT_LT(hidden.red(), hidden.blue() + 40);
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("表示"), QStringLiteral("メタボール形状の表示")}));

    // Smooth and glossy display from the menu.
    const bool smooth = doc.m_smoothMetaballs;
    ASSERT_TRUE(session.clickMenu({QStringLiteral("メタボール"), QStringLiteral("滑らかに表示")}));
    EXPECT_NE(doc.m_smoothMetaballs, smooth);
    EXPECT_EQ(m->m_smooth, doc.m_smoothMetaballs);
    const bool glossy = doc.m_glossyMetaballs;
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("メタボール"), QStringLiteral("光沢をつけて表示")}));
    EXPECT_NE(doc.m_glossyMetaballs, glossy);

    // The approximation degree from its dialog.
    NaAppSession::onNextDialog([](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("メタボール形状の近似の度合い"));
        typeInto(dlg, QStringLiteral("edit1398"), QStringLiteral("1.5"));
        NaAppSession::clickButton(dlg, QStringLiteral("OK"));
    });
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("メタボール"), QStringLiteral("形状の近似度合いの設定...")}));
    EXPECT_FLOAT_EQ(doc.m_voxelSize, 1.5f);
    EXPECT_DOUBLE_EQ(m->m_cellSize[0], 1.5);

    // The attribute dialog of the selected ball: a new radius, one undoable step.
    b->setSelected(true);
    const size_t steps = doc.m_history.size();
    NaAppSession::onNextDialog([](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("メタボールの属性"));
        typeInto(dlg, QStringLiteral("edit1143"), QStringLiteral("9"));
        NaAppSession::clickButton(dlg, QStringLiteral("OK"));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("属性...")}));
    EXPECT_NEAR(b->getVisibleRadius(), 9, 1e-5);
    EXPECT_EQ(doc.m_history.size(), steps + 1);
    doc.OnUndo();
    EXPECT_NEAR(b->getVisibleRadius(), 7, 1e-5);

    // A radius of 0 is refused with the dialog's message and changes nothing.
    session.messages.clear();
    NaAppSession::onNextDialog([](QDialog* dlg) {
        typeInto(dlg, QStringLiteral("edit1143"), QStringLiteral("0"));
        NaAppSession::clickButton(dlg, QStringLiteral("OK"));
        NaAppSession::settle();
        NaAppSession::clickButton(dlg, QStringLiteral("ｷｬﾝｾﾙ"));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("属性...")}));
    EXPECT_TRUE(
        session.messages.contains(QStringLiteral("半径は０より大きな値を入力してください。")));
    EXPECT_NEAR(b->getVisibleRadius(), 7, 1e-5);
    b->setSelected(false);

    // The mesh from the metaball shape, from the menu: one new triangle-mesh figure.
    const size_t figures = doc.m_figures.size();
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("メタボール"), QStringLiteral("三角形メッシュ作成")}));
    ASSERT_EQ(doc.m_figures.size(), figures + 1);
    EXPECT_EQ(doc.m_figures.back()->getType(), kFigTriangleMesh);
    doc.OnUndo();
    ASSERT_EQ(doc.m_figures.size(), figures);

    // The point under the mouse lands on the surface itself, with the figure index -1.
    doc.m_sceneChanged = true;
    doc.RedrawViews();
    NaAppSession::settle(200);
    view->pickOnDrawingPlane = false;
    double x, y;
    view->frame->worldToScreen(x, y, Na3DPoint(-22, 2, 0));
    Na3DPoint point, normal;
    int figure = 99, element = 99;
    ASSERT_TRUE(view->Get3DPointByMouse(point, normal, figure, element, static_cast<unsigned>(x),
                                        static_cast<unsigned>(y)));
    EXPECT_EQ(figure, -1);
    EXPECT_EQ(element, 0);
    EXPECT_NEAR(m->evaluateAt(static_cast<float>(point.x), static_cast<float>(point.y),
                              static_cast<float>(point.z)),
                0, 1e-4);
    // On the ball's near side, with the normal turned towards the viewer.
    EXPECT_NEAR((point - Na3DPoint(-22, 2, 0)).length(), 7, 0.3);
    Na3DSegment ray;
    view->frame->screenToRay(ray, x, y);
    EXPECT_LT(dotProduct(normal, ray.getVector()), 0);
}

// The add commands in the running application, driven through the menu bar and the dialogs with
// mouse and key events only.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "document/Na3DViewFigureBlock.h"
#include "document/NaCommandBase.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaBmp.h"
#include "foundation/NaImageFile.h"
#include "tools/ToolsDialogSupport.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"

using namespace tools_test;

namespace {

// Where a world point lands in a view's grabbed image.
QPoint onScreen(Na3DView* view, const Na3DPoint& p) {
    // The projection answers in the view's client units, while the grabbed image is measured by
    // the widget's width. The ratio of the two widths converts both coordinates, which assumes
    // that height scales like width. With a width of 400 and a client width of 800, x = 100 lands
    // on pixel 50.
    double x, y;
    view->frame->worldToScreen(x, y, p);
    const double scale = view->width() / static_cast<double>(view->clientWidth());
    return QPoint(static_cast<int>(x * scale), static_cast<int>(y * scale));
}

std::vector<Na3DView*> shownViews(Na3DViewManager* m) {
    // Hidden views are left out. The result is a fixed list, so images grabbed in its order can be
    // matched to the views by index later.
    std::vector<Na3DView*> out;
    for (int i = 0; i < m->viewCount(); ++i)
        if (m->getView(i)->isVisible()) out.push_back(m->getView(i));
    return out;
}

int colourDistance(QRgb a, QRgb b) {
    // Sum of the three channel differences, from 0 for equal colours to 765 for black against
    // white; alpha is ignored.
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

// How many pixels of two images of one view differ noticeably.
int differingPixels(const QImage& a, const QImage& b) {
    // Images of different size count as wholly different, which also keeps pixel() from reading
    // outside the second image.
    if (a.size() != b.size()) return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += colourDistance(a.pixel(x, y), b.pixel(x, y)) > 24;
    return n;
}

}  // namespace

TEST(AddSession, SphereFromTheMenuIsOneStepThatUndoRemoves) {
    NaAppSession session;
    // An assertion, not an expectation: the references taken below need a running application.
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    const std::vector<Na3DView*> views = shownViews(manager);
    ASSERT_FALSE(views.empty());
    std::vector<QImage> before;
    // The reference images for both comparisons, first that the sphere appears and later that undo
    // takes it away, so they must be grabbed before the menu is used.
    for (Na3DView* v : views) before.push_back(NaAppSession::grab(v));

    // The dialog opens at the 3D cursor; radius and divisions are typed.
    const Na3DPoint centre = manager->get3DCursor()->m_center;
    // The handler has to be in place before the menu click, because the modal dialog holds up
    // clickMenu until something closes it.
    NaAppSession::onNextDialog([](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("球の追加"));
        type(dlg, 1143, QStringLiteral("6"));
        type(dlg, 1146, QStringLiteral("16"));
        type(dlg, 1152, QStringLiteral("24"));
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("追加"), QStringLiteral("三次元"), QStringLiteral("球...")}));
    ASSERT_EQ(doc.m_figures.size(), 1u);
    auto* sphere = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[0]);
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->isSelected());
    // With 16 divisions from pole to pole and 24 around, the two polar caps give 24 triangles each
    // and the 14 bands between them 48 each: 48 + 672 = 720.
    EXPECT_EQ(sphere->getTriangleCount(), 2 * 24 * 15);
    EXPECT_EQ(sphere->getSolid()->checkConsistency(true), "");
    // A single history entry is what lets one Ctrl+Z below remove the whole sphere.
    ASSERT_EQ(doc.m_history.size(), 1u);
    std::wstring name;
    doc.m_history[0]->getName(name);
    EXPECT_EQ(name, L"球の追加");

    // Inside the projected outline every view shows the sphere now.
    NaAppSession::settle(200);
    // Points of the ball off the cursor's axis lines.
    const Na3DPoint inside[] = {centre + Na3DPoint(2, 2, 2), centre + Na3DPoint(-2, 2, -2),
                                centre + Na3DPoint(2, -2, -2), centre + Na3DPoint(-2, -2, 2)};
    QImage shot;
    for (size_t i = 0; i < views.size(); ++i) {
        const QImage now = NaAppSession::grab(views[i]);
        if (i == 0) shot = now;
        // Each point lies sqrt(12), about 3.46, from the centre and so well within the radius of
        // 6. Its projection therefore falls inside the sphere's outline from whichever side a view
        // looks.
        for (const Na3DPoint& p : inside) {
            const QPoint at = onScreen(views[i], p);
            // Stops the test before pixel() is asked for a point outside the image.
            ASSERT_TRUE(now.rect().contains(at));
            EXPECT_GT(colourDistance(now.pixel(at), before[i].pixel(at)), 24)
                << "view " << i << " at " << at.x() << "," << at.y();
        }
    }
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("add_sphere.png"));

    // Ctrl+Z removes the sphere, and the views show what they showed before.
    // Without a window manager the frame does not get the focus back after a modal dialog; a
    // user would click it first.
    session.frame()->raise();
    session.frame()->activateWindow();
    QApplication::setActiveWindow(session.frame());
    // Lets the activation events be handled first, so that the key press reaches an active frame.
    NaAppSession::settle();
    QTest::keyClick(session.frame(), Qt::Key_Z, Qt::ControlModifier);
    NaAppSession::settle(200);
    EXPECT_TRUE(doc.m_figures.empty());
    for (size_t i = 0; i < views.size(); ++i) {
        const QImage now = NaAppSession::grab(views[i]);
        // Allows a few stray pixels, fewer than one in a thousand, instead of asking for identical
        // images. The division is whole-number: 640 x 480 pixels would allow fewer than 307.
        EXPECT_LT(differingPixels(now, before[i]), now.width() * now.height() / 1000)
            << "view " << i;
    }
}

TEST(AddSession, PartReferenceFromTheOperationMenuShowsThePartWhereTyped) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    Na3DViewManager* manager = session.manager();
    // A part of one triangle 10 wide in its XY plane (making parts has its own dialogs).
    Na3DTriangle t;
    t.setPoint0(Na3DPoint(0, 0, 0));
    t.setPoint1(Na3DPoint(10, 0, 0));
    t.setPoint2(Na3DPoint(0, 10, 0));
    auto* part = new Na3DViewFigureBlock;
    part->m_name = L"三角";
    part->setFigures({new Na3DViewTriangle(t, doc.GetMaterialByColor(0x0000FF, true, false))},
                     false);
    // The part must be in the document before the dialog opens, as the handler below picks none
    // and relies on it being offered.
    doc.m_parts.push_back(part);
    const std::vector<Na3DView*> views = shownViews(manager);
    ASSERT_FALSE(views.empty());
    std::vector<QImage> before;
    // Grabbed after the part is registered but before it is referenced, so a later difference
    // comes from the reference alone.
    for (Na3DView* v : views) before.push_back(NaAppSession::grab(v));

    NaAppSession::onNextDialog([](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("パーツ図形の追加"));
        // Clears these fields whatever the dialog opens with, since the pixel check below counts
        // on the part lying unturned at the world origin.
        for (int id : {1740, 1741, 1742, 1181, 1183, 1184}) type(dlg, id, QStringLiteral("0"));
        // The part measures 10 by 10, so sizes of 20 by 20 scale it by two.
        type(dlg, 1158, QStringLiteral("20"));
        type(dlg, 1160, QStringLiteral("20"));
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("操作"), QStringLiteral("パーツ図形の追加...")}));
    ASSERT_EQ(doc.m_figures.size(), 1u);
    auto* reference = dynamic_cast<Na3DViewBlockRef*>(doc.m_figures[0]);
    ASSERT_NE(reference, nullptr);
    // Compares pointers: the reference must lead to this very part and not to a copy of it.
    EXPECT_EQ(reference->getBlock(), part);
    ASSERT_EQ(doc.m_history.size(), 1u);

    // Scaled twice: the triangle now covers (12, 4) in its plane, which it did not before.
    NaAppSession::settle(200);
    int showing = 0;
    for (size_t i = 0; i < views.size(); ++i) {
        const QImage now = NaAppSession::grab(views[i]);
        // The slanted edge runs along x + y = 10 in the part and along x + y = 20 once scaled.
        // Here 12 + 4 = 16, outside the first and inside the second.
        const QPoint at = onScreen(views[i], Na3DPoint(12, 4, 0));
        // The bounds test comes first because a view need not have the point on its image, and
        // pixel() requires one that is.
        if (now.rect().contains(at) && colourDistance(now.pixel(at), before[i].pixel(at)) > 24)
            ++showing;
    }
    // One view is enough: a flat triangle seen edge-on covers no area, so not all views can be
    // expected to show it.
    EXPECT_GE(showing, 1);
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("add_part_reference.png"));
}

TEST(AddSession, MetaballAndHeightMapFromTheirMenus) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();

    NaAppSession::onNextDialog([](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("メタボールの追加"));
        type(dlg, 1143, QStringLiteral("4"));
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("メタボール"), QStringLiteral("追加"), QStringLiteral("メタボール...")}));
    ASSERT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(doc.m_figures[0]->getType(), kFigMetaBall);
    EXPECT_TRUE(doc.m_figures[0]->isSelected());

    // The directory is deleted with this object, so it has to live until the dialog has read the
    // image.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ridge.bmp"));
    // A grey ramp along x, the same in all four rows. The brightest value is 7 * 30 = 210, which
    // still fits a colour byte.
    NaBmp bmp(8, 4);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x) bmp.setPixel(x * 30, x * 30, x * 30, x, y);
    // Written before the dialog opens, since the handler only types the path of a file that must
    // already exist.
    writeImageFile(bmp, path.toStdWString(), false);
    NaAppSession::onNextDialog([path](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("画像から高さマップの作成"));
        type(dlg, 1744, path);
        type(dlg, 1158, QStringLiteral("16"));
        type(dlg, 1160, QStringLiteral("8"));
        type(dlg, 1162, QStringLiteral("4"));
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
    });
    ASSERT_TRUE(
        session.clickMenu({QStringLiteral("追加"), QStringLiteral("画像から高さマップの作成...")}));
    // Figures are appended, so the metaball keeps index 0 and the height map takes index 1.
    ASSERT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(doc.m_figures[1]->getType(), kFigHeightField);
    // One entry for each of the two commands, so they can be undone separately.
    EXPECT_EQ(doc.m_history.size(), 2u);
    NaAppSession::settle(200);
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("add_metaball_height_map.png"));
}

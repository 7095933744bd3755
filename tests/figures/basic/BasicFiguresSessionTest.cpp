// The basic figures in the running application: one figure of each kind drawn in the four views
// (screenshot), "属性..." through the menu with undo, a mixed selection, the editing-light tool,
// part selection and Delete of polyline segments, the 3D point under the mouse on polylines and
// texts, and the arc's cut in a real view.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTest>

#include "app/NaInputEdit.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaAddCommand.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/NaTextRectangle.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/basic/NaLightDirectionHandler.h"
#include "figures/basic/ui/NaLightDirectionDlg.h"
#include "figures/basic/ui/NaPropertyDialog.h"
#include "foundation/NaConstants.h"
#include "materials/ui/NaSelectMaterialDlg.h"
#include "view/Na3DView.h"
#include "support/NaSessionSteps.h"

namespace {

// Appends a figure as the add tools do: into the list and recorded as one step.
template <class F>
F* addFigure(NaAppSession& s, F* figure) {
    return NaSessionSteps::addAsStep(s.document(), figure);
}

// Colours are packed with red in the low byte, so 0x0000FF is red and 0xFF0000 is blue. The
// ambient colour is written on the object the document returns, not on a copy, so the figures
// using this material share it.
Na3DViewMaterial* material(NaAppSession& s, uint32_t colour) {
    Na3DViewMaterial* m = s.document().GetMaterialByColor(colour, true, false);
    m->m_ambientColor = colour;
    return m;
}

// Frames the cube from lo to hi on the three axes; setViewBox takes the upper corner first. Tests
// call this before they project points or read pixels, because both depend on the box set here.
// The wait at the end leaves time for the repaint.
void showBox(NaAppSession& s, double lo, double hi) {
    s.manager()->setDrawBackFaces(true);
    const double mx[3] = {hi, hi, hi}, mn[3] = {lo, lo, lo};
    s.manager()->setViewBox(mx, mn);
    s.document().m_sceneChanged = true;
    s.manager()->redrawViews(0);
    NaAppSession::settle(200);
}

// The cast drops the fraction, so the pixel can lie up to one pixel away from the true projection.
// Checks that turn such a pixel back into a world position need a tolerance for that.
QPoint onScreen(Na3DView* v, const Na3DPoint& p) {
    double x, y;
    v->frame->worldToScreen(x, y, p);
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace

// Eight figures stand along the diagonal x = y = z, each is looked for by colour inside its own
// projected bounding box, and this is repeated in each view. A failure names the figure and the
// view.
TEST(BasicFiguresSession, EveryKindDrawsInTheFourViews) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    // Slot 0 is at 12 on each axis and slot 7 at 96, so neighbours are 12 apart per axis and the
    // box 5 to 105 shown later holds them.
    auto at = [](int i) { return Na3DPoint(12.0 * (i + 1), 12.0 * (i + 1), 12.0 * (i + 1)); };
    // The figure supplies the area to search, the predicate judges one pixel packed like the
    // material colours, and the name goes into the failure text.
    struct Probe {
        Na3DViewFigureBase* figure;
        std::function<bool(uint32_t)> matches;
        const char* name;
    };
    // Each of the three bytes may differ by at most 12. Against 0x0000FE a red of 242 passes and
    // 241 fails.
    auto exact = [](uint32_t c) {
        return [c](uint32_t p) {
            for (int s = 0; s < 24; s += 8)
                if (std::abs(int((p >> s) & 0xFF) - int((c >> s) & 0xFF)) > 12) return false;
            return true;
        };
    };
    // Compares channels with each other instead of with a fixed colour, so a darker shade of the
    // same hue still passes. The chosen channel must exceed 30 and reach twice each other one plus
    // 10: with 100 in the channel, 45 in another passes and 46 fails. Channel 0 is red, 2 is blue.
    auto dominant = [](int channel) {
        return [channel](uint32_t p) {
            const int c[3] = {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF)};
            for (int k = 0; k < 3; ++k)
                if (k != channel && c[channel] < 2 * c[k] + 10) return false;
            return c[channel] > 30;
        };
    };
    std::vector<Probe> probes;
    auto* point = addFigure(s, new Na3DViewPoint(at(0), material(s, 0x0000FF)));
    point->setRadius(4);
    // The probe asks for 0xFE although the material has 0xFF, because the frame writes each byte
    // times 255/256, and 255 becomes 254.
    probes.push_back({point, exact(0x0000FE), "point"});
    probes.push_back({addFigure(s, new Na3DViewSegment(Na3DSegment(at(1) - Na3DPoint(5, 5, 5),
                                                                   at(1) + Na3DPoint(5, 5, 5)),
                                                       material(s, 0x00FF00))),
                      exact(0x00FE00), "segment"});
    probes.push_back({addFigure(s, new Na3DViewTriangle(Na3DTriangle(at(2) + Na3DPoint(-6, -6, 0),
                                                                     at(2) + Na3DPoint(6, -2, 4),
                                                                     at(2) + Na3DPoint(0, 6, -4)),
                                                        material(s, 0xFF0000))),
                      dominant(2), "triangle"});
    NaPolyLine pl;
    pl.setPoints(
        {at(3) + Na3DPoint(-6, 0, 0), at(3) + Na3DPoint(0, 6, 6), at(3) + Na3DPoint(6, 0, 0)});
    probes.push_back({addFigure(s, new Na3DViewPolyLine(pl, material(s, 0x00FFFF))),
                      exact(0x00FEFE), "polyline"});
    // The third argument is relative to the centre, not a world position. It is perpendicular to
    // the axis (4 - 2 - 2 = 0), and the sweep of NaTwoPi makes a full circle of radius sqrt(24),
    // about 4.9.
    probes.push_back({addFigure(s, new Na3DViewArc(Na3DArc(at(4), Na3DPoint(1, 1, 1).normalized(),
                                                           Na3DPoint(4, -2, -2), NaTwoPi),
                                                   material(s, 0xFF00FF))),
                      exact(0xFE00FE), "arc"});
    auto* light = addFigure(s, new Na3DViewLight(at(5), 0xFFFF00, 1, NaLightFigure::kSpot));
    light->light().m_direction = Na3DPoint(6, 4, 2);
    // Runs after the direction is written straight into the light's data, so that the target is
    // worked out from the new direction.
    light->updateTarget();
    probes.push_back({light, exact(0xFEFE00), "light"});
    auto* hf = new Na3DViewHField;
    auto* h = new NaHField;
    // The heights repeat 0, 0.3, 0.6 along rows and columns: row 1, column 1 gives 0.6 and row 1,
    // column 2 gives 0. The grid goes to h and h goes to hf; the test deletes none of them.
    float** grid = naNewHeights(5, 5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) grid[r][c] = 0.3f * ((r + c) % 3);
    h->setHeights(grid, 5, 5);
    h->setSize(2.5f, 2.5f);
    h->setPosition(at(6) - Na3DPoint(5, 5, 0));
    h->setRotation(0.6, 0.5, 0.3);
    hf->setGeometry(h);
    hf->setMaterial(material(s, 0x0000C0));
    probes.push_back({addFigure(s, hf), dominant(0), "height field"});
    auto* text = new Na3DViewTextFigure;
    auto* t = new NaTextFigure;
    t->text = L"文字";
    t->font.lfHeight = -48;
    t->scale = 0.25;
    // Comes after the text, the font height and the scale, since the size is computed from them;
    // setting one of them later would leave it out of date.
    t->updateSize();
    t->setPosition(at(7) - Na3DPoint(6, 4, 0));
    t->setRotation(0.5, 0.4, 0.2);
    text->setGeometry(t);
    text->setMaterial(material(s, 0x0080FF));
    probes.push_back({addFigure(s, text), exact(0x0080FE), "text"});

    showBox(s, 5, 105);
    ASSERT_EQ(s.manager()->viewCount(), 4);
    // What each view shows, read from the view itself: other windows on the display (tests run
    // side by side) cannot cover it. The four make the screenshot.
    std::vector<QImage> shown;
    for (int vi = 0; vi < 4; ++vi) shown.push_back(s.manager()->getView(vi)->grabFramebuffer());
    QImage shot(s.manager()->size(), QImage::Format_RGB32);
    shot.fill(Qt::black);
    {
        // The inner block ends the painter's life before the image is saved, so painting on it has
        // finished by then.
        QPainter painter(&shot);
        for (int vi = 0; vi < 4; ++vi)
            painter.drawImage(s.manager()->getView(vi)->mapTo(s.manager(), QPoint(0, 0)),
                              shown[vi]);
    }
    NaAppSession::saveArtifact(shot, QStringLiteral("basic_figures_four_views.png"));
    for (int vi = 0; vi < 4; ++vi) {
        Na3DView* v = s.manager()->getView(vi);
        ASSERT_TRUE(v->isVisible());
        for (const Probe& p : probes) {
            double b[6];
            p.figure->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            // The limits start beyond possible screen positions, so the first corner replaces all
            // four. Two pixels are added around each corner, which keeps the area from vanishing
            // when a figure is seen edge on and leaves room for line width.
            int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
            // The three bits of k choose one of the two values per axis, which gives the eight
            // corners. For k = 5 they are b[0], b[4] and b[2].
            for (int k = 0; k < 8; ++k) {
                const QPoint q = onScreen(
                    v, Na3DPoint(b[(k & 1) ? 0 : 3], b[(k & 2) ? 1 : 4], b[(k & 4) ? 2 : 5]));
                x0 = std::min(x0, q.x() - 2), y0 = std::min(y0, q.y() - 2);
                x1 = std::max(x1, q.x() + 2), y1 = std::max(y1, q.y() + 2);
            }
            bool found = false;
            // The area is clamped to the widget, so no pixel outside the image is read. A figure
            // wholly outside the view leaves the loops empty and counts as not found.
            for (int y = std::max(0, y0); y <= std::min(v->height() - 1, y1) && !found; ++y)
                for (int x = std::max(0, x0); x <= std::min(v->width() - 1, x1) && !found; ++x) {
                    const QImage& img = shown[vi];
                    // The framebuffer may be larger than the widget on high-density screens.
                    const QRgb c =
                        img.pixel(x * img.width() / v->width(), y * img.height() / v->height());
                    // Repacks Qt's colour with red in the low byte, the order the material colours
                    // use; without this red and blue would be swapped.
                    found = p.matches(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
                }
            EXPECT_TRUE(found) << p.name << " in view " << vi;
        }
    }
}

// Two figures are selected, the first dialog is accepted and the second cancelled. The accepted
// change must survive as a single history step, and undoing it must restore the point.
TEST(BasicFiguresSession, AttributesThroughTheMenuAreOneUndoStep) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    auto* a = addFigure(s, new Na3DViewPoint(Na3DPoint(1, 2, 3), material(s, 0x0000FF)));
    auto* b = addFigure(s, new Na3DViewSegment(Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(5, 0, 0)),
                                               material(s, 0x00FF00)));
    a->setSelected(true);
    b->setSelected(true);
    showBox(s, -10, 10);
    const int before = s.document().GetHistoryPosition();
    // The point's dialog first: X typed; then the segment's: cancelled.
    NaAppSession::onNextDialog([](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("点の属性"));
        auto* form = qobject_cast<NaPropertyDialog*>(dlg);
        ASSERT_NE(form, nullptr);
        // The field already holds the old X, so it is selected first and the typing replaces it
        // instead of adding to it.
        form->field(0)->selectAll();
        QTest::keyClicks(form->field(0), QStringLiteral("-7.5"));
        // The handler for the segment's dialog is set before OK is clicked, because that click
        // lets the same menu command go on to the next figure.
        NaAppSession::onNextDialog([](QDialog* next) {
            EXPECT_EQ(next->windowTitle(), QStringLiteral("線分の属性"));
            NaAppSession::clickButton(next, QStringLiteral("ｷｬﾝｾﾙ"));
        });
        NaAppSession::clickButton(dlg, QStringLiteral("OK"));
    });
    ASSERT_TRUE(s.clickMenu({QStringLiteral("図形編集"), QStringLiteral("属性...")}));
    NaAppSession::settle(100);
    EXPECT_EQ(a->position(), Na3DPoint(-7.5, 2, 3));
    // This is fatal because the following lines read the newest command and undo it; without a new
    // step they would deal with something else.
    ASSERT_EQ(s.document().GetHistoryPosition(), before + 1);
    std::wstring name;
    s.document().m_history.back()->getName(name);
    EXPECT_EQ(name, L"図形の属性変更");
    // Without a window manager the main window does not get the focus back by itself.
    s.frame()->activateWindow();
    (void)QTest::qWaitForWindowActive(s.frame(), 2000);
    // The undo item names the step it takes back.
    ASSERT_TRUE(
        s.clickMenu({QStringLiteral("編集"), QStringLiteral("元に戻す「図形の属性変更」")}));
    EXPECT_EQ(a->position(), Na3DPoint(1, 2, 3));
    // The segment's dialog was cancelled, so its end point must be unchanged both by the command
    // and by the undo.
    EXPECT_EQ(b->segment().getPoint1(), Na3DPoint(5, 0, 0));
}

// Runs the tool twice, first leaving it with Cancel and then with OK. The starting angles y0 and
// z0 are the reference for both runs.
TEST(BasicFiguresSession, EditingLightToolDragsAppliesAndCancels) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    Na3DViewManager* m = s.manager();
    double y0, z0;
    m->getMainView()->getEditLightDirection(y0, z0);
    ASSERT_TRUE(s.clickMenu(
        {QStringLiteral("設定"), QStringLiteral("編集用光源"), QStringLiteral("方向...")}));
    ASSERT_EQ(m->getMode(), 26);
    auto* handler = dynamic_cast<NaLightDirectionHandler*>(m->currentHandler());
    ASSERT_NE(handler, nullptr);
    // The dialog is fetched from the handler instead of through onNextDialog, since it stays open
    // while the test goes on clicking in the views.
    NaLightDirectionDlg* dlg = handler->dialog();
    ASSERT_TRUE(dlg->isVisible());
    // A click in the middle of a view points the light along the line of sight, in every view.
    Na3DView* v = m->getView(0);
    // Measured from the bottom, this is exactly half the height in whole pixels even for odd
    // heights: 101 gives 51 from the top, which is 50 from the bottom. The angle check that
    // follows allows only 1e-6.
    const QPoint centre(v->clientWidth() / 2, v->clientHeight() - v->clientHeight() / 2);
    QTest::mousePress(v, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(v, Qt::LeftButton, {}, centre);
    NaAppSession::settle();
    for (int i = 0; i < m->viewCount(); ++i) {
        double y, z;
        m->getView(i)->getEditLightDirection(y, z);
        EXPECT_NEAR(y, -90, 1e-6) << i;
    }
    // Cancel restores the direction it found and does not mark the document.
    s.document().m_modified = false;
    ASSERT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("ｷｬﾝｾﾙ")));
    NaAppSession::settle();
    EXPECT_NE(m->getMode(), 26);
    double y, z;
    m->getMainView()->getEditLightDirection(y, z);
    EXPECT_NEAR(y, y0, 1e-9);
    EXPECT_NEAR(z, z0, 1e-9);
    // The flag was cleared right before Cancel, after the click in the view, so a mark here could
    // only come from leaving the tool.
    EXPECT_FALSE(s.document().m_modified);
    // Typed angles, "適用" twice turns on by the same step, OK keeps and marks the document.
    ASSERT_TRUE(s.clickMenu(
        {QStringLiteral("設定"), QStringLiteral("編集用光源"), QStringLiteral("方向...")}));
    // Cancel ended the first run, so the dialog is looked up again through the current handler and
    // the earlier pointer is not reused.
    dlg = dynamic_cast<NaLightDirectionHandler*>(m->currentHandler())->dialog();
    dlg->yEdit()->selectAll();
    // QString::number writes six significant digits, so a starting angle needing more digits would
    // not meet the 1e-6 checks.
    QTest::keyClicks(dlg->yEdit(), QString::number(y0 + 10));
    ASSERT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("適用")));
    ASSERT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("適用")));
    // Another view is read than the main one, which shows that applying reaches the other views
    // too.
    m->getView(2)->getEditLightDirection(y, z);
    // The first press turns y0 to y0 + 10 and the second adds the same 10 again. Treating the
    // field as an absolute angle on both presses would stop at y0 + 10.
    EXPECT_NEAR(y, y0 + 20, 1e-6);
    ASSERT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("0")));
    m->getView(2)->getEditLightDirection(y, z);
    EXPECT_NEAR(y, y0, 1e-6);
    dlg->yEdit()->selectAll();
    QTest::keyClicks(dlg->yEdit(), QStringLiteral("-30"));
    ASSERT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
    NaAppSession::settle();
    m->getMainView()->getEditLightDirection(y, z);
    EXPECT_NEAR(y, -30, 1e-6);
    // The flag was still false after Cancel, so the mark was made during the second run.
    EXPECT_TRUE(s.document().m_modified);
}

TEST(BasicFiguresSession, PartSelectedSegmentsAreDeletedAsOneStep) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    NaPolyLine chain;
    // Three segments of length 4: -6 to -2, -2 to 2 and 2 to 6. The origin is the middle of
    // segment 1, well away from its ends, so the click there is unambiguous.
    chain.setPoints(
        {Na3DPoint(-6, 0, 0), Na3DPoint(-2, 0, 0), Na3DPoint(2, 0, 0), Na3DPoint(6, 0, 0)});
    auto* pl = addFigure(s, new Na3DViewPolyLine(chain, material(s, 0x00FFFF)));
    Na3DView* v = s.manager()->getMainView();
    // The view direction and the box are set before the click position is computed, because the
    // projection uses the view as it stands at that moment.
    v->setTopView();
    showBox(s, -8, 8);
    ASSERT_TRUE(s.clickMenu({QStringLiteral("編集"), QStringLiteral("部分選択...")}));
    const QPoint middle = onScreen(v, Na3DPoint(0, 0, 0));
    QTest::mousePress(v, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(v, Qt::LeftButton, {}, middle);
    NaAppSession::settle();
    ASSERT_TRUE(pl->isSegmentSelected(1));
    EXPECT_FALSE(pl->isSegmentSelected(0));
    const int before = s.document().GetHistoryPosition();
    ASSERT_TRUE(s.clickMenu({QStringLiteral("編集"), QStringLiteral("選択された図形の削除")}));
    NaAppSession::settle();
    // Deleting a part must shorten the polyline and keep the figure itself in the list; pl is used
    // after this, so the check is fatal.
    ASSERT_EQ(s.document().m_figures.size(), 1u);
    EXPECT_EQ(pl->polyline().getSegmentCount(), 2);
    EXPECT_EQ(s.document().GetHistoryPosition(), before + 1);
    s.document().OnUndo();
    EXPECT_EQ(pl->polyline().getSegmentCount(), 3);
    // The undo brings back the selection of the segment along with the segment.
    EXPECT_TRUE(pl->isSegmentSelected(1));
}

TEST(BasicFiguresSession, PointUnderTheMouseOnPolylinesAndTexts) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    NaPolyLine chain;
    chain.setPoints({Na3DPoint(-6, -4, 0), Na3DPoint(6, -4, 0)});
    addFigure(s, new Na3DViewPolyLine(chain, material(s, 0x00FFFF)));
    auto* text = new Na3DViewTextFigure;
    auto* t = new NaTextFigure;
    // The two spaces leave a wide gap between two narrow letters, so the rectangle contains places
    // at mid height that are not on a glyph.
    t->text = L"I  I";
    t->font.lfHeight = -64;
    t->scale = 0.1;
    t->updateSize();
    t->setPosition(Na3DPoint(-3, 0, 2));
    text->setGeometry(t);
    text->setMaterial(material(s, 0x0080FF));
    addFigure(s, text);
    Na3DView* v = s.manager()->getMainView();
    v->setTopView();
    showBox(s, -8, 8);
    Na3DPoint p, n;
    int index = -1, element = -1;
    // The mouse is put one pixel below the line on purpose. The hit must still report y = -4 to
    // within 1e-6, so the point returned lies on the segment and not merely under the mouse.
    const QPoint onLine = onScreen(v, Na3DPoint(1, -4, 0)) + QPoint(0, 1);
    ASSERT_TRUE(v->Get3DPointByMouse(p, n, index, element, onLine.x(), onLine.y()));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(element, 0);
    EXPECT_NEAR(p.y, -4, 1e-6);
    // Along the line the position follows the mouse, and whole pixels make it inexact, hence the
    // wider tolerance.
    EXPECT_NEAR(p.x, 1, 0.2);
    // On a glyph of the text the point lies in its plane; between the letters it does not.
    const NaTextRectangle part(text);
    double onGlyph = -1, between = -1;
    // Walks along the text at half height in steps of 0.01 of its width. It keeps the first place
    // on a glyph, then the first empty place more than 0.2 further on, which skips gaps right
    // beside the first letter. With a glyph at 0.03 the search for the gap starts after 0.23.
    for (int i = 1; i < 100 && (onGlyph < 0 || between < 0); ++i) {
        const double u = i / 100.0;
        if (part.isTextAt(u, 0.5)) {
            if (onGlyph < 0) onGlyph = u;
        } else if (onGlyph >= 0 && between < 0 && u > onGlyph + 0.2) {
            between = u;
        }
    }
    ASSERT_GE(onGlyph, 0);
    ASSERT_GE(between, 0);
    auto spot = [&](double u) { return part.origin() + part.u() * u + part.v() * 0.5; };
    // The first place found is at the edge of the letter, so the target moves 0.01 inward;
    // rounding to a pixel could otherwise miss the glyph.
    QPoint q = onScreen(v, spot(onGlyph + 0.01));
    ASSERT_TRUE(v->Get3DPointByMouse(p, n, index, element, q.x(), q.y()));
    EXPECT_EQ(index, 1);
    EXPECT_NEAR(p.z, 2, 1e-6);
    q = onScreen(v, spot(between));
    // Clears the 1 left by the previous hit, which would otherwise make the check fail when
    // nothing is found. The return value is ignored because a miss is as good as a hit on
    // something else.
    index = -1;
    v->Get3DPointByMouse(p, n, index, element, q.x(), q.y());
    EXPECT_NE(index, 1);
}

TEST(BasicFiguresSession, ArcCutAlongALineDrawnInAView) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    auto* circle = addFigure(s, new Na3DViewArc(Na3DArc(Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 1),
                                                        Na3DPoint(4, 0, 0), NaTwoPi),
                                                material(s, 0x00FF00)));
    Na3DView* v = s.manager()->getMainView();
    v->setTopView();
    showBox(s, -8, 8);
    // Goes through a whole pixel and back to a ray, so the cut receives what a mouse click at that
    // place would give, rounding included.
    auto record = [&](const Na3DPoint& p) {
        const QPoint q = onScreen(v, p);
        Na3DSegment ray;
        v->frame->screenToRay(ray, q.x(), q.y());
        return ray;
    };
    // A cut line from the centre out through the circle crosses it once: two pieces.
    std::vector<int> indices;
    // The line leaves x = 0, y = 0.5 and crosses the radius 4 circle near (0, 4, 0). The circle's
    // own start at (4, 0, 0) is the other boundary, so the pieces are about a quarter and three
    // quarters of a turn.
    NaCommandBase* c = circle->cut(
        indices, 0, {record(Na3DPoint(0, 0.5, 0)), record(Na3DPoint(0, 7, 0))}, 0, 0, v, &doc);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(doc.m_figures.size(), 2u);
    double total = 0;
    for (Na3DViewFigureBase* f : doc.m_figures) {
        // The cast is valid because this document holds nothing but arcs: the circle at first,
        // then its pieces.
        const double sweep = static_cast<Na3DViewArc*>(f)->arc().getAngle();
        EXPECT_GT(std::fabs(sweep), NaAngleEpsilon);
        total += sweep;
    }
    EXPECT_NEAR(total, NaTwoPi, 1e-6);
    // cut has already changed the list when it returns, and the test holds the command itself. It
    // is therefore undone first, to get the single circle back, and then deleted.
    c->undo();
    ASSERT_EQ(doc.m_figures.size(), 1u);
    delete c;
    // Beside the circle: nothing.
    EXPECT_EQ(circle->cut(indices, 0, {record(Na3DPoint(6, 6, 0)), record(Na3DPoint(7, 7, 0))}, 0,
                          0, v, &doc),
              nullptr);
    // Through the start point exactly: no piece of zero sweep.
    auto* arc = addFigure(s, new Na3DViewArc(Na3DArc(Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 1),
                                                     Na3DPoint(4, 0, 0), NaPi),
                                             material(s, 0x00FF00)));
    (void)arc;
    // The circle is still in the list, so this is 2 and the new arc has index 1, which is the
    // index passed to cut.
    const size_t count = doc.m_figures.size();
    NaCommandBase* atStart =
        arc->cut(indices, static_cast<int>(count) - 1,
                 {record(Na3DPoint(2, 0, 0)), record(Na3DPoint(6, 0, 0))}, 0, 0, v, &doc);
    // The line from x = 2 to x = 6 meets the half circle at its start (4, 0, 0). A null result is
    // accepted here; if there is a command, the figures from the arc's index on must have a real
    // sweep.
    if (atStart) {
        for (size_t i = count - 1; i < doc.m_figures.size(); ++i)
            EXPECT_GT(std::fabs(static_cast<Na3DViewArc*>(doc.m_figures[i])->arc().getAngle()),
                      NaAngleEpsilon);
        atStart->undo();
        delete atStart;
    }
    EXPECT_EQ(doc.m_figures.size(), count);
}

TEST(BasicFiguresSession, MaterialListBehindTheDialogsAndTheChangeCommand) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    Na3DViewMaterial* red = material(s, 0x0000FF);
    Na3DViewMaterial* green = material(s, 0x00FF00);
    auto* p = addFigure(s, new Na3DViewPoint(Na3DPoint(1, 1, 1), red));
    p->setSelected(true);
    showBox(s, -5, 5);
    // The row is the material's position in the document's list, so the choice relies on the
    // dialog listing materials in that same order.
    const int greenRow = static_cast<int>(
        std::find(doc.m_materials.begin(), doc.m_materials.end(), green) - doc.m_materials.begin());
    auto chooseRow = [greenRow](QDialog* list) {
        auto* form = qobject_cast<NaSelectMaterialDlg*>(list);
        ASSERT_NE(form, nullptr);
        form->list()->setCurrentRow(greenRow);
        NaAppSession::clickButton(list, QStringLiteral("OK"));
    };
    // "材質..." in the point's dialog opens the list on top of it.
    NaAppSession::onNextDialog([&](QDialog* dlg) {
        // Each handler is set before the click that needs it: the one for the list before the
        // material button is pressed, and the one for the point's dialog once the list has been
        // accepted and that dialog is on top again.
        NaAppSession::onNextDialog([&](QDialog* list) {
            chooseRow(list);
            NaAppSession::onNextDialog(
                [](QDialog* back) { NaAppSession::clickButton(back, QStringLiteral("OK")); });
        });
        NaAppSession::clickButton(dlg, QStringLiteral("材質..."));
    });
    ASSERT_TRUE(s.clickMenu({QStringLiteral("図形編集"), QStringLiteral("属性...")}));
    NaAppSession::settle(100);
    EXPECT_EQ(p->getMaterial(), green);
    // The document's material change (32864) takes the row chosen in the same list.
    p->setMaterial(red);
    // The point was just set back to red, so the last check cannot pass on the result of the first
    // route. The point is still selected, which this command needs to find it.
    NaAppSession::onNextDialog(chooseRow);
    doc.OnChangeMaterial();
    NaAppSession::settle(100);
    EXPECT_EQ(p->getMaterial(), green);
}

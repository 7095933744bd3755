/*
 * Puts real views on screen for each test, feeds them synthetic mouse events and reads the drawn
 * result back as pixels or frame values. SetUp fills manager and main, and the helpers that take a
 * view fall back to main when it is null, so they work only after SetUp has got that far. Scene
 * changes go straight into doc and only mark it changed, so call settle() before relying on what a
 * view shows. TearDown destroys the window while doc, a plain member, is still alive.
 */
#pragma once

// A real view manager with its four views in a shown 400 x 300 window, the navigation tools
// registered on it, a document, and helpers to add spheres, read pixels and drive the mouse.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <cmath>

#include "NavTestSphere.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "foundation/NaBmp.h"
#include "navigation/NaNavigation.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

class NavViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Message boxes are recorded and answered with Ok at once, so a test can check their text.
        // The lambda captures this, so TearDown has to put the old hook back before the fixture is
        // gone.
        oldHook = naSetMessageBoxHook([this](const NaMessageRequest& r) {
            messages.append(r.text);
            return QMessageBox::Ok;
        });
        window = new QWidget;
        window->resize(400, 300);
        manager = new Na3DViewManager(window);
        manager->setGeometry(0, 0, 400, 300);
        manager->setDocument(&doc);
        setUpNavigation(*manager);
        manager->createViews();
        window->show();
        // A fatal failure here leaves main null. GoogleTest then skips the test body but still
        // runs TearDown, which uses only window and oldHook, both already set.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        main = manager->getMainView();
        settle();
        ASSERT_TRUE(main->isCreated());
    }

    void TearDown() override {
        delete window;  // the manager ends its tool first
        // Objects released with deleteLater() would otherwise wait for a later event loop turn.
        // This destroys them now, while doc and the message hook still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        naSetMessageBoxHook(oldHook);
    }

    NavTestSphere* addSphere(const Na3DPoint& c, double r, uint32_t colour = 0x00FFFFFF) {
        auto* s = new NavTestSphere(c, r, colour);
        doc.m_figures.push_back(s);
        // The figure is pushed without an undo command, so this flag is what tells the views about
        // it.
        doc.m_sceneChanged = true;
        return s;
    }

    // Lets the views paint, which rebuilds their draw lists after a document change.
    void settle() {
        // Handling events can trigger further work, so later rounds paint what earlier ones
        // caused.
        for (int i = 0; i < 3; ++i) {
            for (int v = 0; v < manager->viewCount(); ++v)
                if (manager->getView(v)->isVisible()) manager->getView(v)->repaint();
            QCoreApplication::processEvents();
        }
    }

    QPoint at(const Na3DPoint& p, Na3DView* view = nullptr) {
        double x = 0, y = 0;
        (view ? view : main)->frame->worldToScreen(x, y, p);
        // Rounds to the nearest pixel, where a plain cast would turn 99.7 into 99. The point can
        // still be half a pixel off on each axis, so comparisons after a drag need a tolerance.
        return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }

    void press(Qt::MouseButton b, const QPoint& p, Na3DView* view = nullptr,
               Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mousePress(view ? view : main, b, mods, p);
    }
    void moveTo(Qt::MouseButton held, const QPoint& p, Na3DView* view = nullptr,
                Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Na3DView* v = view ? view : main;
        // A move changes no button, hence NoButton; the held one goes into the buttons state,
        // which marks the move as a drag.
        QMouseEvent move(QEvent::MouseMove, p, v->mapToGlobal(p), Qt::NoButton, held, mods);
        QApplication::sendEvent(v, &move);
    }
    void release(Qt::MouseButton b, const QPoint& p, Na3DView* view = nullptr,
                 Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseRelease(view ? view : main, b, mods, p);
    }
    // The path must not be empty. For A, B, C it presses at A, moves to B and C and releases at C;
    // a single point makes a click without moves.
    void drag(Qt::MouseButton b, const std::vector<QPoint>& path, Na3DView* view = nullptr,
              Qt::KeyboardModifiers mods = Qt::NoModifier) {
        press(b, path.front(), view, mods);
        for (size_t i = 1; i < path.size(); ++i) moveTo(b, path[i], view, mods);
        release(b, path.back(), view, mods);
    }
    void click(Qt::MouseButton b, const QPoint& p, Na3DView* view = nullptr) {
        press(b, p, view);
        release(b, p, view);
    }

    // What the view shows, read back from its frame (top row first).
    QImage picture(Na3DView* view = nullptr) {
        Na3DView* v = view ? view : main;
        // A repaint asked for while the window system is busy may come only with the next
        // turn of the event loop.
        v->redraw();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            v->redraw();
        }
        NaBmp bmp;
        // A failed read gives a null image, in which countColour finds 0 pixels.
        if (!v->frame->readPresentedImage(bmp)) return QImage();
        QImage img(static_cast<int>(bmp.width), static_cast<int>(bmp.height), QImage::Format_RGB32);
        for (uint32_t y = 0; y < bmp.height; ++y)
            for (uint32_t x = 0; x < bmp.width; ++x) {
                uint8_t r = 0, g = 0, b = 0;
                bmp.getPixel(r, g, b, x, y);
                // Bitmap row 0 is the bottom one: at height 300, row 0 goes to image row 299 and
                // row 299 to row 0.
                img.setPixel(static_cast<int>(x), static_cast<int>(bmp.height - 1 - y),
                             qRgb(r, g, b));
            }
        return img;
    }
    // Pixels within 24 of the colour in every channel.
    static int countColour(const QImage& img, QRgb colour) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                // For a channel wanted at 255, 231 still counts and 230 does not. Alpha is
                // ignored.
                if (std::abs(qRed(p) - qRed(colour)) <= 24 &&
                    std::abs(qGreen(p) - qGreen(colour)) <= 24 &&
                    std::abs(qBlue(p) - qBlue(colour)) <= 24)
                    ++n;
            }
        return n;
    }
    // How many pixels differ between two pictures of the same size.
    static int difference(const QImage& a, const QImage& b) {
        // Pictures of unequal size count as wholly different: 120000 for a 400 x 300 first
        // picture.
        if (a.size() != b.size()) return a.width() * a.height();
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) ++n;
        return n;
    }

    double scaleOf(Na3DView* v = nullptr) {
        double s, x, y;
        (v ? v : main)->frame->getScaleAndShift(s, x, y);
        return s;
    }
    Na3DPoint targetOf(Na3DView* v = nullptr) {
        double box[6];
        (v ? v : main)->frame->getViewBox(box);
        // The box holds two bounds per axis, and the target is their midpoint: bounds -10 and 30
        // give 10.
        return Na3DPoint((box[0] + box[1]) / 2, (box[2] + box[3]) / 2, (box[4] + box[5]) / 2);
    }
    Na3DCursorDObject& cursor() { return *manager->get3DCursor(); }

    CTalvixDoc doc;
    QWidget* window = nullptr;
    Na3DViewManager* manager = nullptr;
    // Not owned here: it goes away with window, so it must not be used after TearDown.
    Na3DView* main = nullptr;
    QStringList messages;
    NaMessageBoxHook oldHook;
};

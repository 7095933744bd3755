#pragma once

// A real view manager with its four views in a shown window, a document and helpers to add quads
// and to find where a world point appears in the main view.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "document/CTalvixDoc.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "common/NaTestQuad.h"

class VmViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        window = new QWidget;
        window->resize(400, 300);
        manager = new Na3DViewManager(window);
        manager->setGeometry(0, 0, 400, 300);
        manager->setDocument(&doc);
        manager->createViews();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        main = manager->getMainView();
        settle();
        ASSERT_TRUE(main->isCreated());
    }

    void TearDown() override {
        delete window;  // the manager ends its tool into the document first
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Adds a quad without an undo record (as a loaded scene would be).
    VmQuad* addQuad(double x, double y, double z, double h, int type = kFigTriangle) {
        auto* q = new VmQuad(x, y, z, h, type);
        doc.m_figures.push_back(q);
        doc.m_sceneChanged = true;
        return q;
    }

    // Lets the views paint, which rebuilds their draw lists after a document change.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            for (int v = 0; v < manager->viewCount(); ++v)
                if (manager->getView(v)->isVisible()) manager->getView(v)->repaint();
            QCoreApplication::processEvents();
        }
    }

    QPoint at(const Na3DPoint& p) {
        double x = 0, y = 0;
        main->frame->worldToScreen(x, y, p);
        return QPoint(static_cast<int>(x), static_cast<int>(y));
    }

    void click(Qt::MouseButton b, const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mousePress(main, b, mods, p);
        QTest::mouseRelease(main, b, mods, p);
    }

    void drag(Qt::MouseButton b, const std::vector<QPoint>& path,
              Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mousePress(main, b, mods, path.front());
        for (size_t i = 1; i < path.size(); ++i) {
            QMouseEvent move(QEvent::MouseMove, path[i], main->mapToGlobal(path[i]), Qt::NoButton,
                             b, mods);
            QApplication::sendEvent(main, &move);
        }
        QTest::mouseRelease(main, b, mods, path.back());
    }

    std::vector<bool> selection() {
        std::vector<bool> s;
        for (Na3DViewFigureBase* f : doc.m_figures) s.push_back(f->isSelected());
        return s;
    }

    CTalvixDoc doc;
    QWidget* window = nullptr;
    Na3DViewManager* manager = nullptr;
    Na3DView* main = nullptr;
};

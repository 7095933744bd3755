#pragma once

// Helpers of the render window's session tests: the main tool bar's buttons and a window's own
// menu bar, clicked with the mouse as a user does.

#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include "figures/NaAppSession.h"

// Clicks the main frame's tool bar button of a command.
inline bool clickToolButton(NaAppSession& s, unsigned id) {
    for (QToolBar* bar : s.frame()->toolBars())
        for (QAction* a : bar->actions())
            if (a->data().toUInt() == id && bar->isVisible()) {
                QWidget* button = bar->widgetForAction(a);
                if (!button || !a->isEnabled()) return false;
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
    return false;
}

// Clicks through a window's own menu bar with the mouse.
inline bool clickWindowMenu(QMainWindow* w, const QString& title, const QString& item) {
    w->raise();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    NaAppSession::settle();
    QMenuBar* bar = w->menuBar();
    QAction* top = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == title) top = a;
    if (!top || !top->isEnabled()) return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu* menu = top->menu();
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 3000)) return false;
    for (QAction* a : menu->actions())
        if (a->text() == item) {
            if (!a->isEnabled()) break;
            const QPoint at = menu->actionGeometry(a).center();
            QTest::mouseMove(menu, at);
            QTest::mouseClick(menu, Qt::LeftButton, {}, at);
            NaAppSession::settle();
            return true;
        }
    menu->close();
    return false;
}

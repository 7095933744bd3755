#pragma once

// Helper of the render window's session tests: the main tool bar's buttons, clicked with the
// mouse as a user does.

#include <QTest>
#include <QToolBar>

#include "figures/NaAppSession.h"

// Clicks the main frame's tool bar button of a command, once the frame's idle update has
// enabled it (a few seconds at the most, as a user waits for a greyed button).
inline bool clickToolButton(NaAppSession& s, unsigned id) {
    for (QToolBar* bar : s.frame()->toolBars())
        for (QAction* a : bar->actions())
            if (a->data().toUInt() == id && bar->isVisible()) {
                QWidget* button = bar->widgetForAction(a);
                if (!button || !QTest::qWaitFor([a] { return a->isEnabled(); }, 3000))
                    return false;
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
    return false;
}

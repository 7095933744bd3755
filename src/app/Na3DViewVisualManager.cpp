/*
 * Colours the main frame through a single style sheet, which Qt also applies to the frame's child
 * widgets and which replaces any sheet set on the frame before.
 */
#include "app/Na3DViewVisualManager.h"

#include <QWidget>

void Na3DViewVisualManager::apply(QWidget* frame) {
    // The last rule matches a dynamic property "active" on the dock widget; Qt does not
    // re-evaluate such selectors when the property changes, so the widget must be repolished then.
    frame->setStyleSheet(QStringLiteral(
        "QMenuBar, QToolBar, QStatusBar { background: rgb(210, 210, 240); }"
        "QToolBar { border: none; }"
        "QToolButton:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
        " stop:0 rgb(151, 217, 251), stop:1 rgb(224, 255, 255)); }"
        "QMenu::item:selected, QMenuBar::item:selected { color: black;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
        " stop:0 rgb(151, 217, 251), stop:1 rgb(224, 255, 255)); }"
        "QDockWidget::title { background: rgb(188, 188, 188); color: black; padding: 2px; }"
        "QDockWidget[active=\"true\"]::title { background: qlineargradient(x1:0, y1:0, x2:0,"
        " y2:1, stop:0 rgb(95, 175, 255), stop:1 rgb(105, 210, 255)); }"));
}

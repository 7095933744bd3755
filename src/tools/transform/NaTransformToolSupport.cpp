/*
 * Helpers for mouse-driven tools: one discards the normal and indices of a 3D pick, the other
 * retires a panel.
 */
#include "tools/transform/NaTransformToolSupport.h"

#include "foundation/Na3DPoint.h"
#include "navigation/ui/NaToolDialog.h"
#include "view/Na3DView.h"

bool naPick3DPoint(Na3DView* view, const QPoint& point, Na3DPoint& p) {
    Na3DPoint normal;
    int figure = -1, element = -1;
    return view->Get3DPointByMouse(p, normal, figure, element, point.x(), point.y());
}

void naClosePanel(NaToolDialog* panel) {
    if (!panel) return;
    // Cleared before hide(), so that nothing the hiding sets off can call back into the ending
    // tool.
    panel->onOk = panel->onCancel = nullptr;
    panel->hide();
    panel->deleteLater();
}

/*
 * Moves the views' drawing planes to the held origin and keeps the main view's former plane in
 * exchange, so one swap serves both undo and redo.
 */
#include "navigation/NaSetDPCommand.h"

#include "document/CTalvixDoc.h"
#include "navigation/NaCursorMath.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

bool NaSetDPCommand::setPlane(const Na3DTriangle& plane) {
    // After an undo m_plane holds the state that redo needs, so it must not be overwritten.
    if (isUndone()) return false;
    m_plane = plane;
    return true;
}

bool NaSetDPCommand::swap() {
    auto* manager =
        m_document ? dynamic_cast<Na3DViewManager*>(m_document->getViewHooks()) : nullptr;
    Na3DView* main = manager ? manager->getMainView() : nullptr;
    if (!main) return true;
    // Read before the loop replaces the planes. Holding origin z=0 with the main view at z=5, undo
    // moves the views to 0 and keeps 5 for redo.
    const Na3DTriangle old = main->getActiveDrawingPlane();
    const Na3DPoint origin = m_plane.getPoint0();
    for (int i = 0; i < manager->viewCount(); ++i) {
        Na3DView* v = manager->getView(i);
        v->drawingPlane = NaCursorMath::planeAt(v->getActiveDrawingPlane(), origin);
    }
    m_plane = old;
    manager->redrawViews(0);
    return true;
}

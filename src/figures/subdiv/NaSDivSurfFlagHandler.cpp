/*
 * Shared mechanics of tools that set or clear flags on a control mesh. Construction shuts history
 * off and shows the dialog; documentForEdit switches recording on at the first edit. During a
 * drag, beginDrag, trackRectangle and pickRectangle run in that order and share m_start, while the
 * derived tool clears m_dragging itself. Derived destructors call removeRectangle, unlockHistory
 * and releaseDialog.
 */
#include "figures/subdiv/NaSDivSurfFlagHandler.h"

#include <algorithm>
#include <cstdlib>

#include "document/CTalvixDoc.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "figures/subdiv/ui/NaSDivSurfFlagDlgs.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

NaSDivSurfFlagHandler::NaSDivSurfFlagHandler(Na3DViewManager* manager, NaSDivSurfFlagDlg* dialog)
    : m_manager(manager), m_dialog(dialog) {
    if (CTalvixDoc* doc = m_manager->document()) {
        doc->SetHistoryLock(true);
        doc->SetHistoryEnabled(false);
    }
    m_dialog->close = [this] { m_manager->endTool(); };
    NaToolWindow::showAtCorner(m_dialog, m_manager, NaToolWindow::Focus::MovesToWindow);
}

// Appends to m_figures, so a caller that wants just the new entries notes the size first. Bad
// indices, other figure types and figures without a control mesh are skipped, and the result is
// still true.
bool NaSDivSurfFlagHandler::collectFigures(const std::vector<int>& figureIndices) {
    CTalvixDoc* doc = m_manager->document();
    if (!doc) return false;
    for (int i : figureIndices) {
        if (i < 0 || i >= static_cast<int>(doc->m_figures.size())) continue;
        auto* f = dynamic_cast<Na3DViewSDivSurf*>(doc->m_figures[static_cast<size_t>(i)]);
        if (f && f->controlMesh()) m_figures.push_back(f);
    }
    return true;
}

// Enables recording but leaves the lock from the constructor on; unlockHistory lifts that.
CTalvixDoc* NaSDivSurfFlagHandler::documentForEdit() {
    CTalvixDoc* doc = m_manager->document();
    if (doc && m_historyNotYetEnabled) {
        doc->SetHistoryEnabled(true);
        m_historyNotYetEnabled = false;
    }
    return doc;
}

void NaSDivSurfFlagHandler::unlockHistory() {
    if (CTalvixDoc* doc = m_manager->document()) {
        doc->SetHistoryLock(false);
        doc->SetHistoryEnabled(true);
    }
}

void NaSDivSurfFlagHandler::releaseDialog() {
    // Both callbacks capture the handler, and the dialog lives on until its deferred deletion, so
    // they must be cleared first.
    m_dialog->apply = nullptr;
    m_dialog->close = nullptr;
    m_dialog->hide();
    m_dialog->deleteLater();
}

void NaSDivSurfFlagHandler::beginDrag(const QPoint& point, Na3DView* view) {
    // A second button pressed during a drag must not move the start corner.
    if (m_dragging) return;
    m_dragging = true;
    m_start = point;
    m_manager->captureMouse(view);
}

void NaSDivSurfFlagHandler::trackRectangle(const QPoint& point, Na3DView* view) {
    if (!m_dragging) return;
    removeRectangle();
    m_rectangle = view->addXorRectangle(m_start, point);
    m_rectangleView = view;
}

void NaSDivSurfFlagHandler::removeRectangle() {
    // A zero handle means no rectangle is shown, which makes repeated calls harmless.
    if (m_rectangle && m_rectangleView) m_rectangleView->frame->removeXorPolyline(m_rectangle);
    m_rectangle = 0;
}

// With `least` 4, a drag from (10, 20) to (30, 21) gives the centre (20, 20), width 20 and height
// 4.
std::vector<int> NaSDivSurfFlagHandler::pickRectangle(const QPoint& point, Na3DView* view,
                                                      int least, bool vertices,
                                                      std::size_t count) const {
    // The pick window is centred between the two corners.
    const int x = (m_start.x() + point.x()) / 2, y = (m_start.y() + point.y()) / 2;
    const unsigned w = static_cast<unsigned>(std::max(std::abs(point.x() - m_start.x()), least));
    const unsigned h = static_cast<unsigned>(std::max(std::abs(point.y() - m_start.y()), least));
    std::vector<int> hits;
    if (vertices)
        view->pickVertexObjects(hits, x, y, w, h, true);
    else
        view->pickToolObjects(hits, x, y, w, h, true);
    // Callers use the hits as subscripts without a further check, so foreign indices are dropped
    // here.
    hits.erase(std::remove_if(hits.begin(), hits.end(),
                              [count](int i) {
                                  return i < 0 || i >= static_cast<int>(count);
                              }),
               hits.end());
    return hits;
}

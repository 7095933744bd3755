/*
 * Collects a line of screen points in one view and cuts the target figures along it. Presses and
 * held moves go through takePoint, which snaps, and addPoint, which stores the point and extends
 * the rubber band; cut turns the points into rays of the line's view and passes them to the
 * targets. m_xs and m_ys run in parallel, m_view is the view whose pixels they count, and
 * m_rubberBand is a handle in that view's frame, 0 when no band is drawn. A cut that records a
 * step also saves the former targets, which afterUndo and afterRedo swap back.
 */
#include "tools/generate/NaCutHandler.h"

#include <QGuiApplication>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "figures/mesh/Na3DVTPMCommandComposite.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/NaConstants.h"
#include "foundation/NaLinePlane.h"
#include "tools/generate/ui/NaCutDlg.h"
#include "view/Na3DVDPlaneDrawObject.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "view/NaPickHelpers.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

namespace {

NaWindowPoint windowPoint(double x, double y) {
    NaWindowPoint p;
    p.x = static_cast<int32_t>(std::lround(x));
    p.y = static_cast<int32_t>(std::lround(y));
    return p;
}

}  // namespace

NaCutHandler::NaCutHandler(Na3DViewManager* manager, const std::vector<int>& targets, bool edgeSlit)
    : m_manager(manager), m_edgeSlit(edgeSlit) {
    CTalvixDoc* doc = m_manager->document();
    if (doc)
        for (int i : targets)
            if (i >= 0 && i < static_cast<int>(doc->m_figures.size()))
                m_targets.push_back(doc->m_figures[static_cast<size_t>(i)]);
    m_dialog = new NaCutDlg(m_edgeSlit);
    // The edge slit hands over the focused view; the cut tool passes nullptr, which cut replaces
    // by the view of the line.
    m_dialog->cut = [this] { cut(m_edgeSlit ? m_manager->getFocusedView() : nullptr); };
    m_dialog->close = [this] { m_manager->endTool(); };
    NaToolWindow::showAtCorner(m_dialog, m_manager);
    if (doc) doc->SetHistoryLock(true);
}

NaCutHandler::~NaCutHandler() {
    // The callbacks capture this handler, while the dialog lives on until deleteLater takes
    // effect, so they are emptied first.
    m_dialog->cut = nullptr;
    m_dialog->close = nullptr;
    m_dialog->hide();
    m_dialog->deleteLater();
    if (CTalvixDoc* doc = m_manager->document()) doc->SetHistoryLock(false);
    removeRubberBand();
}

void NaCutHandler::getPrompt(std::wstring& text) {
    text = m_edgeSlit ? L"左ボタンで切断線を指定し、三角形メッシュの辺に切れ目を入れます。"
                        L"右クリック：直前の点を解除します。"
                      : L"左ボタンで切断線を指定し、図形を切断したり切れ目を入れたりします。"
                        L"右クリック：直前の点を解除します。";
}

void NaCutHandler::removeRubberBand() {
    // The handle belongs to the frame of m_view, so the band has to go before m_view is set to
    // another view.
    if (m_rubberBand && m_view) m_view->frame->removeXorPolyline(m_rubberBand);
    m_rubberBand = 0;
}

void NaCutHandler::clearLine() {
    removeRubberBand();
    m_xs.clear();
    m_ys.clear();
    updateCutButton();
}

void NaCutHandler::updateCutButton() {
    m_dialog->cutButton->setEnabled(m_xs.size() >= 2);
}

void NaCutHandler::drawOverlay(Na3DView* view) {
    // A repaint of the line's view drops the band; the next mouse move draws it again.
    if (view == m_view) removeRubberBand();
}

// Returns false when grid snapping is on and the mouse ray gives no usable point on the drawing
// plane; the callers then drop the point.
bool NaCutHandler::takePoint(const QPoint& mouse, Na3DView* view, double& x, double& y) {
    x = mouse.x();
    y = mouse.y();
    if (m_dialog->snapsToGrid()) {
        Na3DSegment ray;
        view->frame->screenToRay(ray, x, y);
        Na3DPoint hit;
        if (!intersectLineTrianglePlane(hit, ray, view->drawingPlane)) return false;
        if (!naSensiblePlaneCrossing(hit, ray)) return false;
        // A point the grid cannot snap stays where the ray meets the plane.
        double i = 0, j = 0;
        if (view->planeDrawObject->snapToGrid(i, j, hit))
            view->planeDrawObject->getGridPoint(hit, i, j);
        view->frame->worldToScreen(x, y, hit);
        return true;
    }
    if ((QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) && !m_xs.empty() &&
        view == m_view) {
        // Shift keeps the line vertical, horizontal or at 45 degrees.
        const double dx = x - m_xs.back(), dy = y - m_ys.back();
        // The factor is about the tangent of 67.5 degrees, halfway between 45 and 90: dx 10 and dy
        // 30 exceed 24.14 and give a vertical line.
        if (std::fabs(dy) > 2.414 * std::fabs(dx)) {
            x = m_xs.back();
        } else if (std::fabs(dx) > 2.414 * std::fabs(dy)) {
            y = m_ys.back();
        } else {
            // The diagonal takes the longer side and keeps both signs: dx -10 and dy 7 become -10
            // and 10.
            const double m = std::max(std::fabs(dx), std::fabs(dy));
            x = m_xs.back() + (dx < 0 ? -m : m);
            y = m_ys.back() + (dy < 0 ? -m : m);
        }
    }
    return true;
}

void NaCutHandler::addPoint(double x, double y, Na3DView* view) {
    // A line stays within one view; clearing it here, while m_view is still the old view, takes
    // the band off the right frame.
    if (!m_xs.empty() && view != m_view) clearLine();
    if (m_xs.empty()) {
        m_xs = {x};
        m_ys = {y};
    } else if (std::fabs(x - m_xs.back()) > 3 || std::fabs(y - m_ys.back()) > 3) {
        // From (100, 100), the point (103, 98) is dropped and (104, 100) kept, which stops a held
        // button from piling up points.
        m_xs.push_back(x);
        m_ys.push_back(y);
        if (m_rubberBand)
            view->frame->appendXorPolylinePoint(windowPoint(x, y), m_rubberBand);
        else
            m_rubberBand = view->frame->addXorPolyline(
                {windowPoint(m_xs.front(), m_ys.front()), windowPoint(x, y)});
    }
    m_view = view;
    updateCutButton();
}

void NaCutHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    double x, y;
    if (!takePoint(point, view, x, y)) return;
    addPoint(x, y, view);
    m_buttonHeld = true;
}

void NaCutHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (m_xs.empty()) return;
    double x, y;
    if (!takePoint(point, view, x, y)) return;
    if (m_buttonHeld) {
        addPoint(x, y, view);
        return;
    }
    if (view != m_view) {
        if (m_rubberBand)
            m_view->frame->moveLastXorPolylinePoint(windowPoint(m_xs.back(), m_ys.back()),
                                                    m_rubberBand);
        return;
    }
    if (m_rubberBand) {
        m_view->frame->moveLastXorPolylinePoint(windowPoint(x, y), m_rubberBand);
    } else {
        std::vector<NaWindowPoint> pts;
        for (size_t i = 0; i < m_xs.size(); ++i) pts.push_back(windowPoint(m_xs[i], m_ys[i]));
        pts.push_back(windowPoint(x, y));
        m_rubberBand = m_view->frame->addXorPolyline(pts);
    }
}

void NaCutHandler::onLButtonUp(const QPoint&, Na3DView*) {
    m_buttonHeld = false;
}

void NaCutHandler::onRButtonUp(const QPoint&, Na3DView*) {
    m_buttonHeld = false;
}

void NaCutHandler::onCaptureChanged(Na3DView*) {
    m_buttonHeld = false;
}

void NaCutHandler::onRButtonDown(const QPoint&, Na3DView* view) {
    if (view != m_view) {
        clearLine();
        return;
    }
    if (m_xs.empty()) return;
    removeRubberBand();
    m_xs.pop_back();
    m_ys.pop_back();
    if (m_xs.size() >= 2) {
        std::vector<NaWindowPoint> pts;
        for (size_t i = 0; i < m_xs.size(); ++i) pts.push_back(windowPoint(m_xs[i], m_ys[i]));
        // The last point goes in twice, since moves shift the band's last vertex: A, B, B lets the
        // second B follow the mouse while the first stays.
        pts.push_back(pts.back());
        m_rubberBand = m_view->frame->addXorPolyline(pts);
    }
    updateCutButton();
}

void NaCutHandler::onLButtonDblClk(const QPoint&, Na3DView* view) {
    if (m_xs.size() < 2) return;
    cut(view);
}

void NaCutHandler::cut(Na3DView* view) {
    CTalvixDoc* doc = m_manager->document();
    Na3DView* lineView = m_view;
    if (!doc || !lineView || m_xs.size() < 2) return;
    if (!view) view = lineView;
    removeRubberBand();
    m_manager->beginUpdate();
    std::vector<double> xs = m_xs, ys = m_ys;
    if (m_dialog->closesLine() && xs.size() >= 3) {
        // The start is repeated in the copies, so three points give four rays; two points would
        // merely run back over themselves.
        xs.push_back(xs.front());
        ys.push_back(ys.front());
    }
    std::vector<Na3DSegment> rays(xs.size());
    // The pixels belong to lineView, so the rays come from its frame even when another view was
    // passed in.
    for (size_t i = 0; i < xs.size(); ++i) lineView->frame->screenToRay(rays[i], xs[i], ys[i]);

    const std::vector<Na3DViewFigureBase*> before = m_targets;
    auto* step = new NaCommandComposite(m_edgeSlit ? L"辺の切断" : L"切断");
    std::vector<Na3DViewFigureBase*> kept, pieces;
    for (Na3DViewFigureBase* f : m_targets) {
        // A target no longer in the document drops out here; its index is looked up afresh because
        // an earlier cut in this loop can move it.
        auto at = std::find(doc->m_figures.begin(), doc->m_figures.end(), f);
        if (at == doc->m_figures.end()) continue;
        const int index = static_cast<int>(at - doc->m_figures.begin());
        if (m_edgeSlit) {
            kept.push_back(f);
            auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(f);
            if (!mesh) continue;
            if (Na3DVTPMCommandComposite* c =
                    mesh->cutEdges(rays, m_dialog->frontOnly(), view->frame, doc))
                step->add(c);
            continue;
        }
        std::vector<int> made;
        NaCommandBase* c = f->cut(made, index, rays, m_dialog->frontOnly() ? 1 : 0,
                                  m_dialog->connects() ? 1 : 0, lineView, doc);
        if (c) step->add(c);
        if (made.empty()) {
            kept.push_back(f);
        } else {
            // The figure was replaced by its pieces, which later cut lines cut again.
            for (int i : made)
                if (i >= 0 && i < static_cast<int>(doc->m_figures.size()))
                    pieces.push_back(doc->m_figures[static_cast<size_t>(i)]);
        }
    }
    // m_targets is replaced after the loop that walks it, so new pieces wait for the next cut.
    kept.insert(kept.end(), pieces.begin(), pieces.end());
    m_targets = kept;
    m_manager->endUpdate();
    // A cut that changed nothing leaves neither a step nor a saved target list, so both stay
    // paired for undo.
    if (step->childCount() > 0) {
        doc->AddCommand(step);
        doc->m_modified = true;
        doc->m_sceneChanged = true;
        m_undoTargets.push_back(before);
        m_redoTargets.clear();
    } else {
        delete step;
    }
    m_manager->redrawViews(0);
    clearLine();
    if (m_firstCut) {
        m_firstCut = false;
        doc->SetHistoryEnabled(true);
    }
}

// Swaps the present targets with those before the cut: if A was cut into B and C, undo brings back
// A and keeps B and C for redo.
void NaCutHandler::afterUndo() {
    if (m_undoTargets.empty()) return;
    m_redoTargets.push_back(m_targets);
    m_targets = m_undoTargets.back();
    m_undoTargets.pop_back();
}

void NaCutHandler::afterRedo() {
    if (m_redoTargets.empty()) return;
    m_undoTargets.push_back(m_targets);
    m_targets = m_redoTargets.back();
    m_redoTargets.pop_back();
}

/*
 * Turns mouse input, panel callbacks and animation time changes into calls on the session, which
 * holds the markers, the selection and the pending changes. The session's sub-mode decides the
 * route: 0 picks and moves points, 1 arranges on a plane, 2 on a line, 3 scales. In sub-modes 0
 * and 3 a press sets a flag for the kind of drag, mouse moves and the release act on that flag,
 * and a lost capture clears it. The panels reach back through callbacks that the constructor sets
 * and the destructor empties before closing them.
 */
#include "tools/transform/NaMoveCPointHandler.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>

#include "document/CTalvixDoc.h"
#include "document/NaVertexMarker.h"
#include "foundation/NaConstants.h"
#include "navigation/NaNavCursors.h"
#include "tools/transform/NaTransformToolSupport.h"
#include "tools/transform/NaMoveCPointParam.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Red is the lowest byte of the colour value.
constexpr uint32_t kRed = 0x0000FF;

// The key is read at the moment of the call, so pressing or releasing Ctrl during a drag takes
// effect with the next mouse move.
bool ctrlHeld() {
    return QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
}

NaWindowPoint onScreen(Na3DView* view, const Na3DPoint& p) {
    double x = 0, y = 0;
    view->frame->worldToScreen(x, y, p);
    // The casts cut the fraction towards zero, so 12.9 becomes pixel 12.
    return {static_cast<int>(x), static_cast<int>(y)};
}

}  // namespace

NaMoveCPointHandler::NaMoveCPointHandler(Na3DViewManager* manager,
                                         const std::vector<int>& figureIndices, bool animated)
    : m_manager(manager), m_gesture(manager) {
    // The session comes first because the views take its markers and three of the panels are
    // handed its raw pointer.
    m_session = std::make_unique<NaMoveCPointSession>(manager->document(), figureIndices, animated);
    for (NaVertexMarker* m : m_session->markers())
        for (int i = 0; i < m_manager->viewCount(); ++i)
            if (Na3DView* v = m_manager->getView(i)) v->frame->addVertexObject(m);
    manager->document()->m_sceneChanged = true;
    manager->redrawViews(0);

    // The other sub-modes' panels wait hidden.
    m_planePanel = new NaMoveCPointArrangeOnPlaneDlg(manager, m_session.get());
    m_linePanel = new NaMoveCPointArrangeOnLineDlg(manager, m_session.get());
    m_scalePanel = new NaMoveCPointExpandDlg(manager, m_session.get());
    for (NaMoveCPointArrangeDlg* d : {static_cast<NaMoveCPointArrangeDlg*>(m_planePanel.data()),
                                      static_cast<NaMoveCPointArrangeDlg*>(m_linePanel.data())}) {
        // Leaving an arranging panel is a change to sub-mode 0, so setSubmode() does the hiding,
        // the clearing of markers and the return of the picking panel.
        d->onLeave = [this] { setSubmode(0); };
        d->onRedraw = [this] { redraw(); };
    }
    m_scalePanel->onLeave = [this] { setSubmode(0); };
    m_scalePanel->onRedraw = [this] { redraw(); };
    m_scalePanel->onPromptChanged = [this] { refreshPromptAndCursor(); };
    if (animated)
        for (NaToolDialog* d : {static_cast<NaToolDialog*>(m_planePanel.data()),
                                static_cast<NaToolDialog*>(m_linePanel.data()),
                                static_cast<NaToolDialog*>(m_scalePanel.data())})
            d->setWindowTitle(d->windowTitle() + QStringLiteral("（アニメーション）"));

    m_panel = new NaMoveCPointParamDlg(manager, animated);
    m_panel->onApplyMove = [this](const Na3DPoint& world) { applyTypedMove(world); };
    m_panel->onDeselect = [this] { deselect(); };
    m_panel->onSubmode = [this](int n) { setSubmode(n); };
    m_panel->onGather = [this] { gather(); };
    m_panel->onPromptChanged = [this] { refreshPromptAndCursor(); };
    // The path callbacks are set for an animated session alone; otherwise they stay empty in the
    // panel.
    if (animated) {
        m_panel->selectionHasPaths = [this] {
            return m_session && m_session->selectionHasMovePaths();
        };
        m_panel->onMoveByPaths = [this] { moveByPaths(); };
        m_panel->onDeletePaths = [this] { deletePaths(); };
    }
    // Typing a move needs a selection; showSelection() enables the fields once there is one.
    m_panel->enableMoveEdits(false);
    m_panel->placeAndShow();
}

NaMoveCPointHandler::~NaMoveCPointHandler() {
    eraseOverlays();
    m_gesture.cancel();
    m_manager->beginUpdate();
    // The frames were given pointers to the session's markers, so they let go of them while the
    // session still exists.
    for (int i = 0; i < m_manager->viewCount(); ++i)
        if (Na3DView* v = m_manager->getView(i)) v->frame->clearVertexObjects();
    m_manager->clearMarkers();
    // A scaling in hand is filed or dropped as its panel's close does; the session then files
    // the pending move and unlocks the history.
    if (m_session->submode() == 3 && m_scalePanel) m_scalePanel->commitOrDrop();
    // The panels hold the session as a raw pointer. They are detached before the reset, since
    // closing them further down could otherwise reach a destroyed session.
    if (m_planePanel) m_planePanel->detachSession();
    if (m_linePanel) m_linePanel->detachSession();
    if (m_scalePanel) m_scalePanel->detachSession();
    m_session.reset();
    // The callbacks capture this handler. They are emptied before the panels close, because a
    // close that ran onLeave would call setSubmode() after the session is gone.
    if (m_panel) {
        m_panel->onApplyMove = nullptr;
        m_panel->onDeselect = m_panel->onGather = m_panel->onPromptChanged = nullptr;
        m_panel->onMoveByPaths = m_panel->onDeletePaths = nullptr;
        m_panel->selectionHasPaths = nullptr;
        m_panel->onSubmode = nullptr;
    }
    for (NaMoveCPointArrangeDlg* d : {static_cast<NaMoveCPointArrangeDlg*>(m_planePanel.data()),
                                      static_cast<NaMoveCPointArrangeDlg*>(m_linePanel.data())})
        if (d) d->onLeave = d->onRedraw = nullptr;
    if (m_scalePanel)
        m_scalePanel->onLeave = m_scalePanel->onRedraw = m_scalePanel->onPromptChanged = nullptr;
    naClosePanel(m_panel.data());
    naClosePanel(m_planePanel.data());
    naClosePanel(m_linePanel.data());
    naClosePanel(m_scalePanel.data());
    m_manager->endUpdate();
    if (CTalvixDoc* doc = m_manager->document()) doc->m_sceneChanged = true;
    m_manager->redrawViews(0);
}

// ---- panels and sub-modes ----

void NaMoveCPointHandler::redraw() {
    CTalvixDoc* doc = m_manager->document();
    // The scene is marked as changed when the session reports other element counts; a plain move
    // of points just repaints the views.
    if (doc && m_session && m_session->elementCountsChanged()) doc->m_sceneChanged = true;
    m_manager->redrawViews(0);
}

void NaMoveCPointHandler::refreshPromptAndCursor() {
    // Prompt and cursor depend on the same state, the sub-mode and the panels' range and centre
    // modes, so they are refreshed together.
    m_manager->updatePrompt();
    for (int i = 0; i < m_manager->viewCount(); ++i)
        if (Na3DView* v = m_manager->getView(i)) v->updateCursor();
}

void NaMoveCPointHandler::showSelection() {
    if (!m_panel) return;
    const auto& sel = m_session->selection();
    // Selection entries are indices into markers(). The first one supplies the position shown; an
    // empty selection shows zeros and disables the fields.
    const Na3DPoint first =
        sel.empty() ? Na3DPoint(0, 0, 0) : m_session->markers()[sel.front()]->getPosition();
    m_panel->showMove(m_session->currentMove(), first);
    m_panel->enableMoveEdits(!sel.empty());
}

void NaMoveCPointHandler::setSubmode(int n) {
    const int old = m_session->submode();
    // Asking for the current sub-mode does nothing, so callers may request 0 again after a panel
    // has already returned there.
    if (n == old) return;
    m_manager->beginUpdate();
    // The session can refuse the change. The panels, overlays and markers then stay as they are,
    // and endUpdate() still runs before the early return.
    const bool changed = m_session->setSubmode(n);
    // A preview of the line or plane, or a picked scale centre, belongs to the sub-mode left.
    if (changed && old != 0) m_manager->clearMarkers();
    m_manager->endUpdate();
    if (!changed) return;
    eraseOverlays();
    // Leaving sub-mode 0 writes the current move into its panel. Between or out of the others, the
    // panel's buttons and fields are matched to the selection as it now stands.
    if (old == 0) {
        showSelection();
    } else if (m_panel) {
        m_panel->updateButtons(static_cast<int>(m_session->selection().size()));
        m_panel->enableMoveEdits(!m_session->selection().empty());
    }
    // Values other than 0, 1 and 2 lead to the scaling panel.
    NaToolDialog* shown = n == 0   ? static_cast<NaToolDialog*>(m_panel.data())
                          : n == 1 ? static_cast<NaToolDialog*>(m_planePanel.data())
                          : n == 2 ? static_cast<NaToolDialog*>(m_linePanel.data())
                                   : static_cast<NaToolDialog*>(m_scalePanel.data());
    for (NaToolDialog* d : {static_cast<NaToolDialog*>(m_panel.data()),
                            static_cast<NaToolDialog*>(m_planePanel.data()),
                            static_cast<NaToolDialog*>(m_linePanel.data()),
                            static_cast<NaToolDialog*>(m_scalePanel.data())})
        if (d && d != shown) d->hide();
    if (shown) shown->placeAndShow();
    // The start-up work runs after the session has switched and the panel is shown. The plane and
    // line panels begin with an automatic fit, while scaling takes a fresh centre and box, since
    // the selection may have changed since the last visit.
    if (n == 1 && m_planePanel) m_planePanel->fitPlane();
    if (n == 2 && m_linePanel) m_linePanel->fitLine();
    if (n == 3 && m_scalePanel) m_scalePanel->beginScaling();
    redraw();
    refreshPromptAndCursor();
}

void NaMoveCPointHandler::applyTypedMove(const Na3DPoint& world) {
    if (m_session->selection().empty() || !m_panel) return;
    // The falloff is owned here and lent to the session for the call; a null pointer means that
    // none is in effect.
    auto transfer = falloff();
    m_manager->beginUpdate();
    m_session->applyMove(world, transfer.get(), !ctrlHeld());
    m_manager->endUpdate();
    redraw();
}

void NaMoveCPointHandler::deselect() {
    m_manager->beginUpdate();
    m_session->clearSelection();
    m_manager->endUpdate();
    if (m_panel) m_panel->enableMoveEdits(false);
    redraw();
}

void NaMoveCPointHandler::gather() {
    // Gathering needs at least two points, so a smaller selection leaves both the session and the
    // panel unchanged.
    if (m_session->selection().size() < 2) return;
    m_manager->beginUpdate();
    m_session->gather();
    m_manager->clearMarkers();
    m_manager->endUpdate();
    if (m_panel) {
        m_panel->showMove(Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 0));
        m_panel->updateButtons(0);
        m_panel->enableMoveEdits(false);
    }
    redraw();
}

// Puts the panel into the state for an empty selection: zeros, buttons for a count of 0 and
// disabled move fields. It does not touch the session's own selection, so callers run their
// session call first.
void NaMoveCPointHandler::showNoSelection() {
    if (!m_panel) return;
    m_panel->showMove(Na3DPoint(0, 0, 0), Na3DPoint(0, 0, 0));
    m_panel->updateButtons(0);
    m_panel->enableMoveEdits(false);
}

void NaMoveCPointHandler::moveByPaths() {
    if (m_session->selection().empty()) return;
    m_manager->beginUpdate();
    m_session->moveByPaths();
    m_manager->endUpdate();
    showNoSelection();
    redraw();
}

void NaMoveCPointHandler::deletePaths() {
    if (m_session->selection().empty()) return;
    m_manager->beginUpdate();
    m_session->deleteMovePaths();
    m_manager->endUpdate();
    showNoSelection();
    redraw();
}

// Builds a new object from the panel's current values at each call, so changed settings apply from
// the next mouse move. The result is null without a panel, with the falloff switched off, or when
// the object reports no radius. The caller owns it and has to keep it until the session call
// returns.
std::unique_ptr<NaMoveCPointParam> NaMoveCPointHandler::falloff() const {
    if (!m_panel || !m_panel->falloff()) return nullptr;
    auto p = std::make_unique<NaMoveCPointParam>(m_panel->radius(), m_panel->axisLength(),
                                                 m_panel->radialProfile(), m_panel->axialProfile());
    if (!p->hasRadius()) return nullptr;
    return p;
}

// ---- overlays ----

void NaMoveCPointHandler::eraseOverlays() {
    for (NaXorOverlay& o : m_overlay) o.clear();
}

void NaMoveCPointHandler::drawOverlay(Na3DView* view) {
    for (NaXorOverlay& o : m_overlay) o.viewPainted(view);
}

std::vector<int> NaMoveCPointHandler::pickRect(Na3DView* view, const QPoint& a, const QPoint& b) {
    // The pick takes a centre and a size, so the corners may come in either order. From (100, 50)
    // to (40, 54) the centre is (70, 52), the width 60 and the height 10, because both sides are
    // raised to at least 10 pixels. A click without movement therefore still covers a 10 by 10
    // area.
    const QPoint mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    const unsigned w = std::max(10, std::abs(b.x() - a.x()));
    const unsigned h = std::max(10, std::abs(b.y() - a.y()));
    std::vector<int> names;
    view->pickVertexObjects(names, mid.x(), mid.y(), w, h, false);
    std::vector<int> hits;
    const int n = static_cast<int>(m_session->markers().size());
    // The names are used as indices into markers(), so those outside its range are dropped.
    for (int name : names)
        if (name >= 0 && name < n) hits.push_back(name);
    return hits;
}

// ---- buttons ----

void NaMoveCPointHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    buttonDown(point, view, true);
}

void NaMoveCPointHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    buttonDown(point, view, false);
}

void NaMoveCPointHandler::buttonDown(const QPoint& point, Na3DView* view, bool left) {
    // A press of the other button while a drag runs changes nothing.
    if (m_gesture.isDragging() || !m_panel) return;
    switch (m_session->submode()) {
        case 0:
            if (left) {
                pickDown(point, view);
            } else {
                // The fields are read before the press is acted on. In range mode the right button
                // sizes the falloff just as the left one does; otherwise it opens a rectangle that
                // deselects.
                m_panel->readFields();
                if (m_panel->rangeMode()) {
                    eraseOverlays();
                    m_sizing = true;
                    m_gesture.press(point, view, false, NaDragGesture::Band::Rectangle);
                } else {
                    m_rectDeselecting = true;
                    m_gesture.press(point, view, false, NaDragGesture::Band::Rectangle);
                }
            }
            break;
        case 1:
        case 2:
            arrangeDown(point, view, left);
            break;
        default:
            scaleDown(point, view);
            // scaleDown() sets m_scaling when a scale drag really begins. After picking a centre
            // or failing to read the fields it stays false, and then no gesture may start.
            if (m_scaling) m_gesture.press(point, view, left, NaDragGesture::Band::None);
            break;
    }
}

void NaMoveCPointHandler::pickDown(const QPoint& point, Na3DView* view) {
    m_panel->readFields();
    if (m_panel->rangeMode()) {
        eraseOverlays();
        m_sizing = true;
        m_gesture.press(point, view, true, NaDragGesture::Band::Rectangle);
        return;
    }
    // The target mode is noted at the press, so the drag keeps its meaning until the release.
    m_moveToPoint = m_panel->targetMode();
    if (m_moveToPoint) eraseOverlays();
    const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    std::vector<int> names;
    view->pickVertexObjects(names, point.x(), point.y(), 10, 10, true);
    std::vector<int> hits;
    for (int name : names)
        if (name >= 0 && name < static_cast<int>(m_session->markers().size())) hits.push_back(name);
    // A press on empty space opens a selection rectangle when Shift is held or nothing is
    // selected. With a selection and no Shift it goes on to the move below, so existing points can
    // be dragged without hitting one of them.
    if (hits.empty() && (shift || m_session->selection().empty())) {
        eraseOverlays();
        // Cleared because the press now belongs to a rectangle, and the flag must not remain for a
        // later move.
        m_moveToPoint = false;
        m_rectSelecting = true;
        m_gesture.press(point, view, true, NaDragGesture::Band::Rectangle);
        return;
    }
    m_gesture.press(point, view, true, NaDragGesture::Band::None);
    // The click changes the selection before beginDrag(), so the drag starts from the points just
    // picked.
    if (!hits.empty()) {
        m_manager->beginUpdate();
        m_session->click(hits, shift);
        m_manager->endUpdate();
        showSelection();
        m_manager->redrawViews(0);
    }
    m_panel->updateButtons(static_cast<int>(m_session->selection().size()));
    m_moving = true;
    m_session->beginDrag();
}

void NaMoveCPointHandler::arrangeDown(const QPoint& point, Na3DView* view, bool left) {
    NaMoveCPointArrangeDlg* dialog = m_session->submode() == 1
                                         ? static_cast<NaMoveCPointArrangeDlg*>(m_planePanel)
                                         : static_cast<NaMoveCPointArrangeDlg*>(m_linePanel);
    if (!dialog) return;
    if (!left) {
        // The test comes before the removal, while pickedCount() still includes the point being
        // taken back. On a line, the rubber band needs one picked point; on a plane it may follow
        // one or two.
        if (m_session->submode() == 1 || dialog->pickedCount() == 1) eraseOverlays();
        dialog->removePickedPoint();
        return;
    }
    Na3DPoint p;
    // A press that finds no 3D point leaves the earlier picks and the rubber band alone.
    if (!naPick3DPoint(view, point, p)) return;
    dialog->addPickedPoint(p);
    if (m_session->submode() == 1) {
        eraseOverlays();
        // After the second point the band becomes a triangle at once, without waiting for the next
        // mouse move.
        if (dialog->pickedCount() == 2) arrangeBand(point, view);
    } else if (dialog->pickedCount() == 1) {
        eraseOverlays();
    }
}

void NaMoveCPointHandler::arrangeBand(const QPoint& point, Na3DView* view) {
    NaMoveCPointArrangeDlg* dialog = m_session->submode() == 1
                                         ? static_cast<NaMoveCPointArrangeDlg*>(m_planePanel)
                                         : static_cast<NaMoveCPointArrangeDlg*>(m_linePanel);
    if (!dialog) return;
    const int count = dialog->pickedCount();
    if (count == 0) return;
    eraseOverlays();
    // The panel keeps its points in user coordinates, whereas the projection to the screen needs
    // world coordinates.
    auto world = [this, dialog](int k) {
        Na3DPoint p = dialog->point(k);
        m_manager->document()->PointUCSToWorld(p);
        return p;
    };
    const NaWindowPoint mouse{point.x(), point.y()};
    std::vector<NaWindowPoint> band;
    // One picked point gives a segment to the mouse. Two give a closed outline, with the first
    // point repeated at the end so that the side between the picked points is drawn too.
    if (count == 1) {
        band = {onScreen(view, world(0)), mouse};
    } else {
        const NaWindowPoint a = onScreen(view, world(0)), b = onScreen(view, world(1));
        band = {a, mouse, b, a};
    }
    m_overlay[0].showPolyline(view, band);
}

void NaMoveCPointHandler::scaleDown(const QPoint& point, Na3DView* view) {
    // Reading the fields first lets typed factors and a typed centre count as the start of the
    // drag; an unreadable field stops it.
    if (!m_scalePanel || !m_scalePanel->readFields()) return;
    // In centre mode a press picks the centre and returns with m_scaling unset. A successful pick
    // is marked in world coordinates, and setCentre() converts it for the fields.
    if (m_scalePanel->centreMode()) {
        m_manager->clearMarkers();
        Na3DPoint p;
        if (naPick3DPoint(view, point, p)) {
            m_manager->addMarkerPoint(p, kRed);
            m_scalePanel->setCentre(p);
            m_manager->redrawMarkers();
        }
        return;
    }
    m_scaling = true;
    // The factors at the press are kept because each mouse move computes new ones from them and
    // the whole drag, not from the previous step.
    m_scalePanel->setDragStart(m_scalePanel->factors());
    m_manager->beginUpdate();
    m_session->beginChanges();
    m_manager->endUpdate();
}

void NaMoveCPointHandler::endScaleDrag() {
    // Release and lost capture both come here, and the flag makes endChanges() run once for each
    // beginChanges().
    if (!m_scaling) return;
    m_scaling = false;
    m_manager->beginUpdate();
    m_session->endChanges();
    m_manager->endUpdate();
    redraw();
}

void NaMoveCPointHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    // A double click arranges only while pickedCount() is 0, so a plane or line that is still
    // being picked is not applied half finished.
    if (m_session->submode() == 1 && m_planePanel && m_planePanel->pickedCount() == 0)
        m_planePanel->arrange();
    else if (m_session->submode() == 2 && m_linePanel && m_linePanel->pickedCount() == 0)
        m_linePanel->arrange();
}

void NaMoveCPointHandler::onRButtonDblClk(const QPoint& point, Na3DView* view) {
    onLButtonDblClk(point, view);
}

// ---- moves ----

void NaMoveCPointHandler::sizeFalloff(const QPoint& point, Na3DView* view, bool drawBands) {
    const QPoint press = m_gesture.pressPoint();
    if (drawBands) {
        eraseOverlays();
        m_gesture.move(point, view);
        const int y = (press.y() + point.y()) / 2;
        // A level line at half the height of the drag, reaching 10 pixels past both ends when
        // dragging to the right: from (100, 100) to (200, 160) it runs at y 130 from x 90 to x
        // 210.
        m_overlay[1].showLine(view, QPoint(press.x() - 10, y), QPoint(point.x() + 10, y));
    }
    double w = 0, h = 0, axisLength = 0, radius = 0;
    view->frame->getViewSize(w, h);
    // The pixel offsets go in with both the client size and the view's own size, so the function
    // can relate pixels to lengths. The release calls this without bands, which just writes the
    // final sizes to the panel.
    NaTransformMath::falloffSizeFromDrag(point.x() - press.x(), point.y() - press.y(),
                                         view->clientWidth(), view->clientHeight(), w, h,
                                         axisLength, radius);
    m_panel->setFalloffSize(axisLength, radius);
}

void NaMoveCPointHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_panel) return;
    const int submode = m_session->submode();
    // Arranging follows the mouse between clicks with no button held, so this branch has to come
    // before the test for a running drag.
    if (submode == 1 || submode == 2) {
        arrangeBand(point, view);
        return;
    }
    if (!m_gesture.isDragging()) return;
    if (submode == 3) {
        if (!m_scaling || !m_scalePanel) return;
        // The offset is measured from the press and combined with dragStart(), so returning the
        // mouse to the press point brings back the factors of the start, and rounding does not
        // build up over many moves.
        const QPoint d = point - m_gesture.pressPoint();
        Na3DPoint move(0, 0, 0);
        view->getMoveByMouse(move, d.x(), d.y(), m_scalePanel->getCentre());
        // The factors belong to the axes of the user system, so the world movement is converted
        // before it is compared with the box.
        m_manager->document()->VectorWorldToUCS(move);
        m_scalePanel->applyScale(NaTransformMath::scaleDragFactors(m_scalePanel->dragStart(), move,
                                                                   m_scalePanel->selectionBox(),
                                                                   m_scalePanel->sameRatio()),
                                 false);
        return;
    }
    if (m_rectSelecting || m_rectDeselecting) {
        m_gesture.move(point, view);
        return;
    }
    if (m_sizing) {
        sizeFalloff(point, view, true);
        return;
    }
    if (!m_moving || m_session->selection().empty()) return;
    // In target mode the points stay put during the drag; a line from the anchor to the mouse
    // shows the intended move, which happens on release.
    if (m_moveToPoint) {
        eraseOverlays();
        const NaWindowPoint a = onScreen(view, m_session->anchorPosition());
        m_overlay[0].showLine(view, QPoint(a.x, a.y), point);
        return;
    }
    const QPoint d = point - m_gesture.pressPoint();
    Na3DPoint displacement(0, 0, 0);
    // This is the whole displacement since the press and not the step since the last event, so
    // dragTo() has to be given totals.
    view->getMoveByMouse(displacement, d.x(), d.y(), m_session->anchorPosition());
    auto transfer = falloff();
    m_manager->beginUpdate();
    m_session->dragTo(displacement, transfer.get(), !ctrlHeld());
    m_manager->endUpdate();
    showSelection();
    redraw();
}

void NaMoveCPointHandler::moveToPickedPoint(const QPoint& point, Na3DView* view) {
    Na3DPoint p;
    if (!m_session->selection().empty() && naPick3DPoint(view, point, p)) {
        // applyMove() takes a total, so the gap between the anchor and the picked point is added
        // to the base move: an anchor at 5, a pick at 9 and a base move of 2 give 6. If the pick
        // fails, nothing moves and the redraw below still runs.
        const Na3DPoint total = p - m_session->anchorPosition() + m_session->baseMove();
        auto transfer = falloff();
        m_manager->beginUpdate();
        m_session->applyMove(total, transfer.get(), !ctrlHeld());
        m_manager->endUpdate();
        m_panel->showMove(m_session->currentMove(), m_session->anchorPosition());
    }
    redraw();
}

void NaMoveCPointHandler::buttonUp(const QPoint& point, Na3DView* view, bool left) {
    // Taken before release() ends the gesture, because the rectangle pick below needs both
    // corners.
    const QPoint press = m_gesture.pressPoint();
    // A release that does not end the running gesture is ignored, which matches buttonDown()
    // ignoring a second button during a drag.
    if (!m_gesture.release(left)) return;
    if (m_session->submode() == 3) {
        endScaleDrag();
        return;
    }
    if (m_rectSelecting || m_rectDeselecting) {
        // Remembers which rectangle it was before both flags are cleared.
        const bool select = m_rectSelecting;
        m_rectSelecting = m_rectDeselecting = false;
        eraseOverlays();
        const std::vector<int> hits = pickRect(view, press, point);
        // A rectangle that catches no marker leaves the selection as it was.
        if (!hits.empty()) {
            m_manager->beginUpdate();
            if (select)
                m_session->selectRect(hits);
            else
                m_session->deselectRect(hits);
            m_manager->endUpdate();
            showSelection();
        }
        if (m_panel) m_panel->updateButtons(static_cast<int>(m_session->selection().size()));
        m_manager->redrawViews(0);
        return;
    }
    if (m_sizing) {
        m_sizing = false;
        eraseOverlays();
        // Range mode lasts for one drag. It is switched off before the prompt and cursor are
        // refreshed, so that they describe picking again.
        m_panel->setRangeMode(false);
        sizeFalloff(point, view, false);
        refreshPromptAndCursor();
        return;
    }
    if (!m_moving) return;
    m_moving = false;
    if (m_moveToPoint) {
        // The flag is cleared before the move, so the next press starts afresh even if no 3D point
        // is found under the mouse.
        m_moveToPoint = false;
        eraseOverlays();
        moveToPickedPoint(point, view);
        return;
    }
    m_manager->beginUpdate();
    m_session->endDrag();
    m_manager->endUpdate();
    redraw();
}

void NaMoveCPointHandler::onLButtonUp(const QPoint& point, Na3DView* view) {
    buttonUp(point, view, true);
}

void NaMoveCPointHandler::onRButtonUp(const QPoint& point, Na3DView* view) {
    buttonUp(point, view, false);
}

void NaMoveCPointHandler::onCaptureChanged(Na3DView*) {
    // Without a running drag there is nothing to wind up, so a capture change after a normal
    // release has no effect.
    if (!m_gesture.isDragging()) return;
    eraseOverlays();
    m_gesture.cancel();
    if (m_session->submode() == 3) {
        endScaleDrag();
        return;
    }
    // A rectangle ends without touching the selection, a sizing drag without new sizes ("範囲の
    // 指定" stays on).
    m_rectSelecting = m_rectDeselecting = m_sizing = false;
    // Points already dragged stay where they are, and endDrag() closes the move as a release
    // would. A move to a target is given up, since its points have not moved yet.
    if (m_moving) {
        m_moving = false;
        m_moveToPoint = false;
        m_manager->beginUpdate();
        m_session->endDrag();
        m_manager->endUpdate();
        redraw();
    }
}

void NaMoveCPointHandler::onAnimationTimeChanging() {
    // Without animation the tool ends here, and nothing of the handler is used after endTool().
    if (!m_session->animated()) {
        m_manager->endTool();
        return;
    }
    // The tool stays: what is in hand is filed, and the points follow their joints' new time.
    onCaptureChanged(nullptr);
    // The drag was ended above, so the sub-mode can now be wound up. Scaling calls commitOrDrop()
    // directly instead of the panel's leave(), which would stop at an unreadable field and leave
    // the record pending.
    switch (m_session->submode()) {
        case 1:
            if (m_planePanel) m_planePanel->cancel();
            break;
        case 2:
            if (m_linePanel) m_linePanel->cancel();
            break;
        case 3:
            if (m_scalePanel) m_scalePanel->commitOrDrop();
            setSubmode(0);
            break;
        default:
            break;
    }
    // Covers a missing panel and a cancel that did not lead back to sub-mode 0. The session has to
    // be picking points again before it is told of the time change.
    if (m_session->submode() != 0) setSubmode(0);
    m_manager->beginUpdate();
    m_session->animationTimeChanging();
    m_manager->endUpdate();
    showNoSelection();
    redraw();
}

void NaMoveCPointHandler::beforeUndo() {
    // The session goes first because the panel is then filled from its current move and selection.
    m_session->beforeUndo();
    showSelection();
}

void NaMoveCPointHandler::getPrompt(std::wstring& text) {
    switch (m_session->submode()) {
        case 1:
            text =
                L"左クリック：三点で配列させる平面を指定します。右クリック：直前の点を解除します。";
            return;
        case 2:
            text =
                L"左クリック：二点で配列させる直線を指定します。右クリック：直前の点を解除します。";
            return;
        case 3:
            text = m_scalePanel && m_scalePanel->centreMode()
                       ? L"左クリック：拡大中心を指定します。"
                       : L"ドラッグ：選択されている制御点を拡大します。";
            return;
        default:
            break;
    }
    // Range mode is tested before target mode, the same order pickDown() uses, so the prompt names
    // what a press will do when both are on.
    if (m_panel && m_panel->rangeMode())
        text = L"ドラッグ：影響を受ける領域の大きさを指定します。";
    else if (m_panel && m_panel->targetMode())
        text =
            L"左：制御点を指定、または移動先を指定します。＋Shift：前の選択が解除されません。右："
            L"選択を解除します。";
    else
        text =
            L"左：制御点を指定、または移動します。＋Shift：前の選択が解除されません。　右：選択を"
            L"解除します。";
}

QCursor NaMoveCPointHandler::getCursor() {
    // The destructor resets the session before it closes the panels, so a cursor asked for in
    // between falls back to sub-mode 0.
    switch (m_session ? m_session->submode() : 0) {
        case 1:
        case 2:
            return naNavigationCursor(461);
        case 3:
            // Picking a scale centre shows the same cursor as picking points for a plane or line;
            // dragging to scale has its own.
            return naNavigationCursor(m_scalePanel && m_scalePanel->centreMode() ? 461 : 165);
        default:
            if (m_panel && m_panel->rangeMode()) return QCursor(Qt::CrossCursor);
            return naNavigationCursor(168);
    }
}

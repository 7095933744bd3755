/*
 * Turns mouse drags and panel entries into an amount and a range, and reshapes the figures from
 * their starting positions on every change. Each change undoes the recorded moves and then applies
 * the deformation anew, so nothing accumulates from one mouse move to the next. m_moves holds the
 * points and records, while the subclass supplies deformPoint and has a builder fill m_frame. A
 * drag keeps one figure change open from press to release, and destroying the handler commits the
 * result.
 */
#include "tools/deform/NaGlobalCPointMoveHandler.h"

#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "foundation/NaConstants.h"
#include "navigation/NaNavCursors.h"
#include "tools/deform/ui/NaDeformToolDlg.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

// m_info is a reference, so `info` must outlive the handler.
NaGlobalCPointMoveHandler::NaGlobalCPointMoveHandler(Na3DViewManager* manager,
                                                     const NaDeformToolInfo& info, bool animated)
    : m_info(info), m_manager(manager), m_moves(manager ? manager->document() : nullptr, animated) {
    m_dialog = naMakeDeformToolDlg(this, manager, info);
    m_dialog->placeAndShow();
}

NaGlobalCPointMoveHandler::~NaGlobalCPointMoveHandler() {
    // A running drag is ended before anything else: endDrag still reads the panel, and the
    // figures' change must be closed before the commit.
    if (dragging()) {
        endDrag();
        m_manager->releaseMouseCapture();
    }
    if (m_dialog) {
        m_dialog->detach();
        m_dialog->hide();
        // deleteLater leaves the deletion to the event loop, so a panel whose own signal led here
        // is not destroyed under its running code.
        m_dialog->deleteLater();
    }
    m_manager->beginUpdate();
    // Amount 0 is the identity: whatever rounding the last application left is taken back.
    m_moves.commit(naDeformHistoryName(m_info, animated()), m_parameters.amount != 0);
    m_manager->endUpdate();
    m_manager->redrawViews(0);
}

// Screen y grows downwards, hence the subtraction. From (100, 100) to (150, 80) in a view of 400
// by 500 the result is (50 + 20) / 400 = 0.175.
double NaGlobalCPointMoveHandler::dragDelta(const QPoint& start, const QPoint& point, int width,
                                            int height) {
    const double side = std::min(width, height);
    if (std::abs(side) < NaEpsilon) return 0;
    return ((point.x() - start.x()) - (point.y() - start.y())) / side;
}

bool NaGlobalCPointMoveHandler::buildAxisFrame(const std::vector<Na3DViewFigureBase*>& figures,
                                               const Na3DPoint& direction) {
    // Collecting appends to what m_moves already holds, so one use should call one builder once; a
    // second call would list the figures twice.
    m_moves.collectControlPoints(figures);
    return NaGlobalDeform::buildAxisFrame(m_frame, m_moves.positions(), direction);
}

bool NaGlobalCPointMoveHandler::buildFrame(const std::vector<Na3DViewFigureBase*>& figures,
                                           const Na3DPoint& centreAxis,
                                           const Na3DPoint& reference) {
    m_moves.collectControlPoints(figures);
    if (m_info.frame == NaDeformFrameKind::Rotated)
        return NaGlobalDeform::buildRotatedFrame(m_frame, m_moves.positions(), centreAxis,
                                                 reference);
    return NaGlobalDeform::buildCentredFrame(m_frame, m_moves.positions(), centreAxis, reference);
}

// Amount and range are set by drags and setParameters, but the profile is fetched before each
// application. Without a panel the last one stays.
void NaGlobalCPointMoveHandler::refreshProfile() {
    if (m_dialog) m_parameters.profile = m_dialog->values.profile;
}

void NaGlobalCPointMoveHandler::undoRecordedMoves() {
    m_manager->beginUpdate();
    m_moves.undoRecordedMoves();
    m_manager->endUpdate();
}

// Takes the present positions as the start, so undoRecordedMoves has to run first; otherwise the
// deformation would be applied on top of itself.
void NaGlobalCPointMoveHandler::applyDeformation() {
    m_manager->beginUpdate();
    refreshProfile();
    m_moves.applyDeformation([this](Na3DPoint& p) { deformPoint(p); });
    m_manager->endUpdate();
}

void NaGlobalCPointMoveHandler::beginFigureChange() {
    m_manager->beginUpdate();
    m_moves.beginFigureChange();
    m_manager->endUpdate();
}

void NaGlobalCPointMoveHandler::endFigureChange() {
    m_manager->beginUpdate();
    m_moves.endFigureChange();
    m_manager->endUpdate();
}

void NaGlobalCPointMoveHandler::setParameters(double amount, double range) {
    // The drag-start values are set too, so that the next drag continues from the typed values.
    m_amountAtDragStart = m_parameters.amount = amount;
    m_rangeAtDragStart = m_parameters.range = range;
    beginFigureChange();
    undoRecordedMoves();
    applyDeformation();
    endFigureChange();
    m_manager->redrawViews(0);
}

void NaGlobalCPointMoveHandler::press(const QPoint& point, Na3DView* view, bool left) {
    // A press of the other button mid-drag is ignored: the change bracket is open once.
    if (dragging() || !view) return;
    m_dragStart = point;
    if (m_info.readsPanelAtPress && m_dialog) m_dialog->readFields(true);
    (left ? m_leftDragging : m_rightDragging) = true;
    beginFigureChange();
    view->updateCursor();
    m_manager->captureMouse(view);
}

void NaGlobalCPointMoveHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    press(point, view, true);
}

void NaGlobalCPointMoveHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    press(point, view, false);
}

void NaGlobalCPointMoveHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!dragging() || !view) return;
    // Without this, a view with no area would give a delta of 0 and throw the parameter back to
    // its value at the press.
    if (std::min(view->width(), view->height()) <= 0) return;
    const double delta = dragDelta(m_dragStart, point, view->width(), view->height());
    if (m_leftDragging) {
        // The delta is measured from the press, not from the last move. With 0.5 at the press, a
        // delta of 0.175 and a factor of 2, the amount is 0.85.
        m_parameters.amount = m_amountAtDragStart + delta * m_info.dragFactor;
        if (m_dialog) m_dialog->setAmount(m_parameters.amount);
    } else {
        m_parameters.range = std::clamp(m_rangeAtDragStart + delta, m_info.rangeMinimum, 1.0);
        if (m_dialog) m_dialog->setRange(m_parameters.range);
    }
    m_manager->beginUpdate();
    undoRecordedMoves();
    applyDeformation();
    m_manager->endUpdate();
    m_manager->redrawViews(0);
}

void NaGlobalCPointMoveHandler::endDrag() {
    // Remembers the button before the flags are cleared, as it decides which drag-start value is
    // taken over. With the flags down, a capture notice arriving later finds no drag and returns.
    const bool left = m_leftDragging;
    m_leftDragging = m_rightDragging = false;
    if (left)
        m_amountAtDragStart = m_dialog ? m_dialog->values.amountField : m_parameters.amount;
    else
        m_rangeAtDragStart = m_dialog ? m_dialog->values.rangeField : m_parameters.range;
    endFigureChange();
}

void NaGlobalCPointMoveHandler::release(bool left) {
    // Ignores the release of a button that does not own the drag, such as the right one during a
    // left drag.
    if (!(left ? m_leftDragging : m_rightDragging)) return;
    endDrag();
    m_manager->releaseMouseCapture();
    m_manager->redrawViews(0);
}

void NaGlobalCPointMoveHandler::onLButtonUp(const QPoint&, Na3DView* view) {
    release(true);
    if (view) view->updateCursor();
}

void NaGlobalCPointMoveHandler::onRButtonUp(const QPoint&, Na3DView* view) {
    release(false);
    if (view) view->updateCursor();
}

void NaGlobalCPointMoveHandler::onCaptureChanged(Na3DView*) {
    // The drag ends where it got to; its bracket closes exactly once.
    if (!dragging()) return;
    endDrag();
    m_manager->releaseMouseCapture();
    m_manager->redrawViews(0);
}

void NaGlobalCPointMoveHandler::onAnimationTimeChanging() {
    m_manager->endTool();
}

void NaGlobalCPointMoveHandler::getPrompt(std::wstring& text) {
    text = m_info.prompt;
}

QCursor NaGlobalCPointMoveHandler::getCursor() {
    return naNavigationCursor(dragging() ? 155 : 154);
}

/*
 * Turns mouse input on joint markers into undoable steps. A left press in normal mode picks a
 * marker and creates the drag object and its command, mouse moves feed targets to the drag, and a
 * button release hands the finished command to the document. In lock mode a press starts a rubber
 * band instead, and the release locks or frees the joints inside it. The dragging flag and the two
 * pending flags exclude one another, so one gesture must end before the next begins. Markers are
 * found by their index in `m_markers`, which must therefore match what the views hold.
 */
#include "groups/NaInverseKinematicsHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandComposite.h"
#include "document/NaLockJointCommand.h"
#include "document/NaMoveJointCommand.h"
#include "document/NaUpdateJointDialogsCommand.h"
#include "figures/joint/NaJointVDrawObject.h"
#include "groups/NaInverseKinematicsDrag.h"
#include "groups/ui/NaInverseKinematicsDlg.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

NaInverseKinematicsHandler::NaInverseKinematicsHandler(Na3DViewManager* manager)
    : m_manager(manager), m_rubberBand(manager) {
    m_dialog = new NaInverseKinematicsDlg();
    m_dialog->close = [this] { m_manager->endTool(); };
    m_dialog->lockModeChanged = [this] {
        rebuildMarkers();
        m_manager->updatePrompt();
    };
    NaToolWindow::showAtCorner(m_dialog, m_manager, NaToolWindow::Focus::MovesToWindow);
    // Released again in the destructor.
    if (CTalvixDoc* doc = m_manager->document()) doc->SetHistoryLock(true);
    rebuildMarkers();
}

NaInverseKinematicsHandler::~NaInverseKinematicsHandler() {
    // A drag cut short by the end of the tool is finished as one step.
    if (m_dragging) endDrag();
    m_rubberBand.cancel();
    m_manager->beginUpdate();
    // The views hold plain pointers to the markers, so they are emptied before the markers are
    // freed.
    for (int i = 0; i < m_manager->viewCount(); ++i)
        if (Na3DView* v = m_manager->getView(i)) v->frame->clearVertexObjects();
    m_markers.clear();
    m_manager->endUpdate();
    // `deleteLater` lets the dialog outlive this handler, and both callbacks capture `this`, so
    // they are cleared first.
    m_dialog->close = nullptr;
    m_dialog->lockModeChanged = nullptr;
    m_dialog->hide();
    m_dialog->deleteLater();
    if (CTalvixDoc* doc = m_manager->document()) doc->SetHistoryLock(false);
    m_manager->redrawViews(0);
}

bool NaInverseKinematicsHandler::lockMode() const {
    return m_dialog && m_dialog->lockMode();
}

void NaInverseKinematicsHandler::rebuildMarkers() {
    m_manager->beginUpdate();
    for (int i = 0; i < m_manager->viewCount(); ++i)
        if (Na3DView* v = m_manager->getView(i)) v->frame->clearVertexObjects();
    // The picked marker is owned by the list about to be cleared.
    m_pickedMarker = nullptr;
    m_markers.clear();
    if (CTalvixDoc* doc = m_manager->document()) {
        for (Na3DViewFigureGroup* g : doc->m_groups) {
            if (g->getKind() == 0) continue;
            // The number given to a marker is its position in the list, which picking returns as a
            // hit. Two joints get 0 and 1 (centre, end) and 2 and 3 in normal mode, but just 0 and
            // 1 in lock mode, so a change of mode needs a full rebuild.
            m_markers.push_back(std::make_unique<NaJointVDrawObject>(
                g, false, static_cast<int>(m_markers.size())));
            if (!lockMode())
                m_markers.push_back(std::make_unique<NaJointVDrawObject>(
                    g, true, static_cast<int>(m_markers.size())));
        }
    }
    for (const auto& m : m_markers)
        for (int i = 0; i < m_manager->viewCount(); ++i)
            if (Na3DView* v = m_manager->getView(i)) v->frame->addVertexObject(m.get());
    m_manager->endUpdate();
    m_manager->redrawViews(0);
}

void NaInverseKinematicsHandler::getPrompt(std::wstring& text) {
    text = lockMode() ? L"左クリック：マウスで指定した関節を動かないように固定します。右クリック："
                        L"関節の固定を解除します。"
                      : L"左ドラッグ：マウスで指定した関節を動かします。";
}

QCursor NaInverseKinematicsHandler::getCursor() {
    return QCursor(Qt::CrossCursor);
}

void NaInverseKinematicsHandler::drawOverlay(Na3DView* view) {
    // The band belongs to one view; drawing another view takes it away.
    if (m_rubberBand.hasBand() && m_rubberBand.bandView() != view) m_rubberBand.removeBand();
}

// ---- lock clicks ----

void NaInverseKinematicsHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    if (m_dragging || m_lockClickPending || m_unlockClickPending) return;
    if (lockMode()) {
        // The click counts as pending only if the band accepted the press; otherwise the release
        // finds nothing to finish.
        if (m_rubberBand.press(point, view, true, NaDragGesture::Band::Rectangle))
            m_lockClickPending = true;
        return;
    }
    startDrag(point, view);
}

void NaInverseKinematicsHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    if (m_dragging || m_lockClickPending || m_unlockClickPending || !lockMode()) return;
    if (m_rubberBand.press(point, view, false, NaDragGesture::Band::Rectangle))
        m_unlockClickPending = true;
}

void NaInverseKinematicsHandler::onLButtonUp(const QPoint& point, Na3DView* view) {
    finishButton(point, view, true);
}

void NaInverseKinematicsHandler::onRButtonUp(const QPoint& point, Na3DView* view) {
    finishButton(point, view, false);
}

void NaInverseKinematicsHandler::onCaptureChanged(Na3DView*) {
    // Losing the mouse capture drops a pending lock click without a step. `m_dragging` is left as
    // it is; `endDrag` clears it.
    m_lockClickPending = m_unlockClickPending = false;
    m_rubberBand.cancel();
}

void NaInverseKinematicsHandler::finishButton(const QPoint& point, Na3DView* view, bool left) {
    // During a drag the release of either button ends it.
    if (m_dragging) {
        endDrag();
        return;
    }
    if (!m_lockClickPending && !m_unlockClickPending) return;
    // Whether to lock or free is decided by the button that was pressed, not the one released, and
    // is read before the flags are cleared.
    const bool lock = m_lockClickPending;
    const QPoint press = m_rubberBand.pressPoint();
    m_rubberBand.release(left);
    m_rubberBand.cancel();
    m_lockClickPending = m_unlockClickPending = false;
    if (!view) return;
    // Picking takes a centre and a size, at least 2 pixels each way so that a plain click still
    // has an area. A press at (100,50) and a release at (140,50) give the centre (120,50) and a
    // size of 40 by 2.
    const QPoint mid = (press + point) / 2;
    const unsigned w = static_cast<unsigned>(std::max(2, std::abs(point.x() - press.x())));
    const unsigned h = static_cast<unsigned>(std::max(2, std::abs(point.y() - press.y())));
    std::vector<int> hits;
    if (!view->pickVertexObjects(hits, mid.x(), mid.y(), w, h, false) || hits.empty()) return;
    auto* composite = new NaCommandComposite(L"IK時の関節ロック");
    std::vector<NaOpenGLFrame_DrawObject*> changed;
    for (int hit : hits) {
        if (hit < 0 || static_cast<size_t>(hit) >= m_markers.size()) continue;
        NaJointVDrawObject* marker = m_markers[hit].get();
        // The command is built before `setLocked` runs. Lock mode has one marker per joint, so a
        // joint gets no second command from another marker.
        composite->add(new NaLockJointCommand(marker->node()));
        marker->setLocked(lock);
        changed.push_back(marker);
    }
    CTalvixDoc* doc = m_manager->document();
    // Without a usable hit no empty step enters the history.
    if (composite->childCount() == 0 || !doc) {
        delete composite;
        return;
    }
    doc->AddCommand(composite);
    doc->m_modified = true;
    m_manager->drawObjectsNow(changed);
}

// ---- dragging ----

void NaInverseKinematicsHandler::startDrag(const QPoint& point, Na3DView* view) {
    if (!view) return;
    CTalvixDoc* doc = m_manager->document();
    m_mouseDownPoint = point;
    std::vector<int> hits;
    if (!view->pickVertexObjects(hits, point.x(), point.y(), 10, 10, true) || hits.empty()) return;
    // Of several markers under the mouse the first hit is dragged.
    const int hit = hits.front();
    if (hit < 0 || static_cast<size_t>(hit) >= m_markers.size()) return;
    m_pickedMarker = m_markers[hit].get();
    // Kept for the whole drag as the base of each target, although the marker itself moves.
    m_startPoint = m_pickedMarker->getPosition();
    m_pickedMarker->m_selected = true;
    m_manager->drawObjectsNow({m_pickedMarker});
    m_dragging = true;
    m_manager->captureMouse(view);

    m_manager->beginUpdate();
    auto* joints = new NaMoveJointCommand(doc);
    // The drag's constructor fills `joints`, and its tree is needed for the command on the next
    // line. `joints` then belongs to the drag command through `add`.
    m_drag = std::make_unique<NaInverseKinematicsDrag>(doc, m_pickedMarker, joints);
    m_dragCommand = new NaUpdateJointDialogsCommand(m_drag->tree(), m_manager);
    m_dragCommand->m_name = L"インバースキネマティクス";
    m_dragCommand->add(joints);
    m_manager->endUpdate();
}

void NaInverseKinematicsHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (m_lockClickPending || m_unlockClickPending) {
        m_rubberBand.move(point, view);
        return;
    }
    if (!m_dragging || !view) return;
    m_manager->beginUpdate();
    Na3DPoint d;
    // The offset is measured from the press, not from the last move: a press at x 100 and moves to
    // 110 and 130 give 10 and 30 pixels, so rounding does not add up.
    view->getMoveByMouse(d, point.x() - m_mouseDownPoint.x(), point.y() - m_mouseDownPoint.y(),
                         m_startPoint);
    solve(m_startPoint + d);
    m_manager->endUpdate();
    m_manager->redrawViews(0);
}

void NaInverseKinematicsHandler::solve(const Na3DPoint& target) {
    // Without a running drag a call does nothing. The update bracket here nests inside the one of
    // `onMouseMove`.
    if (!m_drag) return;
    m_manager->beginUpdate();
    m_drag->solve(target);
    m_manager->endUpdate();
}

void NaInverseKinematicsHandler::endDrag() {
    CTalvixDoc* doc = m_manager->document();
    m_manager->beginUpdate();
    // `finish` must run before the reset, as the drag's destructor would delete the solve record.
    // A press without a move yields null, and the step then holds only the joints' record.
    NaCommandComposite* solved = m_drag ? m_drag->finish() : nullptr;
    m_drag.reset();
    m_manager->endUpdate();
    if (m_pickedMarker) m_pickedMarker->m_selected = false;
    m_pickedMarker = nullptr;
    // Cleared before the capture is released, so that code reached from the release no longer sees
    // a drag.
    m_dragging = false;
    m_manager->releaseMouseCapture();
    // The solve record passes to the drag command and that to the document. Where a taker is
    // absent, the object is deleted here.
    if (m_dragCommand) {
        if (solved) m_dragCommand->add(solved);
        if (doc) {
            doc->AddCommand(m_dragCommand);
            doc->m_modified = true;
            doc->m_sceneChanged = true;
        } else {
            delete m_dragCommand;
        }
        m_dragCommand = nullptr;
    } else {
        delete solved;
    }
    m_manager->redrawViews(0);
}

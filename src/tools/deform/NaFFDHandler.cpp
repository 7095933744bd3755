/*
 * Turns mouse input and the panel's typed moves into calls on the lattice session, which holds the
 * vertices and deforms the figures. A press starts either a vertex drag in the session or a
 * rectangle marked by m_adding or m_removing, and the later moves and the release follow whichever
 * was started. Calls that deform the figures run between the manager's beginUpdate and endUpdate,
 * and a redraw follows. setupLattice must succeed before there are vertices to pick, and
 * destroying the handler commits the use.
 */
#include "tools/deform/NaFFDHandler.h"

#include <QGuiApplication>
#include <cstdlib>

#include "document/CTalvixDoc.h"
#include "navigation/NaNavCursors.h"
#include "tools/deform/Na3DVFFDFrameDObject.h"
#include "view/Na3DVVertexDrawObject.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

NaFFDHandler::NaFFDHandler(Na3DViewManager* manager, bool animated)
    : m_manager(manager),
      m_session(manager ? manager->document() : nullptr, animated),
      m_frame(std::make_unique<Na3DVFFDFrameDObject>(0x00FFFFFF, 0)),
      m_gesture(manager) {
    m_dialog = new NaFFDDlg(this, manager);
    m_dialog->placeAndShow();
}

// Ends the use. The panel is detached first because deleteLater lets it outlive this handler.
NaFFDHandler::~NaFFDHandler() {
    m_gesture.cancel();
    m_adding = m_removing = false;
    if (m_dialog) {
        m_dialog->detach();
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    m_manager->beginUpdate();
    // A drag still running is closed before the commit, so the figures' change bracket is not left
    // open when the records are filed or undone.
    m_session.endDrag();
    m_session.commit(m_session.animated() ? L"枠変形（アニメーション）" : L"枠変形");
    // The views and the manager hold plain pointers to the markers and the frame, which are freed
    // with m_session and m_frame after this body, so they are taken out here.
    for (int i = 0; i < m_manager->viewCount(); ++i)
        if (Na3DView* v = m_manager->getView(i)) v->frame->clearVertexObjects();
    m_manager->clearToolDrawObjects();
    m_manager->endUpdate();
    if (CTalvixDoc* doc = m_manager->document()) doc->m_sceneChanged = true;
    m_manager->redrawViews(0);
}

bool NaFFDHandler::setupLattice(const std::vector<Na3DViewFigureBase*>& figures,
                                const double angles[3], unsigned l, unsigned m, unsigned n) {
    if (!m_session.setupLattice(figures, angles, l, m, n)) return false;
    m_frame->setCounts(l, m, n);
    const auto& markers = m_session.latticeMarkers();
    // The loops run i fastest, then j, then k, which is the order in which
    // NaFFDSession::moveVertex takes a vertex index apart. Changing one without the other would
    // tie markers to the wrong lattice places.
    size_t index = 0;
    for (unsigned k = 0; k < n; ++k)
        for (unsigned j = 0; j < m; ++j)
            for (unsigned i = 0; i < l; ++i) {
                Na3DVVertexDrawObject* marker = markers[index++];
                m_frame->setVertexMarker(marker, i, j, k);
                // Every view shows the same marker object; the session keeps ownership.
                for (int v = 0; v < m_manager->viewCount(); ++v)
                    if (Na3DView* view = m_manager->getView(v)) view->frame->addVertexObject(marker);
            }
    m_manager->addToolDrawObject(m_frame.get());
    return true;
}

// Returns indices into the session's lattice markers for what lies under a rectangle given by its
// centre and size. Names outside the marker range are dropped, so callers may use the results as
// indices.
std::vector<unsigned> NaFFDHandler::pick(Na3DView* view, const QPoint& centre, int width,
                                         int height) {
    std::vector<int> names;
    view->pickVertexObjects(names, centre.x(), centre.y(), static_cast<unsigned>(width),
                            static_cast<unsigned>(height), true);
    std::vector<unsigned> hits;
    const size_t count = m_session.latticeMarkers().size();
    for (int name : names)
        if (name >= 0 && static_cast<size_t>(name) < count) hits.push_back(static_cast<unsigned>(name));
    return hits;
}

void NaFFDHandler::applyMoveVector(const Na3DPoint& total) {
    if (m_session.selection().empty()) return;
    m_manager->beginUpdate();
    m_session.applyMoveVector(total);
    m_manager->endUpdate();
    m_manager->redrawViews(0);
}

void NaFFDHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    // A press during a running gesture or drag is ignored, so a second button cannot start another
    // action over the first.
    if (!view || m_gesture.isDragging() || m_session.dragging()) return;
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    const std::vector<unsigned> hits = pick(view, point, 12, 12);
    if (hits.empty()) {
        if (shift || m_session.selection().empty()) {
            m_adding = true;
            m_gesture.press(point, view, true, NaDragGesture::Band::Rectangle);
            return;
        }
        // The selection and its held offsets stay as they are, so the total shown in the panel
        // continues from the earlier moves.
        m_manager->beginUpdate();
        m_session.beginSelectionDrag();
        m_manager->endUpdate();
        m_gesture.press(point, view, true, NaDragGesture::Band::None);
        return;
    }
    m_manager->beginUpdate();
    m_session.pressOnVertices(hits, shift);
    m_manager->endUpdate();
    if (m_dialog) {
        // pressOnVertices has set the offsets back to zero, so the panel has to restart from zero
        // too.
        m_dialog->showMoveVector(Na3DPoint(0, 0, 0));
        m_dialog->enableMoveInput(true);
    }
    m_gesture.press(point, view, true, NaDragGesture::Band::None);
    m_manager->redrawViews(0);
}

void NaFFDHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    if (!view || m_gesture.isDragging() || m_session.dragging()) return;
    m_removing = true;
    m_gesture.press(point, view, false, NaDragGesture::Band::Rectangle);
}

void NaFFDHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!view || !m_gesture.isDragging()) return;
    if (m_adding || m_removing) {
        m_gesture.move(point, view);
        return;
    }
    if (!m_session.dragging()) return;
    // Measured from the press point and not from the last mouse position, because dragTo expects
    // the whole move since the press.
    const QPoint d = point - m_gesture.pressPoint();
    m_manager->beginUpdate();
    Na3DPoint move(0, 0, 0);
    // The reference is where the first selected vertex stood at the press, so it stays put while
    // that vertex moves.
    view->getMoveByMouse(move, d.x(), d.y(), m_session.dragReference());
    const Na3DPoint total = m_session.dragTo(move);
    m_manager->endUpdate();
    if (m_dialog) m_dialog->showMoveVector(total);
    m_manager->redrawViews(0);
}

void NaFFDHandler::buttonUp(const QPoint& point, Na3DView* view, bool left) {
    // Read before release ends the gesture, as the rectangle below needs it.
    const QPoint press = m_gesture.pressPoint();
    if (!m_gesture.release(left)) return;
    // A vertex drag needs only closing, since the last mouse move already deformed the figures.
    if (m_session.dragging()) {
        m_manager->beginUpdate();
        m_session.endDrag();
        m_manager->endUpdate();
        m_manager->redrawViews(0);
        return;
    }
    if (!(m_adding || m_removing) || !view) return;
    const bool adding = m_adding;
    m_adding = m_removing = false;
    // The rectangle is handed to pick by its centre: a press at (10, 20) and a release at (50, 40)
    // give centre (30, 30), width 40 and height 20. A click without movement still picks a 1 × 1
    // area.
    const QPoint centre((press.x() + point.x()) / 2, (press.y() + point.y()) / 2);
    const std::vector<unsigned> hits = pick(view, centre, std::max(1, std::abs(point.x() - press.x())),
                                            std::max(1, std::abs(point.y() - press.y())));
    if (adding) {
        if (m_session.addToSelection(hits) && m_dialog) {
            m_dialog->enableMoveInput(true);
            m_dialog->showMoveVector(Na3DPoint(0, 0, 0));
        }
    } else {
        m_session.removeFromSelection(hits);
        if (m_dialog) {
            const bool any = !m_session.selection().empty();
            m_dialog->enableMoveInput(any);
            if (any) m_dialog->showMoveVector(Na3DPoint(0, 0, 0));
        }
    }
    m_manager->redrawViews(0);
}

void NaFFDHandler::onLButtonUp(const QPoint& point, Na3DView* view) {
    buttonUp(point, view, true);
}

void NaFFDHandler::onRButtonUp(const QPoint& point, Na3DView* view) {
    buttonUp(point, view, false);
}

void NaFFDHandler::onCaptureChanged(Na3DView*) {
    // After an ordinary release neither is running any more, so a capture change that follows it
    // does nothing.
    if (!m_gesture.isDragging() && !m_session.dragging()) return;
    // The rectangle goes; a drag ends where it got to, closing the figures' bracket once.
    m_gesture.cancel();
    m_adding = m_removing = false;
    if (m_session.dragging()) {
        m_manager->beginUpdate();
        m_session.endDrag();
        m_manager->endUpdate();
        m_manager->redrawViews(0);
    }
}

void NaFFDHandler::onAnimationTimeChanging() {
    m_manager->endTool();
}

void NaFFDHandler::getPrompt(std::wstring& text) {
    text =
        L"左：制御点を指定、または移動します。＋Shift：前の選択が解除されません。　右：選択を解除し"
        L"ます。";
}

QCursor NaFFDHandler::getCursor() {
    return naNavigationCursor(168);
}

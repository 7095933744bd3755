/*
 * Lets the user pick target figures in the views while the original selection is set aside. Button
 * and mouse events feed one drag gesture, and a button release goes to pick, which changes the
 * figures' selected flags and then refreshes the OK button. The flags in the document are
 * themselves the target list, so the destructor has to put the saved ones back.
 */
#include "tools/copy/NaCopyTargetHandler.h"

#include <QGuiApplication>
#include <QPushButton>
#include <cstdlib>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaCopyTargetHandler::NaCopyTargetHandler(Na3DViewManager* manager,
                                         const std::vector<int>& sources)
    : m_manager(manager), m_gesture(manager), m_sources(sources) {
    if (CTalvixDoc* doc = manager->document()) {
        for (Na3DViewFigureBase* f : doc->m_figures) {
            const bool selected = f->isSelected();
            // One flag per figure, selected or not, so that a position in m_saved matches the
            // position in the figure list.
            m_saved.push_back(selected);
            if (selected) f->setSelected(false);
        }
    }
}

NaCopyTargetHandler::~NaCopyTargetHandler() {
    m_gesture.cancel();
    if (CTalvixDoc* doc = m_manager->document()) {
        // Restoring by position works because a copy run appends its clones: with 5 figures at the
        // start and 3 copies added, figures 0 to 4 get their flags back and 5 to 7 are left alone.
        const size_t n = std::min(m_saved.size(), doc->m_figures.size());
        for (size_t i = 0; i < n; ++i) doc->m_figures[i]->setSelected(m_saved[i]);
    }
    m_manager->redrawViews(0);
}

// Reaches the derived tool's okButton and acceptsKind, which a call from this base constructor
// could not do.
void NaCopyTargetHandler::started() {
    updateOkButton();
    m_manager->redrawViews(0);
}

void NaCopyTargetHandler::updateOkButton() {
    QPushButton* ok = okButton();
    if (!ok) return;
    bool any = false;
    if (CTalvixDoc* doc = m_manager->document())
        for (Na3DViewFigureBase* f : doc->m_figures)
            if (f->isSelected() && acceptsKind(f->getType())) {
                any = true;
                break;
            }
    ok->setEnabled(any);
}

void NaCopyTargetHandler::drawOverlay(Na3DView* view) {
    m_gesture.viewPainted(view);
}

void NaCopyTargetHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    m_gesture.press(point, view, true, NaDragGesture::Band::Rectangle);
}

void NaCopyTargetHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    m_gesture.press(point, view, false, NaDragGesture::Band::Rectangle);
}

void NaCopyTargetHandler::onLButtonUp(const QPoint& point, Na3DView* view) {
    pick(point, view, true);
}

void NaCopyTargetHandler::onRButtonUp(const QPoint& point, Na3DView* view) {
    pick(point, view, false);
}

void NaCopyTargetHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    m_gesture.move(point, view);
}

void NaCopyTargetHandler::onCaptureChanged(Na3DView*) {
    if (m_gesture.isDragging()) m_gesture.cancel();
}

QCursor NaCopyTargetHandler::getCursor() {
    return QCursor(Qt::CrossCursor);
}

void NaCopyTargetHandler::pick(const QPoint& point, Na3DView* view, bool left) {
    // Read before the release ends the gesture, as pick needs it to tell a click from a rectangle.
    const QPoint press = m_gesture.pressPoint();
    if (!m_gesture.release(left)) return;
    const bool shift = left && (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    CTalvixDoc* doc = m_manager->document();
    if (!doc || !view) return;
    const int count = static_cast<int>(doc->m_figures.size());

    // A rectangle picks everything in it, a click the nearest figure under the mouse.
    std::vector<int> picked;
    if (!NaDragGesture::isClick(press, point)) {
        std::vector<int> hits;
        // The pick area is given by its centre and size: a drag from (10, 20) to (50, 80) asks for
        // 40 by 60 around (30, 50), whichever corner came first.
        if (!view->pickFigures(hits, (press.x() + point.x()) / 2, (press.y() + point.y()) / 2,
                               static_cast<unsigned>(std::abs(press.x() - point.x())),
                               static_cast<unsigned>(std::abs(press.y() - point.y())), false))
            return;
        for (int h : hits)
            if (h >= 0 && h < count) picked.push_back(h);
        if (picked.empty()) return;
    } else {
        std::vector<int> hits;
        // A click that hits nothing returns here, before any flag is touched, so the current
        // targets stay selected.
        if (!view->pickFigures(hits, point.x(), point.y(), 5, 5, true) || hits.empty()) return;
        if (hits.front() < 0 || hits.front() >= count) return;
        picked.push_back(hits.front());
    }

    if (left) {
        bool deselected = false, selected = false;
        // Without Shift the old targets are dropped even when no picked figure is of an accepted
        // kind, which can leave nothing selected.
        if (!shift)
            for (Na3DViewFigureBase* f : doc->m_figures)
                if (f->isSelected()) {
                    f->setSelected(false);
                    deselected = true;
                }
        for (int i : picked) {
            Na3DViewFigureBase* f = doc->m_figures[i];
            if (!acceptsKind(f->getType())) continue;
            f->setSelected(true);
            selected = true;
        }
        if (deselected || selected || redrawOnAnyPick()) m_manager->redrawViews(0);
    } else {
        // Deselecting needs no kind check, and figures in the pick that were not selected are
        // unaffected.
        for (int i : picked) doc->m_figures[i]->setSelected(false);
        m_manager->redrawViews(0);
    }
    updateOkButton();
}

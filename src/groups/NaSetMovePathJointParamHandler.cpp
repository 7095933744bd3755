/*
 * Lets the user pick a NURBS curve in the scene and makes it the path of a joint. Clicks and drag
 * rectangles lead to takeCandidate, which only records the index and marks the curve; the joint
 * and the figure list stay untouched until the destructor. There the picked curve is turned into
 * the path and erased from the scene, and everything is filed as one composite, or the creation is
 * cancelled. The scene's own selection is set aside meanwhile, and the history is off.
 */
#include "groups/NaSetMovePathJointParamHandler.h"

#include <cstdlib>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaMEGroupCommand.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "groups/NaJointPlacement.h"
#include "groups/ui/NaSetMovePathJointParamDlg.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

NaSetMovePathJointParamHandler::NaSetMovePathJointParamHandler(
    Na3DViewManager* manager, Na3DViewFigureGroup* joint, NaMEGroupCommand* creation,
    const std::wstring& title, bool commitEvenOnCancel)
    : m_manager(manager),
      m_joint(joint),
      m_creation(creation),
      m_title(title),
      m_commitEvenOnCancel(commitEvenOnCancel),
      m_gesture(manager) {
    CTalvixDoc* doc = manager->document();
    if (doc) {
        doc->SetHistoryEnabled(false);
        for (size_t i = 0; i < doc->m_figures.size(); ++i) {
            // The selection is kept as indices and then cleared, so that the picked curve is the
            // only figure this tool marks as selected.
            if (doc->m_figures[i]->isSelected()) m_selectedAtStart.push_back(static_cast<int>(i));
            doc->m_figures[i]->m_selected = false;
        }
    }
    m_dialog = new NaSetMovePathJointParamDlg();
    m_dialog->finish = [this] { m_manager->endTool(); };
    NaToolWindow::showAtCorner(m_dialog, manager, NaToolWindow::Focus::MovesToWindow);
    manager->redrawViews(0);
}

NaSetMovePathJointParamHandler::~NaSetMovePathJointParamHandler() {
    m_gesture.cancel();
    CTalvixDoc* doc = m_manager->document();
    if (doc) {
        // Clears the mark on the picked curve and restores the earlier selection. This has to come
        // before the figures are erased below, while the saved indices still mean the same
        // figures.
        for (Na3DViewFigureBase* f : doc->m_figures) f->m_selected = false;
        for (int i : m_selectedAtStart)
            if (static_cast<size_t>(i) < doc->m_figures.size()) doc->m_figures[i]->m_selected = true;
    }
    const bool picked = m_dialog->picked();
    // Without a document nothing can be committed, so that case goes to the cancel branch even
    // when a curve was picked.
    if (doc && (picked || m_commitEvenOnCancel)) {
        auto* composite = new NaCommandComposite(m_title);
        if (m_creation) composite->add(m_creation);
        m_creation = nullptr;
        // The index and type are checked again here. If they fail, the path step is skipped and
        // the joint is still committed.
        auto* curve = m_picked >= 0 && static_cast<size_t>(m_picked) < doc->m_figures.size()
                          ? dynamic_cast<Na3DViewNurbsCurve*>(doc->m_figures[m_picked])
                          : nullptr;
        if (picked && curve && curve->curve()) {
            m_manager->beginUpdate();
            // A path the joint had already goes back into the scene as a curve.
            if (const Na3DNurbsCurve* old = m_joint->getPath()) {
                // The joint keeps its path relative to its centre, so the copy is moved by the
                // centre to lie in the scene: with centre (10,0,0) the control point (1,2,0)
                // becomes (11,2,0). The joint's own path is not altered.
                auto* back = new Na3DNurbsCurve(*old);
                for (int i = 0; i < back->getControlPointCount(); ++i) {
                    Na3DPoint p;
                    if (back->getControlPoint(p, i)) back->setControlPoint(p + m_joint->m_centre, i);
                }
                // The copied box belongs to the unmoved points.
                back->recalcBoundingBox();
                auto* figure = new Na3DViewNurbsCurve(back, doc->m_materials[0]);
                // Appended at the end, which leaves m_picked pointing at the same figure; the add
                // record takes the last index for the same reason.
                doc->m_figures.push_back(figure);
                auto* add = new NaAddCommand(doc);
                add->addFigure(static_cast<int>(doc->m_figures.size()) - 1);
                composite->add(add);
            }
            // Done while the curve is still in the document, before EraseFigures takes it out. In
            // the composite the erasure follows the return of the old path, matching the order in
            // which the list was changed.
            m_joint->setPathFromCurve(*curve->curve());
            m_joint->updateJointMatrices();
            composite->add(doc->EraseFigures({m_picked}));
            m_manager->endUpdate();
        }
        NaJointPlacement::commit(*m_manager, m_joint, composite);
    } else {
        NaJointPlacement::cancel(*m_manager, m_creation);
        m_creation = nullptr;
    }
    m_dialog->finish = nullptr;
    m_dialog->hide();
    m_dialog->deleteLater();
    if (doc) doc->SetHistoryEnabled(true);
    m_manager->redrawViews(0);
}

void NaSetMovePathJointParamHandler::drawOverlay(Na3DView* view) {
    // Painting another view removes the selection band; painting the band's own view leaves it.
    if (m_gesture.hasBand() && m_gesture.bandView() != view) m_gesture.removeBand();
}

void NaSetMovePathJointParamHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    m_gesture.press(point, view, true, NaDragGesture::Band::Rectangle);
}

void NaSetMovePathJointParamHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (m_gesture.isLeftDrag()) m_gesture.move(point, view);
}

void NaSetMovePathJointParamHandler::onCaptureChanged(Na3DView*) {
    // A drag that loses the mouse is given up and picks nothing.
    m_gesture.cancel();
}

void NaSetMovePathJointParamHandler::onLButtonUp(const QPoint& point, Na3DView* view) {
    if (!m_gesture.isLeftDrag()) return;
    // Read before release ends the drag, because both the click test and the rectangle need it.
    const QPoint press = m_gesture.pressPoint();
    m_gesture.release(true);
    CTalvixDoc* doc = m_manager->document();
    if (!view || !doc) return;
    std::vector<int> hits;
    int candidate = -1;
    bool hitSomething = false;
    if (NaDragGesture::isClick(press, point)) {
        // A click looks at the first hit only, within a 5 by 5 area: a curve listed behind another
        // figure is not taken.
        if (view->pickFigures(hits, point.x(), point.y(), 5, 5, true) && !hits.empty()) {
            hitSomething = true;
            const int nearest = hits.front();
            if (nearest >= 0 && static_cast<size_t>(nearest) < doc->m_figures.size() &&
                doc->m_figures[nearest]->getType() == kFigNurbsCurve)
                candidate = nearest;
            // A click on something that is no curve changes nothing.
            if (candidate < 0) return;
        }
    } else {
        // pickFigures is given the middle and the size of the area. A drag from (10,20) to (30,60)
        // gives the middle (20,40), width 20 and height 40; a purely vertical or horizontal drag
        // still gets a width or height of 1.
        const QPoint mid = (press + point) / 2;
        const unsigned w = static_cast<unsigned>(std::max(1, std::abs(point.x() - press.x())));
        const unsigned h = static_cast<unsigned>(std::max(1, std::abs(point.y() - press.y())));
        if (view->pickFigures(hits, mid.x(), mid.y(), w, h, false) && !hits.empty()) {
            hitSomething = true;
            // The first curve in the order of the hits wins, and other figures in the rectangle
            // are passed over.
            for (int i : hits)
                if (i >= 0 && static_cast<size_t>(i) < doc->m_figures.size() &&
                    doc->m_figures[i]->getType() == kFigNurbsCurve) {
                    candidate = i;
                    break;
                }
        }
    }
    // Empty space keeps the curve picked before.
    if (!hitSomething) return;
    takeCandidate(candidate);
}

// Expects -1 for no curve or a valid figure index, since a non-negative index is used below
// without a range check. The earlier pick loses its mark first, unless the same curve is picked
// again.
void NaSetMovePathJointParamHandler::takeCandidate(int index) {
    CTalvixDoc* doc = m_manager->document();
    if (!doc) return;
    if (m_picked >= 0 && m_picked != index && static_cast<size_t>(m_picked) < doc->m_figures.size())
        doc->m_figures[m_picked]->m_selected = false;
    // A rectangle that meets figures but no curve leaves no curve picked, and OK off.
    m_picked = index;
    m_dialog->setPicked(index >= 0);
    if (index >= 0) doc->m_figures[index]->m_selected = true;
    m_manager->redrawViews(0);
}

// Goes through the dialog's accept; whether there is a curve to take is settled by picked() in the
// destructor.
void NaSetMovePathJointParamHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

void NaSetMovePathJointParamHandler::onRButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

#include "groups/NaInverseKinematicsHandler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeBoneInfCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaJointTransfer.h"
#include "document/NaLockJointCommand.h"
#include "document/NaMoveCPointCommand.h"
#include "document/NaMoveJointCommand.h"
#include "document/NaUpdateJointDialogsCommand.h"
#include "figures/joint/NaJointVDrawObject.h"
#include "groups/NaInverseKinematicsSolver.h"
#include "groups/ui/NaInverseKinematicsDlg.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

Na3DTMatrix rotationOf(const Na3DPoint& x, const Na3DPoint& z) {
    const Na3DPoint y = crossProduct(z, x);
    return Na3DTMatrix(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, 0, 0, 0, 1);
}

Na3DTMatrix transposed(const Na3DTMatrix& m) {
    Na3DTMatrix t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t.set(r, c, m.get(c, r));
    return t;
}

Na3DTMatrix translation(const Na3DPoint& v) {
    Na3DTMatrix m;
    setTranslateMatrix(m, v.x, v.y, v.z);
    return m;
}

Na3DViewFigureGroup* topOf(Na3DViewFigureGroup* g) {
    while (g->m_parent) g = g->m_parent;
    return g;
}

// The subtree of `top` with `top` last.
std::vector<Na3DViewFigureGroup*> treeOf(Na3DViewFigureGroup* top) {
    std::vector<Na3DViewFigureGroup*> list;
    top->collectDescendants(list);
    list.push_back(top);
    return list;
}

}  // namespace

NaInverseKinematicsHandler::NaInverseKinematicsHandler(Na3DViewManager* manager)
    : m_manager(manager), m_rubberBand(manager) {
    m_dialog = new NaInverseKinematicsDlg();
    m_dialog->close = [this] { m_manager->endTool(); };
    m_dialog->lockModeChanged = [this] {
        rebuildMarkers();
        m_manager->updatePrompt();
    };
    m_dialog->move(m_manager->mapToGlobal(QPoint(0, 0)));
    m_dialog->show();
    if (CTalvixDoc* doc = m_manager->document()) doc->SetHistoryLock(true);
    rebuildMarkers();
}

NaInverseKinematicsHandler::~NaInverseKinematicsHandler() {
    // A drag cut short by the end of the tool is finished as one step.
    if (m_dragging) endDrag();
    m_rubberBand.cancel();
    m_manager->beginUpdate();
    for (int i = 0; i < m_manager->viewCount(); ++i)
        if (Na3DView* v = m_manager->getView(i)) v->frame->clearVertexObjects();
    m_markers.clear();
    m_manager->endUpdate();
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
    m_pickedMarker = nullptr;
    m_markers.clear();
    if (CTalvixDoc* doc = m_manager->document()) {
        for (Na3DViewFigureGroup* g : doc->m_groups) {
            if (g->getKind() == 0) continue;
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
    if (m_rubberBand.hasBand() && m_rubberBand.bandView() != view) m_rubberBand.removeBand();
}

// ---- lock clicks ----

void NaInverseKinematicsHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    if (m_dragging || m_lockClickPending || m_unlockClickPending) return;
    if (lockMode()) {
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
    m_lockClickPending = m_unlockClickPending = false;
    m_rubberBand.cancel();
}

void NaInverseKinematicsHandler::finishButton(const QPoint& point, Na3DView* view, bool left) {
    if (m_dragging) {
        endDrag();
        return;
    }
    if (!m_lockClickPending && !m_unlockClickPending) return;
    const bool lock = m_lockClickPending;
    const QPoint press = m_rubberBand.pressPoint();
    m_rubberBand.release(left);
    m_rubberBand.cancel();
    m_lockClickPending = m_unlockClickPending = false;
    if (!view) return;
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
        composite->add(new NaLockJointCommand(marker->node()));
        marker->setLocked(lock);
        changed.push_back(marker);
    }
    CTalvixDoc* doc = m_manager->document();
    if (composite->childCount() == 0 || !doc) {
        delete composite;
        return;
    }
    doc->AddCommand(composite);
    doc->m_modified = true;
    m_manager->drawObjectsNow(changed);
}

// ---- dragging ----

Na3DViewFigureGroup* NaInverseKinematicsHandler::endNode() const {
    if (!m_pickedMarker) return nullptr;
    Na3DViewFigureGroup* node = m_pickedMarker->node();
    if (m_pickedMarker->showsEnd()) return node;
    for (Na3DViewFigureGroup* p = node->m_parent; p; p = p->m_parent)
        if (p->getKind() != 0) return p;
    return nullptr;
}

std::vector<Na3DViewFigureGroup*> NaInverseKinematicsHandler::dragTree() const {
    if (Na3DViewFigureGroup* end = endNode()) return treeOf(topOf(end));
    return treeOf(m_pickedMarker->node());
}

void NaInverseKinematicsHandler::startDrag(const QPoint& point, Na3DView* view) {
    if (!view) return;
    CTalvixDoc* doc = m_manager->document();
    m_mouseDownPoint = point;
    std::vector<int> hits;
    if (!view->pickVertexObjects(hits, point.x(), point.y(), 10, 10, true) || hits.empty()) return;
    const int hit = hits.front();
    if (hit < 0 || static_cast<size_t>(hit) >= m_markers.size()) return;
    m_pickedMarker = m_markers[hit].get();
    m_startPoint = m_pickedMarker->getPosition();
    m_pickedMarker->m_selected = true;
    m_manager->drawObjectsNow({m_pickedMarker});
    m_dragging = true;
    m_manager->captureMouse(view);

    m_recordedNodes.clear();
    m_manager->beginUpdate();
    if (doc) doc->DeferImplicitSurfaceUpdate();
    const std::vector<Na3DViewFigureGroup*> tree = dragTree();
    m_dragCommand = new NaUpdateJointDialogsCommand(tree, m_manager);
    m_dragCommand->m_name = L"インバースキネマティクス";
    auto* joints = new NaMoveJointCommand(doc);
    m_dragCommand->add(joints);
    for (Na3DViewFigureGroup* g : tree) {
        joints->record(g);
        m_recordedNodes.push_back(
            {g, g->m_xAxis, g->m_zAxis, g->m_centre, g->m_value1, g->m_value2});
        std::vector<Na3DViewFigureBase*> members;
        g->getFigures(members);
        for (Na3DViewFigureBase* f : members) f->beginChange();
    }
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
    view->getMoveByMouse(d, point.x() - m_mouseDownPoint.x(), point.y() - m_mouseDownPoint.y(),
                         m_startPoint);
    solve(m_startPoint + d);
    m_manager->endUpdate();
    m_manager->redrawViews(0);
}

void NaInverseKinematicsHandler::solve(const Na3DPoint& target) {
    if (!m_pickedMarker) return;
    CTalvixDoc* doc = m_manager->document();
    Na3DViewFigureGroup* end = endNode();
    m_manager->beginUpdate();
    // The figures go back to their state at the drag's start.
    if (m_solveCommand) {
        m_solveCommand->undo();
        delete m_solveCommand;
    }
    m_solveCommand = new NaCommandComposite();
    auto* skins = new NaChangeBoneInfCommand(doc);
    m_solveCommand->add(skins);
    if (!end) {
        // A centre with no joint above: the whole tree under it moves rigidly.
        Na3DViewFigureGroup* node = m_pickedMarker->node();
        const Na3DPoint t = target - node->m_centre;
        for (Na3DViewFigureGroup* g : treeOf(node)) {
            skins->addGroup(g);
            g->setCentre(g->m_centre + t);
            g->updateJointMatrices();
        }
    } else {
        for (Na3DViewFigureGroup* g : treeOf(topOf(end))) skins->addGroup(g);
        NaInverseKinematicsSolver::solve(end, *m_pickedMarker, target);
    }

    // Each recorded node's members move from the drag's start: the frame's motion, then the
    // node's own value change in its present frame.
    for (const Start& s : m_recordedNodes) {
        Na3DViewFigureGroup* g = s.node;
        const double v1 = g->m_value1, v2 = g->m_value2;
        Na3DTMatrix j;
        g->setValues(s.value1, s.value2);
        g->getJointTransform(j, v1, v2, false);
        g->setValues(v1, v2);
        const Na3DTMatrix frameMove = translation(g->m_centre) * rotationOf(g->m_xAxis, g->m_zAxis) *
                                      transposed(rotationOf(s.xAxis, s.zAxis)) *
                                      translation(-s.centre);
        g->setDeltaMatrix(j * frameMove, false);
    }
    NaJointTransfer transfer;
    for (const Start& s : m_recordedNodes) {
        Na3DViewFigureGroup* g = s.node;
        transfer.pathParameter = g->m_pathParameter;
        g->accumulateBindMatrices();
        std::vector<Na3DViewFigureBase*> members;
        g->getFigures(members);
        for (Na3DViewFigureBase* f : members) {
            transfer.setFigure(f);
            if (NaMoveCPointCommand* c = f->makeMoveCPointCommand(transfer)) m_solveCommand->add(c);
        }
    }
    for (const Start& s : m_recordedNodes) s.node->updateJointMatrices();
    if (doc) doc->m_sceneChanged = true;
    m_manager->endUpdate();
}

void NaInverseKinematicsHandler::endDrag() {
    CTalvixDoc* doc = m_manager->document();
    m_manager->beginUpdate();
    for (const Start& s : m_recordedNodes) {
        std::vector<Na3DViewFigureBase*> members;
        s.node->getFigures(members);
        for (Na3DViewFigureBase* f : members) f->endChange();
    }
    if (doc) doc->FlushImplicitSurfaceUpdate();
    m_manager->endUpdate();
    if (m_dragCommand && m_solveCommand) {
        for (const Start& s : m_recordedNodes)
            if (s.node->hasAnimation()) s.node->recordAnimationKeys(m_solveCommand);
    }
    if (m_pickedMarker) m_pickedMarker->m_selected = false;
    m_pickedMarker = nullptr;
    m_dragging = false;
    m_manager->releaseMouseCapture();
    if (m_dragCommand) {
        if (m_solveCommand) m_dragCommand->add(m_solveCommand);
        m_solveCommand = nullptr;
        if (doc) {
            doc->AddCommand(m_dragCommand);
            doc->m_modified = true;
            doc->m_sceneChanged = true;
        } else {
            delete m_dragCommand;
        }
        m_dragCommand = nullptr;
    }
    m_recordedNodes.clear();
    m_manager->redrawViews(0);
}

/*
 * Runs an interactive tool that splits faces of subdivision surfaces by joining two picked
 * vertices and removes edges picked with the right button. start fills m_figures and m_markers,
 * and the mouse handlers work from those lists: a left click either stores a first marker in
 * m_first or completes the pair, and a right click builds short-lived edge objects just for the
 * pick. Successful edits go through record, inside a beginUpdate and endUpdate pair. m_first is an
 * index into m_markers, so it means something only while m_pending is true and the list is
 * unchanged.
 */
#include "figures/subdiv/NaDivideSDivSurfFaceHandler.h"

#include <memory>

#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "figures/subdiv/Na3DVSDivSurfVDrawObject.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "figures/subdiv/NaSDivSurfEdgeDrawObject.h"
#include "figures/subdiv/NaSDivSurfTools.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "view/Na3DView.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewManager.h"

NaDivideSDivSurfFaceHandler::NaDivideSDivSurfFaceHandler(Na3DViewManager* manager)
    : m_manager(manager) {
    // History stays locked and switched off until the first edit; record then switches it on, and
    // the destructor reverses both settings.
    if (CTalvixDoc* doc = m_manager->document()) {
        doc->SetHistoryLock(true);
        doc->SetHistoryEnabled(false);
    }
}

NaDivideSDivSurfFaceHandler::~NaDivideSDivSurfFaceHandler() {
    // The manager was given plain pointers to the markers, so its lists are emptied before the
    // markers are deleted below.
    NaSDivSurfTools::clearVertexMarkers(*m_manager);
    m_manager->clearToolDrawObjects();
    m_rubberBand.clear();
    if (CTalvixDoc* doc = m_manager->document()) {
        doc->SetHistoryLock(false);
        doc->SetHistoryEnabled(true);
    }
    for (auto* m : m_markers) delete m;
    m_markers.clear();
    m_manager->redrawViews(0);
}

void NaDivideSDivSurfFaceHandler::start(const std::vector<int>& figureIndices) {
    CTalvixDoc* doc = m_manager->document();
    if (!doc) return;
    for (int i : figureIndices) {
        // Indices outside the document and figures of another type are skipped, so m_figures holds
        // subdivision surfaces only.
        if (i < 0 || i >= static_cast<int>(doc->m_figures.size())) continue;
        auto* f = dynamic_cast<Na3DViewSDivSurf*>(doc->m_figures[static_cast<size_t>(i)]);
        if (!f) continue;
        m_figures.push_back(f);
        addMarkers(f);
    }
    m_manager->redrawViews(0);
}

void NaDivideSDivSurfFaceHandler::addMarkers(Na3DViewSDivSurf* figure) {
    std::vector<int> ids;
    figure->getSelectedVertexIDs(ids);
    for (int v : ids) {
        auto* m = new Na3DVSDivSurfVDrawObject(0, figure, v);
        // The mode is the marker's index in m_markers, running on across figures: if the first
        // figure gives 4 markers, the second starts at 4. onLButtonDown uses pick results as
        // indices of the same kind.
        m->setMode(static_cast<int>(m_markers.size()));
        m_markers.push_back(m);
        NaSDivSurfTools::addVertexMarker(*m_manager, m);
    }
}

void NaDivideSDivSurfFaceHandler::clearMarkers() {
    NaSDivSurfTools::clearVertexMarkers(*m_manager);
    for (auto* m : m_markers) delete m;
    m_markers.clear();
}

void NaDivideSDivSurfFaceHandler::rebuildMarkers() {
    // A pending pick is dropped first, since m_first would point into the old list.
    m_pending = false;
    clearMarkers();
    for (Na3DViewSDivSurf* f : m_figures) addMarkers(f);
}

void NaDivideSDivSurfFaceHandler::drawOverlay(Na3DView* view) {
    if (m_rubberBand.view() == view) m_rubberBand.clear();
}

void NaDivideSDivSurfFaceHandler::getPrompt(std::wstring& text) {
    text = L"左：面を分割する頂点を二点指定します。右：削除する辺を指定します。";
}

void NaDivideSDivSurfFaceHandler::record(NaCommandBase* command) {
    CTalvixDoc* doc = m_manager->document();
    // Has to happen before AddCommand, so that the first edit is already filed with history on.
    if (m_historyNotYetEnabled) {
        doc->SetHistoryEnabled(true);
        m_historyNotYetEnabled = false;
    }
    auto* composite = new NaCommandComposite(L"面の分割");
    composite->add(command);
    doc->AddCommand(composite);
    doc->m_sceneChanged = true;
    doc->m_modified = true;
}

void NaDivideSDivSurfFaceHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    std::vector<int> hits;
    view->pickVertexObjects(hits, point.x(), point.y(), 10, 10, true);
    // The first hit that is a valid marker index wins; hit stays -1 when there is none.
    int hit = -1;
    for (int h : hits)
        if (h >= 0 && h < static_cast<int>(m_markers.size())) {
            hit = h;
            break;
        }
    // On a first click a miss starts nothing, while a hit is stored and highlighted at once.
    if (!m_pending) {
        m_rubberBand.clear();
        if (hit < 0) return;
        m_pending = true;
        m_first = hit;
        m_markers[static_cast<size_t>(hit)]->m_selected = true;
        m_manager->drawObjectsNow({m_markers[static_cast<size_t>(hit)]});
        return;
    }
    Na3DVSDivSurfVDrawObject* a = m_markers[static_cast<size_t>(m_first)];
    Na3DVSDivSurfVDrawObject* b = nullptr;
    // The second vertex has to differ from the first and belong to the same figure. Otherwise b
    // stays null and the click merely cancels the pending pick.
    if (hit >= 0 && hit != m_first &&
        m_markers[static_cast<size_t>(hit)]->m_sdivFigure == a->m_sdivFigure)
        b = m_markers[static_cast<size_t>(hit)];
    a->m_selected = false;
    m_manager->drawObjectsNow({a});
    m_rubberBand.clear();
    m_pending = false;
    if (!b) return;
    m_manager->beginUpdate();
    NaCommandBase* command = a->m_sdivFigure->divideFace(a->getVertexIndex(), b->getVertexIndex());
    // Even a refused division has to close the update opened above.
    if (!command) {
        m_manager->endUpdate();
        return;
    }
    record(command);
    m_manager->endUpdate();
    m_manager->redrawViews(0);
}

void NaDivideSDivSurfFaceHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    m_manager->endTool();
}

void NaDivideSDivSurfFaceHandler::onRButtonDblClk(const QPoint&, Na3DView*) {
    m_manager->endTool();
}

void NaDivideSDivSurfFaceHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_pending) return;
    m_rubberBand.showLineFrom(view, m_markers[static_cast<size_t>(m_first)]->getPosition(),
                              point);
}

void NaDivideSDivSurfFaceHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    std::vector<std::unique_ptr<NaSDivSurfEdgeDrawObject>> edges;
    for (Na3DViewSDivSurf* f : m_figures) {
        NaSDivSurfFigure* c = f->controlMesh();
        if (!c) continue;
        std::vector<int> he, o, e;
        // he, o and e run in parallel. The number given to an edge object is edges.size() before
        // the push, so it equals its position in edges across all figures.
        c->getEdgeVertexIDs(he, o, e);
        for (size_t i = 0; i < he.size(); ++i)
            edges.push_back(std::make_unique<NaSDivSurfEdgeDrawObject>(
                static_cast<int>(edges.size()), f, he[i], o[i], e[i], false));
    }
    for (auto& e : edges) m_manager->addToolDrawObject(e.get());
    std::vector<int> hits;
    view->pickToolObjects(hits, point.x(), point.y(), 5, 5, true);
    // The edge objects are taken out of the manager before edges goes away, as it was given only
    // plain pointers to them.
    m_manager->clearToolDrawObjects();
    int hit = -1;
    for (int h : hits)
        if (h >= 0 && h < static_cast<int>(edges.size())) {
            hit = h;
            break;
        }
    if (hit < 0) return;
    NaSDivSurfEdgeDrawObject* edge = edges[static_cast<size_t>(hit)].get();
    m_manager->beginUpdate();
    bool verticesChanged = false;
    NaCommandBase* command = edge->m_figure->deleteEdge(edge->m_halfEdge, verticesChanged);
    // The edge pointer dangles from here on, so the later steps use only command and
    // verticesChanged.
    edges.clear();
    if (!command) {
        m_manager->endUpdate();
        return;
    }
    // Reached only after a successful deletion, so a miss or a refusal leaves the pending vertex
    // in place. The highlight is cleared by hand because the markers are rebuilt only when
    // vertices changed.
    if (m_pending) {
        m_pending = false;
        m_markers[static_cast<size_t>(m_first)]->m_selected = false;
    }
    record(command);
    if (verticesChanged) rebuildMarkers();
    m_manager->endUpdate();
    m_manager->redrawViews(0);
}

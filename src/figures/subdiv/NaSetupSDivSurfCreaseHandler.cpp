/*
 * Lets the user pick control edges and set or clear their creases. start makes one draw object per
 * edge, and its position in m_edges doubles as its pick name, so hits from pickRectangle index the
 * vector directly. The selection lives in each object's m_selected flag; endDrag changes it, while
 * updateButtons and apply gather it again per figure. The dialog's buttons reach apply through the
 * callback set in the constructor.
 */
#include "figures/subdiv/NaSetupSDivSurfCreaseHandler.h"

#include <QGuiApplication>
#include <QPushButton>
#include <algorithm>

#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "figures/subdiv/NaSDivSurfEdgeDrawObject.h"
#include "figures/subdiv/NaSDivSurfUndoRecords.h"
#include "figures/subdiv/ui/NaSDivSurfFlagDlgs.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaSetupSDivSurfCreaseHandler::NaSetupSDivSurfCreaseHandler(Na3DViewManager* manager)
    : NaSDivSurfFlagHandler(manager, new NaSetupSDivSurfCreaseDlg()) {
    m_dialog->apply = [this](bool on) { apply(on); };
}

NaSetupSDivSurfCreaseHandler::~NaSetupSDivSurfCreaseHandler() {
    removeRectangle();
    // The manager holds raw pointers to the edge objects, so they are withdrawn before m_edges
    // frees them.
    m_manager->clearToolDrawObjects();
    unlockHistory();
    releaseDialog();
    m_edges.clear();
    m_manager->redrawViews(0);
}

void NaSetupSDivSurfCreaseHandler::start(const std::vector<int>& figureIndices) {
    // Picks up at the first figure added by this call, so edges are built just for the new ones.
    const size_t first = m_figures.size();
    if (!collectFigures(figureIndices)) return;
    for (size_t n = first; n < m_figures.size(); ++n) {
        Na3DViewSDivSurf* f = m_figures[n];
        std::vector<int> he, o, e;
        f->controlMesh()->getEdgeVertexIDs(he, o, e);
        // The running size of m_edges numbers the edges across figures: if the first figure has 12
        // edges and the second 20, the second gets modes 12 to 31.
        for (size_t k = 0; k < he.size(); ++k)
            m_edges.push_back(std::make_unique<NaSDivSurfEdgeDrawObject>(
                static_cast<int>(m_edges.size()), f, he[k], o[k], e[k], true));
    }
    for (auto& e : m_edges) m_manager->addToolDrawObject(e.get());
    m_manager->redrawViews(0);
}

void NaSetupSDivSurfCreaseHandler::getPrompt(std::wstring& text) {
    text = L"左：辺を選択します。＋Shift：以前の選択が解除されません。 右：辺の選択を解除します。";
}

// The rectangle belongs to one view and is taken away as soon as a different view draws its
// overlay.
void NaSetupSDivSurfCreaseHandler::drawOverlay(Na3DView* view) {
    if (view != m_rectangleView) removeRectangle();
}

void NaSetupSDivSurfCreaseHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    beginDrag(point, view);
}

void NaSetupSDivSurfCreaseHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    beginDrag(point, view);
}

void NaSetupSDivSurfCreaseHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    trackRectangle(point, view);
}

// Losing the capture abandons the drag and leaves the selection as it was.
void NaSetupSDivSurfCreaseHandler::onCaptureChanged(Na3DView*) {
    removeRectangle();
    m_dragging = false;
}

void NaSetupSDivSurfCreaseHandler::onLButtonUp(const QPoint& point, Na3DView* view) {
    endDrag(point, view, true);
}

void NaSetupSDivSurfCreaseHandler::onRButtonUp(const QPoint& point, Na3DView* view) {
    endDrag(point, view, false);
}

void NaSetupSDivSurfCreaseHandler::endDrag(const QPoint& point, Na3DView* view, bool select) {
    if (!m_dragging) return;
    m_dragging = false;
    m_manager->releaseMouseCapture();
    // A plain click has no extent, so it picks with a 4 by 4 pixel window. A drag that hits
    // nothing keeps the selection, even without Shift.
    const std::vector<int> hits = pickRectangle(point, view, 4, false, m_edges.size());
    if (hits.empty()) {
        removeRectangle();
        return;
    }
    if (select) {
        if (!(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier))
            for (auto& e : m_edges) e->m_selected = false;
        for (int i : hits) m_edges[static_cast<size_t>(i)]->m_selected = true;
    } else {
        for (int i : hits) m_edges[static_cast<size_t>(i)]->m_selected = false;
    }
    updateButtons();
    removeRectangle();
    m_manager->redrawViews(0);
}

// Half-edge numbers are local to a mesh, so flags are read figure by figure. If one selected edge
// is creased and two are not, both buttons are enabled; with nothing selected, both are disabled.
void NaSetupSDivSurfCreaseHandler::updateButtons() {
    bool someSet = false, someClear = false;
    for (Na3DViewSDivSurf* f : m_figures) {
        std::vector<int> list;
        for (auto& e : m_edges)
            if (e->m_figure == f && e->m_selected) list.push_back(e->m_halfEdge);
        std::vector<bool> flags;
        if (NaSDivSurfFigure* c = f->controlMesh()) c->getEdgeCreaseFlags(flags, list);
        for (bool b : flags) (b ? someSet : someClear) = true;
    }
    m_dialog->setButton->setEnabled(someClear);
    m_dialog->clearButton->setEnabled(someSet);
}

// Leaves before the composite is allocated when there is no document. Otherwise history is enabled
// before any flag changes, and the whole edit is added as a single command.
void NaSetupSDivSurfCreaseHandler::apply(bool crease) {
    CTalvixDoc* doc = documentForEdit();
    if (!doc) return;
    auto* composite =
        new NaCommandComposite(crease ? L"細分割曲面の折り目設定" : L"細分割曲面の折り目解除");
    m_manager->beginUpdate();
    for (Na3DViewSDivSurf* f : m_figures) {
        std::vector<int> list;
        for (auto& e : m_edges)
            if (e->m_figure == f && e->m_selected) list.push_back(e->m_halfEdge);
        // Called for each figure, even one with an empty list; what it returns becomes a child of
        // the composite.
        composite->add(f->setEdgeCreases(list, crease));
    }
    m_manager->endUpdate();
    doc->m_modified = true;
    doc->AddCommand(composite);
    doc->m_sceneChanged = true;
    m_manager->redrawViews(0);
    // The buttons follow the flags as they are now: a border edge keeps no crease.
    updateButtons();
}

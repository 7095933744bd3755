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

namespace {

// The pick window of a drag: centred between the two points, at least `least` pixels a side.
void pickWindow(const QPoint& a, const QPoint& b, int least, int& x, int& y, unsigned& w,
                unsigned& h) {
    x = (a.x() + b.x()) / 2;
    y = (a.y() + b.y()) / 2;
    w = static_cast<unsigned>(std::max(std::abs(b.x() - a.x()), least));
    h = static_cast<unsigned>(std::max(std::abs(b.y() - a.y()), least));
}

}  // namespace

NaSetupSDivSurfCreaseHandler::NaSetupSDivSurfCreaseHandler(Na3DViewManager* manager)
    : m_manager(manager) {
    if (CTalvixDoc* doc = m_manager->document()) {
        doc->SetHistoryLock(true);
        doc->SetHistoryEnabled(false);
    }
    m_dialog = new NaSetupSDivSurfCreaseDlg();
    m_dialog->apply = [this](bool on) { apply(on); };
    m_dialog->close = [this] { m_manager->endTool(); };
    m_dialog->move(m_manager->mapToGlobal(QPoint(0, 0)));
    m_dialog->show();
}

NaSetupSDivSurfCreaseHandler::~NaSetupSDivSurfCreaseHandler() {
    removeRectangle();
    m_manager->clearToolDrawObjects();
    if (CTalvixDoc* doc = m_manager->document()) {
        doc->SetHistoryLock(false);
        doc->SetHistoryEnabled(true);
    }
    // The dialog may be the one whose button ends the tool: it goes once its event is done.
    m_dialog->apply = nullptr;
    m_dialog->close = nullptr;
    m_dialog->hide();
    m_dialog->deleteLater();
    m_edges.clear();
    m_manager->redrawViews(0);
}

void NaSetupSDivSurfCreaseHandler::start(const std::vector<int>& figureIndices) {
    CTalvixDoc* doc = m_manager->document();
    if (!doc) return;
    for (int i : figureIndices) {
        if (i < 0 || i >= static_cast<int>(doc->m_figures.size())) continue;
        auto* f = dynamic_cast<Na3DViewSDivSurf*>(doc->m_figures[static_cast<size_t>(i)]);
        if (!f || !f->controlMesh()) continue;
        m_figures.push_back(f);
        std::vector<int> he, o, e;
        f->controlMesh()->getEdgeVertexIDs(he, o, e);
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

void NaSetupSDivSurfCreaseHandler::removeRectangle() {
    if (m_rectangle && m_rectangleView) m_rectangleView->frame->removeXorPolyline(m_rectangle);
    m_rectangle = 0;
}

void NaSetupSDivSurfCreaseHandler::drawOverlay(Na3DView* view) {
    if (view != m_rectangleView) removeRectangle();
}

void NaSetupSDivSurfCreaseHandler::beginDrag(const QPoint& point, Na3DView* view) {
    if (m_dragging) return;
    m_dragging = true;
    m_start = point;
    m_manager->captureMouse(view);
}

void NaSetupSDivSurfCreaseHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    beginDrag(point, view);
}

void NaSetupSDivSurfCreaseHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    beginDrag(point, view);
}

void NaSetupSDivSurfCreaseHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_dragging) return;
    removeRectangle();
    m_rectangle = view->addXorRectangle(m_start, point);
    m_rectangleView = view;
}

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
    int x, y;
    unsigned w, h;
    pickWindow(m_start, point, 4, x, y, w, h);
    std::vector<int> hits;
    view->pickToolObjects(hits, x, y, w, h, true);
    hits.erase(
        std::remove_if(hits.begin(), hits.end(),
                       [this](int i) { return i < 0 || i >= static_cast<int>(m_edges.size()); }),
        hits.end());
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

void NaSetupSDivSurfCreaseHandler::apply(bool crease) {
    CTalvixDoc* doc = m_manager->document();
    if (!doc) return;
    if (m_historyNotYetEnabled) {
        doc->SetHistoryEnabled(true);
        m_historyNotYetEnabled = false;
    }
    auto* composite =
        new NaCommandComposite(crease ? L"細分割曲面の折り目設定" : L"細分割曲面の折り目解除");
    m_manager->beginUpdate();
    for (Na3DViewSDivSurf* f : m_figures) {
        std::vector<int> list;
        for (auto& e : m_edges)
            if (e->m_figure == f && e->m_selected) list.push_back(e->m_halfEdge);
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

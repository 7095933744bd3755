/*
 * Lets the user pick control vertices and make them cusps or ordinary again. start creates one
 * marker per vertex, numbered by its position in m_markers, and puts it into the views' vertex
 * lists for picking. The selection is held twice, as sorted marker indices in m_selection and as
 * m_selected in the markers, and onLButtonUp keeps the two in step. applyButton wraps the edit in
 * a command, while apply does the work for whichever composite it is given.
 */
#include "figures/subdiv/NaSetupSDivSurfCuspHandler.h"

#include <QGuiApplication>
#include <QPushButton>
#include <algorithm>

#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "figures/subdiv/Na3DVSDivSurfVDrawObject.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "figures/subdiv/NaSDivSurfTools.h"
#include "figures/subdiv/NaSDivSurfUndoRecords.h"
#include "figures/subdiv/ui/NaSDivSurfFlagDlgs.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaSetupSDivSurfCuspHandler::NaSetupSDivSurfCuspHandler(Na3DViewManager* manager)
    : NaSDivSurfFlagHandler(manager, new NaSetupSDivSurfCuspDlg()) {
    m_dialog->apply = [this](bool on) { applyButton(on); };
}

NaSetupSDivSurfCuspHandler::~NaSetupSDivSurfCuspHandler() {
    removeRectangle();
    m_manager->beginUpdate();
    // The views' lists refer to the markers by raw pointer, so they are emptied before the markers
    // are deleted below.
    NaSDivSurfTools::clearVertexMarkers(*m_manager);
    m_manager->clearToolDrawObjects();
    unlockHistory();
    for (auto* m : m_markers) delete m;
    m_markers.clear();
    releaseDialog();
    m_manager->endUpdate();
    m_manager->redrawViews(0);
}

void NaSetupSDivSurfCuspHandler::start(const std::vector<int>& figureIndices) {
    const size_t first = m_figures.size();
    if (!collectFigures(figureIndices)) return;
    for (size_t k = first; k < m_figures.size(); ++k) {
        Na3DViewSDivSurf* f = m_figures[k];
        const int n = f->controlMesh()->tableVertexCount();
        for (int v = 0; v < n; ++v) {
            auto* m = new Na3DVSDivSurfVDrawObject(0, f, v);
            // The mode is the index in m_markers, counted across figures: after a first figure
            // with 8 vertices, vertex 3 of the second has mode 11.
            m->setMode(static_cast<int>(m_markers.size()));
            m_markers.push_back(m);
            NaSDivSurfTools::addVertexMarker(*m_manager, m);
        }
    }
    m_manager->redrawViews(0);
}

void NaSetupSDivSurfCuspHandler::getPrompt(std::wstring& text) {
    text = L"左：制御点を指定します。＋Shift：前の選択が解除されません。右：選択を解除します。";
}

void NaSetupSDivSurfCuspHandler::beginDrag(const QPoint& point, Na3DView* view, bool left) {
    // Checked before the flags are set, so pressing the other button during a drag cannot change
    // what the drag will do.
    if (m_dragging) return;
    m_leftDrag = left;
    m_rightDrag = !left;
    NaSDivSurfFlagHandler::beginDrag(point, view);
}

void NaSetupSDivSurfCuspHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    beginDrag(point, view, true);
}

void NaSetupSDivSurfCuspHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    beginDrag(point, view, false);
}

void NaSetupSDivSurfCuspHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    trackRectangle(point, view);
}

void NaSetupSDivSurfCuspHandler::onCaptureChanged(Na3DView*) {
    // onLButtonUp clears m_dragging before it releases the capture, so a notification caused by
    // that release stops here and the pick goes on undisturbed.
    if (!m_dragging) return;
    removeRectangle();
    m_dragging = m_leftDrag = m_rightDrag = false;
    m_manager->releaseMouseCapture();
}

// Handles the release of either button. The button that began the drag decides between selecting
// and deselecting, not the one released.
void NaSetupSDivSurfCuspHandler::onLButtonUp(const QPoint& point, Na3DView* view) {
    if (!m_dragging) return;
    m_dragging = false;
    m_manager->releaseMouseCapture();
    removeRectangle();
    // Copied before the reset on the next line, since the choice is still needed after the pick.
    const bool left = m_leftDrag;
    m_leftDrag = m_rightDrag = false;
    // A click picks with a window of at least 10 by 10 pixels. No hits leave the selection
    // unchanged.
    const std::vector<int> hits = pickRectangle(point, view, 10, true, m_markers.size());
    if (hits.empty()) return;
    if (left) {
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
            for (int i : hits)
                if (std::find(m_selection.begin(), m_selection.end(), i) == m_selection.end())
                    m_selection.push_back(i);
        } else {
            // The old markers are unmarked while m_selection still lists them; after the
            // assignment they could no longer be found.
            for (int i : m_selection) m_markers[static_cast<size_t>(i)]->m_selected = false;
            m_selection = hits;
        }
        // Sorting is more than tidiness: markers were created figure by figure, so ascending order
        // puts those of one figure side by side, as apply requires. Hits {5, 2, 5} become {2, 5}.
        std::sort(m_selection.begin(), m_selection.end());
        m_selection.erase(std::unique(m_selection.begin(), m_selection.end()), m_selection.end());
        for (int i : m_selection) m_markers[static_cast<size_t>(i)]->m_selected = true;
    } else {
        for (int i : hits) {
            m_markers[static_cast<size_t>(i)]->m_selected = false;
            m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), i),
                              m_selection.end());
        }
    }
    updateButtons();
    m_manager->redrawViews(0);
}

void NaSetupSDivSurfCuspHandler::updateButtons() {
    bool someSet = false, someClear = false;
    for (int i : m_selection) {
        Na3DVSDivSurfVDrawObject* m = m_markers[static_cast<size_t>(i)];
        NaSDivSurfFigure* c = m->m_sdivFigure->controlMesh();
        // The mesh may now have fewer vertices than when the markers were made, for example after
        // an undo, so markers past its end count for neither button.
        if (!c || m->getVertexIndex() >= c->tableVertexCount()) continue;
        (c->isCusp(m->getVertexIndex()) ? someSet : someClear) = true;
    }
    m_dialog->setButton->setEnabled(someClear);
    m_dialog->clearButton->setEnabled(someSet);
}

void NaSetupSDivSurfCuspHandler::applyButton(bool cusp) {
    // Returns before documentForEdit, so an empty selection neither enables history nor adds an
    // empty command.
    if (m_selection.empty()) return;
    CTalvixDoc* doc = documentForEdit();
    if (!doc) return;
    auto* composite = new NaCommandComposite(cusp ? L"尖らせる" : L"尖点解除");
    apply(cusp, composite);
    doc->AddCommand(composite);
    doc->m_modified = true;
    doc->m_sceneChanged = true;
    m_manager->redrawViews(0);
    updateButtons();
}

// Splits the sorted selection into runs of one figure and gives each run its own record. If
// markers 0 to 7 belong to one figure and 8 to 15 to the next, selection {2, 5, 9} gives vertices
// {2, 5} for the first and {1} for the second. The composite is filled here but added to the
// document by the caller.
void NaSetupSDivSurfCuspHandler::apply(bool cusp, NaCommandComposite* composite) {
    m_manager->beginUpdate();
    size_t k = 0;
    while (k < m_selection.size()) {
        Na3DViewSDivSurf* f = m_markers[static_cast<size_t>(m_selection[k])]->m_sdivFigure;
        std::vector<int> run;
        for (; k < m_selection.size() &&
               m_markers[static_cast<size_t>(m_selection[k])]->m_sdivFigure == f;
             ++k)
            run.push_back(m_markers[static_cast<size_t>(m_selection[k])]->getVertexIndex());
        auto* record = new NaSDivSurfCCreaseCuspCommand(f);
        composite->add(record);
        // Must come before setCusp, because it reads the present flags that undo will restore.
        record->recordVertices(run);
        if (NaSDivSurfFigure* c = f->controlMesh())
            for (int v : run)
                if (v < c->tableVertexCount()) c->setCusp(cusp, v);
        // One rebuild per run, after its flags are set, instead of one per vertex.
        f->updateSubdivision();
    }
    m_manager->endUpdate();
}

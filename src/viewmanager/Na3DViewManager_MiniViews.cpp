// The mini 3D views of the view manager: the list, command 33187 and what a new one takes from
// the main view.
#include <algorithm>

#include "document/CTalvixDoc.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaMiniView.h"

NaMiniView* Na3DViewManager::getMiniView(int index) const {
    // Any index outside the list gives null, so callers may count upwards until they get it.
    if (index < 0 || index >= getMiniViewCount()) return nullptr;
    return m_miniViews[static_cast<size_t>(index)];
}

void Na3DViewManager::copyDisplaySettingsTo(NaOpenGLFrame* f) const {
    const Na3DView* main = getMainView();
    if (!f || !main) return;
    const NaOpenGLFrame* m = main->frame;
    // Only the angle is taken over: the mini view starts without perspective even if the main view
    // uses it.
    f->setPerspective(false, m->getPerspectiveAngle());
    // Transparency is kept in the view, while the settings around it come from its frame.
    f->setDrawTransparency(main->drawTransparency);
    f->setDrawBackFaces(m->m_drawBackFaces);
    f->m_stretchBackgroundImage = m->m_stretchBackgroundImage;
    f->m_lightFollowsView = m->m_lightFollowsView;
    for (int k = 0; k < 3; ++k) f->m_lightDirection[k] = m->m_lightDirection[k];
    float r, g, b;
    m->getBackgroundColor(r, g, b);
    f->setBackgroundColor(r, g, b);
    f->setElementsPerPass(m_elementsPerPass);
    f->m_selectionColor = m->m_selectionColor;
    f->m_partSelectionColor = m->m_partSelectionColor;
    f->m_figureFrameColor = m->m_figureFrameColor;
    f->m_controlPointColor = m->m_controlPointColor;
    f->m_selectedControlPointColor = m->m_selectedControlPointColor;
}

NaMiniView* Na3DViewManager::addMiniView(int paneNumber) {
    // Gives null without a factory, for a pane number below 1 or for a number already in use, so
    // pane numbers stay unique.
    if (!m_miniViewFactory || paneNumber < 1) return nullptr;
    for (NaMiniView* m : m_miniViews)
        if (m->paneNumber() == paneNumber) return nullptr;
    beginUpdate();
    NaMiniView* view = m_miniViewFactory(*this, paneNumber);
    if (view) copyDisplaySettingsTo(view->frame());
    // Stands before the null test, so the update bracket is closed even when the factory makes
    // nothing.
    endUpdate();
    if (!view) return nullptr;
    m_miniViews.push_back(view);
    if (m_document) {
        m_document->m_sceneChanged = true;
        m_document->m_textureListChanged = true;
    }
    view->matchEditingView();
    return view;
}

void Na3DViewManager::removeMiniView(NaMiniView* view) {
    // Only takes the pointer off the list; the view is not deleted here, and a pointer not in the
    // list changes nothing.
    m_miniViews.erase(std::remove(m_miniViews.begin(), m_miniViews.end(), view), m_miniViews.end());
}

void Na3DViewManager::OnNewMiniView() {
    if (m_document) m_document->m_sceneChanged = true;
    // A hidden mini view is shown again before a new one is made, one for each call.
    for (NaMiniView* m : m_miniViews) {
        if (m->isPaneVisible()) continue;
        m->setPaneVisible(true);
        redrawViews(0);
        return;
    }
    // With a limit of 1 the command works as a switch: the loop above shows the single view if it
    // is hidden, and this hides it if it is visible.
    if (m_miniViewLimit <= 1 && m_miniViews.size() == 1) {
        m_miniViews.front()->setPaneVisible(false);
        return;
    }
    if (getMiniViewCount() >= m_miniViewLimit) return;
    // The lowest pane number no mini view uses.
    int n = 1;
    // With panes 1 and 3 in use, n stops at 2, so the number of a removed view is used again.
    while (std::any_of(m_miniViews.begin(), m_miniViews.end(),
                       [n](NaMiniView* m) { return m->paneNumber() == n; }))
        ++n;
    NaMiniView* view = addMiniView(n);
    if (!view) return;
    view->setPaneVisible(true);
    redrawViews(0);
}

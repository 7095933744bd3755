/*
 * Figures are remembered by their index in the document's list, so restore relies on that list
 * keeping its order; both calls mark the scene changed and leave the redraw to the caller.
 */
#include "tools/generate/NaSavedSelection.h"

#include "document/CTalvixDoc.h"

void NaSavedSelection::take(CTalvixDoc* doc) {
    if (!doc) return;
    for (size_t i = 0; i < doc->m_figures.size(); ++i)
        if (doc->m_figures[i]->isSelected()) {
            m_figures.push_back(static_cast<int>(i));
            doc->m_figures[i]->setSelected(false);
        }
    doc->m_sceneChanged = true;
}

void NaSavedSelection::restore(CTalvixDoc* doc) const {
    if (!doc) return;
    for (Na3DViewFigureBase* f : doc->m_figures) f->setSelected(false);
    for (int i : m_figures)
        if (i < static_cast<int>(doc->m_figures.size()))
            doc->m_figures[static_cast<size_t>(i)]->setSelected(true);
    doc->m_sceneChanged = true;
}

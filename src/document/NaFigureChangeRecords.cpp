// Bodies of the small figure-change records: move/rotate, show/hide, turn-over, selection and
// material swaps.
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaChangeMaterialCommand.h"
#include "document/NaFigureMoveCommand.h"
#include "document/NaFigureShowHideCommand.h"
#include "document/NaSelectCommand.h"
#include "document/NaTurnOverCommand.h"

// ---- NaFigureMoveCommand ----------------------------------------------------------------------

void NaFigureMoveCommand::addTranslation(int index, const double* x, const double* y,
                                         const double* z) {
    // Entry i of the four vectors describes one move, so a translation stores a zero centre it
    // does not use, to keep them aligned. Kind 0 is a translation, 1 a rotation.
    m_moves.emplace_back(*x, *y, *z);
    m_centres.emplace_back(0, 0, 0);
    m_kinds.push_back(0);
    m_indices.push_back(index);
}

// The rotation values share m_moves with the translations. The pointers are read at once and must
// not be null.
void NaFigureMoveCommand::addRotation(int index, const double* x, const double* y, const double* z,
                                      const Na3DPoint* centre) {
    m_moves.emplace_back(*x, *y, *z);
    m_centres.push_back(*centre);
    m_kinds.push_back(1);
    m_indices.push_back(index);
}

bool NaFigureMoveCommand::doUndo() {
    m_document->DeferImplicitSurfaceUpdate();
    // Moves are taken back last to first, because a translation and a rotation of the same figure
    // do not commute: a shift followed by a turn is undone as unturn, then unshift. Indices are
    // looked up only now, so the figure list must be in the order it had at recording.
    for (size_t i = m_indices.size(); i-- > 0;) {
        Na3DViewFigureBase* f = m_document->m_figures[m_indices[i]];
        f->beginChange();
        if (m_kinds[i] == 0)
            f->untranslate(m_moves[i]);
        else
            f->unrotate(m_moves[i].x, m_moves[i].y, m_moves[i].z, m_centres[i]);
        f->endChange();
    }
    m_document->FlushImplicitSurfaceUpdate();
    return true;
}

bool NaFigureMoveCommand::doRedo() {
    m_document->DeferImplicitSurfaceUpdate();
    for (size_t i = 0; i < m_indices.size(); ++i) {
        Na3DViewFigureBase* f = m_document->m_figures[m_indices[i]];
        f->beginChange();
        if (m_kinds[i] == 0)
            f->translate(m_moves[i]);
        else
            f->rotate(m_moves[i].x, m_moves[i].y, m_moves[i].z, m_centres[i]);
        f->endChange();
    }
    m_document->FlushImplicitSurfaceUpdate();
    return true;
}

// ---- NaFigureShowHideCommand ------------------------------------------------------------------

void NaFigureShowHideCommand::addFigure(int index) {
    // The flags read here are what the next exchange puts back, so a figure must be added before
    // it is shown or hidden.
    Na3DViewFigureBase* f = m_document->m_figures[index];
    m_indices.push_back(index);
    m_shownFlags.push_back(f->m_shown);
    m_selectedFlags.push_back(f->isSelected());
}

// The list is kept by pointer, so the vector must outlive the record's use and keep its figures'
// positions.
void NaFigureShowHideCommand::addPartFigure(int index,
                                            std::vector<Na3DViewFigureBase*>* figureList) {
    m_partFigureIndices.push_back(index);
    m_partShownFlags.push_back((*figureList)[index]->m_shown);
    m_partFigureLists.push_back(figureList);
}

bool NaFigureShowHideCommand::doUndo() {
    for (size_t i = 0; i < m_indices.size(); ++i) {
        Na3DViewFigureBase* f = m_document->m_figures[m_indices[i]];
        // Both present values are read before hiding can clear the selection. A shown, selected
        // figure with stored flags hidden and unselected takes those, and the record then holds
        // shown and selected for the next exchange.
        const bool shown = f->m_shown;
        const bool selected = f->isSelected();
        // Visibility first: setSelected acts on shown figures only.
        f->m_shown = m_shownFlags[i];
        if (!f->m_shown) f->m_selected = false;
        f->setSelected(m_selectedFlags[i]);
        m_shownFlags[i] = shown;
        m_selectedFlags[i] = selected;
    }
    // Part figures exchange their visibility only; the selection that hiding drops is not
    // recorded.
    for (size_t i = 0; i < m_partFigureIndices.size(); ++i) {
        Na3DViewFigureBase* f = (*m_partFigureLists[i])[m_partFigureIndices[i]];
        const bool shown = f->m_shown;
        f->m_shown = m_partShownFlags[i];
        if (!f->m_shown) f->m_selected = false;
        m_partShownFlags[i] = shown;
    }
    return true;
}

// ---- NaTurnOverCommand ------------------------------------------------------------------------

bool NaTurnOverCommand::addFigure(int index) {
    if (m_undone) return false;
    m_indices.push_back(index);
    return true;
}

bool NaTurnOverCommand::doUndo() {
    // Turning a figure over again reverses the first turn, so no geometry is saved.
    for (int index : m_indices) m_document->m_figures[index]->turnOver();
    return true;
}

// ---- NaSelectCommand --------------------------------------------------------------------------

bool NaSelectCommand::selectAll(bool select) {
    m_figures.clear();
    std::vector<Na3DViewFigureBase*>& all = m_document->m_figures;
    const int n = static_cast<int>(all.size());
    int s = 0;
    for (Na3DViewFigureBase* f : all)
        if (f->isSelected()) ++s;
    const int half = n / 2;
    // Lists the selected figures when they are under half, else the unselected ones: with 10
    // figures, 3 selected lists those 3, while 7 selected lists the 3 others. When the listed
    // figures already have the requested state, undo must first set every figure the other way,
    // which m_allMode asks for.
    const bool listSelected = s < half;
    if (select) {
        m_stateForListed = listSelected;
        m_allMode = listSelected;
        if (listSelected) m_stateForAll = false;
    } else {
        m_stateForListed = listSelected;
        m_allMode = !listSelected;
        if (!listSelected) m_stateForAll = true;
    }
    // Must run before the next loop, which overwrites the former states.
    for (Na3DViewFigureBase* f : all)
        if (f->isSelected() == listSelected) m_figures.push_back(f);
    for (Na3DViewFigureBase* f : all)
        if (f->isSelected() != select) f->setSelected(select);
    return m_allMode || !m_figures.empty();
}

bool NaSelectCommand::selectByIndices(bool select, const std::vector<int>& indices) {
    std::vector<Na3DViewFigureBase*> figures;
    const int n = static_cast<int>(m_document->m_figures.size());
    for (int i : indices)
        if (i >= 0 && i < n) figures.push_back(m_document->m_figures[i]);
    return selectFigures(select, figures);
}

bool NaSelectCommand::selectFigures(bool select, const std::vector<Na3DViewFigureBase*>& figures) {
    m_figures.clear();
    m_stateForListed = !select;
    m_allMode = false;
    for (Na3DViewFigureBase* f : figures)
        if (f->isSelected() != select) m_figures.push_back(f);
    for (Na3DViewFigureBase* f : m_figures) f->setSelected(select);
    return !m_figures.empty();
}

void NaSelectCommand::applyListed() {
    for (Na3DViewFigureBase* f : m_figures)
        if (f->isSelected() != m_stateForListed) f->setSelected(m_stateForListed);
    // The flip makes the next call go the opposite way.
    m_stateForListed = !m_stateForListed;
}

void NaSelectCommand::applyAll() {
    for (Na3DViewFigureBase* f : m_document->m_figures)
        if (f->isSelected() != m_stateForAll) f->setSelected(m_stateForAll);
    m_stateForAll = !m_stateForAll;
}

bool NaSelectCommand::doUndo() {
    // The whole list goes first, the exceptions after it: undoing a select-all made with 3 of 10
    // selected deselects all 10, then reselects the 3.
    if (m_allMode) applyAll();
    applyListed();
    return true;
}

bool NaSelectCommand::doRedo() {
    // Here the whole list must come last: the 3 are deselected, then all 10 selected. The other
    // order would leave the 3 deselected.
    applyListed();
    if (m_allMode) applyAll();
    return true;
}

// ---- NaChangeMaterialCommand ------------------------------------------------------------------

void NaChangeMaterialCommand::addFigure(Na3DViewFigureBase* figure, Na3DViewMaterial* material) {
    m_figures.push_back(figure);
    m_materials.push_back(material);
}

bool NaChangeMaterialCommand::doUndo() {
    for (size_t i = 0; i < m_figures.size(); ++i) {
        // The present material is read before it is replaced, as it becomes the entry for the
        // opposite step.
        Na3DViewMaterial* present = m_figures[i]->getMaterial();
        m_figures[i]->setMaterial(m_materials[i]);
        m_materials[i] = present;
    }
    return true;
}

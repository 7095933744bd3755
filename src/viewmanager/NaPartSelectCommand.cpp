/*
 * Changes part selections at once and notes enough to reverse them. Each entry is a list step plus
 * an optional whole-figure step, and the values it holds are the ones to write next. Applying a
 * step flips its value, so the same entry serves undo and redo in turn. This works only while undo
 * and redo alternate and run their steps in opposite orders.
 */
#include "viewmanager/NaPartSelectCommand.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"

Na3DViewFigureBase* NaPartSelectCommand::figureAt(int index) const {
    if (!m_document || index < 0 || index >= static_cast<int>(m_document->m_figures.size()))
        return nullptr;
    return m_document->m_figures[index];
}

bool NaPartSelectCommand::setAllParts(int index, bool state) {
    Na3DViewFigureBase* f = figureAt(index);
    if (!f) return false;
    const int count = f->getPartCount();
    if (count <= 0) return false;
    // Both groups are gathered before any part changes, because undo must rebuild this earlier
    // state.
    std::vector<int> selected, unselected;
    for (int i = 0; i < count; ++i) (f->isPartSelected(i) ? selected : unselected).push_back(i);
    const int n = static_cast<int>(selected.size());
    const int half = count / 2;
    Entry e;
    e.figure = index;
    if (n < half) {
        // Few selected: list them; selecting everything also needs the whole-figure step.
        e.elements = std::move(selected);
        e.listValue = true;
        e.wholeFigure = state;
        e.wholeValue = false;
    } else {
        // Clearing 10 parts of which 8 are selected gives half = 5, so the 2 unselected parts are
        // listed. Undo then selects all 10 and deselects those 2; redo selects the 2 and clears
        // all 10.
        e.elements = std::move(unselected);
        e.listValue = false;
        e.wholeFigure = !state;
        e.wholeValue = true;
    }
    for (int i = 0; i < count; ++i)
        if (f->isPartSelected(i) != state) f->setPartSelected(i, state);
    // A whole-figure entry is only worth keeping when something actually changed.
    const bool changed = state ? (n < count) : (n > 0);
    if (!changed) return false;
    if (!e.wholeFigure && e.elements.empty()) return false;
    m_entries.push_back(std::move(e));
    return true;
}

bool NaPartSelectCommand::setParts(int index, bool state, const std::vector<int>& elements) {
    Na3DViewFigureBase* f = figureAt(index);
    if (!f) return false;
    const int count = f->getPartCount();
    if (count <= 0) return false;
    std::vector<int> changed;
    for (int i : elements) {
        // Skipping parts already in the wanted state keeps undo from altering them, and drops a
        // repeated index once its first occurrence has taken effect.
        if (i < 0 || i >= count || f->isPartSelected(i) == state) continue;
        f->setPartSelected(i, state);
        // A kind may refuse the change; only what really changed is recorded.
        if (f->isPartSelected(i) == state) changed.push_back(i);
    }
    if (changed.empty()) return false;
    Entry e;
    // The value undo has to write, hence the opposite of the one just applied.
    e.listValue = !state;
    e.figure = index;
    e.elements = std::move(changed);
    m_entries.push_back(std::move(e));
    return true;
}

void NaPartSelectCommand::applyWhole(Entry& e) {
    if (!e.wholeFigure) return;
    if (Na3DViewFigureBase* f = figureAt(e.figure)) {
        const int count = f->getPartCount();
        for (int i = 0; i < count; ++i)
            if (f->isPartSelected(i) != e.wholeValue) f->setPartSelected(i, e.wholeValue);
    }
    // Flipped even when the figure is not found, so that the entry stays in step with the undo and
    // redo direction.
    e.wholeValue = !e.wholeValue;
}

void NaPartSelectCommand::applyList(Entry& e) {
    if (Na3DViewFigureBase* f = figureAt(e.figure)) {
        const int count = f->getPartCount();
        for (int i : e.elements)
            if (i >= 0 && i < count && f->isPartSelected(i) != e.listValue)
                f->setPartSelected(i, e.listValue);
    }
    e.listValue = !e.listValue;
}

bool NaPartSelectCommand::doUndo() {
    // Entries run backwards, and the whole-figure step comes before the list: the list holds the
    // exceptions, which the whole step would otherwise overwrite.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        applyWhole(*it);
        applyList(*it);
    }
    return true;
}

bool NaPartSelectCommand::doRedo() {
    for (Entry& e : m_entries) {
        applyList(e);
        applyWhole(e);
    }
    return true;
}

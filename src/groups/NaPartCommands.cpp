// The part records: renaming a part and replacing its figures.
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/NaPartNesting.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "groups/NaEditBlockCommand.h"
#include "groups/NaReplaceBlockCommand.h"

NaEditBlockCommand::NaEditBlockCommand(Na3DViewFigureBlock* part)
    : m_part(part), m_savedName(part->m_name) {}

bool NaEditBlockCommand::doUndo() {
    // The swap leaves the displaced name in m_savedName, so a second call brings it back.
    std::swap(m_part->m_name, m_savedName);
    return true;
}

NaReplaceBlockCommand::NaReplaceBlockCommand(CTalvixDoc* document, int partIndex,
                                             const std::vector<Na3DViewFigureBase*>& figures)
    : m_partIndex(partIndex), m_document(document) {
    Na3DViewFigureBlock* part = m_document->m_parts[partIndex];
    // The old list is set aside before setFigures replaces it; from here on the record holds
    // whichever list is out of the part.
    m_saved = part->m_figures;
    part->setFigures(figures, false);
    refreshReferences();
}

NaReplaceBlockCommand::~NaReplaceBlockCommand() {
    // After an undo these are the replacement figures, otherwise the original ones; the figures in
    // the part are never in this list.
    for (Na3DViewFigureBase* f : m_saved) delete f;
}

void NaReplaceBlockCommand::refreshReferences() {
    // The part's box changes, and with it the boxes of the parts that place it, at any depth.
    naRefreshPartBoxes(*m_document);
    m_document->m_sceneChanged = true;
}

bool NaReplaceBlockCommand::doUndo() {
    // An index outside the part list changes nothing and still counts as done.
    if (m_partIndex < 0 || static_cast<size_t>(m_partIndex) >= m_document->m_parts.size())
        return true;
    Na3DViewFigureBlock* part = m_document->m_parts[m_partIndex];
    // A copy, not a reference: setFigures replaces the part's own list, and the figures taken out
    // must still reach m_saved.
    const std::vector<Na3DViewFigureBase*> present = part->m_figures;
    part->setFigures(m_saved, false);
    m_saved = present;
    refreshReferences();
    return true;
}

/*
 * Moves saved eye positions between the document's list and the command by building a new vector
 * and swapping it in. A successful erase fills m_held and m_indices; undo merges the held pointers
 * back, and redo picks them out again by the same indices. Whichever side lists a pointer owns it,
 * so the destructor deletes just what is held at that moment.
 */
#include "navigation/NaEraseEyePositionCommand.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"

NaEraseEyePositionCommand::~NaEraseEyePositionCommand() {
    for (Na3DViewEyePosition* e : m_held) delete e;
}

bool NaEraseEyePositionCommand::erase(const std::vector<bool>& marked) {
    // Works once per command: after an undo m_held is empty again, but m_indices still blocks a
    // second erase.
    if (!m_document || !m_held.empty() || !m_indices.empty()) return false;
    std::vector<Na3DViewEyePosition*>& list = m_document->m_eyePositions;
    std::vector<Na3DViewEyePosition*> kept;
    for (size_t i = 0; i < list.size(); ++i) {
        // Rows beyond the end of a shorter `marked` count as unmarked and are kept.
        if (i < marked.size() && marked[i]) {
            m_held.push_back(list[i]);
            m_indices.push_back(static_cast<int>(i));
        } else {
            kept.push_back(list[i]);
        }
    }
    if (m_held.empty()) return false;
    list.swap(kept);
    return true;
}

bool NaEraseEyePositionCommand::doUndo() {
    std::vector<Na3DViewEyePosition*>& list = m_document->m_eyePositions;
    const size_t total = list.size() + m_held.size();
    std::vector<Na3DViewEyePosition*> merged;
    merged.reserve(total);
    size_t nextHeld = 0, nextKept = 0;
    for (size_t k = 0; k < total; ++k) {
        // With A B C D and rows 1 and 3 erased, held is B D and the list A C; k = 0..3 then yields
        // A, B, C, D. This needs m_indices ascending and parallel to m_held.
        if (nextHeld < m_held.size() && m_indices[nextHeld] == static_cast<int>(k))
            merged.push_back(m_held[nextHeld++]);
        else if (nextKept < list.size())
            merged.push_back(list[nextKept++]);
        else
            merged.push_back(m_held[nextHeld++]);
    }
    list.swap(merged);
    m_held.clear();
    return true;
}

bool NaEraseEyePositionCommand::doRedo() {
    std::vector<bool> marked(m_document->m_eyePositions.size(), false);
    // The indices fit because redo starts from the list as it was before the erasure; m_held was
    // emptied by the undo.
    for (int i : m_indices)
        if (i >= 0 && static_cast<size_t>(i) < marked.size()) marked[i] = true;
    std::vector<Na3DViewEyePosition*>& list = m_document->m_eyePositions;
    std::vector<Na3DViewEyePosition*> kept;
    for (size_t i = 0; i < list.size(); ++i) (marked[i] ? m_held : kept).push_back(list[i]);
    list.swap(kept);
    return true;
}

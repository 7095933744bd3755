/*
 * Pairs each recorded eye position with a heap copy at the same index and swaps their contents, so
 * one routine serves undo and redo. The command owns the copies; the positions must still exist
 * when exchange runs.
 */
#include "navigation/NaChangeEyePositionPropCommand.h"

#include "document/Na3DViewEyePosition.h"

NaChangeEyePositionPropCommand::~NaChangeEyePositionPropCommand() {
    for (Na3DViewEyePosition* c : m_copies) delete c;
}

void NaChangeEyePositionPropCommand::record(Na3DViewEyePosition* position) {
    if (!position) return;
    m_positions.push_back(position);
    auto* copy = new Na3DViewEyePosition(*position);
    // Set by hand after each copy, so the index is carried over whatever copying does with it.
    copy->coordSystemIndex = position->coordSystemIndex;
    m_copies.push_back(copy);
}

bool NaChangeEyePositionPropCommand::exchange() {
    for (size_t i = 0; i < m_positions.size(); ++i) {
        Na3DViewEyePosition keep(*m_positions[i]);
        keep.coordSystemIndex = m_positions[i]->coordSystemIndex;
        const int copyIndex = m_copies[i]->coordSystemIndex;
        *m_positions[i] = *m_copies[i];
        m_positions[i]->coordSystemIndex = copyIndex;
        *m_copies[i] = keep;
        m_copies[i]->coordSystemIndex = keep.coordSystemIndex;
    }
    return true;
}

// Records of the user-coordinate-system list and the eye-position list.
#include <algorithm>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaAddEraseUserCoordSystemCommand.h"
#include "document/NaAddEyePositionCommand.h"

namespace {
// Moves the entries at `marked` positions out of `list` into `held`, in list order.
void takeMarked(std::vector<Na3DViewEyePosition*>& list, const std::vector<int>& positions,
                std::vector<Na3DViewEyePosition*>& held) {
    // Marking first makes the order of positions and any duplicates in it irrelevant: from a b c
    // d, positions 3, 1, 1 move b and d to held and leave a c.
    std::vector<bool> marked(list.size(), false);
    for (int p : positions)
        if (p >= 0 && static_cast<size_t>(p) < list.size()) marked[p] = true;
    std::vector<Na3DViewEyePosition*> kept;
    for (size_t i = 0; i < list.size(); ++i) (marked[i] ? held : kept).push_back(list[i]);
    list.swap(kept);
}

// Puts `held` back so that entry i ends at positions[i] (ascending); leftovers go to the end.
void putAt(std::vector<Na3DViewEyePosition*>& list, std::vector<Na3DViewEyePosition*>& held,
           const std::vector<int>& positions) {
    // Positions are those in the finished list, so each held entry goes in once the rebuilt list
    // has grown to its position. List a c with held b d and positions 1, 3: a, then b at 1, then
    // c, and d follows as a leftover.
    std::vector<Na3DViewEyePosition*> rebuilt;
    rebuilt.reserve(list.size() + held.size());
    size_t next = 0;
    for (Na3DViewEyePosition* e : list) {
        while (next < held.size() && next < positions.size() &&
               positions[next] == static_cast<int>(rebuilt.size()))
            rebuilt.push_back(held[next++]);
        rebuilt.push_back(e);
    }
    while (next < held.size()) rebuilt.push_back(held[next++]);
    list.swap(rebuilt);
    // The list has these entries again; left in held, they would be deleted with the command.
    held.clear();
}
}  // namespace

// ---- NaAddEraseUserCoordSystemCommand --------------------------------------------------------

NaAddEraseUserCoordSystemCommand::~NaAddEraseUserCoordSystemCommand() {
    // Deletes just what the command holds at this moment. After putBack both members are empty and
    // the entries belong to the document.
    delete m_heldUcs;
    for (Na3DViewEyePosition* e : m_heldEyePositions) delete e;
}

bool NaAddEraseUserCoordSystemCommand::addUserCoordSystem(Na3DViewUserCoordSystemData* ucs) {
    // One command records one change: m_used stays set, so a second add or erase is refused, also
    // after an undo.
    if (m_used || m_heldUcs || m_adds || !ucs) return false;
    m_document->m_userCoordSystems.push_back(ucs);
    m_adds = true;
    m_used = true;
    m_index = static_cast<int>(m_document->m_userCoordSystems.size()) - 1;
    return true;
}

bool NaAddEraseUserCoordSystemCommand::eraseUserCoordSystem(int index) {
    if (m_used || m_heldUcs || m_adds) return false;
    // Entry 0 ("World") is never removed.
    if (index < 1 || static_cast<size_t>(index) >= m_document->m_userCoordSystems.size())
        return false;
    m_used = true;
    m_adds = false;
    m_index = index;
    takeOut();
    return true;
}

void NaAddEraseUserCoordSystemCommand::takeOut() {
    CTalvixDoc* doc = m_document;
    // Leaves the system while its entry still exists. A current index above m_index is lowered
    // after the erase instead, so that it keeps meaning the same system.
    if (doc->m_currentUCS == m_index) doc->SetCurrentUserCoordSystem(0, true);
    m_heldUcs = doc->m_userCoordSystems[m_index];
    doc->m_userCoordSystems.erase(doc->m_userCoordSystems.begin() + m_index);
    if (doc->m_currentUCS > m_index) --doc->m_currentUCS;

    // Eye positions of the removed system go with it and those of later systems move down one:
    // with m_index 2, systems 0, 2, 3 leave 0, 2 in the list and position 1 recorded.
    m_eyePositionIndices.clear();
    for (size_t i = 0; i < doc->m_eyePositions.size(); ++i)
        if (doc->m_eyePositions[i]->coordSystemIndex == m_index)
            m_eyePositionIndices.push_back(static_cast<int>(i));
    takeMarked(doc->m_eyePositions, m_eyePositionIndices, m_heldEyePositions);
    for (Na3DViewEyePosition* e : doc->m_eyePositions)
        if (e->coordSystemIndex > m_index) --e->coordSystemIndex;
}

void NaAddEraseUserCoordSystemCommand::putBack() {
    CTalvixDoc* doc = m_document;
    auto& list = doc->m_userCoordSystems;
    const size_t at = std::min(static_cast<size_t>(m_index), list.size());
    list.insert(list.begin() + at, m_heldUcs);
    m_heldUcs = nullptr;
    if (doc->m_currentUCS >= m_index) ++doc->m_currentUCS;
    // Must come before putAt: the held eye positions still carry m_index and must not be raised.
    // In the example above 0, 2 become 0, 3, and the held 2 returns between them.
    for (Na3DViewEyePosition* e : doc->m_eyePositions)
        if (e->coordSystemIndex >= m_index) ++e->coordSystemIndex;
    putAt(doc->m_eyePositions, m_heldEyePositions, m_eyePositionIndices);
}

bool NaAddEraseUserCoordSystemCommand::doUndo() {
    // A held system means it is out of the document, so one test picks the direction for a
    // recorded add and a recorded erase alike.
    if (m_heldUcs)
        putBack();
    else
        takeOut();
    m_document->m_ucsListChanged = true;
    return true;
}

// ---- NaAddEyePositionCommand ------------------------------------------------------------------

NaAddEyePositionCommand::~NaAddEyePositionCommand() {
    for (Na3DViewEyePosition* e : m_heldEyePositions) delete e;
}

bool NaAddEyePositionCommand::addIndex(int index) {
    // Indices must be added in ascending order, because putAt on redo compares only the next one
    // with the length reached.
    m_indices.push_back(index);
    return true;
}

bool NaAddEyePositionCommand::doUndo() {
    takeMarked(m_document->m_eyePositions, m_indices, m_heldEyePositions);
    return true;
}

bool NaAddEyePositionCommand::doRedo() {
    putAt(m_document->m_eyePositions, m_heldEyePositions, m_indices);
    return true;
}

/*
 * Restores which group each recorded figure belongs to, together with its data in that group.
 * Recording stores the present group and a data copy; each undo or redo trades these with the
 * current membership, first for document figures, then for part figures.
 */
#include "document/NaChangeGroupCommand.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"

namespace {
// With G1 saved and the figure now in G2, one call moves it to G1 and leaves G2 saved; the next
// call reverses that.
void swapMembership(Na3DViewFigureBase* f, Na3DViewFigureGroup*& group,
                    Na3DViewFigureGroup::OneFigData*& data) {
    Na3DViewFigureGroup* present = f->getGroup();
    Na3DViewFigureGroup::OneFigData* presentData = nullptr;
    if (present) {
        // Has to precede `removeFigure`, while the group still has the figure's record.
        presentData = present->copyFigureData(f);
        present->removeFigure(f);
    }
    if (group) {
        group->addFigure(f, data);
    } else {
        delete data;
    }
    group = present;
    data = presentData;
}
}  // namespace

NaChangeGroupCommand::~NaChangeGroupCommand() {
    for (auto* d : m_groupData) delete d;
    for (auto* d : m_partGroupData) delete d;
}

void NaChangeGroupCommand::recordFigure(int index) {
    Na3DViewFigureBase* f = m_document->m_figures[index];
    Na3DViewFigureGroup* g = f->getGroup();
    m_indices.push_back(index);
    m_groups.push_back(g);
    m_groupData.push_back(g ? g->copyFigureData(f) : nullptr);
}

void NaChangeGroupCommand::recordPartFigure(std::vector<Na3DViewFigureBase*>* list, int index) {
    Na3DViewFigureBase* f = (*list)[index];
    Na3DViewFigureGroup* g = f->getGroup();
    m_partLists.push_back(list);
    m_partIndices.push_back(index);
    m_partGroups.push_back(g);
    m_partGroupData.push_back(g ? g->copyFigureData(f) : nullptr);
}

bool NaChangeGroupCommand::doUndo() {
    // Indices are resolved anew on each call, so the figure lists must be ordered as they were at
    // recording.
    for (size_t i = 0; i < m_indices.size(); ++i)
        swapMembership(m_document->m_figures[m_indices[i]], m_groups[i], m_groupData[i]);
    for (size_t i = 0; i < m_partIndices.size(); ++i)
        swapMembership((*m_partLists[i])[m_partIndices[i]], m_partGroups[i], m_partGroupData[i]);
    return true;
}

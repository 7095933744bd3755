// Bodies of the records that move whole figures in and out of the document's list.
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaAddCommand.h"
#include "document/NaEraseCommand.h"
#include "document/NaListPositions.h"

// ---- NaAddCommand -----------------------------------------------------------------------------

NaAddCommand::~NaAddCommand() {
    // These lists are filled by undo and emptied by redo, so figures back in the document are not
    // deleted here. m_heldGroups only remembers which groups to rejoin; its entries are not
    // deleted.
    for (Na3DViewFigureBase* f : m_heldFigures) delete f;
    for (auto* d : m_heldGroupData) delete d;
}

bool NaAddCommand::addFigure(int index) {
    if (m_undone) return false;
    // With five figures listed, appending one and passing 5 succeeds, while 6 is refused.
    if (index < 0 || static_cast<size_t>(index) >= m_document->m_figures.size()) return false;
    m_indices.push_back(index);
    m_document->m_figures[index]->onAdded(m_document);
    return true;
}

bool NaAddCommand::doUndo() {
    naTakeListed(m_document->m_figures, m_indices, [this](Na3DViewFigureBase* f) {
        m_heldFigures.push_back(f);
        f->onErased(m_document);
        Na3DViewFigureGroup* g = f->getGroup();
        m_heldGroups.push_back(g);
        Na3DViewFigureGroup::OneFigData* data = nullptr;
        if (g) {
            // The member's record is copied while the figure still belongs to the group, because
            // the next step removes it.
            data = g->copyFigureData(f);
            g->removeFigure(f);
        }
        // Pushed even when null, so that entry i of the three held lists describes the same
        // figure, which redo relies on.
        m_heldGroupData.push_back(data);
    });
    return true;
}

bool NaAddCommand::doRedo() {
    naMergeBack(m_document->m_figures, m_heldFigures, m_indices, [this](size_t i) {
        Na3DViewFigureBase* f = m_heldFigures[i];
        f->onAdded(m_document);
        if (m_heldGroups[i]) {
            m_heldGroups[i]->addFigure(f, m_heldGroupData[i]);
            // The group has taken the record over; nulling the entry keeps the loop below from
            // deleting it.
            m_heldGroupData[i] = nullptr;
        }
    });
    for (auto* d : m_heldGroupData) delete d;  // only data of figures without a group
    // The document owns the figures again. m_indices is kept, since the next undo takes the
    // figures out by the same positions.
    m_heldFigures.clear();
    m_heldGroups.clear();
    m_heldGroupData.clear();
    return true;
}

// ---- NaEraseCommand ---------------------------------------------------------------------------

NaEraseCommand::~NaEraseCommand() {
    for (Na3DViewFigureBase* f : m_heldFigures) delete f;
    for (auto* d : m_heldGroupData) delete d;
}

// `index` is the figure's position in the complete list, because redo takes all recorded positions
// out of the restored list in one pass: erasing the figures at 2 and 4 records 2 and 4, not 2 and
// 3. From here on the record's destructor would delete the figure.
bool NaEraseCommand::eraseFigure(Na3DViewFigureBase* figure, int index) {
    if (m_undone) return false;
    Na3DViewFigureGroup* g = figure->getGroup();
    m_heldFigures.push_back(figure);
    m_indices.push_back(index);
    m_heldGroups.push_back(g);
    m_heldGroupData.push_back(g ? g->copyFigureData(figure) : nullptr);
    figure->onErased(m_document);
    return true;
}

bool NaEraseCommand::doUndo() {
    naMergeBack(m_document->m_figures, m_heldFigures, m_indices, [this](size_t i) {
        Na3DViewFigureBase* f = m_heldFigures[i];
        if (m_heldGroups[i]) {
            m_heldGroups[i]->addFigure(f, m_heldGroupData[i]);
            m_heldGroupData[i] = nullptr;
        }
        // The figure rejoins its group before onAdded runs, mirroring redo, where it leaves the
        // group before onErased.
        f->onAdded(m_document);
    });
    for (auto* d : m_heldGroupData) delete d;
    // Emptied so that the destructor leaves the restored figures alone; redo fills the lists
    // afresh.
    m_heldFigures.clear();
    m_heldGroups.clear();
    m_heldGroupData.clear();
    return true;
}

bool NaEraseCommand::doRedo() {
    naTakeListed(m_document->m_figures, m_indices, [this](Na3DViewFigureBase* f) {
        Na3DViewFigureGroup* g = f->getGroup();
        Na3DViewFigureGroup::OneFigData* data = nullptr;
        if (g) {
            data = g->copyFigureData(f);
            g->removeFigure(f);
        }
        m_heldGroupData.push_back(data);
        m_heldGroups.push_back(g);
        m_heldFigures.push_back(f);
        f->onErased(m_document);
    });
    return true;
}

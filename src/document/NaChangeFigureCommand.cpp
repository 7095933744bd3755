/*
 * Implements two undo records, one holding a figure's geometry and one a clone of the whole
 * figure. Both copy the present state first, install the saved state, then keep the copy for the
 * next call, so one routine serves undo and redo. They share the helpers for the group data.
 */
#include "document/NaChangeFigureCommand.h"

#include "document/Na3DViewFigureBase.h"
#include "document/NaChangeFigureAllCommand.h"
#include "foundation/Na3DFigure.h"

namespace {
Na3DViewFigureGroup::OneFigData* copyGroupData(Na3DViewFigureBase* figure) {
    Na3DViewFigureGroup* g = figure->getGroup();
    return g ? g->copyFigureData(figure) : nullptr;
}

// Exchanges the saved group data with the group's present record of the figure.
void swapGroupData(Na3DViewFigureBase* figure, Na3DViewFigureGroup* g,
                   Na3DViewFigureGroup::OneFigData*& saved) {
    if (!g) return;
    // Copied before the replacement, which hands `saved` over to the group; that is why `saved` is
    // then overwritten without a delete.
    Na3DViewFigureGroup::OneFigData* present = g->copyFigureData(figure);
    g->replaceFigureData(figure, saved);
    saved = present;
}
}  // namespace

NaChangeFigureCommand::NaChangeFigureCommand(Na3DViewFigureBase* figure)
    : m_figure(figure),
      m_savedGeometry(figure->cloneGeometry()),
      m_savedGroupData(copyGroupData(figure)) {}

NaChangeFigureCommand::~NaChangeFigureCommand() {
    delete m_savedGeometry;
    delete m_savedGroupData;
}

bool NaChangeFigureCommand::doUndo() {
    Na3DFigure* present = m_figure->cloneGeometry();
    // The figure receives the saved pointer itself, so it is not deleted here.
    m_figure->setGeometry(m_savedGeometry);
    m_savedGeometry = present;
    swapGroupData(m_figure, m_figure->getGroup(), m_savedGroupData);
    return true;
}

NaChangeFigureAllCommand::NaChangeFigureAllCommand(Na3DViewFigureBase* figure)
    : m_figure(figure), m_savedFigure(figure->clone()), m_savedGroupData(copyGroupData(figure)) {}

NaChangeFigureAllCommand::~NaChangeFigureAllCommand() {
    delete m_savedFigure;
    delete m_savedGroupData;
}

bool NaChangeFigureAllCommand::doUndo() {
    Na3DViewFigureBase* present = m_figure->clone();
    // Read before `assign`, so the data goes to the group the figure was in when the call began.
    Na3DViewFigureGroup* g = m_figure->getGroup();
    m_figure->assign(m_savedFigure);
    // Unlike the geometry above, the saved clone stays this command's property after `assign` and
    // has to be freed.
    delete m_savedFigure;
    m_savedFigure = present;
    swapGroupData(m_figure, g, m_savedGroupData);
    return true;
}

#include "document/NaChangeFigureBoneInfCommand.h"

#include "document/Na3DViewFigureBase.h"

NaChangeFigureBoneInfCommand::NaChangeFigureBoneInfCommand(Na3DViewFigureBase* figure)
    : m_figure(figure),
      m_group(figure->getGroup()),
      m_savedData(m_group ? m_group->copyFigureData(figure) : nullptr) {}

NaChangeFigureBoneInfCommand::~NaChangeFigureBoneInfCommand() {
    delete m_savedData;
}

bool NaChangeFigureBoneInfCommand::doUndo() {
    if (!m_group) {
        delete m_savedData;
        m_savedData = nullptr;
        return true;
    }
    Na3DViewFigureGroup::OneFigData* present = m_group->copyFigureData(m_figure);
    // The group takes the saved record and deletes the one it held (or drops the saved record
    // when the figure has left the group meanwhile).
    m_group->replaceFigureData(m_figure, m_savedData);
    m_savedData = present;
    return true;
}

#pragma once

#include <string>

#include "document/NaMoveCPointCommand.h"

// A control-point move of a tilted metaball: the figure followed a whole matrix, so the undo
// record is the kind's swap record (owned), carried in the record type the figure interface
// returns for control-point moves.
class NaMetaMoveCommand : public NaMoveCPointCommand {
public:
    explicit NaMetaMoveCommand(NaCommandBase* record) : m_record(record) {}
    ~NaMetaMoveCommand() override { delete m_record; }

    void getName(std::wstring& name) const override { m_record->getName(name); }
    NaCommandBase* record() const { return m_record; }

protected:
    bool doUndo() override { return m_record->undo(); }
    bool doRedo() override { return m_record->redo(); }

private:
    NaCommandBase* m_record;
};

#pragma once

#include <string>

// The protocol of every undo record. A record is made after the change it describes, so it
// starts in the done state; `undo` and `redo` flip the state and run the subclass's body once per
// real transition. The history and composites call only `undo` and `redo`.
//
// Ownership: a record owns whatever it holds outside the document at the moment (figures taken
// out of the lists, saved geometry copies, saved group data); what it hands back to the document
// is no longer its own, and its destructor deletes only what it holds at that moment.
class NaCommandBase {
public:
    NaCommandBase() = default;
    NaCommandBase(const NaCommandBase&) = delete;
    NaCommandBase& operator=(const NaCommandBase&) = delete;
    virtual ~NaCommandBase() = default;

    // False (and nothing happens) when the record is already undone.
    virtual bool undo();
    // False (and nothing happens) when the record is in effect.
    virtual bool redo();
    // The display name shown in the history bar and the undo/redo menu texts.
    virtual void getName(std::wstring& name) const;

    bool isUndone() const { return m_undone; }

protected:
    virtual bool doUndo() { return true; }
    virtual bool doRedo() { return true; }

    bool m_undone = false;
};

#pragma once

#include <string>

#include "document/NaCommandBase.h"

class CTalvixDoc;

// The record of making or erasing one entry of a document list (a part definition, a group
// node). Undoing a making takes the entry out again and undoing an erasing puts it back; redo
// does the opposite. While the entry is out of its list the record owns it. The kinds say how
// their entry leaves and returns.
class NaMakeEraseCommand : public NaCommandBase {
public:
    void getName(std::wstring& name) const override { name = m_makes ? m_makeName : m_eraseName; }

    int m_index = -1;
    bool m_makes;
    CTalvixDoc* m_document;

protected:
    NaMakeEraseCommand(CTalvixDoc* document, bool makes, const wchar_t* makeName,
                       const wchar_t* eraseName)
        : m_makes(makes), m_document(document), m_makeName(makeName), m_eraseName(eraseName) {}

    bool doUndo() override {
        if (m_makes)
            takeOut();
        else
            putBack();
        return true;
    }
    bool doRedo() override {
        if (m_makes)
            putBack();
        else
            takeOut();
        return true;
    }
    virtual void takeOut() = 0;
    virtual void putBack() = 0;

private:
    const wchar_t* m_makeName;
    const wchar_t* m_eraseName;
};

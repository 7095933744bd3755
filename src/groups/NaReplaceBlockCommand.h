#pragma once

#include <vector>

#include "document/NaCommandBase.h"

class CTalvixDoc;
class Na3DViewFigureBase;

// "パーツの置き換え": a part takes a new list of figures. The record makes the change itself and
// keeps the list that is out of the part (deleting it with itself); undo and redo exchange the
// lists. The scene's references to the part take the new box each time.
class NaReplaceBlockCommand : public NaCommandBase {
public:
    NaReplaceBlockCommand(CTalvixDoc* document, int partIndex,
                          const std::vector<Na3DViewFigureBase*>& figures);
    ~NaReplaceBlockCommand() override;

    void getName(std::wstring& name) const override { name = L"パーツの置き換え"; }

    int m_partIndex;
    CTalvixDoc* m_document;
    std::vector<Na3DViewFigureBase*> m_saved;  // owned

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }

private:
    void refreshReferences();
};

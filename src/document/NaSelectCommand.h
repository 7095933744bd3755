#pragma once

#include <string>
#include <vector>

#include "document/NaCommandBase.h"

class CTalvixDoc;
class Na3DViewFigureBase;

// A selection change. Each recording operation changes the selection and keeps the smaller of
// the two possible lists (the figures whose state must be restored, optionally against a
// setting of all figures).
class NaSelectCommand : public NaCommandBase {
public:
    explicit NaSelectCommand(CTalvixDoc* document) : m_document(document) {}

    void getName(std::wstring& name) const override { name = m_name; }
    bool selectAll(bool select);
    bool selectByIndices(bool select, const std::vector<int>& indices);
    bool selectFigures(bool select, const std::vector<Na3DViewFigureBase*>& figures);

    std::wstring m_name;
    CTalvixDoc* m_document;
    bool m_stateForListed = false;
    bool m_allMode = false;
    bool m_stateForAll = false;
    std::vector<Na3DViewFigureBase*> m_figures;

protected:
    bool doUndo() override;
    bool doRedo() override;

private:
    void applyListed();
    void applyAll();
};

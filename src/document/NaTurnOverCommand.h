#pragma once

#include <vector>

#include "document/NaCommandBase.h"

class CTalvixDoc;

// Figures (by index) that were turned over; turning over is its own inverse.
class NaTurnOverCommand : public NaCommandBase {
public:
    explicit NaTurnOverCommand(CTalvixDoc* document) : m_document(document) {}

    void getName(std::wstring& name) const override { name = L"図形の反転"; }
    // False (nothing recorded) once undone. The caller has turned the figure over already.
    bool addFigure(int index);

    CTalvixDoc* m_document;
    std::vector<int> m_indices;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};

#pragma once

#include <vector>

#include "document/NaCommandBase.h"
#include "foundation/Na3DPoint.h"

class CTalvixDoc;

// Figures (by index) moved by a displacement or rotated by three angles (radians) about a
// centre. Made after the move; undo replays backwards last to first.
class NaFigureMoveCommand : public NaCommandBase {
public:
    explicit NaFigureMoveCommand(CTalvixDoc* document) : m_document(document) {}

    void getName(std::wstring& name) const override { name = L"図形の移動／回転"; }
    void addTranslation(int index, const double* x, const double* y, const double* z);
    void addRotation(int index, const double* x, const double* y, const double* z,
                     const Na3DPoint* centre);

    std::vector<Na3DPoint> m_moves;
    std::vector<Na3DPoint> m_centres;
    std::vector<int> m_kinds;  // 0 displacement, 1 rotation
    std::vector<int> m_indices;
    CTalvixDoc* m_document;

protected:
    bool doUndo() override;
    bool doRedo() override;
};

#pragma once

#include <vector>

#include "document/NaCommandBase.h"

class Na3DNurbsCurve;
class Na3DViewFigureBase;

// Swap record of the move paths of listed control points of member figures. Figures without a
// group are not recorded (and are skipped at undo time when they left their group). A record
// that ends with no path left drops its path list.
class NaChangeMoveCPointJointPathCommand : public NaCommandBase {
public:
    NaChangeMoveCPointJointPathCommand() = default;
    ~NaChangeMoveCPointJointPathCommand() override;

    void addFigure(Na3DViewFigureBase* figure, const std::vector<unsigned>& indices);

    std::vector<Na3DViewFigureBase*> m_figures;
    std::vector<std::vector<unsigned>> m_indices;
    // Per figure: copies (or nulls) of the paths of the listed points, or null for none at all.
    std::vector<std::vector<Na3DNurbsCurve*>*> m_saved;  // owned

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};

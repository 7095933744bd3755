#pragma once

#include <vector>

#include "document/NaCommandBase.h"

class Na3DViewFigureBase;
class Na3DViewFigureGroup;

// Swap record of the two joint values of nodes set by posture commands. Undo and redo apply the
// saved values (moving the members as a pose change does) and keep the values they replaced;
// the recorded figures are bracketed by beginChange/endChange around it.
class NaSetPoseCommand : public NaCommandBase {
public:
    NaSetPoseCommand() = default;

    void setFigures(const std::vector<Na3DViewFigureBase*>& figures) { m_figures = figures; }
    void record(Na3DViewFigureGroup* node);

    std::vector<Na3DViewFigureBase*> m_figures;
    std::vector<Na3DViewFigureGroup*> m_nodes;
    std::vector<double> m_values1;
    std::vector<double> m_values2;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};

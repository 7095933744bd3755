/*
 * Writes control-point moves into the move paths kept by a figure's group, and answers whether a
 * point has such a path.
 */
#include "tools/NaMovePathKeys.h"

#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeMoveCPointJointPathCommand.h"

namespace NaMovePathKeys {

void record(NaChangeMoveCPointJointPathCommand& record, Na3DViewFigureBase* figure,
            const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices) {
    Na3DViewFigureGroup* group = figure->getGroup();
    if (!group) return;
    std::vector<unsigned> listed;
    listed.reserve(indices.size());
    for (int i : indices) listed.push_back(static_cast<unsigned>(i));
    // The old paths must be saved before the new keys are written, or undo would bring back the
    // changed ones.
    record.addFigure(figure, listed);
    group->recordMovePathKeys(figure, offsets, indices);
}

bool hasPath(Na3DViewFigureBase* figure, int index) {
    Na3DViewFigureGroup* group = figure->getGroup();
    if (!group || index < 0) return false;
    const Na3DViewFigureGroup::OneFigData* data = group->figureData(figure);
    if (!data || !data->m_movePaths) return false;
    const auto& paths = *data->m_movePaths;
    // False for an index past the end and for an empty slot, just as for a missing group, record
    // or path list.
    return static_cast<size_t>(index) < paths.size() && paths[static_cast<size_t>(index)];
}

}  // namespace NaMovePathKeys

/*
 * Keeps the recent commands in one vector, newest at the front: record turns away what isExcluded
 * names, then moves or inserts the rest.
 */
#include "app/NaHistoryBarModel.h"

#include <algorithm>

#include "resources/NaCommandIds.h"

bool NaHistoryBarModel::isExcluded(unsigned id) {
    if (id >= NaCmd::FileMruFirst && id <= NaCmd::FileMruLast) return true;
    switch (id) {
        case NaCmd::AppExit:
        case NaCmd::RepeatLastCommand:
        case NaCmd::UndoList:
        case NaCmd::Undo:
        case NaCmd::Redo:
        case NaCmd::HelpFinder:
        case NaCmd::SysCommandInternal:
            return true;
        default:
            return false;
    }
}

bool NaHistoryBarModel::record(unsigned id) {
    if (isExcluded(id)) return false;
    auto it = std::find(commands_.begin(), commands_.end(), id);
    // Erasing first keeps a repeat from pushing another command out: with capacity 3, recording 7
    // into 5, 6, 7 gives 7, 5, 6.
    if (it != commands_.end()) commands_.erase(it);
    commands_.insert(commands_.begin(), id);
    if (static_cast<int>(commands_.size()) > capacity_) commands_.resize(capacity_);
    return true;
}

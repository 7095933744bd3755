#pragma once

#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"

class CTalvixDoc;
class Na3DViewFigureGroup;
class NaMEGroupCommand;

// What the group tree pane's buttons and drops do to the document, apart from the tree widget:
// the pane hands over the groups of its selected items (the root item left out) and shows the
// message an operation returns (empty: none). Every change is filed as one undoable step.
//
// The operations use the nodes' scratch mark and leave every mark at 0.
namespace NaGroupTreeActions {

// "この操作は、一覧からグループ/関節を選択してから行ってください。"
extern const wchar_t* const kNoGroupSelected;

// Selects (or deselects) the member figures of the groups and of their descendants; the members
// of a selection-locked group's descendants are skipped, and the first locked group met gives the
// message "選択ロックされているグループ/関節の図形は選択されません。".
std::wstring selectMembers(CTalvixDoc& doc, const std::vector<Na3DViewFigureGroup*>& groups,
                           bool select);
// Shows or hides the members of the groups and their descendants, figures inside parts included.
std::wstring showMembers(CTalvixDoc& doc, const std::vector<Na3DViewFigureGroup*>& groups,
                         bool show);
// Locks the unlocked groups and their descendants against selection ("関節の固定"), deselecting
// their members and clearing their part selections; or unlocks the locked ones
// ("グループ/関節の固定解除").
std::wstring lockGroups(CTalvixDoc& doc, const std::vector<Na3DViewFigureGroup*>& groups,
                        bool lock);
// Deletes the groups ("グループ/関節の削除"): their members leave them, and the members of the
// root of every bone chain a deleted bone belongs to leave that root (its skin); children pass
// to the deleted node's parent.
std::wstring deleteGroups(CTalvixDoc& doc, const std::vector<Na3DViewFigureGroup*>& groups);
// Moves the dragged groups under `target` (null: the top level) as one step "グループ/関節の親の
// 変更". A group is not moved onto itself, into its own subtree or under its present parent.
// False when nothing moved.
bool reparent(CTalvixDoc& doc, const std::vector<Na3DViewFigureGroup*>& dragged,
              Na3DViewFigureGroup* target);

// The values the new-group dialog gathers.
struct NewGroupValues {
    std::wstring name;
    bool joint = false;
    int kindIndex = 0;  // joint kind - 1
    bool useLimits = false;
    float min1 = 0, max1 = 0, min2 = 0, max2 = 0;
    bool bone = false;
    float originWeight = 0, tipWeight = 0;
    bool followPath = true;
};
// The default name of the next new group: "group_" and the group count + 1.
std::wstring defaultGroupName(const CTalvixDoc& doc);
// Makes the group or joint of the values at `centre` and appends it to the document's list. A
// plain group is filed at once ("新規グループ/関節") and null comes back; a joint comes back
// with its creation record (its joint figure appended), which the placement tool files or takes
// back.
NaMEGroupCommand* makeGroup(CTalvixDoc& doc, const NewGroupValues& values, const Na3DPoint& centre,
                            Na3DViewFigureGroup*& made);

}  // namespace NaGroupTreeActions

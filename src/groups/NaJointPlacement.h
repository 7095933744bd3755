#pragma once

class Na3DViewFigureGroup;
class Na3DViewManager;
class NaCommandComposite;
class NaMEGroupCommand;

// How the joint placement tools end: filing the new joint as one step, or taking it back.
namespace NaJointPlacement {

// The bone ancestors of the new joint rebind their skins (recorded, so the step's undo takes the
// new joint out of them again); then `composite` (which holds the creation record and the
// placement) is filed and the views refresh.
void commit(Na3DViewManager& manager, Na3DViewFigureGroup* joint, NaCommandComposite* composite);
// The creation is undone and its record deleted: the joint and its figure are gone and no step
// remains.
void cancel(Na3DViewManager& manager, NaMEGroupCommand* creation);

}  // namespace NaJointPlacement

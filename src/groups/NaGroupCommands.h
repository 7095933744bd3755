#pragma once

#include <string>
#include <vector>

class CTalvixDoc;
class Na3DViewFigureGroup;
class Na3DViewManager;
class NaSelectGroupDlg;

// The document's joint commands, for the joint the group tree pane made the target
// (`CTalvixDoc::m_targetGroup`): 33224 "関節の移動" (the move-joint tool), 33225 "姿勢の初期化",
// 33226 "姿勢の読み込み...", 33227 "属性..." and 33228 "姿勢の保存...". The posture work is
// also offered without dialogs (tests, tools).
namespace NaGroupCommands {

// The group tree pane of the manager's main frame, or null.
NaSelectGroupDlg* groupPane(Na3DViewManager* manager);

void onMoveJoint(CTalvixDoc& doc, Na3DViewManager* manager);
void onInitPosture(CTalvixDoc& doc, Na3DViewManager* manager);
void onLoadPosture(CTalvixDoc& doc, Na3DViewManager* manager);
void onSavePosture(CTalvixDoc& doc, Na3DViewManager* manager);
void onGroupProperties(CTalvixDoc& doc, Na3DViewManager* manager);

// Applies a posture file's joints to the target and the matching descendants as one step
// "姿勢の読み込み"; false (nothing changes, no step) when the file is unreadable ("message" gets
// "ファイルが壊れているか、姿勢ファイルではありません。") or its root does not fit the target.
bool loadPosture(CTalvixDoc& doc, Na3DViewManager* manager, Na3DViewFigureGroup* target,
                 const std::wstring& path, std::wstring& message);
// Resets the joints (and their descendants) to 0, scale joints to 1, as one step "姿勢の初期化".
void initPosture(CTalvixDoc& doc, Na3DViewManager* manager,
                 const std::vector<Na3DViewFigureGroup*>& joints);

// Registers the commands with the document's route.
void registerCommands();

}  // namespace NaGroupCommands

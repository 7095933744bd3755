#pragma once

#include <string>

#include "groups/NaJointSettings.h"

class CTalvixDoc;
class Na3DViewFigureGroup;
class NaCommandComposite;

// What the group property dialog shows and edits of a group or joint, and how an OK applies it
// (no widgets).
struct NaGroupPropValues {
    std::wstring name;
    bool selectionLock = false;
    int fusion = 0;  // 0 "制限なし", 1 "子孫と融合", 2 "先祖/子孫と融合"
    NaJointSettings joint;
};

NaGroupPropValues naGroupPropValues(const Na3DViewFigureGroup& group);
// "グループ" or the joint kind's name ("移動関節" ...).
std::wstring naGroupKindText(const Na3DViewFigureGroup& group);
// The four lines of counts: members, members of the ancestors, descendants, members of the
// descendants.
std::wstring naGroupCountsText(const Na3DViewFigureGroup& group);
// Whether the bone state of the group may change; else the message why not.
bool naBoneStateMayChange(const Na3DViewFigureGroup& group, std::wstring& message);
// Applies the values to the group, adding the undo records to `composite`: the properties (with
// the skin when the binding changes), the rebinding of the group and of its bone ancestors, the
// deselection of its members when it becomes locked. A changed metaball fusion is stored even
// without metaballs; only the surface rebuild needs them.
void naApplyGroupProperties(CTalvixDoc& doc, Na3DViewFigureGroup& group,
                            const NaGroupPropValues& values, NaCommandComposite* composite);

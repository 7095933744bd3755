#pragma once

#include <string>

#include "document/NaCommandBase.h"

class Na3DViewCameraPath;

// The renaming of a camera path. Made before the new name is set: it keeps the old one, and
// every undo and redo swaps the kept name with the path's.
class Na3DVCameraPathCPropCommand : public NaCommandBase {
public:
    explicit Na3DVCameraPathCPropCommand(Na3DViewCameraPath* path);

    void getName(std::wstring& name) const override { name = L"カメラ経路の属性の変更"; }

    Na3DViewCameraPath* m_path;
    std::wstring m_savedName;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};

#pragma once

#include <vector>

#include "document/NaCommandBase.h"

class CTalvixDoc;
class Na3DViewEyePosition;
class Na3DViewUserCoordSystemData;

// Adding ("ユーザー座標系の追加") or erasing ("ユーザー座標系の削除") one user coordinate
// system together with the eye positions bound to it. Each undo or redo toggles the system
// between the document and the record; while out, the record owns the system and its eye
// positions.
//
// Eye positions and the current system refer to systems by index: while the system is out,
// those bound to later systems are renumbered down by one, and back up when it returns.
class NaAddEraseUserCoordSystemCommand : public NaCommandBase {
public:
    explicit NaAddEraseUserCoordSystemCommand(CTalvixDoc* document) : m_document(document) {}
    ~NaAddEraseUserCoordSystemCommand() override;

    void getName(std::wstring& name) const override {
        name = m_adds ? L"ユーザー座標系の追加" : L"ユーザー座標系の削除";
    }
    // Appends `ucs` (owned by the document from then on); refused for null or a used record.
    bool addUserCoordSystem(Na3DViewUserCoordSystemData* ucs);
    // Takes system `index` and its eye positions out; refused for a used record or an index not
    // below the count.
    bool eraseUserCoordSystem(int index);

    CTalvixDoc* m_document;
    int m_index = -1;
    bool m_adds = false;
    Na3DViewUserCoordSystemData* m_heldUcs = nullptr;
    std::vector<Na3DViewEyePosition*> m_heldEyePositions;
    std::vector<int> m_eyePositionIndices;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }

private:
    void takeOut();
    void putBack();
    bool m_used = false;
};

#pragma once

#include <memory>
#include <vector>

#include "document/NaCommandBase.h"

class CTalvixDoc;
class Na3DViewEyePosition;

// The undo step of renaming or flagging saved eye positions ("視点位置の属性変更"). It keeps, for
// each recorded position, a full copy taken before the change; undo and redo exchange the
// positions with their copies.
class NaChangeEyePositionPropCommand : public NaCommandBase {
public:
    explicit NaChangeEyePositionPropCommand(CTalvixDoc* document) : m_document(document) {}
    ~NaChangeEyePositionPropCommand() override;

    void getName(std::wstring& name) const override { name = L"視点位置の属性変更"; }
    // Records a position (not owned) with a copy of it as it is now.
    void record(Na3DViewEyePosition* position);

protected:
    bool doUndo() override { return exchange(); }
    bool doRedo() override { return exchange(); }

private:
    bool exchange();

    CTalvixDoc* m_document;
    std::vector<Na3DViewEyePosition*> m_positions;
    std::vector<Na3DViewEyePosition*> m_copies;
};

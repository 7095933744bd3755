#pragma once

#include <string>
#include <vector>

#include "document/NaCommandBase.h"

class CTalvixDoc;
class Na3DViewEyePosition;

// Eye positions appended to the document's list (ascending positions, recorded after each
// append). While undone the record owns them.
class NaAddEyePositionCommand : public NaCommandBase {
public:
    explicit NaAddEyePositionCommand(CTalvixDoc* document) : m_document(document) {}
    ~NaAddEyePositionCommand() override;

    void getName(std::wstring& name) const override { name = m_name; }
    bool addIndex(int index);

    CTalvixDoc* m_document;
    std::vector<Na3DViewEyePosition*> m_heldEyePositions;
    std::vector<int> m_indices;
    std::wstring m_name = L"視点位置の追加";

protected:
    bool doUndo() override;
    bool doRedo() override;
};

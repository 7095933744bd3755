#pragma once

#include <vector>

#include "document/NaCommandBase.h"

class CTalvixDoc;
class Na3DViewEyePosition;

// The undo step of deleting saved eye positions ("視点位置の削除"). It holds the erased positions
// while they are out of the document, with their indices before the erasure (ascending); undo
// merges them back at those indices, redo takes them out again.
class NaEraseEyePositionCommand : public NaCommandBase {
public:
    explicit NaEraseEyePositionCommand(CTalvixDoc* document) : m_document(document) {}
    ~NaEraseEyePositionCommand() override;

    void getName(std::wstring& name) const override { name = L"視点位置の削除"; }
    // Takes the positions at the marked rows out of the document's list, keeping the others in
    // their order; false when no row of the list is marked (nothing changes).
    bool erase(const std::vector<bool>& marked);
    const std::vector<int>& indices() const { return m_indices; }

protected:
    bool doUndo() override;
    bool doRedo() override;

private:
    CTalvixDoc* m_document;
    std::vector<Na3DViewEyePosition*> m_held;
    std::vector<int> m_indices;
};

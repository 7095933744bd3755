#pragma once

#include <vector>

#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandBase.h"

class CTalvixDoc;
class Na3DViewEyePosition;
class Na3DViewFigureBase;
class Na3DViewFigureBlock;
class Na3DViewMaterial;
class Na3DViewUserCoordSystemData;
class NaBmp;
class NaOpenGLTexture;

// Everything a file read appended to the document's lists (import, paste, dropped files).
// Made before the read with the seven list lengths (eye positions included: a file's cameras
// become eye positions); undo takes what lies beyond them off the ends,
// redo puts it back. While undone the record owns what it took.
class NaAddFileCommand : public NaCommandBase {
public:
    explicit NaAddFileCommand(CTalvixDoc* document);
    ~NaAddFileCommand() override;

    void getName(std::wstring& name) const override { name = L"ファイルの読み込み"; }
    // After a read that brought a background image: keeps the image the document had before
    // (may be null; owned).
    void keepBackgroundImage(NaBmp* previous);

    CTalvixDoc* m_document;
    int m_figureCount, m_groupCount, m_partCount, m_ucsCount, m_textureCount, m_materialCount,
        m_eyePositionCount;
    std::vector<Na3DViewFigureBase*> m_heldFigures;
    std::vector<Na3DViewFigureGroup*> m_heldGroups;
    std::vector<Na3DViewFigureBlock*> m_heldParts;
    std::vector<Na3DViewUserCoordSystemData*> m_heldUserCoordSystems;
    std::vector<NaOpenGLTexture*> m_heldTextures;
    std::vector<Na3DViewMaterial*> m_heldMaterials;
    // Memberships of taken figures in groups that stay in the document (a layer of a file named
    // like one of the document's groups): left while undone, so that no group lists a figure
    // outside the document, and rejoined on redo (with the member's record, owned here).
    struct HeldMembership {
        Na3DViewFigureBase* figure;
        Na3DViewFigureGroup* group;
        Na3DViewFigureGroup::OneFigData* data;
    };
    std::vector<HeldMembership> m_heldMemberships;
    std::vector<Na3DViewEyePosition*> m_heldEyePositions;
    bool m_swapBackground = false;
    NaBmp* m_background = nullptr;

protected:
    bool doUndo() override;
    bool doRedo() override;

private:
    void afterToggle();
};

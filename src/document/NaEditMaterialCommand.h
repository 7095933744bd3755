#pragma once

#include "document/Na3DViewMaterial.h"
#include "document/NaCommandBase.h"

class CTalvixDoc;

// "材質を編集": a material of the document exchanges all its properties (name, colours, values,
// effects) with a saved copy. Made with setTarget before the material changes; undo and redo
// run the same exchange (swapMaterialValues). The name map follows a changed name, and the figures whose material it
// is take it again so that they pick up the new values.
class NaEditMaterialCommand : public NaCommandBase {
public:
    explicit NaEditMaterialCommand(CTalvixDoc* document)
        : m_document(document), m_saved(std::wstring()) {}

    void getName(std::wstring& name) const override { name = L"材質を編集"; }
    // Watches `material` and saves its present state (returned); the material is not changed.
    Na3DViewMaterial& setTarget(Na3DViewMaterial* material);

    CTalvixDoc* m_document;
    Na3DViewMaterial* m_material = nullptr;
    Na3DViewMaterial m_saved;

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
};

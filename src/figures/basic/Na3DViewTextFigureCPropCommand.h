#pragma once

#include "document/NaCommandBase.h"
#include "figures/basic/NaTextFigure.h"

class CTalvixDoc;
class Na3DViewMaterial;
class Na3DViewTextFigure;

// The undo record of a text's property change: selection, material and a copy of the whole
// geometry (text, font, size, placement, alignment); undo and redo exchange them with the
// figure's, making the text image again when text or font differ.
class Na3DViewTextFigureCPropCommand : public NaCommandBase {
public:
    Na3DViewTextFigureCPropCommand(Na3DViewTextFigure* figure, CTalvixDoc* document);
    ~Na3DViewTextFigureCPropCommand() override;
    void getName(std::wstring& name) const override { name = L"文字列図形の属性の変更"; }

protected:
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }

private:
    CTalvixDoc* m_document;
    Na3DViewTextFigure* m_figure;
    bool m_selected;
    Na3DViewMaterial* m_material;
    bool m_shown;
    NaTextFigure* m_geometry;
};

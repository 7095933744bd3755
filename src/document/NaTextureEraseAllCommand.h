#pragma once

#include <vector>

#include "document/NaCommandBase.h"

class CTalvixDoc;
class NaOpenGLTexture;

// Takes over the document's whole texture list; undo gives it back, redo takes it again. While
// in effect the record owns the textures.
class NaTextureEraseAllCommand : public NaCommandBase {
public:
    // Takes the present list (the document's list is left empty).
    explicit NaTextureEraseAllCommand(CTalvixDoc* document);
    ~NaTextureEraseAllCommand() override;

    CTalvixDoc* m_document;
    std::vector<NaOpenGLTexture*> m_textures;

protected:
    bool doUndo() override;
    bool doRedo() override;
};

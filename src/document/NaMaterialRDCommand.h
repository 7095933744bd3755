#pragma once

#include "document/NaCommandBase.h"

class CTalvixDoc;
class Na3DViewMaterial;

// A material appended to the end of the document's material list: kind 0 read from a file
// ("材質の読み込み"), kind 1 created ("材質の作成"). Undo takes the last material out (the record
// owns it then), removes exactly its name entry and gives every figure that used it the default
// material; redo appends it and enters its name again.
class NaMaterialRDCommand : public NaCommandBase {
public:
    enum Kind { kRead = 0, kCreate = 1 };
    NaMaterialRDCommand(CTalvixDoc* document, Kind kind) : m_document(document), m_kind(kind) {}
    ~NaMaterialRDCommand() override;

    void getName(std::wstring& name) const override {
        name = m_kind == kRead ? L"材質の読み込み" : L"材質の作成";
    }

    CTalvixDoc* m_document;
    Kind m_kind;
    Na3DViewMaterial* m_heldMaterial = nullptr;

protected:
    bool doUndo() override;
    bool doRedo() override;
};

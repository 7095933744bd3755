#pragma once

#include "document/NaCommandBase.h"

class CTalvixDoc;
class Na3DViewMaterial;

// A whole material entering or leaving the document's material list.
// - kRead ("材質の読み込み", also a duplicate) and kCreate ("材質の作成"): the material was
//   appended to the end of the list before the record was made. Undo takes the last material out
//   (the record owns it then), removes exactly its name entry and gives every figure that used it
//   the default material; redo appends it and enters its name again.
// - kDelete ("材質の削除"): made before the material at `index` leaves the list, which the caller
//   then does; the record owns it from the start. Undo puts it back at its index with its name;
//   redo takes it out again and gives its users the first material.
// The destructor frees the material the record holds at that moment.
class NaMaterialRDCommand : public NaCommandBase {
public:
    enum Kind { kRead = 0, kCreate = 1, kDelete = 2 };
    NaMaterialRDCommand(CTalvixDoc* document, Kind kind, int index = 0);
    ~NaMaterialRDCommand() override;

    void getName(std::wstring& name) const override {
        name = m_kind == kRead     ? L"材質の読み込み"
               : m_kind == kCreate ? L"材質の作成"
                                   : L"材質の削除";
    }

    CTalvixDoc* m_document;
    Kind m_kind;
    int m_index = 0;
    Na3DViewMaterial* m_heldMaterial = nullptr;

protected:
    bool doUndo() override;
    bool doRedo() override;

private:
    void takeOut(Na3DViewMaterial* material);
};

#pragma once

#include <functional>
#include <string>

class CTalvixDoc;

// What the material list does to the document, apart from its rows: each change is made and
// recorded as one undoable step in the document's history. The dialog calls these and then
// updates its rows; tests call them without a display.

// Appends a copy of the first material named "材質" followed by the number of materials before
// the addition (no uniqueness test) and records "材質の作成". Returns its index.
int naCreateMaterial(CTalvixDoc& document);

// Appends a copy of material `index` named "コピー" + its name, followed by 2, 3, ... when that
// name is taken, and records "材質の複製". Returns the new index, or -1 for an invalid index.
int naDuplicateMaterial(CTalvixDoc& document, int index);

// Deletes material `index` (never the last one left): its users, as their own material or as a
// sub-material of mesh triangles and subdivision faces, take the first material (the second
// when the first is deleted); one step "材質の削除". Returns false when nothing was deleted;
// `figuresChanged` tells whether any figure had to change.
bool naDeleteMaterial(CTalvixDoc& document, int index, bool& figuresChanged);

// Selects the figures of the document's list that use material `index` as their own material,
// and the mesh triangles and subdivision faces that carry it as a sub-material, without
// deselecting anything; one step "材質から図形選択" when something changed. False otherwise.
bool naSelectFiguresOfMaterial(CTalvixDoc& document, int index);

// Reads a material file into the document. A material of a new name is appended ("材質の読み
// 込み"); one whose name is taken replaces the existing material's properties ("材質を編集") when
// `overwrite` agrees, else nothing changes. Returns the row of the material that took the file,
// -1 when nothing changed, or -2 when the file could not be opened or read (the caller shows
// "ファイルのオープンに失敗しました。").
int naLoadMaterialFile(CTalvixDoc& document, const std::wstring& path,
                       const std::function<bool()>& overwrite);

// The folder of material files beside the executable ("Materials"), ending in a separator.
std::wstring naMaterialFolder();

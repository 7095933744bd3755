#pragma once

#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"

class CTalvixDoc;
class Na3DViewBlockRef;
class Na3DViewFigureBlock;
class NaCommandComposite;

// The work of the part dialogs (no widgets): what the part-reference property dialog shows for
// several references and how its OK applies, and the part list's rename, select and delete, and
// the replacement of a part's figures.
namespace NaPartActions {

// The values the property dialog shows for the selected references: the first one's, each
// marked mixed when the references disagree (numbers by more than NaEpsilon). Position and
// angles are in the current user coordinate system, angles in degrees.
struct RefValues {
    int part = -1;  // index in the document's part list
    bool partMixed = false;
    bool boxOnly = false;
    bool boxOnlyMixed = false;
    // Position, angles (degrees), scales, as the first reference holds them: a field the user
    // leaves as it is gives the references back the value they had, not its single-precision
    // display.
    double numbers[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
    bool mixed[9] = {};
};
RefValues refValues(CTalvixDoc& doc, const std::vector<Na3DViewBlockRef*>& refs);
// A scale factor as OK keeps it: within 0.0001 of 0 (0 included) it becomes 0.0001 with its
// sign, so that the placement keeps an inverse.
float clampScale(float s);
// Applies the values that are not mixed to every reference, recording each (one record a
// reference) in the composite. A part that would make the document expand to too much
// (naEditNestingRefusal) is refused with the message returned, and nothing changes.
std::wstring applyRefValues(CTalvixDoc& doc, const std::vector<Na3DViewBlockRef*>& refs,
                            const RefValues& values, NaCommandComposite* composite);

// "パーツ名の変更", filed.
void renamePart(CTalvixDoc& doc, Na3DViewFigureBlock* part, const std::wstring& name);
// Selects or deselects the references to the parts as one step "パーツ図形の選択"; false when
// nothing changed (nothing is filed).
bool selectReferences(CTalvixDoc& doc, const std::vector<Na3DViewFigureBlock*>& parts, bool select);
// Deletes the parts with every reference to them (in the scene and inside other parts) as one
// step "パーツの削除".
void deleteParts(CTalvixDoc& doc, const std::vector<Na3DViewFigureBlock*>& parts);
// Whether a figure refers to the part, directly or through the parts it shows.
bool refersTo(Na3DViewFigureBlock* part, Na3DViewFigureBlock* target);
// Replaces the part's figures by copies of the document figures at `indices`, placed relative to
// the base point (in the current user coordinate system), as one step "パーツの置き換え". A
// selection that refers to the part itself, and one that would make the parts nest too deep or
// expand to too much (naEditNestingRefusal), is refused with the message returned, and nothing
// changes.
std::wstring replacePart(CTalvixDoc& doc, int partIndex, const std::vector<int>& indices,
                         Na3DPoint basePointUCS);

}  // namespace NaPartActions

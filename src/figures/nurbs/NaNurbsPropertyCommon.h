#pragma once

#include <cstdint>
#include <string>

class CTalvixDoc;
class Na3DViewMaterial;
class NaCommandComposite;

// Shared by the curve and surface property rules.
namespace NaNurbsPropertyCommon {

// The range text the numeric fields show and the OK handler reports: "整数 1以上 25以下の値".
std::wstring integerRangeText(int min, int max);
std::wstring realMinText(double min);

// The material for a colour chosen in a dialog: the document's material of that colour, made
// and appended when there is none; its creation record then goes into the composite, so that the
// dialog's one undo step takes it back.
Na3DViewMaterial* materialForColor(CTalvixDoc* document, uint32_t color,
                                   NaCommandComposite* composite);

}  // namespace NaNurbsPropertyCommon

#pragma once

#include <string>
#include <vector>

#include "figures/basic/NaLogFont.h"
#include "figures/basic/NaPropertyValues.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class NaCommandComposite;

// What the text property dialog edits: material, the text (CR LF breaks), the font, the anchor
// ("原点") and rotation (degrees) in the current user coordinate system, width and height with
// their "自動計算" boxes, and the two alignment codes. A number shared within NaEpsilon shows the
// middle of its range.
struct NaTextProperties {
    NaPropertyMaterial material;
    std::wstring text;
    bool textMixed = false;
    NaLogFont font;
    bool fontMixed = false;
    int horizontal = 0, vertical = 0;
    bool horizontalMixed = false, verticalMixed = false;
    NaPropertyNumber position[3], rotation[3], width, height;
    bool widthAutomatic = true, heightAutomatic = true;
};

NaTextProperties naGatherTextProperties(const std::vector<Na3DViewFigureBase*>& figures,
                                        CTalvixDoc* document);
std::wstring naCheckTextProperties(const NaTextProperties& p);
void naApplyTextProperties(const NaTextProperties& p,
                           const std::vector<Na3DViewFigureBase*>& figures, CTalvixDoc* document,
                           NaCommandComposite* composite);

#pragma once

#include <string>
#include <vector>

#include "figures/basic/NaPropertyValues.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class NaCommandComposite;

// What the height-field property dialog edits: material, "編集画面で面を描画", "滑らかに描画",
// origin and angles (degrees) in the current user coordinate system, total width, total depth
// and height; with the statistics and texture names.
struct NaHFieldProperties {
    NaPropertyMaterial material;
    bool smooth = false, smoothMixed = false;
    bool face = true, faceMixed = false;
    NaPropertyNumber origin[3], angles[3];
    NaPropertyNumber width, depth, height;
    // Whether some figure has heights that differ (only such fields can be scaled).
    bool anyRelief = false;
    std::wstring statistics;
};

NaHFieldProperties naGatherHFieldProperties(const std::vector<Na3DViewFigureBase*>& figures,
                                            CTalvixDoc* document);
std::wstring naHFieldStatistics(const std::vector<Na3DViewFigureBase*>& figures);
// OK's check of the sizes that will be applied; empty when accepted. A height is checked only
// where there is a relief to scale: a flat field keeps its properties editable.
std::wstring naCheckHFieldProperties(const NaHFieldProperties& p);
void naApplyHFieldProperties(const NaHFieldProperties& p,
                             const std::vector<Na3DViewFigureBase*>& figures, CTalvixDoc* document,
                             NaCommandComposite* composite);

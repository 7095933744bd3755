#pragma once

#include <string>
#include <vector>

#include "figures/basic/NaPropertyValues.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class NaCommandComposite;

// What the segment property dialog edits: material, both ends in the current user coordinate
// system and the rendering radius; with the statistics shown under "その他：".
struct NaSegmentProperties {
    NaPropertyMaterial material;
    NaPropertyNumber start[3], end[3], radius;
    bool coordinatesLocked = false;
    std::wstring statistics;
};

NaSegmentProperties naGatherSegmentProperties(const std::vector<Na3DViewFigureBase*>& figures,
                                              CTalvixDoc* document);
// "長さ:" and the length for one segment; for several the count with "本の線分", "総延長：",
// "最長：" and "最短：", each line ending in CR LF.
std::wstring naSegmentStatistics(const std::vector<Na3DViewFigureBase*>& figures);
// A negative radius becomes 0; then one record per figure and the values that are not mixed.
void naApplySegmentProperties(NaSegmentProperties& p,
                              const std::vector<Na3DViewFigureBase*>& figures, CTalvixDoc* document,
                              NaCommandComposite* composite);

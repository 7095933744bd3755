#pragma once

#include <string>
#include <vector>

#include "figures/basic/NaPropertyValues.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class NaCommandComposite;

// What the polyline property dialog edits: material, "頂点を描画" and the rendering radius; with
// the statistics of the selected polylines.
struct NaPolyLineProperties {
    NaPropertyMaterial material;
    bool drawVertices = false;
    bool drawVerticesMixed = false;
    NaPropertyNumber radius;
    std::wstring statistics;
};

NaPolyLineProperties naGatherPolyLineProperties(const std::vector<Na3DViewFigureBase*>& figures);
std::wstring naPolyLineStatistics(const std::vector<Na3DViewFigureBase*>& figures);
// One record per figure (before its change) and the values that are not mixed, inside one view
// update (the figures' part selections may be drawn by another thread).
void naApplyPolyLineProperties(const NaPolyLineProperties& p,
                               const std::vector<Na3DViewFigureBase*>& figures,
                               CTalvixDoc* document, NaCommandComposite* composite);

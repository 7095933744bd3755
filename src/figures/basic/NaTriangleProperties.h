#pragma once

#include <string>
#include <vector>

#include "figures/basic/NaPropertyValues.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class NaCommandComposite;

// What the triangle property dialog edits: material and the three corners in the current user
// coordinate system; with the statistics (area, normal, texture names).
struct NaTriangleProperties {
    NaPropertyMaterial material;
    NaPropertyNumber corners[3][3];  // [corner][axis]
    bool coordinatesLocked = false;
    std::wstring statistics;
};

NaTriangleProperties naGatherTriangleProperties(const std::vector<Na3DViewFigureBase*>& figures,
                                                CTalvixDoc* document);
std::wstring naTriangleStatistics(const std::vector<Na3DViewFigureBase*>& figures);
void naApplyTriangleProperties(const NaTriangleProperties& p,
                               const std::vector<Na3DViewFigureBase*>& figures,
                               CTalvixDoc* document, NaCommandComposite* composite);

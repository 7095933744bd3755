#pragma once

#include <string>
#include <vector>

#include "figures/basic/NaPropertyValues.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class NaCommandComposite;

// What the point property dialog edits: material, position in the current user coordinate
// system and rendering radius.
struct NaPointProperties {
    NaPropertyMaterial material;
    NaPropertyNumber x, y, z, radius;
    bool coordinatesLocked = false;
};

NaPointProperties naGatherPointProperties(const std::vector<Na3DViewFigureBase*>& figures,
                                          CTalvixDoc* document);
// The message OK shows for values it refuses; empty when they are accepted.
std::wstring naCheckPointProperties(const NaPointProperties& p);
// Files one record per figure (made before the change) and applies the values that are not
// mixed, inside one view update.
void naApplyPointProperties(const NaPointProperties& p,
                            const std::vector<Na3DViewFigureBase*>& figures, CTalvixDoc* document,
                            NaCommandComposite* composite);

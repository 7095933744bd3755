#pragma once

#include <vector>

#include "figures/basic/NaPropertyValues.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class NaCommandComposite;

// What the arc property dialog edits: centre, start direction (its length is the radius) and
// normal in the current user coordinate system, the radius, the sweep in degrees and the
// render radius.
struct NaArcProperties {
    NaPropertyMaterial material;
    NaPropertyNumber centre[3], start[3], normal[3], radius, angle, renderRadius;
    bool centreLocked = false;
};

NaArcProperties naGatherArcProperties(const std::vector<Na3DViewFigureBase*>& figures,
                                      CTalvixDoc* document);

// The live updates of the dialog when a field is left. Each does nothing while a value it
// needs is mixed and returns whether it changed the values.
// A start-direction field: the radius follows the start direction's length.
bool naArcStartEdited(NaArcProperties& p, int axis);
// A normal field: a zero normal becomes (0, 0, 1) and the start direction turns into the plane
// at right angles to the normal, keeping its length.
bool naArcNormalEdited(NaArcProperties& p, int axis);
// The radius field: the start direction takes the radius (at least 1e-8) as its length; a zero
// start direction becomes a direction at right angles to the normal.
bool naArcRadiusEdited(NaArcProperties& p);

// A negative render radius becomes 0; then one record per arc and the values that are not
// mixed. A start vector that ends up parallel to the normal is replaced by a direction at right
// angles to it.
void naApplyArcProperties(NaArcProperties& p, const std::vector<Na3DViewFigureBase*>& figures,
                          CTalvixDoc* document, NaCommandComposite* composite);

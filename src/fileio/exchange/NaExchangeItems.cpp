/*
 * Gives the collection its move assignment and its disposal, which together keep each part, group
 * and material with a single owner.
 */
#include "fileio/exchange/NaExchangeItems.h"

#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"

NaExchangeItems& NaExchangeItems::operator=(NaExchangeItems&& other) noexcept {
    if (this == &other) return *this;
    // What this object held is deleted first, so the swaps leave `other` empty.
    discard();
    groups.swap(other.groups);
    parts.swap(other.parts);
    materials.swap(other.materials);
    memberships.swap(other.memberships);
    return *this;
}

void NaExchangeItems::discard() {
    // Parts first: their figures may use the materials.
    for (Na3DViewFigureBlock* p : parts) delete p;
    parts.clear();
    for (Na3DViewFigureGroup* g : groups) delete g;
    groups.clear();
    for (Na3DViewMaterial* m : materials) delete m;
    materials.clear();
    memberships.clear();
}

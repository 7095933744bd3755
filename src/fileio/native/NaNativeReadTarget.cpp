/*
 * Frees whatever a read gathered that no document has taken over, as commits empty the lists they
 * move.
 */
#include "fileio/native/NaNativeReadTarget.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "foundation/NaBmp.h"

void NaNativeReadTarget::discard() {
    // Figures go first, while the groups and materials they refer to still exist.
    for (Na3DViewFigureBase* f : figures) delete f;
    figures.clear();
    for (Na3DViewFigureBlock* p : parts) delete p;
    parts.clear();
    for (Na3DViewFigureGroup* g : groups) delete g;
    groups.clear();
    for (Na3DViewUserCoordSystemData* u : userCoordSystems) delete u;
    userCoordSystems.clear();
    // defaultMaterial may point at one of these and is not reset here, so callers assign it
    // afterwards.
    for (Na3DViewMaterial* m : materials) delete m;
    materials.clear();
    for (NaOpenGLTexture* t : textures) CTalvixDoc::deleteTexture(t);
    textures.clear();
    for (Na3DViewEyePosition* e : eyePositions) delete e;
    eyePositions.clear();
    backgroundImage.reset();
    settings.skyImage.reset();
}

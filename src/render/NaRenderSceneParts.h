#pragma once

#include <functional>
#include <vector>

#include "foundation/Na3DPoint.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class Na3DViewFigureBlock;
class NaRTFigureBlock;
class NaRTObject;

// The figure-to-part conversion the render driver runs before a render: each shown figure
// (except lights, which become lights, and metaballs, which enter through the polygoniser)
// becomes one or more ray-tracing parts, appended to a list the caller owns. Figures whose
// display value is below NaEpsilon, zero-length curve pieces and invalid surface triangles make
// nothing, and parts whose box is not finite (coordinates that are infinite or not a number) are
// dropped, so that they cannot spoil the acceleration structures.
void buildSceneParts(std::vector<NaRTObject*>& parts, Na3DViewFigureBase* figure);

// The metaball parts: one per current cell of the document's polygoniser (metaball figures
// themselves make no parts). Nothing for a null polygoniser.
template <class T>
class NaImplicitManager;
struct Na3DViewImplicitColorParam;
void appendImplicitParts(std::vector<NaRTObject*>& parts,
                         NaImplicitManager<Na3DViewImplicitColorParam>* polygonizer,
                         CTalvixDoc* document);

// What a part-reference figure (type 20) refers to: its definition and its placement (position,
// rotation angles in radians, scale). The part-reference family registers the reading of its
// figures; until it does, references make no parts.
using NaBlockReferenceResolver =
    std::function<bool(Na3DViewFigureBase* figure, Na3DViewFigureBlock*& definition,
                       Na3DPoint& position, double* angles, Na3DPoint& scale)>;
void setBlockReferenceResolver(NaBlockReferenceResolver resolver);

// The nested scene of a definition for the current render: built (its figures converted,
// whatever their shown flag, and accelerated) on first use and kept in the definition for every
// later reference. Null while the definition is being built, so that a definition referring to
// itself, directly or through others, ends instead of recursing forever.
NaRTFigureBlock* blockSceneOf(Na3DViewFigureBlock* definition);
// After a render: deletes the nested scenes kept in the definitions and clears them.
void releaseBlockScenes(const std::vector<Na3DViewFigureBlock*>& definitions);

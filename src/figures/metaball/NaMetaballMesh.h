#pragma once

#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/NaImplicitManager.h"

class NaTPolyMesh;
class CTalvixDoc;

// The metaball surface as a triangle solid: every stored cell in the cell index's order, each
// polygon of three or more vertices fanned from its first vertex (so the triangles keep the
// polygon's outward orientation), positions widened to doubles, then locked, which joins the
// cells' coincident vertices. The caller owns the result.
NaTPolyMesh* makeMeshFromMetaballSurface(const NaImplicitManager<Na3DViewImplicitColorParam>& m);

namespace NaMetaballCommands {

// The mesh from the metaball shape (33044): the surface as a triangle solid, relaxed onto the
// exact surface, added as one smooth triangle-mesh figure in the default material, selected, as
// one undoable step. Without a metaball it shows its message and adds nothing; false then.
bool makeMeshFromMetaBalls(CTalvixDoc& document);
// Whether the command is available: some metaball figure is shown.
bool canMakeMeshFromMetaBalls(const CTalvixDoc& document);

}  // namespace NaMetaballCommands

#pragma once

#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/NaImplicitManager.h"

class NaTPolyMesh;

// The metaball surface as a triangle solid: every stored cell in the cell index's order, each
// polygon of three or more vertices fanned from its first vertex (so the triangles keep the
// polygon's outward orientation), positions widened to doubles, then locked, which joins the
// cells' coincident vertices. The caller owns the result.
NaTPolyMesh* makeMeshFromMetaballSurface(const NaImplicitManager<Na3DViewImplicitColorParam>& m);

#pragma once

#include <vector>

#include "foundation/Na3DSegment.h"
#include "mesh/NaTPolyMesh.h"
#include "mesh/NaTSForCutting.h"

// The cut of a mesh along a line drawn over a view. Each point of the line is an eye ray (from
// the eye side to the far side); consecutive rays span the cut sheet, two triangles per pair.
// The solid is cut as if moved near the origin and scaled by the power of two that brings its
// largest extent into 512 .. 1024 (coordinates keep every digit), so that the tolerances below,
// given for that size, cut a model alike at any size and wherever it stands; the points the cut
// makes are mapped back, the others come back as they were.

// Fills `work` with a copy of `source` in which every triangle the sheet crosses is replaced by
// triangles that follow the cut, and marks every side lying on the cut with a
// NaTSForCutting_SAddedDataForCut (which go with `work`). With frontSideOnly only the
// triangles facing the eye are cut. A triangle without a plane (normal below NaEpsilon, in the
// frame of the cut) is left uncut.
void insertCutLines(NaTSForCutting<char>& work, const NaTSolidBase<char>& source,
                    const std::vector<Na3DSegment>& rays, bool frontSideOnly);

// Cuts a copy of `solid` along the sheet and appends one new locked mesh per piece that the cut
// separates (one piece when it separates nothing), its points joined in the frame of the cut;
// the caller owns them. Returns true; no piece comes out of a solid without triangles.
bool cutSolidBySheet(std::vector<NaTPolyMesh*>& pieces, const NaTSolidBase<char>& solid,
                     const std::vector<Na3DSegment>& rays, bool frontSideOnly);

#pragma once

#include <vector>

#include "foundation/Na3DSegment.h"
#include "mesh/NaTPolyMesh.h"
#include "mesh/NaTSForCutting.h"

// The cut of a mesh along a line drawn over a view. Each point of the line is an eye ray (from
// the eye side to the far side); consecutive rays span the cut sheet, two triangles per pair.
// A solid whose largest extent lies outside 1 .. 1024 is cut as if scaled by the power of two that
// brings it into that range (coordinates keep every digit), so that the tolerances below, given
// for that range, cut a model alike at any size.

// Fills `work` with a copy of `source` in which every triangle the sheet crosses is replaced by
// triangles that follow the cut, and marks every side lying on the cut with a
// NaTSForCutting_SAddedDataForCut (which go with `work`). With frontSideOnly only the
// triangles facing the eye are cut. A triangle without a plane (normal below NaEpsilon, at the
// scale of the cut) is left uncut.
void insertCutLines(NaTSForCutting<char>& work, const NaTSolidBase<char>& source,
                    const std::vector<Na3DSegment>& rays, bool frontSideOnly);

// Cuts a copy of `solid` along the sheet and appends one new locked mesh per piece that the cut
// separates (one piece when it separates nothing), its points joined at the scale of the cut;
// the caller owns them. Returns true; no piece comes out of a solid without triangles.
bool cutSolidBySheet(std::vector<NaTPolyMesh*>& pieces, const NaTSolidBase<char>& solid,
                     const std::vector<Na3DSegment>& rays, bool frontSideOnly);

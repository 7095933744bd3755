#pragma once

#include <vector>

#include "mesh/NaTSForCutting.h"

// Copies p into a and q into b and cuts each copy along the curve where the two surfaces meet:
// afterwards no triangle of either copy crosses the curve, the curve runs along sides of both,
// and each side of a on a piece of the curve carries a NaTSForCutting_SAddedDataForCut naming
// the side of b on the same piece (and the other way round); the records go with the copies.
// Every other side slot is null, the triangles carry no records, and both copies are unlocked
// with their open sides indexed.
//
// True when every piece of the curve could be followed; false when a cut triangle could not be
// re-triangulated along its cut segments (crossing cut segments from self-intersecting input,
// a triangle too thin for a plane), in which case the copies are still whole and consistent but
// the curve may not be paired along its whole length.
template <typename T>
bool cutSolidsByEachOther(NaTSForCutting<T>& a, NaTSForCutting<T>& b, const NaTSolidBase<T>& p,
                          const NaTSolidBase<T>& q);

// The time spent in the three steps of one Boolean operation, in seconds: the mutual cut, the
// division into regions with their inside/outside decision, and the copy of the kept pieces.
struct NaBooleanStepTimes {
    double cut = 0.0;
    double classification = 0.0;
    double rebuild = 0.0;
};

// One of three operations on two solids, returning the pieces as new solids appended to out1
// (pieces of p) and out2 (pieces of q), owned by the caller and locked:
//   kind 0: split both along their intersection curve and keep every piece;
//   kind 1: intersection, the pieces of each solid that lie inside the other;
//   kind 2: union, the pieces of each solid that lie outside the other.
// Inside and outside are decided at every edge of the intersection curve from the four
// triangles that meet there, and voted over the connected regions. A region that meets no edge
// of the curve (a solid apart from the other, or wholly inside it) is placed by its winding
// number about the other solid. Where the two surfaces lie on each other facing the same way,
// that part is kept once: from the second solid when only its copy meets what is kept of its
// own solid, else from the first. Splitting gives one piece per region; intersection and union
// give one piece per connected part of what is kept of each solid (regions that meet across
// the curve, both kept, are one piece). Pieces keep the values of the triangles they come from.
//
// The tolerances are absolute (NaEpsilon) and suit solids of about a thousand units: both solids
// are worked on moved near the origin and scaled by a power of two until the box around both is
// 512 to 2048 units across (exact both ways; solids already so, as the Boolean command gives
// them, are not touched), and the pieces are mapped back, so that two solids give the same
// result at any size and wherever they lie, and every point the cut does not make keeps its
// digits. The same holds for cutSolidsByEachOther, whose copies come back in the solids' units.
// The cut moves only the second solid, and only to make nearly coincident points one. The
// pieces are the exact result up to moves of 2e-7 times the size of the two solids (the larger
// extent of the box around both); where the cut cannot follow the curve so (nearly coincident
// curved surfaces), the operation fails rather than return a solid of the wrong shape (a copy
// shifted by a little more than the tolerance is never taken for the solid itself).
// False, with the lists unchanged, for a kind other than 0..2, when the cut could not follow
// the intersection curve (see cutSolidsByEachOther) or only by a larger move; the inputs are
// never changed.
template <typename T>
bool booleanOperationOfSolids(std::vector<NaTSolidBase<T>*>& out1,
                              std::vector<NaTSolidBase<T>*>& out2, const NaTSolidBase<T>& p,
                              const NaTSolidBase<T>& q, int kind,
                              NaBooleanStepTimes* times = nullptr);

// Generalised winding number of the closed surface about the point: 1 inside, 0 outside (about
// 0.5 on the surface).
template <typename T>
double windingNumber(const NaTSolidBase<T>& solid, const Na3DPoint& point);

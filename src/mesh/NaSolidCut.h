#pragma once

#include <cstddef>
#include <limits>

#include "mesh/NaTSForCutting.h"

// The mutual cut behind cutSolidsByEachOther, working on the two copies in place (see there for
// what the copies look like afterwards). Its limits (NaEpsilon and its multiples) are lengths in
// the copies' units and suit solids of about a thousand units: cutSolidsByEachOther and the
// Boolean operations hand it copies brought to that size. The curve where the surfaces meet is
// found once for both solids: every point of it has one name and one position, whichever pair of
// triangles finds it, and every decision whether an edge passes a face, and on which side of
// another edge, is taken by exact predicates, so the two solids are always divided alike. Points of
// the curve closer than 2 NaEpsilon become one point, a point that close to a piece of the curve or
// to an edge divides it there, and a vertex of b within 2 NaEpsilon of a vertex of a is moved onto
// it first, so that nearly coincident surfaces (a copy moved by less than the tolerance) meet in
// equal points and faces lying on each other divide each other along their edges.
//
// Degenerate triangles (a corner within 2 NaEpsilon of the line of the opposite side, such as
// the zero-area triangle closing a T-junction) are removed first by dividing the neighbour
// across their long side at that corner.
//
// maxMove caps the moves that make two points one: a vertex of b is moved onto a vertex of a,
// and a point of the curve into a corner, only within that distance (besides the merges within
// 2 NaEpsilon above). When displacement is given it receives how far the cut moved the surfaces:
// the largest distance of a vertex of b from where it was, and of a point of a cut face's new
// triangles from that face's plane. Only b moves; a keeps its exact shape. When trianglePairs
// is given it receives how many pairs of triangles, one of each solid, were intersected: the
// pairs that come within the tolerance of each other, less those that share only a corner.
//
// counts, when given, receives what the cut looked at, to follow how its work grows with the
// solids (see NaSolidCutCounts).
//
// False when a coordinate is not finite, when a degenerate triangle cannot be removed, or when
// the curve could not be followed through some face; the solids are then left whole and
// consistent but may not be divided along the whole curve.
struct NaSolidCutCounts {
    // Pairs of triangles intersected (as trianglePairs).
    size_t trianglePairs = 0;
    // Pairs of triangles, one of each solid, whose boxes the search for those pairs compared.
    size_t boxTests = 0;
    // Elements of a face (points, and pieces of its edges and of the curve) looked at beside
    // another of the same face while the faces were made ready to be divided.
    size_t faceTests = 0;
};

template <typename T>
bool cutSolidCopiesByEachOther(NaTSForCutting<T>& a, NaTSForCutting<T>& b,
                               double maxMove = std::numeric_limits<double>::infinity(),
                               double* displacement = nullptr, size_t* trianglePairs = nullptr,
                               NaSolidCutCounts* counts = nullptr);

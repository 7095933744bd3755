#pragma once

#include <utility>
#include <vector>

// The polygon table of cell polygonisation: for each of the 256 sign patterns of a cell's eight
// corners, the crossed cell edges and one polygon per connected patch of the surface inside the
// cell (not a list of triangles).
//
// Corner c of a cell is the lattice point (i + bit0, j + bit1, k + bit2); bit c of a case index is
// set when corner c lies outside the surface (its value is below 0).
//
// The table is one byte stream; the data of case m starts at offsets()[m]:
//   E (int8), E pairs of corner numbers (the crossed edges, numbered 0..E-1 in this order),
//   P (int8), then per polygon n (int8) followed by n edge numbers in vertex order.
// It is generated once, on first use, from the rules of the surface: on each cell face the
// crossed edges are joined in pairs (the face's ambiguous pattern decided by a fixed diagonal,
// alike on opposite faces so that neighbouring cells meet without cracks), the joins close into
// loops, and each loop runs so that its normal points towards the outside corners. Two patterns
// (corners 2 and 5 alone on one side) are a tube of six triangles instead of two corner caps.
namespace NaImplicitCaseTable {

const signed char* bytes();
int byteCount();
const int* offsets();

// One case decoded, for tests and tools.
struct Row {
    std::vector<std::pair<int, int>> edges;
    std::vector<std::vector<int>> polygons;
};
Row row(int caseIndex);
// The row as the loop rules alone make it (edge order and starting vertices of our own choosing);
// the table keeps a few rows in a fixed published order instead.
Row ruleRow(int caseIndex);

// The corners of each cell face in the face's order (face f: x = i, x = i+1, y = j, y = j+1,
// z = k, z = k+1 for f = 0..5); the face opposite f is f ^ 1 and lists the matching corners at
// the same positions.
extern const int kFaceCorners[6][4];

}  // namespace NaImplicitCaseTable

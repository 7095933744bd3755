#pragma once

#include <string>

class NaHalfEdgeStructBase;
class Na3DSubdivSurface;

// Consistency checks of half-edge meshes, for tests and debugging. Each returns true for a
// consistent mesh; otherwise false and, when `why` is given, a description of the first fault.
//
// The structure: list links and counts agree; every half-edge has an origin and a face, its
// next and previous are mutual and in the same face, its twin (if any) is mutual and runs the
// opposite way; every face loop closes within the half-edge count and every member points to
// the face; a vertex's stored half-edge starts at it; every element referred to is in its list.
bool naValidateHalfEdgeStruct(const NaHalfEdgeStructBase& mesh, std::string* why = nullptr);

// The structure, plus: every face's corner count equals its loop length; texture arrays have
// the channel count (or none without channels) and one coordinate per corner; both half-edges
// of an edge carry the same crease flag.
bool naValidateSubdivSurface(const Na3DSubdivSurface& mesh, std::string* why = nullptr);

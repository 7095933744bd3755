#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mesh/NaTagPool.h"
#include "subdiv/kernel/Na3DHalfEdgeStruct.h"
#include "subdiv/kernel/NaSubdivTexArray.h"

class Na3DSubdivSurface;

// A deep copy.
NaSubdivTexArray naCloneTexArray(const NaSubdivTexArray& a);
// Whether any channel holds data.
bool naTexArrayHasData(const NaSubdivTexArray& a);

// A control vertex: a cusp (the flag `cusp`, held by the base where it takes no room of its
// own) keeps its position through every subdivision step.
class Na3DSubdivSurface_Vertex : public Na3DHalfEdgeStruct_Vertex,
                                 public NaTagPooled<Na3DSubdivSurface> {};

// A half-edge of the control mesh. Both half-edges of an edge carry the same crease flag, and a
// half-edge without a twin never carries it (the editable mesh clears it when it re-indexes).
class Na3DSubdivSurface_HEdge : public NaHalfEdgeStructBase_HalfEdge,
                                public NaTagPooled<Na3DSubdivSurface> {
public:
    unsigned char crease = 0;  // in the byte the base leaves free at its end
};

// A control face: its corner count (the length of its loop and of every per-corner array), its
// texture data and its sub-material value (0 for none; otherwise the material's identity, which
// the subdivision code only copies).
class Na3DSubdivSurface_Face : public NaHalfEdgeStructBase_Face,
                               public NaTagPooled<Na3DSubdivSurface> {
public:
    NaSubdivTexArray texData;
    int cornerCount = 0;
    int64_t subMaterial = 0;
};

// A step makes millions of these: each fills a 72-byte block of the pool, 14 to a page.
static_assert(sizeof(Na3DSubdivSurface_Vertex) <= 72 && sizeof(Na3DSubdivSurface_HEdge) <= 72 &&
                  sizeof(Na3DSubdivSurface_Face) <= 72,
              "the elements fit their pool's 72-byte blocks");

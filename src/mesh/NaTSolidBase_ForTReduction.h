#pragma once

#include <vector>

#include "mesh/NaReductionHeap.h"
#include "mesh/NaTSolidBase.h"

// The "value" of the vertex-removal solid's triangles: none.
struct NaTSolidBase_ForTReduction_NoValue {
    bool operator==(const NaTSolidBase_ForTReduction_NoValue&) const { return true; }
};

// The vertex-removal solid keeps its tags on the reduction heap.
template <>
struct NaTSolidBase_TagAllocation<NaTSolidBase_ForTReduction_NoValue> {
    static constexpr bool pooled = false;
    static void* allocate(std::size_t bytes) { return getReductionHeap().allocate(bytes); }
    static void* allocateIn(NaTagPool&, std::size_t bytes) { return allocate(bytes); }
    static void deallocate(void* p, std::size_t bytes) noexcept {
        getReductionHeap().deallocate(p, bytes);
    }
};

// Base of the vertex removal's records; they live on the reduction heap as well.
class NaTSolidBase_ForTReduction_AddedData : public NaTSolidBase_AddedData {
public:
    static void* operator new(std::size_t bytes) { return getReductionHeap().allocate(bytes); }
    static void operator delete(void* p, std::size_t bytes) noexcept {
        getReductionHeap().deallocate(p, bytes);
    }
};

// The working solid of the removal of redundant vertices: a triangle solid whose triangles carry
// no value and whose tags live on the reduction heap. Built with setIndexedTriangles (one point
// tag per fan, every shared side run both ways), reduced, read back with GetTriangleIndices and
// getPoint.
class NaTSolidBase_ForTReduction : public NaTSolidBase<NaTSolidBase_ForTReduction_NoValue> {
public:
    using Base = NaTSolidBase<NaTSolidBase_ForTReduction_NoValue>;
    using Base::addTriangle;
    using Base::addTriangles;
    using Base::getPoint;

    bool addTriangle(const Na3DTriangle& triangle) { return Base::addTriangle(triangle, {}); }
    // Every triangle through addTriangle; the count added, 0 at once when locked.
    int addTriangles(const std::vector<Na3DTriangle>& triangles) {
        return Base::addTriangles(
            triangles, std::vector<NaTSolidBase_ForTReduction_NoValue>(triangles.size()));
    }
    // Copies the position of point i (below the point count).
    void getPoint(Na3DPoint& out, int i) const {
        out = Na3DPoint(m_points[i]->x, m_points[i]->y, m_points[i]->z);
    }
};

// The vertex-removal solid with the removal itself.
class NaTPolyMesh_ForTReduction : public NaTSolidBase_ForTReduction {
public:
    ~NaTPolyMesh_ForTReduction() override = default;

    // Removes the vertices in the middle of straight crease or border lines by collapsing a
    // side into the neighbour on the line, shortest side first, where neither the shape nor the
    // direction of any remaining triangle changes. Sides of equal length go by the smaller area
    // sum at the vertex to remove, then with bordersOnly in the order the sides were made, else
    // in the order they were last found removable. With bordersOnly, only open sides are
    // candidates. Afterwards every added-data slot is null; the box is not recomputed.
    //
    // A vertex lies on the line through two neighbours when it is within kOnLineShare of
    // `size` of it, or within `rounding`, whichever is larger: `size` is that of the model the
    // solid holds or is a part of (0: the extent of the solid's own points), `rounding` what
    // rounding the coordinates carry (0: NaSolidJoinRule::rounding of the largest magnitude of
    // the solid's points, a few units in their last place). So the same model is judged alike
    // at every size and wherever it lies, and a part handed over alone is judged as the model
    // it came from.
    void polygonReduction(bool bordersOnly, double size = 0, double rounding = 0);
    static constexpr double kOnLineShare = 1e-11;

    // Whether the vertex at end k of the side may go by collapsing the side into its other end;
    // with the side's length. Lines are judged with the tolerance of the current removal (1e-8
    // outside one).
    bool canRemoveVertex(float& cost, const SideTag* side, int k) const;
    // How far off the line through its neighbours a vertex may lie and be on it, in the units
    // the current removal works in.
    double onLineTolerance() const { return m_onLine; }

private:
    double m_onLine = 1e-8;
};

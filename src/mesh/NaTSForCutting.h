#pragma once

#include <cstddef>
#include <vector>

#include "mesh/NaTSForCutting_TAddedDataForCut.h"
#include "mesh/NaTSolidBase.h"
#include "mesh/NaTagPool.h"

// The cutting's record on a side: the side of the other solid that lies on the same piece of
// the intersection curve (null where a cut runs along the side without another solid). A side
// carrying it is an intersection side. Records are made by NaTSForCutting::markCutSide, in the
// pool of the solid that holds the side: they go with that solid when it is cleared or
// destroyed, so that no caller has to free them; delete gives one back to its pool earlier.
template <typename T>
class NaTSForCutting_SAddedDataForCut : public NaTSolidBase_AddedData {
public:
    explicit NaTSForCutting_SAddedDataForCut(NaTSolidBase_SideTag_tag<T>* p) : partner(p) {}
    static void* operator new(std::size_t bytes, NaTagPool& pool) { return pool.allocate(bytes); }
    static void operator delete(void* p, NaTagPool&) noexcept { NaTagPool::deallocate(p); }
    static void operator delete(void* p) noexcept { NaTagPool::deallocate(p); }
    NaTSolidBase_SideTag_tag<T>* partner;
};

// The working solid of the Boolean operations and of the cut of a mesh by a surface: a triangle
// solid with a copy from another solid and its signed volume.
template <typename T>
class NaTSForCutting : public NaTSolidBase<T> {
public:
    NaTSForCutting() = default;
    ~NaTSForCutting() override = default;

    // clear, then appendCopy of other; returns this solid.
    virtual NaTSForCutting& copyFrom(const NaTSolidBase<T>& other) {
        this->clear();
        this->appendCopy(other);
        return *this;
    }
    // Sum over the triangles of ((c1 - c0) x (c2 - c0)) . c0, divided by 6: positive for a
    // closed solid whose triangles run counter-clockwise seen from outside.
    virtual double getVolume() const {
        double v = 0.0;
        for (const auto* t : this->m_triangles) {
            const Na3DPoint& c0 = *t->getCorner(0);
            v += dotProduct(crossProduct(*t->getCorner(1) - c0, *t->getCorner(2) - c0), c0);
        }
        return v / 6.0;
    }
    // Room in the lists for `triangles` more triangles with their sides and points, so that the
    // lists of a large solid are not doubled for a few more.
    void reserveMore(size_t triangles) {
        this->m_triangles.reserve(this->m_triangles.size() + triangles);
        this->m_sides.reserve(this->m_sides.size() + triangles * 3 / 2 + 16);
        this->m_points.reserve(this->m_points.size() + triangles / 2 + 16);
    }
    // Drops the memory of the open-side index when it holds no side (a closed solid after its
    // pieces were put in: the adding of many triangles one by one had filled it meanwhile).
    void releaseEmptyOpenSideIndex() {
        if (this->m_openSides.size() == 0) this->m_openSides.clear();
    }
    // Moves every point to move(point), and what is kept by position with them: the cached box
    // and the index of open sides, which keeps the sides it held at their new midpoints.
    template <class Move>
    void movePoints(Move&& move) {
        using SideTag = NaTSolidBase_SideTag_tag<T>;
        for (auto* p : this->m_points) *p = move(static_cast<const Na3DPoint&>(*p));
        std::vector<SideTag*> indexed;
        indexed.reserve(this->m_openSides.size());
        this->m_openSides.forEach([&](const Na3DPoint&, SideTag* s) { indexed.push_back(s); });
        this->m_openSides.clear();
        for (SideTag* s : indexed) this->m_openSides.insert(s->midpoint(), s);
        this->recalcBoundingBox();
    }
    // Marks the side (one of this solid's) as lying on a cut, naming the side of the other
    // solid on the same piece of the curve, or null.
    void markCutSide(NaTSolidBase_SideTag_tag<T>* side, NaTSolidBase_SideTag_tag<T>* partner) {
        static_assert(NaTSolidBase_TagAllocation<T>::pooled,
                      "the records go with the pool that clear and destruction drop");
        side->addedData = new (this->m_pool) NaTSForCutting_SAddedDataForCut<T>(partner);
    }
};

// A work item of the region walk: side index 0..2 of a triangle.
template <typename T>
class NaTSForCutting_StackDataForCut {
public:
    NaTSForCutting_StackDataForCut(int s, NaTSolidBase_TriangleTag_tag<T>* t)
        : side(s), triangle(t) {}
    virtual ~NaTSForCutting_StackDataForCut() = default;
    int side;
    NaTSolidBase_TriangleTag_tag<T>* triangle;
};

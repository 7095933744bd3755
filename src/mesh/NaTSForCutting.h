#pragma once

#include "mesh/NaTSForCutting_TAddedDataForCut.h"
#include "mesh/NaTSolidBase.h"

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
};

// The cutting's record on a side: the side of the other solid that lies on the same piece of
// the intersection curve. A side carrying it is an intersection side.
template <typename T>
class NaTSForCutting_SAddedDataForCut : public NaTSolidBase_AddedData {
public:
    explicit NaTSForCutting_SAddedDataForCut(NaTSolidBase_SideTag_tag<T>* p) : partner(p) {}
    NaTSolidBase_SideTag_tag<T>* partner;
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

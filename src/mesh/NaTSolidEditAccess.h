#pragma once

#include <vector>

#include "mesh/NaTSolidBase.h"

// Direct access to a solid's tag lists, open-side index and locked flag, for the undo records
// that restore triangles, sides and points at their old list positions (the mesh figure's part
// add/erase and edge flip). They keep the solid's invariants themselves; everyone else goes
// through the solid's operations.
template <typename T>
class NaTSolidEditAccess : public NaTSolidBase<T> {
    using Base = NaTSolidBase<T>;

public:
    static std::vector<typename Base::PointTag*>& points(Base& s) {
        return s.*(&NaTSolidEditAccess::m_points);
    }
    static std::vector<typename Base::SideTag*>& sides(Base& s) {
        return s.*(&NaTSolidEditAccess::m_sides);
    }
    static std::vector<typename Base::TriangleTag*>& triangles(Base& s) {
        return s.*(&NaTSolidEditAccess::m_triangles);
    }
    static Na3DPointCellIndex<typename Base::SideTag*>& openSides(Base& s) {
        return s.*(&NaTSolidEditAccess::m_openSides);
    }
    static void setLocked(Base& s, bool locked) { s.*(&NaTSolidEditAccess::m_locked) = locked; }
};

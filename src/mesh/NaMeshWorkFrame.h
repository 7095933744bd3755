#pragma once

#include <vector>

#include "foundation/NaTolerance.h"
#include "mesh/NaTSolidBase.h"
#include "mesh/NaTSolidEditAccess.h"

// The frame a mesh operation works in when its judgements are absolute (lengths, areas and dot
// products compared with NaEpsilon, the solid joining corners within a fixed distance as it is
// rebuilt): the mesh is moved near the origin and scaled by a power of two until it is 512 to
// 1024 units across (NaModelFrame), where those limits are small beside any detail, worked on
// there, and moved back, so that a model drawn in metres or a site drawn in millimetres is
// divided, cut or pushed alike. Both ways are exact, and a scale by a power of two changes no
// rounding: a point the operation does not move comes back with every digit it had, and a mesh
// near the origin gets the points it got at its own size, unless a limit decides otherwise.
//
// Construction moves the points of the mesh into the frame; release(), or the destructor, moves
// the points the mesh then has back out, with those of the solids the operation made in the frame
// and named with alsoMoveBack. The open sides an unlocked solid indexes by their middles are
// indexed anew each way. Lengths the caller gives the operation go into the frame with
// lengthToFrame.
template <typename T>
class NaMeshWorkFrame {
public:
    static constexpr double kSmallest = 512;
    static constexpr double kLargest = 1024;

    explicit NaMeshWorkFrame(NaTSolidBase<T>& mesh) : m_mesh(&mesh) {
        if (mesh.getPointCount() == 0) return;
        NaPointBounds box;
        for (int i = 0; i < mesh.getPointCount(); ++i) box.add(*mesh.getPoint(i));
        m_frame = NaModelFrame::into(box, kSmallest, kLargest);
        if (!m_frame.isIdentity())
            move(mesh, [this](const Na3DPoint& p) { return m_frame.toFrame(p); });
    }
    ~NaMeshWorkFrame() { release(); }
    NaMeshWorkFrame(const NaMeshWorkFrame&) = delete;
    NaMeshWorkFrame& operator=(const NaMeshWorkFrame&) = delete;

    const NaModelFrame& frame() const { return m_frame; }
    double lengthToFrame(double length) const { return m_frame.lengthToFrame(length); }

    // A solid the operation made in the frame, moved back with the mesh.
    void alsoMoveBack(NaTSolidBase<T>& other) { m_others.push_back(&other); }

    // Moves the mesh and the named solids back out of the frame; afterwards nothing.
    void release() {
        if (!m_mesh) return;
        if (!m_frame.isIdentity()) {
            moveBack(*m_mesh);
            for (NaTSolidBase<T>* s : m_others) moveBack(*s);
        }
        m_mesh = nullptr;
        m_others.clear();
    }

private:
    void moveBack(NaTSolidBase<T>& solid) const {
        move(solid, [this](const Na3DPoint& p) { return m_frame.fromFrame(p); });
    }
    template <class Map>
    static void move(NaTSolidBase<T>& solid, Map&& map) {
        using SideTag = typename NaTSolidBase<T>::SideTag;
        for (int i = 0; i < solid.getPointCount(); ++i) {
            Na3DPoint& p = *solid.getPoint(i);
            p = map(p);
        }
        Na3DPointCellIndex<SideTag*>& index = NaTSolidEditAccess<T>::openSides(solid);
        if (index.size() > 0) {
            std::vector<SideTag*> indexed;
            index.forEach([&](const Na3DPoint&, SideTag* s) { indexed.push_back(s); });
            index.clear();
            for (SideTag* s : indexed) index.insert(s->midpoint(), s);
        }
        solid.recalcBoundingBox();
    }

    NaTSolidBase<T>* m_mesh;
    std::vector<NaTSolidBase<T>*> m_others;
    NaModelFrame m_frame;
};

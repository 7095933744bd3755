/*
 * Removes triangles from a solid's point, side and triangle lists or appends new ones, and keeps
 * index records from which either step can be reversed. erase fills the records and reinsert uses
 * them up, so undo and redo alternate between the two, whichever of erasePart and addPart came
 * first. The records are positions instead of pointers because the tags are deleted and allocated
 * anew. They fit the lists only in the state the last step left them in, so other edits of the
 * solid must be undone before this command is.
 */
#include "figures/mesh/NaTPMAddErasePartCommand.h"

#include <algorithm>
#include <type_traits>

#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaTSolidEditAccess.h"

namespace {

using Access = NaTSolidEditAccess<char>;
using Point = NaTSolidBase_PointTag_tag<char>;
using Side = NaTSolidBase_SideTag_tag<char>;
using Tri = NaTSolidBase_TriangleTag_tag<char>;

// The erase's record on every tag while it runs.
class NaTPMAEPCommand_AData : public NaTSolidBase_AddedData {
public:
    // On a triangle it comes from the caller's bit, on a side it means that its triangles all go,
    // on a point that its whole fan goes.
    bool erase = false;
    // Marks the triangles already assigned to a fan of the point being split.
    bool visited = false;
    // The tag's position in its list, renumbered once the erased tags are gone.
    int index = 0;
};

// Usable only inside erase, between attaching the scratch records and clearing addedData again.
NaTPMAEPCommand_AData* rec(const Point* p) {
    return static_cast<NaTPMAEPCommand_AData*>(p->addedData);
}
NaTPMAEPCommand_AData* rec(const Side* s) {
    return static_cast<NaTPMAEPCommand_AData*>(s->addedData);
}
NaTPMAEPCommand_AData* rec(const Tri* t) {
    return static_cast<NaTPMAEPCommand_AData*>(t->addedData);
}

// Points the corner k of t at p: the start of side k and the end of side k + 2 as t runs them.
void setCorner(Tri* t, int k, Point* p) {
    // A side is stored in the running direction of its firstTriangle and the second triangle runs
    // it backwards, so which end is the corner depends on which of the two t is.
    Side* s = t->sides[k];
    (s->firstTriangle == t ? s->start : s->end) = p;
    Side* r = t->sides[(k + 2) % 3];
    (r->firstTriangle == t ? r->end : r->start) = p;
}

// Gives -1 when p is no corner of t.
int cornerAt(const Tri* t, const Point* p) {
    for (int k = 0; k < 3; ++k)
        if (t->getCorner(k) == p) return k;
    return -1;
}

// A split point waiting to be appended: its fan's triangles and the corner of each at it.
struct SplitPoint {
    // Newly allocated, and in no list of the solid until the end of erase.
    Point* point;
    // The original point, which stays with the first fan.
    Point* source;
    std::vector<std::pair<Tri*, int>> corners;
};

}  // namespace

// The checks come before any member is written, so a refused call leaves an earlier record usable.
bool NaTPMAddErasePartCommand::erasePart(const std::vector<bool>& bits, bool splitVertices) {
    NaTPolyMesh* s = m_mesh ? m_mesh->getSolid() : nullptr;
    if (!s || bits.size() != static_cast<size_t>(s->getTriangleCount())) return false;
    m_added = false;
    m_recorded = true;
    m_splitVertices = splitVertices;
    return erase(bits);
}

bool NaTPMAddErasePartCommand::addPart(const std::vector<Na3DTriangle>& triangles,
                                       std::vector<bool>* accepted) {
    NaTPolyMesh* s = m_mesh ? m_mesh->getSolid() : nullptr;
    if (!s) return false;
    m_added = true;
    m_recorded = true;
    m_splitVertices = false;
    Access::setLocked(*s, false);
    const int before = s->getTriangleCount();
    if (accepted) accepted->clear();
    for (const Na3DTriangle& t : triangles) {
        const bool ok = s->addTriangle(t, 0);
        if (accepted) accepted->push_back(ok);
    }
    s->lock();
    m_triangles.clear();
    // Accepted triangles are appended, so their indices start at the old count: with 10 triangles
    // before and 3 of 4 accepted, the record is 10, 11, 12.
    for (int i = before; i < s->getTriangleCount(); ++i) m_triangles.push_back(i);
    return true;
}

// Undoing an add is an erase and undoing an erase is a reinsertion; doRedo makes the opposite
// choice.
bool NaTPMAddErasePartCommand::doUndo() {
    if (!m_recorded) return false;
    return m_added ? eraseRecordedTriangles() : reinsert();
}

bool NaTPMAddErasePartCommand::doRedo() {
    if (!m_recorded) return false;
    return m_added ? reinsert() : eraseRecordedTriangles();
}

// Leaves m_triangles alone, since both directions need it: erase refills it and reinsert keeps it.
void NaTPMAddErasePartCommand::clearEraseRecords() {
    m_erasedPoints.clear();
    m_erasedPointTriangles.clear();
    for (auto& l : m_triangleSides) l.clear();
    for (auto& l : m_triangleCorners) l.clear();
    m_erasedSides.clear();
    m_sideStarts.clear();
    m_sideEnds.clear();
    m_erasedPointPositions.clear();
    m_splitSources.clear();
    m_splitTriangles.clear();
    m_splitCorners.clear();
    m_keptPointCount = 0;
}

// The bits are built before erase runs, because erase clears m_triangles and records it afresh.
// Redoing an erase splits vertices again, as m_splitVertices still holds the caller's choice; for
// an add it is false.
bool NaTPMAddErasePartCommand::eraseRecordedTriangles() {
    NaTPolyMesh* s = m_mesh->getSolid();
    std::vector<bool> bits(static_cast<size_t>(s->getTriangleCount()), false);
    for (int i : m_triangles)
        if (i >= 0 && static_cast<size_t>(i) < bits.size()) bits[static_cast<size_t>(i)] = true;
    return erase(bits);
}

bool NaTPMAddErasePartCommand::erase(const std::vector<bool>& bits) {
    NaTPolyMesh* s = m_mesh->getSolid();
    auto& points = Access::points(*s);
    auto& sides = Access::sides(*s);
    auto& tris = Access::triangles(*s);
    if (bits.size() != tris.size()) return false;
    clearEraseRecords();
    m_triangles.clear();
    Access::setLocked(*s, false);

    // ---- Scratch records and marks.
    std::vector<NaTPMAEPCommand_AData> pr(points.size()), sr(sides.size()), tr(tris.size());
    // The tags point into these vectors, so the vectors must not be resized while the records are
    // attached.
    for (size_t i = 0; i < points.size(); ++i) {
        pr[i].index = static_cast<int>(i);
        points[i]->addedData = &pr[i];
    }
    for (size_t i = 0; i < sides.size(); ++i) {
        sr[i].index = static_cast<int>(i);
        sides[i]->addedData = &sr[i];
    }
    for (size_t i = 0; i < tris.size(); ++i) {
        tr[i].index = static_cast<int>(i);
        tr[i].erase = bits[i];
        tris[i]->addedData = &tr[i];
    }
    for (Side* side : sides)
        rec(side)->erase = rec(side->firstTriangle)->erase &&
                           (!side->secondTriangle || rec(side->secondTriangle)->erase);

    // ---- Points: erased with their last triangle; on the border of the erased part either
    // moved to a kept triangle or split into one point per fan of kept triangles.
    std::vector<SplitPoint> splits;
    std::vector<NaTSolidBase_TriangleIterator<char>> fan;
    for (Point* p : points) {
        fan.clear();
        s->getTrianglesAroundPoint(fan, {p, s, -1});
        int marked = 0;
        for (const auto& it : fan) marked += rec(it.tag)->erase;
        // A point without triangles counts as erased too, so points that were already isolated go
        // with the first erase and come back with its undo.
        if (fan.empty() || marked == static_cast<int>(fan.size())) {
            rec(p)->erase = true;
            continue;
        }
        if (marked == 0) continue;
        if (!m_splitVertices) {
            // The incident triangle is about to be deleted, so the point must name one that stays.
            if (rec(p->incidentTriangle)->erase)
                for (const auto& it : fan)
                    if (!rec(it.tag)->erase) {
                        p->incidentTriangle = it.tag;
                        break;
                    }
            continue;
        }
        // The first fan found keeps the original point and each further one gets a copy. With six
        // triangles around p and the first and fourth erased, two fans of two remain: one stays at
        // p, the other moves to a new point.
        bool first = true;
        for (const auto& start : fan) {
            Tri* u = start.tag;
            if (rec(u)->erase || rec(u)->visited) continue;
            std::vector<std::pair<Tri*, int>> members;
            auto take = [&](Tri* t) {
                rec(t)->visited = true;
                members.emplace_back(t, cornerAt(t, p));
            };
            take(u);
            // One way across the sides leaving p, then from u the other way.
            for (int dir = 0; dir < 2; ++dir) {
                Tri* t = u;
                // The walk normally ends at an open side, an erased triangle or one already taken;
                // the guard bounds it by the triangle count in any case.
                for (size_t guard = 0; guard < tris.size(); ++guard) {
                    const int k = cornerAt(t, p);
                    if (k < 0) break;
                    // The neighbour runs the crossed side the other way, so there it arrives at p,
                    // and the side leaving p is the next one to cross. That keeps the walk turning
                    // in one direction.
                    Side* crossing = t->sides[dir == 0 ? k : (k + 2) % 3];
                    Tri* next = crossing->otherTriangle(t);
                    if (!next || rec(next)->erase || rec(next)->visited) break;
                    take(next);
                    t = next;
                }
            }
            if (first) {
                p->incidentTriangle = u;
                first = false;
                continue;
            }
            auto* q = new Point(*p);
            // The copy took over the pointer to p's scratch record, which dies with this function.
            q->addedData = nullptr;
            q->incidentTriangle = u;
            splits.push_back({q, p, std::move(members)});
        }
        // A triangle belongs to the fans of three points, so its mark must be gone before the next
        // point is handled.
        for (const auto& it : fan) rec(it.tag)->visited = false;
    }

    // ---- Records of what goes, in list order.
    for (size_t i = 0; i < points.size(); ++i) {
        Point* p = points[i];
        if (!rec(p)->erase) continue;
        m_erasedPoints.push_back(static_cast<int>(i));
        // The position in the old list, which is valid again once reinsert has rebuilt the
        // triangles.
        m_erasedPointTriangles.push_back(p->incidentTriangle ? rec(p->incidentTriangle)->index
                                                             : -1);
        m_erasedPointPositions.push_back(*p);
    }
    for (size_t i = 0; i < sides.size(); ++i) {
        Side* side = sides[i];
        if (!rec(side)->erase) continue;
        m_erasedSides.push_back(static_cast<int>(i));
        m_sideStarts.push_back(rec(side->start)->index);
        m_sideEnds.push_back(rec(side->end)->index);
    }
    auto& openSides = Access::openSides(*s);
    for (size_t i = 0; i < tris.size(); ++i) {
        Tri* t = tris[i];
        if (!rec(t)->erase) continue;
        m_triangles.push_back(static_cast<int>(i));
        for (int k = 0; k < 3; ++k) {
            // Corners are read before the loop below turns sides around, because a corner is found
            // through the direction of its side.
            m_triangleCorners[k].push_back(rec(t->getCorner(k))->index);
            m_triangleSides[k].push_back(rec(t->sides[k])->index);
        }
        for (Side* side : t->sides) {
            if (rec(side)->erase) continue;
            // The side stays with its other triangle, open, running in that triangle's way.
            if (side->firstTriangle == t) {
                std::swap(side->start, side->end);
                side->firstTriangle = side->secondTriangle;
            }
            side->secondTriangle = nullptr;
            // Turning the side does not move its midpoint, which is the key of the index.
            openSides.insert(side->midpoint(), side);
        }
    }

    // ---- Delete what goes; the lists keep the rest in order.
    for (Side* side : sides)
        if (rec(side)->erase) openSides.eraseTagAtPoint(side->midpoint(), side);
    // Compacts in place: a, b, c, d with b erased becomes a, c, d. It reads the marks through
    // addedData, so the scratch records must still be attached.
    auto sweep = [](auto& list) {
        size_t kept = 0;
        for (auto* tag : list) {
            if (static_cast<NaTPMAEPCommand_AData*>(tag->addedData)->erase) {
                delete tag;
            } else {
                list[kept++] = tag;
            }
        }
        list.resize(kept);
    };
    // The erased sides left the open-side index before this, while their end points still existed
    // to compute the midpoint from.
    sweep(tris);
    sweep(sides);
    sweep(points);
    // Counted before the split points are appended, so reinsert can tell them by their position.
    m_keptPointCount = static_cast<int>(points.size());

    // ---- The split points take over their fans' corners.
    for (size_t i = 0; i < tris.size(); ++i) rec(tris[i])->index = static_cast<int>(i);
    // The split records use the positions after the sweep, because reinsert hands the corners back
    // before it rebuilds the lists.
    for (size_t i = 0; i < points.size(); ++i) rec(points[i])->index = static_cast<int>(i);
    for (const SplitPoint& split : splits) {
        for (const auto& [t, k] : split.corners) {
            // The new point has the coordinates of its source, so side midpoints and the open-side
            // index still fit.
            setCorner(t, k, split.point);
            m_splitSources.push_back(rec(split.source)->index);
            m_splitTriangles.push_back(rec(t)->index);
            m_splitCorners.push_back(k);
        }
    }
    for (Point* p : points) p->addedData = nullptr;
    for (Side* side : sides) side->addedData = nullptr;
    for (Tri* t : tris) t->addedData = nullptr;
    // Appending leaves the positions recorded above unchanged.
    for (const SplitPoint& split : splits) points.push_back(split.point);
    s->recalcBoundingBox();
    return true;
}

// Expects the lists as the last erase left them. Split points go first, as their records count in
// the shortened lists; then points, sides and triangles are rebuilt in that order, since sides
// look up points and triangles look up both.
bool NaTPMAddErasePartCommand::reinsert() {
    NaTPolyMesh* s = m_mesh->getSolid();
    auto& points = Access::points(*s);
    auto& sides = Access::sides(*s);
    auto& tris = Access::triangles(*s);
    auto& openSides = Access::openSides(*s);

    // ---- The split points give their corners back and go.
    if (m_splitVertices && !m_splitSources.empty()) {
        for (size_t j = 0; j < m_splitSources.size(); ++j)
            setCorner(tris[static_cast<size_t>(m_splitTriangles[j])], m_splitCorners[j],
                      points[static_cast<size_t>(m_splitSources[j])]);
        for (size_t i = static_cast<size_t>(m_keptPointCount); i < points.size(); ++i)
            delete points[i];
        points.resize(static_cast<size_t>(m_keptPointCount));
        m_splitSources.clear();
        m_splitTriangles.clear();
        m_splitCorners.clear();
    }

    // ---- Points, sides and triangles back at their old positions.
    auto rebuild = [](auto& list, const std::vector<int>& positions, auto make) {
        using Tag = std::remove_pointer_t<std::remove_reference_t<decltype(list[0])>>;
        // Merges new tags into the kept ones; the positions must ascend, as erase records them.
        // With a, c, d kept and positions 1 and 4, the result is a, new, c, d, new. make receives
        // the place in the record, here 0 and then 1, not the list position.
        std::vector<Tag*> out;
        out.reserve(list.size() + positions.size());
        size_t next = 0, existing = 0;
        const size_t total = list.size() + positions.size();
        for (size_t at = 0; at < total; ++at) {
            if (next < positions.size() && static_cast<size_t>(positions[next]) == at)
                out.push_back(make(next++));
            else
                out.push_back(list[existing++]);
        }
        list.swap(out);
    };
    rebuild(points, m_erasedPoints, [&](size_t j) { return new Point(m_erasedPointPositions[j]); });
    rebuild(sides, m_erasedSides, [&](size_t j) {
        auto* side = new Side;
        side->start = points[static_cast<size_t>(m_sideStarts[j])];
        side->end = points[static_cast<size_t>(m_sideEnds[j])];
        return side;
    });
    // Holds the new triangles in record order, so made[j] belongs to entry j of the corner and
    // side records.
    std::vector<Tri*> made;
    rebuild(tris, m_triangles, [&](size_t) {
        auto* t = new Tri(0);
        made.push_back(t);
        return t;
    });
    for (size_t j = 0; j < made.size(); ++j) {
        Tri* t = made[j];
        for (int k = 0; k < 3; ++k) {
            Side* side = sides[static_cast<size_t>(m_triangleSides[k][j])];
            Point* p = points[static_cast<size_t>(m_triangleCorners[k][j])];
            t->sides[k] = side;
            // If the side starts at this corner, t runs it forwards and becomes its first
            // triangle. If it runs the other way and already has a first triangle, t becomes the
            // second. With no first triangle yet, the side is turned so that t can be first.
            if (side->start == p) {
                side->firstTriangle = t;
            } else if (side->firstTriangle) {
                side->secondTriangle = t;
                // Shared again: the index holds open sides only.
                openSides.eraseTagAtPoint(side->midpoint(), side);
            } else {
                std::swap(side->start, side->end);
                side->firstTriangle = t;
            }
        }
    }
    for (size_t j = 0; j < m_erasedPoints.size(); ++j) {
        // -1 stands for a point that had no incident triangle.
        const int t = m_erasedPointTriangles[j];
        points[static_cast<size_t>(m_erasedPoints[j])]->incidentTriangle =
            t >= 0 ? tris[static_cast<size_t>(t)] : nullptr;
    }
    // The triangle positions outlive the other records, because the next erase builds its bits
    // from them.
    const std::vector<int> keep = m_triangles;
    clearEraseRecords();
    m_triangles = keep;
    s->recalcBoundingBox();
    return true;
}

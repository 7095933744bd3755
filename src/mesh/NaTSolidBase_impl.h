#pragma once
#include "mesh/NaTSolidBase.h"  // self-contained when opened alone
// Member definitions of NaTSolidBase<T>; included by NaTSolidBase.h only.

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "foundation/NaFinitePoint.h"
#include "mesh/NaTagListSupport.h"
#include "platform/NaLargePages.h"

class NaTSForCutting_TAddedDataForCut;
// Defined in NaTSForCutting_TAddedDataForCut.h; unlock reads the erase flag through it.
bool NaTSolidBase_isMarkedForErase(const NaTSolidBase_AddedData* record);

namespace NaTSolidBase_detail {

struct ForLock : NaTSolidBase_AddedData {
    bool duplicate = false;
};
// Per triangle: bit c, corner c has its fan's tag; the fan that last gave one of its corners a
// tag, -1 while none.
struct LockRecord : NaTSolidBase_AddedData {
    uint8_t done = 0;
    int32_t fan = -1;
};
// A tag's copy, for the length of one copy.
struct CopyRecord : NaTSolidBase_AddedData {
    void* copy = nullptr;
};
struct IndexRecord : NaTSolidBase_AddedData {
    explicit IndexRecord(int i) : index(i) {}
    int index;
};

inline int indexOf(const NaTSolidBase_AddedData* d) {
    return static_cast<const IndexRecord*>(d)->index;
}

// Gives every tag of the list a record of its position, the records held in one array. The
// caller resets the slots before the array goes.
template <typename Tag>
void number(std::vector<IndexRecord>& records, const std::vector<Tag*>& tags) {
    records.clear();
    records.reserve(tags.size());
    for (size_t i = 0; i < tags.size(); ++i) records.emplace_back(static_cast<int>(i));
    for (size_t i = 0; i < tags.size(); ++i) tags[i]->addedData = &records[i];
}

template <typename V, typename E>
bool eraseFromList(std::vector<V*>& list, E* e) {
    auto it = std::find(list.begin(), list.end(), e);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// The corner index of p in t: the corner whose tag is p, else the corner whose arriving side
// ends at p (a duplicate tag before lock); -1 when p is no corner of t.
template <typename T>
int cornerOf(const NaTSolidBase_TriangleTag_tag<T>* t, const NaTSolidBase_PointTag_tag<T>* p) {
    for (int k = 0; k < 3; ++k)
        if (t->getCorner(k) == p) return k;
    for (int k = 0; k < 3; ++k)
        if (t->sideEnd((k + 2) % 3) == p) return k;
    return -1;
}

}  // namespace NaTSolidBase_detail

template <typename T>
bool NaTSolidBase<T>::transform(const Na3DTMatrix& m) {
    for (PointTag* p : m_points) p->transform(m);
    return true;
}

template <typename T>
void NaTSolidBase<T>::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                     double& minY, double& minZ, const Na3DTMatrix& m) const {
    NaTagList_boxUnder(maxX, maxY, maxZ, minX, minY, minZ, m_points, m);
}

template <typename T>
void NaTSolidBase<T>::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                     double& minY, double& minZ) const {
    naReportBox(m_maxX, m_maxY, m_maxZ, m_minX, m_minY, m_minZ, maxX, maxY, maxZ, minX, minY,
                minZ);
}

template <typename T>
NaTSolidBase<T>& NaTSolidBase<T>::assign(const NaTSolidBase& other) {
    if (&other != this) {
        clear();
        appendCopy(other);
    }
    return *this;
}

template <typename T>
void NaTSolidBase<T>::appendCopy(const NaTSolidBase& other) {
    using NaTSolidBase_detail::CopyRecord;
    if (&other == this) return;
    // Each source tag's record holds its copy, so every link is copied with one look-up; the
    // records sit in three arrays, one allocation each, and each tag is made as its record is
    // filled.
    std::vector<CopyRecord> pointCopy(other.m_points.size());
    std::vector<CopyRecord> sideCopy(other.m_sides.size());
    std::vector<CopyRecord> triangleCopy(other.m_triangles.size());
    auto copyOf = [](const auto* tag) { return static_cast<CopyRecord*>(tag->addedData)->copy; };
    m_points.reserve(m_points.size() + other.m_points.size());
    m_sides.reserve(m_sides.size() + other.m_sides.size());
    m_triangles.reserve(m_triangles.size() + other.m_triangles.size());

    for (size_t i = 0; i < other.m_points.size(); ++i) {
        PointTag* p = other.m_points[i];
        PointTag* n = make<PointTag>(static_cast<const Na3DPoint&>(*p));
        pointCopy[i].copy = n;
        p->addedData = &pointCopy[i];
        m_points.push_back(n);
    }
    for (size_t i = 0; i < other.m_triangles.size(); ++i) {
        TriangleTag* t = other.m_triangles[i];
        TriangleTag* n = make<TriangleTag>(t->value);
        triangleCopy[i].copy = n;
        t->addedData = &triangleCopy[i];
        m_triangles.push_back(n);
    }
    for (size_t i = 0; i < other.m_sides.size(); ++i) {
        SideTag* s = other.m_sides[i];
        SideTag* n = make<SideTag>();
        n->start = static_cast<PointTag*>(copyOf(s->start));
        n->end = static_cast<PointTag*>(copyOf(s->end));
        n->firstTriangle =
            s->firstTriangle ? static_cast<TriangleTag*>(copyOf(s->firstTriangle)) : nullptr;
        n->secondTriangle =
            s->secondTriangle ? static_cast<TriangleTag*>(copyOf(s->secondTriangle)) : nullptr;
        sideCopy[i].copy = n;
        s->addedData = &sideCopy[i];
        m_sides.push_back(n);
    }
    for (size_t i = 0; i < other.m_triangles.size(); ++i) {
        const TriangleTag* t = other.m_triangles[i];
        TriangleTag* n = static_cast<TriangleTag*>(triangleCopy[i].copy);
        for (int k = 0; k < 3; ++k) n->sides[k] = static_cast<SideTag*>(copyOf(t->sides[k]));
    }
    for (size_t i = 0; i < other.m_points.size(); ++i) {
        const PointTag* p = other.m_points[i];
        static_cast<PointTag*>(pointCopy[i].copy)->incidentTriangle =
            p->incidentTriangle ? static_cast<TriangleTag*>(copyOf(p->incidentTriangle)) : nullptr;
    }
    recalcBoundingBox();
    for (PointTag* p : other.m_points) p->addedData = nullptr;
    for (SideTag* s : other.m_sides) s->addedData = nullptr;
    for (TriangleTag* t : other.m_triangles) t->addedData = nullptr;
}

template <typename T>
int NaTSolidBase<T>::addTriangles(const std::vector<Na3DTriangle>& triangles,
                                  const std::vector<T>& values) {
    if (m_locked) return 0;
    int added = 0;
    const size_t n = std::min(triangles.size(), values.size());
    for (size_t i = 0; i < n; ++i) added += addTriangle(triangles[i], values[i]) ? 1 : 0;
    return added;
}

template <typename T>
typename NaTSolidBase<T>::PointTag* NaTSolidBase<T>::newPoint(const Na3DPoint& p) {
    PointTag* tag = make<PointTag>(p);
    m_points.push_back(tag);
    return tag;
}

template <typename T>
typename NaTSolidBase<T>::SideTag* NaTSolidBase<T>::newSide(PointTag* start, PointTag* end) {
    SideTag* s = make<SideTag>();
    s->start = start;
    s->end = end;
    m_sides.push_back(s);
    return s;
}

template <typename T>
void NaTSolidBase<T>::widenBox(const Na3DPoint& p) {
    m_maxX = std::max(m_maxX, p.x);
    m_maxY = std::max(m_maxY, p.y);
    m_maxZ = std::max(m_maxZ, p.z);
    m_minX = std::min(m_minX, p.x);
    m_minY = std::min(m_minY, p.y);
    m_minZ = std::min(m_minZ, p.z);
}

template <typename T>
bool NaTSolidBase<T>::addTriangle(const Na3DTriangle& triangle, T value) {
    if (m_locked) return false;
    const Na3DPoint corner[3] = {triangle.getPoint0(), triangle.getPoint1(), triangle.getPoint2()};
    for (const Na3DPoint& c : corner)
        if (!naIsFinite(c)) return false;
    // The triangle is measured (NaSolidTriangleSpan) only where the rules could tell otherwise
    // than for a model of ordinary size: two corners as one point needs a pair closer than the
    // 1e-7 of point equality on every axis, or coordinates so large that rounding reaches it;
    // the join's tolerance is needed only for an open side whose ends are not those of the edge
    // to the last bit.
    const double m = std::max({naLargestCoordinate(corner[0]), naLargestCoordinate(corner[1]),
                               naLargestCoordinate(corner[2])});
    // The rounding at these coordinates: no edge's tolerance is below it.
    const double rounding = NaSolidJoinRule::rounding(m);
    bool measure = rounding > NaSolidJoinRule::kCoincideLargest;
    for (int k = 0; k < 3 && !measure; ++k)
        measure =
            naSameWithin(corner[k], corner[k == 2 ? 0 : k + 1], NaSolidJoinRule::kCoincideLargest);
    if (measure && NaSolidTriangleSpan(corner).degenerate()) return false;
    double tolerance[3] = {-1, -1, -1};  // each edge's, once measured
    // Whether the ends of edge i match a side's within the edge's tolerance (rare: ends that
    // are not those of the edge to the last bit).
    auto nearEnough = [&](int i, const Na3DPoint& start, const Na3DPoint& end)
        __attribute__((noinline, cold)) {
        if (tolerance[i] < 0) {
            const NaSolidTriangleSpan span(corner);
            for (int k = 0; k < 3; ++k) tolerance[k] = span.joinTolerance(k);
        }
        const int n = i == 2 ? 0 : i + 1;
        return NaSolidJoinRule::within(start, corner[n], tolerance[i]) &&
               NaSolidJoinRule::within(end, corner[i], tolerance[i]);
    };
    // No edge's tolerance exceeds this.
    const double most = std::max(NaSolidJoinRule::kJoinLargest, rounding);

    TriangleTag* t = make<TriangleTag>(value);
    m_triangles.push_back(t);
    for (const Na3DPoint& c : corner) widenBox(c);

    PointTag* tag[3] = {nullptr, nullptr, nullptr};
    bool matched[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        const int n = (i + 1) % 3;
        const Na3DPoint mid = (corner[i] + corner[n]) * 0.5;
        // Of the open sides whose midpoints are near, the first (in the index's order) that runs
        // the other way between the same ends (within the edge's tolerance) is joined. (Where
        // open sides lie closer together than the tolerance, the nearest one by midpoint need
        // not be the one that matches.) A matching side's midpoint lies within the tolerance of
        // the edge's, and of the two midpoints' rounding.
        const double reach = 2 * most;
        const double box[6] = {mid.x + reach, mid.y + reach, mid.z + reach,
                               mid.x - reach, mid.y - reach, mid.z - reach};
        const int entry =
            m_openSides.findFirstEntryInBoxWhere(box, [&](const Na3DPoint&, SideTag* c) {
                if (c->secondTriangle) return false;
                const Na3DPoint &start = *c->start, &end = *c->end;
                if (start.x == corner[n].x && start.y == corner[n].y && start.z == corner[n].z &&
                    end.x == corner[i].x && end.y == corner[i].y && end.z == corner[i].z)
                    return true;
                return NaSolidJoinRule::within(start, corner[n], most) &&
                       NaSolidJoinRule::within(end, corner[i], most) &&
                       nearEnough(i, start, end);
            });
        if (entry < 0) continue;
        joinSide(t, i, m_openSides.tagOf(entry), tag, matched);
        // The index holds each open side once (its entry is the one found).
        m_openSides.erase(entry);
    }
    completeTriangle(t, corner, tag, matched,
                     [this](int, SideTag* s) { m_openSides.insert(s->midpoint(), s); });
    return true;
}

template <typename T>
void NaTSolidBase<T>::joinSide(TriangleTag* t, int i, SideTag* s, PointTag* tag[3],
                               bool matched[3]) {
    s->secondTriangle = t;
    t->sides[i] = s;
    tag[(i + 1) % 3] = s->start;
    tag[i] = s->end;
    matched[i] = true;
}

template <typename T>
template <class Made>
void NaTSolidBase<T>::completeTriangle(TriangleTag* t, const Na3DPoint corner[3], PointTag* tag[3],
                                       const bool matched[3], Made&& made) {
    for (int j = 0; j < 3; ++j) {
        if (!matched[j] && !matched[(j + 2) % 3]) {
            tag[j] = newPoint(corner[j]);
            tag[j]->incidentTriangle = t;
        }
    }
    for (int k = 0; k < 3; ++k) {
        if (matched[k]) continue;
        SideTag* s = newSide(tag[k], tag[(k + 1) % 3]);
        s->firstTriangle = t;
        t->sides[k] = s;
        made(k, s);
    }
}

template <typename T>
bool NaTSolidBase<T>::eraseTriangles(int first, int last) {
    for (int i = last - 1; i >= first; --i) {
        if (i < 0 || i >= getTriangleCount()) continue;
        TriangleIterator it{m_triangles[i], this, -1};
        eraseTriangle(it);
    }
    return true;
}

template <typename T>
bool NaTSolidBase<T>::eraseSide(SideTag* side) {
    if (side->firstTriangle || side->secondTriangle) return false;
    NaTSolidBase_detail::eraseFromList(m_sides, side);
    m_openSides.eraseTagAtPoint(side->midpoint(), side);
    delete side;
    return true;
}

template <typename T>
bool NaTSolidBase<T>::eraseTriangle(TriangleIterator& it) {
    TriangleTag* t = it.tag;
    if (!t) return true;
    // Every point tag the triangle refers to, duplicates included.
    PointTag* refs[6];
    int refCount = 0;
    for (int k = 0; k < 3; ++k) {
        for (PointTag* p : {t->sides[k]->start, t->sides[k]->end}) {
            bool seen = false;
            for (int r = 0; r < refCount; ++r) seen |= refs[r] == p;
            if (!seen) refs[refCount++] = p;
        }
    }
    SideTag* sides[3] = {t->sides[0], t->sides[1], t->sides[2]};
    for (SideTag* s : sides) {
        if (s->firstTriangle == t) {
            if (s->secondTriangle) {
                // The side now runs in its remaining triangle's direction.
                s->firstTriangle = s->secondTriangle;
                std::swap(s->start, s->end);
            } else {
                s->firstTriangle = nullptr;
            }
        }
        s->secondTriangle = nullptr;
    }
    bool survives[3];
    for (int k = 0; k < 3; ++k) {
        survives[k] = sides[k]->firstTriangle != nullptr;
        if (survives[k])
            m_openSides.insert(sides[k]->midpoint(), sides[k]);
        else
            eraseSide(sides[k]);
    }
    // A point whose incident triangle was t moves to a triangle of a side that still refers to
    // it; a point no side refers to goes.
    for (int r = 0; r < refCount; ++r) {
        PointTag* p = refs[r];
        if (p->incidentTriangle != t) continue;
        TriangleTag* replacement = nullptr;
        for (int k = 0; k < 3; ++k) {
            if (survives[k] && (sides[k]->start == p || sides[k]->end == p))
                replacement = sides[k]->firstTriangle;
        }
        if (!replacement) {
            // Erasing can leave one tag on two fans that meet only at this vertex; the other
            // fan still needs the point. Rare, and erasing is linear anyway.
            for (SideTag* s : m_sides) {
                if (s->start == p || s->end == p) {
                    replacement = s->firstTriangle;
                    break;
                }
            }
        }
        if (replacement) {
            p->incidentTriangle = replacement;
        } else {
            NaTSolidBase_detail::eraseFromList(m_points, p);
            delete p;
        }
    }
    NaTSolidBase_detail::eraseFromList(m_triangles, t);
    delete t;
    it.tag = nullptr;
    recalcBoundingBox();
    return true;
}

template <typename T>
void NaTSolidBase<T>::deleteTags() {
    if constexpr (NaTSolidBase_TagAllocation<T>::pooled) {
        // Tags of this solid's pool go with the pool; only a tag made elsewhere (plain new)
        // and handed to this solid is deleted on its own.
        for (TriangleTag* t : m_triangles)
            if (!m_pool.owns(t)) delete t;
        for (PointTag* p : m_points)
            if (!m_pool.owns(p)) delete p;
        for (SideTag* s : m_sides)
            if (!m_pool.owns(s)) delete s;
        m_pool.release();
    } else {
        for (TriangleTag* t : m_triangles) delete t;
        for (PointTag* p : m_points) delete p;
        for (SideTag* s : m_sides) delete s;
    }
    m_triangles.clear();
    m_points.clear();
    m_sides.clear();
    m_openSides.clear();
}

template <typename T>
void NaTSolidBase<T>::clear() {
    m_locked = false;
    deleteTags();
    recalcBoundingBox();
}

template <typename T>
void NaTSolidBase<T>::lock() {
    using NaTSolidBase_detail::ForLock;
    using NaTSolidBase_detail::LockRecord;
    m_locked = true;
    m_openSides.clear();
    if (m_triangles.empty()) return;
    // Every corner of every triangle is given the tag of its fan. The fans are walked across
    // sides (never by comparing tags), first the fan of each point's incident triangle in
    // point-list order, which keeps that point's tag, then any fan left over (one whose tags
    // were all taken by other fans). A tag already given to a fan is never given to another:
    // such a fan (it meets the first only at the vertex) gets a copy of it, so no tag is left
    // referred to by a fan whose tag was dropped.
    //
    // A fan is a chain of (triangle, corner) pairs, each the next across the side leaving the
    // corner; it closes when it comes back to the pair it started from. Sides joined between
    // ends that are not one vertex (points closer than the join's tolerance) can twist a fan so
    // that it comes to a triangle it already holds at another corner, which would then have one
    // tag at two corners. The side the walk was about to cross there is split into one open
    // side for each of its two triangles. A split also parts the fan at the side's other end,
    // which may have been walked already: after any split the fans are walked again from the
    // start (the split solid has no twisted fan left), and the copies the first walk made go.
    std::vector<ForLock> used(m_points.size());  // duplicate = "taken by a fan"
    for (size_t i = 0; i < m_points.size(); ++i) m_points[i]->addedData = &used[i];
    // Per triangle, which corners have their fan's tag and the fan that last gave one.
    std::vector<LockRecord> doneRecords(m_triangles.size());
    for (size_t i = 0; i < m_triangles.size(); ++i) m_triangles[i]->addedData = &doneRecords[i];
    auto record = [](const TriangleTag* t) -> LockRecord& {
        return *static_cast<LockRecord*>(t->addedData);
    };
    auto isDone = [&](const TriangleTag* t, int c) { return (record(t).done >> c) & 1; };
    // A copy (no record) is always some fan's own.
    auto taken = [](PointTag* p) {
        return !p->addedData || static_cast<ForLock*>(p->addedData)->duplicate;
    };
    std::vector<PointTag*> copies, dropped;
    bool split = false;
    // The side a fan would cross into a triangle it holds: its second triangle gets a side of
    // its own, running its way between the same tags; both are open.
    auto splitSide = [&](SideTag * s) __attribute__((noinline, cold)) {
        TriangleTag* second = s->secondTriangle;
        SideTag* own = newSide(s->end, s->start);
        own->firstTriangle = second;
        second->sides[second->sideIndexOf(s)] = own;
        s->secondTriangle = nullptr;
        split = true;
    };
    // Gives the fan of corner c0 of t0 the tag p; `fan` numbers the walk.
    auto walk = [&](TriangleTag* t0, int c0, PointTag* p, int32_t fan) {
        auto assign = [&](TriangleTag* t, int c) {
            LockRecord& r = record(t);
            r.done = static_cast<uint8_t>(r.done | 1 << c);
            r.fan = fan;
            SideTag* leaving = t->sides[c];
            SideTag* arriving = t->sides[(c + 2) % 3];
            (leaving->firstTriangle == t ? leaving->start : leaving->end) = p;
            (arriving->firstTriangle == t ? arriving->end : arriving->start) = p;
        };
        // A triangle this fan gave a tag already, at another corner: the walk must not go on
        // there. (A corner another fan has is never reached: a fan is the chain of its
        // corners, and each corner has one next and one before.)
        auto barred = [&](const TriangleTag* t) { return record(t).fan == fan; };
        assign(t0, c0);
        TriangleTag* t = t0;
        int c = c0;
        bool open = false;
        for (;;) {
            SideTag* leaving = t->sides[c];
            TriangleTag* next = leaving->otherTriangle(t);
            if (!next) {
                open = true;
                break;
            }
            const int at = (next->sideIndexOf(leaving) + 1) % 3;
            if (next == t0 && at == c0) break;
            if (barred(next)) [[unlikely]] {
                splitSide(leaving);
                open = true;
                break;
            }
            assign(next, at);
            t = next;
            c = at;
        }
        if (!open) return;
        t = t0;
        c = c0;
        for (;;) {
            SideTag* arriving = t->sides[(c + 2) % 3];
            TriangleTag* next = arriving->otherTriangle(t);
            if (!next) break;
            const int at = next->sideIndexOf(arriving);
            if (barred(next)) [[unlikely]] {
                splitSide(arriving);
                break;
            }
            assign(next, at);
            t = next;
            c = at;
        }
    };
    for (;;) {
        int32_t fan = 0;
        for (PointTag* p : m_points) {
            TriangleTag* s0 = p->incidentTriangle;
            if (!s0) continue;
            const int c0 = NaTSolidBase_detail::cornerOf(s0, p);
            if (c0 < 0 || isDone(s0, c0)) continue;
            static_cast<ForLock*>(p->addedData)->duplicate = true;
            walk(s0, c0, p, fan++);
        }
        for (TriangleTag* t : m_triangles) {
            for (int c = 0; c < 3; ++c) {
                if (isDone(t, c)) continue;
                PointTag* p = t->getCorner(c);
                if (taken(p)) {
                    p = make<PointTag>(static_cast<const Na3DPoint&>(*p));
                    copies.push_back(p);
                } else {
                    static_cast<ForLock*>(p->addedData)->duplicate = true;
                }
                p->incidentTriangle = t;
                walk(t, c, p, fan++);
            }
        }
        if (!split) break;
        // Once more on the split solid; every corner gets its tag anew.
        split = false;
        dropped.insert(dropped.end(), copies.begin(), copies.end());
        copies.clear();
        for (ForLock& u : used) u.duplicate = false;
        for (LockRecord& r : doneRecords) {
            r.done = 0;
            r.fan = -1;
        }
    }
    for (PointTag* p : dropped) delete p;
    for (TriangleTag* t : m_triangles) t->addedData = nullptr;
    // Tags no fan kept are gone; the others keep their order, the copies follow.
    std::vector<PointTag*> kept;
    kept.reserve(m_points.size() + copies.size());
    for (PointTag* p : m_points) {
        const bool keep = taken(p);
        p->addedData = nullptr;
        if (keep)
            kept.push_back(p);
        else
            delete p;
    }
    for (PointTag* p : copies) kept.push_back(p);
    m_points.swap(kept);
}

template <typename T>
void NaTSolidBase<T>::unlock() {
    m_locked = false;
    // Every open side that stays is indexed below; entries from an unlocked history would
    // otherwise stand twice.
    m_openSides.clear();
    auto marked = [](const TriangleTag* t) { return NaTSolidBase_isMarkedForErase(t->addedData); };
    std::vector<char> pointGoes(m_points.size(), 0);
    std::vector<TriangleIterator> fan;
    for (size_t i = 0; i < m_points.size(); ++i) {
        PointTag* p = m_points[i];
        // A kept incident triangle keeps the point and stays its incident triangle; only the
        // fans of the others are walked.
        if (p->incidentTriangle && !marked(p->incidentTriangle)) continue;
        fan.clear();
        if (p->incidentTriangle) getTrianglesAroundPoint(fan, {p, this, -1});
        TriangleTag* lastKept = nullptr;
        for (const TriangleIterator& f : fan)
            if (!marked(f.tag)) lastKept = f.tag;
        if (!lastKept)
            pointGoes[i] = 1;
        else if (marked(p->incidentTriangle))
            p->incidentTriangle = lastKept;
    }
    std::vector<char> sideGoes(m_sides.size(), 0);
    for (size_t i = 0; i < m_sides.size(); ++i) {
        SideTag* s = m_sides[i];
        const bool a = marked(s->firstTriangle);
        if (!s->secondTriangle) {
            sideGoes[i] = a;
            continue;
        }
        const bool b = marked(s->secondTriangle);
        if (a && b) {
            sideGoes[i] = 1;
        } else if (a) {
            s->firstTriangle = s->secondTriangle;
            s->secondTriangle = nullptr;
            std::swap(s->start, s->end);
        } else if (b) {
            s->secondTriangle = nullptr;
        }
    }
    std::vector<TriangleTag*> keptTriangles;
    keptTriangles.reserve(m_triangles.size());
    for (TriangleTag* t : m_triangles) {
        const bool m = marked(t);
        delete t->addedData;
        t->addedData = nullptr;
        if (m)
            delete t;
        else
            keptTriangles.push_back(t);
    }
    m_triangles.swap(keptTriangles);
    std::vector<PointTag*> keptPoints;
    keptPoints.reserve(m_points.size());
    for (size_t i = 0; i < m_points.size(); ++i) {
        if (pointGoes[i])
            delete m_points[i];
        else
            keptPoints.push_back(m_points[i]);
    }
    m_points.swap(keptPoints);
    std::vector<SideTag*> keptSides;
    keptSides.reserve(m_sides.size());
    for (size_t i = 0; i < m_sides.size(); ++i) {
        if (sideGoes[i]) {
            delete m_sides[i];
        } else {
            keptSides.push_back(m_sides[i]);
            if (!m_sides[i]->secondTriangle) m_openSides.insert(m_sides[i]->midpoint(), m_sides[i]);
        }
    }
    m_sides.swap(keptSides);
}

template <typename T>
bool NaTSolidBase<T>::setIndexedTriangles(std::vector<bool>& accepted,
                                          const std::vector<Na3DPoint>& points,
                                          const std::vector<int>& i0, const std::vector<int>& i1,
                                          const std::vector<int>& i2,
                                          const std::vector<T>& values) {
    if (i0.empty() || i1.size() != i0.size() || i2.size() != i0.size() ||
        values.size() != i0.size())
        return false;
    clear();
    const int n = static_cast<int>(points.size());
    // A repeated index would make a zero-length side or hang the triangle on an unrelated side,
    // and a coordinate that is not a number makes every later operation meaningless; such
    // triplets come only from damaged data.
    std::vector<char> finite(points.size());
    for (size_t p = 0; p < points.size(); ++p) finite[p] = naIsFinite(points[p]);
    auto usable = [&](const int* idx) {
        return idx[0] >= 0 && idx[0] < n && idx[1] >= 0 && idx[1] < n && idx[2] >= 0 &&
               idx[2] < n && idx[0] != idx[1] && idx[0] != idx[2] && idx[1] != idx[2] &&
               finite[static_cast<size_t>(idx[0])] && finite[static_cast<size_t>(idx[1])] &&
               finite[static_cast<size_t>(idx[2])];
    };
    // Two points are joined by at most one side (an edge finding a side between its ends uses it
    // or rejects its triangle), so the sides are found by their pair of point indices: each side
    // is listed once, under the lower index, in one array cut into one run per point and sized
    // by a first count of the edges.
    // A link is 8 bytes: the higher index, and the side's number in the side list with what the
    // join test asks of it (whether the side starts at the lower index, and whether it has its
    // two triangles already), so that joining reads no tag. The array holds one entry per edge
    // of every triangle, far more than the sides: only the first linkCount entries of a run are
    // ever read, each after it is written, so it is left unfilled.
    struct Link {
        int other;
        uint32_t side;  // side number << 2 | kShared | kFromLower
    };
    constexpr uint32_t kFromLower = 1, kShared = 2;
    // The side numbers must fit in the link; a solid that large could not be held anyway.
    if (i0.size() > (size_t{1} << 29)) throw std::length_error("too many triangles");
    // Every array below is written once through; large ones are taken in large pages.
    auto advise = [](const auto* data, size_t count) {
        naAdviseLargePages(data, count * sizeof(*data));
    };
    std::vector<int> first(points.size() + 1, 0);
    for (size_t i = 0; i < i0.size(); ++i) {
        const int idx[3] = {i0[i], i1[i], i2[i]};
        if (!usable(idx)) continue;
        for (int j = 0; j < 3; ++j)
            ++first[static_cast<size_t>(std::min(idx[j], idx[(j + 1) % 3])) + 1];
    }
    for (size_t p = 0; p < points.size(); ++p) first[p + 1] += first[p];
    const size_t edges = static_cast<size_t>(first[points.size()]);
    std::unique_ptr<Link[]> links(new Link[edges]);
    advise(links.get(), edges);
    std::vector<int> linkCount(points.size(), 0);
    // A point has six or so links, read faster one after the other than through any table. The
    // centre of a fan of thousands (a finely segmented cap, numbered before its ring) would
    // have every one of its spokes read its whole run so far, which grows as the square of the
    // fan: the links of a run longer than kScanned are also found by their pair of indices.
    constexpr int kScanned = 32;
    std::unordered_map<uint64_t, Link*> longRuns;
    auto pairKey = [](size_t lo, int hi) { return uint64_t(lo) << 32 | uint32_t(hi); };
    auto sideBetween = [&](int a, int b) -> Link* {
        const size_t lo = static_cast<size_t>(std::min(a, b));
        const int hi = std::max(a, b);
        if (linkCount[lo] > kScanned) {
            const auto it = longRuns.find(pairKey(lo, hi));
            return it == longRuns.end() ? nullptr : it->second;
        }
        Link* run = links.get() + first[lo];
        for (int k = 0; k < linkCount[lo]; ++k)
            if (run[k].other == hi) return &run[k];
        return nullptr;
    };
    auto addLink = [&](size_t lo, Link link) {
        Link* run = links.get() + first[lo];
        run[linkCount[lo]++] = link;
        if (linkCount[lo] == kScanned + 1) {
            for (int k = 0; k < linkCount[lo]; ++k)
                longRuns.emplace(pairKey(lo, run[k].other), &run[k]);
        } else if (linkCount[lo] > kScanned + 1) {
            longRuns.emplace(pairKey(lo, link.other), &run[linkCount[lo] - 1]);
        }
    };
    // Points that have their incident triangle; kept here to spare reading the tags.
    std::vector<char> incident(points.size(), 0);

    m_points.reserve(points.size());
    advise(m_points.data(), points.size());
    for (size_t i = 0; i < points.size(); ++i) newPoint(points[i]);
    m_triangles.reserve(i0.size());
    advise(m_triangles.data(), i0.size());
    // At most one side per edge (about half as many on a closed surface): room for all of them
    // spares a copy of the list at any border, and pages of it never written cost nothing.
    m_sides.reserve(edges);
    advise(m_sides.data(), edges);
    accepted.clear();
    accepted.reserve(i0.size());
    for (size_t i = 0; i < i0.size(); ++i) {
        const int idx[3] = {i0[i], i1[i], i2[i]};
        if (!usable(idx)) {
            accepted.push_back(false);
            continue;
        }
        Link* found[3] = {nullptr, nullptr, nullptr};
        bool ok = true;
        for (int j = 0; j < 3 && ok; ++j) {
            found[j] = sideBetween(idx[j], idx[(j + 1) % 3]);
            // A side already shared, or one that runs the same way as this edge.
            if (found[j] && ((found[j]->side & kShared) ||
                             ((found[j]->side & kFromLower) != 0) == (idx[j] < idx[(j + 1) % 3])))
                ok = false;
        }
        if (!ok) {
            accepted.push_back(false);
            continue;
        }
        accepted.push_back(true);
        PointTag* P[3] = {m_points[static_cast<size_t>(idx[0])],
                          m_points[static_cast<size_t>(idx[1])],
                          m_points[static_cast<size_t>(idx[2])]};
        TriangleTag* t = make<TriangleTag>(values[i]);
        for (int k = 0; k < 3; ++k) {
            SideTag* edge;
            if (found[k]) {
                // A side found is one earlier triangle's, running the other way.
                edge = m_sides[found[k]->side >> 2];
                edge->secondTriangle = t;
                found[k]->side |= kShared;
            } else {
                const int a = idx[k], b = idx[(k + 1) % 3];
                const size_t lo = static_cast<size_t>(std::min(a, b));
                addLink(lo, {std::max(a, b), static_cast<uint32_t>(m_sides.size()) << 2 |
                                                 (a < b ? kFromLower : 0)});
                edge = newSide(P[k], P[(k + 1) % 3]);
                edge->firstTriangle = t;
            }
            if (!incident[static_cast<size_t>(idx[k])]) {
                incident[static_cast<size_t>(idx[k])] = 1;
                P[k]->incidentTriangle = t;
            }
            t->sides[k] = edge;
        }
        m_triangles.push_back(t);
    }
    // Unused points go; in the common case there are none and the list stays as it is.
    if (std::find(incident.begin(), incident.end(), 0) != incident.end()) {
        size_t k = 0;
        for (size_t i = 0; i < m_points.size(); ++i) {
            if (incident[i])
                m_points[k++] = m_points[i];
            else
                delete m_points[i];
        }
        m_points.resize(k);
    }
    recalcBoundingBox();
    m_locked = true;
    return true;
}

template <typename T>
bool NaTSolidBase<T>::setIndexedTriangles(std::vector<bool>& accepted,
                                          const std::vector<Na3DPoint>& points,
                                          const std::vector<int>& i0, const std::vector<int>& i1,
                                          const std::vector<int>& i2) {
    return setIndexedTriangles(accepted, points, i0, i1, i2, std::vector<T>(i0.size(), T()));
}

template <typename T>
void NaTSolidBase<T>::GetTriangleIndices(std::vector<int>& i0, std::vector<int>& i1,
                                         std::vector<int>& i2) const {
    using NaTSolidBase_detail::IndexRecord;
    std::vector<IndexRecord> records;
    NaTSolidBase_detail::number(records, m_points);
    i0.clear();
    i1.clear();
    i2.clear();
    for (const TriangleTag* t : m_triangles) {
        i0.push_back(NaTSolidBase_detail::indexOf(t->getCorner(0)->addedData));
        i1.push_back(NaTSolidBase_detail::indexOf(t->getCorner(1)->addedData));
        i2.push_back(NaTSolidBase_detail::indexOf(t->getCorner(2)->addedData));
    }
    for (PointTag* p : m_points) p->addedData = nullptr;
}

template <typename T>
void NaTSolidBase<T>::getTriangleVertices(PointTag*& p0, PointTag*& p1, PointTag*& p2,
                                          int i) const {
    const TriangleTag* t = m_triangles[i];
    p0 = t->getCorner(0);
    p1 = t->sideEnd(0);
    p2 = t->getCorner(2);
}

template <typename T>
void NaTSolidBase<T>::getSide(Na3DSegment& out, int i) const {
    out = Na3DSegment(*m_sides[i]->start, *m_sides[i]->end);
}

template <typename T>
typename NaTSolidBase<T>::PointTag* NaTSolidBase<T>::getPoint(int i) const {
    return i >= 0 && i < getPointCount() ? m_points[i] : nullptr;
}

template <typename T>
bool NaTSolidBase<T>::isSideOpen(int i) const {
    return i >= 0 && i < getSideCount() && !m_sides[i]->secondTriangle;
}

template <typename T>
void NaTSolidBase<T>::getOwnedSideMask(int& mask, int i) const {
    const TriangleTag* t = m_triangles[i];
    mask = 0;
    for (int k = 0; k < 3; ++k)
        if (t->sides[k]->firstTriangle == t) mask |= 1 << k;
}

template <typename T>
void NaTSolidBase<T>::getSideOpposites(Na3DSegment& side, PointTag*& opposite1,
                                       PointTag*& opposite2, int i) const {
    const SideTag* s = m_sides[i];
    side = Na3DSegment(*s->start, *s->end);
    auto opposite = [s](const TriangleTag* t) -> PointTag* {
        if (!t) return nullptr;
        return t->getCorner((t->sideIndexOf(s) + 2) % 3);
    };
    opposite1 = opposite(s->firstTriangle);
    opposite2 = opposite(s->secondTriangle);
}

template <typename T>
bool NaTSolidBase<T>::isClosed() const {
    if (m_sides.empty()) return false;
    for (const SideTag* s : m_sides)
        if (!s->secondTriangle) return false;
    return true;
}

template <typename T>
void NaTSolidBase<T>::recalcBoundingBox() {
    m_changeStamp = nextChangeStamp();
    m_maxX = m_maxY = m_maxZ = -NaEmptyBoxBound;
    m_minX = m_minY = m_minZ = NaEmptyBoxBound;
    for (const PointTag* p : m_points) widenBox(*p);
}

template <typename T>
void NaTSolidBase<T>::deletePointAddedData() {
    for (PointTag* p : m_points) delete p->addedData;
}

template <typename T>
template <class Visit>
void NaTSolidBase<T>::visitTrianglesAroundPoint(const PointTag* p, Visit&& visit) const {
    TriangleTag* s0 = p->incidentTriangle;
    if (!s0) return;
    const int c0 = NaTSolidBase_detail::cornerOf(s0, p);
    if (!visit(s0) || c0 < 0) return;
    // The fan ends where it comes back to the corner it started from or at an open side. The
    // walks trust the links between sides and triangles (which the solid alone makes, and
    // checkConsistency checks), never the tags; the step limit ends a walk that a fan twisted
    // by a join between distinct points (before lock) would keep going.
    const size_t limit = m_triangles.size();
    TriangleTag* t = s0;
    int c = c0;
    for (size_t step = 0; step < limit; ++step) {
        SideTag* leaving = t->sides[c];
        TriangleTag* next = leaving->otherTriangle(t);
        if (!next) break;
        c = (next->sideIndexOf(leaving) + 1) % 3;
        if (next == s0 && c == c0) return;
        if (!visit(next)) return;
        t = next;
    }
    t = s0;
    c = c0;
    for (size_t step = 0; step < limit; ++step) {
        SideTag* arriving = t->sides[(c + 2) % 3];
        TriangleTag* next = arriving->otherTriangle(t);
        if (!next) break;
        const int k = next->sideIndexOf(arriving);
        if (next == s0 && k == c0) break;
        c = k;
        if (!visit(next)) return;
        t = next;
    }
}

template <typename T>
bool NaTSolidBase<T>::getTrianglesAroundPoint(std::vector<TriangleIterator>& out,
                                              const PointIterator& pit) const {
    visitTrianglesAroundPoint(pit.tag, [&](TriangleTag* t) {
        out.push_back({t, this, -1});
        return true;
    });
    return true;
}

template <typename T>
bool NaTSolidBase<T>::getSidesAroundPoint(std::vector<SideIterator>& out,
                                          const PointIterator& pit) const {
    PointTag* p = pit.tag;
    TriangleTag* s0 = p->incidentTriangle;
    if (!s0) return true;
    const int c0 = NaTSolidBase_detail::cornerOf(s0, p);
    if (c0 < 0) return true;
    const size_t limit = m_triangles.size();
    TriangleTag* t = s0;
    int c = c0;
    bool open = false;
    for (size_t step = 0; step < limit; ++step) {
        SideTag* leaving = t->sides[c];
        out.push_back({leaving, this, -1});
        TriangleTag* next = leaving->otherTriangle(t);
        if (!next) {
            open = true;
            break;
        }
        c = (next->sideIndexOf(leaving) + 1) % 3;
        if (next == s0 && c == c0) break;
        t = next;
    }
    if (!open) return true;
    t = s0;
    c = c0;
    for (size_t step = 0; step < limit; ++step) {
        SideTag* arriving = t->sides[(c + 2) % 3];
        out.push_back({arriving, this, -1});
        TriangleTag* next = arriving->otherTriangle(t);
        if (!next) break;
        const int k = next->sideIndexOf(arriving);
        if (next == s0 && k == c0) break;
        c = k;
        t = next;
    }
    return true;
}

template <typename T>
std::string NaTSolidBase<T>::checkConsistency(bool requireClosed, bool oneFanEach) const {
    std::unordered_set<const PointTag*> points(m_points.begin(), m_points.end());
    std::unordered_set<const SideTag*> sides(m_sides.begin(), m_sides.end());
    std::unordered_set<const TriangleTag*> triangles(m_triangles.begin(), m_triangles.end());
    if (points.size() != m_points.size()) return "a point is listed twice";
    if (sides.size() != m_sides.size()) return "a side is listed twice";
    if (triangles.size() != m_triangles.size()) return "a triangle is listed twice";
    for (size_t i = 0; i < m_triangles.size(); ++i) {
        const TriangleTag* t = m_triangles[i];
        const std::string where = "triangle " + std::to_string(i) + ": ";
        for (int k = 0; k < 3; ++k) {
            const SideTag* s = t->sides[k];
            if (!s || !sides.count(s))
                return where + "side " + std::to_string(k) + " not in the solid";
            if (s->firstTriangle != t && s->secondTriangle != t)
                return where + "side " + std::to_string(k) + " does not know the triangle";
            for (int j = 0; j < 3; ++j)
                if (j != k && t->sides[j] == s) return where + "one side used twice";
        }
        const Na3DPoint c[3] = {*t->getCorner(0), *t->getCorner(1), *t->getCorner(2)};
        const NaSolidTriangleSpan span(c);
        // After lock one tag stands for each fan; before, duplicates sit at one position, each
        // within the join's tolerance of where the triangle was given its corner.
        for (int k = 0; k < 3; ++k) {
            // Side k ends where side k + 1 starts, as the triangle runs them.
            const PointTag* a = t->sideEnd(k);
            const PointTag* b = t->getCorner((k + 1) % 3);
            const double apart =
                2 * std::max(span.joinTolerance(k), span.joinTolerance((k + 1) % 3));
            if (a != b && (m_locked || !NaSolidJoinRule::within(*a, *b, apart)))
                return where + "sides " + std::to_string(k) + " and " +
                       std::to_string((k + 1) % 3) + " do not meet";
        }
        if (t->getCorner(0) == t->getCorner(1) || t->getCorner(1) == t->getCorner(2) ||
            t->getCorner(0) == t->getCorner(2))
            return where + "two corners are one point";
    }
    for (size_t i = 0; i < m_sides.size(); ++i) {
        const SideTag* s = m_sides[i];
        const std::string where = "side " + std::to_string(i) + ": ";
        if (!s->firstTriangle) return where + "no triangle";
        if (!triangles.count(s->firstTriangle)) return where + "first triangle not in the solid";
        if (s->secondTriangle && !triangles.count(s->secondTriangle))
            return where + "second triangle not in the solid";
        if (s->secondTriangle == s->firstTriangle) return where + "one triangle on both sides";
        if (!points.count(s->start) || !points.count(s->end))
            return where + "end point not in the solid";
        if (s->firstTriangle->sideIndexOf(s) < 0 ||
            (s->secondTriangle && s->secondTriangle->sideIndexOf(s) < 0))
            return where + "a triangle does not refer to it";
        if (requireClosed && !s->secondTriangle) return where + "open";
    }
    for (size_t i = 0; i < m_points.size(); ++i) {
        const PointTag* p = m_points[i];
        const std::string where = "point " + std::to_string(i) + ": ";
        if (!p->incidentTriangle || !triangles.count(p->incidentTriangle))
            return where + "incident triangle not in the solid";
        if (NaTSolidBase_detail::cornerOf(p->incidentTriangle, p) < 0)
            return where + "not a corner of its incident triangle";
        if (p->x > m_maxX || p->y > m_maxY || p->z > m_maxZ || p->x < m_minX || p->y < m_minY ||
            p->z < m_minZ)
            return where + "outside the cached box";
    }
    if (m_locked) {
        // The walk around each point from its incident triangle meets triangles that have the
        // point as a corner, each once; straight after lock it meets all of them.
        std::unordered_map<const PointTag*, size_t> corners;
        if (oneFanEach)
            for (const TriangleTag* t : m_triangles)
                for (int k = 0; k < 3; ++k) ++corners[t->getCorner(k)];
        for (size_t i = 0; i < m_points.size(); ++i) {
            const PointTag* p = m_points[i];
            size_t fan = 0;
            bool strange = false;
            std::unordered_set<const TriangleTag*> seen;
            visitTrianglesAroundPoint(p, [&](const TriangleTag* t) {
                ++fan;
                if (!seen.insert(t).second || NaTSolidBase_detail::cornerOf(t, p) < 0)
                    strange = true;
                return !strange;
            });
            const std::string where = "point " + std::to_string(i) + ": ";
            if (strange) return where + "its fan meets a triangle twice or one without it";
            if (oneFanEach && fan != corners[p])
                return where + "its fan has " + std::to_string(fan) + " of the " +
                       std::to_string(corners[p]) + " triangles that name it";
        }
    }
    std::string indexError;
    std::unordered_set<const SideTag*> indexed;
    m_openSides.forEach([&](const Na3DPoint& mid, const SideTag* s) {
        if (!indexError.empty()) return;
        if (!indexed.insert(s).second)
            indexError = "open-side index holds a side twice";
        else if (!sides.count(s))
            indexError = "open-side index holds a side not in the solid";
        else if (s->secondTriangle)
            indexError = "open-side index holds a shared side";
        else if (!(mid == s->midpoint()))
            indexError = "open-side index entry away from its side";
    });
    return indexError;
}

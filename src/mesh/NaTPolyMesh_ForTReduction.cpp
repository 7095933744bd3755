#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "foundation/NaLinePlane.h"
#include "foundation/NaTolerance.h"
#include "mesh/NaTSolidBase_ForTReduction.h"

namespace {

using Solid = NaTSolidBase_ForTReduction;
using Point = Solid::PointTag;
using Side = Solid::SideTag;
using Tri = Solid::TriangleTag;

constexpr double kFlat = 0.999999;
// The sizes of model the absolute judgements below suit (polygonReduction).
constexpr double kVertexRemovalSmallest = 1;
constexpr double kVertexRemovalLargest = 1024;
constexpr double kNoBound = std::numeric_limits<double>::infinity();

// The removal queue: shortest side first, then the smaller area sum at the vertex to remove,
// then by order: with bordersOnly the side's own number, which stays when the side is looked at
// again, so that equal candidates come in one order however often their keys were made anew
// (only the sides a collapse can change are looked at again); else the order in which the
// entries were made (every side around the new point and its neighbours is looked at again).
struct QueueKey {
    float cost;
    float area;
    uint32_t order;
};
struct QueueKeyLess {
    bool operator()(const QueueKey& a, const QueueKey& b) const {
        const float diff = std::fabs(a.cost - b.cost);
        if (diff >= 1e-9f) return a.cost < b.cost;
        if (a.area != b.area) return a.area < b.area;
        return a.order < b.order;
    }
};
struct QueueEntry {
    int end;  // 0: remove the side's start, 1: its end
    Side* side;
};
using Queue = std::multimap<QueueKey, QueueEntry, QueueKeyLess>;

// A straight stretch of the open border: a line (origin, unit direction) and the unit normal of
// the plane its fans lie in, at right angles to the direction.
struct VertexRemovalLine {
    Na3DPoint origin, dir, normal;
};

// What is known of the fan of a point on a straight stretch, so that a long fan need not be
// walked for every collapse beside it. The fan's "inner" triangles are those at neither of its
// two open sides; they keep their corners other than the point while the point slides along
// the stretch (those corners are off the border or, if not, the bounds are dropped when they
// move). For every position of the point on the stretch's line from lo to hi, and no farther
// off the line than the line slack, each inner triangle's normal reaches at least the normal
// floor along the stretch's plane normal and leans from it by less than kLean: two such
// positions give normals less than 2 * kLean apart, far inside the 0.999999 the collapse rules
// allow, so no inner triangle folds or flattens. The bounds are of the positions of the point,
// not of the point itself, and hold on for the fan of a point that takes the fan over. dmin is
// the least distance from the line of a corner off the border of any triangle that was in the
// fan, reach the greatest distance of one from the line's origin.
struct VertexRemovalFanBounds {
    enum State : unsigned char { kStale, kValid, kFailed };
    int line = -1;  // index of the stretch; -1 none
    State state = kStale;
    double lo = -kNoBound, hi = kNoBound;
    double dmin = kNoBound, reach = 0;
};
constexpr double kLean = 1e-5;

class NaTPolyMesh_ForTReduction_polygonReduction_VertAddedData
    : public NaTSolidBase_ForTReduction_AddedData {
public:
    NaTPolyMesh_ForTReduction_polygonReduction_VertAddedData* prev = nullptr;
    NaTPolyMesh_ForTReduction_polygonReduction_VertAddedData* next = nullptr;
    Point* tag = nullptr;
    double areaSum = 0;      // kept up to date collapse by collapse
    uint32_t id = 0;         // the point's own number (a point that stays in a collapse keeps it)
    int fan = 0;             // triangles around the point
    int borderCorners = 0;   // corners on the border of those triangles, summed (border points)
    int doubled = 0;         // neighbours joined to the point by more than one side
    Side* in = nullptr;      // the open side ending at the point (openKnown)
    Side* out = nullptr;     // the open side starting at it (openKnown)
    bool interior = true;    // no open side ends at the point (a collapse never opens one)
    bool openKnown = false;  // in and out are its only open sides
    bool marked = false;
    VertexRemovalFanBounds bounds;
};
class NaTPolyMesh_ForTReduction_polygonReduction_TriAddedData
    : public NaTSolidBase_ForTReduction_AddedData {
public:
    NaTPolyMesh_ForTReduction_polygonReduction_TriAddedData* prev = nullptr;
    NaTPolyMesh_ForTReduction_polygonReduction_TriAddedData* next = nullptr;
    Tri* tag = nullptr;
};
class NaTPolyMesh_ForTReduction_polygonReduction_SideAddedData
    : public NaTSolidBase_ForTReduction_AddedData {
public:
    NaTPolyMesh_ForTReduction_polygonReduction_SideAddedData* prev = nullptr;
    NaTPolyMesh_ForTReduction_polygonReduction_SideAddedData* next = nullptr;
    Side* tag = nullptr;
    Queue::iterator position;
    uint32_t order = 0;  // in the order the sides were made
    bool queued = false;
    bool listed = false;  // on the list of sides to look at again
};
using VertRec = NaTPolyMesh_ForTReduction_polygonReduction_VertAddedData;
using TriRec = NaTPolyMesh_ForTReduction_polygonReduction_TriAddedData;
using SideRec = NaTPolyMesh_ForTReduction_polygonReduction_SideAddedData;

VertRec* rec(const Point* p) {
    return static_cast<VertRec*>(p->addedData);
}
TriRec* rec(const Tri* t) {
    return static_cast<TriRec*>(t->addedData);
}
SideRec* rec(const Side* s) {
    return static_cast<SideRec*>(s->addedData);
}

// A working list of records linked through their prev and next fields. New records go directly
// after the entry record and become it; the solid's list is rebuilt from the first record.
template <typename Rec>
class WorkList {
public:
    void init(const std::vector<Rec*>& recs) {
        for (size_t i = 0; i < recs.size(); ++i) {
            recs[i]->prev = i ? recs[i - 1] : nullptr;
            recs[i]->next = i + 1 < recs.size() ? recs[i + 1] : nullptr;
        }
        m_entry = recs.empty() ? nullptr : recs[0];
    }
    void add(Rec* r) {
        if (!m_entry) {
            r->prev = r->next = nullptr;
        } else {
            Rec* after = m_entry->next;
            r->prev = m_entry;
            r->next = after;
            if (after) after->prev = r;
            m_entry->next = r;
        }
        m_entry = r;
    }
    void unlink(Rec* r) {
        if (r->prev) r->prev->next = r->next;
        if (r->next) r->next->prev = r->prev;
        if (m_entry == r) m_entry = r->prev ? r->prev : r->next;
    }
    template <typename Tag>
    void collect(std::vector<Tag*>& out) const {
        out.clear();
        Rec* first = m_entry;
        if (!first) return;
        while (first->prev) first = first->prev;
        for (Rec* r = first; r; r = r->next) out.push_back(r->tag);
    }

private:
    Rec* m_entry = nullptr;
};

Na3DPoint unitNormal(const Tri* t) {
    return t->geometry().getNormal().normalized();
}

int vertexRemovalCornerOf(const Tri* t, const Point* p) {
    for (int k = 0; k < 3; ++k)
        if (t->getCorner(k) == p) return k;
    return -1;
}

// Twice the triangle's area, with `from` at `to` when it is a corner; 0 for a normal that is the
// zero vector (such triangles add nothing to the area sums).
double vertexRemovalDoubleArea(const Tri* t, const Point* from = nullptr,
                               const Na3DPoint* to = nullptr) {
    Na3DPoint c[3];
    for (int k = 0; k < 3; ++k) {
        const Point* p = t->getCorner(k);
        c[k] = p == from && to ? *to : Na3DPoint(*p);
    }
    const Na3DPoint n = crossProduct(c[1] - c[0], c[2] - c[0]);
    return n == Na3DPoint() ? 0.0 : n.length();
}

// Whether triangle t keeps its direction when its corner v moves to `to`: the new normal at
// least 1e-9 long and within the 0.999999 dot product of the old one.
bool vertexRemovalKeepsDirection(const Tri* t, const Point* v, const Na3DPoint& to) {
    Na3DPoint m = t->geometry().getNormal();
    m.normalize();
    Na3DPoint corner[3];
    for (int k = 0; k < 3; ++k) corner[k] = t->getCorner(k) == v ? to : Na3DPoint(*t->getCorner(k));
    const Na3DPoint moved = crossProduct(corner[1] - corner[0], corner[2] - corner[0]);
    return !(moved.length() < 1e-9 || dotProduct(m, moved.normalized()) < kFlat);
}

// Position along the line and distance from it.
void vertexRemovalOnLine(const VertexRemovalLine& line, const Na3DPoint& p, double& along,
                         double& off) {
    const Na3DPoint d = p - line.origin;
    along = dotProduct(d, line.dir);
    off = (d - line.dir * along).length();
}

// The sides joining each pair of points: how many, and how many of them are open; keyed by the
// two points' numbers, lower first (never 0). Open addressing in one array, so that the lookups
// of every collapse stay near each other.
class VertexRemovalPairTable {
public:
    struct Count {
        uint64_t key = 0;
        uint32_t total = 0;
        uint32_t open = 0;
    };
    static uint64_t keyOf(uint32_t a, uint32_t b) {
        if (a > b) std::swap(a, b);
        return (static_cast<uint64_t>(a) << 32) | b;
    }
    void reserve(size_t pairs) {
        size_t size = 16;
        while (size < 2 * pairs) size *= 2;
        if (size > m_slots.size()) rehash(size);
    }
    Count& at(uint64_t key) {
        if (2 * (m_used + 1) > m_slots.size()) rehash(std::max<size_t>(16, 2 * m_slots.size()));
        size_t i = home(key);
        while (m_slots[i].key && m_slots[i].key != key) i = (i + 1) & m_mask;
        if (!m_slots[i].key) {
            m_slots[i].key = key;
            ++m_used;
        }
        return m_slots[i];
    }
    Count* find(uint64_t key) {
        if (m_slots.empty()) return nullptr;
        for (size_t i = home(key); m_slots[i].key; i = (i + 1) & m_mask)
            if (m_slots[i].key == key) return &m_slots[i];
        return nullptr;
    }
    // Empties the slot of c, moving back the entries after it that may not be found otherwise.
    void erase(Count* c) {
        size_t hole = static_cast<size_t>(c - m_slots.data());
        m_slots[hole] = Count();
        --m_used;
        for (size_t i = (hole + 1) & m_mask; m_slots[i].key; i = (i + 1) & m_mask) {
            const size_t h = home(m_slots[i].key);
            // The entry may fill the hole when its home is not cyclically in (hole, i].
            if (((i - h) & m_mask) >= ((i - hole) & m_mask)) {
                m_slots[hole] = m_slots[i];
                m_slots[i] = Count();
                hole = i;
            }
        }
    }

private:
    std::vector<Count> m_slots;
    size_t m_mask = 0;
    size_t m_used = 0;

    size_t home(uint64_t key) const {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & m_mask;
    }
    void rehash(size_t size) {
        std::vector<Count> old(size);
        old.swap(m_slots);
        m_mask = size - 1;
        m_used = 0;
        for (const Count& c : old)
            if (c.key) at(c.key) = c;
    }
};

// One run of the removal on a solid whose lists are given.
class VertexRemovalRun {
public:
    VertexRemovalRun(const NaTPolyMesh_ForTReduction& solid, std::vector<Point*>& points,
                     std::vector<Tri*>& triangles, std::vector<Side*>& sides, bool bordersOnly)
        : m_solid(solid),
          m_pointTags(points),
          m_triTags(triangles),
          m_sideTags(sides),
          m_bordersOnly(bordersOnly) {}

    void run() {
        setUp();
        while (!m_queue.empty()) step();
        finish();
    }

private:
    // The fan of a vertex that goes is walked for the fold test and the new area sums when it
    // has up to this many triangles; a longer one moves on its bounds where these suffice.
    static constexpr int kShortFan = 12;

    const NaTPolyMesh_ForTReduction& m_solid;
    std::vector<Point*>& m_pointTags;
    std::vector<Tri*>& m_triTags;
    std::vector<Side*>& m_sideTags;
    const bool m_bordersOnly;

    WorkList<VertRec> m_points;
    WorkList<TriRec> m_triangles;
    WorkList<SideRec> m_sides;
    Queue m_queue;
    uint32_t m_nextOrder = 0;  // of the sides
    uint32_t m_nextEntry = 0;  // of the queue's entries
    VertexRemovalPairTable m_pairs;
    std::vector<VertexRemovalLine> m_lines;

    // Tolerances for the bounds of long fans, from the size of the model: how far off a
    // stretch's line a point may lie, the least normal length of an inner triangle, and what
    // the rounding of a foot on a line may add to its distance.
    double m_lineSlack = 0;
    double m_normalFloor = 0;
    double m_footSlack = 0;

    // Lists kept from one collapse to the next.
    std::vector<Solid::SideIterator> m_around;
    std::vector<Solid::TriangleIterator> m_fan;
    std::vector<Side*> m_otherSides, m_again;
    std::vector<Tri*> m_moved;
    std::vector<Point*> m_neighbours;

    void pairAdd(const Side* s) {
        VertRec* a = rec(s->start);
        VertRec* b = rec(s->end);
        VertexRemovalPairTable::Count& c = m_pairs.at(VertexRemovalPairTable::keyOf(a->id, b->id));
        if (++c.total == 2) {
            ++a->doubled;
            ++b->doubled;
        }
        if (!s->secondTriangle) ++c.open;
    }
    void pairRemove(const Side* s) {
        VertRec* a = rec(s->start);
        VertRec* b = rec(s->end);
        VertexRemovalPairTable::Count* c =
            m_pairs.find(VertexRemovalPairTable::keyOf(a->id, b->id));
        if (!c) return;
        if (c->total-- == 2) {
            --a->doubled;
            --b->doubled;
        }
        if (!s->secondTriangle) --c->open;
        if (c->total == 0) m_pairs.erase(c);
    }

    void sidesAround(std::vector<Solid::SideIterator>& out, Point* p) const {
        out.clear();
        m_solid.getSidesAroundPoint(out, {p, &m_solid, -1});
    }
    static Point* farEnd(const Side* s, const Point* p) {
        return s->start == p ? s->end : s->start;
    }

    void setUp();
    void findStretches(const std::vector<VertRec*>& points);
    void refresh(VertRec* r);
    bool bound(VertexRemovalFanBounds& b, const VertexRemovalLine& line, const Na3DPoint& apex,
               double along, const Point* a, const Point* c) const;
    VertexRemovalFanBounds& boundsOf(VertRec* r) {
        if (r->bounds.state == VertexRemovalFanBounds::kStale) refresh(r);
        return r->bounds;
    }
    bool leansLittle(const VertexRemovalLine& line, const Tri* t) const;
    Side* otherOpenSide(const VertRec* r, const Side* s) const {
        if (!r->openKnown) return nullptr;
        if (r->in == s) return r->out;
        if (r->out == s) return r->in;
        return nullptr;
    }

    void evaluate(Side* s);
    void dequeue(Side* s) {
        if (!s) return;
        SideRec* r = rec(s);
        if (!r->queued) return;
        m_queue.erase(r->position);
        r->queued = false;
    }
    bool canRemove(float& cost, const Side* s, int k);
    bool certifiedRemovable(VertRec* r, const Side* s, const Side* x, const Point* o);
    bool sharesNeighbour(const Side* S, Tri* const t[2], Side* const a[2], Side* const b[2]);
    enum class Fold { kRefused, kWalked, kBounded };
    Fold foldTest(const Side* S, int k, Tri* const t[2]);
    void step();
    void collapse(Side* S, int k, bool certified, Tri* const t[2], Side* const a[2],
                  Side* const b[2], Tri* const c[2], Tri* const d[2], Point* const X[2]);
    void finish();
};

void VertexRemovalRun::setUp() {
    double scale = 1;
    for (const Point* p : m_pointTags)
        scale = std::max({scale, std::fabs(p->x), std::fabs(p->y), std::fabs(p->z)});
    m_lineSlack = 1e-11 * scale;
    m_normalFloor = 1e-6 + 1e-11 * scale * scale;
    m_footSlack = 1e-12 * scale;

    std::vector<VertRec*> vrecs;
    vrecs.reserve(m_pointTags.size());
    for (Point* p : m_pointTags) {
        auto* r = new VertRec;
        r->tag = p;
        r->id = static_cast<uint32_t>(vrecs.size());
        p->addedData = r;
        vrecs.push_back(r);
    }
    m_points.init(vrecs);
    std::vector<TriRec*> trecs;
    trecs.reserve(m_triTags.size());
    for (Tri* t : m_triTags) {
        auto* r = new TriRec;
        r->tag = t;
        t->addedData = r;
        trecs.push_back(r);
    }
    m_triangles.init(trecs);
    std::vector<SideRec*> srecs;
    srecs.reserve(m_sideTags.size());
    for (Side* s : m_sideTags) {
        auto* r = new SideRec;
        r->tag = s;
        r->order = m_nextOrder++;
        s->addedData = r;
        srecs.push_back(r);
        if (!s->secondTriangle) rec(s->start)->interior = rec(s->end)->interior = false;
    }
    m_sides.init(srecs);

    // Area sums (twice the triangle areas; a triangle whose normal is the zero vector adds
    // nothing), fan sizes and border corners.
    for (const Tri* t : m_triTags) {
        const double area = vertexRemovalDoubleArea(t);
        int border = 0;
        for (int k = 0; k < 3; ++k)
            if (!rec(t->getCorner(k))->interior) ++border;
        for (int k = 0; k < 3; ++k) {
            VertRec* r = rec(t->getCorner(k));
            r->areaSum += area;
            ++r->fan;
            if (!r->interior) r->borderCorners += border;
        }
    }
    m_pairs.reserve(m_sideTags.size());
    for (const Side* s : m_sideTags) pairAdd(s);

    if (m_bordersOnly) {
        std::vector<char> twice(vrecs.size(), 0);
        for (Side* s : m_sideTags) {
            if (s->secondTriangle) continue;
            VertRec* a = rec(s->start);
            VertRec* b = rec(s->end);
            if (a->out) twice[a->id] = 1;
            if (b->in) twice[b->id] = 1;
            a->out = s;
            b->in = s;
        }
        for (VertRec* r : vrecs) {
            r->openKnown = !r->interior && r->in && r->out && !twice[r->id];
            if (!r->openKnown) r->in = r->out = nullptr;
        }
        findStretches(vrecs);
        for (VertRec* r : vrecs)
            if (r->openKnown && r->bounds.line >= 0) refresh(r);
    }

    for (Side* s : m_sideTags) evaluate(s);
}

// Each closed border loop is cut at its corners into straight stretches, and the points of a
// stretch share its line, so that their fans' bounds can be joined when they merge.
void VertexRemovalRun::findStretches(const std::vector<VertRec*>& points) {
    std::vector<char> seen(points.size(), 0);
    std::vector<VertRec*> loop;
    std::vector<size_t> corners;
    for (VertRec* r0 : points) {
        if (!r0->openKnown || seen[r0->id]) continue;
        loop.clear();
        bool closed = false;
        for (VertRec* r = r0;;) {
            loop.push_back(r);
            seen[r->id] = 1;
            VertRec* n = rec(r->out->end);
            if (n == r0) {
                closed = n->in == r->out;
                break;
            }
            if (!n->openKnown || seen[n->id] || n->in != r->out) break;
            r = n;
        }
        const size_t count = loop.size();
        if (!closed || count < 3) continue;
        corners.clear();
        for (size_t i = 0; i < count; ++i) {
            const Na3DPoint& a = *loop[(i + count - 1) % count]->tag;
            const Na3DPoint& p = *loop[i]->tag;
            const Na3DPoint& b = *loop[(i + 1) % count]->tag;
            const Na3DPoint chord = b - a;
            const double length = chord.length();
            if (length == 0 || crossProduct(chord, p - a).length() > m_lineSlack * length)
                corners.push_back(i);
        }
        for (size_t c = 0; c < corners.size(); ++c) {
            const size_t from = corners[c];
            size_t to = corners[(c + 1) % corners.size()];
            if (to <= from) to += count;
            VertexRemovalLine line;
            line.origin = *loop[from]->tag;
            line.dir = (*loop[to % count]->tag - line.origin).normalized();
            const Na3DPoint n = loop[from]->out->firstTriangle->geometry().getNormal();
            line.normal = (n - line.dir * dotProduct(n, line.dir)).normalized();
            if (line.dir == Na3DPoint() || line.normal == Na3DPoint()) continue;
            const int index = static_cast<int>(m_lines.size());
            m_lines.push_back(line);
            for (size_t i = from; i < to; ++i) {
                double along, off;
                vertexRemovalOnLine(line, *loop[i % count]->tag, along, off);
                if (off <= 0.5 * m_lineSlack) loop[i % count]->bounds.line = index;
            }
        }
    }
}

// Narrows b to the positions of the apex (now at `apex`, `along` the line) where the triangle
// (apex, a, c), in this order, keeps a normal of at least the floor along the line's plane
// normal, leaning from it by less than kLean, while the apex stays within the line slack of the
// line. The normal is affine in the apex: n(apex + t dir + r) = n + t w + (c - a) x r with
// w = (c - a) x dir. False when the triangle does not qualify where the apex is.
bool VertexRemovalRun::bound(VertexRemovalFanBounds& b, const VertexRemovalLine& line,
                             const Na3DPoint& apex, double along, const Point* a,
                             const Point* c) const {
    const Na3DPoint n = crossProduct(*a - apex, *c - apex);
    const Na3DPoint e = *c - *a;
    const Na3DPoint w = crossProduct(e, line.dir);
    const double p = dotProduct(n, line.normal);
    const double q = dotProduct(w, line.normal);
    const double pSide = (n - line.normal * p).length();
    const double qSide = (w - line.normal * q).length();
    const double slack = 2 * m_lineSlack * e.length();  // from the apex lying off the line
    const double floorRoom = p - slack - m_normalFloor;
    const double leanRoom = kLean * (p - slack) - pSide - slack;
    if (!(floorRoom >= 0) || !(leanRoom >= 0)) return false;
    double lo = -kNoBound, hi = kNoBound;
    if (q < 0) hi = std::min(hi, floorRoom / -q);
    if (q > 0) lo = std::max(lo, -floorRoom / q);
    if (qSide - kLean * q > 0) hi = std::min(hi, leanRoom / (qSide - kLean * q));
    if (qSide + kLean * q > 0) lo = std::max(lo, -leanRoom / (qSide + kLean * q));
    b.lo = std::max(b.lo, along + lo);
    b.hi = std::min(b.hi, along + hi);
    return true;
}

// The bounds of a border point's fan made anew from a walk of the fan.
void VertexRemovalRun::refresh(VertRec* r) {
    VertexRemovalFanBounds& b = r->bounds;
    const int line = b.line;
    b = VertexRemovalFanBounds();
    b.line = line;
    b.state = VertexRemovalFanBounds::kFailed;
    if (line < 0 || !r->openKnown) return;
    const VertexRemovalLine& L = m_lines[static_cast<size_t>(line)];
    const Point* p = r->tag;
    double along, off;
    vertexRemovalOnLine(L, *p, along, off);
    if (off > m_lineSlack) return;
    const Tri* ends[2] = {r->out->firstTriangle, r->in->firstTriangle};
    m_fan.clear();
    m_solid.getTrianglesAroundPoint(m_fan, {r->tag, &m_solid, -1});
    for (const Solid::TriangleIterator& ti : m_fan) {
        const Tri* t = ti.tag;
        const int k = vertexRemovalCornerOf(t, p);
        if (k < 0) return;
        const Point* a = t->getCorner((k + 1) % 3);
        const Point* c = t->getCorner((k + 2) % 3);
        for (const Point* w : {a, c}) {
            if (!rec(w)->interior) continue;
            double wAlong, wOff;
            vertexRemovalOnLine(L, *w, wAlong, wOff);
            b.dmin = std::min(b.dmin, wOff);
            b.reach = std::max(b.reach, (*w - L.origin).length());
        }
        if (t == ends[0] || t == ends[1]) continue;
        if (!bound(b, L, *p, along, a, c)) return;
    }
    if (b.lo <= along && along <= b.hi) b.state = VertexRemovalFanBounds::kValid;
}

bool VertexRemovalRun::leansLittle(const VertexRemovalLine& line, const Tri* t) const {
    const Na3DPoint n = t->geometry().getNormal();
    const double p = dotProduct(n, line.normal);
    return p >= m_normalFloor && (n - line.normal * p).length() <= kLean * p;
}

void VertexRemovalRun::evaluate(Side* s) {
    if (m_bordersOnly && s->secondTriangle) return;
    float cost = 0;
    int end = 0;
    if (canRemove(cost, s, 0))
        end = 0;
    else if (canRemove(cost, s, 1))
        end = 1;
    else
        return;
    const float area = static_cast<float>(rec(end == 0 ? s->start : s->end)->areaSum);
    SideRec* r = rec(s);
    const uint32_t order = m_bordersOnly ? r->order : m_nextEntry++;
    r->position = m_queue.emplace(QueueKey{cost, area, order}, QueueEntry{end, s});
    r->queued = true;
}

// canRemoveVertex, with what the point's open sides and bounds tell first. On an open side the
// walk around v can only find its partner in v's other open side; so the far end of that side
// decides the cases where the vertex stays, and where the fan's bounds are valid they show the
// rest without the walk.
bool VertexRemovalRun::canRemove(float& cost, const Side* s, int k) {
    if (m_bordersOnly && !s->secondTriangle) {
        const Point* v = k == 0 ? s->start : s->end;
        const Point* o = k == 0 ? s->end : s->start;
        VertRec* r = rec(v);
        if (const Side* x = otherOpenSide(r, s)) {
            const Point* w = x->start != v ? x->start : x->end;
            Na3DPoint foot;
            if (!getFootOnLine(foot, *v, Na3DSegment(*w, *o)) ||
                !((foot - *v).length() < m_solid.onLineTolerance()))
                return false;
            if (dotProduct(*o - *v, *w - *v) > 0) return false;
            if (certifiedRemovable(r, s, x, o)) {
                cost = static_cast<float>((*s->end - *s->start).length());
                return true;
            }
        }
    }
    return m_solid.canRemoveVertex(cost, s, k);
}

// Whether the bounds of v's fan show what the walk of canRemoveVertex would find past its
// partner x: no other neighbour on the line through v and o, and every triangle within 0.999999
// of the normal of s's triangle. The neighbours other than the two along the border are corners
// off it, at least dmin from the line and at most reach from its origin.
bool VertexRemovalRun::certifiedRemovable(VertRec* r, const Side* s, const Side* x,
                                          const Point* o) {
    if (r->borderCorners - r->fan != 2) return false;  // a corner on the border inside the fan
    const VertexRemovalFanBounds& b = boundsOf(r);
    if (b.state != VertexRemovalFanBounds::kValid) return false;
    const VertexRemovalLine& L = m_lines[static_cast<size_t>(b.line)];
    double sv, offV, so, offO;
    vertexRemovalOnLine(L, *r->tag, sv, offV);
    vertexRemovalOnLine(L, *o, so, offO);
    if (offV > m_lineSlack || offO > m_lineSlack || sv < b.lo || sv > b.hi) return false;
    const Tri* t0 = s->firstTriangle;
    if (!leansLittle(L, t0)) return false;
    if (dotProduct(unitNormal(x->firstTriangle), unitNormal(t0)) < kFlat) return false;
    // A corner w off the border is at least (|so - sv| (dmin - slack) - 2 slack |w - o|) / |w - o|
    // from v's foot on the line through w and o.
    const double reach = b.reach + (*o - L.origin).length();
    return std::fabs(so - sv) * (b.dmin - m_lineSlack) >
           (2 * m_lineSlack + 1.01 * m_solid.onLineTolerance() + m_footSlack) * reach;
}

// Test 2: a common neighbour of both ends that is not a corner of t0 or t1. The sides of the end
// with the shorter fan are looked up among those of the other end by their far ends.
bool VertexRemovalRun::sharesNeighbour(const Side* S, Tri* const t[2], Side* const a[2],
                                       Side* const b[2]) {
    Point* e0 = S->start;
    Point* e1 = S->end;
    Point* few = rec(e0)->fan <= rec(e1)->fan ? e0 : e1;
    const Point* many = few == e0 ? e1 : e0;
    const uint32_t manyId = rec(many)->id;
    const bool open = !t[1];
    // Sides with t0 or t1 as a triangle; an open side counts as having the missing t1.
    auto touches = [&](const Side* s) {
        return s == S || s == a[0] || s == b[0] || s == a[1] || s == b[1] ||
               (open && !s->secondTriangle);
    };
    sidesAround(m_around, few);
    for (const Solid::SideIterator& yi : m_around) {
        const Side* y = yi.tag;
        if (touches(y)) continue;
        const Point* w = farEnd(y, few);
        const VertexRemovalPairTable::Count* pair =
            m_pairs.find(VertexRemovalPairTable::keyOf(manyId, rec(w)->id));
        if (!pair) continue;
        uint32_t others = open ? pair->total - pair->open : pair->total;
        for (const Side* x : {a[0], b[0], a[1], b[1]})
            if (x && (!open || x->secondTriangle) &&
                ((x->start == many && x->end == w) || (x->end == many && x->start == w)))
                --others;
        if (others > 0) return true;
    }
    return false;
}

// Test 3: no remaining triangle around v may flatten or turn. kBounded: passed on the bounds of
// v's long fan (its inner triangles lean little with v where it is and where o is), with only
// the triangle at v's other open side tried.
VertexRemovalRun::Fold VertexRemovalRun::foldTest(const Side* S, int k, Tri* const t[2]) {
    Point* v = k == 0 ? S->start : S->end;
    const Point* o = k == 0 ? S->end : S->start;
    VertRec* r = rec(v);
    if (m_bordersOnly && !S->secondTriangle && r->fan > kShortFan) {
        if (const Side* x = otherOpenSide(r, S)) {
            const VertexRemovalFanBounds& b = boundsOf(r);
            if (b.state == VertexRemovalFanBounds::kValid) {
                const VertexRemovalLine& L = m_lines[static_cast<size_t>(b.line)];
                double sv, offV, so, offO;
                vertexRemovalOnLine(L, *v, sv, offV);
                vertexRemovalOnLine(L, *o, so, offO);
                if (offV <= m_lineSlack && offO <= m_lineSlack && b.lo <= sv && sv <= b.hi &&
                    b.lo <= so && so <= b.hi)
                    return vertexRemovalKeepsDirection(x->firstTriangle, v, *o) ? Fold::kBounded
                                                                                : Fold::kRefused;
            }
        }
    }
    m_fan.clear();
    m_solid.getTrianglesAroundPoint(m_fan, {v, &m_solid, -1});
    for (const Solid::TriangleIterator& ti : m_fan) {
        const Tri* tri = ti.tag;
        if (tri != t[0] && tri != t[1] && !vertexRemovalKeepsDirection(tri, v, *o))
            return Fold::kRefused;
    }
    return Fold::kWalked;
}

void VertexRemovalRun::step() {
    const QueueEntry front = m_queue.begin()->second;
    Side* S = front.side;
    Tri* t[2] = {S->firstTriangle, S->secondTriangle};
    Side* a[2] = {nullptr, nullptr};
    Side* b[2] = {nullptr, nullptr};
    Tri* c[2] = {nullptr, nullptr};
    Tri* d[2] = {nullptr, nullptr};
    Point* X[2] = {nullptr, nullptr};
    bool refuse = false;
    for (int j = 0; j < 2 && t[j]; ++j) {
        const int i = t[j]->sideIndexOf(S);
        a[j] = t[j]->sides[(i + 1) % 3];
        b[j] = t[j]->sides[(i + 2) % 3];
        c[j] = a[j]->otherTriangle(t[j]);
        d[j] = b[j]->otherTriangle(t[j]);
        X[j] = t[j]->getCorner((i + 2) % 3);
        // A triangle with no neighbour across either other side would leave its far corner
        // and the new point without a triangle; one neighbour across both would fold flat.
        if ((!c[j] && !d[j]) || c[j] == d[j]) refuse = true;
    }
    // Test 1: two sides joining the same two points around either end.
    if (!refuse) refuse = rec(S->start)->doubled > 0 || rec(S->end)->doubled > 0;
    if (!refuse) refuse = sharesNeighbour(S, t, a, b);
    Fold fold = Fold::kRefused;
    if (!refuse) {
        fold = foldTest(S, front.end, t);
        refuse = fold == Fold::kRefused;
    }
    if (refuse) {
        dequeue(S);
        return;
    }
    collapse(S, front.end, fold == Fold::kBounded, t, a, b, c, d, X);
}

// The collapse of S into its end o, removing v. The point with the longer fan stays as the new
// point (moved to o's place when it is v) and takes a new record, linked into the point list
// where a new point goes; only the sides of the other end are re-pointed. A long fan with valid
// bounds (`certified`) and no corner on the border inside it moves without a walk: its inner
// triangles keep facing along the stretch's plane normal n, so that their doubled areas change
// together by (chain x (o - v)) . n, chain being the sum of their sides opposite v, which join
// end to end from one of the fan's two outer triangles to the other.
void VertexRemovalRun::collapse(Side* S, int k, bool certified, Tri* const t[2], Side* const a[2],
                                Side* const b[2], Tri* const c[2], Tri* const d[2],
                                Point* const X[2]) {
    Point* ends[2] = {S->start, S->end};
    Point* v = ends[k];
    Point* o = ends[1 - k];
    VertRec* rv = rec(v);
    VertRec* ro = rec(o);
    const Na3DPoint to = *o;

    // Queued sides around both ends leave the queue.
    if (m_bordersOnly && rv->openKnown && ro->openKnown) {
        for (Side* s : {rv->in, rv->out, ro->in, ro->out}) dequeue(s);
    } else {
        for (Point* e : ends) {
            sidesAround(m_around, e);
            for (const Solid::SideIterator& si : m_around) dequeue(si.tag);
        }
    }

    // Border points beside v whose fans change: their sides are looked at again.
    m_neighbours.clear();
    auto note = [&](Point* p) {
        VertRec* r = rec(p);
        if (p == v || p == o || r->interior || r->marked) return;
        r->marked = true;
        m_neighbours.push_back(p);
    };
    double lost[2] = {0, 0};
    int lostBorder[2] = {0, 0};
    for (int j = 0; j < 2 && t[j]; ++j) {
        lost[j] = vertexRemovalDoubleArea(t[j]);
        for (int i = 0; i < 3; ++i) {
            Point* p = t[j]->getCorner(i);
            if (!rec(p)->interior) ++lostBorder[j];
            note(p);
        }
    }
    const bool summary = certified && rv->borderCorners - rv->fan == 2;
    double newArea = 0;  // of the new point, with the moved triangles' new areas added below
    Point* u = nullptr;
    double uChange = 0;
    m_moved.clear();
    if (summary) {
        const Side* x = otherOpenSide(rv, S);
        u = farEnd(x, v);
        note(u);
        const Tri* tu = x->firstTriangle;
        uChange = vertexRemovalDoubleArea(tu, v, &to) - vertexRemovalDoubleArea(tu);
        const Tri* first = rv->out->firstTriangle;
        const Tri* last = rv->in->firstTriangle;
        const Na3DPoint chain = *last->getCorner((vertexRemovalCornerOf(last, v) + 1) % 3) -
                                *first->getCorner((vertexRemovalCornerOf(first, v) + 2) % 3);
        const VertexRemovalLine& L = m_lines[static_cast<size_t>(rv->bounds.line)];
        newArea = rv->areaSum + ro->areaSum - 2 * (lost[0] + lost[1]) + uChange +
                  dotProduct(crossProduct(chain, to - *v), L.normal);
    } else {
        m_fan.clear();
        m_solid.getTrianglesAroundPoint(m_fan, {v, &m_solid, -1});
        for (const Solid::TriangleIterator& ti : m_fan)
            if (ti.tag != t[0] && ti.tag != t[1]) m_moved.push_back(ti.tag);
        for (Tri* tri : m_moved) {
            const double area = vertexRemovalDoubleArea(tri);
            for (int i = 0; i < 3; ++i) {
                Point* p = tri->getCorner(i);
                if (p == v) continue;
                rec(p)->areaSum -= area;
                note(p);
            }
        }
    }
    for (int j = 0; j < 2 && t[j]; ++j)
        for (int i = 0; i < 3; ++i) rec(t[j]->getCorner(i))->areaSum -= lost[j];
    if (!summary) newArea = ro->areaSum;

    // Which tag stays: the one with the longer fan, so that fewer sides are re-pointed.
    Point* keep = rv->fan >= ro->fan ? v : o;
    Point* other = keep == v ? o : v;
    m_otherSides.clear();
    sidesAround(m_around, other);
    for (const Solid::SideIterator& si : m_around) m_otherSides.push_back(si.tag);
    auto goes = [&](const Side* s) {
        return s == S || s == a[0] || s == b[0] || s == a[1] || s == b[1];
    };

    int fan = rv->fan + ro->fan;
    int borderCorners = rv->borderCorners + ro->borderCorners;
    for (int j = 0; j < 2 && t[j]; ++j) {
        fan -= 2;
        borderCorners -= 2 * lostBorder[j];
        VertRec* rx = rec(X[j]);
        --rx->fan;
        if (!rx->interior) rx->borderCorners -= lostBorder[j];
    }

    pairRemove(S);
    for (int j = 0; j < 2 && t[j]; ++j) {
        pairRemove(a[j]);
        pairRemove(b[j]);
    }
    Side* N[2] = {nullptr, nullptr};
    for (int j = 0; j < 2 && t[j]; ++j) {
        Tri* incident = c[j] ? c[j] : d[j];
        X[j]->incidentTriangle = incident;
        keep->incidentTriangle = incident;
        N[j] = new Side;
        auto* sr = new SideRec;
        sr->tag = N[j];
        sr->order = m_nextOrder++;
        N[j]->addedData = sr;
        m_sides.add(sr);
        if (d[j]) {
            N[j]->start = keep;
            N[j]->end = X[j];
            N[j]->firstTriangle = d[j];
            N[j]->secondTriangle = c[j];
        } else {
            N[j]->start = X[j];
            N[j]->end = keep;
            N[j]->firstTriangle = c[j];
        }
        if (c[j]) c[j]->sides[c[j]->sideIndexOf(a[j])] = N[j];
        if (d[j]) d[j]->sides[d[j]->sideIndexOf(b[j])] = N[j];
        pairAdd(N[j]);
    }
    for (Side* s : m_otherSides) {
        if (goes(s)) continue;
        pairRemove(s);
        if (s->start == other)
            s->start = keep;
        else if (s->end == other)
            s->end = keep;
        pairAdd(s);
    }
    if (keep == v) {
        v->x = to.x;
        v->y = to.y;
        v->z = to.z;
    }

    // The new point's record.
    auto* rp = new VertRec;
    VertRec* rk = rec(keep);
    rp->tag = keep;
    rp->id = rk->id;
    rp->doubled = rk->doubled;
    rp->fan = fan;
    rp->borderCorners = borderCorners;
    rp->areaSum = newArea;
    rp->interior = rv->interior && ro->interior;
    for (const Side* n : N)
        if (n && !n->secondTriangle) rp->interior = false;
    if (m_bordersOnly && rv->openKnown && ro->openKnown) {
        bool single = true;
        for (Side* s : {rv->in, rv->out, ro->in, ro->out, N[0], N[1]}) {
            if (!s || goes(s) || s->secondTriangle) continue;
            if (s->start == keep) {
                single = single && (!rp->out || rp->out == s);
                rp->out = s;
            }
            if (s->end == keep) {
                single = single && (!rp->in || rp->in == s);
                rp->in = s;
            }
        }
        rp->openKnown = single && rp->in && rp->out;
        if (!rp->openKnown) rp->in = rp->out = nullptr;
    }
    const VertexRemovalFanBounds& bv = rv->bounds;
    const VertexRemovalFanBounds& bo = ro->bounds;
    rp->bounds.line = bo.line >= 0 ? bo.line : bv.line;
    if (bv.state == VertexRemovalFanBounds::kValid && bo.state == VertexRemovalFanBounds::kValid &&
        bv.line == bo.line) {
        rp->bounds.state = VertexRemovalFanBounds::kValid;
        rp->bounds.lo = std::max(bv.lo, bo.lo);
        rp->bounds.hi = std::min(bv.hi, bo.hi);
        rp->bounds.dmin = std::min(bv.dmin, bo.dmin);
        rp->bounds.reach = std::max(bv.reach, bo.reach);
    }
    m_points.add(rp);
    m_points.unlink(rec(ends[0]));
    m_points.unlink(rec(ends[1]));
    delete rv;
    delete ro;
    keep->addedData = rp;
    other->addedData = nullptr;
    for (int j = 0; j < 2 && t[j]; ++j) {
        VertRec* rx = rec(X[j]);
        if (!rx->openKnown) continue;
        for (Side** open : {&rx->in, &rx->out}) {
            if (*open != a[j] && *open != b[j]) continue;
            const bool fits = N[j] && !N[j]->secondTriangle &&
                              (open == &rx->in ? N[j]->end : N[j]->start) == X[j];
            *open = fits ? N[j] : nullptr;
        }
        if (!rx->in || !rx->out) {
            rx->openKnown = false;
            rx->in = rx->out = nullptr;
        }
    }

    // Area sums.
    if (summary) {
        rec(u)->areaSum += uChange;
    } else {
        for (Tri* tri : m_moved) {
            const double area = vertexRemovalDoubleArea(tri);
            for (int i = 0; i < 3; ++i) rec(tri->getCorner(i))->areaSum += area;
        }
    }
    // A moved triangle inside the fan of a border point changed a side the bounds of that fan
    // rest on. (The moved fan's own bounds hold on: they are of the apex's position.)
    if (m_bordersOnly)
        for (Tri* tri : m_moved)
            for (int i = 0; i < 3; ++i) {
                Point* p = tri->getCorner(i);
                VertRec* r = rec(p);
                if (p == keep || r->interior) continue;
                if (r->openKnown && (tri == r->in->firstTriangle || tri == r->out->firstTriangle))
                    continue;
                if (r->bounds.state != VertexRemovalFanBounds::kStale)
                    r->bounds.state = VertexRemovalFanBounds::kStale;
            }

    // Unlink and delete what the collapse removed.
    delete other;
    auto dropSide = [&](Side* s) {
        m_sides.unlink(rec(s));
        delete rec(s);
        delete s;
    };
    auto dropTri = [&](Tri* tri) {
        m_triangles.unlink(rec(tri));
        delete rec(tri);
        delete tri;
    };
    dropTri(t[0]);
    dropSide(a[0]);
    dropSide(b[0]);
    if (t[1]) {
        dropSide(a[1]);
        dropSide(b[1]);
        dropTri(t[1]);
    }
    dropSide(S);

    // Look again at the sides whose candidates may have changed: with bordersOnly the open sides
    // of the new point and of the border points beside v (elsewhere nothing moved, and no
    // sum changed); else every side around the new point and around its neighbours.
    m_again.clear();
    auto list = [&](Side* s) {
        if (!s || (m_bordersOnly && s->secondTriangle) || rec(s)->listed) return;
        rec(s)->listed = true;
        m_again.push_back(s);
    };
    auto sidesOf = [&](Point* p) {
        VertRec* r = rec(p);
        if (m_bordersOnly) {
            if (r->interior) return;
            if (r->openKnown) {
                list(r->in);
                list(r->out);
                return;
            }
        }
        sidesAround(m_around, p);
        for (const Solid::SideIterator& si : m_around) list(si.tag);
    };
    if (m_bordersOnly) {
        sidesOf(keep);
        for (Point* y : m_neighbours) sidesOf(y);
    } else {
        std::vector<Solid::SideIterator> aroundP;
        sidesAround(aroundP, keep);
        for (const Solid::SideIterator& si : aroundP) list(si.tag);
        for (const Solid::SideIterator& si : aroundP) sidesOf(farEnd(si.tag, keep));
    }
    for (Point* y : m_neighbours) rec(y)->marked = false;
    for (Side* s : m_again) rec(s)->listed = false;
    for (Side* s : m_again) {
        dequeue(s);
        evaluate(s);
    }
}

void VertexRemovalRun::finish() {
    m_points.collect(m_pointTags);
    m_triangles.collect(m_triTags);
    m_sides.collect(m_sideTags);
    for (Point* p : m_pointTags) {
        delete rec(p);
        p->addedData = nullptr;
    }
    for (Tri* t : m_triTags) {
        delete rec(t);
        t->addedData = nullptr;
    }
    for (Side* s : m_sideTags) {
        delete rec(s);
        s->addedData = nullptr;
    }
}

}  // namespace

bool NaTPolyMesh_ForTReduction::canRemoveVertex(float& cost, const SideTag* S, int k) const {
    const Point* v = k == 0 ? S->start : S->end;
    const Point* o = k == 0 ? S->end : S->start;
    const Na3DPoint nA = unitNormal(S->firstTriangle);
    const bool crease = S->secondTriangle != nullptr;
    Na3DPoint nB;
    if (crease) {
        nB = unitNormal(S->secondTriangle);
        if (dotProduct(nA, nB) > kFlat) return false;  // no crease
    }
    const Side* partner = nullptr;
    std::vector<const Tri*> fan;
    const Tri* t = S->firstTriangle;
    const Side* c = S;
    bool open = false;
    for (size_t guard = 0; guard <= m_triangles.size(); ++guard) {
        fan.push_back(t);
        const Side* x = nullptr;
        for (const Side* s : t->sides)
            if (s != c && (s->start == v || s->end == v)) {
                x = s;
                break;
            }
        if (!x) return false;
        if (x == S) break;  // the fan is closed
        const Point* w = x->start != v ? x->start : x->end;
        const Tri* next = x->otherTriangle(t);
        Na3DPoint foot;
        if (getFootOnLine(foot, *v, Na3DSegment(*w, *o)) && (foot - *v).length() < m_onLine) {
            // w lies on the line through v and o: the line goes on beyond v, unless w and o
            // are on the same side of v.
            if (dotProduct(*o - *v, *w - *v) > 0) return false;
            if (!crease) {
                if (!x->secondTriangle) partner = x;
            } else {
                if (!next) return false;
                nB = unitNormal(next);
                if (dotProduct(nA, nB) > kFlat) return false;
                partner = x;
            }
        }
        c = x;
        t = next;
        if (!t) {
            open = true;
            break;
        }
    }
    if (open && crease) return false;
    if (!partner) return false;
    // Every triangle around v lies in one of the planes meeting at the line.
    for (const Tri* m : fan) {
        const Na3DPoint n = unitNormal(m);
        const bool inPlane = dotProduct(n, nA) >= kFlat || (crease && dotProduct(n, nB) >= kFlat);
        if (!inPlane) return false;
    }
    cost = static_cast<float>((*S->end - *S->start).length());
    return true;
}

void NaTPolyMesh_ForTReduction::polygonReduction(bool bordersOnly, double size, double rounding) {
    if (m_points.empty()) return;
    // The judgements of the removal other than the line's (a normal no shorter than 1e-9, sides
    // of equal length within 1e-9) are absolute and suit a model of one to a thousand units. A
    // model of another size, or far from the origin, is judged in a frame that moves it near
    // the origin and scales it by a power of two into that range: exact both ways, and a
    // collapse only moves a point onto another, so every point that stays comes back with the
    // digits it had. (A model already in the range near the origin is judged as it is.)
    NaPointBounds box;
    for (const PointTag* p : m_points) box.add(*p);
    const NaModelFrame frame =
        NaModelFrame::into(box, kVertexRemovalSmallest, kVertexRemovalLargest);
    // The line's tolerance in proportion to the model's size, whatever the frame's scale: a
    // model's points on a line are the same points at every size.
    if (!(size > 0)) size = box.extent();
    if (!(rounding > 0)) rounding = NaSolidJoinRule::rounding(box.largestMagnitude());
    m_onLine = frame.lengthToFrame(std::max(kOnLineShare * size, rounding));
    if (!frame.isIdentity())
        for (PointTag* p : m_points) *p = frame.toFrame(*p);
    // The solid's lists keep their sizes as bounds for the fan walks until the run rebuilds
    // them; the tags live in the run's working lists meanwhile.
    VertexRemovalRun(*this, m_points, m_triangles, m_sides, bordersOnly).run();
    if (!frame.isIdentity())
        for (PointTag* p : m_points) *p = frame.fromFrame(*p);
    m_onLine = 1e-8;
}

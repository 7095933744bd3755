#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_set>

#include "foundation/NaLinePlane.h"
#include "mesh/NaTSolidBase_ForTReduction.h"

namespace {

using Solid = NaTSolidBase_ForTReduction;
using Point = Solid::PointTag;
using Side = Solid::SideTag;
using Tri = Solid::TriangleTag;

// The removal queue: shortest side first, then the smaller area sum at the vertex to remove.
struct QueueKey {
    float cost;
    float area;
};
struct QueueKeyLess {
    bool operator()(const QueueKey& a, const QueueKey& b) const {
        const float diff = std::fabs(a.cost - b.cost);
        if (diff >= 1e-9f) return a.cost < b.cost;
        return a.area < b.area;
    }
};
struct QueueEntry {
    int end;  // 0: remove the side's start, 1: its end
    Side* side;
};
using Queue = std::multimap<QueueKey, QueueEntry, QueueKeyLess>;

class NaTPolyMesh_ForTReduction_polygonReduction_VertAddedData
    : public NaTSolidBase_ForTReduction_AddedData {
public:
    bool marked = false;
    bool interior = true;  // no open side ends at the point (a collapse never opens one)
    float areaSum = 0.0f;
    Point* prev = nullptr;
    Point* next = nullptr;
};
class NaTPolyMesh_ForTReduction_polygonReduction_TriAddedData
    : public NaTSolidBase_ForTReduction_AddedData {
public:
    bool visited = false;
    Tri* prev = nullptr;
    Tri* next = nullptr;
};
class NaTPolyMesh_ForTReduction_polygonReduction_SideAddedData
    : public NaTSolidBase_ForTReduction_AddedData {
public:
    Queue::iterator position;
    bool queued = false;
    bool listed = false;  // on the list of sides to look at again
    Side* prev = nullptr;
    Side* next = nullptr;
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

// A working list linked through the records. New elements go directly after the entry element
// and become it; the solid's list is rebuilt from the first element at the end.
template <typename Tag>
class WorkList {
public:
    explicit WorkList(const std::vector<Tag*>& tags) {
        for (size_t i = 0; i < tags.size(); ++i) {
            rec(tags[i])->prev = i ? tags[i - 1] : nullptr;
            rec(tags[i])->next = i + 1 < tags.size() ? tags[i + 1] : nullptr;
        }
        m_entry = tags.empty() ? nullptr : tags[0];
    }
    void add(Tag* t) {
        if (!m_entry) {
            rec(t)->prev = rec(t)->next = nullptr;
        } else {
            Tag* after = rec(m_entry)->next;
            rec(t)->prev = m_entry;
            rec(t)->next = after;
            if (after) rec(after)->prev = t;
            rec(m_entry)->next = t;
        }
        m_entry = t;
    }
    void unlink(Tag* t) {
        Tag* p = rec(t)->prev;
        Tag* n = rec(t)->next;
        if (p) rec(p)->next = n;
        if (n) rec(n)->prev = p;
        if (m_entry == t) m_entry = p ? p : n;
    }
    std::vector<Tag*> elements() const {
        std::vector<Tag*> out;
        Tag* first = m_entry;
        if (!first) return out;
        while (rec(first)->prev) first = rec(first)->prev;
        for (Tag* t = first; t; t = rec(t)->next) out.push_back(t);
        return out;
    }

private:
    Tag* m_entry = nullptr;
};

Na3DPoint unitNormal(const Tri* t) {
    return t->geometry().getNormal().normalized();
}

constexpr double kFlat = 0.999999;

// The corner of t at p, as the solid's fan walks find it.
int vertexRemovalCornerAt(const Tri* t, const Point* p) {
    for (int k = 0; k < 3; ++k)
        if (t->getCorner(k) == p) return k;
    for (int k = 0; k < 3; ++k)
        if (t->sideEnd((k + 2) % 3) == p) return k;
    return -1;
}

// One step around p's fan from (t, c), c being p's corner in t: forward across the leaving side,
// the way the solid's fan walks go first, or backward across the arriving side. False at an
// open side.
bool vertexRemovalFanStep(const Tri*& t, int& c, bool forward) {
    const Side* s = forward ? t->sides[c] : t->sides[(c + 2) % 3];
    const Tri* next = s->otherTriangle(t);
    if (!next) return false;
    const int i = next->sideIndexOf(s);
    c = forward ? (i + 1) % 3 : i;
    t = next;
    return true;
}

// Fans longer than this are not walked whole when only a few of their triangles matter.
constexpr size_t kLongFan = 64;

// Up to kLongFan triangles of p's fan in the order of the solid's own fan walk (its incident
// triangle, those across the leaving sides, then for an open fan those across the arriving
// sides); false when the fan has more.
bool vertexRemovalShortFan(const Point* p, std::vector<Tri*>& out) {
    out.clear();
    Tri* s0 = p->incidentTriangle;
    if (!s0) return true;
    const int c0 = vertexRemovalCornerAt(s0, p);
    out.push_back(s0);
    if (c0 < 0) return true;
    for (bool forward : {true, false}) {
        const Tri* t = s0;
        int c = c0;
        while (vertexRemovalFanStep(t, c, forward)) {
            if (t == s0) return true;  // closed: no walk back
            if (out.size() == kLongFan) return false;
            out.push_back(const_cast<Tri*>(t));
        }
    }
    return true;
}

// The triangles of a long closed fan around y that have another corner among `marked`, in the
// order y's whole fan walk would give them, found without that walk: they are the triangles of the
// marked points' own (short) fans that touch y, and they lie on one arc of y's fan, which is
// walked from one of them a little way back and forth. False when a marked point's fan is long,
// the arc is not short or y's fan is short after all: the caller walks the whole fan then.
bool vertexRemovalMarkedArc(const Point* y, const std::vector<Point*>& marked,
                            std::vector<Tri*>& out) {
    out.clear();
    std::vector<Tri*> members, fan;
    for (const Point* w : marked) {
        if (w == y) continue;
        if (!vertexRemovalShortFan(w, fan)) return false;
        for (Tri* t : fan)
            if (vertexRemovalCornerAt(t, y) >= 0 &&
                std::find(members.begin(), members.end(), t) == members.end())
                members.push_back(t);
    }
    if (members.empty()) return true;
    // Back from a member as far as the arc may reach, then forward over twice that.
    const Tri* t = members.front();
    int c = vertexRemovalCornerAt(t, y);
    if (c < 0) return false;
    for (size_t i = 0; i < kLongFan; ++i)
        if (!vertexRemovalFanStep(t, c, false) || t == members.front()) return false;
    const Tri* const first = t;
    const Tri* const s0 = y->incidentTriangle;
    size_t startAt = SIZE_MAX;
    std::vector<std::pair<size_t, Tri*>> found;
    for (size_t i = 0; i <= 2 * kLongFan; ++i) {
        if (i > 0 && (!vertexRemovalFanStep(t, c, true) || t == first)) return false;
        if (t == s0) startAt = i;
        if (std::find(members.begin(), members.end(), t) != members.end())
            found.emplace_back(i, const_cast<Tri*>(t));
    }
    if (found.size() != members.size()) return false;
    // The whole walk starts at s0: from there to the end of the arc, then (after the rest of the
    // fan) the arc's beginning. A start outside the arc reaches the arc at its beginning.
    for (const auto& [at, tri] : found)
        if (startAt != SIZE_MAX && at >= startAt) out.push_back(tri);
    for (const auto& [at, tri] : found)
        if (startAt == SIZE_MAX || at < startAt) out.push_back(tri);
    return true;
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
        if (getFootOnLine(foot, *v, Na3DSegment(*w, *o)) && (foot - *v).length() < 1e-8) {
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

void NaTPolyMesh_ForTReduction::polygonReduction(bool bordersOnly) {
    if (m_points.empty()) return;
    for (Point* p : m_points) p->addedData = new VertRec;
    for (Tri* t : m_triangles) t->addedData = new TriRec;
    for (Side* s : m_sides) {
        s->addedData = new SideRec;
        if (!s->secondTriangle) rec(s->start)->interior = rec(s->end)->interior = false;
    }
    WorkList<Point> points(m_points);
    WorkList<Tri> triangles(m_triangles);
    WorkList<Side> sides(m_sides);

    // Area sums (twice the triangle areas) at every point; degenerate triangles add nothing.
    auto addArea = [](const Tri* t, bool onlyMarked) {
        const Na3DPoint n = t->geometry().getNormal();
        if (n == Na3DPoint()) return;
        const float len = static_cast<float>(n.length());
        for (int k = 0; k < 3; ++k) {
            Point* p = t->getCorner(k);
            if (!onlyMarked || rec(p)->marked) rec(p)->areaSum += len;
        }
    };
    for (const Tri* t : m_triangles) addArea(t, false);

    Queue queue;
    auto evaluate = [&](Side* s) {
        if (bordersOnly && s->secondTriangle) return;
        float cost = 0;
        int end = 0;
        if (canRemoveVertex(cost, s, 0))
            end = 0;
        else if (canRemoveVertex(cost, s, 1))
            end = 1;
        else
            return;
        const float area = rec(end == 0 ? s->start : s->end)->areaSum;
        rec(s)->position = queue.emplace(QueueKey{cost, area}, QueueEntry{end, s});
        rec(s)->queued = true;
    };
    auto dequeue = [&](Side* s) {
        if (!rec(s)->queued) return;
        queue.erase(rec(s)->position);
        rec(s)->queued = false;
    };
    for (Side* s : m_sides) evaluate(s);

    // The solid's lists keep their (shrinking) sizes as bounds for the fan walks until they
    // are rebuilt from the working lists; the tags live in the working lists meanwhile.
    std::vector<SideIterator> A[2];
    std::vector<TriangleIterator> fan;
    struct SideEnds {
        const Point* lower;
        const Point* upper;
        const Side* side;
        bool operator<(const SideEnds& o) const {
            return std::tie(lower, upper, side) < std::tie(o.lower, o.upper, o.side);
        }
    };
    std::vector<SideEnds> sideEnds;
    std::vector<std::pair<const Point*, const Side*>> farEnds;
    std::vector<SideIterator> aroundP, around;
    std::vector<Point*> neighbours, marked;
    std::vector<Tri*> touched, some;
    std::vector<Side*> again;
    while (!queue.empty()) {
        const QueueEntry front = queue.begin()->second;
        Side* S = front.side;
        Point* ends[2] = {S->start, S->end};
        Point* v = ends[front.end];
        Point* o = ends[1 - front.end];
        for (int e = 0; e < 2; ++e) {
            A[e].clear();
            getSidesAroundPoint(A[e], {ends[e], this, -1});
        }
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
        // Test 1: two sides joining the same two points around either end. The sides are
        // sorted by their pair of end points, so that a point that has gathered hundreds of
        // sides (a border point that took in its neighbours one after the other) is not
        // compared pair by pair.
        for (int e = 0; e < 2 && !refuse; ++e) {
            sideEnds.clear();
            for (const SideIterator& si : A[e]) {
                const Side* x = si.tag;
                sideEnds.push_back(
                    {std::min(x->start, x->end), std::max(x->start, x->end), x});
            }
            std::sort(sideEnds.begin(), sideEnds.end());
            for (size_t p = 1; p < sideEnds.size() && !refuse; ++p) {
                const SideEnds& a = sideEnds[p - 1];
                const SideEnds& b = sideEnds[p];
                refuse = a.lower == b.lower && a.upper == b.upper && a.side != b.side;
            }
        }
        // Test 2: a common neighbour of both ends that is not a corner of t0 or t1. The far ends
        // of the second end's sides are sorted, and each far end of the first end's sides
        // looked up among them.
        auto touches = [&](const Tri* tri) { return tri == t[0] || tri == t[1]; };
        if (!refuse) {
            farEnds.clear();
            for (const SideIterator& yi : A[1]) {
                const Side* y = yi.tag;
                farEnds.emplace_back(y->start == ends[1] ? y->end : y->start, y);
            }
            std::sort(farEnds.begin(), farEnds.end());
            for (const SideIterator& xi : A[0]) {
                if (refuse) break;
                const Side* x = xi.tag;
                const Point* fx = x->start == ends[0] ? x->end : x->start;
                if (touches(x->firstTriangle) || touches(x->secondTriangle)) continue;
                auto it = std::lower_bound(farEnds.begin(), farEnds.end(),
                                           std::pair<const Point*, const Side*>(fx, nullptr));
                for (; it != farEnds.end() && it->first == fx; ++it) {
                    const Side* y = it->second;
                    if (!touches(y->firstTriangle) && !touches(y->secondTriangle)) {
                        refuse = true;
                        break;
                    }
                }
            }
        }
        // Test 3: no remaining triangle around v may flatten or turn.
        if (!refuse) {
            std::unordered_set<const Tri*> seen;
            for (const SideIterator& si : A[front.end]) {
                for (const Tri* tri : {si.tag->firstTriangle, si.tag->secondTriangle}) {
                    if (!tri || tri == t[0] || tri == t[1] || !seen.insert(tri).second) continue;
                    Na3DPoint m = tri->geometry().getNormal();
                    m.normalize();
                    Na3DPoint corner[3];
                    for (int k = 0; k < 3; ++k)
                        corner[k] =
                            tri->getCorner(k) == v ? Na3DPoint(*o) : Na3DPoint(*tri->getCorner(k));
                    const Na3DPoint moved =
                        crossProduct(corner[1] - corner[0], corner[2] - corner[0]);
                    if (moved.length() < 1e-9 || dotProduct(m, moved.normalized()) < kFlat) {
                        refuse = true;
                        break;
                    }
                }
                if (refuse) break;
            }
        }
        if (refuse) {
            dequeue(S);
            continue;
        }

        // The collapse.
        for (int e = 0; e < 2; ++e)
            for (const SideIterator& si : A[e]) dequeue(si.tag);
        Point* P = new Point(*o);
        P->addedData = new VertRec;
        points.add(P);
        for (int j = 0; j < 2 && t[j]; ++j) {
            Tri* incident = c[j] ? c[j] : d[j];
            X[j]->incidentTriangle = incident;
            P->incidentTriangle = incident;
            Side* N = new Side;
            N->addedData = new SideRec;
            sides.add(N);
            if (d[j]) {
                N->start = P;
                N->end = X[j];
                N->firstTriangle = d[j];
                N->secondTriangle = c[j];
            } else {
                N->start = X[j];
                N->end = P;
                N->firstTriangle = c[j];
            }
            if (c[j]) c[j]->sides[c[j]->sideIndexOf(a[j])] = N;
            if (d[j]) d[j]->sides[d[j]->sideIndexOf(b[j])] = N;
        }
        for (int e = 0; e < 2; ++e)
            for (const SideIterator& si : A[e]) {
                Side* s = si.tag;
                if (s == S) continue;
                if (s->start == ends[e])
                    s->start = P;
                else if (s->end == ends[e])
                    s->end = P;
            }

        // Area sums around the new point and its neighbours.
        aroundP.clear();
        getSidesAroundPoint(aroundP, {P, this, -1});
        neighbours.clear();
        for (const SideIterator& si : aroundP) {
            if (!si.tag->secondTriangle) rec(P)->interior = false;
            neighbours.push_back(si.tag->start == P ? si.tag->end : si.tag->start);
        }
        marked = neighbours;
        marked.push_back(P);
        for (Point* Z : marked) rec(Z)->marked = true;
        // Only open sides are candidates with bordersOnly, so only the sums of points on them
        // are ever read: a triangle matters only for a marked corner on the border.
        auto matters = [&](const Tri* tri, const Point* Y) {
            for (int k = 0; k < 3; ++k) {
                const Point* Z = tri->getCorner(k);
                if (Z != Y && rec(Z)->marked && !rec(Z)->interior) return true;
            }
            return false;
        };
        // In the order found, so that the float sums repeat exactly; each once (`visited`).
        touched.clear();
        auto touch = [&touched](Tri* tri) {
            if (rec(tri)->visited) return;
            rec(tri)->visited = true;
            touched.push_back(tri);
        };
        for (Point* Y : neighbours) {
            // Of the fan of a point off the border only the triangles that matter are taken (in
            // the order of its walk), and of a long one (a cap's centre) they are found without
            // the walk.
            const bool off = bordersOnly && rec(Y)->interior;
            if (vertexRemovalShortFan(Y, some) ||
                (off && vertexRemovalMarkedArc(Y, marked, some))) {
                for (Tri* tri : some)
                    if (!off || matters(tri, Y)) touch(tri);
            } else {
                fan.clear();
                getTrianglesAroundPoint(fan, {Y, this, -1});
                for (const TriangleIterator& ti : fan) touch(ti.tag);
            }
            rec(Y)->areaSum = 0;
            rec(Y)->marked = true;
        }
        rec(P)->areaSum = 0;
        rec(P)->marked = true;
        for (Tri* tri : touched) {
            addArea(tri, true);
            rec(tri)->visited = false;
        }

        // Re-evaluate the sides around P and its neighbours, each once (`listed`).
        again.clear();
        auto collect = [&](Point* p) {
            rec(p)->marked = false;
            // With bordersOnly only open sides are ever queued: a point off the border has none,
            // and the closed sides of one on it need not be looked at.
            if (bordersOnly && rec(p)->interior) return;
            around.clear();
            getSidesAroundPoint(around, {p, this, -1});
            for (const SideIterator& si : around)
                if ((!bordersOnly || !si.tag->secondTriangle) && !rec(si.tag)->listed) {
                    rec(si.tag)->listed = true;
                    again.push_back(si.tag);
                }
        };
        collect(P);
        for (Point* Y : neighbours) collect(Y);
        for (Side* s : again) rec(s)->listed = false;
        for (Side* s : again) {
            dequeue(s);
            evaluate(s);
        }

        // Unlink and delete what the collapse removed.
        auto dropPoint = [&](Point* p) {
            points.unlink(p);
            delete rec(p);
            delete p;
        };
        auto dropSide = [&](Side* s) {
            sides.unlink(s);
            delete rec(s);
            delete s;
        };
        auto dropTri = [&](Tri* tri) {
            triangles.unlink(tri);
            delete rec(tri);
            delete tri;
        };
        dropPoint(ends[0]);
        dropPoint(ends[1]);
        dropTri(t[0]);
        dropSide(a[0]);
        dropSide(b[0]);
        if (t[1]) {
            dropSide(a[1]);
            dropSide(b[1]);
            dropTri(t[1]);
        }
        dropSide(S);
    }

    m_points = points.elements();
    m_triangles = triangles.elements();
    m_sides = sides.elements();
    for (Point* p : m_points) {
        delete rec(p);
        p->addedData = nullptr;
    }
    for (Tri* tri : m_triangles) {
        delete rec(tri);
        tri->addedData = nullptr;
    }
    for (Side* s : m_sides) {
        delete rec(s);
        s->addedData = nullptr;
    }
}

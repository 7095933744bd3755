#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Na3DFigure.h"
#include "foundation/NaBoxValues.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaConstants.h"
#include "foundation/Na3DPointCellIndex.h"
#include "foundation/NaTolerance.h"
#include "mesh/NaTagPool.h"

// The triangle solid: points, sides and triangles as separate heap objects ("tags") that point at
// each other. Every side is shared by at most two triangles, which traverse it in opposite
// directions.
//
// Invariants (kept by every operation):
//  1. Side k of a triangle joins corner k to corner (k + 1) mod 3, in the triangle's direction.
//  2. A side runs in the direction of its first triangle; a second triangle runs it backwards.
//  3. Corner k of triangle t is side k's start when t is its first triangle, else its end.
//  4. A side has one or two triangles, two only when they run it in opposite directions.
//  5. A point's incident triangle has it as a corner.
//  6. Before lock, the two sides meeting at a corner may refer to different point tags at one
//     position (duplicates); after lock or the indexed rebuild there is one tag per fan.
//
// Added data: every tag has one slot for the scratch record of the algorithm running on the
// solid. An algorithm fills the slots it needs, reads only its own records and deletes them
// before it returns; a slot means nothing outside that algorithm. (The cuts leave records on
// the sides along the cut for their callers: those live in the cutting solid's pool and go with
// it, NaTSForCutting::markCutSide.)
//
// The cached bounding box is widened by addTriangle and rebuilt by recalcBoundingBox (which
// appendCopy, eraseTriangle, setIndexedTriangles and clear call); transform leaves it stale.

// When corners of the triangles added to a solid are one point, judged against the triangles'
// own sizes, so that a part joins alike whatever units it is drawn in (a 4.7 mm sensor drawn in
// metres as in millimetres). Lengths are measured as the largest coordinate difference, since
// points are compared coordinate by coordinate.
//
// - rounding(m): what rounding alone leaves between two computations of one point whose
//   coordinates reach magnitude m, eight steps of doubles there (naRoundingAllowance). Always one
//   point.
// - join(shortest, m): an edge of a new triangle joins an open side whose ends match its own
//   within this: a share of the triangle's shortest side (so that no end reaches another corner
//   of the triangle), never more than NaEpsilon / 10 (the fixed join that models of ordinary
//   size are built with), never less than rounding(m).
// - coincide(longest, m): two corners closer than this make no triangle: a share of the
//   triangle's longest side (a sliver thinner than that has no plane), never more than the
//   1e-7 of point equality (again the models of ordinary size), never less than rounding(m).
// - bound(longest, m): at least join and coincide of every triangle whose sides are no longer
//   than `longest` and whose coordinates stay within m; two distinct points farther apart than
//   this are never taken for one by either rule.
// - within(a, b, tolerance): the ends that join, every coordinate difference at most the
//   tolerance (the tolerance itself included).
struct NaSolidJoinRule {
    static constexpr double kJoinShare = 1e-4;
    static constexpr double kJoinLargest = NaEpsilon * 0.1;
    static constexpr double kCoincideShare = 1e-6;
    static constexpr double kCoincideLargest = NaPointEqualLimit;
    static constexpr double kRoundingSteps = 8;

    static double rounding(double magnitude) {
        return naRoundingAllowance(magnitude, kRoundingSteps);
    }
    static double join(double shortest, double magnitude) {
        return withRounding(std::min(kJoinLargest, kJoinShare * shortest), magnitude);
    }
    static double coincide(double longest, double magnitude) {
        return withRounding(std::min(kCoincideLargest, kCoincideShare * longest), magnitude);
    }
    static double bound(double longest, double magnitude) {
        return withRounding(std::min(kJoinLargest, kJoinShare * longest), magnitude);
    }
    // The largest coordinate difference of a and b.
    static double apart(const Na3DPoint& a, const Na3DPoint& b) {
        return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
    }
    // naSameWithin of the least double above the tolerance: at most the tolerance on every axis.
    static bool within(const Na3DPoint& a, const Na3DPoint& b, double tolerance) {
        return naSameWithin(a, b, std::nextafter(tolerance, HUGE_VAL));
    }

private:
    static double withRounding(double share, double magnitude) {
        return std::max(share, rounding(magnitude));
    }
};

// The sizes of a triangle the join rule reads: its sides' lengths as largest coordinate
// differences, and for each side the largest magnitude of its ends' coordinates (the rounding
// at two corners near the origin is not that of a third far from it).
struct NaSolidTriangleSpan {
    double side[3];       // side k from corner k to corner k + 1
    double magnitude[3];  // of side k's ends
    double shortest, longest;

    explicit NaSolidTriangleSpan(const Na3DPoint corner[3]) {
        double m[3];
        for (int k = 0; k < 3; ++k) {
            side[k] = NaSolidJoinRule::apart(corner[k], corner[k == 2 ? 0 : k + 1]);
            m[k] = naLargestCoordinate(corner[k]);
        }
        for (int k = 0; k < 3; ++k) magnitude[k] = std::max(m[k], m[k == 2 ? 0 : k + 1]);
        shortest = std::min(std::min(side[0], side[1]), side[2]);
        longest = std::max(std::max(side[0], side[1]), side[2]);
    }
    // Whether two corners are one point, so that the triangle is none.
    bool degenerate() const {
        // NaSolidJoinRule::coincide of each side, its share taken once.
        const double share =
            std::min(NaSolidJoinRule::kCoincideLargest, NaSolidJoinRule::kCoincideShare * longest);
        for (int k = 0; k < 3; ++k) {
            if (side[k] == 0 || side[k] < share) return true;
            if (side[k] < NaSolidJoinRule::rounding(magnitude[k])) return true;
        }
        return false;
    }
    // The tolerance within which the ends of edge k join an open side's.
    double joinTolerance(int k) const { return NaSolidJoinRule::join(shortest, magnitude[k]); }
};

// The per-triangle texture record of the views; the Boolean operations use solids whose
// triangles point at one (the solid never dereferences it).
class NaOpenGLFrame_TextureData;

class NaTSolidBase_AddedData {
public:
    virtual ~NaTSolidBase_AddedData() = default;
};

template <typename T>
class NaTSolidBase_TriangleTag_tag;
template <typename T>
class NaTSolidBase_SideTag_tag;

// Where the tags of a solid with value type T live. By default a solid makes its tags in its own
// pool (NaTagPool), so that clearing or destroying it drops them all at once; a tag made outside
// a solid (plain new) comes from the shared pool; delete gives any tag back to the pool that made
// it. A solid type may specialise this to keep its tags elsewhere (the vertex-removal solid keeps
// them on its private heap); it then says pooled = false.
template <typename T>
struct NaTSolidBase_TagAllocation {
    static constexpr bool pooled = true;
    static void* allocate(std::size_t bytes) { return NaTagPool::shared().allocate(bytes); }
    static void* allocateIn(NaTagPool& pool, std::size_t bytes) { return pool.allocate(bytes); }
    static void deallocate(void* p, std::size_t) noexcept { NaTagPool::deallocate(p); }
};

#define NA_TSOLID_TAG_ALLOCATION(T)                                    \
    static void* operator new(std::size_t bytes) {                     \
        return NaTSolidBase_TagAllocation<T>::allocate(bytes);         \
    }                                                                  \
    static void* operator new(std::size_t bytes, NaTagPool& pool) {    \
        return NaTSolidBase_TagAllocation<T>::allocateIn(pool, bytes); \
    }                                                                  \
    static void operator delete(void* p, std::size_t bytes) noexcept { \
        NaTSolidBase_TagAllocation<T>::deallocate(p, bytes);           \
    }                                                                  \
    static void operator delete(void* p, NaTagPool&) noexcept {        \
        NaTSolidBase_TagAllocation<T>::deallocate(p, 0);               \
    }

template <typename T>
class NaTSolidBase_PointTag_tag : public Na3DPoint {
public:
    explicit NaTSolidBase_PointTag_tag(const Na3DPoint& p) : Na3DPoint(p) {}
    ~NaTSolidBase_PointTag_tag() override = default;
    NA_TSOLID_TAG_ALLOCATION(T)
    using Na3DPoint::operator=;

    NaTSolidBase_TriangleTag_tag<T>* incidentTriangle = nullptr;
    NaTSolidBase_AddedData* addedData = nullptr;
};

template <typename T>
class NaTSolidBase_SideTag_tag {
public:
    virtual ~NaTSolidBase_SideTag_tag() = default;
    NA_TSOLID_TAG_ALLOCATION(T)

    NaTSolidBase_TriangleTag_tag<T>* firstTriangle = nullptr;
    NaTSolidBase_TriangleTag_tag<T>* secondTriangle = nullptr;  // null: the side is open
    NaTSolidBase_PointTag_tag<T>* start = nullptr;
    NaTSolidBase_PointTag_tag<T>* end = nullptr;
    NaTSolidBase_AddedData* addedData = nullptr;

    Na3DPoint midpoint() const { return (*start + *end) * 0.5; }
    // The other triangle of the side, or null.
    NaTSolidBase_TriangleTag_tag<T>* otherTriangle(const NaTSolidBase_TriangleTag_tag<T>* t) const {
        return firstTriangle == t ? secondTriangle : firstTriangle;
    }
};

template <typename T>
class NaTSolidBase_TriangleTag_tag {
public:
    explicit NaTSolidBase_TriangleTag_tag(T v) : value(v) {}
    virtual ~NaTSolidBase_TriangleTag_tag() = default;
    NA_TSOLID_TAG_ALLOCATION(T)

    // Corner k (0..2): side k's start when this is its first triangle, else its end; null for
    // other k.
    NaTSolidBase_PointTag_tag<T>* getCorner(int k) const {
        if (k < 0 || k > 2) return nullptr;
        const NaTSolidBase_SideTag_tag<T>* s = sides[k];
        return s->firstTriangle == this ? s->start : s->end;
    }
    // The end of side k as this triangle runs it.
    NaTSolidBase_PointTag_tag<T>* sideEnd(int k) const {
        const NaTSolidBase_SideTag_tag<T>* s = sides[k];
        return s->firstTriangle == this ? s->end : s->start;
    }
    int sideIndexOf(const NaTSolidBase_SideTag_tag<T>* s) const {
        for (int k = 0; k < 3; ++k)
            if (sides[k] == s) return k;
        return -1;
    }
    Na3DTriangle geometry() const {
        return Na3DTriangle(*getCorner(0), *getCorner(1), *getCorner(2));
    }

    T value;
    NaTSolidBase_SideTag_tag<T>* sides[3] = {nullptr, nullptr, nullptr};
    NaTSolidBase_AddedData* addedData = nullptr;
};

#undef NA_TSOLID_TAG_ALLOCATION

template <typename T>
class NaTSolidBase;

// References to one tag of a solid: the tag, the solid, and the tag's index or -1 when not
// looked up. An empty iterator has a null tag.
template <typename T>
struct NaTSolidBase_TriangleIterator {
    NaTSolidBase_TriangleTag_tag<T>* tag = nullptr;
    const NaTSolidBase<T>* solid = nullptr;
    int index = -1;

    // Corners 0, 1, 2 and the value; a default triangle with value 0 when empty.
    std::pair<Na3DTriangle, T> getTriangle() const {
        if (!tag) return {Na3DTriangle(), T()};
        return {tag->geometry(), tag->value};
    }
};

template <typename T>
struct NaTSolidBase_SideIterator {
    NaTSolidBase_SideTag_tag<T>* tag = nullptr;
    const NaTSolidBase<T>* solid = nullptr;
    int index = -1;

    // first = {first triangle}, second = {second triangle} or an empty iterator for an open side.
    bool getTriangles(NaTSolidBase_TriangleIterator<T>& first,
                      NaTSolidBase_TriangleIterator<T>& second) const {
        first = {tag->firstTriangle, solid, -1};
        if (tag->secondTriangle)
            second = {tag->secondTriangle, solid, -1};
        else
            second = {};
        return true;
    }
};

template <typename T>
struct NaTSolidBase_PointIterator {
    NaTSolidBase_PointTag_tag<T>* tag = nullptr;
    const NaTSolidBase<T>* solid = nullptr;
    int index = -1;
};

template <typename T>
class NaTSolidBase : public Na3DFigure {
public:
    using PointTag = NaTSolidBase_PointTag_tag<T>;
    using SideTag = NaTSolidBase_SideTag_tag<T>;
    using TriangleTag = NaTSolidBase_TriangleTag_tag<T>;
    using TriangleIterator = NaTSolidBase_TriangleIterator<T>;
    using SideIterator = NaTSolidBase_SideIterator<T>;
    using PointIterator = NaTSolidBase_PointIterator<T>;

    NaTSolidBase() = default;
    NaTSolidBase(const NaTSolidBase& other) : Na3DFigure() { appendCopy(other); }
    NaTSolidBase& operator=(const NaTSolidBase& other) {
        assign(other);
        m_changeStamp = nextChangeStamp();
        return *this;
    }
    ~NaTSolidBase() override { deleteTags(); }

    // Moves every point; the cached box is left as it was (call recalcBoundingBox).
    bool transform(const Na3DTMatrix& m) override;
    // Box of the points under m (no division by w); the empty box without points.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    // The cached box.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;

    // clear + appendCopy, unless other is this solid.
    virtual NaTSolidBase& assign(const NaTSolidBase& other);
    // Appends a deep copy of other (which must not be this solid). The copied open sides are not
    // entered in the open-side index, and the locked flag stays as it was.
    virtual void appendCopy(const NaTSolidBase& other);
    // Adds triangle i with values[i] for i below the smaller size; returns the count added.
    virtual int addTriangles(const std::vector<Na3DTriangle>& triangles,
                             const std::vector<T>& values);
    // Adds one triangle, joining each edge to an open side running the other way whose ends
    // match within the join's tolerance (NaSolidJoinRule::join of the triangle). False, with
    // nothing changed, when locked, when a coordinate is not finite or when two corners
    // coincide (NaSolidTriangleSpan::degenerate).
    virtual bool addTriangle(const Na3DTriangle& triangle, T value);
    // Erases triangles last - 1 down to first one by one; returns true.
    virtual bool eraseTriangles(int first, int last);
    // Erases the iterator's triangle, its sides and points left without triangles; reopened
    // sides enter the open-side index. Sets the iterator's tag to null; returns true.
    virtual bool eraseTriangle(TriangleIterator& it);
    // Empties the solid and unlocks it.
    virtual void clear();

    // Sets the locked flag, empties the open-side index and merges the point tags of each fan.
    // A fan that would hold one triangle at two corners (sides joined between points that are
    // not one vertex) is split at the side where it would come back to that triangle: the side
    // becomes two open sides, one for each of its triangles.
    void lock();
    // Needs a NaTSForCutting_TAddedDataForCut record on every triangle (a triangle without one
    // stays): erases the triangles marked for erasure with the sides and points only they used,
    // clears the locked flag, deletes the triangles' records and indexes every open side anew.
    void unlock();
    bool isLocked() const { return m_locked; }
    // Removes a side without triangles from the list and the index and deletes it.
    bool eraseSide(SideTag* side);

    // Rebuilds the solid from points and corner-index triplets, matching sides by index only.
    // accepted gets one flag per triplet. False, with the solid unchanged, when the corner-0 list
    // is empty or the lists differ in length. Triplets with an index out of range, with a
    // repeated index, with a point whose coordinates are not all finite, or whose edge would need
    // a side that is already shared or runs the same way are rejected. Unused points are dropped;
    // the solid ends locked.
    bool setIndexedTriangles(std::vector<bool>& accepted, const std::vector<Na3DPoint>& points,
                             const std::vector<int>& i0, const std::vector<int>& i1,
                             const std::vector<int>& i2, const std::vector<T>& values);
    bool setIndexedTriangles(std::vector<bool>& accepted, const std::vector<Na3DPoint>& points,
                             const std::vector<int>& i0, const std::vector<int>& i1,
                             const std::vector<int>& i2);
    // The point indices of corners 0, 1, 2 of every triangle.
    void GetTriangleIndices(std::vector<int>& i0, std::vector<int>& i1, std::vector<int>& i2) const;

    // Accessors; i must be below the list's size unless stated.
    int getTriangleCount() const { return static_cast<int>(m_triangles.size()); }
    int getPointCount() const { return static_cast<int>(m_points.size()); }
    int getSideCount() const { return static_cast<int>(m_sides.size()); }
    TriangleTag* getTriangleTag(int i) const { return m_triangles[i]; }
    SideTag* getSideTag(int i) const { return m_sides[i]; }
    void getTriangle(Na3DTriangle& out, int i) const { out = m_triangles[i]->geometry(); }
    void getTriangleVertices(PointTag*& p0, PointTag*& p1, PointTag*& p2, int i) const;
    void getSide(Na3DSegment& out, int i) const;
    SideIterator getSideIterator(int i) const { return {m_sides[i], this, -1}; }
    // Point tag i, or null when i is not below the point count.
    PointTag* getPoint(int i) const;
    bool isSideOpen(int i) const;
    // Bit k set when triangle i is the first triangle of its side k.
    void getOwnedSideMask(int& mask, int i) const;
    void getSideOpposites(Na3DSegment& side, PointTag*& opposite1, PointTag*& opposite2,
                          int i) const;
    // False without sides or with any open side.
    bool isClosed() const;
    void recalcBoundingBox();
    // A number no other solid or state of this one had: it changes with every recalcBoundingBox,
    // which every change of the points and triangles is followed by. Caches built from the
    // geometry (the display's vertex buffers) compare it to know they are stale.
    uint64_t getChangeStamp() const { return m_changeStamp; }
    void deletePointAddedData();

    // The triangles of the fan of the point's incident triangle: that triangle, then those across
    // the leaving sides, then (for an open fan) those across the arriving sides.
    bool getTrianglesAroundPoint(std::vector<TriangleIterator>& out, const PointIterator& p) const;
    // Calls visit(triangle) for the same triangles in the same order, until visit returns false:
    // a walk that has its answer stops there instead of listing the rest of the fan.
    template <class Visit>
    void visitTrianglesAroundPoint(const PointTag* p, Visit&& visit) const;
    bool getSidesAroundPoint(std::vector<SideIterator>& out, const PointIterator& p) const;

    // The consistency check of the whole structure; "" when every invariant holds, else what
    // failed first. requireClosed also asks every side to have two triangles. On a locked solid
    // it also walks every point's fan, which must meet triangles that have the point as a
    // corner, each once; oneFanEach (true straight after lock, not after the indexed rebuild or
    // erasing, which may leave one point on fans that meet only there) asks it to meet them all.
    std::string checkConsistency(bool requireClosed = false, bool oneFanEach = false) const;

protected:
    PointTag* newPoint(const Na3DPoint& p);
    SideTag* newSide(PointTag* start, PointTag* end);
    // Side i of a triangle being added joins the open side s running the other way: s's ends
    // become the tags of corners i + 1 and i.
    void joinSide(TriangleTag* t, int i, SideTag* s, PointTag* tag[3], bool matched[3]);
    // The rest of adding a triangle once its sides that join are joined: a point for each corner
    // that no joined side brought, a side for each side not joined (made(k, side) is told of
    // each, in side order).
    template <class Made>
    void completeTriangle(TriangleTag* t, const Na3DPoint corner[3], PointTag* tag[3],
                          const bool matched[3], Made&& made);
    void widenBox(const Na3DPoint& p);
    void deleteTags();
    // A tag made in this solid's pool (or where its allocation trait says).
    template <typename Tag, typename... Args>
    Tag* make(Args&&... args) {
        return new (m_pool) Tag(std::forward<Args>(args)...);
    }

    NaTagPool m_pool;  // this solid's tags; dropped at once by clear and the destructor

    std::vector<TriangleTag*> m_triangles;
    std::vector<PointTag*> m_points;
    std::vector<SideTag*> m_sides;
    Na3DPointCellIndex<SideTag*> m_openSides;  // open sides at their midpoints
    // The cached box, empty at +-infinity (NaBoxValues.h).
    double m_maxX = -NaEmptyBoxBound, m_maxY = -NaEmptyBoxBound, m_maxZ = -NaEmptyBoxBound;
    double m_minX = NaEmptyBoxBound, m_minY = NaEmptyBoxBound, m_minZ = NaEmptyBoxBound;
    bool m_locked = false;
    uint64_t m_changeStamp = nextChangeStamp();

    static uint64_t nextChangeStamp() {
        static std::atomic<uint64_t> counter{0};
        return ++counter;
    }
};

#include "mesh/NaTSolidBase_impl.h"

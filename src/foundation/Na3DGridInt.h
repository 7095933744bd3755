#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <unordered_set>
#include <vector>

#include "foundation/Na3DPoint.h"

// The ray tracer's acceleration grid: a box divided into nx * ny * nz equal cells, each listing
// the identifiers of the parts that may occupy it. Parts enter by their box, or (triangles) only
// into the cells their plane crosses. A segment O + t D (t in 0..1) is walked through the cells in
// the order it pierces them; the identifiers of the parts whose boxes it meets come out one at a
// time, each once per walk, with a flag that tells when the walk has entered a new cell.
//
// Filling happens on one thread before any walk; then any number of threads walk at once, each
// with its own context. Records, cell items, the cell array and the contexts live on the grid
// heap (NaPrivateHeap::gridHeap()).
//
// Calling order for one ray: startRay; while nextId returns true, use the identifier (and
// cellBox when the new-cell flag is set); then endRay. After a startRay that returned false there
// is no context.
//
// Every tolerance is relative: to the cell size where a plane meets a cell, to the grid's extent
// where a ray runs parallel to a face, to the triangle's size in the triangle test. A grid of tiny
// or huge parts therefore lists and finds them exactly as one of unit size.
//
// After the last insertion, pack() lays the cell lists out as one array of item numbers per
// occupied cell, contiguous in memory, with one bit a cell telling the empty ones, one bit a block
// of 8 x 8 x 8 cells telling the blocks with nothing in them (which a walk leaves in one go, at
// the very cell the cell-by-cell walk would reach), and the records as one array; walks read
// those from then on. A grid filled for packing
// (fillForPacking) keeps no cell lists while it is filled.
class Na3DGridInt {
public:
    // A part: its box in normalised grid coordinates, u = (v - min) / extent per axis, in the
    // order max x, max y, max z, min x, min y, min z, its identifier, and for a triangle the
    // number of its Triangle (-1 for a part that entered by its box).
    struct Record {
        float box[6];
        int id;
        int triangle;
    };
    struct Item {
        const Record* record;
        Item* next;
    };
    // A triangle's corner p2 and its sides e1 = p0 - p2, e2 = p1 - p2, for the test of a segment
    // against it. The sides are kept in single precision (relative to the triangle's own size
    // that moves the corners by about 1e-7 of it); the test trusts itself only for segments at
    // least minSine (sine of the angle) off the triangle's plane, a bound that grows as the
    // triangle thins, and leaves flatter segments to the box test and the part.
    // With the caller's object for the triangle, a record takes one cache line exactly.
    struct alignas(64) Triangle {
        double base[3];
        float e1[3];
        float e2[3];
        int id;
        float minSine;
        const void* object;
    };
    // A node of the triangle tree: its own box as its lowest corner and a step per axis, the
    // boxes of its four children as whole numbers of steps from that corner (each the union of
    // the child's triangles' boxes as the test of one triangle takes it, rounded outward, so a
    // child's stored box always holds its exact box), and the children: a node's number, or for
    // a leaf ~(first triangle << 2 | count - 1); 0 for no child. One cache line exactly.
    struct alignas(64) TreeNode {
        float base[3];
        float step[3];
        uint8_t lo[3][4];
        uint8_t hi[3][4];
        int32_t child[4];
    };
    // A leaf's child code and back.
    static int32_t leafCode(size_t first, size_t count) {
        return ~int32_t((uint32_t(first) << 2) | uint32_t(count - 1));
    }
    static uint32_t leafFirst(int32_t child) { return ~uint32_t(child) >> 2; }
    static uint32_t leafCount(int32_t child) { return (~uint32_t(child) & 3) + 1; }
    // A child's bound on one axis in normalised coordinates (the walk in double precision and
    // the rounding of the boxes both take it from here).
    static double childBound(const TreeNode& node, int axis, uint8_t offset) {
        return double(node.base[axis]) + double(offset) * double(node.step[axis]);
    }
    // A node or leaf of the tree still to visit, with the segment parameter where the segment
    // enters its box.
    struct TreeEntry {
        double enter;
        int32_t child;
    };
    struct RayContext;

    // Box as max x, max y, max z, min x, min y, min z (min and max are sorted per axis; an axis of
    // zero extent is widened on both sides by NaEpsilon for a scene of 1 to 1024 units, by the
    // same share of a smaller or larger one). Counts below 1 are taken as 1.
    Na3DGridInt(float maxX, float maxY, float maxZ, float minX, float minY, float minZ, int nx,
                int ny, int nz);
    virtual ~Na3DGridInt();
    Na3DGridInt(const Na3DGridInt&) = delete;
    Na3DGridInt& operator=(const Na3DGridInt&) = delete;

    // Lists the part in every cell its box covers (clamped to the grid); always true.
    bool insertBox(float maxX, float maxY, float maxZ, float minX, float minY, float minZ, int id);
    // vertices: x, y, z of each of the three vertices in turn; plane: normal x, y, z and offset d
    // (normal . p + d = 0). Lists the part in the cells of its box that the plane passes through
    // or comes within 1e-4 of a cell's depth along the normal of (so that a triangle on a cell
    // boundary is listed on both sides). false (nothing stored) when the normal is degenerate:
    // |nx| + |ny| + |nz| no more than 5e-8 of |(p1 - p0) x (p2 - p0)| (taken the same way), or
    // a sliver whose sides are parallel to 1e-7; the caller then inserts it by its box.
    // A segment meets a triangle record only where it passes through the triangle (within 1e-4
    // of its size) as well as through its box.
    // object: the caller's own object for the triangle, which nextTriangle hands back (and asks
    // the memory for, its first kObjectBytes, as soon as the triangle passes the test); null for
    // none.
    bool insertTriangle(const double* vertices, const double* plane, int id,
                        const void* object = nullptr);
    // Lays the cells out for walking (see above); once, after the last insertion. cell() lists
    // are gone afterwards.
    void pack();
    // Before the first insertion, for a grid that will be packed: insertions then only note
    // their cells (eight bytes an entry, given back by pack()) and keep no cell lists at all, so
    // that filling leaves nothing behind on the grid heap. cell() is empty in this mode.
    void fillForPacking();
    // Room for this many triangles before they are inserted, so that the triangle array is
    // neither regrown nor copied to its size when packed.
    void reserveTriangles(size_t count);
    bool packed() const { return m_packed; }
    // Before the first insertion: triangles go into the tree of boxes (see above) instead of
    // the cells; nextId then reports only the parts that entered by their box, and
    // nextTriangle the triangles.
    void treeForTriangles();
    bool hasTriangleTree() const { return m_useTree; }
    // Whether any cell lists a part (a grid whose parts are all in its tree lists none, and a
    // walk through its cells can be left out).
    bool cellsListParts() const { return m_packed ? !m_cellItems.empty() : m_itemCount > 0; }

    // false (no context) when the segment misses the grid, or runs parallel to a slab (a vector
    // component within 5e-5 of zero) outside it.
    bool startRay(RayContext*& context, const Na3DPoint& origin, const Na3DPoint& vector) const;
    // The same walk in a context the caller owns and reuses from ray to ray (a per-thread
    // scratch context of the renderer): once its lists have grown, a walk allocates nothing and
    // takes no lock. The context is never passed to endRay.
    bool startRay(RayContext& context, const Na3DPoint& origin, const Na3DPoint& vector) const;
    // The next part met by the segment; false when the walk has ended. newCell is true when the
    // walk entered a new cell since the previous identifier (and on the first call).
    bool nextId(RayContext* context, int& id, bool& newCell) const;
    // Box of the walk's current cell in world coordinates; always true.
    bool cellBox(float* maxOut, float* minOut, const RayContext* context) const;
    // The same in double precision, exactly the boundaries the walk steps at.
    bool cellBox(double* maxOut, double* minOut, const RayContext* context) const;
    // After startRay on a packed grid with a triangle tree: the next triangle whose test the
    // segment passes (the test a walk through cells applies), from the nearest boxes on, each
    // once; false when there is none left. Boxes that the segment enters beyond the context's
    // limit are passed over.
    bool nextTriangle(RayContext* context, int& id) const;
    // The same, with the object the triangle was inserted with.
    bool nextTriangle(RayContext* context, int& id, const void*& object) const;
    // The same, with the triangle's last corner (x, y, z of vertices[6..8] as inserted, bit for
    // bit), which stays where it is while the grid lives: a caller whose exact test needs the
    // corners finds that one in the memory the walk has just read.
    bool nextTriangle(RayContext* context, int& id, const void*& object,
                      const double*& lastCorner) const;
    // The triangles inserted, after pack() (in the tree's order when there is a tree; each knows
    // its identifier and object). A caller that keeps a triangle's number finds its last corner
    // and object here without a walk.
    size_t triangleCount() const { return m_triangles.size(); }
    const Triangle& triangle(size_t number) const { return m_triangles[number]; }
    // The walks' test of a triangle record, for the line origin + t vector with t >= 0 (any
    // length, given as vectorLength): false only where the line cannot pass through the
    // triangle, so a part whose test it fails has no hit on the line either.
    static bool mayCross(const Triangle& t, const double* origin, const double* vector,
                         double vectorLength);
    // How much of an object the walk asks the memory for when its triangle passes the test:
    // the caller's exact test then finds what it reads there on its way.
    static constexpr int kObjectBytes = 72;
    // The limit of nextTriangle, as a segment parameter (no limit after startRay): a caller that
    // has found a hit at s needs nothing beyond it.
    static void limitTriangles(RayContext* context, double s);
    // Frees the context; null is ignored.
    void endRay(RayContext* context) const;

    // A packed grid without a triangle tree whose cells list at most kFewParts parts in all: a
    // caller may test every part a walk could report instead of walking the cells (for a room
    // of a few dozen parts, setting up and stepping through the cells costs more than the tests).
    static constexpr int kFewParts = 64;
    bool fewParts() const { return !m_few.empty(); }
    // On such a grid: the identifiers of every part listed in a cell whose test (the one nextId
    // applies) the segment passes, in no particular order; ids holds kFewParts. -1, with no
    // walk, when startRay would return false. The context is the caller's, as for startRay; no
    // walk follows in it.
    int metParts(RayContext& context, const Na3DPoint& origin, const Na3DPoint& vector,
                 int* ids) const;

    int countX() const { return m_n[0]; }
    int countY() const { return m_n[1]; }
    int countZ() const { return m_n[2]; }
    // Head of the list of cell (x, y, z) (before pack()).
    const Item* cell(int x, int y, int z) const {
        return m_cells ? m_cells[x + y * m_n[0] + z * m_layer] : nullptr;
    }
    size_t recordCount() const { return m_recordTotal; }
    // Bytes the grid holds (cells, lists, records and triangles).
    size_t memoryBytes() const;

private:
    void cellRange(const float* nbox, int axis, int& lo, int& hi) const;
    void addItem(int linear, const Record* r, size_t number);
    Record* newRecord();
    void finishPacking();
    void finishBlocks();
    bool step(RayContext* c) const;
    bool blockEmpty(const RayContext* c) const;
    bool leaveBlock(RayContext* c) const;
    static bool boxMet(const RayContext* c, const float* box);
    static bool boxEntered(const RayContext* c, const float* box, double& tIn);
    void push(RayContext* c, const TreeEntry* met, int count) const;
    void prefetchLeaf(int32_t child) const;
    void prefetchNode(int32_t child) const;
    static constexpr int kTreeWalkDouble = 8;
    bool nextTreeTriangle(RayContext* c, const Triangle*& found) const;
    template <int kWalk>
    bool walkTree(RayContext* c, const Triangle*& found) const;
    static int metDouble(const RayContext* c, const TreeNode& node, TreeEntry* met);
    void buildTree();
    int buildNode(size_t first, size_t count, int depth);
    size_t sahSplit(size_t first, size_t count, int& axis, const double* lo, const double* hi);
    void rangeBox(size_t first, size_t count, float* box) const;
    static void setChildBoxes(TreeNode& node, const float (*boxes)[6], int count);
    static bool remember(RayContext* c, const void* key);
    // The triangle's normalised box, widened by NaEpsilon, from its stored corners.
    void triangleBox(const Triangle& t, float* box) const;
    void setCell(RayContext* c) const;
    bool startSegment(RayContext& c, const Na3DPoint& origin, const Na3DPoint& vector,
                      double& tNear, double& tFar) const;
    void finishFew();

    std::deque<Record> m_records;
    std::vector<Triangle> m_triangles;
    Item** m_cells = nullptr;
    size_t m_itemCount = 0;
    bool m_packed = false;
    bool m_bulk = false;
    bool m_useTree = false;
    // The triangle tree (m_triangles in the order of its leaves); node 0 is the root.
    std::vector<TreeNode> m_tree;
    // Per node of the tree whose children are all leaves, its triangles (first and count, which
    // are next to each other); count 0 for other nodes. A walk that goes down to such a node asks
    // for its triangles while the node itself is still on its way, rather than after.
    struct NodeTriangles {
        uint32_t first;
        uint32_t count;
    };
    std::vector<NodeTriangles> m_nodeTriangles;
    bool m_treeInside = false;       // every box of the tree within [-1, 2] in normalised units
    bool m_trianglesCached = false;  // packed: the triangles few enough to need no prefetching
    size_t m_recordTotal = 0;
    std::vector<std::pair<uint32_t, uint32_t>> m_pending;  // bulk filling: cell, packed item
    std::vector<Record> m_recordArray;                     // packed records, in insertion order
    // packed: the k-th cell that lists anything lists m_cellItems[start[k]..start[k+1])
    std::vector<uint32_t> m_cellStart;
    // packed: record numbers of boxes, or for a triangle kTriangleItem + its number (a packed
    // triangle needs no record: its box follows from its corners)
    std::vector<uint32_t> m_cellItems;
    static constexpr uint32_t kTriangleItem = 0x80000000u;
    // packed: one bit a cell, set for a cell that lists something (small enough to stay in the
    // cache while the walk crosses the many empty cells)
    std::vector<uint64_t> m_occupied;
    std::vector<uint32_t> m_occupiedBefore;  // packed: occupied cells before each bit word
    // packed: one bit a block of kBlock^3 cells, set for a block with an occupied cell
    static constexpr int kBlockShift = 3;
    std::vector<uint64_t> m_blockOccupied;
    int m_blocks[2] = {1, 1};  // blocks along x, and x times y
    // fewParts(): every listed part once, as its packed item, and its normalised box (as the
    // walk tests it) per axis as lowest and highest bound, in double precision.
    std::vector<uint32_t> m_few;
    std::vector<double> m_fewLo[3];
    std::vector<double> m_fewHi[3];
    int m_n[3];
    int m_layer;  // nx * ny
    int m_last[3];
    float m_max[3];
    float m_min[3];
    float m_extent[3];
    float m_invExtent[3];
    float m_cellSize[3];
    float m_invCellSize[3];
};

// The walk state of one ray (its own, so that threads can walk at once).
struct Na3DGridInt::RayContext {
    // Records (or triangles) already reported in this walk; searched linearly while few, then
    // through the set.
    std::vector<const void*> reported;
    std::unordered_set<const void*> reportedSet;
    double origin[3];
    double vector[3];
    double originN[3];    // origin in normalised coordinates
    double invVecN[3];    // 1 / (vector in normalised units), per non-degenerate axis
    int enterSide[3];     // per axis, box index of the slab bound the segment enters through
    int index[3];         // current cell
    int sign[3];          // +1, -1, or 0 for a degenerate axis
    double invVector[3];  // 1 / vector per non-degenerate axis
    double next[3];       // segment parameter of the next cell boundary per axis
    double delta[3];      // segment parameter per cell per axis
    double tFar;          // where the walk ends
    double vectorLength;  // |vector|
    int linear;
    const Item* item;                  // before pack
    const uint32_t* cursor = nullptr;  // packed
    const uint32_t* cursorEnd = nullptr;
    bool newCell;
    // Packed: items already tested in this walk, by their low bits, as the walk's stamp (high
    // half) with the item. A part listed in several cells along the segment is tested once (its
    // test does not depend on the cell); one pushed out by another is simply tested again.
    uint64_t stamp = 0;
    uint64_t tested[64];
    // The search of the triangle tree: the nodes still to visit, with the segment parameter
    // where the segment enters each, the nearest on top; the leaf being tested; the limit.
    TreeEntry treeStack[96];
    // A segment that moves along every axis tests the four boxes of a node at once in single
    // precision, each axis's parameters widened by treeSlack (more than that precision can
    // lose on boxes inside the grid), so that it never passes over a box the test in double
    // precision would enter. treeWalk is then the pattern of the axes it rises along (bit a
    // for axis a), the test of each pattern knowing which bounds the segment enters through;
    // kTreeWalkDouble for the test in double precision.
    int treeWalk = 0;
    float treeOrigin[3];
    float treeInverse[3];
    float treeSlack[3];
    int treeTop = 0;
    uint32_t leafAt = 0;
    uint32_t leafEnd = 0;
    // Of the leaf's triangles from leafAt on, one bit each (lowest first): whether the segment
    // passed its plane test (taken for the whole leaf at once when the walk enters it).
    uint32_t leafPassed = 0;
    double treeLimit = 0;
    float treeLimitSingle = 0;  // the limit as the test in single precision takes it
};

// Inline: the nearest-hit search narrows the limit at every better hit, and each walk starts
// without one.
inline void Na3DGridInt::limitTriangles(RayContext* c, double s) {
    c->treeLimit = s;
    c->treeLimitSingle = s > 1e30 ? std::numeric_limits<float>::infinity() : float(s) + 1e-6f;
}

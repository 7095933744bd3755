#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/NaLargePageAllocator.h"

// One photon as callers see it: where it landed, its power (red, green, blue) and its direction
// of travel when it landed; splitAxis (0 x, 1 y, 2 z) is set by balancing.
struct NaPhoton {
    float position[3];
    float power[3];
    float direction[3];
    uint8_t splitAxis;
};

// The photons of the photon pass and the irradiance estimates made from them: the photons are
// collected (from several threads), arranged once into a left-balanced kd-tree in heap order
// (the children of node i are 2i and 2i + 1, node 1 the root) and then searched for the k
// nearest photons with a bounded max-heap of squared distances.
//
// Storage: while photons arrive, fixed-size blocks that storing threads fill without a lock
// (each thread takes runs of slots from one atomic counter and fills them in turn, so that one
// thread stores its photons in order); balancing packs them into one contiguous
// array of 32-byte records in heap order, entry 0 a dummy so that photons are numbered from 1.
// A record keeps the position and power as floats and the unit direction as three signed 16-bit
// fractions (the facing test of an estimate sees it to within 3e-5). Every node with a child is
// searched, also the last node of an even count, which is the only child of its parent.
//
// Estimates can be precomputed at a part of the photons (those stored with the normal of the
// surface they met): an estimate asked for at a point with the same photon count is then the
// precomputed one of the nearest such photon on a surface facing the same way, which costs one
// nearest-neighbour search instead of a k-nearest one. Each such estimate is made the first time
// it is asked for and kept (a render asks for a part of them only), the same value whichever
// thread makes it.
class NaPhotonMap {
    struct IrradianceSet;  // a set of kept estimates (below)

public:
    // `capacity` is the number of photons expected; the map makes its storing blocks as photons
    // arrive (so an unused hint costs nothing) and has no limit below 2^31 photons.
    explicit NaPhotonMap(int capacity);
    NaPhotonMap(const NaPhotonMap&) = delete;
    NaPhotonMap& operator=(const NaPhotonMap&) = delete;
    virtual ~NaPhotonMap();

    // The search radius of estimates (stored as a float, with its square).
    void setMaxDistance(float r);
    // Adds a photon. Thread-safe and lock-free. Without memory for it the photon is dropped.
    // `surfaceNormal`, when given, is the unit normal of the surface on the side the photon
    // arrived from; only photons stored with it can carry a precomputed estimate. `order`: where
    // the photon comes in the map's order (the number of the photon of the pass that stored
    // it, say); photons of one order stored by one thread keep the order they were stored in,
    // and so do photons stored without one. The map, the tree and the precomputed estimates
    // depend on that order alone, not on which threads stored the photons when.
    void store(const float* power, const float* position, const float* direction,
               const float* surfaceNormal = nullptr, uint32_t order = 0);
    // Multiplies the power of the photons stored since the previous call (all on the first).
    // The photons stored after it come after those stored before it in the map's order.
    void scalePhotonPower(float factor);
    // Builds the kd-tree; once, after the last store. The work is shared by up to `threads`
    // threads (0: one per processor); the tree does not depend on their number.
    void balance(unsigned threads = 1);
    // The irradiance at a point with the given surface normal from up to `count` photons nearer
    // than the search radius that arrive at the front of the surface (direction . normal < 0):
    // their power / (pi r^2), r^2 the squared distance of the farthest photon used. Fewer than 8
    // photons found give 0. Read-only; any number of threads at once after balancing.
    void irradianceEstimate(float* irradiance, const float* position, const float* normal,
                            int count) const;

    // The two precomputations below may run at once for sets of different counts (or one at
    // photons and one at points): each builds its set apart and adds it under a lock.
    //
    // After balancing: takes every `spacing`-th photon (4 or 64) of those stored with a surface
    // normal as a point where the estimate of `count` photons is kept, and arranges those points
    // into a kd-tree of their own (on up to `threads` threads, 0: one per processor). Estimates
    // for several counts can be kept side by side. With `makeNow` the estimates are made here,
    // on the threads while the tree is laid out, in the order of the photons' search tree,
    // where neighbours find their photons in the caches: for a set a render asks nearly all of
    // (made one by one as asked for, in no order, each costs more).
    void precomputeIrradiance(int count, unsigned threads = 0, int spacing = 4,
                              bool makeNow = false);
    // After balancing: keeps the estimate of `count` photons at every `spacing`-th of the
    // given points (six floats each: a position and the unit normal of its surface), points on
    // surfaces that hold no photons of their own (glass, mirrors), where estimates are asked
    // for all the same. They are kept apart from the estimates at photons and found with
    // `atPoints` set.
    void precomputeIrradianceAt(const std::vector<float>& points, int count, unsigned threads = 0,
                                int spacing = 1);
    // The precomputed estimate for `count` photons nearest to the position among those on a
    // surface facing within about 25 degrees of the normal, no farther than the search radius
    // (those at photons, or with `atPoints` those at the given points). False (irradiance
    // untouched) when there is none or nothing was precomputed for that count. Any number of
    // threads at once: the first to need an estimate makes it.
    bool precomputedIrradiance(float* irradiance, const float* position, const float* normal,
                               int count, bool atPoints = false) const;
    // precomputedIrradiance in two steps, for callers with many look-ups to make: the first
    // finds the estimate (and asks for its memory without waiting for it), the second reads it.
    // `found` false: precomputedIrradiance would give false; otherwise readPrecomputed gives
    // what it would give.
    struct KeptEstimateRef {
        const IrradianceSet* set = nullptr;  // null (with `found`): black, no photon near
        int64_t entry = -1;
        bool found = false;
    };
    KeptEstimateRef findPrecomputed(const float* position, const float* normal, int count,
                                    bool atPoints = false) const;
    void readPrecomputed(const KeptEstimateRef& ref, float* irradiance) const;
    // The number of estimates precomputed for `count` photons (0 when none were).
    int precomputedCount(int count, bool atPoints = false) const;
    // Beside the estimates of `count` photons kept at this map's photons, keeps the estimate of
    // `otherCount` photons of `other` at the same points (with the same normals): a caller that
    // wants the estimates of both maps at a point finds them with one search. Each is made the
    // first time it is asked for, or with `makeNow` here on up to `threads` threads (0: one per
    // processor). After both maps are balanced and the set of `count` photons is precomputed;
    // `other` must outlive the set. False when there is no such set.
    bool keepEstimatesBeside(int count, const NaPhotonMap& other, int otherCount,
                             unsigned threads = 0, bool makeNow = false);
    // Whether an estimate found (not black) carries the other map's estimate beside it, and that
    // estimate.
    bool hasEstimateBeside(const KeptEstimateRef& ref) const;
    void readEstimateBeside(const KeptEstimateRef& ref, float* irradiance) const;

    int photonCount() const;
    int halfCount() const { return m_halfCount; }
    float maxDistance() const { return m_maxDistance; }
    // Photon i, 1 <= i <= photonCount() (in heap order after balancing, in the order of storing
    // before).
    NaPhoton photon(int i) const;
    void getBounds(float* maxOut, float* minOut) const;

    // A photon record as the kd-tree keeps it.
    struct Node {
        float position[3];
        float power[3];
        int16_t direction[3];
        uint8_t splitAxis;
        uint8_t flags;
    };
    static_assert(sizeof(Node) == 32, "photon records are 32 bytes");

    // Where a precomputed estimate is made: the point and the unit surface normal there (signed
    // 16-bit fractions). The estimate itself is kept apart, beside its state, and the split axes
    // live in the search tree.
    struct IrradianceNode {
        float position[3];
        int16_t normal[3];
    };

private:
    struct Block;
    Block* blockFor(uint64_t slot);
    uint64_t takeSlot();
    void freeBlocks();
    const Node* storedNode(uint64_t slot) const;

    NaLargeVector<Node> m_nodes;  // heap order after balancing; [0] a dummy
    NaLargeVector<uint32_t> m_normals;  // packed surface normals beside m_nodes
    // The search trees of estimates and of precomputed estimates: points in buckets of at most
    // 8, split at the median of the longer side of their box, laid out depth first so that a
    // subtree is one run of memory.
    struct SearchNode {
        float split;     // a bucket of estimates: the bits of its normals' summary
        uint32_t axis;   // 0, 1, 2; 3 for a bucket
        uint32_t first;  // bucket: first entry; split: the right child (the left one follows)
        uint32_t last;   // bucket: one past its last entry
    };
    // Precomputed estimates, in the order of their search tree, one set per photon count. The
    // nearest-estimate walk reads only the positions and normals, kept side by side in 16-byte
    // records beside the entries (a bucket of eight takes 128 bytes in one run instead of 256,
    // or of two runs elsewhere); a bucket node's unused split holds a summary of its normals,
    // so that buckets facing away are passed over.
    struct FacingPoint {
        float p[3];
        uint32_t normal;  // three signed 10-bit fractions of 511, as the map packs normals
    };
    static_assert(sizeof(FacingPoint) == 16, "facing points are 16 bytes");
    // A point of the grid below: a facing point with the number of its entry beside it, so
    // that the point found is told in the same read.
    struct GridPoint {
        float p[3];
        uint32_t normal;
        uint32_t entry;
    };
    static_assert(sizeof(GridPoint) == 20, "grid points are 20 bytes");
    struct KeptEstimate {
        float irradiance[3];
        uint32_t state;  // read and written atomically
    };
    //
    // An entry's estimate is made when first asked for and kept in `kept`, beside its state
    // (one 16-byte record, so that an estimate found costs one read): whether its irradiance is
    // there (kMade), being written by another thread (kMaking; a thread that finds it so makes
    // its own copy) or not yet made. The estimate at a photon is made with the normal
    // the photon was stored with (`photonNormals`, packed as in m_normals), that at a given point
    // with the entry's normal.
    struct IrradianceSet {
        int count = 0;
        bool atPoints = false;
        NaLargeVector<IrradianceNode> entries;  // where the estimates are made
        NaLargeVector<SearchNode> tree;
        NaLargeVector<FacingPoint> points;
        NaLargeVector<uint32_t> photonNormals;
        mutable NaLargeVector<KeptEstimate> kept;  // filled in as asked for
        // Another map's estimates at the same entries (keepEstimatesBeside), filled in as asked
        // for; empty when not kept.
        const NaPhotonMap* besideMap = nullptr;
        int besideCount = 0;
        mutable NaLargeVector<KeptEstimate> beside;
        // A uniform grid over the same points, cells of about the points' spacing: the nearest
        // estimate is looked for in the point's cell and the 26 around it first, which reads
        // a few independent runs of memory instead of a chain of tree nodes; only when those
        // cannot settle it does the tree walk go on from what they found. Each cell lists its
        // points (copies of `points` with their entry numbers) in entry order.
        float gridOrigin[3] = {0, 0, 0};
        double gridCell = 0;  // 0: no grid
        double gridInverse = 0;  // 1 / gridCell, taken once
        int gridCells[3] = {0, 0, 0};
        NaLargeVector<uint32_t> gridStart;  // points of cell c: [gridStart[c], gridStart[c + 1])
        NaLargeVector<GridPoint> gridPoints;
    };
    static void buildFacingSearch(IrradianceSet& set, unsigned threads);
    static void buildFacingGrid(IrradianceSet& set);
    // The nearest estimate of a set facing the normal, strictly nearer than sqrt(best2)
    // (`best` its entry, or -1), through the grid and then, if needed, the tree.
    static void nearestFacing(const IrradianceSet& set, const float* position,
                              const float* normal, float& best2, int64_t& best);
    std::vector<IrradianceSet> m_sets;
    std::mutex m_setsLock;  // held while a precomputation removes or adds a set
    // Builds the tree of a set whose positions and normals are set; its estimates are yet to make.
    void finishIrradianceSet(IrradianceSet& set, unsigned threads) const;
    // The set of kept estimates of `count` photons at photons or at points; null when none is made.
    const IrradianceSet* setOf(int count, bool atPoints) const;
    // The estimate of entry i of a set, made now if it was not yet; with `besideOf`, the
    // estimate of the set's other map kept beside it.
    void irradianceOfEntry(const IrradianceSet& set, size_t i, float* irradiance,
                           bool besideOf = false) const;
    // A grid over the photons' bounds, cells of half the search radius (larger when the bounds
    // would need too many), with the photons' positions and node numbers sorted by cell: a
    // search whose neighbourhood holds few photons scans them in place of walking the tree, and
    // a point without photons within the radius is told without searching.
    struct CellEntry {
        float position[3];
        int32_t node;
    };
    NaLargeVector<CellEntry> m_cellEntries;
    NaLargeVector<uint32_t> m_cellStart;  // entries of cell c: [m_cellStart[c], m_cellStart[c + 1])
    int m_cells[3] = {0, 0, 0};
    double m_cellSize = 0;
    void buildCellGrid(unsigned threads = 1);
    // The runs of grid entries in the cells that reach within the search radius of a point (at
    // most 6 x 6 x 6 cells, as a cell is at least half the radius), up to the first run that brings their photons past `limit`; false
    // for a point that is not finite.
    struct CellSpans {
        uint32_t begin[216], end[216];
        int count = 0;
        size_t photons = 0;
    };
    bool cellsNear(const float* position, CellSpans& spans, size_t limit) const;
    bool nothingWithinRadius(const float* position) const;
    // Per cell: whether a photon lies in the cells a point of that cell can reach within the
    // radius; a point in an unmarked cell has no photon near without walking its cells. Built
    // on up to `threads` threads.
    NaLargeVector<uint8_t> m_nearMask;
    void buildNearMask(unsigned threads);
    bool noPhotonsNearCell(const float* position) const;
    // The photons' search tree. Balancing writes its entries (in node order) as it lays the
    // photons out; the tree is then built over them.
    NaLargeVector<SearchNode> m_searchNodes;
    NaLargeVector<CellEntry> m_searchEntries;
    void buildSearchTree(unsigned threads);
    int m_count = 0;               // photons in m_nodes after balancing
    bool m_balanced = false;
    int m_halfCount = 0;
    uint64_t m_firstUnscaled = 0;  // slot of the first photon not yet scaled
    std::vector<uint64_t> m_storingRounds;  // the slots at which scalePhotonPower ended a round
    float m_boundsMax[3] = {-1e8f, -1e8f, -1e8f};
    float m_boundsMin[3] = {1e8f, 1e8f, 1e8f};
    float m_maxDistance = 0;
    float m_maxDistanceSquared = 0;
    // Storing: slots handed out by one counter in runs, a run to a thread; the blocks they fall
    // in are made by the first thread to need them. A slot of a run that its thread never
    // filled stays empty. `m_runOwner` names the runs of this map since its last rescaling: a
    // thread's run of another name is not continued.
    std::atomic<uint64_t> m_slots{0};
    std::atomic<uint64_t> m_runOwner{0};
    std::unique_ptr<std::atomic<Block*>[]> m_blocks;
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "foundation/Na3DHash.h"
#include "foundation/Na3DOctree.h"
#include "foundation/Na3DPoint.h"
#include "foundation/NaTolerance.h"
#include "implicit/Na3DPOctreeInt.h"
#include "implicit/NaImplicitFactor.h"
#include "implicit/NaImplicitManager_Records.h"
#include "implicit/NaLatticeMap.h"
#include "platform/NaReadWriteGuard.h"

// How the factor index splits its nodes: its leaves are sized by the factors, not by how many
// factors there are. A factor asks for a node to be split when it fits in the node on every
// axis, and a node splits once more factors ask than it has children, at any depth up to 16.
// Around factors of about one size the leaves therefore stop at no less than half that size,
// each factor is listed by at most three leaves along an axis (four where it ends exactly on
// their bounds), and the work of adding a factor does not grow with the number stored. A factor
// longer than a node on some axis (a line, a flat box) does not ask for a split there, so that a
// few thin factors are not listed by ever smaller leaves along their length.
struct NaImplicitFactorIndexPolicy {
    template <class E>
    using InsertArg = const E&;
    static NaPrivateHeap& heap() { return NaPrivateHeap::octreeHeap(); }
    static bool maySplit(uint32_t, int depth) { return depth < 16; }
    static bool asksForSplit(const float* e, const float* n) {
        for (int a = 0; a < 3; ++a)
            if (e[a] - e[a + 3] > n[a] - n[a + 3]) return false;
        return true;
    }
    static constexpr int kSplitAbove = 8;
};

// The metaball polygoniser. It sums its factors into one field (blending only the pairs that may
// blend) and keeps the iso-surface at level 0.5 as polygons in a sparse set of cubic cells of a
// regular lattice. It finds the cells by tracking the surface from a seed per factor and repairs
// only the region that added and removed factors touched.
//
// One instance exists, with T = Na3DViewImplicitColorParam.
//
// Topics by file: NaImplicitManager.cpp (lattice, factors, polygon hand-out),
// NaImplicitManager_Evaluate.cpp (field and colour blending), NaImplicitManager_Cell.cpp (one
// cell's polygons), NaImplicitManager_Track.cpp (surface tracking, full and incremental update),
// NaImplicitManager_Ray.cpp (rays against the exact surface, gradient).
//
// Cost: the work is bounded by a cell budget per surface. A flood from one seed visits at most
// the budget's cells (and a full rebuild at most four budgets over all its surfaces, so that
// many factors on a fine lattice cannot multiply it) and a seed search walks at most that many
// steps. The budget is kSurfaceCellBudget, widened in a full rebuild to the sum of what each
// factor's own surface may need (capped per factor), so that a scene of many factors is
// finished while a surface that would need far more (a warp that stretches a factor over a huge
// extent, a field with a fine ripple) is left unfinished at that point instead of taking minutes
// and gigabytes; budgetExhausted() says so. Lattice indices are
// clamped to +-kIndexLimit, so a factor placed absurdly far away cannot overflow them.
//
// Threads: every change (factors, cells, cell size) and every rebuild runs on the user-interface
// thread inside the document's update bracket. Render and pick threads read the factor index
// through the box and point queries below, which take the index's replacement guard: the index
// is replaced (when a factor lands too far away for its root to grow to) only after every such
// reader has left. Cells and polygons have no lock of their own; nobody reads them while they
// change.
template <class T>
class NaImplicitManager {
public:
    using Factor = NaImplicitFactor<T>;
    using Corner = NaImplicitManager_VertexData<T>;
    using Voxel = NaImplicitManager_Voxel<T>;
    using FactorIndex = Na3DOctreeBase<Factor*, NaImplicitFactorIndexPolicy>;

    // The lattice box (max x, y, z, min x, y, z): its minimum is the lattice origin; the cell
    // size starts at a hundredth of its extent per axis. The factor index covers the box.
    NaImplicitManager(double maxX, double maxY, double maxZ, double minX, double minY, double minZ);
    virtual ~NaImplicitManager();
    NaImplicitManager(const NaImplicitManager&) = delete;
    NaImplicitManager& operator=(const NaImplicitManager&) = delete;

    // ---- lattice and factors ----------------------------------------------------------------
    // False (nothing changes) when a size is no positive number whose reciprocal is finite. The
    // lattice works in the unit the size gives (however small: a part drawn in metres), so it
    // sets no smallest size of its own; what is too fine beside the metaballs is for the caller
    // to judge. Stored cells are not touched: the caller rebuilds. Sets the snap fraction and
    // the length unit with the size.
    bool setCellSize(double sx, double sy, double sz);
    // Registers the factor and records its box as changed; the surface is not updated.
    void addFactor(Factor* factor);
    bool addFactorAndUpdate(Factor* factor);
    // Unregisters the factor and records its box as changed; false (nothing changes) when the
    // index did not hold it.
    bool removeFactor(Factor* factor);
    int factorCount() const;
    // Every registered factor (unspecified order).
    void getAllFactors(std::vector<Factor*>& out);
    // Reader queries of the factor index (new[] arrays the caller deletes; null and count 0 when
    // none). Safe from any thread.
    Factor** findFactorsInBox(int& count, float maxX, float maxY, float maxZ, float minX,
                              float minY, float minZ);
    Factor** findFactorsAtPoint(int& count, float x, float y, float z);

    // ---- the surface ------------------------------------------------------------------------
    // Applies the pending changes; false when nothing was pending.
    bool update();
    // Rebuilds every cell from the factor seeds.
    // Both pass on an exception (memory that could not be had) with no cell stored and nothing
    // pending: the surface is empty until the next rebuild, never half torn.
    void polygonizeAll();
    // The polygons cell by cell (cell index order), as a new[] array of pointers the caller
    // deletes; null with count 0 when no cell is stored. Valid until the next rebuild or update.
    NaImplicitManager_Polygon** getAllPolygons(int& count);
    // Where the vertices' single-precision positions are measured from. It is (0, 0, 0) while the
    // factors lie within kVertexReach cells of the origin (the default cell and a model of a few
    // hundred units keep their vertices in world coordinates, digit for digit); for a model
    // farther out (a detail of a building drawn in millimetres, a site at survey coordinates) it
    // is a lattice point near the factors, so that a vertex there keeps a float's precision of
    // its distance from the model instead of from the origin. A full rebuild chooses it; an
    // update keeps it, and rebuilds in full instead where the changed region lies out of reach
    // of it while the whole scene would come within reach of a new one. Readers turn a vertex
    // into its world position with positionOf (valid until the next rebuild or update).
    Na3DPoint vertexOrigin() const {
        return Na3DPoint(m_vertexOrigin[0], m_vertexOrigin[1], m_vertexOrigin[2]);
    }
    Na3DPoint positionOf(const NaImplicitManager_FPoint& v) const {
        return Na3DPoint(m_vertexOrigin[0] + v.x, m_vertexOrigin[1] + v.y, m_vertexOrigin[2] + v.z);
    }
    int getPolygonCount() const { return m_polygonCount; }
    const Na3DPOctreeInt<Voxel*>& cells() const { return m_cells; }
    // Every stored cell in the cell index's order.
    void collectCells(std::vector<Voxel*>& out) const;

    // ---- field ------------------------------------------------------------------------------
    // Field minus iso level over a factor list (each factor evaluated once; pairs that may not
    // blend count one member each, by the depth-first search of the blending rule). Points are
    // world coordinates in double precision: far from the origin a float would not tell the
    // lattice points of a fine cell apart.
    double evaluate(Factor* const* list, int count, double x, double y, double z) const;
    // The same with the blended colour, as a new record; with `keep` the record joins the
    // corner record list of the running rebuild or update, which frees it.
    Corner* evaluateWithColor(double x, double y, double z, Factor* const* list, int count,
                              bool keep);
    // Field minus iso level over the factors whose boxes contain the point.
    double evaluateAt(double x, double y, double z);
    // Ten times the derivative of the field at the point along each axis, by central differences
    // with the step of naImplicitGradientStepAt for the smallest cell size (0.0005 for cells from
    // 0.032 up).
    void getGradient(double& gx, double& gy, double& gz, double x, double y, double z);

    // ---- seeds ------------------------------------------------------------------------------
    bool findSeedCell(int& i, int& j, int& k, double cx, double cy, double cz, int top);
    // Bisects for the surface between two points (at most 20 rounds).
    bool findRootOnSegment(Na3DPoint& out, const Na3DPoint& a, const Na3DPoint& b);

    // ---- one cell ---------------------------------------------------------------------------
    Corner* cellCorner(int i, int j, int k, int corner, Factor* const* list, int count);
    Corner* cornerAt(int i, int j, int k, Factor* const* list, int count);
    void edgeVertex(Corner& colour, NaImplicitManager_FPoint& vertex, const Corner* A,
                    const Corner* B, int a, int b, const Voxel& cell, Factor* const* list,
                    int count);
    void polygonizeCell(Voxel& cell, Corner* const corners[8], Factor* const* list, int count);

    // ---- rays -------------------------------------------------------------------------------
    // Nearest crossing of the ray O + t D with the surface over all cells; the normal points out.
    bool intersectRay(double& t, Na3DPoint& normal, const Na3DPoint& origin,
                      const Na3DPoint& direction);
    // Crossing inside one cell's widened box, with the contributing factors' colours and
    // weights (new[] arrays the caller frees).
    bool intersectRayCell(double& t, Na3DPoint& normal, T*& colours, double*& weights, int& count,
                          const Voxel& cell, const Na3DPoint& origin, const Na3DPoint& direction);
    // The same crossing with the contributing factors themselves (new[] arrays the caller frees),
    // for the ray tracer, which shades a hit from the factors' figures.
    bool intersectRayInCell(double& t, Na3DPoint& normal, Factor**& factors, double*& weights,
                            int& count, const Voxel& cell, const Na3DPoint& origin,
                            const Na3DPoint& direction);
    bool findRootOnSegment(Na3DPoint& hit, double& value, double& t, Factor**& factors,
                           double*& weights, int& count, double tIn, double tOut,
                           const Na3DPoint& p0, const Na3DPoint& p1);
    // The value at a point with the contributing factors and their weights; count 0 (arrays
    // null) when the point is farther from the surface than the tolerance.
    void evaluateWithContributions(double& value, Factor**& factors, double*& weights, int& count,
                                   double x, double y, double z, float tolerance,
                                   Factor* const* list, int n) const;

    // ---- fields read directly ---------------------------------------------------------------
    bool m_smooth = true;
    double m_cellSize[3] = {1, 1, 1};
    double m_cellBoxSize[3] = {1.25, 1.25, 1.25};
    double m_inverseCellSize[3] = {1, 1, 1};
    // A vertex whose share of its lattice edge, from either end, is below this lies on that end:
    // 0.0005 length units over the largest cell edge (see lengthUnit).
    double m_snap = 0;
    double m_changed[6] = {0, 0, 0, 0, 0, 0};
    double m_lattice[6] = {0, 0, 0, 0, 0, 0};
    double m_factorExtent[6] = {0, 0, 0, 0, 0, 0};
    bool m_changedFlag = false;
    double m_iso = 0.5;

    // The largest padded region an incremental update repairs; larger changes rebuild fully.
    static constexpr long long kIncrementalLimit = 1000000;
    // The most cells one surface may visit in a full rebuild (see Cost above).
    static constexpr long long kSurfaceCellBudget = 250000;
    // Lattice indices beyond this magnitude are clamped.
    static constexpr int kIndexLimit = 1 << 26;
    // How far from the vertex origin, in cells (on the largest cell edge), a vertex may lie: a
    // float holds it there to 2^-14 of a cell.
    static constexpr double kVertexReach = 1024;
    // The most cells a full rebuild widens its budgets to for a scene (a cell with its
    // polygons takes some 650 bytes: this is near three gigabytes); past this the surface is
    // left unfinished and said to be so.
    static constexpr long long kSceneCellLimit = 1LL << 22;
    // The budget per surface (kSurfaceCellBudget unless changed; at least 1); a full rebuild
    // visits at most four budgets over all its surfaces. Until a budget is set here, a full
    // rebuild widens both to what its factors may need together (see factorCells), up to
    // kSceneCellLimit, so that a scene of many factors is finished; a budget set here holds as
    // given.
    long long cellBudget() const { return m_cellBudget; }
    void setCellBudget(long long cells) {
        m_cellBudget = cells < 1 ? 1 : cells;
        m_budgetFollowsScene = false;
    }
    // A generous count of the cells the surface of the factor alone can cross at the present
    // cell size: twice its box's surface measured in cell faces, at most kSurfaceCellBudget. A
    // blend of factors crosses no more cells than their sum.
    long long factorCells(Factor* factor) const;
    // Whether the last full rebuild stopped a surface or a seed search at the budget. While it
    // is so, an update rebuilds in full under the same budget, so that the surface shown stays
    // the one a rebuild of the scene gives.
    bool budgetExhausted() const { return m_budgetExhausted; }

    // The length in which the polygoniser's fixed lengths are measured: the snap distance and the
    // step of the central differences (0.0005 each) and the slack of a ray's slab test. Those
    // lengths suit the document's default cell of 3 units: for a cell of 2 to 4 units (on its
    // largest axis) the unit is 1, and for any other it is the power of two that brings the cell
    // into that range. A cell of any size thus snaps and steps by the same share of itself,
    // within a factor of two, so that a model drawn a thousand times smaller or larger (a part in
    // metres, a site in millimetres) with its cell in proportion is polygonised as at ordinary
    // size, and the default cell keeps every digit.
    double lengthUnit() const { return m_lengthUnit; }

private:
    struct FaceRecord {
        Voxel* cell;
        Corner* corners[4];
        int face;
    };

    // Sum of the counted contributions (iso not subtracted); fills `values` and `counted` (n
    // entries each) when given.
    double blendedSum(Factor* const* list, int n, double x, double y, double z, double* values,
                      unsigned char* counted) const;
    // The vertex origin for factors in `box` (see vertexOrigin), and whether a box lies within
    // reach of the present one.
    void chooseVertexOrigin(const NaPointBounds& box);
    bool withinVertexReach(const double* box) const;
    void widen(double* box, const double* by, bool& set);
    Factor** cellFactors(int i, int j, int k, int& count);
    // A factor that is a plain ball (see NaMetaBallFigure::plainTerms) with its terms, so that
    // a cell's evaluations compute its value inline; other factors are called.
    struct BallTerms {
        double centre[3];
        double radiusSquared, weight;
        bool plain;
    };
    // A cell's factor list held for its evaluations. Whether every pair of it blends is asked
    // once for the list (evaluation runs per corner and per normal): the evaluations of that
    // very list skip the pair scan while it is held.
    class CellList {
    public:
        CellList(NaImplicitManager& m, int i, int j, int k);
        ~CellList();
        CellList(const CellList&) = delete;
        CellList& operator=(const CellList&) = delete;
        Factor** list = nullptr;
        int count = 0;

    private:
        NaImplicitManager& m_manager;
        // Outside a pass the list is copied here from the index's answer.
        std::vector<Factor*> m_own;
        const BallTerms* m_terms = nullptr;
    };
    // The factor index as a pass sees it, by blocks of kBinCells^3 cells: the index nodes that
    // meet a block, in the order the index's box query visits them, with their listed entries.
    // A cell's list is read from its block by the same tests and in the same order as the box
    // query over the index would give it, without walking the tree, taking its lock or
    // allocating. Valid only during a pass (the index does not change then).
    static constexpr int kBinCells = 8;
    struct BinNode {
        const float* box;
        int parent;              // index in the block's node list; -1 for the root
        int itemBegin, itemEnd;  // the node's listed entries in `items`
    };
    struct BinItem {
        const float* box;
        const void* entry;  // identity of the listed entry (an entry may be listed by many nodes)
        Factor* factor;
        BallTerms terms;
    };
    // One cell list of a block, kept for every cell of the block that has the same list.
    struct CellMemo {
        std::vector<Factor*> factors;
        std::vector<BallTerms> terms;  // parallel to factors; empty when no factor is a plain ball
        int blends = -1;               // whether every pair may blend; -1 until asked
    };
    struct Bin {
        std::vector<BinNode> nodes;
        std::vector<BinItem> items;
        // Per axis, the class of each slice of cells: slices whose bounds compare alike with
        // every node and entry box of the block give every test of the query the same answer,
        // so cells whose slices are of the same classes on all three axes have the same list.
        unsigned char sliceClass[3][kBinCells] = {};
        int classCount[3] = {0, 0, 0};
        std::vector<int> memoOfClass;  // by class triple; -1 until a cell asks
        std::vector<CellMemo> memos;
    };
    const Bin& binOf(int i, int j, int k);
    static BallTerms ballTermsOf(Factor* f);
    // The factors whose boxes meet the cell, as the index's box query lists them (in its
    // order), with their ball terms. The reference is valid until the next call.
    CellMemo& cellMemo(int i, int j, int k);
    void gatherCellFactors(const Bin& bin, int i, int j, int k, CellMemo& out);
    // The terms of the list being evaluated, when it is the held cell list that has them.
    const BallTerms* termsOf(Factor* const* list, int n) const {
        return list == m_termsList && n == m_termsCount && list ? m_terms : nullptr;
    }
    bool knownToBlend(Factor* const* list, int n) const {
        return list == m_blendingList && n == m_blendingCount && list;
    }
    void cellBox(int i, int j, int k, float box[6]) const;
    void latticePoint(int i, int j, int k, double p[3]) const;
    // Sets the cell size with what follows from it: reciprocal, widened box, unit and snap.
    void applyCellSize(const double size[3]);
    static bool faceCrossed(Corner* const c[4]);
    static void neighbour(int f, int& i, int& j, int& k);
    void destroyCell(Voxel* cell);
    void beginPass(bool withCache);
    void endPass();
    void rebuildAll();
    bool updateChanged();
    void dropSurfaceAfterFailure();
    // The cells a full rebuild has visited: one bit per cell, in blocks of 8 x 8 x 8 cells found
    // through a lattice map. The flood moves between neighbours, so the block of the last
    // question mostly answers the next one, and the bits of a whole surface stay in cache.
    class VisitedCells {
    public:
        explicit VisitedCells(std::size_t cells) : m_index(static_cast<int>(cells / 128 + 64)) {}
        bool contains(int i, int j, int k) {
            const std::uint64_t* b = block(i >> 3, j >> 3, k >> 3, false);
            return b && ((b[k & 7] >> (((j & 7) << 3) | (i & 7))) & 1u);
        }
        void insert(int i, int j, int k) {
            block(i >> 3, j >> 3, k >> 3, true)[k & 7] |= std::uint64_t(1)
                                                          << (((j & 7) << 3) | (i & 7));
        }

    private:
        std::uint64_t* block(int bi, int bj, int bk, bool make) {
            if (m_last < 0 || bi != m_key[0] || bj != m_key[1] || bk != m_key[2]) {
                int slot = -1;
                if (!m_index.find(slot, bi, bj, bk)) {
                    if (!make) return nullptr;
                    slot = static_cast<int>(m_bits.size() / 8);
                    m_bits.resize(m_bits.size() + 8, 0);
                    m_index.insert(bi, bj, bk, slot);
                }
                m_last = slot;
                m_key[0] = bi, m_key[1] = bj, m_key[2] = bk;
            }
            return m_bits.data() + 8 * static_cast<std::size_t>(m_last);
        }
        NaLatticeMap<int> m_index;
        std::vector<std::uint64_t> m_bits;
        int m_key[3] = {0, 0, 0};
        int m_last = -1;
    };
    void trackSurface(int i, int j, int k, VisitedCells& visited);
    bool insideInner(int i, int j, int k) const;
    long long slotOf(int i, int j, int k) const;
    void trackFromFace(Voxel* border, int face, Corner* const corners[4]);
    void trackFromSeed(int i, int j, int k);
    void floodRegion(std::vector<FaceRecord>& stack);

    NaLatticeMap<int>* m_binIndex = nullptr;  // block (i, j, k) to its slot in m_bins
    std::vector<Bin> m_bins;
    std::vector<unsigned char> m_binVisited;  // scratch of gatherCellFactors
    std::vector<const void*> m_binFound;      // scratch of gatherCellFactors
    FactorIndex* m_factors = nullptr;
    NaReadWriteGuard m_indexGuard;
    Na3DPOctreeInt<Voxel*> m_cells;
    std::deque<Corner> m_cornerRecords;
    NaLatticeMap<Corner*>* m_cornerCache = nullptr;
    NaLatticeMap<NaImplicitManager_FPoint*>* m_normalHash = nullptr;
    std::vector<Voxel*> m_region;
    int m_inner[6] = {0, 0, 0, 0, 0, 0};  // i1, j1, k1, i0, j0, k0
    int m_regionSize[2] = {0, 0};         // nx, ny of the padded region
    int m_polygonCount = 0;
    long long m_cellBudget = kSurfaceCellBudget;
    bool m_budgetFollowsScene = true;
    // The budgets of the running full rebuild: per surface, and over all its surfaces.
    long long m_surfaceBudget = kSurfaceCellBudget;
    long long m_passBudget = 4 * kSurfaceCellBudget;
    long long m_passCells = 0;                // cells visited by the running full rebuild
    Factor* const* m_blendingList = nullptr;  // the held cell list whose pairs all blend
    Factor* const* m_termsList = nullptr;     // the held cell list with ball terms, and them
    const BallTerms* m_terms = nullptr;
    int m_termsCount = 0;
    int m_blendingCount = 0;
    bool m_budgetExhausted = false;
    double m_lengthUnit = 1;
    double m_vertexOrigin[3] = {0, 0, 0};
    // The factors' box at the last full rebuild, widened by every change since.
    NaPointBounds m_sceneBox;
};

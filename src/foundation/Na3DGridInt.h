#pragma once

#include <cstdint>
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
class Na3DGridInt {
public:
    // A part: its box in normalised grid coordinates, u = (v - min) / extent per axis, in the
    // order max x, max y, max z, min x, min y, min z, and its identifier.
    struct Record {
        float box[6];
        int id;
    };
    struct Item {
        const Record* record;
        Item* next;
    };
    struct RayContext;

    // Box as max x, max y, max z, min x, min y, min z (min and max are sorted per axis; an axis of
    // zero extent is widened by NaEpsilon on both sides). Counts below 1 are taken as 1.
    Na3DGridInt(float maxX, float maxY, float maxZ, float minX, float minY, float minZ, int nx,
                int ny, int nz);
    virtual ~Na3DGridInt();
    Na3DGridInt(const Na3DGridInt&) = delete;
    Na3DGridInt& operator=(const Na3DGridInt&) = delete;

    // Lists the part in every cell its box covers (clamped to the grid); always true.
    bool insertBox(float maxX, float maxY, float maxZ, float minX, float minY, float minZ, int id);
    // vertices: x, y, z of each of the three vertices in turn; plane: normal x, y, z and offset d
    // (normal . p + d = 0). Lists the part only in the cells of its box that the plane crosses.
    // false (nothing stored) when |nx| + |ny| + |nz| <= 5e-8.
    bool insertTriangle(const double* vertices, const double* plane, int id);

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
    // Frees the context; null is ignored.
    void endRay(RayContext* context) const;

    int countX() const { return m_n[0]; }
    int countY() const { return m_n[1]; }
    int countZ() const { return m_n[2]; }
    // Head of the list of cell (x, y, z).
    const Item* cell(int x, int y, int z) const {
        return m_cells ? m_cells[x + y * m_n[0] + z * m_layer] : nullptr;
    }
    size_t recordCount() const { return m_records.size(); }

private:
    void cellRange(const float* nbox, int axis, int& lo, int& hi) const;
    void addItem(int linear, const Record* r);
    bool step(RayContext* c) const;
    static bool recordMet(const RayContext* c, const Record* r);

    std::vector<Record*> m_records;
    Item** m_cells = nullptr;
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
    // Records already reported in this walk; searched linearly while few, then through the set.
    std::vector<const Record*> reported;
    std::unordered_set<const Record*> reportedSet;
    double origin[3];
    double vector[3];
    float originN[3];  // origin in normalised coordinates
    float invVecN[3];  // 1 / (vector in normalised units), per non-degenerate axis
    int enterSide[3];  // per axis, box index of the slab bound the segment enters through
    int index[3];      // current cell
    int lastIndex[3];
    int sign[3];         // +1, -1, or 0 for a degenerate axis
    float stepT[3];      // walk parameter per cell
    float remaining[3];  // walk parameter to the next cell boundary
    int linear;
    const Item* item;
    bool newCell;
};

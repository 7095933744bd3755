#include "foundation/Na3DGridInt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>

#include <emmintrin.h>
#include <immintrin.h>

#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "platform/NaLargePages.h"
#include "platform/NaPrivateHeap.h"

namespace {

// The bits set in a word, in a few arithmetic steps: the build does not assume the processor's
// own count instruction, and the library's call for it costs more than this on every cell a
// walk enters.
inline int bitsSet(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return int((x * 0x0101010101010101ull) >> 56);
}

NaPrivateHeap& gridHeap() {
    return NaPrivateHeap::gridHeap();
}

// Slab test tolerances of the walk: fractions of the segment, and of the grid's extent for the
// origin of a segment parallel to a face.
const float kParallel = 5e-5f;
// A segment axis that moves less than this fraction of a cell over the whole segment is taken as
// parallel: the walk never steps along it.
const double kStill = 1e-9;
// A plane within this fraction of a cell's depth along the normal lists the triangle there.
const double kPlaneMargin = 1e-4;
// The triangle test accepts weights down to -kWeightMargin (the parts' own tests allow at most
// 5e-5) and, within kGrazing of the plane's direction, leaves the decision to the part.
const double kWeightMargin = 1e-4;
const double kGrazing = 1e-7;
// The sine below which the test with sides rounded to single precision leaves the decision to
// the part, per (L^2 / twice the area)^2 of the triangle (see insertTriangle).
const double kRoundedSides = 4e-3;
// Triangles of a grid up to this size are taken to stay in the nearest caches during walks.
const size_t kCachedTriangleBytes = 16 * 1024;

// Gives the vector exactly its size, in fresh memory advised for large pages. A walk reaches the
// triangles and the tree nodes of a fine mesh all over tens of megabytes; in 4 KiB pages nearly
// every node and leaf it touches also misses the address cache.
template <class T>
void fitInLargePages(std::vector<T>& v) {
    if (v.size() * sizeof(T) < 2 * kNaLargePage) {
        v.shrink_to_fit();
        return;
    }
    std::vector<T> fitted;
    fitted.reserve(v.size());
    naAdviseLargePages(fitted.data(), fitted.capacity() * sizeof(T));
    fitted.assign(v.begin(), v.end());
    v.swap(fitted);
}

}  // namespace

static_assert(sizeof(Na3DGridInt::TreeNode) == 64, "a tree node is one cache line");

void Na3DGridInt::reserveTriangles(size_t count) {
    if (count <= m_triangles.capacity()) return;
    m_triangles.reserve(count);
    naAdviseLargePages(m_triangles.data(), m_triangles.capacity() * sizeof(Triangle));
}

Na3DGridInt::Na3DGridInt(float maxX, float maxY, float maxZ, float minX, float minY, float minZ,
                         int nx, int ny, int nz) {
    const float mx[3] = {maxX, maxY, maxZ};
    const float mn[3] = {minX, minY, minZ};
    const int n[3] = {nx, ny, nz};
    // A flat scene's axis gets a little depth so that the cell size is not zero: NaEpsilon for a
    // scene of 1 to 1024 units, the same share of a smaller or larger one.
    double widest = 0;
    for (int a = 0; a < 3; ++a) widest = std::max(widest, std::fabs(double(mx[a]) - mn[a]));
    const float depth = float(naLengthTolerance(NaEpsilon, widest));
    for (int a = 0; a < 3; ++a) {
        float hi = std::max(mx[a], mn[a]), lo = std::min(mx[a], mn[a]);
        if (hi == lo) {
            hi += depth;
            lo -= depth;
        }
        m_n[a] = std::max(1, n[a]);
        m_last[a] = m_n[a] - 1;
        m_min[a] = lo;
        m_extent[a] = hi - lo;
        m_max[a] = m_min[a] + m_extent[a];
        m_invExtent[a] = 1.0f / m_extent[a];
        m_cellSize[a] = m_extent[a] / float(m_n[a]);
        m_invCellSize[a] = 1.0f / m_cellSize[a];
    }
    m_layer = m_n[0] * m_n[1];
    const size_t cells = size_t(m_layer) * size_t(m_n[2]);
    m_cells = static_cast<Item**>(gridHeap().allocate(cells * sizeof(Item*)));
    std::fill(m_cells, m_cells + cells, nullptr);
}

Na3DGridInt::~Na3DGridInt() {
    const size_t cells = size_t(m_layer) * size_t(m_n[2]);
    if (m_cells) {
        for (size_t i = 0; i < cells; ++i)
            for (Item* it = m_cells[i]; it;) {
                Item* next = it->next;
                gridHeap().destroy(it);
                it = next;
            }
        gridHeap().deallocate(m_cells, cells * sizeof(Item*));
    }
}

size_t Na3DGridInt::memoryBytes() const {
    size_t bytes = sizeof(*this) + m_triangles.capacity() * sizeof(Triangle) +
                   m_tree.capacity() * sizeof(TreeNode) +
                   m_nodeTriangles.capacity() * sizeof(NodeTriangles);
    if (m_packed)
        return bytes + m_recordArray.capacity() * sizeof(Record) +
               (m_cellStart.capacity() + m_cellItems.capacity()) * sizeof(uint32_t) +
               (m_occupied.capacity() + m_blockOccupied.capacity()) * sizeof(uint64_t) +
               m_occupiedBefore.capacity() * sizeof(uint32_t);
    const size_t cells = size_t(m_layer) * size_t(m_n[2]);
    // Heap blocks are rounded to 16 bytes.
    return bytes + m_records.size() * sizeof(Record) + (m_cells ? cells * sizeof(Item*) : 0) +
           m_itemCount * 16 + m_pending.capacity() * sizeof(m_pending[0]);
}

// Cells lo..hi-1 covered on one axis by a normalised box.
void Na3DGridInt::cellRange(const float* nbox, int a, int& lo, int& hi) const {
    const double umin = nbox[a + 3], umax = nbox[a];
    if (std::isnan(umin) || std::isnan(umax)) {
        lo = hi = 0;
        return;
    }
    const double l = std::floor(umin * m_n[a]);
    const double h = std::floor(umax * m_n[a]) + 1.0;
    lo = l < 1.0 ? 0 : (l > m_n[a] ? m_n[a] : int(l));
    hi = h > m_n[a] ? m_n[a] : (h < 0.0 ? 0 : int(h));
}

void Na3DGridInt::fillForPacking() {
    if (m_bulk || m_packed || !m_records.empty()) return;
    const size_t cells = size_t(m_layer) * size_t(m_n[2]);
    gridHeap().deallocate(m_cells, cells * sizeof(Item*));
    m_cells = nullptr;
    m_bulk = true;
}

void Na3DGridInt::treeForTriangles() {
    if (m_packed || m_recordTotal > 0) return;
    m_useTree = true;
}

void Na3DGridInt::addItem(int linear, const Record* r, size_t item) {
    if (m_bulk) {
        m_pending.emplace_back(uint32_t(linear), uint32_t(item));
        return;
    }
    Item* it = gridHeap().create<Item>(Item{r, m_cells[linear]});
    m_cells[linear] = it;
    ++m_itemCount;
}

Na3DGridInt::Record* Na3DGridInt::newRecord() {
    if (m_packed) throw std::logic_error("Na3DGridInt: insertion after pack");
    m_records.push_back(Record{});
    Record* r = &m_records.back();
    r->triangle = -1;
    ++m_recordTotal;
    return r;
}

bool Na3DGridInt::insertBox(float maxX, float maxY, float maxZ, float minX, float minY, float minZ,
                            int id) {
    const float box[6] = {maxX, maxY, maxZ, minX, minY, minZ};
    Record* r = newRecord();
    for (int a = 0; a < 3; ++a) {
        r->box[a] = (box[a] - m_min[a]) * m_invExtent[a];
        r->box[a + 3] = (box[a + 3] - m_min[a]) * m_invExtent[a];
    }
    r->id = id;
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) cellRange(r->box, a, lo[a], hi[a]);
    for (int z = lo[2]; z < hi[2]; ++z)
        for (int y = lo[1]; y < hi[1]; ++y)
            for (int x = lo[0]; x < hi[0]; ++x)
                addItem(x + y * m_n[0] + z * m_layer, r, m_records.size() - 1);
    return true;
}

// (Inlined: the tree's walk takes the box of every triangle that passes the plane test, on
// nearly every ray.)
__attribute__((always_inline)) inline void Na3DGridInt::triangleBox(const Triangle& t,
                                                                    float* box) const {
    for (int a = 0; a < 3; ++a) {
        const double p0 = t.base[a] + double(t.e1[a]), p1 = t.base[a] + double(t.e2[a]),
                     p2 = t.base[a];
        const double hi = std::max({p0, p1, p2});
        const double lo = std::min({p0, p1, p2});
        box[a] = float((hi - m_min[a]) * m_invExtent[a] + NaEpsilon);
        box[a + 3] = float((lo - m_min[a]) * m_invExtent[a] - NaEpsilon);
    }
}

bool Na3DGridInt::insertTriangle(const double* v, const double* plane, int id, const void* object) {
    const double nrm[3] = {plane[0], plane[1], plane[2]};
    const double d = plane[3];
    // The triangle's own normal measures what "degenerate" means at its size.
    const double e1[3] = {v[3] - v[0], v[4] - v[1], v[5] - v[2]};
    const double e2[3] = {v[6] - v[0], v[7] - v[1], v[8] - v[2]};
    const double own[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                           e1[0] * e2[1] - e1[1] * e2[0]};
    const double ownSum = std::fabs(own[0]) + std::fabs(own[1]) + std::fabs(own[2]);
    const double nSum = std::fabs(nrm[0]) + std::fabs(nrm[1]) + std::fabs(nrm[2]);
    if (!(nSum > 5e-8 * ownSum) || !(nSum > 0)) return false;
    const double l1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
    const double l2 = std::sqrt(e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2]);
    const double ownLength = std::sqrt(own[0] * own[0] + own[1] * own[1] + own[2] * own[2]);
    if (!(ownLength > 1e-7 * l1 * l2)) return false;
    for (int k = 0; k < 9; ++k)
        if (!std::isfinite(v[k])) return false;

    if (m_packed) throw std::logic_error("Na3DGridInt: insertion after pack");
    if (m_triangles.size() >= kTriangleItem)
        throw std::length_error("Na3DGridInt: too many triangles");
    Triangle tri;
    tri.id = id;
    tri.object = object;
    for (int a = 0; a < 3; ++a) {
        tri.base[a] = v[6 + a];
        tri.e1[a] = float(v[a] - v[6 + a]);
        tri.e2[a] = float(v[3 + a] - v[6 + a]);
        if (!std::isfinite(tri.e1[a]) || !std::isfinite(tri.e2[a])) return false;
    }
    {
        // Rounding the sides moves the corners by about 1e-7 of the longest side L; the weights
        // of a crossing then move by about 2e-7 (L^2 / twice the area)^2 / sine. Trust the test
        // where that stays a tenth of its margin.
        const double l3 =
            std::sqrt((e2[0] - e1[0]) * (e2[0] - e1[0]) + (e2[1] - e1[1]) * (e2[1] - e1[1]) +
                      (e2[2] - e1[2]) * (e2[2] - e1[2]));
        const double longest = std::max({l1, l2, l3});
        const double q = longest * longest / ownLength;
        tri.minSine = float(std::min(2.0, std::max(kGrazing, kRoundedSides * q * q)));
    }
    const size_t number = m_triangles.size();
    m_triangles.push_back(tri);
    if (m_useTree) {
        // Listed by the tree that pack() builds.
        ++m_recordTotal;
        return true;
    }
    float box[6];
    triangleBox(tri, box);
    // Filled for packing, a triangle keeps no record; otherwise its record lists it.
    const Record* r = nullptr;
    if (!m_bulk) {
        Record* nr = newRecord();
        std::copy(box, box + 6, nr->box);
        nr->id = id;
        nr->triangle = int(number);
        r = nr;
    } else {
        ++m_recordTotal;
    }
    const size_t item = kTriangleItem | number;
    int lo[3], hi[3];
    for (int a = 0; a < 3; ++a) cellRange(box, a, lo[a], hi[a]);

    // The plane meets a cell when n . corner + d lies within a small margin of zero somewhere
    // between the cell's corners of smallest and largest n . corner. The margin is a fraction of
    // the cell's depth along n, so neither the scale of n nor the size of the cells matters, and
    // a plane on a cell boundary is listed on both sides of it.
    double depth = 0;
    for (int a = 0; a < 3; ++a) depth += std::fabs(nrm[a]) * double(m_cellSize[a]);
    const double margin = kPlaneMargin * depth;
    for (int z = lo[2]; z < hi[2]; ++z)
        for (int y = lo[1]; y < hi[1]; ++y)
            for (int x = lo[0]; x < hi[0]; ++x) {
                const int idx[3] = {x, y, z};
                double low = d, high = d;
                for (int a = 0; a < 3; ++a) {
                    const double c0 = double(m_min[a]) + double(idx[a]) * double(m_cellSize[a]);
                    const double c1 = c0 + double(m_cellSize[a]);
                    if (nrm[a] > 0) {
                        low += nrm[a] * c0;
                        high += nrm[a] * c1;
                    } else {
                        low += nrm[a] * c1;
                        high += nrm[a] * c0;
                    }
                }
                if (low <= margin && high >= -margin)
                    addItem(x + y * m_n[0] + z * m_layer, r, item);
            }
    return true;
}

void Na3DGridInt::pack() {
    if (m_packed) return;
    if (m_useTree) buildTree();
    const size_t cells = size_t(m_layer) * size_t(m_n[2]);
    // Records by their position, so that items can name them by number.
    if (m_records.size() >= kTriangleItem) throw std::length_error("Na3DGridInt: too many records");
    m_recordArray.assign(m_records.begin(), m_records.end());
    // Triangles are named by their own number, boxes by their record's.
    std::unordered_map<const Record*, uint32_t> number;
    {
        uint32_t k = 0;
        for (const Record& r : m_records) {
            if (r.triangle < 0) number.emplace(&r, k);
            ++k;
        }
    }
    m_cellItems.clear();
    if (m_bulk) {
        // Straight to the packed layout, with no array over every cell (a fine mesh's grid has
        // millions of cells, most of them empty): the occupied bits first, then a counting sort
        // by occupied cell; within a cell the latest entry first, as a cell list has it.
        m_occupied.assign((cells + 63) / 64, 0);
        for (const auto& e : m_pending) m_occupied[e.first >> 6] |= uint64_t(1) << (e.first & 63);
        m_occupiedBefore.assign(m_occupied.size(), 0);
        size_t occupied = 0;
        for (size_t w = 0; w < m_occupied.size(); ++w) {
            m_occupiedBefore[w] = uint32_t(occupied);
            occupied += size_t(__builtin_popcountll(m_occupied[w]));
        }
        auto rank = [this](uint32_t i) {
            return size_t(m_occupiedBefore[i >> 6]) +
                   size_t(
                       __builtin_popcountll(m_occupied[i >> 6] & ((uint64_t(1) << (i & 63)) - 1)));
        };
        // Counts, summed so that each cell's entry is the end of its range; filling from the
        // oldest entry backward leaves it at the range's start.
        std::vector<uint32_t> starts(occupied + 1, 0);
        for (const auto& e : m_pending) ++starts[rank(e.first)];
        for (size_t k = 1; k < occupied; ++k) starts[k] += starts[k - 1];
        starts[occupied] = uint32_t(m_pending.size());
        m_cellItems.resize(m_pending.size());
        for (const auto& e : m_pending) m_cellItems[--starts[rank(e.first)]] = e.second;
        std::vector<std::pair<uint32_t, uint32_t>>().swap(m_pending);
        std::deque<Record>().swap(m_records);
        m_cellStart.swap(starts);
        m_bulk = false;
        m_packed = true;
        finishBlocks();
        return;
    }
    m_cellStart.assign(cells + 1, 0);
    m_cellItems.reserve(m_itemCount);
    for (size_t i = 0; i < cells; ++i) {
        m_cellStart[i] = uint32_t(m_cellItems.size());
        // The list order is kept: the walk reports parts in the order it did before packing.
        for (Item* it = m_cells[i]; it;) {
            const int tri = it->record->triangle;
            m_cellItems.push_back(tri >= 0 ? kTriangleItem | uint32_t(tri) : number.at(it->record));
            Item* next = it->next;
            gridHeap().destroy(it);
            it = next;
        }
    }
    m_cellStart[cells] = uint32_t(m_cellItems.size());
    gridHeap().deallocate(m_cells, cells * sizeof(Item*));
    m_cells = nullptr;
    m_itemCount = 0;
    std::deque<Record>().swap(m_records);
    m_packed = true;
    finishPacking();
}

// The bits of the occupied cells, and the item ranges kept for those cells only (most cells of
// a fine mesh's grid are empty).
void Na3DGridInt::finishPacking() {
    const size_t cells = size_t(m_layer) * size_t(m_n[2]);
    m_occupied.assign((cells + 63) / 64, 0);
    m_occupiedBefore.assign(m_occupied.size(), 0);
    std::vector<uint32_t> starts;
    for (size_t i = 0; i < cells; ++i) {
        if ((i & 63) == 0) m_occupiedBefore[i >> 6] = uint32_t(starts.size());
        if (m_cellStart[i + 1] == m_cellStart[i]) continue;
        m_occupied[i >> 6] |= uint64_t(1) << (i & 63);
        starts.push_back(m_cellStart[i]);
    }
    starts.push_back(m_cellStart[cells]);
    m_cellStart.swap(starts);
    finishBlocks();
}

// The bits of the blocks with an occupied cell.
void Na3DGridInt::finishBlocks() {
    const size_t cells = size_t(m_layer) * size_t(m_n[2]);
    int nb[3];
    for (int a = 0; a < 3; ++a) nb[a] = ((m_n[a] - 1) >> kBlockShift) + 1;
    m_blocks[0] = nb[0];
    m_blocks[1] = nb[0] * nb[1];
    const size_t blocks = size_t(m_blocks[1]) * size_t(nb[2]);
    m_blockOccupied.assign((blocks + 63) / 64, 0);
    for (size_t i = 0; i < cells; ++i) {
        if (!((m_occupied[i >> 6] >> (i & 63)) & 1)) continue;
        const int x = int(i % size_t(m_n[0])), y = int((i / size_t(m_n[0])) % size_t(m_n[1])),
                  z = int(i / size_t(m_layer));
        const size_t b = size_t(x >> kBlockShift) + size_t(y >> kBlockShift) * size_t(m_blocks[0]) +
                         size_t(z >> kBlockShift) * size_t(m_blocks[1]);
        m_blockOccupied[b >> 6] |= uint64_t(1) << (b & 63);
    }
    if (m_triangles.capacity() != m_triangles.size()) fitInLargePages(m_triangles);
    m_trianglesCached = m_triangles.size() * sizeof(Triangle) <= kCachedTriangleBytes;
    finishFew();
}

// The list of every listed part for metParts, when the parts are few.
void Na3DGridInt::finishFew() {
    m_few.clear();
    for (auto& v : m_fewLo) v.clear();
    for (auto& v : m_fewHi) v.clear();
    if (!m_tree.empty() || m_cellItems.empty()) return;
    std::vector<uint32_t> items(m_cellItems);
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    if (items.size() > size_t(kFewParts)) return;
    m_few = items;
    for (uint32_t item : m_few) {
        float box[6];
        if (item & kTriangleItem)
            triangleBox(m_triangles[item & ~kTriangleItem], box);
        else
            std::copy(m_recordArray[item].box, m_recordArray[item].box + 6, box);
        for (int a = 0; a < 3; ++a) {
            m_fewHi[a].push_back(double(box[a]));
            m_fewLo[a].push_back(double(box[a + 3]));
        }
    }
    // Room for the pair or four boxes metParts reads past the last box: boxes no segment meets.
    for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a) {
            m_fewHi[a].push_back(-1e300);
            m_fewLo[a].push_back(1e300);
        }
}

// The union of the boxes of triangles first..first+count-1, as triangleBox gives them.
void Na3DGridInt::rangeBox(size_t first, size_t count, float* box) const {
    for (int a = 0; a < 3; ++a) {
        box[a] = -std::numeric_limits<float>::infinity();
        box[a + 3] = std::numeric_limits<float>::infinity();
    }
    for (size_t i = first; i < first + count; ++i) {
        float b[6];
        triangleBox(m_triangles[i], b);
        for (int a = 0; a < 3; ++a) {
            box[a] = std::max(box[a], b[a]);
            box[a + 3] = std::min(box[a + 3], b[a + 3]);
        }
    }
}

// Splits the triangles into four groups, each cut in two across the axis and at the place where
// the boxes of the two sides promise a ray the least work (sahSplit),
// down to leaves of at most four; the triangles are put in the order of the leaves, so a leaf's
// triangles are next to each other in memory. Which boxes hold a triangle decides only how soon
// a walk reaches it: every triangle still gets its own test.
void Na3DGridInt::buildTree() {
    m_tree.clear();
    m_nodeTriangles.clear();
    if (m_triangles.empty()) return;
    if (m_triangles.size() >= (size_t(1) << 29))
        throw std::length_error("Na3DGridInt: too many triangles for the tree");
    m_tree.reserve(m_triangles.size() / 3 + 1);
    buildNode(0, m_triangles.size(), 0);
    fitInLargePages(m_tree);
    // A node's leaves hold one range of triangles between them (the triangles are in the order
    // of the leaves), though not in the order of its children.
    m_nodeTriangles.assign(m_tree.size(), NodeTriangles{0, 0});
    for (size_t k = 0; k < m_tree.size(); ++k) {
        const TreeNode& node = m_tree[k];
        uint32_t first = std::numeric_limits<uint32_t>::max(), count = 0;
        bool leaves = true;
        for (int32_t child : node.child) {
            if (child == 0) continue;
            if (child > 0) {
                leaves = false;
                break;
            }
            first = std::min(first, leafFirst(child));
            count += leafCount(child);
        }
        if (leaves && count > 0) m_nodeTriangles[k] = {first, count};
    }
    // Every node's box lies within the root's.
    const TreeNode& root = m_tree[0];
    m_treeInside = true;
    for (int a = 0; a < 3; ++a)
        if (childBound(root, a, 0) < -1 || childBound(root, a, 255) > 2) m_treeInside = false;
}

// The node's box is the union of its children's boxes; each child's bound is rounded outward to
// a whole number of steps, checked in the very arithmetic of childBound, so that a child's
// stored box always holds its exact box and no walk passes over a triangle for the rounding.
void Na3DGridInt::setChildBoxes(TreeNode& node, const float (*boxes)[6], int count) {
    for (int a = 0; a < 3; ++a) {
        float lo = std::numeric_limits<float>::infinity();
        float hi = -lo;
        for (int k = 0; k < count; ++k) {
            lo = std::min(lo, boxes[k][a + 3]);
            hi = std::max(hi, boxes[k][a]);
        }
        node.base[a] = lo;
        node.step[a] = float((double(hi) - double(lo)) / 255);
        while (childBound(node, a, 255) < double(hi))
            node.step[a] = std::nextafter(node.step[a], std::numeric_limits<float>::infinity());
        const double step = double(node.step[a]);
        for (int k = 0; k < 4; ++k) {
            if (k >= count) {
                // No child (child 0): an empty box.
                node.lo[a][k] = 255;
                node.hi[a][k] = 0;
                continue;
            }
            const double l = boxes[k][a + 3], h = boxes[k][a];
            int ql =
                step > 0 ? int(std::clamp(std::floor((l - double(lo)) / step), 0.0, 255.0)) : 0;
            while (ql > 0 && childBound(node, a, uint8_t(ql)) > l) --ql;
            int qh = step > 0 ? int(std::clamp(std::ceil((h - double(lo)) / step), 0.0, 255.0)) : 0;
            while (qh < 255 && childBound(node, a, uint8_t(qh)) < h) ++qh;
            node.lo[a][k] = uint8_t(ql);
            node.hi[a][k] = uint8_t(qh);
        }
    }
}

// Where to cut triangles first..first+count-1 (lo..hi per axis the range of three times their
// centres): of the cuts between bins of centres along any axis, the one that makes the sum, over
// the two sides, of the surface of a side's box times its number of triangles least (the work a
// ray crossing the whole can expect from the two boxes). The longest axis alone misses the
// better cut of a wavy surface often enough to cost its rays several per cent. The triangles are
// moved so that those before the cut come first, and axis becomes the axis of the cut; returns
// their number, 0 (axis unchanged) when no cut separates them.
size_t Na3DGridInt::sahSplit(size_t first, size_t count, int& axis, const double* lo,
                             const double* hi) {
    // Fine bins where a cut matters most; a small range near the leaves is cut about as well by
    // half as many, and the bins' set-up and sweeps would otherwise outweigh its triangles.
    constexpr int kBins = 32;
    const int binCount = count > 128 ? kBins : kBins / 2;
    struct Bin {
        double lo[3], hi[3];
        size_t count = 0;
    };
    auto area = [](const double* l, const double* h) {
        const double dx = h[0] - l[0], dy = h[1] - l[1], dz = h[2] - l[2];
        return dx * dy + dy * dz + dz * dx;
    };
    double scale[3];
    for (int a = 0; a < 3; ++a) scale[a] = hi[a] > lo[a] ? binCount / (hi[a] - lo[a]) : 0.0;
    auto binOf = [&](const Triangle& t, int a) {
        const double c = 3.0 * t.base[a] + double(t.e1[a]) + double(t.e2[a]);
        return std::clamp(int((c - lo[a]) * scale[a]), 0, binCount - 1);
    };
    // Every axis's bins from one pass over the triangles (a triangle's box serves all three).
    Bin bins[3][kBins];
    bool binned[3];
    for (int axisAt = 0; axisAt < 3; ++axisAt) {
        binned[axisAt] = hi[axisAt] > lo[axisAt];
        for (int k = 0; k < binCount; ++k)
            for (int a = 0; a < 3; ++a) {
                Bin& b = bins[axisAt][k];
                b.lo[a] = std::numeric_limits<double>::infinity();
                b.hi[a] = -b.lo[a];
            }
    }
    // Three bins take each triangle's box: x and y as a pair, z alone.
    for (size_t i = first; i < first + count; ++i) {
        const Triangle& t = m_triangles[i];
        const __m128d baseXY = _mm_loadu_pd(t.base), baseZ = _mm_set_sd(t.base[2]);
        const __m128d p0XY = _mm_add_pd(baseXY, _mm_setr_pd(t.e1[0], t.e1[1]));
        const __m128d p1XY = _mm_add_pd(baseXY, _mm_setr_pd(t.e2[0], t.e2[1]));
        const __m128d p0Z = _mm_add_sd(baseZ, _mm_set_sd(t.e1[2]));
        const __m128d p1Z = _mm_add_sd(baseZ, _mm_set_sd(t.e2[2]));
        const __m128d loXY = _mm_min_pd(_mm_min_pd(p0XY, p1XY), baseXY);
        const __m128d hiXY = _mm_max_pd(_mm_max_pd(p0XY, p1XY), baseXY);
        const __m128d loZ = _mm_min_sd(_mm_min_sd(p0Z, p1Z), baseZ);
        const __m128d hiZ = _mm_max_sd(_mm_max_sd(p0Z, p1Z), baseZ);
        for (int axisAt = 0; axisAt < 3; ++axisAt) {
            if (!binned[axisAt]) continue;
            Bin& b = bins[axisAt][binOf(t, axisAt)];
            ++b.count;
            _mm_storeu_pd(b.lo, _mm_min_pd(_mm_loadu_pd(b.lo), loXY));
            _mm_storeu_pd(b.hi, _mm_max_pd(_mm_loadu_pd(b.hi), hiXY));
            _mm_store_sd(b.lo + 2, _mm_min_sd(_mm_load_sd(b.lo + 2), loZ));
            _mm_store_sd(b.hi + 2, _mm_max_sd(_mm_load_sd(b.hi + 2), hiZ));
        }
    }
    // The given axis first, so that it keeps a cut that another axis only equals.
    const int order[3] = {axis, (axis + 1) % 3, (axis + 2) % 3};
    int bestAxis = -1, best = -1;
    double bestCost = std::numeric_limits<double>::infinity();
    for (int axisAt : order) {
        if (!binned[axisAt]) continue;
        const Bin* axisBins = bins[axisAt];
        // The cost of every cut from the right, then the best from the left.
        double rightCost[kBins];
        {
            double l[3], h[3];
            for (int a = 0; a < 3; ++a) {
                l[a] = std::numeric_limits<double>::infinity();
                h[a] = -l[a];
            }
            size_t n = 0;
            for (int k = binCount - 1; k > 0; --k) {
                n += axisBins[k].count;
                for (int a = 0; a < 3; ++a) {
                    l[a] = std::min(l[a], axisBins[k].lo[a]);
                    h[a] = std::max(h[a], axisBins[k].hi[a]);
                }
                rightCost[k] = n ? area(l, h) * double(n) : 0;
            }
        }
        double l[3], h[3];
        for (int a = 0; a < 3; ++a) {
            l[a] = std::numeric_limits<double>::infinity();
            h[a] = -l[a];
        }
        size_t n = 0;
        for (int k = 0; k + 1 < binCount; ++k) {
            n += axisBins[k].count;
            for (int a = 0; a < 3; ++a) {
                l[a] = std::min(l[a], axisBins[k].lo[a]);
                h[a] = std::max(h[a], axisBins[k].hi[a]);
            }
            if (n == 0 || n == count) continue;
            const double cost = area(l, h) * double(n) + rightCost[k + 1];
            if (cost < bestCost) {
                bestCost = cost;
                best = k;
                bestAxis = axisAt;
            }
        }
    }
    if (best < 0) return 0;
    axis = bestAxis;
    auto begin = m_triangles.begin() + std::ptrdiff_t(first);
    const auto cut = std::partition(begin, begin + std::ptrdiff_t(count),
                                    [&](const Triangle& t) { return binOf(t, bestAxis) <= best; });
    return size_t(cut - begin);
}

int Na3DGridInt::buildNode(size_t first, size_t count, int depth) {
    constexpr size_t kLeaf = 4;
    const int self = int(m_tree.size());
    m_tree.emplace_back();
    struct Range {
        size_t first, count;
    };
    Range parts[4] = {{first, count}, {0, 0}, {0, 0}, {0, 0}};
    int n = 1;
    while (n < 4) {
        int widest = -1;
        for (int k = 0; k < n; ++k)
            if (parts[k].count > kLeaf && (widest < 0 || parts[k].count > parts[widest].count))
                widest = k;
        if (widest < 0) break;
        const Range r = parts[widest];
        // Three times the centre of a triangle, on one axis.
        auto centre = [](const Triangle& t, int a) {
            return 3.0 * t.base[a] + double(t.e1[a]) + double(t.e2[a]);
        };
        double lo[3], hi[3];
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::numeric_limits<double>::infinity();
            hi[a] = -lo[a];
        }
        for (size_t i = r.first; i < r.first + r.count; ++i)
            for (int a = 0; a < 3; ++a) {
                const double c = centre(m_triangles[i], a);
                lo[a] = std::min(lo[a], c);
                hi[a] = std::max(hi[a], c);
            }
        // Along the longest side in the world (not in the grid's units, which stretch a flat
        // scene's thin axis: halving a surface across its thickness leaves boxes that overlap).
        int axis = 0;
        double longest = -1;
        for (int a = 0; a < 3; ++a) {
            const double side = hi[a] - lo[a];
            if (side > longest) {
                longest = side;
                axis = a;
            }
        }
        auto begin = m_triangles.begin() + std::ptrdiff_t(r.first);
        // Cuts by cost may peel a few triangles at a time off a cluster; below kCostlyLevels
        // only halving is allowed, so that no tree is deeper than kCostlyLevels plus the 15
        // levels that quarter 2^29 triangles, and a walk's stack (three more entries a level at
        // most) never overflows.
        constexpr int kCostlyLevels = 12;
        size_t half = depth < kCostlyLevels ? sahSplit(r.first, r.count, axis, lo, hi) : 0;
        if (half == 0 || half >= r.count) {
            // Centres that the bins cannot tell apart, or deep down: halved by their order.
            half = r.count / 2;
            std::nth_element(begin, begin + std::ptrdiff_t(half), begin + std::ptrdiff_t(r.count),
                             [&](const Triangle& x, const Triangle& y) {
                                 return centre(x, axis) < centre(y, axis);
                             });
        }
        parts[widest] = {r.first, half};
        parts[n++] = {r.first + half, r.count - half};
    }
    int children[4] = {0, 0, 0, 0};
    float boxes[4][6];
    for (int k = 0; k < n; ++k) {
        rangeBox(parts[k].first, parts[k].count, boxes[k]);
        children[k] = parts[k].count <= kLeaf
                          ? leafCode(parts[k].first, parts[k].count)
                          : buildNode(parts[k].first, parts[k].count, depth + 1);
    }
    TreeNode& node = m_tree[size_t(self)];
    for (int k = 0; k < 4; ++k) node.child[k] = children[k];
    setChildBoxes(node, boxes, n);
    return self;
}

namespace {

// Where the segment passes through the triangle's plane, in the triangle's own weights: most
// records whose box the segment crosses are ruled out here. Within the triangle's minSine of the
// plane's direction the part decides.
// Inlined into the walks' loops (a call costs a good part of the test itself); with kCrossing
// the crossing's segment parameter is also given.
template <bool kCrossing>
__attribute__((always_inline)) inline bool crossesTriangle(const double* origin, const double* D,
                                                           double vectorLength,
                                                           const Na3DGridInt::Triangle& T,
                                                           [[maybe_unused]] double* crossing) {
    const double e1[3] = {T.e1[0], T.e1[1], T.e1[2]};
    const double e2[3] = {T.e2[0], T.e2[1], T.e2[2]};
    const double nx = e1[1] * e2[2] - e1[2] * e2[1];
    const double ny = e1[2] * e2[0] - e1[0] * e2[2];
    const double nz = e1[0] * e2[1] - e1[1] * e2[0];
    const double det = D[0] * nx + D[1] * ny + D[2] * nz;
    const double n2 = nx * nx + ny * ny + nz * nz;
    const double limit = double(T.minSine) * vectorLength;
    if (!(det * det > limit * limit * n2)) {
        if constexpr (kCrossing) *crossing = 0.5;
        return true;
    }
    const double sx = origin[0] - T.base[0], sy = origin[1] - T.base[1], sz = origin[2] - T.base[2];
    const double inv = 1.0 / det;
    const double t = -(sx * nx + sy * ny + sz * nz) * inv;
    if (t < -1e-6) {
        // Behind the origin, unless only the rounding of the sides puts it there: the plane
        // may have moved by about 1e-5 of the triangle's size along the segment.
        const double side2 = std::max(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2],
                                      e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2]);
        if (t * vectorLength < -1e-6 * vectorLength - 2e-4 * std::sqrt(side2)) return false;
    }
    if constexpr (kCrossing) {
        // Beyond the segment's end counts as its end when only that rounding puts it there.
        *crossing = t;
        if (t > 1) {
            const double side2 = std::max(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2],
                                          e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2]);
            if ((t - 1) * vectorLength <= 1e-6 * vectorLength + 2e-4 * std::sqrt(side2))
                *crossing = 1;
        }
    }
    const double qx = sy * D[2] - sz * D[1];
    const double qy = sz * D[0] - sx * D[2];
    const double qz = sx * D[1] - sy * D[0];
    const double u = -(e2[0] * qx + e2[1] * qy + e2[2] * qz) * inv;
    const double v = (e1[0] * qx + e1[1] * qy + e1[2] * qz) * inv;
    return u >= -kWeightMargin && v >= -kWeightMargin && u + v <= 1.0 + kWeightMargin;
}

template <bool kCrossing>
__attribute__((always_inline)) inline bool crossesTriangle(const Na3DGridInt::RayContext* c,
                                                           const Na3DGridInt::Triangle& T,
                                                           double* crossing) {
    return crossesTriangle<kCrossing>(c->origin, c->vector, c->vectorLength, T, crossing);
}

// crossesTriangle<true> on two triangles at once, followed by the walks' check that the crossing
// lies on the segment: each lane does the scalar test's operations in the same order (neither
// fused nor reordered), so each bit is the scalar answer. Bit k for triangle k.
__attribute__((always_inline)) inline int crossesTrianglePair(const Na3DGridInt::RayContext* c,
                                                              const Na3DGridInt::Triangle& A,
                                                              const Na3DGridInt::Triangle& B) {
    auto both = [](float a, float b) { return _mm_setr_pd(double(a), double(b)); };
    const __m128d e10 = both(A.e1[0], B.e1[0]), e11 = both(A.e1[1], B.e1[1]),
                  e12 = both(A.e1[2], B.e1[2]);
    const __m128d e20 = both(A.e2[0], B.e2[0]), e21 = both(A.e2[1], B.e2[1]),
                  e22 = both(A.e2[2], B.e2[2]);
    const __m128d D0 = _mm_set1_pd(c->vector[0]), D1 = _mm_set1_pd(c->vector[1]),
                  D2 = _mm_set1_pd(c->vector[2]);
    const __m128d length = _mm_set1_pd(c->vectorLength);
    const __m128d nx = _mm_sub_pd(_mm_mul_pd(e11, e22), _mm_mul_pd(e12, e21));
    const __m128d ny = _mm_sub_pd(_mm_mul_pd(e12, e20), _mm_mul_pd(e10, e22));
    const __m128d nz = _mm_sub_pd(_mm_mul_pd(e10, e21), _mm_mul_pd(e11, e20));
    auto dot = [](__m128d a0, __m128d b0, __m128d a1, __m128d b1, __m128d a2, __m128d b2) {
        return _mm_add_pd(_mm_add_pd(_mm_mul_pd(a0, b0), _mm_mul_pd(a1, b1)), _mm_mul_pd(a2, b2));
    };
    const __m128d det = dot(D0, nx, D1, ny, D2, nz);
    const __m128d n2 = dot(nx, nx, ny, ny, nz, nz);
    const __m128d limit = _mm_mul_pd(_mm_setr_pd(double(A.minSine), double(B.minSine)), length);
    // Within minSine of the plane's direction the part decides (a pass, crossing 1/2).
    const __m128d steep =
        _mm_cmpgt_pd(_mm_mul_pd(det, det), _mm_mul_pd(_mm_mul_pd(limit, limit), n2));
    const __m128d sx = _mm_sub_pd(_mm_set1_pd(c->origin[0]), _mm_setr_pd(A.base[0], B.base[0]));
    const __m128d sy = _mm_sub_pd(_mm_set1_pd(c->origin[1]), _mm_setr_pd(A.base[1], B.base[1]));
    const __m128d sz = _mm_sub_pd(_mm_set1_pd(c->origin[2]), _mm_setr_pd(A.base[2], B.base[2]));
    const __m128d inv = _mm_div_pd(_mm_set1_pd(1.0), det);
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d t = _mm_mul_pd(_mm_xor_pd(dot(sx, nx, sy, ny, sz, nz), sign), inv);
    const __m128d side2 =
        _mm_max_pd(dot(e10, e10, e11, e11, e12, e12), dot(e20, e20, e21, e21, e22, e22));
    const __m128d slack = _mm_mul_pd(_mm_set1_pd(2e-4), _mm_sqrt_pd(side2));
    const __m128d tLength = _mm_mul_pd(t, length);
    // Behind the origin beyond what the rounding of the sides explains.
    const __m128d behind = _mm_and_pd(
        _mm_cmplt_pd(t, _mm_set1_pd(-1e-6)),
        _mm_cmplt_pd(tLength, _mm_sub_pd(_mm_mul_pd(_mm_set1_pd(-1e-6), length), slack)));
    // Beyond the segment's end beyond what that rounding explains (a crossing brought back to
    // the end counts as on it).
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d beyond =
        _mm_andnot_pd(_mm_cmple_pd(_mm_mul_pd(_mm_sub_pd(t, one), length),
                                   _mm_add_pd(_mm_mul_pd(_mm_set1_pd(1e-6), length), slack)),
                      _mm_cmpgt_pd(t, one));
    const __m128d qx = _mm_sub_pd(_mm_mul_pd(sy, D2), _mm_mul_pd(sz, D1));
    const __m128d qy = _mm_sub_pd(_mm_mul_pd(sz, D0), _mm_mul_pd(sx, D2));
    const __m128d qz = _mm_sub_pd(_mm_mul_pd(sx, D1), _mm_mul_pd(sy, D0));
    const __m128d u = _mm_mul_pd(_mm_xor_pd(dot(e20, qx, e21, qy, e22, qz), sign), inv);
    const __m128d v = _mm_mul_pd(dot(e10, qx, e11, qy, e12, qz), inv);
    const __m128d margin = _mm_set1_pd(-kWeightMargin);
    __m128d inside = _mm_and_pd(_mm_cmpge_pd(u, margin), _mm_cmpge_pd(v, margin));
    inside = _mm_and_pd(inside, _mm_cmple_pd(_mm_add_pd(u, v), _mm_set1_pd(1.0 + kWeightMargin)));
    const __m128d crossed = _mm_andnot_pd(_mm_or_pd(behind, beyond), inside);
    return _mm_movemask_pd(_mm_or_pd(_mm_andnot_pd(steep, _mm_castsi128_pd(_mm_set1_epi32(-1))),
                                     _mm_and_pd(steep, crossed)));
}

// The bits of crossesTrianglePair for the count (1 to 4) triangles of a leaf.
__attribute__((always_inline)) inline uint32_t leafPassed(const Na3DGridInt::RayContext* c,
                                                          const Na3DGridInt::Triangle* t,
                                                          uint32_t count) {
    uint32_t bits = uint32_t(crossesTrianglePair(c, t[0], t[count > 1 ? 1 : 0]));
    if (count > 2) bits |= uint32_t(crossesTrianglePair(c, t[2], t[count > 3 ? 3 : 2])) << 2;
    return bits & ((1u << count) - 1);
}

// What the test of a node's boxes in single precision takes from the segment, the same for
// every node of one call.
struct TreeSegment {
    __m128 origin, inverse;  // x, y, z and 0
    __m128 slack[3];
    __m128 limit;
};

// The children of the node that the segment enters before the limit, as a mask, from the
// test of their four boxes at once in single precision (see RayContext::treeWalk); bit a of
// kSigns is set when the segment rises along axis a. The test is boxMet's on each child box
// widened by the slack (a child's box holds its triangles' boxes, so no triangle the segment
// meets is passed over).
template <int kSigns>
__attribute__((always_inline)) inline int metSingle(const TreeSegment& s,
                                                    const Na3DGridInt::TreeNode& node,
                                                    __m128& enter) {
    // A child's bound base + q step is met at (base - origin) / v + q (step / v), each axis in
    // a lane; the fourth lane (the next field, masked off) is not used.
    const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 t0 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(node.base), s.origin), s.inverse);
    const __m128 dt = _mm_mul_ps(_mm_and_ps(_mm_loadu_ps(node.step), keep), s.inverse);
    // The bounds' steps: lo of x, y, z, then hi of x, y, z, four children each.
    const __m128i zero = _mm_setzero_si128();
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&node.lo[0][0]));
    const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&node.hi[1][0]));
    const __m128i w0 = _mm_unpacklo_epi8(first, zero), w1 = _mm_unpackhi_epi8(first, zero),
                  w2 = _mm_unpacklo_epi8(last, zero);
    const __m128 lo[3] = {_mm_cvtepi32_ps(_mm_unpacklo_epi16(w0, zero)),
                          _mm_cvtepi32_ps(_mm_unpackhi_epi16(w0, zero)),
                          _mm_cvtepi32_ps(_mm_unpacklo_epi16(w1, zero))};
    const __m128 hi[3] = {_mm_cvtepi32_ps(_mm_unpackhi_epi16(w1, zero)),
                          _mm_cvtepi32_ps(_mm_unpacklo_epi16(w2, zero)),
                          _mm_cvtepi32_ps(_mm_unpackhi_epi16(w2, zero))};
    // Per axis, in this order (written out so that every value stays in a register), where
    // the segment enters and leaves each box; the latest entry and the first exit. (The
    // processor's max and min give their second operand when either is not a number, so the
    // first axis's values are taken as they are, as a max with minus infinity would give them.)
    __m128 leave;
    auto axis = [&](auto a) {
        constexpr int kAxis = decltype(a)::value;
        constexpr int kLane = kAxis * 0x55;
        const __m128 t0a = _mm_shuffle_ps(t0, t0, kLane), dta = _mm_shuffle_ps(dt, dt, kLane);
        const bool rising = (kSigns >> kAxis) & 1;
        const __m128 in = rising ? lo[kAxis] : hi[kAxis], out = rising ? hi[kAxis] : lo[kAxis];
        const __m128 tIn = _mm_sub_ps(_mm_add_ps(t0a, _mm_mul_ps(in, dta)), s.slack[kAxis]);
        const __m128 tOut = _mm_add_ps(_mm_add_ps(t0a, _mm_mul_ps(out, dta)), s.slack[kAxis]);
        if constexpr (kAxis == 0) {
            enter = tIn;
            leave = tOut;
        } else {
            enter = _mm_max_ps(enter, tIn);
            leave = _mm_min_ps(leave, tOut);
        }
    };
    axis(std::integral_constant<int, 0>());
    axis(std::integral_constant<int, 1>());
    axis(std::integral_constant<int, 2>());
    __m128 ok = _mm_cmpge_ps(leave, enter);
    ok = _mm_and_ps(ok, _mm_cmpgt_ps(leave, _mm_set1_ps(kParallel * 0.999f)));
    ok = _mm_and_ps(ok, _mm_cmplt_ps(enter, _mm_set1_ps(1.00006f)));
    ok = _mm_and_ps(ok, _mm_cmple_ps(enter, s.limit));
    // Child 0 is no child.
    const __m128i none =
        _mm_cmpeq_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(node.child)), zero);
    return _mm_movemask_ps(ok) & ~_mm_movemask_ps(_mm_castsi128_ps(none));
}

// Na3DGridInt::boxEntered for a segment that moves along every axis, rising along axis a where
// bit a of kSigns is set: the same operations on the same bounds, with the bound it enters
// through known beforehand.
template <int kSigns>
__attribute__((always_inline)) inline bool boxEnteredAlong(const Na3DGridInt::RayContext* c,
                                                           const float* box, double& tIn) {
    tIn = -1e300;
    double tOut = 1e300;
#pragma GCC unroll 3
    for (int a = 0; a < 3; ++a) {
        const bool rising = (kSigns >> a) & 1;
        const double t0 = (double(box[rising ? a + 3 : a]) - c->originN[a]) * c->invVecN[a];
        const double t1 = (double(box[rising ? a : a + 3]) - c->originN[a]) * c->invVecN[a];
        tIn = std::max(tIn, t0);
        tOut = std::min(tOut, t1);
    }
    return tOut >= tIn && tOut > double(kParallel) && tIn < 1.00005;
}

// For a mask of exactly two children, which pair (0, 1), (0, 2), (1, 2), (0, 3), (1, 3) or
// (2, 3) it is; -1 for any other mask.
inline int pairOf(int mask) {
    switch (mask) {
        case 3:
            return 0;
        case 5:
            return 1;
        case 6:
            return 2;
        case 9:
            return 3;
        case 10:
            return 4;
        case 12:
            return 5;
        default:
            return -1;
    }
}

// The children of a mask of metSingle in the order to visit them, nearest last.
int sortMet(int mask, __m128 enter, const Na3DGridInt::TreeNode& node,
            Na3DGridInt::TreeEntry* met) {
    alignas(16) float enters[4];
    _mm_store_ps(enters, enter);
    int count = 0;
    for (; mask; mask &= mask - 1) {
        const int k = __builtin_ctz(unsigned(mask));
        // Insertion by falling entry, so that the nearest is pushed last.
        int j = count++;
        while (j > 0 && met[j - 1].enter < double(enters[k])) {
            met[j] = met[j - 1];
            --j;
        }
        met[j] = {double(enters[k]), node.child[k]};
    }
    return count;
}

}  // namespace

bool Na3DGridInt::mayCross(const Triangle& t, const double* origin, const double* vector,
                           double vectorLength) {
    return crossesTriangle<false>(origin, vector, vectorLength, t, nullptr);
}

bool Na3DGridInt::nextTriangle(RayContext* c, int& id) const {
    const void* object;
    return nextTriangle(c, id, object);
}

// Asks for the memory of a leaf's triangles, a line each. All four lines a leaf may have:
// most leaves have four, and a loop over the count would be mispredicted at every leaf.
__attribute__((always_inline)) inline void Na3DGridInt::prefetchLeaf(int32_t child) const {
    const char* memory = reinterpret_cast<const char*>(m_triangles.data() + leafFirst(child));
    __builtin_prefetch(memory);
    __builtin_prefetch(memory + 64);
    __builtin_prefetch(memory + 128);
    __builtin_prefetch(memory + 192);
}

// Asks for the triangles of a node whose children are all leaves (nothing for other nodes),
// into the second-level cache: up to sixteen lines, of which the walk tests one or two leaves,
// would otherwise push the nodes above out of the first.
__attribute__((always_inline)) inline void Na3DGridInt::prefetchNode(int32_t child) const {
    const NodeTriangles range = m_nodeTriangles[size_t(child)];
    const Triangle* t = m_triangles.data() + range.first;
    for (uint32_t k = 0; k < range.count; ++k) __builtin_prefetch(t + k, 0, 2);
}

// Puts the children met (nearest last) on the stack, asking for their memory meanwhile.
__attribute__((always_inline)) inline void Na3DGridInt::push(RayContext* c, const TreeEntry* met,
                                                             int count) const {
    for (int k = 0; k < count; ++k) {
        if (met[k].child < 0)
            prefetchLeaf(met[k].child);
        else
            __builtin_prefetch(&m_tree[size_t(met[k].child)]);  // a node is one line
        c->treeStack[c->treeTop++] = met[k];
    }
}

bool Na3DGridInt::nextTriangle(RayContext* c, int& id, const void*& object) const {
    const double* lastCorner;
    return nextTriangle(c, id, object, lastCorner);
}

bool Na3DGridInt::nextTriangle(RayContext* c, int& id, const void*& object,
                               const double*& lastCorner) const {
    const Triangle* t;
    if (!nextTreeTriangle(c, t)) return false;
    id = t->id;
    object = t->object;
    lastCorner = t->base;
    return true;
}

bool Na3DGridInt::nextTreeTriangle(RayContext* c, const Triangle*& found) const {
    switch (c->treeWalk) {
        case 0:
            return walkTree<0>(c, found);
        case 1:
            return walkTree<1>(c, found);
        case 2:
            return walkTree<2>(c, found);
        case 3:
            return walkTree<3>(c, found);
        case 4:
            return walkTree<4>(c, found);
        case 5:
            return walkTree<5>(c, found);
        case 6:
            return walkTree<6>(c, found);
        case 7:
            return walkTree<7>(c, found);
        default:
            return walkTree<kTreeWalkDouble>(c, found);
    }
}

template <int kWalk>
bool Na3DGridInt::walkTree(RayContext* c, const Triangle*& found) const {
    const Triangle* triangles = m_triangles.data();
    TreeSegment segment;
    if constexpr (kWalk != kTreeWalkDouble) {
        segment.origin = _mm_setr_ps(c->treeOrigin[0], c->treeOrigin[1], c->treeOrigin[2], 0);
        segment.inverse = _mm_setr_ps(c->treeInverse[0], c->treeInverse[1], c->treeInverse[2], 0);
        for (int a = 0; a < 3; ++a) segment.slack[a] = _mm_set1_ps(c->treeSlack[a]);
        segment.limit = _mm_set1_ps(c->treeLimitSingle);
    }
    for (;;) {
        while (c->leafAt != c->leafEnd) {
            const Triangle& t = triangles[c->leafAt++];
            // Only crossings on the segment: the cells of a walk end with it, and a segment cut
            // short (by a clip plane) must not meet what lies beyond its end.
            const bool passed = c->leafPassed & 1;
            c->leafPassed >>= 1;
            if (!passed) continue;
            // The caller looks up the object of a triangle that passes right away; most
            // triangles of a leaf fail the plane test, and their objects are not needed.
            if (const void* o = t.object) {
                __builtin_prefetch(o);
                __builtin_prefetch(static_cast<const char*>(o) + (kObjectBytes - 1));
            }
            float box[6];
            triangleBox(t, box);
            double tIn;
            bool entered;
            if constexpr (kWalk != kTreeWalkDouble)
                entered = boxEnteredAlong<kWalk>(c, box, tIn);
            else
                entered = boxEntered(c, box, tIn);
            if (!entered || tIn > c->treeLimit) continue;
            found = &t;
            return true;
        }
        if (c->treeTop == 0) return false;
        // Down from the entry on top of the stack: the nearest child a node's test leaves goes
        // next without a round through the stack, the others go on it.
        TreeEntry e = c->treeStack[--c->treeTop];
        for (;;) {
            if (e.enter > c->treeLimit) break;
            if (e.child < 0) {
                c->leafAt = leafFirst(e.child);
                c->leafEnd = c->leafAt + leafCount(e.child);
                c->leafPassed = leafPassed(c, triangles + c->leafAt, leafCount(e.child));
                break;
            }
            const TreeNode& node = m_tree[size_t(e.child)];
            {
                // Every child node's line at once, before the test tells which are met: a ray
                // that comes back to a child from the stack (random and shadow rays often do)
                // then finds it in the cache. Unconditionally (a leaf asks for the root's line,
                // which is there anyway): a branch per child costs more than the asking.
                const TreeNode* tree = m_tree.data();
#pragma GCC unroll 4
                for (int k = 0; k < 4; ++k)
                    __builtin_prefetch(tree + std::max(node.child[k], int32_t(0)));
            }
            TreeEntry met[4];
            if constexpr (kWalk != kTreeWalkDouble) {
                __m128 enter;
                const int mask = metSingle<kWalk>(segment, node, enter);
                // Mostly one child is met: which one is told by branches (which the processor
                // predicts, reading on into the child meanwhile) rather than by its number
                // worked out from the mask (which it would wait for).
                auto only = [&](auto k) {
                    constexpr int kChild = decltype(k)::value;
                    constexpr int kLane = kChild * 0x55;
                    return TreeEntry{double(_mm_cvtss_f32(_mm_shuffle_ps(enter, enter, kLane))),
                                     node.child[kChild]};
                };
                if (mask == 0) break;
                if (mask == 1) {
                    e = only(std::integral_constant<int, 0>());
                } else if (mask == 2) {
                    e = only(std::integral_constant<int, 1>());
                } else if (mask == 4) {
                    e = only(std::integral_constant<int, 2>());
                } else if (mask == 8) {
                    e = only(std::integral_constant<int, 3>());
                } else if (const int two = pairOf(mask); two >= 0) {
                    // Two children (the next most common case), ordered as sortMet orders
                    // them, again by a branch.
                    auto pair = [&](auto i, auto j) {
                        constexpr int kI = decltype(i)::value, kJ = decltype(j)::value;
                        const TreeEntry first = only(i), second = only(j);
                        if (first.enter < second.enter) {
                            push(c, &second, 1);
                            e = first;
                        } else {
                            push(c, &first, 1);
                            e = second;
                        }
                        static_assert(kI < kJ, "children in their order");
                    };
                    using std::integral_constant;
                    switch (two) {
                        case 0:
                            pair(integral_constant<int, 0>(), integral_constant<int, 1>());
                            break;
                        case 1:
                            pair(integral_constant<int, 0>(), integral_constant<int, 2>());
                            break;
                        case 2:
                            pair(integral_constant<int, 1>(), integral_constant<int, 2>());
                            break;
                        case 3:
                            pair(integral_constant<int, 0>(), integral_constant<int, 3>());
                            break;
                        case 4:
                            pair(integral_constant<int, 1>(), integral_constant<int, 3>());
                            break;
                        default:
                            pair(integral_constant<int, 2>(), integral_constant<int, 3>());
                            break;
                    }
                } else {
                    const int count = sortMet(mask, enter, node, met);
                    push(c, met, count - 1);
                    e = met[count - 1];
                }
            } else {
                const int count = metDouble(c, node, met);
                if (count == 0) break;
                push(c, met, count - 1);
                e = met[count - 1];
            }
            if (e.child < 0)
                prefetchLeaf(e.child);
            else
                prefetchNode(e.child);
        }
    }
}

// The same in double precision on the exact bounds, for any segment.
int Na3DGridInt::metDouble(const RayContext* c, const TreeNode& node, TreeEntry* met) {
    double tIn[4], tOut[4];
    for (int k = 0; k < 4; ++k) {
        tIn[k] = -1e300;
        tOut[k] = 1e300;
    }
    bool outside[4] = {false, false, false, false};
    for (int a = 0; a < 3; ++a) {
        double lo[4], hi[4];
        for (int k = 0; k < 4; ++k) {
            lo[k] = childBound(node, a, node.lo[a][k]);
            hi[k] = childBound(node, a, node.hi[a][k]);
        }
        if (c->sign[a] == 0) {
            for (int k = 0; k < 4; ++k)
                outside[k] =
                    outside[k] || c->originN[a] < lo[k] - 1e-6 || c->originN[a] > hi[k] + 1e-6;
            continue;
        }
        const double* in = c->sign[a] > 0 ? lo : hi;
        const double* out = c->sign[a] > 0 ? hi : lo;
        const double o = c->originN[a], inv = c->invVecN[a];
        for (int k = 0; k < 4; ++k) {
            tIn[k] = std::max(tIn[k], (in[k] - o) * inv);
            tOut[k] = std::min(tOut[k], (out[k] - o) * inv);
        }
    }
    int count = 0;
    for (int k = 0; k < 4; ++k) {
        if (node.child[k] == 0 || outside[k] || !(tOut[k] >= tIn[k]) ||
            !(tOut[k] > double(kParallel)) || !(tIn[k] < 1.00005) || tIn[k] > c->treeLimit)
            continue;
        // Insertion by falling entry, so that the nearest is pushed last.
        int j = count++;
        while (j > 0 && met[j - 1].enter < tIn[k]) {
            met[j] = met[j - 1];
            --j;
        }
        met[j] = {tIn[k], node.child[k]};
    }
    return count;
}

bool Na3DGridInt::startRay(RayContext*& context, const Na3DPoint& origin,
                           const Na3DPoint& vector) const {
    RayContext* c = gridHeap().create<RayContext>();
    if (!startRay(*c, origin, vector)) {
        gridHeap().destroy(c);
        return false;
    }
    context = c;
    return true;
}

// The part of startRay that the walk and metParts share: whether the segment meets the grid,
// where it enters and leaves it, and what the record tests take from the segment.
// (Inlined: startRay runs once per ray of a fine mesh, where a call and the reloads after it
// show.)
__attribute__((always_inline)) inline bool Na3DGridInt::startSegment(RayContext& context,
                                                                     const Na3DPoint& origin,
                                                                     const Na3DPoint& vector,
                                                                     double& tNear,
                                                                     double& tFar) const {
    const double O[3] = {origin.x, origin.y, origin.z};
    const double D[3] = {vector.x, vector.y, vector.z};
#pragma GCC unroll 3
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(O[a]) || !std::isfinite(D[a])) return false;
    double enter[3], exit[3];
    int sign[3];
    // Unrolled (as the loops below): the three axes' divisions then issue one after the other
    // instead of each behind its axis's branches.
#pragma GCC unroll 3
    for (int a = 0; a < 3; ++a) {
        // An axis counts as parallel only when the whole segment moves a negligible part of a
        // cell along it; then the origin must lie within the grid on that axis (with a margin
        // relative to the grid's extent).
        const double cellsMoved = std::fabs(D[a]) * double(m_invCellSize[a]);
        if (cellsMoved > kStill && D[a] > 0) {
            enter[a] = (double(m_min[a]) - O[a]) / D[a];
            exit[a] = (double(m_max[a]) - O[a]) / D[a];
            sign[a] = 1;
        } else if (cellsMoved > kStill && D[a] < 0) {
            enter[a] = (double(m_max[a]) - O[a]) / D[a];
            exit[a] = (double(m_min[a]) - O[a]) / D[a];
            sign[a] = -1;
        } else {
            const double g = double(kParallel) * double(m_extent[a]);
            if (O[a] < m_min[a] - g || O[a] > m_max[a] + g) return false;
            enter[a] = -1e300;
            exit[a] = 1e300;
            sign[a] = 0;
        }
    }
    tNear = std::max({enter[0], enter[1], enter[2]});
    tFar = std::min({exit[0], exit[1], exit[2]});
    if (!(tFar >= tNear) || tFar < -double(kParallel) || tNear > 1.0 - double(kParallel))
        return false;
    tFar = std::min(tFar, 1.0);
    tNear = std::max(tNear, 0.0);

    RayContext* c = &context;
    c->vectorLength = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
#pragma GCC unroll 3
    for (int a = 0; a < 3; ++a) {
        c->origin[a] = O[a];
        c->vector[a] = D[a];
        c->sign[a] = sign[a];
        // Record test in normalised coordinates.
        c->originN[a] = (O[a] - double(m_min[a])) * double(m_invExtent[a]);
        c->invVecN[a] = sign[a] == 0 ? 0.0 : 1.0 / (D[a] * double(m_invExtent[a]));
        c->enterSide[a] = sign[a] >= 0 ? a + 3 : a;
    }
    return true;
}

bool Na3DGridInt::startRay(RayContext& context, const Na3DPoint& origin,
                           const Na3DPoint& vector) const {
    double tNear = 0, tFar = 0;
    if (!startSegment(context, origin, vector, tNear, tFar)) return false;
    const double* O = context.origin;
    const double* D = context.vector;
    const int* sign = context.sign;

    RayContext* c = &context;
    c->stamp += uint64_t(1) << 32;
    if (c->stamp == 0 || c->stamp == (uint64_t(1) << 32)) {
        // A new context, or the stamps went round: forget every earlier walk.
        c->stamp = uint64_t(1) << 32;
        std::fill(std::begin(c->tested), std::end(c->tested), 0);
    }
    c->reported.clear();
    if (!c->reportedSet.empty()) c->reportedSet.clear();
    c->tFar = tFar;
    // A grid whose parts are all in its tree lists nothing in its cells: nextId ends at once,
    // and the walk through the cells needs no start.
    if (cellsListParts()) {
        for (int a = 0; a < 3; ++a) {
            const double cs = double(m_cellSize[a]);
            // The first cell is the one holding the entry point. Entering on a boundary toward
            // falling coordinates starts in the cell above it, which the walk leaves at once.
            const double at = sign[a] == 0 ? O[a] : O[a] + D[a] * tNear;
            const double pos = std::clamp((at - double(m_min[a])) / cs, -1.0, double(m_n[a]));
            const int k = std::clamp(int(std::floor(pos)), 0, m_last[a]);
            c->index[a] = k;
            if (sign[a] == 0) {
                c->invVector[a] = 0;
                c->next[a] = std::numeric_limits<double>::infinity();
                c->delta[a] = 0;
            } else {
                c->invVector[a] = 1.0 / D[a];
                const double boundary = double(m_min[a]) + double(sign[a] > 0 ? k + 1 : k) * cs;
                c->next[a] = (boundary - O[a]) * c->invVector[a];
                c->delta[a] = cs * std::fabs(c->invVector[a]);
            }
        }
        c->linear = c->index[0] + c->index[1] * m_n[0] + c->index[2] * m_layer;
        setCell(c);
    }
    c->newCell = true;
    c->leafAt = c->leafEnd = 0;
    c->treeTop = 0;
    limitTriangles(c, std::numeric_limits<double>::infinity());
    if (m_tree.empty()) return true;
    c->treeStack[c->treeTop++] = {-1e300, 0};
    bool single = m_treeInside && sign[0] != 0 && sign[1] != 0 && sign[2] != 0;
#pragma GCC unroll 3
    for (int a = 0; a < 3; ++a) {
        c->treeOrigin[a] = float(c->originN[a]);
        c->treeInverse[a] = float(c->invVecN[a]);
        // Boxes lie within [-1, 2] in normalised units, so a bound's offset from its node's
        // corner is at most 3: the rounding of the origin and of 1 / vector, of the corner's
        // difference, of the two products and of their sum stays below about 6e-8 (20 + 4
        // |origin|) / |vector|, well within 4e-7 of (6 + |origin|) / |vector|.
        c->treeSlack[a] = float(4e-7 * (6 + std::fabs(c->originN[a])) * std::fabs(c->invVecN[a]));
        if (!std::isfinite(c->treeSlack[a]) || !std::isfinite(c->treeInverse[a]) ||
            std::fabs(c->originN[a]) > 1e6)
            single = false;
    }
    c->treeWalk = single ? (sign[0] > 0 ? 1 : 0) | (sign[1] > 0 ? 2 : 0) | (sign[2] > 0 ? 4 : 0)
                         : kTreeWalkDouble;
    return true;
}

void Na3DGridInt::setCell(RayContext* c) const {
    if (m_packed) {
        c->item = nullptr;
        const size_t i = size_t(c->linear);
        const uint64_t word = m_occupied[i >> 6];
        if (!((word >> (i & 63)) & 1)) {
            c->cursor = c->cursorEnd = nullptr;
            return;
        }
        const size_t k =
            m_occupiedBefore[i >> 6] + size_t(bitsSet(word & ((uint64_t(1) << (i & 63)) - 1)));
        c->cursor = m_cellItems.data() + m_cellStart[k];
        c->cursorEnd = m_cellItems.data() + m_cellStart[k + 1];
        // The cell's triangles are tested one after the other: ask for all of them at once,
        // unless they all stay in the nearest caches anyway (a room of a few dozen parts), where
        // the asking costs more than it saves.
        if (!m_trianglesCached) {
            const Triangle* triangles = m_triangles.data();
            for (const uint32_t* p = c->cursor; p != c->cursorEnd; ++p)
                if ((*p & kTriangleItem) && c->tested[*p & 63] != (c->stamp | *p))
                    __builtin_prefetch(triangles + (*p & ~kTriangleItem));
        }
    } else {
        c->item = m_cells[c->linear];
        c->cursor = c->cursorEnd = nullptr;
    }
}

bool Na3DGridInt::boxMet(const RayContext* c, const float* box) {
    double tIn;
    return boxEntered(c, box, tIn);
}

// boxMet, with the segment parameter where the segment enters the box (inlined for the same
// reason as triangleBox).
__attribute__((always_inline)) inline bool Na3DGridInt::boxEntered(const RayContext* c,
                                                                   const float* box, double& tIn) {
    tIn = -1e300;
    double tOut = 1e300;
    for (int a = 0; a < 3; ++a) {
        if (c->sign[a] == 0) {
            // The origin and the boxes are normalised apart (in double and in single precision):
            // a bound the origin lies on must not be lost to their rounding.
            if (c->originN[a] < double(box[a + 3]) - 1e-6 || c->originN[a] > double(box[a]) + 1e-6)
                return false;
            continue;
        }
        const int in = c->enterSide[a];
        const int out = in < 3 ? in + 3 : in - 3;
        const double t0 = (double(box[in]) - c->originN[a]) * c->invVecN[a];
        const double t1 = (double(box[out]) - c->originN[a]) * c->invVecN[a];
        tIn = std::max(tIn, t0);
        tOut = std::min(tOut, t1);
    }
    return tOut >= tIn && tOut > double(kParallel) && tIn < 1.00005;
}

inline bool Na3DGridInt::step(RayContext* c) const {
    int a;
    if (c->next[0] < c->next[1] && c->next[0] < c->next[2])
        a = 0;
    else if (c->next[1] < c->next[2])
        a = 1;
    else
        a = 2;
    if (c->sign[a] == 0) return false;
    // The walk ends at the cell holding the segment's end, or at the grid's side.
    if (!(c->next[a] <= c->tFar)) return false;
    const int k = c->index[a] + c->sign[a];
    if (k < 0 || k > m_last[a]) return false;
    c->index[a] = k;
    const int stride = a == 0 ? 1 : (a == 1 ? m_n[0] : m_layer);
    c->linear += c->sign[a] * stride;
    // Summed rather than recomputed: over the few thousand cells of a walk the sum strays by
    // far less than the margin triangles are listed with.
    c->next[a] += c->delta[a];
    return true;
}

// Whether the block of the walk's current cell lists nothing (packed grids).
inline bool Na3DGridInt::blockEmpty(const RayContext* c) const {
    const size_t b = size_t(c->index[0] >> kBlockShift) +
                     size_t(c->index[1] >> kBlockShift) * size_t(m_blocks[0]) +
                     size_t(c->index[2] >> kBlockShift) * size_t(m_blocks[1]);
    return !((m_blockOccupied[b >> 6] >> (b & 63)) & 1);
}

// Takes the walk out of its current block in one go: to the cell, and with the boundary
// parameters, that step() would reach one cell at a time. Per axis the parameter of the
// boundary out of the block is summed exactly as step() sums it; the axis whose boundary comes
// first (ties going to the later axis, as in step()) leaves the block, and every other axis
// takes the steps step() would have taken before. False when the walk ends inside the block.
bool Na3DGridInt::leaveBlock(RayContext* c) const {
    constexpr int last = (1 << kBlockShift) - 1;
    double out[3];
    for (int a = 0; a < 3; ++a) {
        if (c->sign[a] == 0) {
            out[a] = std::numeric_limits<double>::infinity();
            continue;
        }
        const int k = c->index[a];
        const int inside = c->sign[a] > 0 ? (k | last) - k : k - (k & ~last);
        double t = c->next[a];
        for (int s = 0; s < inside; ++s) t += c->delta[a];
        out[a] = t;
    }
    int m;
    if (out[0] < out[1] && out[0] < out[2])
        m = 0;
    else if (out[1] < out[2])
        m = 1;
    else
        m = 2;
    if (c->sign[m] == 0 || !(out[m] <= c->tFar)) return false;
    const int k = c->sign[m] > 0 ? (c->index[m] | last) + 1 : (c->index[m] & ~last) - 1;
    if (k < 0 || k > m_last[m]) return false;
    for (int a = 0; a < 3; ++a) {
        if (a == m || c->sign[a] == 0) continue;
        while (c->next[a] < out[m] || (c->next[a] == out[m] && a > m)) {
            // (a block at the grid's far side may be cut short)
            if (c->index[a] + c->sign[a] > m_last[a]) return false;
            c->index[a] += c->sign[a];
            c->next[a] += c->delta[a];
        }
    }
    c->index[m] = k;
    c->next[m] = out[m] + c->delta[m];
    c->linear = c->index[0] + c->index[1] * m_n[0] + c->index[2] * m_layer;
    return true;
}

// Whether a record that passed its test is new in this walk (only records that pass are
// remembered, so the list stays short).
bool Na3DGridInt::remember(RayContext* c, const void* r) {
    if (c->reported.size() < 32) {
        if (std::find(c->reported.begin(), c->reported.end(), r) != c->reported.end()) return false;
        c->reported.push_back(r);
        return true;
    }
    if (c->reportedSet.empty()) c->reportedSet.insert(c->reported.begin(), c->reported.end());
    return c->reportedSet.insert(r).second;
}

bool Na3DGridInt::nextId(RayContext* c, int& id, bool& newCell) const {
    if (!cellsListParts()) {
        // (as a walk through empty cells ends)
        newCell = true;
        return false;
    }
    newCell = c->newCell;
    c->newCell = false;
    for (;;) {
        if (m_packed) {
            const Record* records = m_recordArray.data();
            const Triangle* triangles = m_triangles.data();
            while (c->cursor != c->cursorEnd) {
                const uint32_t item = *c->cursor++;
                uint64_t& slot = c->tested[item & 63];
                if (slot == (c->stamp | item)) continue;
                slot = c->stamp | item;
                if (item & kTriangleItem) {
                    const Triangle& t = triangles[item & ~kTriangleItem];
                    if (!crossesTriangle<false>(c, t, nullptr)) continue;
                    float box[6];
                    triangleBox(t, box);
                    if (!boxMet(c, box) || !remember(c, &t)) continue;
                    id = t.id;
                    return true;
                }
                const Record* r = records + item;
                if (!boxMet(c, r->box) || !remember(c, r)) continue;
                id = r->id;
                return true;
            }
        } else {
            while (c->item) {
                const Record* r = c->item->record;
                c->item = c->item->next;
                if (r->triangle >= 0) {
                    const Triangle& t = m_triangles[size_t(r->triangle)];
                    if (!crossesTriangle<false>(c, t, nullptr) || !boxMet(c, r->box) ||
                        !remember(c, &t))
                        continue;
                } else if (!boxMet(c, r->box) || !remember(c, r)) {
                    continue;
                }
                id = r->id;
                return true;
            }
        }
        newCell = true;
        if (m_packed) {
            // Empty cells are passed by their bit alone, empty blocks in one go.
            const uint64_t* occupied = m_occupied.data();
            for (;;) {
                if (blockEmpty(c) ? !leaveBlock(c) : !step(c)) return false;
                const size_t i = size_t(c->linear);
                if ((occupied[i >> 6] >> (i & 63)) & 1) break;
            }
        } else if (!step(c)) {
            return false;
        }
        setCell(c);
    }
}

bool Na3DGridInt::cellBox(float* maxOut, float* minOut, const RayContext* c) const {
    for (int a = 0; a < 3; ++a) {
        minOut[a] = float(c->index[a]) * m_cellSize[a] + m_min[a];
        maxOut[a] = minOut[a] + m_cellSize[a];
    }
    return true;
}

bool Na3DGridInt::cellBox(double* maxOut, double* minOut, const RayContext* c) const {
    for (int a = 0; a < 3; ++a) {
        minOut[a] = double(m_min[a]) + double(c->index[a]) * double(m_cellSize[a]);
        maxOut[a] = minOut[a] + double(m_cellSize[a]);
    }
    return true;
}

void Na3DGridInt::endRay(RayContext* context) const {
    if (context) gridHeap().destroy(context);
}

namespace {

// A segment as the few-parts box test reads it: per axis the bounds it enters and leaves a box
// through, in normalised coordinates, and its origin and inverse direction there.
struct FewSegment {
    const double* bound[3][2];
    double origin[3];
    double inverse[3];
    int sign[3];
};

// boxMet on two boxes at a time, with the same operations in the same precision (so the same
// answers): per axis the parameters where the segment enters and leaves each box. Bit i tells
// box i; boxes from n on are not reported.
uint64_t fewBoxesMet(const FewSegment& s, size_t n) {
    __m128d origin2[3], inverse2[3];
    for (int a = 0; a < 3; ++a) {
        origin2[a] = _mm_set1_pd(s.origin[a]);
        inverse2[a] = _mm_set1_pd(s.inverse[a]);
    }
    const __m128d margin = _mm_set1_pd(1e-6), parallel = _mm_set1_pd(double(kParallel)),
                  ending = _mm_set1_pd(1.00005);
    uint64_t bits = 0;
    for (size_t i = 0; i < n; i += 2) {
        __m128d tIn = _mm_set1_pd(-1e300), tOut = _mm_set1_pd(1e300);
        __m128d inside = _mm_castsi128_pd(_mm_set1_epi32(-1));
        for (int a = 0; a < 3; ++a) {
            const __m128d in = _mm_loadu_pd(s.bound[a][0] + i);
            const __m128d out = _mm_loadu_pd(s.bound[a][1] + i);
            if (s.sign[a] == 0) {
                // (in and out are the lowest and highest bounds here)
                inside = _mm_and_pd(inside, _mm_cmpge_pd(origin2[a], _mm_sub_pd(in, margin)));
                inside = _mm_and_pd(inside, _mm_cmple_pd(origin2[a], _mm_add_pd(out, margin)));
                continue;
            }
            const __m128d t0 = _mm_mul_pd(_mm_sub_pd(in, origin2[a]), inverse2[a]);
            const __m128d t1 = _mm_mul_pd(_mm_sub_pd(out, origin2[a]), inverse2[a]);
            tIn = _mm_max_pd(t0, tIn);
            tOut = _mm_min_pd(t1, tOut);
        }
        __m128d met = _mm_and_pd(inside, _mm_cmpge_pd(tOut, tIn));
        met = _mm_and_pd(met, _mm_cmpgt_pd(tOut, parallel));
        met = _mm_and_pd(met, _mm_cmplt_pd(tIn, ending));
        bits |= uint64_t(unsigned(_mm_movemask_pd(met))) << i;
    }
    return n >= 64 ? bits : bits & ((uint64_t(1) << n) - 1);
}

// The same on four boxes at a time, on processors with 256-bit registers: each lane does the
// operations of fewBoxesMet's (comparisons, minimum and maximum with the same operand order),
// so the bits are the same.
template <bool kAxisParallel>
__attribute__((target("avx"))) uint64_t fewBoxesMetWideOf(const FewSegment& s, size_t n) {
    __m256d origin4[3], inverse4[3];
    for (int a = 0; a < 3; ++a) {
        origin4[a] = _mm256_set1_pd(s.origin[a]);
        inverse4[a] = _mm256_set1_pd(s.inverse[a]);
    }
    const __m256d margin = _mm256_set1_pd(1e-6), parallel = _mm256_set1_pd(double(kParallel)),
                  ending = _mm256_set1_pd(1.00005);
    uint64_t bits = 0;
    for (size_t i = 0; i < n; i += 4) {
        __m256d tIn = _mm256_set1_pd(-1e300), tOut = _mm256_set1_pd(1e300);
        __m256d inside = _mm256_castsi256_pd(_mm256_set1_epi32(-1));
        for (int a = 0; a < 3; ++a) {
            const __m256d in = _mm256_loadu_pd(s.bound[a][0] + i);
            const __m256d out = _mm256_loadu_pd(s.bound[a][1] + i);
            if (kAxisParallel && s.sign[a] == 0) {
                inside = _mm256_and_pd(
                    inside, _mm256_cmp_pd(origin4[a], _mm256_sub_pd(in, margin), _CMP_GE_OS));
                inside = _mm256_and_pd(
                    inside, _mm256_cmp_pd(origin4[a], _mm256_add_pd(out, margin), _CMP_LE_OS));
                continue;
            }
            const __m256d t0 = _mm256_mul_pd(_mm256_sub_pd(in, origin4[a]), inverse4[a]);
            const __m256d t1 = _mm256_mul_pd(_mm256_sub_pd(out, origin4[a]), inverse4[a]);
            tIn = _mm256_max_pd(t0, tIn);
            tOut = _mm256_min_pd(t1, tOut);
        }
        __m256d met = _mm256_cmp_pd(tOut, tIn, _CMP_GE_OS);
        if constexpr (kAxisParallel) met = _mm256_and_pd(inside, met);
        met = _mm256_and_pd(met, _mm256_cmp_pd(tOut, parallel, _CMP_GT_OS));
        met = _mm256_and_pd(met, _mm256_cmp_pd(tIn, ending, _CMP_LT_OS));
        bits |= uint64_t(unsigned(_mm256_movemask_pd(met))) << i;
    }
    return n >= 64 ? bits : bits & ((uint64_t(1) << n) - 1);
}

// The usual segment, parallel to no axis, leaves its inside mask all set: its loop leaves the
// mask and the test of every axis out.
__attribute__((target("avx"))) uint64_t fewBoxesMetWide(const FewSegment& s, size_t n) {
    return s.sign[0] != 0 && s.sign[1] != 0 && s.sign[2] != 0 ? fewBoxesMetWideOf<false>(s, n)
                                                              : fewBoxesMetWideOf<true>(s, n);
}

}  // namespace

int Na3DGridInt::metParts(RayContext& context, const Na3DPoint& origin, const Na3DPoint& vector,
                          int* ids) const {
    double tNear = 0, tFar = 0;
    if (!startSegment(context, origin, vector, tNear, tFar)) return -1;
    const RayContext* c = &context;
    FewSegment segment;
    for (int a = 0; a < 3; ++a) {
        const bool falling = c->sign[a] < 0;
        segment.bound[a][0] = falling ? m_fewHi[a].data() : m_fewLo[a].data();
        segment.bound[a][1] = falling ? m_fewLo[a].data() : m_fewHi[a].data();
        segment.origin[a] = c->originN[a];
        segment.inverse[a] = c->invVecN[a];
        segment.sign[a] = c->sign[a];
    }
    // The box tests report the boxes met as the bits of one word.
    static_assert(kFewParts <= 64);
    static const bool wide = __builtin_cpu_supports("avx");
    const size_t n = m_few.size();
    uint64_t bits = wide ? fewBoxesMetWide(segment, n) : fewBoxesMet(segment, n);
    int count = 0;
    const Triangle* triangles = m_triangles.data();
    for (; bits; bits &= bits - 1) {
        const uint32_t item = m_few[size_t(__builtin_ctzll(bits))];
        if (item & kTriangleItem) {
            const Triangle& t = triangles[item & ~kTriangleItem];
            if (!crossesTriangle<false>(c, t, nullptr)) continue;
            ids[count++] = t.id;
        } else {
            ids[count++] = m_recordArray[item].id;
        }
    }
    return count;
}

// The polygoniser's lattice, factor index and polygon hand-out.
#include "implicit/NaImplicitManager.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "foundation/NaBoxValues.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/NaMetaBallFigure.h"

namespace {
// The largest cell edges for which the polygoniser's fixed lengths hold as written: about the
// document's default cell of 3 (see lengthUnit).
constexpr double kOrdinaryCellLow = 2;
constexpr double kOrdinaryCellHigh = 4;
}  // namespace

template <class T>
NaImplicitManager<T>::NaImplicitManager(double maxX, double maxY, double maxZ, double minX,
                                        double minY, double minZ)
    : m_lattice{maxX, maxY, maxZ, minX, minY, minZ} {
    const double size[3] = {(maxX - minX) / 100, (maxY - minY) / 100, (maxZ - minZ) / 100};
    applyCellSize(size);
    m_factors = new FactorIndex(static_cast<float>(maxX), static_cast<float>(maxY),
                                static_cast<float>(maxZ), static_cast<float>(minX),
                                static_cast<float>(minY), static_cast<float>(minZ));
    for (int a = 0; a < 3; ++a) {
        m_factorExtent[a] = -NaEmptyBoxBound;
        m_factorExtent[a + 3] = NaEmptyBoxBound;
    }
}

template <class T>
NaImplicitManager<T>::~NaImplicitManager() {
    {
        NaWriteLock lock(m_indexGuard);
        delete m_factors;
        m_factors = nullptr;
    }
    m_cells.forEach([](Voxel* v) { delete v; });
    m_cells.clear();
    delete m_cornerCache;
    delete m_normalHash;
    delete m_binIndex;
}

template <class T>
bool NaImplicitManager<T>::setCellSize(double sx, double sy, double sz) {
    const double size[3] = {sx, sy, sz};
    for (double s : size)
        if (!(s > 0) || !std::isfinite(s) || !std::isfinite(1.0 / s)) return false;
    applyCellSize(size);
    return true;
}

template <class T>
void NaImplicitManager<T>::applyCellSize(const double size[3]) {
    for (int a = 0; a < 3; ++a) {
        m_cellSize[a] = size[a];
        m_inverseCellSize[a] = 1.0 / size[a];
        m_cellBoxSize[a] = 1.25 * size[a];
    }
    const double largest = std::max({size[0], size[1], size[2]});
    m_lengthUnit = 1.0 / naPowerOfTwoScale(largest, kOrdinaryCellLow, kOrdinaryCellHigh);
    m_snap = 10 * NaEpsilon * m_lengthUnit / largest;
}

template <class T>
void NaImplicitManager<T>::widen(double* box, const double* by, bool& set) {
    if (!set) {
        for (int i = 0; i < 6; ++i) box[i] = by[i];
    } else {
        for (int a = 0; a < 3; ++a) {
            box[a] = std::max(box[a], by[a]);
            box[a + 3] = std::min(box[a + 3], by[a + 3]);
        }
    }
    set = true;
}

template <class T>
void NaImplicitManager<T>::addFactor(Factor* factor) {
    double b[6];
    factor->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    widen(m_changed, b, m_changedFlag);
    bool extentSet = true;
    widen(m_factorExtent, b, extentSet);

    // A factor outside the index makes it double its root toward the factor, keeping what it
    // holds where it is: a scene that grows costs no more per factor than one known in advance.
    if (m_factors->insert(static_cast<float>(b[0]), static_cast<float>(b[1]),
                          static_cast<float>(b[2]), static_cast<float>(b[3]),
                          static_cast<float>(b[4]), static_cast<float>(b[5]), factor))
        return;
    // Refused. A factor so far away that the root cannot double out to it in single precision
    // gets an index rebuilt over the grown extent; one whose box the index refuses for itself
    // (inverted, not finite) inside the root is not stored. Render and pick threads may be inside
    // a query on the old index: the writer side waits for them before the old index goes.
    double root[6];
    m_factors->getBoundingBox(root[0], root[1], root[2], root[3], root[4], root[5]);
    bool beyond = false;
    for (int a = 0; a < 3; ++a)
        if (m_factorExtent[a] > root[a] || m_factorExtent[a + 3] < root[a + 3]) beyond = true;
    if (!beyond) return;
    NaWriteLock lock(m_indexGuard);
    std::vector<Factor*> all;
    m_factors->getAllElements(all);
    all.push_back(factor);
    delete m_factors;
    // The new index is a cube around the extent with a margin of a quarter of its largest side
    // (at least 100 on every side). A cube, since the index halves every axis at each level: over
    // a long thin extent its nodes would grow thin as it goes deeper.
    const double* e = m_factorExtent;
    double largest = 0;
    for (int a = 0; a < 3; ++a) largest = std::max(largest, e[a] - e[a + 3]);
    const double half = 0.5 * largest + std::max(100.0, 0.25 * largest);
    float box[6];
    for (int a = 0; a < 3; ++a) {
        const double centre = 0.5 * (e[a] + e[a + 3]);
        // An extent beyond doubles (a factor given absurd values) keeps the plain margin.
        const bool finite = std::isfinite(centre + half) && std::isfinite(centre - half);
        box[a] = static_cast<float>(finite ? centre + half : e[a] + 100);
        box[a + 3] = static_cast<float>(finite ? centre - half : e[a + 3] - 100);
    }
    m_factors = new FactorIndex(box[0], box[1], box[2], box[3], box[4], box[5]);
    for (Factor* f : all) {
        double fb[6];
        f->getBoundingBox(fb[0], fb[1], fb[2], fb[3], fb[4], fb[5]);
        m_factors->insert(static_cast<float>(fb[0]), static_cast<float>(fb[1]),
                          static_cast<float>(fb[2]), static_cast<float>(fb[3]),
                          static_cast<float>(fb[4]), static_cast<float>(fb[5]), f);
    }
}

template <class T>
bool NaImplicitManager<T>::addFactorAndUpdate(Factor* factor) {
    addFactor(factor);
    return update();
}

template <class T>
bool NaImplicitManager<T>::removeFactor(Factor* factor) {
    double b[6];
    factor->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    if (!m_factors->erase(factor, static_cast<float>(b[0]), static_cast<float>(b[1]),
                          static_cast<float>(b[2]), static_cast<float>(b[3]),
                          static_cast<float>(b[4]), static_cast<float>(b[5])))
        return false;
    widen(m_changed, b, m_changedFlag);
    return true;
}

template <class T>
int NaImplicitManager<T>::factorCount() const {
    return static_cast<int>(m_factors->elementCount());
}

template <class T>
void NaImplicitManager<T>::getAllFactors(std::vector<Factor*>& out) {
    NaReadLock lock(m_indexGuard);
    m_factors->getAllElements(out);
}

template <class T>
typename NaImplicitManager<T>::Factor** NaImplicitManager<T>::findFactorsInBox(
    int& count, float maxX, float maxY, float maxZ, float minX, float minY, float minZ) {
    NaReadLock lock(m_indexGuard);
    return m_factors->findInBoxArray(count, maxX, maxY, maxZ, minX, minY, minZ);
}

template <class T>
typename NaImplicitManager<T>::Factor** NaImplicitManager<T>::findFactorsAtPoint(int& count,
                                                                                 float x, float y,
                                                                                 float z) {
    NaReadLock lock(m_indexGuard);
    return m_factors->findAtPoint(count, x, y, z);
}

template <class T>
NaImplicitManager_Polygon** NaImplicitManager<T>::getAllPolygons(int& count) {
    count = 0;
    if (m_cells.size() == 0) return nullptr;
    auto** out = new NaImplicitManager_Polygon*[std::max(m_polygonCount, 1)];
    m_cells.forEach([&](Voxel* v) {
        for (int p = 0; p < v->polygonCount; ++p) out[count++] = &v->polygons[p];
    });
    return out;
}

template <class T>
void NaImplicitManager<T>::collectCells(std::vector<Voxel*>& out) const {
    out.clear();
    out.reserve(static_cast<size_t>(m_cells.size()));
    m_cells.forEach([&](Voxel* v) { out.push_back(v); });
}

template <class T>
void NaImplicitManager<T>::chooseVertexOrigin(const NaPointBounds& box) {
    for (double& o : m_vertexOrigin) o = 0;
    const double reach = kVertexReach * std::max({m_cellSize[0], m_cellSize[1], m_cellSize[2]});
    if (box.empty() || box.largestMagnitude() <= reach) return;
    // The lattice point nearest the box's middle (its index clamped as every index is).
    for (size_t a = 0; a < 3; ++a) {
        const double middle = box.lo(a) + (box.hi(a) - box.lo(a)) / 2;
        const double index = std::nearbyint((middle - m_lattice[a + 3]) * m_inverseCellSize[a]);
        const double clamped = std::clamp(index, double(-kIndexLimit), double(kIndexLimit));
        m_vertexOrigin[a] = m_lattice[a + 3] + clamped * m_cellSize[a];
        if (!std::isfinite(m_vertexOrigin[a])) m_vertexOrigin[a] = 0;
    }
}

template <class T>
bool NaImplicitManager<T>::withinVertexReach(const double* box) const {
    const double reach = kVertexReach * std::max({m_cellSize[0], m_cellSize[1], m_cellSize[2]});
    for (int a = 0; a < 3; ++a)
        if (!(std::fabs(box[a] - m_vertexOrigin[a]) <= reach &&
              std::fabs(box[a + 3] - m_vertexOrigin[a]) <= reach))
            return false;
    return true;
}

template <class T>
void NaImplicitManager<T>::latticePoint(int i, int j, int k, double p[3]) const {
    p[0] = m_lattice[3] + i * m_cellSize[0];
    p[1] = m_lattice[4] + j * m_cellSize[1];
    p[2] = m_lattice[5] + k * m_cellSize[2];
}

template <class T>
void NaImplicitManager<T>::cellBox(int i, int j, int k, float box[6]) const {
    double lo[3], hi[3];
    latticePoint(i, j, k, lo);
    latticePoint(i + 1, j + 1, k + 1, hi);
    for (int a = 0; a < 3; ++a) {
        box[a] = static_cast<float>(hi[a]);
        box[a + 3] = static_cast<float>(lo[a]);
    }
}

template <class T>
typename NaImplicitManager<T>::Factor** NaImplicitManager<T>::cellFactors(int i, int j, int k,
                                                                          int& count) {
    float b[6];
    cellBox(i, j, k, b);
    return findFactorsInBox(count, b[0], b[1], b[2], b[3], b[4], b[5]);
}

template <class T>
NaImplicitManager<T>::CellList::CellList(NaImplicitManager& m, int i, int j, int k)
    : m_manager(m) {
    int* blends = nullptr;
    if (m.m_binIndex) {
        CellMemo& memo = m.cellMemo(i, j, k);
        count = static_cast<int>(memo.factors.size());
        list = count ? memo.factors.data() : nullptr;
        m_terms = memo.terms.empty() ? nullptr : memo.terms.data();
        blends = &memo.blends;
        if (m_terms && list) {
            m.m_termsList = list;
            m.m_terms = m_terms;
            m.m_termsCount = count;
        }
    } else {
        Factor** found = m.cellFactors(i, j, k, count);
        m_own.assign(found, found + count);
        list = count ? m_own.data() : nullptr;
        delete[] found;
    }
    if (!blends || *blends < 0) {
        bool all = true;
        for (int a = 0; all && a + 1 < count; ++a)
            for (int b = a + 1; b < count; ++b)
                if (!list[a]->canBlendWith(list[b])) {
                    all = false;
                    break;
                }
        if (blends) *blends = all ? 1 : 0;
        if (!all) return;
    } else if (*blends == 0) {
        return;
    }
    m.m_blendingList = list;
    m.m_blendingCount = count;
}

template <class T>
NaImplicitManager<T>::CellList::~CellList() {
    if (m_manager.m_termsList == list) {
        m_manager.m_termsList = nullptr;
        m_manager.m_terms = nullptr;
        m_manager.m_termsCount = 0;
    }
    if (m_manager.m_blendingList == list) {
        m_manager.m_blendingList = nullptr;
        m_manager.m_blendingCount = 0;
    }
}

namespace {
// The index's box query's test of a node or entry box against the query box (max, min).
inline bool boxApart(const float* b, const float* q) {
    return b[3] > q[0] || b[4] > q[1] || b[5] > q[2] || b[0] < q[3] || b[1] < q[4] || b[2] < q[5];
}
inline bool boxMeets(const float* e, const float* q) {
    return e[3] <= q[0] && e[4] <= q[1] && e[5] <= q[2] && e[0] >= q[3] && e[1] >= q[4] &&
           e[2] >= q[5];
}
inline int floorDivide(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
}  // namespace

template <class T>
typename NaImplicitManager<T>::BallTerms NaImplicitManager<T>::ballTermsOf(Factor* f) {
    BallTerms t{};
    t.plain = false;
    if constexpr (std::is_base_of_v<Factor, NaMetaBallFigure>) {
        if (f && typeid(*f) == typeid(NaMetaBallFigure))
            if (const auto* ball = dynamic_cast<const NaMetaBallFigure*>(f))
                t.plain = ball->plainTerms(t.centre, t.radiusSquared, t.weight);
    }
    return t;
}

template <class T>
const typename NaImplicitManager<T>::Bin& NaImplicitManager<T>::binOf(int bi, int bj, int bk) {
    int slot = -1;
    if (m_binIndex->find(slot, bi, bj, bk)) return m_bins[static_cast<size_t>(slot)];
    Bin bin;
    // The block's box is the union of its cells' boxes as cellBox rounds them: every cell box
    // lies inside it, so every node or entry a cell query meets is met here.
    float q[6], hi[6];
    cellBox(bi * kBinCells, bj * kBinCells, bk * kBinCells, q);
    cellBox(bi * kBinCells + kBinCells - 1, bj * kBinCells + kBinCells - 1,
            bk * kBinCells + kBinCells - 1, hi);
    for (int a = 0; a < 3; ++a) q[a] = hi[a];
    {
        NaReadLock indexLock(m_indexGuard);
        NaReadLock treeLock(m_factors->guard());
        using Node = typename FactorIndex::Node;
        std::vector<std::pair<const Node*, int>> stack;
        if (m_factors->rootNode()) stack.emplace_back(m_factors->rootNode(), -1);
        // The walk of the box query: depth first, children 0 to 7, a node's entries in list order.
        while (!stack.empty()) {
            const auto [n, parent] = stack.back();
            stack.pop_back();
            if (boxApart(n->box, q)) continue;
            const int me = static_cast<int>(bin.nodes.size());
            if (n->children)
                for (int c = 7; c >= 0; --c)
                    if (n->children[c] && !boxApart(n->children[c]->box, q))
                        stack.emplace_back(n->children[c], me);
            BinNode rec{n->box, parent, static_cast<int>(bin.items.size()), 0};
            for (auto* it = n->head; it; it = it->next)
                bin.items.push_back(BinItem{it->entry->box, it->entry, it->entry->element,
                                            ballTermsOf(it->entry->element)});
            rec.itemEnd = static_cast<int>(bin.items.size());
            bin.nodes.push_back(rec);
        }
    }
    const int base[3] = {bi * kBinCells, bj * kBinCells, bk * kBinCells};
    for (int a = 0; a < 3; ++a) {
        // The bounds of each slice as cellBox rounds them. Every test of the query compares a
        // box bound with a slice bound, and the slice bounds grow from slice to slice: a test's
        // answer changes at most once along the axis, where the bound falls between the bounds
        // of two neighbouring slices. A new class starts at each such change.
        float hiBound[kBinCells], loBound[kBinCells];
        for (int c = 0; c < kBinCells; ++c) {
            int at[3] = {base[0], base[1], base[2]};
            at[a] += c;
            float box[6];
            cellBox(at[0], at[1], at[2], box);
            hiBound[c] = box[a];
            loBound[c] = box[a + 3];
        }
        bool starts[kBinCells] = {};
        auto split = [&](float boxMin, float boxMax) {
            // boxMin is compared with the slices' upper bounds (> and <=), boxMax with their
            // lower bounds (< and >=); outside these ranges every slice answers alike.
            if (boxMin > hiBound[0] && boxMin <= hiBound[kBinCells - 1])
                for (int c = 1; c < kBinCells; ++c)
                    if (hiBound[c - 1] < boxMin && boxMin <= hiBound[c]) starts[c] = true;
            if (boxMax >= loBound[0] && boxMax < loBound[kBinCells - 1])
                for (int c = 1; c < kBinCells; ++c)
                    if (loBound[c - 1] <= boxMax && boxMax < loBound[c]) starts[c] = true;
        };
        for (const BinNode& n : bin.nodes) split(n.box[a + 3], n.box[a]);
        for (const BinItem& it : bin.items) split(it.box[a + 3], it.box[a]);
        int cls = 0;
        for (int c = 0; c < kBinCells; ++c) {
            if (c > 0 && starts[c]) ++cls;
            bin.sliceClass[a][c] = static_cast<unsigned char>(cls);
        }
        bin.classCount[a] = cls + 1;
    }
    bin.memoOfClass.assign(
        static_cast<size_t>(bin.classCount[0]) * bin.classCount[1] * bin.classCount[2], -1);
    slot = static_cast<int>(m_bins.size());
    m_bins.push_back(std::move(bin));
    m_binIndex->insert(bi, bj, bk, slot);
    return m_bins.back();
}

template <class T>
typename NaImplicitManager<T>::CellMemo& NaImplicitManager<T>::cellMemo(int i, int j, int k) {
    const int bi = floorDivide(i, kBinCells), bj = floorDivide(j, kBinCells),
              bk = floorDivide(k, kBinCells);
    Bin& bin = const_cast<Bin&>(binOf(bi, bj, bk));
    const size_t cls =
        (static_cast<size_t>(bin.sliceClass[2][k - bk * kBinCells]) * bin.classCount[1] +
         bin.sliceClass[1][j - bj * kBinCells]) *
            bin.classCount[0] +
        bin.sliceClass[0][i - bi * kBinCells];
    int& memo = bin.memoOfClass[cls];
    if (memo < 0) {
        CellMemo made;
        gatherCellFactors(bin, i, j, k, made);
        memo = static_cast<int>(bin.memos.size());
        bin.memos.push_back(std::move(made));
    }
    return bin.memos[static_cast<size_t>(memo)];
}

template <class T>
void NaImplicitManager<T>::gatherCellFactors(const Bin& bin, int i, int j, int k,
                                             CellMemo& out) {
    float q[6];
    cellBox(i, j, k, q);
    m_binVisited.resize(bin.nodes.size());
    m_binFound.clear();
    bool anyPlain = false;
    for (size_t n = 0; n < bin.nodes.size(); ++n) {
        const BinNode& node = bin.nodes[n];
        // The query reaches a node only through its ancestors.
        const bool reached =
            (node.parent < 0 || m_binVisited[static_cast<size_t>(node.parent)]) &&
            !boxApart(node.box, q);
        m_binVisited[n] = reached;
        if (!reached) continue;
        for (int t = node.itemBegin; t < node.itemEnd; ++t) {
            const BinItem& it = bin.items[static_cast<size_t>(t)];
            if (!boxMeets(it.box, q)) continue;
            if (std::find(m_binFound.begin(), m_binFound.end(), it.entry) != m_binFound.end())
                continue;
            m_binFound.push_back(it.entry);
            out.factors.push_back(it.factor);
            out.terms.push_back(it.terms);
            anyPlain = anyPlain || it.terms.plain;
        }
    }
    if (!anyPlain) out.terms.clear();
}

// The members defined here, for the one colour parameter the program uses.
using NaImplicitColour = Na3DViewImplicitColorParam;
template NaImplicitManager<NaImplicitColour>::NaImplicitManager(double, double, double, double,
                                                                double, double);
template NaImplicitManager<NaImplicitColour>::~NaImplicitManager();
template bool NaImplicitManager<NaImplicitColour>::setCellSize(double, double, double);
template void NaImplicitManager<NaImplicitColour>::addFactor(Factor*);
template bool NaImplicitManager<NaImplicitColour>::addFactorAndUpdate(Factor*);
template bool NaImplicitManager<NaImplicitColour>::removeFactor(Factor*);
template int NaImplicitManager<NaImplicitColour>::factorCount() const;
template void NaImplicitManager<NaImplicitColour>::getAllFactors(std::vector<Factor*>&);
template NaImplicitManager<NaImplicitColour>::Factor**
NaImplicitManager<NaImplicitColour>::findFactorsInBox(int&, float, float, float, float, float,
                                                      float);
template NaImplicitManager<NaImplicitColour>::Factor**
NaImplicitManager<NaImplicitColour>::findFactorsAtPoint(int&, float, float, float);
template NaImplicitManager_Polygon** NaImplicitManager<NaImplicitColour>::getAllPolygons(int&);
template void NaImplicitManager<NaImplicitColour>::collectCells(std::vector<Voxel*>&) const;
template void NaImplicitManager<NaImplicitColour>::widen(double*, const double*, bool&);
template void NaImplicitManager<NaImplicitColour>::latticePoint(int, int, int, double*) const;
template void NaImplicitManager<NaImplicitColour>::chooseVertexOrigin(const NaPointBounds&);
template bool NaImplicitManager<NaImplicitColour>::withinVertexReach(const double*) const;
template void NaImplicitManager<NaImplicitColour>::cellBox(int, int, int, float*) const;
template NaImplicitManager<NaImplicitColour>::Factor**
NaImplicitManager<NaImplicitColour>::cellFactors(int, int, int, int&);
template class NaImplicitManager<NaImplicitColour>::CellList;
template const NaImplicitManager<NaImplicitColour>::Bin& NaImplicitManager<NaImplicitColour>::binOf(
    int, int, int);
template void NaImplicitManager<NaImplicitColour>::gatherCellFactors(const Bin&, int, int, int,
                                                                     CellMemo&);
template NaImplicitManager<NaImplicitColour>::CellMemo&
NaImplicitManager<NaImplicitColour>::cellMemo(int, int, int);
template NaImplicitManager<NaImplicitColour>::BallTerms
NaImplicitManager<NaImplicitColour>::ballTermsOf(Factor*);

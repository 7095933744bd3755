// Surface tracking: the seed search, the full rebuild and the incremental update.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "foundation/NaConstants.h"
#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/NaImplicitCaseTable.h"
#include "implicit/NaImplicitManager.h"

using NaImplicitCaseTable::kFaceCorners;

namespace {
constexpr int kIndexLimit = NaImplicitManager<Na3DViewImplicitColorParam>::kIndexLimit;

// An index from a floored quotient, clamped so that no far-away or non-finite box overflows it
// (NaN counts as 0).
int clampedIndex(double floored) {
    if (!(floored > -kIndexLimit)) return std::isnan(floored) ? 0 : -kIndexLimit;
    if (!(floored < kIndexLimit)) return kIndexLimit;
    return static_cast<int>(floored);
}
// A quotient as a lattice index: a point exactly on a lattice plane belongs to the lower cell.
int latticeIndex(double quotient) {
    return clampedIndex(std::floor(quotient - NaEpsilon));
}
int floorIndex(double quotient) {
    return clampedIndex(std::floor(quotient));
}
}  // namespace

template <class T>
bool NaImplicitManager<T>::findRootOnSegment(Na3DPoint& out, const Na3DPoint& a,
                                             const Na3DPoint& b) {
    // In double precision: far from the origin the floats along a cell would be too few for the
    // field to come within the tolerance of the surface.
    double A[3] = {a.x, a.y, a.z};
    double B[3] = {b.x, b.y, b.z};
    // The field at A is carried from round to round: A only ever moves to a midpoint whose
    // value is already known.
    double vA = evaluateAt(A[0], A[1], A[2]);
    for (int round = 0; round < 20; ++round) {
        double M[3];
        for (int c = 0; c < 3; ++c) M[c] = (A[c] + B[c]) * 0.5;
        const double vM = evaluateAt(M[0], M[1], M[2]);
        if (std::fabs(vM) < 1e-5f) {
            out = Na3DPoint(M[0], M[1], M[2]);
            return true;
        }
        const bool sameSide = (vA < 0) == (vM < 0);
        double* moved = sameSide ? A : B;
        for (int c = 0; c < 3; ++c) moved[c] = M[c];
        if (sameSide) vA = vM;
    }
    return false;
}

template <class T>
bool NaImplicitManager<T>::findSeedCell(int& i, int& j, int& k, double cx, double cy, double cz,
                                        int top) {
    // Move the centre to 0.01 of a cell from the nearer lattice plane of the cell that holds it,
    // so that the upward walk never runs along a plane.
    const double centre[3] = {cx, cy, cz};
    double c[3];
    for (int a = 0; a < 3; ++a) {
        double u = std::fmod((centre[a] - m_lattice[a + 3]) * m_inverseCellSize[a], 1.0);
        if (u < 0) u += 1.0;  // below the origin: the fraction above the lower plane
        if (std::fabs(u) < 1 - std::fabs(u))
            c[a] = centre[a] - (u - 0.01) * m_cellSize[a];
        else
            c[a] = centre[a] + (1 - u - 0.01) * m_cellSize[a];
    }
    const double x = c[0], y = c[1];
    const double topZ = top * m_cellSize[2] + m_lattice[5];
    double z = c[2];
    if (!std::isfinite(z) || !std::isfinite(topZ)) return false;
    // The walk takes at most the budget's number of steps, and gives up where a step no longer
    // moves the point (far from the origin, at the precision of doubles).
    long long steps = 0;
    auto step = [&] {
        const double next = z + m_cellSize[2];
        if (next <= z || ++steps > m_cellBudget) {
            m_budgetExhausted = true;
            return false;
        }
        z = next;
        return true;
    };
    // A hard factor is hollow: its field peaks on a shell and dips below the iso level at its
    // centre. The walk then first climbs to the shell, so that the factor still has a seed.
    if (evaluateAt(x, y, z) <= 0) {
        do {
            if (!step() || z >= topZ) return false;
        } while (evaluateAt(x, y, z) <= 0);
    }
    if (!step() || z >= topZ) return false;
    for (;;) {
        if (evaluateAt(x, y, z) <= 0) break;
        if (!step()) return false;
        if (z >= topZ) break;
    }
    Na3DPoint root;
    if (!findRootOnSegment(root, Na3DPoint(c[0], c[1], z - m_cellSize[2]),
                           Na3DPoint(c[0], c[1], z)))
        return false;
    i = latticeIndex((c[0] - m_lattice[3]) * m_inverseCellSize[0]);
    j = latticeIndex((c[1] - m_lattice[4]) * m_inverseCellSize[1]);
    k = latticeIndex((root.z - m_lattice[5]) * m_inverseCellSize[2]);
    return true;
}

template <class T>
void NaImplicitManager<T>::beginPass(bool withCache) {
    m_cornerRecords.clear();
    delete m_cornerCache;
    m_cornerCache = withCache ? new NaLatticeMap<Corner*>() : nullptr;
    delete m_normalHash;
    m_normalHash = m_smooth ? new NaLatticeMap<NaImplicitManager_FPoint*>() : nullptr;
    delete m_binIndex;
    m_binIndex = nullptr;
    m_bins.clear();
    m_binIndex = new NaLatticeMap<int>(256);
}

template <class T>
void NaImplicitManager<T>::endPass() {
    m_cornerRecords.clear();
    m_cornerRecords.shrink_to_fit();
    delete m_cornerCache;
    m_cornerCache = nullptr;
    delete m_normalHash;
    m_normalHash = nullptr;
    delete m_binIndex;
    m_binIndex = nullptr;
    m_bins.clear();
    m_bins.shrink_to_fit();
    m_region.clear();
    m_region.shrink_to_fit();
}

// ---- full rebuild ---------------------------------------------------------------------------

template <class T>
void NaImplicitManager<T>::dropSurfaceAfterFailure() {
    m_cells.forEach([](Voxel* v) { delete v; });
    m_cells.clear();
    m_polygonCount = 0;
    endPass();
}

template <class T>
void NaImplicitManager<T>::polygonizeAll() {
    try {
        rebuildAll();
    } catch (...) {
        dropSurfaceAfterFailure();
        throw;
    }
}

template <class T>
bool NaImplicitManager<T>::update() {
    try {
        return updateChanged();
    } catch (...) {
        dropSurfaceAfterFailure();
        throw;
    }
}

template <class T>
void NaImplicitManager<T>::rebuildAll() {
    m_changedFlag = false;
    m_budgetExhausted = false;
    m_passCells = 0;
    m_polygonCount = 0;
    // The visited set is sized for the cells stored so far (it grows when this pass needs more).
    VisitedCells visited(2 * static_cast<std::size_t>(m_cells.size()));
    m_cells.forEach([](Voxel* v) { delete v; });
    m_cells.clear();
    beginPass(false);
    std::vector<Factor*> factors;
    getAllFactors(factors);
    NaPointBounds scene;
    for (Factor* f : factors) {
        double b[6];
        if (!f->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5])) continue;
        bool finite = true;
        for (double v : b) finite = finite && std::isfinite(v);
        if (!finite) continue;
        scene.add(b[0], b[1], b[2]);
        scene.add(b[3], b[4], b[5]);
    }
    chooseVertexOrigin(scene);
    m_sceneBox = scene;
    m_surfaceBudget = m_cellBudget;
    m_passBudget = 4 * m_cellBudget;
    if (m_budgetFollowsScene) {
        long long wanted = 0;
        for (Factor* f : factors) wanted = std::min(wanted + factorCells(f), kSceneCellLimit);
        m_surfaceBudget = std::max(m_surfaceBudget, wanted);
        m_passBudget = std::max(m_passBudget, wanted);
    }
    for (Factor* f : factors) {
        double b[6];
        f->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        const int top = floorIndex((b[2] - m_lattice[5]) * m_inverseCellSize[2]);
        double cx = 0, cy = 0, cz = 0;
        f->getCentre(cx, cy, cz);
        int i, j, k;
        if (findSeedCell(i, j, k, cx, cy, cz, top) && !visited.contains(i, j, k))
            trackSurface(i, j, k, visited);
    }
    endPass();
}

template <class T>
void NaImplicitManager<T>::trackSurface(int si, int sj, int sk, VisitedCells& visited) {
    std::vector<Voxel*> setAside;
    std::vector<FaceRecord> stack;
    stack.reserve(1024);
    auto pushFaces = [&](Voxel* cell, Corner* const corners[8], int skip) {
        for (int f = 0; f < 6; ++f) {
            if (f == skip) continue;
            FaceRecord r{cell, {}, f};
            for (int n = 0; n < 4; ++n) r.corners[n] = corners[kFaceCorners[f][n]];
            stack.push_back(r);
        }
    };

    long long visits = 1;
    auto* seed = new Voxel(si, sj, sk);
    Corner* corners[8];
    {
        CellList near(*this, si, sj, sk);
        for (int c = 0; c < 8; ++c) corners[c] = cellCorner(si, sj, sk, c, near.list, near.count);
        polygonizeCell(*seed, corners, near.list, near.count);
    }
    if (seed->polygonCount > 0) {
        m_cells.insert(si, sj, sk, seed);
        visited.insert(si, sj, sk);
    } else {
        setAside.push_back(seed);
    }
    pushFaces(seed, corners, -1);

    while (!stack.empty()) {
        const FaceRecord r = stack.back();
        stack.pop_back();
        if (!faceCrossed(r.corners)) continue;
        int i = r.cell->i, j = r.cell->j, k = r.cell->k;
        neighbour(r.face, i, j, k);
        if (visited.contains(i, j, k)) continue;
        CellList near(*this, i, j, k);
        if (near.count == 0) continue;
        if (++visits > m_surfaceBudget || ++m_passCells > m_passBudget) {
            // The surface is left unfinished here: no further cell of it is visited.
            m_budgetExhausted = true;
            break;
        }
        auto* cell = new Voxel(i, j, k);
        Corner* cc[8] = {};
        const int opposite = r.face ^ 1;
        for (int q = 0; q < 4; ++q) cc[kFaceCorners[opposite][q]] = r.corners[q];
        for (int c = 0; c < 8; ++c)
            if (!cc[c])
                cc[c] = cornerAt(i + (c & 1), j + ((c >> 1) & 1), k + ((c >> 2) & 1), near.list,
                                 near.count);
        polygonizeCell(*cell, cc, near.list, near.count);
        m_cells.insert(i, j, k, cell);
        visited.insert(i, j, k);
        pushFaces(cell, cc, opposite);
    }
    for (Voxel* v : setAside) delete v;
}

// ---- incremental update ---------------------------------------------------------------------

template <class T>
bool NaImplicitManager<T>::insideInner(int i, int j, int k) const {
    return i >= m_inner[3] && i <= m_inner[0] && j >= m_inner[4] && j <= m_inner[1] &&
           k >= m_inner[5] && k <= m_inner[2];
}

template <class T>
long long NaImplicitManager<T>::slotOf(int i, int j, int k) const {
    const long long nx = m_regionSize[0], ny = m_regionSize[1];
    return (static_cast<long long>(k) - m_inner[5] + 1) * nx * ny +
           (static_cast<long long>(j) - m_inner[4] + 1) * nx + (i - m_inner[3] + 1);
}

template <class T>
long long NaImplicitManager<T>::factorCells(Factor* factor) const {
    double b[6];
    factor->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    double side[3];
    for (int a = 0; a < 3; ++a) side[a] = std::max(1.0, (b[a] - b[a + 3]) * m_inverseCellSize[a]);
    // A surface crosses at most about sqrt(3) cells per cell face of its area, and a box's
    // surface is larger than that of what lies within it.
    const double cells = 2 * 2 * (side[0] * side[1] + side[1] * side[2] + side[2] * side[0]);
    // A box that is not finite (an absurd warp) may need anything: it gets the cap.
    if (!(cells < static_cast<double>(kSurfaceCellBudget))) return kSurfaceCellBudget;
    return static_cast<long long>(cells);
}

template <class T>
bool NaImplicitManager<T>::updateChanged() {
    if (!m_changedFlag) return false;
    m_changedFlag = false;
    // A surface cut short by the budget is repaired by no region: the rebuild gives the same
    // cut whatever was changed, and the surface shown stays the scene's own.
    if (m_budgetExhausted) {
        rebuildAll();
        return true;
    }
    const double* c = m_changed;
    const double* L = m_lattice;
    if (c[3] <= L[3] && c[4] <= L[4] && c[5] <= L[5] && c[0] >= L[0] && c[1] >= L[1] &&
        c[2] >= L[2]) {
        rebuildAll();
        return true;
    }
    // A change out of reach of the vertex origin is rebuilt in full where that brings the whole
    // scene within reach of a new origin (a model moved far away); a scene spread wider keeps
    // the origin it has.
    bool finite = true;
    for (int a = 0; a < 6; ++a) finite = finite && std::isfinite(c[a]);
    if (finite) {
        m_sceneBox.add(c[0], c[1], c[2]);
        m_sceneBox.add(c[3], c[4], c[5]);
        const double reach =
            kVertexReach * std::max({m_cellSize[0], m_cellSize[1], m_cellSize[2]});
        if (!withinVertexReach(c) && m_sceneBox.extent() <= reach) {
            rebuildAll();
            return true;
        }
    }
    // Inner region: the cells covering the changed box; the padded region adds one all round.
    double lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::floor((c[a + 3] - L[a + 3]) * m_inverseCellSize[a]);
        hi[a] = std::floor((c[a] - L[a + 3]) * m_inverseCellSize[a]);
    }
    // A changed box that is inverted, not finite or beyond the index range is rebuilt in full
    // (which is bounded by its own budget) rather than sized into a region.
    bool sound = true;
    for (int a = 0; a < 3; ++a)
        if (!(lo[a] > -kIndexLimit && hi[a] < kIndexLimit && hi[a] >= lo[a])) sound = false;
    const double cells = (hi[0] - lo[0] + 3) * (hi[1] - lo[1] + 3) * (hi[2] - lo[2] + 3);
    if (!sound || !(cells <= static_cast<double>(kIncrementalLimit))) {
        rebuildAll();
        return true;
    }
    for (int a = 0; a < 3; ++a) {
        m_inner[a] = static_cast<int>(hi[a]);
        m_inner[a + 3] = static_cast<int>(lo[a]);
    }
    m_regionSize[0] = m_inner[0] - m_inner[3] + 3;
    m_regionSize[1] = m_inner[1] - m_inner[4] + 3;
    beginPass(true);

    // Cells of the padded region: the border ring stays, the inner ones go.
    int found = 0;
    Voxel** inRegion = m_cells.findInBox(m_inner[0] + 1, m_inner[1] + 1, m_inner[2] + 1,
                                         m_inner[3] - 1, m_inner[4] - 1, m_inner[5] - 1, found);
    m_cells.eraseInBox(m_inner[0], m_inner[1], m_inner[2], m_inner[3], m_inner[4], m_inner[5]);
    std::vector<Voxel*> border;
    for (int n = 0; n < found; ++n) {
        Voxel* v = inRegion[n];
        if (insideInner(v->i, v->j, v->k)) {
            m_polygonCount -= v->polygonCount;
            delete v;
        } else {
            border.push_back(v);
        }
    }
    delete[] inRegion;

    m_region.assign(static_cast<size_t>(cells), nullptr);
    for (Voxel* b : border) m_region[static_cast<size_t>(slotOf(b->i, b->j, b->k))] = b;

    // Repair from the border: a border cell starts at most one flood, through its first crossed
    // face towards an untouched inner cell.
    while (!border.empty()) {
        Voxel* b = border.back();
        border.pop_back();
        std::optional<CellList> near;
        for (int f = 0; f < 6; ++f) {
            int i = b->i, j = b->j, k = b->k;
            neighbour(f, i, j, k);
            if (!insideInner(i, j, k) || m_region[static_cast<size_t>(slotOf(i, j, k))]) continue;
            if (!near) near.emplace(*this, b->i, b->j, b->k);
            Corner* corners[4];
            for (int q = 0; q < 4; ++q)
                corners[q] =
                    cellCorner(b->i, b->j, b->k, kFaceCorners[f][q], near->list, near->count);
            if (faceCrossed(corners)) {
                trackFromFace(b, f, corners);
                break;
            }
        }
    }

    // Seeds of the factors whose middle cell lies in the inner region.
    int nf = 0;
    Factor** changed = findFactorsInBox(nf, static_cast<float>(c[0]), static_cast<float>(c[1]),
                                        static_cast<float>(c[2]), static_cast<float>(c[3]),
                                        static_cast<float>(c[4]), static_cast<float>(c[5]));
    for (int n = 0; n < nf; ++n) {
        Factor* f = changed[n];
        double b[6];
        f->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        const int cx = (floorIndex((b[3] - L[3]) * m_inverseCellSize[0]) +
                        floorIndex((b[0] - L[3]) * m_inverseCellSize[0]) + 1) /
                       2;
        const int cy = (floorIndex((b[4] - L[4]) * m_inverseCellSize[1]) +
                        floorIndex((b[1] - L[4]) * m_inverseCellSize[1]) + 1) /
                       2;
        const int top = floorIndex((b[2] - L[5]) * m_inverseCellSize[2]) + 1;
        const int cz = (floorIndex((b[5] - L[5]) * m_inverseCellSize[2]) + top) / 2;
        if (!insideInner(cx, cy, cz)) continue;
        double px = 0, py = 0, pz = 0;
        f->getCentre(px, py, pz);
        int i, j, k;
        if (findSeedCell(i, j, k, px, py, pz, top) && insideInner(i, j, k) &&
            !m_region[static_cast<size_t>(slotOf(i, j, k))])
            trackFromSeed(i, j, k);
    }
    delete[] changed;
    endPass();
    return true;
}

template <class T>
void NaImplicitManager<T>::trackFromFace(Voxel* border, int face, Corner* const corners[4]) {
    std::vector<FaceRecord> stack;
    FaceRecord r{border, {}, face};
    for (int q = 0; q < 4; ++q) r.corners[q] = corners[q];
    stack.push_back(r);
    floodRegion(stack);
}

template <class T>
void NaImplicitManager<T>::trackFromSeed(int i, int j, int k) {
    std::vector<Voxel*> setAside;
    auto* seed = new Voxel(i, j, k);
    m_region[static_cast<size_t>(slotOf(i, j, k))] = seed;
    Corner* corners[8];
    {
        CellList near(*this, i, j, k);
        for (int c = 0; c < 8; ++c) corners[c] = cellCorner(i, j, k, c, near.list, near.count);
        polygonizeCell(*seed, corners, near.list, near.count);
    }
    if (seed->polygonCount > 0)
        m_cells.insert(i, j, k, seed);
    else
        setAside.push_back(seed);
    std::vector<FaceRecord> stack;
    for (int f = 0; f < 6; ++f) {
        FaceRecord r{seed, {}, f};
        for (int q = 0; q < 4; ++q) r.corners[q] = corners[kFaceCorners[f][q]];
        stack.push_back(r);
    }
    floodRegion(stack);
    for (Voxel* v : setAside) delete v;
}

template <class T>
void NaImplicitManager<T>::floodRegion(std::vector<FaceRecord>& stack) {
    std::vector<Voxel*> setAside;
    while (!stack.empty()) {
        const FaceRecord r = stack.back();
        stack.pop_back();
        if (!faceCrossed(r.corners)) continue;
        int i = r.cell->i, j = r.cell->j, k = r.cell->k;
        neighbour(r.face, i, j, k);
        if (!insideInner(i, j, k)) continue;
        Voxel*& slot = m_region[static_cast<size_t>(slotOf(i, j, k))];
        if (slot) continue;
        auto* cell = new Voxel(i, j, k);
        slot = cell;
        Corner* cc[8] = {};
        const int opposite = r.face ^ 1;
        for (int q = 0; q < 4; ++q) cc[kFaceCorners[opposite][q]] = r.corners[q];
        {
            CellList near(*this, i, j, k);
            for (int c = 0; c < 8; ++c)
                if (!cc[c]) cc[c] = cellCorner(i, j, k, c, near.list, near.count);
            polygonizeCell(*cell, cc, near.list, near.count);
        }
        if (cell->polygonCount > 0)
            m_cells.insert(i, j, k, cell);
        else
            setAside.push_back(cell);
        for (int f = 0; f < 6; ++f) {
            if (f == opposite) continue;
            FaceRecord next{cell, {}, f};
            for (int q = 0; q < 4; ++q) next.corners[q] = cc[kFaceCorners[f][q]];
            stack.push_back(next);
        }
    }
    for (Voxel* v : setAside) delete v;
}

using NaImplicitColour = Na3DViewImplicitColorParam;
template bool NaImplicitManager<NaImplicitColour>::findRootOnSegment(Na3DPoint&, const Na3DPoint&,
                                                                     const Na3DPoint&);
template bool NaImplicitManager<NaImplicitColour>::findSeedCell(int&, int&, int&, double, double,
                                                                double, int);
template void NaImplicitManager<NaImplicitColour>::beginPass(bool);
template void NaImplicitManager<NaImplicitColour>::endPass();
template void NaImplicitManager<NaImplicitColour>::polygonizeAll();
template void NaImplicitManager<NaImplicitColour>::rebuildAll();
template bool NaImplicitManager<NaImplicitColour>::updateChanged();
template long long NaImplicitManager<NaImplicitColour>::factorCells(Factor*) const;
template void NaImplicitManager<NaImplicitColour>::dropSurfaceAfterFailure();
template void NaImplicitManager<NaImplicitColour>::trackSurface(int, int, int, VisitedCells&);
template bool NaImplicitManager<NaImplicitColour>::insideInner(int, int, int) const;
template long long NaImplicitManager<NaImplicitColour>::slotOf(int, int, int) const;
template bool NaImplicitManager<NaImplicitColour>::update();
template void NaImplicitManager<NaImplicitColour>::trackFromFace(Voxel*, int, Corner* const*);
template void NaImplicitManager<NaImplicitColour>::trackFromSeed(int, int, int);
template void NaImplicitManager<NaImplicitColour>::floodRegion(std::vector<FaceRecord>&);

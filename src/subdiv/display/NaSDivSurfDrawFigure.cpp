/*
 * Turns a control mesh into display grids and refines them by Catmull-Clark steps. load() takes
 * the control mesh's first subdivision step in index form, builds linked elements from it and
 * gives each quad a 2 x 2 grid of floats relative to m_origin. refine() replaces the n x n grids
 * by grids of 2n - 1 points a side, finding neighbours through the flat side numbers 4 * face +
 * side in m_topo, while faces and topology stay as loaded. buildFaceIndex() has to run after
 * load() and before getFaceGrids() or getTriangle(). The buffers of a destroyed mesh can pass to
 * the next one through a spare set guarded by a lock.
 */
#include "subdiv/display/NaSDivSurfDrawFigure.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "foundation/NaDirection.h"
#include "subdiv/display/NaSDivSurfGridMath.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

namespace {
using Vertex = NaHalfEdgeStructBase_Vertex;
using HalfEdge = NaHalfEdgeStructBase_HalfEdge;
using Face = NaHalfEdgeStructBase_Face;

NaV3 at(const float* x, const float* y, const float* z, int i) {
    return {x[i], y[i], z[i]};
}
void put(float* x, float* y, float* z, int i, NaV3 v) {
    x[i] = v.x;
    y[i] = v.y;
    z[i] = v.z;
}

// The point the display grids of the control mesh's points are kept about (see the class
// comment): the world's origin while they lie within sixteen times their size of it; otherwise,
// on each axis, the multiple of a power of two at least their size nearest their middle.
// Points farther out than sixteen times that size lie within a factor of two of it, so a point
// less the origin is exact.
Na3DPoint displayOrigin(const std::vector<Na3DPoint>& points) {
    const NaPointBounds box = NaPointBounds::of(points);
    const double extent = box.extent();
    if (box.empty() || !std::isfinite(box.largestMagnitude()) ||
        box.largestMagnitude() <= 16 * extent)
        return Na3DPoint();
    // A power of two at least the extent (a lone point has none: it is its own size).
    const double size = extent > 0 ? extent : box.largestMagnitude() * 0x1p-20;
    // ilogb() rounds the exponent down, so adding 1 makes the step greater than the size: size 3
    // gives 4, and size 4 gives 8. A middle of 1001.5 with step 4 then rounds to the origin 1000.
    const double step = std::ldexp(1.0, std::ilogb(size) + 1);
    double o[3];
    for (size_t a = 0; a < 3; ++a)
        o[a] = std::nearbyint((box.lo(a) + (box.hi(a) - box.lo(a)) / 2) / step) * step;
    return Na3DPoint(o[0], o[1], o[2]);
}
}  // namespace

namespace {

// The memory of the last display mesh destroyed, for the next one made: one set, so that what
// is kept never exceeds one mesh's worth.
struct NaDisplayMemory {
    std::vector<NaSDivSurfDrawFigure_Vertex> vertices;
    std::vector<NaSDivSurfDrawFigure_HEdge> halfEdges;
    std::vector<NaSDivSurfDrawFigure_Face> faces;
    std::vector<float> store, nextStore, normalStore, zeroNormals;
    std::vector<NaV3> facePoints, midpoints, vertexPoints, sidePoints, edgePoints;
    bool held = false;
};
// A function-local static is built on first use, so a mesh made during static initialisation finds
// the lock ready.
std::mutex& spareLock() {
    static std::mutex m;
    return m;
}
NaDisplayMemory& spare() {
    static NaDisplayMemory* s = new NaDisplayMemory;  // never destroyed: meshes may outlive it
    return *s;
}

}  // namespace

// The block and array members, in one list for handing them over.
#define NA_DISPLAY_MEMORY(X)                                                                     \
    X(m_vertexBlock, vertices) X(m_halfEdgeBlock, halfEdges) X(m_faceBlock, faces)               \
    X(m_store, store) X(m_nextStore, nextStore) X(m_normalStore, normalStore)                    \
    X(m_zeroNormals, zeroNormals) X(m_facePoints, facePoints) X(m_midpoints, midpoints)          \
    X(m_vertexPoints, vertexPoints) X(m_sidePoints, sidePoints) X(m_edgePoints, edgePoints)

// Takes over the spare buffers, if there are any, by swapping them with this mesh's empty ones.
// Clearing held keeps a second mesh from expecting memory that is already gone. The numeric arrays
// arrive with the old mesh's values in them, so code must write them before reading.
NaSDivSurfDrawFigure::NaSDivSurfDrawFigure(int channelCount)
    : m_channelCount(std::max(channelCount, 0)) {
    std::lock_guard<std::mutex> lock(spareLock());
    NaDisplayMemory& s = spare();
    if (!s.held) return;
#define NA_TAKE(member, field) member.swap(s.field);
    NA_DISPLAY_MEMORY(NA_TAKE)
#undef NA_TAKE
    s.held = false;
}

// clear() runs first so that no elements go into the spare set, only their memory. The capacity of
// m_store stands for the size of the whole set: the larger one is kept. After a swap the smaller
// buffers belong to this object and are freed with its members, once the lock is released.
NaSDivSurfDrawFigure::~NaSDivSurfDrawFigure() {
    clear();
    std::lock_guard<std::mutex> lock(spareLock());
    NaDisplayMemory& s = spare();
    if (s.held && s.store.capacity() >= m_store.capacity()) return;
#define NA_GIVE(member, field) s.field.swap(member);
    NA_DISPLAY_MEMORY(NA_GIVE)
#undef NA_GIVE
    s.held = true;
}

void NaSDivSurfDrawFigure::clear() {
    // The elements live in the three blocks: the lists only forget them.
    forgetElements();
    // Clearing a vector keeps its capacity, so the next load() can reuse the memory. The float and
    // point arrays are not touched and keep stale values.
    m_faceBlock.clear();
    m_halfEdgeBlock.clear();
    m_vertexBlock.clear();
    m_faceIndex.clear();
    m_faces.clear();
    m_topo = Topology();
    m_n = 2;
    m_origin = Na3DPoint();
}

namespace {
// At least n elements, keeping what is there: the arrays are written before they are read.
template <typename V>
void atLeast(V& v, size_t n) {
    // Because nothing shrinks here, size() may exceed the present need. Lengths have to be
    // computed from the face count and m_n, not read from the vector.
    if (v.size() < n) v.resize(n);
}
}  // namespace

// Points each face at its part of m_store: n * n x values, then as many y and z values. With n = 3
// a face takes 27 floats, so face 2 starts at 54. It must run again whenever m_store is resized or
// swapped or m_n changes, or the pointers would refer to the wrong memory. The faces all share one
// block of zero normals, which must not be written through a face.
void NaSDivSurfDrawFigure::placeGrids() {
    const size_t per = 3 * static_cast<size_t>(m_n) * static_cast<size_t>(m_n);
    m_zeroNormals.assign(per, 0.0f);
    for (size_t f = 0; f < m_faces.size(); ++f) {
        m_faces[f]->grids = m_store.data() + f * per;
        m_faces[f]->normals = m_zeroNormals.data();
    }
}

// Gives each face a normal grid of its own, which is needed before normals are written, since
// placeGrids() leaves the faces sharing one. A later placeGrids() puts them back on the shared
// zeros.
void NaSDivSurfDrawFigure::makeNormalGrids() {
    const size_t per = 3 * static_cast<size_t>(m_n) * static_cast<size_t>(m_n);
    atLeast(m_normalStore, per * m_faces.size());
    // The vector may be longer than needed and hold values of an earlier mesh, so just the part in
    // use is zeroed.
    std::fill(m_normalStore.begin(), m_normalStore.begin() + static_cast<long>(per * m_faces.size()),
              0.0f);
    for (size_t f = 0; f < m_faces.size(); ++f) m_faces[f]->normals = m_normalStore.data() + f * per;
}

// Builds the elements, the first grids and the flat topology, in that order, and replaces what was
// loaded before. With smooth false, corner normals are set as well; otherwise the normals stay
// zero.
bool NaSDivSurfDrawFigure::load(const NaSDivSurfFigure& control, bool smooth) {
    clear();
    // The first step straight into index form (as a stepped copy would export it).
    NaSDivSurfTopology t;
    control.exportSteppedTopology(t, smooth);
    m_n = 2;

    const size_t nf = t.faceHalfEdge.size(), nv = t.positions.size(), nh = t.origin.size();
    // The blocks get their final size before any address is taken. The elements link to each other
    // by raw pointers, which a later resize could leave dangling.
    m_faceBlock.resize(nf);
    m_vertexBlock.resize(nv);
    m_halfEdgeBlock.resize(nh);
    DFace* faces = m_faceBlock.data();
    DVertex* verts = m_vertexBlock.data();
    DHEdge* hes = m_halfEdgeBlock.data();
    for (size_t f = 0; f < nf; ++f) {
        DFace* d = &faces[f];
        d->texData = std::move(t.faceTex[f]);
        // A face without texture data stays without. Otherwise its sets are cut or filled up to
        // the channel count: with two channels, three sets lose the last and one set gains a
        // default one.
        if (m_channelCount == 0)
            d->texData.clear();
        else if (!d->texData.empty())
            d->texData.resize(static_cast<size_t>(m_channelCount));
        d->subMaterial = t.faceSubMaterial[f];
        appendFace(d);
    }
    for (size_t v = 0; v < nv; ++v) {
        verts[v].cusp = t.cusp[v];
        appendVertex(&verts[v]);
    }
    for (size_t h = 0; h < nh; ++h) {
        DHEdge* d = &hes[h];
        d->crease = t.crease[h];
        d->origin = &verts[static_cast<size_t>(t.origin[h])];
        d->prevInLoop = &hes[static_cast<size_t>(t.prev[h])];
        d->nextInLoop = &hes[static_cast<size_t>(t.next[h])];
        // A negative twin index marks a border, which becomes a null pointer here and stays -1 in
        // m_topo.twin.
        d->twin = t.twin[h] >= 0 ? &hes[static_cast<size_t>(t.twin[h])] : nullptr;
        appendHalfEdge(d);
    }
    for (size_t v = 0; v < nv; ++v)
        verts[v].halfEdge =
            t.vertexHalfEdge[v] >= 0 ? &hes[static_cast<size_t>(t.vertexHalfEdge[v])] : nullptr;

    // Faces: loops, 2 x 2 grids of their corners, and the flat topology.
    m_topo.twin.assign(4 * nf, -1);
    m_topo.crease.assign(4 * nf, 0);
    m_topo.corner.assign(4 * nf, 0);
    m_topo.cusp = t.cusp;
    m_origin = displayOrigin(t.positions);
    // Maps a half-edge index to its flat side number 4 * face + side, or -1 while no face loop has
    // reached it.
    std::vector<int> flat(nh, -1);
    m_faces.resize(nf);
    atLeast(m_store, 3 * 4 * nf);
    for (size_t f = 0; f < nf; ++f) m_faces[f] = &faces[f];
    // The corner loop below writes through the grids pointers, so they are set once m_store has
    // its size.
    placeGrids();
    for (size_t f = 0; f < nf; ++f) {
        DFace* d = &faces[f];
        const int h0 = t.faceHalfEdge[f];
        d->halfEdge = &hes[static_cast<size_t>(h0)];
        int h = h0;
        // The loop walks around the quad while the grid is stored row by row, so the last two
        // corners change places: loop corner 2 goes to cell 3, [1][1], and corner 3 to cell 2,
        // [1][0].
        static const int kCornerCell[4] = {0, 1, 3, 2};
        // Exactly four steps are taken, as the arrays of 4 * nf entries require, so each face has
        // to be a quad.
        for (int s = 0; s < 4; ++s) {
            hes[static_cast<size_t>(h)].face = d;
            flat[static_cast<size_t>(h)] = static_cast<int>(4 * f) + s;
            // The origin comes off before the narrowing to float. Near 1000000 floats are 0.0625
            // apart, so 1000000.1 would lose its fraction, while the offset 0.1 from an origin of
            // 1000000 keeps it.
            const Na3DPoint p =
                t.positions[static_cast<size_t>(t.origin[static_cast<size_t>(h)])] - m_origin;
            const int i = kCornerCell[s];
            d->grids[i] = static_cast<float>(p.x);
            d->grids[4 + i] = static_cast<float>(p.y);
            d->grids[8 + i] = static_cast<float>(p.z);
            m_topo.corner[4 * f + static_cast<size_t>(s)] = t.origin[static_cast<size_t>(h)];
            m_topo.crease[4 * f + static_cast<size_t>(s)] = t.crease[static_cast<size_t>(h)];
            h = t.next[static_cast<size_t>(h)];
        }
    }
    // This needs a pass of its own, because a twin may lie on a face whose sides had no flat
    // numbers yet in the loop above.
    for (size_t h = 0; h < nh; ++h)
        if (flat[h] >= 0 && t.twin[h] >= 0)
            m_topo.twin[static_cast<size_t>(flat[h])] = flat[static_cast<size_t>(t.twin[h])];

    // Fans of outgoing sides per vertex, in the order the fan of its stored half-edge runs: from
    // the stored one around by twin(prev), and for an open fan also backwards from it by
    // next(twin), those coming first.
    m_topo.fanStart.assign(nv + 1, 0);
    m_topo.fanSides.clear();
    m_topo.fanSides.reserve(nh);
    m_topo.fanOpen.assign(nv, 0);
    std::vector<int> forward, backward;
    for (size_t v = 0; v < nv; ++v) {
        // The fan of v is fanSides from fanStart[v] up to but not including fanStart[v + 1]. A
        // vertex without a half-edge gets an empty range.
        m_topo.fanStart[v] = static_cast<int>(m_topo.fanSides.size());
        const int s = t.vertexHalfEdge[v];
        if (s < 0) continue;
        forward.assign(1, s);
        backward.clear();
        bool open = false;
        int h = s;
        // The fan normally ends at a border or back at s. The step limit ends the walk even if the
        // links form a ring that misses s.
        for (size_t guard = 0; guard <= nh; ++guard) {
            const int tw = t.twin[static_cast<size_t>(t.prev[static_cast<size_t>(h)])];
            if (tw < 0) {
                open = true;
                break;
            }
            if (tw == s) break;
            forward.push_back(tw);
            h = tw;
        }
        // The forward walk stopped at a border, so the sides on the other side of s are still to
        // be collected.
        if (open) {
            h = s;
            for (size_t guard = 0; guard <= nh; ++guard) {
                const int tw = t.twin[static_cast<size_t>(h)];
                if (tw < 0) break;
                const int n = t.next[static_cast<size_t>(tw)];
                if (n == s) break;
                backward.push_back(n);
                h = n;
            }
        }
        m_topo.fanOpen[v] = open ? 1 : 0;
        // The backward sides were collected outwards from s, so they are stored in reverse.
        // Backward a, b and forward s, c become b, a, s, c, which runs from one border to the
        // other.
        for (auto it = backward.rbegin(); it != backward.rend(); ++it)
            m_topo.fanSides.push_back(flat[static_cast<size_t>(*it)]);
        for (int e : forward) m_topo.fanSides.push_back(flat[static_cast<size_t>(e)]);
    }
    // The extra last entry lets the final vertex use the same start and end lookup as the others.
    m_topo.fanStart[nv] = static_cast<int>(m_topo.fanSides.size());

    // This has to come last, since it reads the corner grids and the finished fans.
    if (!smooth) setFlatNormals();
    return true;
}

// Works on 2 x 2 grids only, as its fixed strides of 4 show, so it belongs directly after loading.
// Corners 0, 1 and 3 of the loop get a normal from their own face, and corner 2 shares one with
// the faces around it.
void NaSDivSurfDrawFigure::setFlatNormals() {
    // Grid of a 2 x 2 face: index 0 [0][0], 1 [0][1], 2 [1][0], 3 [1][1].
    auto P = [](const DFace* f, int i) {
        return Na3DPoint(f->grids[static_cast<size_t>(i)], f->grids[static_cast<size_t>(4 + i)],
                         f->grids[static_cast<size_t>(8 + i)]);
    };
    auto putN = [](DFace* f, int i, const Na3DPoint& n) {
        f->normals[i] = static_cast<float>(n.x);
        f->normals[4 + i] = static_cast<float>(n.y);
        f->normals[8 + i] = static_cast<float>(n.z);
    };
    // The normal of the corner between two sides, judged against the product of their lengths:
    // a corner whose sides run (nearly) along one line has none, whatever the model's size.
    auto cornerNormal = [](const Na3DPoint& a, const Na3DPoint& b) {
        return naDirection(crossProduct(a, b), a.length() * b.length());
    };
    makeNormalGrids();
    for (DFace* f : m_faces) {
        // Each product is the side entering the corner times the side leaving it. For a unit
        // square with points (0,0), (1,0), (0,1), (1,1) at indices 0 to 3, corner 0 gives (0,-1,0)
        // x (1,0,0) = (0,0,1).
        putN(f, 0, cornerNormal(P(f, 0) - P(f, 2), P(f, 1) - P(f, 0)));
        putN(f, 1, cornerNormal(P(f, 1) - P(f, 0), P(f, 3) - P(f, 1)));
        putN(f, 2, cornerNormal(P(f, 2) - P(f, 3), P(f, 0) - P(f, 2)));
    }
    // Corner 2 of every face is the centre of its control face: one averaged normal there.
    const size_t nv = m_topo.cusp.size();
    std::vector<char> centre(nv, 0);
    for (size_t f = 0; f < m_faces.size(); ++f)
        centre[static_cast<size_t>(m_topo.corner[4 * f + 2])] = 1;
    for (size_t v = 0; v < nv; ++v) {
        if (!centre[v]) continue;
        // The sum is judged against the sizes of its terms: terms that cancel leave no direction.
        Na3DPoint sum;
        double size = 0;
        for (int i = m_topo.fanStart[v]; i < m_topo.fanStart[v + 1]; ++i) {
            // Dividing a flat side number by 4 gives its face: 14 is side 2 of face 3.
            const DFace* f =
                m_faces[static_cast<size_t>(m_topo.fanSides[static_cast<size_t>(i)] / 4)];
            const Na3DPoint a = P(f, 3) - P(f, 1), b = P(f, 2) - P(f, 3);
            // The products are summed at full length, so larger faces weigh more in the shared
            // normal.
            sum += crossProduct(a, b);
            size += a.length() * b.length();
        }
        const Na3DPoint n = naDirection(sum, size);
        for (int i = m_topo.fanStart[v]; i < m_topo.fanStart[v + 1]; ++i)
            putN(m_faces[static_cast<size_t>(m_topo.fanSides[static_cast<size_t>(i)] / 4)], 3, n);
    }
}

// Copies the linked face list into an array for access by number. clear() empties it, so it must
// be rebuilt after each load(). refine() keeps the same face objects, so the index stays valid
// through it.
void NaSDivSurfDrawFigure::buildFaceIndex() {
    m_faceIndex.clear();
    for (Face* f = firstFace(); f; f = f->next) m_faceIndex.push_back(static_cast<DFace*>(f));
}

// Performs one Catmull-Clark step on all faces at once: m_n goes from 2 to 3, 5, 9 and so on. New
// points are computed from the old grids into separate arrays and m_store is replaced at the very
// end, so no step reads a point that has already moved. Without faces nothing changes, not even
// m_n.
void NaSDivSurfDrawFigure::refine() {
    const size_t F = m_faces.size();
    if (F == 0) return;
    const int n = m_n;
    const int m = n - 1;
    const int N = 2 * n - 1;
    const int nn = n * n;
    const auto& twin = m_topo.twin;
    const auto& crease = m_topo.crease;
    // Of two joined sides the one with the lower number owns the edge, and a border side owns
    // itself. Values on an edge are computed once, for the owner.
    auto owner = [&](int h) {
        return twin[static_cast<size_t>(h)] < 0 || h < twin[static_cast<size_t>(h)];
    };
    auto X = [&](size_t f) { return static_cast<const float*>(m_faces[f]->grids); };
    auto P = [&](size_t f, int i) {
        const float* g = X(f);
        return at(g, g + nn, g + 2 * nn, i);
    };

    // 1. Face points of every cell.
    const size_t cells = static_cast<size_t>(m) * m;
    atLeast(m_facePoints, F * cells);
    NaV3* fp = m_facePoints.data();
    for (size_t f = 0; f < F; ++f) {
        const float* g = X(f);
        const float *x = g, *y = g + nn, *z = g + 2 * nn;
        NaV3* out = &fp[f * cells];
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j) {
                const int a = i * n + j;
                out[i * m + j] = (((at(x, y, z, a) + at(x, y, z, a + 1)) + at(x, y, z, a + n)) +
                                  at(x, y, z, a + n + 1)) *
                                 0.25f;
            }
    }
    auto FP = [&](size_t f, int cell) { return fp[f * cells + static_cast<size_t>(cell)]; };

    // 2. Side midpoints, once per edge, on the owning side (the first in face and side order).
    const size_t S = 4 * F;
    // There is room for all sides, but only owners fill their slots. The others hold leftovers, so
    // reads go through M().
    atLeast(m_midpoints, S * static_cast<size_t>(m));
    NaV3* mid = m_midpoints.data();
    for (size_t h = 0; h < S; ++h) {
        if (!owner(static_cast<int>(h))) continue;
        const size_t f = h / 4;
        const int s = static_cast<int>(h % 4);
        for (int k = 0; k < m; ++k)
            mid[h * static_cast<size_t>(m) + static_cast<size_t>(k)] =
                (P(f, naSidePoint(s, k, 0, n)) + P(f, naSidePoint(s, k + 1, 0, n))) * 0.5f;
    }
    // Segment k of side h in h's direction, from the owner or from the twin read backwards.
    auto M = [&](int h, int k) {
        if (owner(h))
            return mid[static_cast<size_t>(h) * static_cast<size_t>(m) + static_cast<size_t>(k)];
        // The twin runs the other way, so segment k here is its segment m - 1 - k: with m = 2,
        // segment 0 is the twin's segment 1.
        const int t = twin[static_cast<size_t>(h)];
        return mid[static_cast<size_t>(t) * static_cast<size_t>(m) +
                   static_cast<size_t>(m - 1 - k)];
    };

    // 3. New corner positions, once per vertex.
    const size_t V = m_topo.cusp.size();
    atLeast(m_vertexPoints, V);
    NaV3* vnew = m_vertexPoints.data();
    for (size_t v = 0; v < V; ++v) {
        const int begin = m_topo.fanStart[v], end = m_topo.fanStart[v + 1];
        if (begin == end) continue;
        const int first = m_topo.fanSides[static_cast<size_t>(begin)];
        const NaV3 p = P(static_cast<size_t>(first / 4), naSidePoint(first % 4, 0, 0, n));
        // The old position is the default, which the cases skipped further down keep.
        vnew[v] = p;
        NaV3 q, r;
        bool border = false;
        int c = 0;
        int bLeave = -1, bEnter = -1, cLeave = -1, cEnter = -1;
        const int k = end - begin;
        for (int e = begin; e < end; ++e) {
            const int h = m_topo.fanSides[static_cast<size_t>(e)];
            const size_t f = static_cast<size_t>(h / 4);
            const int s = h % 4;
            // The side before s in the loop ends at this vertex: for s = 0 it is side 3.
            const int enter = static_cast<int>(4 * f) + (s + 3) % 4;
            q = q + FP(f, naSideCell(s, 0, m));
            // Taking the entering side alone counts each edge of a closed fan once, since the
            // leaving side is the twin of another face's entering side.
            r = r + M(enter, m - 1);
            for (int sd = 0; sd < 4; ++sd) {
                const int side = static_cast<int>(4 * f) + sd;
                const bool leaving = sd == s;
                const bool entering = side == enter;
                if (!leaving && !entering) continue;
                if (twin[static_cast<size_t>(side)] < 0) {
                    border = true;
                    (leaving ? bLeave : bEnter) = side;
                } else if (crease[static_cast<size_t>(side)]) {
                    // A creased edge inside the mesh is met twice, leaving in one face and
                    // entering in the next, so c is twice the number of creased edges. The twin
                    // tests keep cLeave and cEnter from being the two halves of one edge.
                    ++c;
                    if (leaving && cLeave < 0 &&
                        (cEnter < 0 || twin[static_cast<size_t>(cEnter)] != side))
                        cLeave = side;
                    if (entering && cEnter < 0 &&
                        (cLeave < 0 || twin[static_cast<size_t>(cLeave)] != side))
                        cEnter = side;
                }
            }
        }
        // Cusps, border points that meet a crease and points with more than two creased edges stay
        // where they are.
        if (m_topo.cusp[v] || (border && c > 0) || (!border && c > 4)) continue;
        if (c == 4 || border) {
            const int l = border ? bLeave : cLeave;
            const int en = border ? bEnter : cEnter;
            if (l < 0 || en < 0) continue;
            // Points on a border or a crease line follow that curve alone: 3/4 of the point plus
            // 1/8 of each neighbour along it. On one axis, p = 0 with neighbours 8 and 0 has
            // midpoints 4 and 0 and moves to 1.
            vnew[v] = (M(l, 0) + M(en, m - 1) + p * 2.0f) * 0.25f;
        } else {
            // With k faces around the point, the mean face point weighs 1, the mean midpoint 2 and
            // the old point k - 3, all divided by k. For k below 3 the limits give 1 + 2 + 0 over
            // 3, so the weights still add up to 1.
            const float inv = 1.0f / static_cast<float>(k);
            vnew[v] = (q * inv + r * (2.0f * inv) + p * static_cast<float>(std::max(k - 3, 0))) *
                      (1.0f / static_cast<float>(std::max(k, 3)));
        }
    }

    // 4, 5. Side points and side edge points, once per edge, on the owning side.
    const int inner = n - 2;
    atLeast(m_sidePoints, S * static_cast<size_t>(std::max(inner, 0)));
    atLeast(m_edgePoints, S * static_cast<size_t>(m));
    NaV3* sidePts = m_sidePoints.data();
    NaV3* edgePts = m_edgePoints.data();
    for (size_t h = 0; h < S; ++h) {
        const int hi = static_cast<int>(h);
        if (!owner(hi)) continue;
        const size_t f = h / 4;
        const int s = hi % 4;
        const int t = twin[h];
        // Across a border or crease the two sides do not influence each other. The zeros put in ft
        // and st for a missing twin are not read, because the side is then sharp.
        const bool sharp = t < 0 || crease[h];
        const size_t ft = t < 0 ? 0 : static_cast<size_t>(t / 4);
        const int st = t < 0 ? 0 : t % 4;
        for (int k = 1; k <= inner; ++k) {
            const NaV3 p = P(f, naSidePoint(s, k, 0, n));
            NaV3 out;
            if (sharp) {
                out = (p * 2.0f + M(hi, k - 1) + M(hi, k)) * 0.25f;
            } else {
                // The same point counted from the twin's start: with n = 5, point 1 is the twin's
                // point 3.
                const int kt = n - 1 - k;
                const NaV3 mf = (p + P(f, naSidePoint(s, k, 1, n))) * 0.5f;
                const NaV3 mg =
                    (P(ft, naSidePoint(st, kt, 0, n)) + P(ft, naSidePoint(st, kt, 1, n))) * 0.5f;
                const NaV3 sumF = FP(f, naSideCell(s, k - 1, m)) + FP(f, naSideCell(s, k, m)) +
                                  FP(ft, naSideCell(st, kt - 1, m)) + FP(ft, naSideCell(st, kt, m));
                // Such a point has four faces around it, so this is the vertex rule for k = 4:
                // mean face point plus twice the mean midpoint plus the point, over 4.
                out = ((sumF + (M(hi, k - 1) + M(hi, k) + mf + mg) * 2.0f) * 0.25f + p) * 0.25f;
            }
            sidePts[h * static_cast<size_t>(inner) + static_cast<size_t>(k - 1)] = out;
        }
        for (int k = 0; k < m; ++k) {
            NaV3 e = M(hi, k);
            // A smooth edge point is the mean of the edge's two ends and the two adjoining face
            // points; a sharp one stays at the midpoint.
            if (!sharp)
                e = ((FP(f, naSideCell(s, k, m)) + FP(ft, naSideCell(st, m - 1 - k, m))) * 0.5f +
                     e) *
                    0.5f;
            edgePts[h * static_cast<size_t>(m) + static_cast<size_t>(k)] = e;
        }
    }
    // Point K (1 .. N-2) of the new side h in h's direction.
    auto sideValue = [&](int h, int K) {
        // Even K is a moved old point and odd K a new edge point. With N = 5 the values 1, 2, 3
        // read edge 0, side point 0 and edge 1, and a non-owner reads K = 1 as 3. The ends K = 0
        // and N - 1 are excluded because corners come from vnew.
        int hh = h;
        if (!owner(h)) {
            hh = twin[static_cast<size_t>(h)];
            K = N - 1 - K;
        }
        if (K % 2 == 0)
            return sidePts[static_cast<size_t>(hh) * static_cast<size_t>(inner) +
                           static_cast<size_t>(K / 2 - 1)];
        return edgePts[static_cast<size_t>(hh) * static_cast<size_t>(m) +
                       static_cast<size_t>(K / 2)];
    };

    // 6, 7. Interior points and the new grids.
    const int NN = N * N;
    // Every point of the new grids is written below.
    atLeast(m_nextStore, F * 3 * static_cast<size_t>(NN));
    for (size_t f = 0; f < F; ++f) {
        float* g = m_nextStore.data() + f * 3 * static_cast<size_t>(NN);
        float *x = g, *y = x + NN, *z = y + NN;
        const float* og = X(f);
        const float *ox = og, *oy = og + nn, *oz = og + 2 * nn;
        const NaV3* cellFp = &fp[f * cells];
        auto O = [&](int i, int j) { return at(ox, oy, oz, i * n + j); };
        // Faces that share an edge copy its points from the same stored values, so their grids
        // meet without gaps.
        for (int s = 0; s < 4; ++s) {
            const int h = static_cast<int>(4 * f) + s;
            put(x, y, z, naSidePoint(s, 0, 0, N),
                vnew[static_cast<size_t>(m_topo.corner[static_cast<size_t>(h)])]);
            for (int K = 1; K < N - 1; ++K) put(x, y, z, naSidePoint(s, K, 0, N), sideValue(h, K));
        }
        // Old cells land on odd rows and columns and old points on even ones, with edge points
        // between. For n = 3 the 5 x 5 grid gets 16 border points, 4 face points, 2 + 2 edge
        // points and 1 old point, 25 in all.
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j)
                put(x, y, z, (2 * i + 1) * N + 2 * j + 1, cellFp[i * m + j]);
        for (int i = 1; i < n - 1; ++i)
            for (int j = 0; j < m; ++j) {
                const NaV3 mr = (O(i, j) + O(i, j + 1)) * 0.5f;
                put(x, y, z, 2 * i * N + 2 * j + 1,
                    (mr * 2.0f + cellFp[(i - 1) * m + j] + cellFp[i * m + j]) * 0.25f);
            }
        for (int i = 0; i < m; ++i)
            for (int j = 1; j < n - 1; ++j) {
                const NaV3 mc = (O(i, j) + O(i + 1, j)) * 0.5f;
                put(x, y, z, (2 * i + 1) * N + 2 * j,
                    (mc * 2.0f + cellFp[i * m + j - 1] + cellFp[i * m + j]) * 0.25f);
            }
        for (int i = 1; i < n - 1; ++i)
            for (int j = 1; j < n - 1; ++j) {
                const NaV3 p = O(i, j);
                const NaV3 sumF = cellFp[(i - 1) * m + j - 1] + cellFp[(i - 1) * m + j] +
                                  cellFp[i * m + j - 1] + cellFp[i * m + j];
                const NaV3 sumM = (O(i, j - 1) + p) * 0.5f + (p + O(i, j + 1)) * 0.5f +
                                  (O(i - 1, j) + p) * 0.5f + (p + O(i + 1, j)) * 0.5f;
                put(x, y, z, 2 * i * N + 2 * j, ((sumF + sumM * 2.0f) * 0.25f + p) * 0.25f);
            }
    }
    // The old grids become the buffer for the next step. m_n must be updated before placeGrids(),
    // which derives the stride from it, and until that call the faces still point into the old
    // grids.
    m_store.swap(m_nextStore);
    m_n = N;
    placeGrids();
}

// The coordinates are relative to out.origin, which the reader has to add. The grid pointers hold
// only until the next refine() or load(), and face is not range-checked.
NaSDivSurfDrawFigure::FaceGrids NaSDivSurfDrawFigure::getFaceGrids(int face) const {
    FaceGrids out;
    const DFace* f = m_faceIndex[static_cast<size_t>(face)];
    out.n = m_n;
    out.origin = m_origin;
    out.x = f->grid(0, m_n);
    out.y = f->grid(1, m_n);
    out.z = f->grid(2, m_n);
    out.nx = f->grid(3, m_n);
    out.ny = f->grid(4, m_n);
    out.nz = f->grid(5, m_n);
    out.texData = &f->texData;
    out.subMaterial = f->subMaterial;
    return out;
}

// Triangles are numbered face by face, cell by cell, two to a cell, and the corners come back with
// the origin added. With n = 3 and 4 cells per face, e = 11 is cell 5, so face 1, cell 1, row 0,
// column 1. Being odd, it takes grid points 5, 4 and 2.
void NaSDivSurfDrawFigure::getTriangle(int e, Na3DPoint corners[3], Na3DPoint normals[3],
                                       const NaSubdivTexArray*& texData, int64_t& subMaterial,
                                       float& s0, float& s1, float& t0, float& t1) const {
    const int n = m_n;
    const int q = e / 2;
    const int cpf = cellsPerFace();
    const DFace* f = m_faceIndex[static_cast<size_t>(q / cpf)];
    const int c = q % cpf;
    const int t = c / (n - 1), u = c % (n - 1);
    int idx[3];
    if (e % 2 == 0) {
        idx[0] = t * n + u;
        idx[1] = t * n + u + 1;
        idx[2] = (t + 1) * n + u;
    } else {
        // The second triangle starts at the opposite corner of the cell, which gives it the same
        // turning direction as the first.
        idx[0] = (t + 1) * n + u + 1;
        idx[1] = (t + 1) * n + u;
        idx[2] = t * n + u + 1;
    }
    const float* g = f->grids;
    const float* gn = f->normals;
    const int nn = n * n;
    for (int k = 0; k < 3; ++k) {
        const int i = idx[k];
        corners[k].set(m_origin.x + g[i], m_origin.y + g[nn + i], m_origin.z + g[2 * nn + i]);
        normals[k].set(gn[i], gn[nn + i], gn[2 * nn + i]);
    }
    texData = &f->texData;
    subMaterial = f->subMaterial;
    // The parameter ranges describe the whole cell and are the same for both of its triangles.
    // With n = 3, column 1 runs from 0.5 to 1.
    const float h = 1.0f / static_cast<float>(n - 1);
    s0 = static_cast<float>(u) * h;
    s1 = static_cast<float>(u + 1) * h;
    t0 = static_cast<float>(t) * h;
    t1 = static_cast<float>(t + 1) * h;
}

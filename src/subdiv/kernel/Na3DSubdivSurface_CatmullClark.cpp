// The Catmull-Clark step and the linear split of the control mesh.
//
// The step first copies the topology of the old mesh into flat tables (element numbers instead
// of pointers), computes every new position over those tables, and only then makes the new
// elements and links them; nothing is allocated per element except the elements themselves.
//
// The step runs as named parts over one set of tables (StepTables): reading the old mesh, then
// one function for each rule (face points, edge points, vertex points and the texture
// coordinates of face centres and side middles), then writing the new elements. The tables are
// scratch arrays (NaScratchArray.h): left unset where every entry is written before it is read,
// and each released as soon as the step is done with it.
//
// On a large mesh much of the step's time went into the system clearing the fresh pages that
// the new elements land in. A helper thread therefore brings the element pool's pages in while
// this thread reads the old mesh into the tables, sharing that with as many threads as the step
// may use (at a fourth level of a 10k-face cage, some 400 MB of fresh pages took one thread
// longer than all the table work); the results do not depend on it. (The quads' empty texture
// arrays are made on this thread: made by the helper, they would come from the helper's own heap
// arena, and the memory they give back would not serve this thread's tables.)
//
// On a large mesh the passes that read the old elements, compute the face and edge points and
// write the new elements are shared among up to four threads. Each thread writes only its own
// table entries and elements; the sums that several elements feed (per vertex) are added on the
// calling thread in the fixed face and edge order, so the mesh comes out the same on any number
// of threads. The new elements are written straight into the old half-edges' and faces' blocks,
// which never go back to the pool's free list; the rest are taken from the pool in runs.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <type_traits>

#include "foundation/NaParallel.h"
#include "foundation/NaVectorState.h"
#include "subdiv/kernel/Na3DSubdivSurface.h"
#include "subdiv/kernel/NaScratchArray.h"

namespace {

using Vertex = NaHalfEdgeStructBase_Vertex;
using HalfEdge = NaHalfEdgeStructBase_HalfEdge;
using Face = NaHalfEdgeStructBase_Face;
using Slot = NaHalfEdgeStructBase_AddedData;
using SVertex = Na3DSubdivSurface_Vertex;
using SHEdge = Na3DSubdivSurface_HEdge;
using SFace = Na3DSubdivSurface_Face;

// The step numbers the old elements through their scratch slots: the slot holds the number
// itself, not a record.
void setNumber(NaHalfEdgeStructBase_Slot& slot, size_t i) {
    slot = reinterpret_cast<Slot*>(static_cast<uintptr_t>(i));
}
uint32_t number(const Slot* slot) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(slot));
}

// A position in the flat tables; the same arithmetic as Na3DPoint, without its virtual calls.
struct P3 {
    double x = 0.0, y = 0.0, z = 0.0;
    P3& operator+=(const P3& p) {
        x += p.x;
        y += p.y;
        z += p.z;
        return *this;
    }
};
P3 operator+(const P3& a, const P3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
P3 operator*(const P3& a, double f) {
    return {a.x * f, a.y * f, a.z * f};
}

// The sums of the vertex rule, per old vertex.
struct VSums {
    P3 faceSum;
    P3 midSum;
    uint32_t sharp[2] = {0, 0};
    int faces = 0;
    int edges = 0;
    int sharpCount = 0;
};

constexpr uint32_t kNone = UINT32_MAX;

// The passes that read the old elements in table order ask for them this many entries ahead,
// and for the elements they point to half as far ahead: the elements lie all over a large mesh,
// and a load that waits for each in turn leaves the memory idle between them.
constexpr size_t kAhead = 16;

// Both cache lines a 72-byte element may span.
template <class E>
void prefetchElement(const E* e) {
    __builtin_prefetch(e);
    __builtin_prefetch(reinterpret_cast<const char*>(e) + sizeof(E) - 1);
}
// The scratch slot of an element about to be read through a link (null: nothing).
template <class E>
void prefetchSlot(const E* e) {
    if (e) __builtin_prefetch(&e->addedData);
}

// The passes that write new elements ask for their blocks this many elements ahead, as blocks
// about to be written: a block's lines are fetched from memory before they are written (most of
// them long out of the cache, from an earlier step), and the fetches of a run of blocks then
// overlap instead of holding up each write in turn.
constexpr size_t kWriteAhead = 32;
template <class E>
void prefetchForWrite(const E* e) {
    __builtin_prefetch(e, 1);
    __builtin_prefetch(reinterpret_cast<const char*>(e) + sizeof(E) - 1, 1);
}

// Above this many entries a pass over the elements (reading the old ones into flat tables, or
// writing the new ones) is split among up to kThreads threads. Each range writes only its own
// table entries and its own elements, so the mesh comes out the same however the work is split.
constexpr size_t kParallelMin = size_t{1} << 16;
constexpr size_t kThreads = 4;

// The threads a step may use: kThreads, or fewer where the process may run on fewer processors
// (a process bound to one processor gains nothing from threads that only take turns with it,
// and pays for starting them and for their interleaved memory traffic).
size_t stepThreads() {
    return std::min(NaUsableProcessors(), kThreads);
}

// The number of ranges inNumberedRanges splits n entries into.
size_t rangeCount(size_t n, size_t threads) {
    return n < kParallelMin || threads < 2 ? 1 : 4 * threads;
}

// body(r, lo, hi) over the ranges r < rangeCount(n, threads) that cover [0, n) once, in the same
// ranges however many threads take them (an empty range is left out), on up to `threads` threads.
template <class Body>
void inNumberedRanges(size_t n, size_t threads, Body&& body) {
    const size_t parts = rangeCount(n, threads);
    if (parts == 1) {
        body(size_t{0}, size_t{0}, n);
        return;
    }
    const size_t per = (n + parts - 1) / parts;
    NaParallelFor(parts, 1, threads, [&](size_t r) {
        const size_t lo = r * per, hi = std::min(n, lo + per);
        if (lo < hi) body(r, lo, hi);
    });
}

// body(lo, hi) over the same ranges, where a pass does not need their numbers.
template <class Body>
void inRanges(size_t n, size_t threads, Body&& body) {
    inNumberedRanges(n, threads, [&body](size_t, size_t lo, size_t hi) { body(lo, hi); });
}

// A walk of an element list that numbers each element through its scratch slot and records it
// in a table, taken from both ends of the list at once: the two halves are independent chains of
// loads. Where the list's length differs from its count, finish walks it again from the front
// alone, as far as it goes and at most the count.
template <class E>
class ListWalk {
public:
    ListWalk(E* first, E* last, NaScratchArray<E*>& table)
        : m_front(first),
          m_back(last),
          m_hi(table.size()),
          m_backFrom(table.size()),
          m_table(table.data()) {}
    bool done() const { return m_lo >= m_hi; }
    // visit(e, i) reads what it wants of element e, numbered i, while the walk has it at hand.
    template <class Visit>
    void step(Visit&& visit) {
        if (done()) return;
        if (!m_front || !m_back) {
            m_short = true;
            m_hi = m_lo;
            return;
        }
        setNumber(m_front->addedData, m_lo);
        visit(m_front, m_lo);
        m_table[m_lo++] = m_front;
        m_front = m_front->next;
        if (m_lo < m_hi) {
            setNumber(m_back->addedData, --m_hi);
            m_backFrom = m_hi;
            visit(m_back, m_hi);
            m_table[m_hi] = m_back;
            m_back = m_back->prev;
        }
    }
    void step() {
        step([](const E*, size_t) {});
    }
    // The number of elements numbered. The two halves make the whole list only where the front
    // half's last element leads to the back half's first; a count that disagrees with the list
    // lets the two walks cross over or stop short of each other, and the list is walked again
    // from the front alone.
    size_t finish(E* first, NaScratchArray<E*>& table) {
        if (met(table)) return table.size();
        m_whole = false;
        size_t n = 0;
        for (E* e = first; e && n < table.size(); e = e->next, ++n) {
            setNumber(e->addedData, n);
            table[n] = e;
        }
        return n;
    }
    // Whether the two halves make the whole list (once done).
    bool met(const NaScratchArray<E*>& table) const {
        const bool joined =
            m_lo == 0 || m_lo >= table.size() || m_table[m_lo - 1]->next == m_table[m_lo];
        return !m_short && joined;
    }
    // f(e, i) for every element the walk visited (before finish).
    template <class F>
    void forEachVisited(const NaScratchArray<E*>& table, F&& f) const {
        for (size_t i = 0; i < m_lo; ++i) f(m_table[i], i);
        for (size_t i = m_backFrom; i < table.size(); ++i) f(m_table[i], i);
    }
    // Whether the walk from both ends met (after finish): what the visits read then stands for
    // every element numbered; otherwise the list was numbered again without them.
    bool whole() const { return m_whole; }

private:
    bool m_whole = true;
    E* m_front;
    E* m_back;
    size_t m_lo = 0;
    size_t m_hi;
    size_t m_backFrom;  // the back half visited so far: [m_backFrom, size)
    E** m_table;
    bool m_short = false;
};

// The old faces' texture arrays, moved out of them for the step; in a scratch block rather than
// a vector, whose storage (megabytes at a third level) the heap would hand back to the system at
// the end of every step and clear afresh for the next. Those moved in are destroyed with it.
class OldTexArrays {
    struct alignas(NaSubdivTexArray) Cell {
        unsigned char bytes[sizeof(NaSubdivTexArray)];
    };

public:
    explicit OldTexArrays(size_t capacity) : m_cells(capacity) {}
    ~OldTexArrays() {
        for (size_t i = 0; i < m_count; ++i) (*this)[i].~NaSubdivTexArray();
    }
    OldTexArrays(const OldTexArrays&) = delete;
    OldTexArrays& operator=(const OldTexArrays&) = delete;

    // Cells filled out of order (at most the capacity given): each cell below the count given
    // to setCount is filled once, and none is counted (nor destroyed) until then; takeBack
    // empties one again.
    void putAt(size_t i, NaSubdivTexArray&& a) noexcept {
        ::new (static_cast<void*>(&m_cells[i])) NaSubdivTexArray(std::move(a));
    }
    NaSubdivTexArray takeBack(size_t i) noexcept {
        NaSubdivTexArray& a = (*this)[i];
        NaSubdivTexArray out(std::move(a));
        a.~NaSubdivTexArray();
        return out;
    }
    void setCount(size_t n) noexcept { m_count = n; }
    NaSubdivTexArray& operator[](size_t i) {
        return *std::launder(reinterpret_cast<NaSubdivTexArray*>(&m_cells[i]));
    }

private:
    NaScratchArray<Cell> m_cells;
    size_t m_count = 0;
};

// The fresh pages of the new elements get their headers where their first elements are
// written (NaTagPool::allocateManyUnmarked); a block the old mesh had is marked again, to the
// same values.
template <class E>
void markPageOf(NaTagPool& pool, void* block) {
    if (NaTagPool::startsPage(block)) pool.markPage(block, sizeof(E), E::kFit);
}

// Each makes a new element in its block with all its values at once. The values are read
// (from the tables, through pointers the compiler cannot tell apart from the element's links)
// before the first store into the block, so the element is written once, not cleared and then
// written again.
Na3DSubdivSurface_HEdge* makeHalfEdge(NaTagPool& pool, void* block, HalfEdge* prevInLoop,
                                      HalfEdge* nextInLoop, HalfEdge* twin, Vertex* origin,
                                      Face* face, HalfEdge* prev, HalfEdge* next,
                                      unsigned char crease) {
    markPageOf<Na3DSubdivSurface_HEdge>(pool, block);
    auto* h = ::new (block) Na3DSubdivSurface_HEdge;
    h->prevInLoop = prevInLoop;
    h->nextInLoop = nextInLoop;
    h->twin = twin;
    h->origin = origin;
    h->face = face;
    h->prev = prev;
    h->next = next;
    h->crease = crease;
    return h;
}
Na3DSubdivSurface_Vertex* makeVertex(NaTagPool& pool, void* block, double x, double y, double z,
                                     HalfEdge* halfEdge, Vertex* prev, Vertex* next) {
    markPageOf<Na3DSubdivSurface_Vertex>(pool, block);
    auto* v = ::new (block) Na3DSubdivSurface_Vertex;
    v->position.x = x;
    v->position.y = y;
    v->position.z = z;
    v->halfEdge = halfEdge;
    v->prev = prev;
    v->next = next;
    return v;
}
Na3DSubdivSurface_Face* makeQuad(NaTagPool& pool, void* block, HalfEdge* halfEdge, Face* prev,
                                 Face* next, int64_t subMaterial) {
    markPageOf<Na3DSubdivSurface_Face>(pool, block);
    auto* q = ::new (block) Na3DSubdivSurface_Face;
    q->halfEdge = halfEdge;
    q->prev = prev;
    q->next = next;
    q->cornerCount = 4;
    q->subMaterial = subMaterial;
    return q;
}

// Below this many half-edges the memory a step needs is a few pages: a helper thread would cost
// more than it saves.
constexpr size_t kHelperMinHalfEdges = 16384;

// Runs work on a helper thread when wanted (the step has a processor to spare), or not at all
// when the system refuses the thread; join waits for it. The work is a preparation only: what it
// leaves undone the step does itself, so a failure in it is dropped.
class NaStepHelper {
public:
    template <class Work>
    NaStepHelper(bool wanted, Work work) {
        if (!wanted) return;
        try {
            m_thread = std::thread([work]() mutable {
                NaClearUpperVectorState();
                try {
                    work();
                } catch (...) {
                    // Out of memory ahead of time: the step meets the shortage itself.
                }
            });
        } catch (const std::system_error&) {
            // No thread: the step does without.
        }
    }
    ~NaStepHelper() { join(); }
    NaStepHelper(const NaStepHelper&) = delete;
    NaStepHelper& operator=(const NaStepHelper&) = delete;
    void join() {
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::thread m_thread;
};

// The step's tables, in the order the step makes them. Each rule below reads the tables of the
// rules before it and fills its own; a table is released by the rule that reads it last, so that
// later tables can take its memory. (The members are declared, and so destroyed at the end, in
// the order they are made.)
struct StepTables {
    StepTables(bool smoothStep, int channelCount, size_t stepThreadCount, size_t vertexCap,
               size_t halfEdgeCap, size_t faceCap)
        : smooth(smoothStep),
          channels(channelCount),
          ch(static_cast<size_t>(std::max(channelCount, 0))),
          threads(stepThreadCount),
          verts(vertexCap),
          hes(halfEdgeCap),
          faces(faceCap),
          P(vertexCap),
          cusp(vertexCap),
          faceHe(faceCap),
          oldSub(faceCap),
          oldTex(faceCap) {}

    const bool smooth;     // false: the linear split
    const int channels;    // texture channels of the mesh
    const size_t ch;       // the same, as a size
    const size_t threads;  // threads the passes may share

    // ---- The old mesh, numbered: elements in list order -------------------------------------
    NaScratchArray<Vertex*> verts;
    NaScratchArray<HalfEdge*> hes;
    NaScratchArray<Face*> faces;
    size_t nv = 0, nh = 0, nf = 0;
    // Per old vertex: position and cusp flag; per old face: its own half-edge, sub-material and
    // texture arrays (moved out, so that the old faces can go before the new elements are made).
    NaScratchArray<P3> P;
    NaScratchArray<unsigned char> cusp;
    NaScratchArray<HalfEdge*> faceHe;
    NaScratchArray<int64_t> oldSub;
    OldTexArrays oldTex;
    NaScratchArray<uint32_t> faceStart;  // per face, the number of its own half-edge
    // Per old half-edge: origin, twin, next in its loop, crease flag.
    NaScratchArray<uint32_t> org, twin, nextIn;
    NaScratchArray<unsigned char> crease;
    // Per old vertex, the number of its own half-edge (kNone without one).
    NaScratchArray<uint32_t> outgoing;
    // Per half-edge its end and face; per face its half-edges in loop order from its own one,
    // loop[loopStart[f] .. loopStart[f + 1]): nc corners in all.
    NaScratchArray<uint32_t> end, heFace;
    NaScratchArray<uint32_t> loopStart;
    NaScratchArray<uint32_t> loop;
    size_t nc = 0;
    // The face whose corners alone move, by number (with onlyMove).
    bool onlyMove = false;
    uint32_t onlyMoveFace = kNone;

    // ---- The new positions ----------------------------------------------------------------
    NaScratchArray<P3> facePt;  // per face
    NaScratchArray<VSums> vs;   // per old vertex
    // Face centres and side middles in texture space, per element and channel (empty where no
    // face has coordinates).
    NaScratchArray<float> faceU, faceV, midU, midV;
    NaScratchArray<unsigned char> hasMid;
    // Edges, numbered in the order in which the half-edge list meets them first: per half-edge
    // its edge, per edge its point and its first half-edge.
    NaScratchArray<uint32_t> edgeOf;
    NaScratchArray<P3> edgePt;
    NaScratchArray<uint32_t> edgeFirst;
    size_t ne = 0;
    NaScratchArray<unsigned char> moves;  // with onlyMove: the vertices that move
    NaScratchArray<P3> newPos;            // per old vertex

    // ---- The new elements' blocks, in list order --------------------------------------------
    // The halves of old half-edge i are hAt[2i] (A, from the old origin) and hAt[2i + 1] (B,
    // from the edge vertex); corner c's inner pair is C(c) = hAt[2nh + 2c] (edge vertex to face
    // vertex) and D(c) = hAt[2nh + 2c + 1] back; edge vertex e is vAt[e], face vertex f is
    // vAt[ne + f]; the quad of corner c is qAt[c].
    size_t nvNew = 0, nhNew = 0;
    NaScratchArray<SVertex*> vAt;
    NaScratchArray<SHEdge*> hAt;
    NaScratchArray<SFace*> qAt;
    // Each old vertex's new half-edge, A of its own old one (set for every vertex with a
    // half-edge of its own; read for no other).
    NaScratchArray<HalfEdge*> vertexHe;
    NaScratchArray<uint32_t> cornerOf;  // per old half-edge its corner (kNone on no loop)

    SHEdge** innerAt() { return hAt.data() + 2 * nh; }
};

// ---- The old mesh as flat tables ----------------------------------------------------------------

// Numbers the old elements and takes what the step needs of the vertices and faces.
// The lists are walked only to number their elements: each step of a walk waits for the load of
// the element before, so six walks go on at once (each list from both of its ends), and their
// waits overlap. What the elements hold is read afterwards in flat passes over the numbered
// elements, whose loads do not wait on one another; the half-edges' links likewise
// (readHalfEdges), where a walk around each face would wait for one element after another.
// The counts bound the walks: the lists hold exactly that many elements.
void readOldMesh(StepTables& t, const Na3DSubdivSurface& s) {
    ListWalk<Vertex> walkV(s.firstVertex(), s.lastVertex(), t.verts);
    ListWalk<HalfEdge> walkH(s.firstHalfEdge(), s.lastHalfEdge(), t.hes);
    ListWalk<Face> walkF(s.firstFace(), s.lastFace(), t.faces);
    // A vertex's position and cusp flag, and what the new elements take from a face, are taken
    // while the walks have them at hand: a pass of their own would fetch every element from
    // memory a second time.
    const auto readVertex = [pt = t.P.data(), cuspT = t.cusp.data()](const Vertex* v, size_t i) {
        const Na3DPoint& p = Na3DSubdivSurface::pos(v);
        const P3 q{p.x, p.y, p.z};
        const unsigned char c = Na3DSubdivSurface::sv(v)->cusp;
        pt[i] = q;
        cuspT[i] = c;
    };
    OldTexArrays& oldTex = t.oldTex;
    const auto readFace = [heT = t.faceHe.data(), subT = t.oldSub.data(), &oldTex](Face* f,
                                                                                   size_t i) {
        SFace* const sfc = Na3DSubdivSurface::sf(f);
        heT[i] = sfc->halfEdge;
        subT[i] = sfc->subMaterial;
        oldTex.putAt(i, std::move(sfc->texData));
    };
    while (!walkV.done() || !walkH.done() || !walkF.done()) {
        walkV.step(readVertex);
        walkH.step();
        walkF.step(readFace);
    }
    // A face list that disagrees with its count is read again below in its own order; the
    // arrays taken go back to their faces first. (Walks that crossed visited some faces twice,
    // and only the first visit found the face's own array: the other took an empty one, which is
    // dropped.)
    const bool facesRead = walkF.met(t.faces);
    if (facesRead) {
        oldTex.setCount(t.faces.size());
    } else {
        walkF.forEachVisited(t.faces, [&oldTex](Face* f, size_t i) {
            NaSubdivTexArray a = oldTex.takeBack(i);
            if (!a.empty()) Na3DSubdivSurface::sf(f)->texData = std::move(a);
        });
    }
    const size_t nv = t.nv = walkV.finish(s.firstVertex(), t.verts);
    t.nh = walkH.finish(s.firstHalfEdge(), t.hes);
    const size_t nf = t.nf = walkF.finish(s.firstFace(), t.faces);

    if (!walkV.whole()) {
        inRanges(nv, t.threads, [&](size_t lo, size_t hi) {
            Vertex* const* const vt = t.verts.data();
            for (size_t i = lo; i < hi; ++i) {
                if (i + kAhead < nv) prefetchElement(vt[i + kAhead]);
                readVertex(vt[i], i);
            }
        });
    }

    if (!facesRead) {
        for (size_t i = 0; i < nf; ++i) {
            if (i + kAhead < nf) prefetchElement(t.faces[i + kAhead]);
            readFace(t.faces[i], i);
        }
        oldTex.setCount(nf);
    }
    t.faceStart.allocate(nf);
    {
        HalfEdge* const* const heT = t.faceHe.data();
        uint32_t* const startT = t.faceStart.data();
        for (size_t i = 0; i < nf; ++i) {
            if (i + kAhead < nf) prefetchSlot(heT[i + kAhead]);
            const HalfEdge* const h = heT[i];
            startT[i] = h ? number(h->addedData) : kNone;
        }
    }
    t.faceHe.release();
}

// Origin, twin, next half-edge and crease of every old half-edge, and each vertex's own
// half-edge by number, found as the half-edge whose origin names it (the origin's link lies a few
// bytes from its slot, which the pass reads anyway).
void readHalfEdges(StepTables& t) {
    const size_t nv = t.nv, nh = t.nh;
    t.org.allocate(nh);
    t.twin.allocate(nh);
    t.nextIn.allocate(nh);
    t.crease.allocate(nh);
    t.outgoing.assign(nv, kNone);
    // (Through local pointers: a byte stored may be any object for the compiler, which would read
    // the tables' own pointers again after every one.)
    inRanges(nh, t.threads, [&](size_t lo, size_t hi) {
        HalfEdge* const* const he = t.hes.data();
        uint32_t* const orgT = t.org.data();
        uint32_t* const twinT = t.twin.data();
        uint32_t* const nextT = t.nextIn.data();
        unsigned char* const creaseT = t.crease.data();
        uint32_t* const out = t.outgoing.data();
        for (size_t i = lo; i < hi; ++i) {
            if (i + 2 * kAhead < nh) prefetchElement(he[i + 2 * kAhead]);
            if (i + kAhead < nh) {
                const HalfEdge* a = he[i + kAhead];
                prefetchSlot(a->origin);
                prefetchSlot(a->twin);
                prefetchSlot(a->nextInLoop);
            }
            const HalfEdge* h = he[i];
            const Vertex* const origin = h->origin;
            const uint32_t o = number(origin->addedData);
            if (origin->halfEdge == h && o < nv) out[o] = static_cast<uint32_t>(i);
            const unsigned char cr = Na3DSubdivSurface::se(h)->crease;
            const uint32_t tw = h->twin ? number(h->twin->addedData) : kNone;
            const uint32_t nx = h->nextInLoop ? number(h->nextInLoop->addedData) : kNone;
            orgT[i] = o;
            twinT[i] = tw;
            nextT[i] = nx;
            creaseT[i] = cr;
        }
    });
}

// Per face: its half-edges in loop order from its own half-edge, each with its face and end.
// Every half-edge lies on exactly one loop, so the loops fill `loop` and set every entry of `end`
// and `heFace`.
void traceFaceLoops(StepTables& t, const Face* onlyMove) {
    const size_t nh = t.nh, nf = t.nf;
    t.end.allocate(nh);
    t.heFace.allocate(nh);
    t.loopStart.allocate(nf + 1);
    t.loop.allocate(nh);
    size_t nc = 0;
    for (size_t f = 0; f < nf; ++f) {
        const uint32_t s = static_cast<uint32_t>(nc);
        t.loopStart[f] = s;
        const uint32_t start = t.faceStart[f];
        uint32_t cur = start;
        for (; cur != kNone && nc < nh;) {
            t.loop[nc++] = cur;
            t.heFace[cur] = static_cast<uint32_t>(f);
            cur = t.nextIn[cur];
            if (cur == start) break;
        }
        const uint32_t n = static_cast<uint32_t>(nc) - s;
        for (uint32_t k = 0; k < n; ++k)
            t.end[t.loop[s + k]] = t.org[t.loop[s + (k + 1 == n ? 0 : k + 1)]];
    }
    t.loopStart[nf] = static_cast<uint32_t>(nc);
    t.nc = nc;
    t.nextIn.release();
    t.faceStart.release();
    t.onlyMove = onlyMove != nullptr;
    t.onlyMoveFace = onlyMove ? number(onlyMove->addedData) : kNone;
}

// ---- The rules: face, edge and vertex points, and texture coordinates ---------------------------

// Face points: the centroid of the face's corners, on several threads.
void facePoints(StepTables& t) {
    const size_t nf = t.nf;
    t.facePt.allocate(nf);
    t.vs.assign(t.nv, VSums{});
    inRanges(nf, t.threads, [&](size_t lo, size_t hi) {
        for (size_t f = lo; f < hi; ++f) {
            const uint32_t s = t.loopStart[f], n = t.loopStart[f + 1] - s;
            P3 sum;
            for (uint32_t k = 0; k < n; ++k) sum += t.P[t.org[t.loop[s + k]]];
            t.facePt[f] = sum * (1.0 / static_cast<double>(n));
        }
    });
}

// The face points around each vertex summed for its vertex point, in face order (on the calling
// thread, so that the sums come out the same on any number of threads).
void sumFacePointsAtVertices(StepTables& t) {
    for (size_t f = 0; f < t.nf; ++f) {
        const uint32_t s = t.loopStart[f], n = t.loopStart[f + 1] - s;
        const P3 fp = t.facePt[f];
        for (uint32_t k = 0; k < n; ++k) {
            VSums& v = t.vs[t.org[t.loop[s + k]]];
            v.faceSum += fp;
            ++v.faces;
        }
    }
}

// The centre of each face with coordinates in texture space: the mean of its corners' values.
void faceCentreTexCoords(StepTables& t) {
    if (t.channels <= 0) return;
    const size_t nf = t.nf, ch = t.ch;
    for (size_t f = 0; f < nf; ++f) {
        const NaSubdivTexArray& tex = t.oldTex[f];
        if (tex.empty() || !naTexArrayHasData(tex)) continue;
        const uint32_t n = t.loopStart[f + 1] - t.loopStart[f];
        if (t.faceU.empty()) {
            t.faceU.assign(nf * ch, 0.0f);
            t.faceV.assign(nf * ch, 0.0f);
        }
        float* cu = &t.faceU[f * ch];
        float* cv = &t.faceV[f * ch];
        const float inv = static_cast<float>(1.0 / static_cast<double>(n));
        for (int c = 0; c < t.channels; ++c) {
            const auto& d = tex[static_cast<size_t>(c)];
            if (!d) continue;
            float su = 0.0f, svv = 0.0f;
            for (size_t k = 0; k < n; ++k) {
                su += d->u[k];
                svv += d->v[k];
            }
            cu[c] = su * inv;
            cv[c] = svv * inv;
        }
    }
}

// Numbers the edges in the order in which the half-edge list meets them first. Where every twin
// link goes both ways (as on any mesh the editor makes), a half-edge meets its edge first exactly
// when it has no twin or its twin does not come before it, so on several threads each range of
// the list counts its edges and numbers them from the counts of the ranges before it; otherwise
// (or on one thread) the list is walked in order.
void numberEdges(StepTables& t) {
    const size_t nh = t.nh, threads = t.threads;
    t.edgeOf.allocate(nh);
    t.edgePt.allocate(nh);
    t.edgeFirst.allocate(nh);
    size_t ne = 0;
    bool numbered = false;
    if (const size_t parts = rangeCount(nh, threads); parts > 1) {
        NaScratchArray<size_t> rangeEdges;
        rangeEdges.assign(parts, 0);
        std::atomic<bool> oneWay{false};
        inNumberedRanges(nh, threads, [&](size_t r, size_t lo, size_t hi) {
            const uint32_t* const twinT = t.twin.data();
            size_t k = 0;
            bool bad = false;
            for (size_t i = lo; i < hi; ++i) {
                const uint32_t tw = twinT[i];
                if (tw == kNone || tw >= i) ++k;
                if (tw != kNone && (tw >= nh || twinT[tw] != i)) bad = true;
            }
            rangeEdges[r] = k;
            if (bad) oneWay = true;
        });
        if (!oneWay) {
            for (size_t r = 0; r < parts; ++r) {
                const size_t k = rangeEdges[r];
                rangeEdges[r] = ne;
                ne += k;
            }
            inNumberedRanges(nh, threads, [&](size_t r, size_t lo, size_t hi) {
                const uint32_t* const twinT = t.twin.data();
                uint32_t* const edgeT = t.edgeOf.data();
                uint32_t* const firstT = t.edgeFirst.data();
                uint32_t e = static_cast<uint32_t>(rangeEdges[r]);
                for (size_t i = lo; i < hi; ++i) {
                    const uint32_t tw = twinT[i];
                    if (tw != kNone && tw < i) continue;
                    edgeT[i] = e;
                    firstT[e] = static_cast<uint32_t>(i);
                    if (tw != kNone) edgeT[tw] = e;
                    ++e;
                }
            });
            numbered = true;
        }
    }
    if (!numbered) {
        for (size_t i = 0; i < nh; ++i) t.edgeOf[i] = kNone;
        for (size_t i = 0; i < nh; ++i) {
            if (t.edgeOf[i] != kNone) continue;
            const uint32_t e = static_cast<uint32_t>(ne++);
            t.edgeOf[i] = e;
            t.edgeFirst[e] = static_cast<uint32_t>(i);
            if (t.twin[i] != kNone) t.edgeOf[t.twin[i]] = e;
        }
    }
    t.ne = ne;
}

// Whether an edge, by its first half-edge, is smooth in this step: it has two faces and no
// crease (the linear split makes every edge sharp).
bool smoothEdge(const StepTables& t, uint32_t i) {
    return t.smooth && t.twin[i] != kNone && !t.crease[i];
}

// Edge points, on several threads: a smooth edge's point is the mean of its ends and the points of
// its two faces; a crease or border edge's point is its middle.
void edgePoints(StepTables& t) {
    inRanges(t.ne, t.threads, [&](size_t lo, size_t hi) {
        for (size_t e = lo; e < hi; ++e) {
            const uint32_t i = t.edgeFirst[e];
            const uint32_t o = t.org[i], en = t.end[i], tw = t.twin[i];
            if (smoothEdge(t, i))
                t.edgePt[e] =
                    (t.P[o] + t.P[en] + t.facePt[t.heFace[i]] + t.facePt[t.heFace[tw]]) * 0.25;
            else
                t.edgePt[e] = (t.P[o] + t.P[en]) * 0.5;
        }
    });
}

// The edges at each vertex, in edge order: their count, their middles summed, and the far ends of
// its sharp edges (the first two).
void sumEdgesAtVertices(StepTables& t) {
    for (size_t e = 0; e < t.ne; ++e) {
        const uint32_t i = t.edgeFirst[e];
        const uint32_t o = t.org[i], en = t.end[i];
        VSums& vo = t.vs[o];
        VSums& ve = t.vs[en];
        ++vo.edges;
        ++ve.edges;
        const P3 mid = (t.P[o] + t.P[en]) * 0.5;
        if (smoothEdge(t, i)) {
            vo.midSum += mid;
            ve.midSum += mid;
        } else if (t.smooth) {
            if (vo.sharpCount < 2) vo.sharp[vo.sharpCount] = en;
            ++vo.sharpCount;
            vo.midSum += mid;
            if (ve.sharpCount < 2) ve.sharp[ve.sharpCount] = o;
            ++ve.sharpCount;
            ve.midSum += mid;
        }
    }
    t.end.release();
}

// The middle of every side of a face with coordinates in texture space, each half-edge from its
// own face.
void sideMiddleTexCoords(StepTables& t) {
    if (t.channels <= 0) return;
    const size_t nh = t.nh, ch = t.ch;
    for (size_t f = 0; f < t.nf; ++f) {
        const NaSubdivTexArray& tex = t.oldTex[f];
        if (tex.empty() || !naTexArrayHasData(tex)) continue;
        const uint32_t s = t.loopStart[f], n = t.loopStart[f + 1] - s;
        if (t.midU.empty()) {
            t.midU.assign(nh * ch, 0.0f);
            t.midV.assign(nh * ch, 0.0f);
            t.hasMid.assign(nh, 0);
        }
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t k1 = k + 1 == n ? 0 : k + 1;
            const uint32_t h = t.loop[s + k];
            t.hasMid[h] = 1;
            float* mu = &t.midU[h * ch];
            float* mv = &t.midV[h * ch];
            for (int c = 0; c < t.channels; ++c) {
                const auto& d = tex[static_cast<size_t>(c)];
                if (!d) continue;
                mu[c] = (d->u[k] + d->u[k1]) * 0.5f;
                mv[c] = (d->v[k] + d->v[k1]) * 0.5f;
            }
        }
    }
}

// Vertex points, each vertex from its own sums alone, on several threads. A cusp, a vertex with
// more than two sharp edges and (in the linear split) every vertex stays; one with two sharp
// edges moves along them, (a + 4v + b) / 6; any other takes (Q + 2R + (n - 3)v) / n from the
// mean Q of its face points and the mean R of its edges' middles, n its face count (at least 3).
void vertexPoints(StepTables& t) {
    const size_t nv = t.nv;
    const bool onlyMove = t.onlyMove;
    if (onlyMove) {
        t.moves.assign(nv, 0);
        for (uint32_t k = t.loopStart[t.onlyMoveFace]; k < t.loopStart[t.onlyMoveFace + 1]; ++k)
            t.moves[t.org[t.loop[k]]] = 1;
    }
    t.newPos.allocate(nv);
    inRanges(nv, t.threads, [&](size_t lo, size_t hi) {
        for (size_t i = lo; i < hi; ++i) {
            const P3& p = t.P[i];
            t.newPos[i] = p;
            if (!t.smooth) continue;
            const VSums& r = t.vs[i];
            if ((onlyMove && !t.moves[i]) || t.cusp[i] || r.sharpCount > 2) continue;
            if (r.sharpCount == 2) {
                t.newPos[i] = (t.P[r.sharp[0]] + p * 4.0 + t.P[r.sharp[1]]) * (1.0 / 6.0);
                continue;
            }
            // A vertex without faces or edges has nothing to average: it stays.
            if (r.faces == 0 || r.edges == 0) continue;
            const P3 q = r.faceSum * (1.0 / r.faces);
            const P3 twoR = r.midSum * (2.0 / r.edges);
            t.newPos[i] = (q + twoR + p * static_cast<double>(std::max(r.faces - 3, 0))) *
                          (1.0 / static_cast<double>(std::max(r.faces, 3)));
        }
    });
    t.moves.release();
    t.vs.release();
    t.cusp.release();
    t.P.release();
}

// ---- The new elements ---------------------------------------------------------------------------

// Takes the blocks of every new element, in list order. The old half-edges' and faces' blocks
// serve the new elements first (the three kinds have blocks of one size), in list order, without
// going back to the pool and being taken again, which would write a link into every one and read
// it back. Nothing in them needs undoing: a half-edge holds plain links and an old face's texture
// data has moved to oldTex. Every element is a block of some mesh's pool (only the mesh can make
// one); one of another mesh's pool goes back to it. The rest come from the pool; the pages begun
// for them are marked as their elements are made.
void takeBlocks(StepTables& t, NaTagPool& pool) {
    const size_t nh = t.nh, nf = t.nf;
    const size_t nvNew = t.nvNew = t.ne + nf;
    const size_t nhNew = t.nhNew = 2 * nh + 2 * t.nc;
    t.vAt.allocate(nvNew);
    t.hAt.allocate(nhNew);
    t.qAt.allocate(t.nc);
    // The old blocks go to the new vertices first and then to the half-edges, straight into their
    // tables (none is left over: nh + nf <= nvNew + nhNew).
    size_t nOld = 0;
    const auto takeOld = [&](void* block) {
        if (nOld < nvNew)
            t.vAt[nOld] = static_cast<SVertex*>(block);
        else
            t.hAt[nOld - nvNew] = static_cast<SHEdge*>(block);
        ++nOld;
    };
    // The blocks of one pool page have one owner, named in the page's header: the header is read
    // once for a run of blocks in one page (the elements lie in list order, 14 to a page)
    // instead of once per block, a line of memory long out of the cache each time.
    uintptr_t lastPage = 0;
    bool lastOwned = false;
    auto ours = [&](const void* block) {
        const uintptr_t page =
            reinterpret_cast<uintptr_t>(block) & ~static_cast<uintptr_t>(NaTagPool::kPageSize - 1);
        if (page != lastPage) {
            lastPage = page;
            lastOwned = NaTagPool::ownerOf(block) == &pool;
        }
        return lastOwned;
    };
    // (The header of a page some way on is asked for ahead of its turn.)
    const auto pageAhead = [](const void* block) {
        __builtin_prefetch(
            reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(block) &
                                          ~static_cast<uintptr_t>(NaTagPool::kPageSize - 1)));
    };
    for (size_t i = 0; i < nh; ++i) {
        if (i + 4 * kAhead < nh) pageAhead(t.hes[i + 4 * kAhead]);
        if (ours(t.hes[i]))
            takeOld(t.hes[i]);
        else
            delete t.hes[i];
    }
    for (size_t f = 0; f < nf; ++f) {
        if (f + 4 * kAhead < nf) pageAhead(t.faces[f + 4 * kAhead]);
        if (ours(t.faces[f]))
            takeOld(t.faces[f]);
        else
            delete t.faces[f];
    }
    t.hes.release();
    t.faces.release();
    const auto takeFresh = [&](auto* at, size_t from, size_t n) {
        using E = std::remove_pointer_t<std::remove_reference_t<decltype(*at)>>;
        if (from < n)
            pool.allocateManyUnmarked(
                sizeof(E), n - from,
                [at, from](size_t i, void* b) { at[from + i] = static_cast<E*>(b); }, E::kFit);
    };
    takeFresh(t.vAt.data(), std::min(nOld, nvNew), nvNew);
    takeFresh(t.hAt.data(), nOld > nvNew ? nOld - nvNew : 0, nhNew);
    takeFresh(t.qAt.data(), 0, t.nc);
}

// Each new element is written whole, list links included, by whichever thread has its range;
// every list is then handed over as one run. The old vertices keep their objects and go first, as
// a run of their own; they are written after the halves, which note each one's new half-edge on
// the way. The edge vertices are written with the halves, each beside the B half of its edge's
// first half-edge (its own half-edge), and the face vertices and quads with their faces' corners:
// each pass writes what it has the blocks of at hand, rather than a pass of its own looking them
// up again anywhere in the half-edges' table.
// (Each pass reads its tables through local pointers: the compiler cannot tell the tables' own
// pointers apart from the links stored into the elements, and would read them again after every
// store.)

// The halves of every old half-edge, and the edge vertices. A(h) runs B(p) -> A(h) -> C(c) in the
// quad of corner c (h = loop[c], p the half-edge before it), B(h) runs D(c) -> B(h) -> A(q) in the
// quad of the next corner; twins cross over. A half-edge on no loop keeps only its origin and
// twin. Each old vertex's new half-edge, A of its own old one, is taken here, where A is written
// in list order, rather than looked up for each vertex anywhere in the half-edges' table.
void writeHalves(StepTables& t, NaTagPool& pool) {
    const size_t nv = t.nv, nh = t.nh, ne = t.ne, nvNew = t.nvNew, nhNew = t.nhNew;
    t.vertexHe.allocate(nv);
    t.cornerOf.assign(nh, kNone);
    for (size_t c = 0; c < t.nc; ++c) t.cornerOf[t.loop[c]] = static_cast<uint32_t>(c);
    inRanges(nh, t.threads, [&](size_t lo, size_t hi) {
        SHEdge* const* const H = t.hAt.data();
        SHEdge* const* const inner = t.innerAt();
        SVertex* const* const V = t.vAt.data();
        SFace* const* const Q = t.qAt.data();
        Vertex* const* const oldV = t.verts.data();
        const uint32_t* const orgT = t.org.data();
        const uint32_t* const edgeT = t.edgeOf.data();
        const uint32_t* const twinT = t.twin.data();
        const uint32_t* const cornerT = t.cornerOf.data();
        const uint32_t* const faceT = t.heFace.data();
        const uint32_t* const start = t.loopStart.data();
        const uint32_t* const loopT = t.loop.data();
        const unsigned char* const creaseT = t.crease.data();
        const uint32_t* const out = t.outgoing.data();
        HalfEdge** const vHe = t.vertexHe.data();
        const P3* const edgePtT = t.edgePt.data();
        const uint32_t* const firstT = t.edgeFirst.data();
        // Edges are numbered in the order of their first half-edges: the edge vertices of this
        // range's half-edges come one after another, from the first edge that begins in it.
        size_t nextEdge = static_cast<size_t>(
            std::lower_bound(firstT, firstT + ne, static_cast<uint32_t>(lo)) - firstT);
        for (size_t i = lo; i < hi; ++i) {
            const size_t j = 2 * i;
            if (j + kWriteAhead + 1 < nhNew) {
                prefetchForWrite(H[j + kWriteAhead]);
                prefetchForWrite(H[j + kWriteAhead + 1]);
            }
            HalfEdge *aTwin = nullptr, *bTwin = nullptr;
            const uint32_t tw = twinT[i];
            if (tw != kNone) {
                aTwin = H[2 * static_cast<size_t>(tw) + 1];
                bTwin = H[2 * static_cast<size_t>(tw)];
            }
            HalfEdge *aPrev = nullptr, *aNext = nullptr, *bPrev = nullptr, *bNext = nullptr;
            Face *aFace = nullptr, *bFace = nullptr;
            const uint32_t c = cornerT[i];
            if (c != kNone) {
                const uint32_t f = faceT[i];
                const uint32_t s = start[f], e = start[f + 1];
                const uint32_t cp = c == s ? e - 1 : c - 1;
                const uint32_t cq = c + 1 == e ? s : c + 1;
                aPrev = H[2 * static_cast<size_t>(loopT[cp]) + 1];
                aNext = inner[2 * static_cast<size_t>(c)];
                aFace = Q[c];
                bPrev = inner[2 * static_cast<size_t>(c) + 1];
                bNext = H[2 * static_cast<size_t>(loopT[cq])];
                bFace = Q[cq];
            }
            SHEdge* const a = H[j];
            SHEdge* const b = H[j + 1];
            SHEdge* const before = j > 0 ? H[j - 1] : nullptr;
            SHEdge* const after = j + 2 < nhNew ? H[j + 2] : nullptr;
            Vertex* const aOrigin = oldV[orgT[i]];
            Vertex* const bOrigin = V[edgeT[i]];
            const unsigned char cr = creaseT[i];
            makeHalfEdge(pool, a, aPrev, aNext, aTwin, aOrigin, aFace, before, b, cr);
            makeHalfEdge(pool, b, bPrev, bNext, bTwin, bOrigin, bFace, a, after, cr);
            const uint32_t o = orgT[i];
            if (o < nv && out[o] == i) vHe[o] = a;
            if (nextEdge < ne && firstT[nextEdge] == i) {
                const size_t e = nextEdge++;
                if (e + kWriteAhead < nvNew) prefetchForWrite(V[e + kWriteAhead]);
                const P3 p = edgePtT[e];
                makeVertex(pool, V[e], p.x, p.y, p.z, b, e > 0 ? V[e - 1] : nullptr,
                           e + 1 < nvNew ? V[e + 1] : nullptr);
            }
        }
    });
}

// The old vertices at their new positions with their new half-edges, linked as one run.
void writeOldVertices(StepTables& t) {
    const size_t nv = t.nv;
    inRanges(nv, t.threads, [&](size_t lo, size_t hi) {
        Vertex* const* const vt = t.verts.data();
        HalfEdge* const* const vHe = t.vertexHe.data();
        const P3* const pt = t.newPos.data();
        const uint32_t* const out = t.outgoing.data();
        for (size_t i = lo; i < hi; ++i) {
            // (The old vertices were read long ago and have left the cache; each is asked for
            // ahead of its turn, as one about to be written.)
            if (i + kAhead < nv) {
                const char* const a = reinterpret_cast<const char*>(vt[i + kAhead]);
                __builtin_prefetch(a, 1);
                __builtin_prefetch(a + sizeof(SVertex) - 1, 1);
            }
            Vertex* const v = vt[i];
            const P3 p = pt[i];
            HalfEdge* const h = out[i] != kNone ? vHe[i] : nullptr;
            Vertex* const before = i > 0 ? vt[i - 1] : nullptr;
            Vertex* const after = i + 1 < nv ? vt[i + 1] : nullptr;
            Na3DPoint& q = Na3DSubdivSurface::pos(v);
            q.x = p.x;
            q.y = p.y;
            q.z = p.z;
            v->addedData = nullptr;
            v->halfEdge = h;
            v->prev = before;
            v->next = after;
        }
    });
}

// The tables the halves and the old vertices were written from, released.
void releaseOldTables(StepTables& t) {
    t.newPos.release();
    t.outgoing.release();
    t.vertexHe.release();
    t.edgePt.release();
    t.edgeFirst.release();
    t.cornerOf.release();
    t.verts.release();
    t.org.release();
    t.crease.release();
    t.twin.release();
    t.heFace.release();
}

// Per corner c (loop position s + k of old face f, half-edge h = loop[c]): C(c) from the edge
// vertex of h to the face vertex and D(c) back, in the quads of corners c and c + 1, and the quad
// of corner c with its own half-edge A(h) and its texture coordinates: its old corner's value,
// the middles of the two sides at that corner and the face centre. (In one pass: A(h) lies
// anywhere in the half-edges' table, and the quad takes it while the pair has it at hand.) The
// face vertex, whose half-edge is D of the face's first corner, comes first.
void writeCorners(StepTables& t, NaTagPool& pool) {
    const size_t nh = t.nh, ne = t.ne, nc = t.nc, nvNew = t.nvNew, nhNew = t.nhNew, ch = t.ch;
    const int channels = t.channels;
    inRanges(t.nf, t.threads, [&](size_t lo, size_t hi) {
        SHEdge* const* const H = t.hAt.data();
        SHEdge* const* const inner = t.innerAt();
        SVertex* const* const V = t.vAt.data();
        SFace* const* const Q = t.qAt.data();
        const uint32_t* const edgeT = t.edgeOf.data();
        const uint32_t* const start = t.loopStart.data();
        const uint32_t* const loopT = t.loop.data();
        const P3* const facePtT = t.facePt.data();
        for (size_t f = lo; f < hi; ++f) {
            const uint32_t s = start[f], n = start[f + 1] - s;
            const size_t jv = ne + f;
            if (jv + kWriteAhead < nvNew) prefetchForWrite(V[jv + kWriteAhead]);
            const P3 fp = facePtT[f];
            SVertex* const fv =
                makeVertex(pool, V[jv], fp.x, fp.y, fp.z,
                           n > 0 ? inner[2 * static_cast<size_t>(s) + 1] : nullptr,
                           jv > 0 ? V[jv - 1] : nullptr, jv + 1 < nvNew ? V[jv + 1] : nullptr);
            NaSubdivTexArray& oldArr = t.oldTex[f];
            const bool hasTex = channels > 0 && !oldArr.empty();
            // A face without coordinates hands its (empty) array on to its first quad. A face
            // with coordinates does too, once its other quads have read them: the first quad's
            // corner value is the face's own first one, and the other three replace the rest in
            // place, so neither the array nor its channels' records are made again.
            const bool withData = hasTex && naTexArrayHasData(oldArr);
            const bool reuseArray = hasTex && oldArr.size() == ch && !withData;
            const bool refillArray = withData && oldArr.size() == ch && n > 0 && !t.hasMid.empty();
            for (uint32_t k = 0; k < n; ++k) {
                const uint32_t kp = k == 0 ? n - 1 : k - 1;
                const uint32_t kq = k + 1 == n ? 0 : k + 1;
                const uint32_t h = loopT[s + k], p = loopT[s + kp];
                const size_t c = s + k;
                const size_t j = 2 * nh + 2 * c;  // C(c) in the half-edge list; D(c) after it
                if (j + kWriteAhead + 1 < nhNew) {
                    prefetchForWrite(H[j + kWriteAhead]);
                    prefetchForWrite(H[j + kWriteAhead + 1]);
                }
                if (c + kWriteAhead < nc) prefetchForWrite(Q[c + kWriteAhead]);
                SHEdge* const ci = inner[2 * c];
                SHEdge* const di = inner[2 * c + 1];
                SHEdge* const before = j > 0 ? H[j - 1] : nullptr;
                SHEdge* const after = j + 2 < nhNew ? H[j + 2] : nullptr;
                Vertex* const cOrigin = V[edgeT[h]];
                HalfEdge* const cPrev = H[2 * static_cast<size_t>(h)];
                HalfEdge* const cNext = inner[2 * static_cast<size_t>(s + kp) + 1];
                HalfEdge* const dPrev = inner[2 * static_cast<size_t>(s + kq)];
                HalfEdge* const dNext = H[2 * static_cast<size_t>(h) + 1];
                Face* const cFace = Q[c];
                Face* const dFace = Q[s + kq];
                makeHalfEdge(pool, ci, cPrev, cNext, di, cOrigin, cFace, before, di, 0);
                makeHalfEdge(pool, di, dPrev, dNext, ci, fv, dFace, ci, after, 0);

                SFace* const q = makeQuad(pool, Q[c], cPrev, c > 0 ? Q[c - 1] : nullptr,
                                          c + 1 < nc ? Q[c + 1] : nullptr, t.oldSub[f]);
                if (channels > 0) {
                    if ((reuseArray || refillArray) && k == 0) {
                        if (reuseArray) q->texData = std::move(oldArr);
                        continue;
                    }
                    q->texData.resize(ch);
                    if (hasTex && !t.hasMid.empty() && t.hasMid[h] && t.hasMid[p]) {
                        const size_t fi = f * ch, hi2 = h * ch, pi = p * ch;
                        for (int c = 0; c < channels; ++c) {
                            const auto& d = oldArr[static_cast<size_t>(c)];
                            if (!d) continue;
                            const size_t cc = static_cast<size_t>(c);
                            q->texData[cc] = std::make_unique<Na3DSubdivSurface_TexData>(
                                d->texture,
                                std::vector<float>{d->u[k], t.midU[hi2 + cc], t.faceU[fi + cc],
                                                   t.midU[pi + cc]},
                                std::vector<float>{d->v[k], t.midV[hi2 + cc], t.faceV[fi + cc],
                                                   t.midV[pi + cc]});
                        }
                    }
                }
            }
            if (refillArray) {
                // Every side of a face with coordinates has its middle (set for each of its
                // sides).
                const uint32_t h = t.loop[s], p = t.loop[s + n - 1];
                const size_t fi = f * ch, hi2 = h * ch, pi = p * ch;
                for (size_t cc = 0; cc < ch; ++cc) {
                    const auto& d = oldArr[cc];
                    if (!d) continue;
                    d->u.assign({d->u[0], t.midU[hi2 + cc], t.faceU[fi + cc], t.midU[pi + cc]});
                    d->v.assign({d->v[0], t.midV[hi2 + cc], t.faceV[fi + cc], t.midV[pi + cc]});
                }
                t.qAt[s]->texData = std::move(oldArr);
            }
        }
    });
    t.facePt.release();
    t.edgeOf.release();
}

}  // namespace

void Na3DSubdivSurface::subdivideOnce() {
    catmullClarkStep(true, nullptr);
}

void Na3DSubdivSurface::splitFacesLinear() {
    catmullClarkStep(false, nullptr);
}

void Na3DSubdivSurface::catmullClarkStep(bool smooth, const Face* onlyMove) {
    // ---- Pages for the new elements, brought in beside the table work ------------------------
    // Every corner becomes a quad, and (on a closed mesh) every two half-edges make one edge
    // vertex. The old half-edges and faces are freed before the new elements are made, so the
    // pool needs fresh pages only for what exceeds them. Until the join below the helper works
    // on the pool's ready pages alone, which nothing in the table work touches.
    const size_t inHalfEdges = static_cast<size_t>(std::max(halfEdgeCount(), 0));
    const size_t inFaces = static_cast<size_t>(std::max(faceCount(), 0));
    const size_t threads = stepThreads();
    NaStepHelper helper(
        threads > 1 && inHalfEdges >= kHelperMinHalfEdges, [this, inHalfEdges, inFaces] {
            const size_t quadsOver = inHalfEdges > inFaces ? inHalfEdges - inFaces : 0;
            constexpr NaTagPool::Fit fit = SHEdge::kFit;
            m_pool.reserve(
                NaTagPool::pagesFor(sizeof(SHEdge), 3 * inHalfEdges, fit) +
                    NaTagPool::pagesFor(sizeof(SVertex), inHalfEdges / 2 + inFaces, fit) +
                    NaTagPool::pagesFor(sizeof(SFace), quadsOver, fit),
                stepThreads());
        });

    StepTables t(smooth, m_channelCount, threads, static_cast<size_t>(std::max(vertexCount(), 0)),
                 inHalfEdges, inFaces);
    readOldMesh(t, *this);
    readHalfEdges(t);
    traceFaceLoops(t, onlyMove);

    facePoints(t);
    sumFacePointsAtVertices(t);
    faceCentreTexCoords(t);
    numberEdges(t);
    edgePoints(t);
    sumEdgesAtVertices(t);
    sideMiddleTexCoords(t);
    vertexPoints(t);

    // The old half-edges and faces go; the lists are rebuilt from scratch below, in the
    // documented order: vertices (old, edge, face), half-edges (the halves of every old
    // half-edge, then the inner ones of every corner), quads. Every new element's block is taken
    // first, in that order, so that each element is then written once with all its links, those
    // to elements later in the lists included: a pass that came back to set them would meet each
    // element again after it had left the cache. The blocks lie in list order, which the next
    // step's walks then read in memory order.
    constexpr auto blockOf = [](size_t bytes) { return NaTagPool::classOf(bytes, SHEdge::kFit); };
    static_assert(SHEdge::kFit == SVertex::kFit && SHEdge::kFit == SFace::kFit &&
                      blockOf(sizeof(SHEdge)) == blockOf(sizeof(SVertex)) &&
                      blockOf(sizeof(SHEdge)) == blockOf(sizeof(SFace)),
                  "one block size for every kind of element");
    helper.join();
    forgetElements();
    takeBlocks(t, m_pool);

    writeHalves(t, m_pool);
    writeOldVertices(t);
    if (t.nv > 0) appendVertexRun(t.verts[0], t.verts[t.nv - 1], static_cast<int>(t.nv));
    releaseOldTables(t);
    writeCorners(t, m_pool);
    if (t.nvNew > 0) appendVertexRun(t.vAt[0], t.vAt[t.nvNew - 1], static_cast<int>(t.nvNew));
    t.vAt.release();
    if (t.nhNew > 0) appendHalfEdgeRun(t.hAt[0], t.hAt[t.nhNew - 1], static_cast<int>(t.nhNew));
    if (t.nc > 0) appendFaceRun(t.qAt[0], t.qAt[t.nc - 1], static_cast<int>(t.nc));
}

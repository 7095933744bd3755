// The Catmull-Clark step and the linear split of the control mesh.
//
// The step first copies the topology of the old mesh into flat tables (element numbers instead
// of pointers), computes every new position over those tables, and only then makes the new
// elements and links them; nothing is allocated per element except the elements themselves.
//
// The tables are scratch arrays (NaScratchArray.h): left unset where every entry is written
// before it is read, and each released as soon as the step is done with it.
//
// On a large mesh much of the step's time went into the system clearing the fresh pages that
// the new elements land in. A helper thread therefore brings the element pool's pages in while
// this thread reads the old mesh into the tables, sharing that with as many threads as the step
// may use (at a fourth level of a 10k-face cage, some 400 MB of fresh pages took one thread
// longer than all the table work); the results do not depend on it. (Making the
// quads' empty texture arrays there too was tried: they then came from the helper's own heap
// arena, and the memory they gave back later no longer served this thread's tables.)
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

}  // namespace

void Na3DSubdivSurface::subdivideOnce() {
    catmullClarkStep(true, nullptr);
}

void Na3DSubdivSurface::splitFacesLinear() {
    catmullClarkStep(false, nullptr);
}

void Na3DSubdivSurface::catmullClarkStep(bool smooth, const Face* onlyMove) {
    const int channels = m_channelCount;
    const size_t ch = static_cast<size_t>(std::max(channels, 0));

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

    // ---- The old mesh as flat tables ----------------------------------------------------------
    // The lists are walked only to number their elements: each step of a walk waits for the
    // load of the element before, so six walks go on at once (each list from both of its ends),
    // and their waits overlap. What the elements hold is read afterwards in flat passes over the
    // numbered elements, whose loads do not wait on one another; the half-edges' links likewise,
    // where a walk around each face would wait for one element after another.
    // The counts bound the walks: the lists hold exactly that many elements.
    NaScratchArray<Vertex*> verts(static_cast<size_t>(std::max(vertexCount(), 0)));
    NaScratchArray<HalfEdge*> hes(static_cast<size_t>(std::max(halfEdgeCount(), 0)));
    const size_t faceCap = static_cast<size_t>(std::max(faceCount(), 0));
    NaScratchArray<Face*> faces(faceCap);
    ListWalk<Vertex> walkV(firstVertex(), lastVertex(), verts);
    ListWalk<HalfEdge> walkH(firstHalfEdge(), lastHalfEdge(), hes);
    ListWalk<Face> walkF(firstFace(), lastFace(), faces);
    // A vertex's position and cusp flag, and what the new elements take from a face (its
    // sub-material and texture arrays, so that the old faces can go before the new elements are
    // made and reuse their memory), are taken while the walks have them at hand: a pass of their
    // own would fetch every element from memory a second time.
    NaScratchArray<P3> P(verts.size());
    NaScratchArray<unsigned char> cusp(verts.size());
    NaScratchArray<HalfEdge*> faceHe(faceCap);
    NaScratchArray<int64_t> oldSub(faceCap);
    OldTexArrays oldTex(faceCap);
    const auto readVertex = [pt = P.data(), cuspT = cusp.data()](const Vertex* v, size_t i) {
        const Na3DPoint& p = pos(v);
        const P3 q{p.x, p.y, p.z};
        const unsigned char c = sv(v)->cusp;
        pt[i] = q;
        cuspT[i] = c;
    };
    const auto readFace = [heT = faceHe.data(), subT = oldSub.data(), &oldTex](Face* f, size_t i) {
        SFace* const sfc = sf(f);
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
    const bool facesRead = walkF.met(faces);
    if (facesRead) {
        oldTex.setCount(faces.size());
    } else {
        walkF.forEachVisited(faces, [&oldTex](Face* f, size_t i) {
            NaSubdivTexArray a = oldTex.takeBack(i);
            if (!a.empty()) sf(f)->texData = std::move(a);
        });
    }
    const size_t nv = walkV.finish(firstVertex(), verts);
    const size_t nh = walkH.finish(firstHalfEdge(), hes);
    const size_t nf = walkF.finish(firstFace(), faces);

    if (!walkV.whole()) {
        inRanges(nv, threads, [&](size_t lo, size_t hi) {
            Vertex* const* const vt = verts.data();
            for (size_t i = lo; i < hi; ++i) {
                if (i + kAhead < nv) prefetchElement(vt[i + kAhead]);
                readVertex(vt[i], i);
            }
        });
    }

    if (!facesRead) {
        for (size_t i = 0; i < nf; ++i) {
            if (i + kAhead < nf) prefetchElement(faces[i + kAhead]);
            readFace(faces[i], i);
        }
        oldTex.setCount(nf);
    }
    NaScratchArray<uint32_t> faceStart(nf);
    {
        HalfEdge* const* const heT = faceHe.data();
        uint32_t* const startT = faceStart.data();
        for (size_t i = 0; i < nf; ++i) {
            if (i + kAhead < nf) prefetchSlot(heT[i + kAhead]);
            const HalfEdge* const h = heT[i];
            startT[i] = h ? number(h->addedData) : kNone;
        }
    }
    faceHe.release();

    NaScratchArray<uint32_t> org(nh), twin(nh), nextIn(nh);
    NaScratchArray<unsigned char> crease(nh);
    // Each vertex's own half-edge by number, found as the half-edge whose origin names it (the
    // origin's link lies a few bytes from its slot, which the pass reads anyway); none for a
    // vertex without one.
    NaScratchArray<uint32_t> outgoing;
    outgoing.assign(nv, kNone);
    // (Through local pointers: a byte stored may be any object for the compiler, which would read
    // the tables' own pointers again after every one.)
    inRanges(nh, threads, [&](size_t lo, size_t hi) {
        HalfEdge* const* const he = hes.data();
        uint32_t* const orgT = org.data();
        uint32_t* const twinT = twin.data();
        uint32_t* const nextT = nextIn.data();
        unsigned char* const creaseT = crease.data();
        uint32_t* const out = outgoing.data();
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
            const unsigned char cr = se(h)->crease;
            const uint32_t t = h->twin ? number(h->twin->addedData) : kNone;
            const uint32_t nx = h->nextInLoop ? number(h->nextInLoop->addedData) : kNone;
            orgT[i] = o;
            twinT[i] = t;
            nextT[i] = nx;
            creaseT[i] = cr;
        }
    });

    // Per face: its half-edges in loop order from its own half-edge, each with its face and
    // end. Every half-edge lies on exactly one loop, so the loops fill `loop` and set every
    // entry of `end` and `heFace`.
    NaScratchArray<uint32_t> end(nh), heFace(nh);
    NaScratchArray<uint32_t> loopStart(nf + 1);
    NaScratchArray<uint32_t> loop(nh);
    size_t nc = 0;
    for (size_t f = 0; f < nf; ++f) {
        const uint32_t s = static_cast<uint32_t>(nc);
        loopStart[f] = s;
        const uint32_t start = faceStart[f];
        uint32_t cur = start;
        for (; cur != kNone && nc < nh;) {
            loop[nc++] = cur;
            heFace[cur] = static_cast<uint32_t>(f);
            cur = nextIn[cur];
            if (cur == start) break;
        }
        const uint32_t n = static_cast<uint32_t>(nc) - s;
        for (uint32_t k = 0; k < n; ++k) end[loop[s + k]] = org[loop[s + (k + 1 == n ? 0 : k + 1)]];
    }
    loopStart[nf] = static_cast<uint32_t>(nc);
    nextIn.release();
    faceStart.release();
    const uint32_t onlyMoveFace = onlyMove ? number(onlyMove->addedData) : kNone;

    // ---- Face points and the centre texture coordinates ---------------------------------------
    NaScratchArray<P3> facePt(nf);
    NaScratchArray<VSums> vs;
    vs.assign(nv, VSums{});
    // Face centres and side middles in texture space, per element and channel.
    NaScratchArray<float> faceU, faceV, midU, midV;
    NaScratchArray<unsigned char> hasMid;
    // The points themselves on several threads; the sums of every vertex in face order after.
    inRanges(nf, threads, [&](size_t lo, size_t hi) {
        for (size_t f = lo; f < hi; ++f) {
            const uint32_t s = loopStart[f], n = loopStart[f + 1] - s;
            P3 sum;
            for (uint32_t k = 0; k < n; ++k) sum += P[org[loop[s + k]]];
            facePt[f] = sum * (1.0 / static_cast<double>(n));
        }
    });
    for (size_t f = 0; f < nf; ++f) {
        const uint32_t s = loopStart[f], n = loopStart[f + 1] - s;
        const P3 fp = facePt[f];
        for (uint32_t k = 0; k < n; ++k) {
            VSums& v = vs[org[loop[s + k]]];
            v.faceSum += fp;
            ++v.faces;
        }
        const NaSubdivTexArray& tex = oldTex[f];
        if (channels > 0 && !tex.empty() && naTexArrayHasData(tex)) {
            if (faceU.empty()) {
                faceU.assign(nf * ch, 0.0f);
                faceV.assign(nf * ch, 0.0f);
            }
            float* cu = &faceU[f * ch];
            float* cv = &faceV[f * ch];
            const float inv = static_cast<float>(1.0 / static_cast<double>(n));
            for (int c = 0; c < channels; ++c) {
                const auto& t = tex[static_cast<size_t>(c)];
                if (!t) continue;
                float su = 0.0f, svv = 0.0f;
                for (size_t k = 0; k < n; ++k) {
                    su += t->u[k];
                    svv += t->v[k];
                }
                cu[c] = su * inv;
                cv[c] = svv * inv;
            }
        }
    }

    // ---- Edge points, and the vertex sums that belong to edges --------------------------------
    // Edges are numbered in the order in which the half-edge list meets them first. Where every
    // twin link goes both ways (as on any mesh the editor makes), a half-edge meets its edge
    // first exactly when it has no twin or its twin does not come before it, so on several
    // threads each range of the list counts its edges and numbers them from the counts of the
    // ranges before it; otherwise (or on one thread) the list is walked in order.
    NaScratchArray<uint32_t> edgeOf(nh);
    NaScratchArray<P3> edgePt(nh);
    NaScratchArray<uint32_t> edgeFirst(nh);  // per edge, the first of its half-edges
    size_t ne = 0;
    bool numbered = false;
    if (const size_t parts = rangeCount(nh, threads); parts > 1) {
        NaScratchArray<size_t> rangeEdges;
        rangeEdges.assign(parts, 0);
        std::atomic<bool> oneWay{false};
        inNumberedRanges(nh, threads, [&](size_t r, size_t lo, size_t hi) {
            const uint32_t* const twinT = twin.data();
            size_t k = 0;
            bool bad = false;
            for (size_t i = lo; i < hi; ++i) {
                const uint32_t t = twinT[i];
                if (t == kNone || t >= i) ++k;
                if (t != kNone && (t >= nh || twinT[t] != i)) bad = true;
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
                const uint32_t* const twinT = twin.data();
                uint32_t* const edgeT = edgeOf.data();
                uint32_t* const firstT = edgeFirst.data();
                uint32_t e = static_cast<uint32_t>(rangeEdges[r]);
                for (size_t i = lo; i < hi; ++i) {
                    const uint32_t t = twinT[i];
                    if (t != kNone && t < i) continue;
                    edgeT[i] = e;
                    firstT[e] = static_cast<uint32_t>(i);
                    if (t != kNone) edgeT[t] = e;
                    ++e;
                }
            });
            numbered = true;
        }
    }
    if (!numbered) {
        for (size_t i = 0; i < nh; ++i) edgeOf[i] = kNone;
        for (size_t i = 0; i < nh; ++i) {
            if (edgeOf[i] != kNone) continue;
            const uint32_t e = static_cast<uint32_t>(ne++);
            edgeOf[i] = e;
            edgeFirst[e] = static_cast<uint32_t>(i);
            if (twin[i] != kNone) edgeOf[twin[i]] = e;
        }
    }
    // The points on several threads, then the sums of every vertex in edge order.
    inRanges(ne, threads, [&](size_t lo, size_t hi) {
        for (size_t e = lo; e < hi; ++e) {
            const uint32_t i = edgeFirst[e];
            const uint32_t o = org[i], en = end[i], t = twin[i];
            if (smooth && t != kNone && !crease[i])
                edgePt[e] = (P[o] + P[en] + facePt[heFace[i]] + facePt[heFace[t]]) * 0.25;
            else
                edgePt[e] = (P[o] + P[en]) * 0.5;
        }
    });
    for (size_t e = 0; e < ne; ++e) {
        const uint32_t i = edgeFirst[e];
        const uint32_t o = org[i], en = end[i], t = twin[i];
        VSums& vo = vs[o];
        VSums& ve = vs[en];
        ++vo.edges;
        ++ve.edges;
        const P3 mid = (P[o] + P[en]) * 0.5;
        if (smooth && t != kNone && !crease[i]) {
            vo.midSum += mid;
            ve.midSum += mid;
        } else if (smooth) {
            if (vo.sharpCount < 2) vo.sharp[vo.sharpCount] = en;
            ++vo.sharpCount;
            vo.midSum += mid;
            if (ve.sharpCount < 2) ve.sharp[ve.sharpCount] = o;
            ++ve.sharpCount;
            ve.midSum += mid;
        }
    }
    end.release();

    // ---- Midpoint texture coordinates, each half-edge from its own face -----------------------
    if (channels > 0) {
        for (size_t f = 0; f < nf; ++f) {
            const NaSubdivTexArray& tex = oldTex[f];
            if (tex.empty() || !naTexArrayHasData(tex)) continue;
            const uint32_t s = loopStart[f], n = loopStart[f + 1] - s;
            if (midU.empty()) {
                midU.assign(nh * ch, 0.0f);
                midV.assign(nh * ch, 0.0f);
                hasMid.assign(nh, 0);
            }
            for (uint32_t k = 0; k < n; ++k) {
                const uint32_t k1 = k + 1 == n ? 0 : k + 1;
                const uint32_t h = loop[s + k];
                hasMid[h] = 1;
                float* mu = &midU[h * ch];
                float* mv = &midV[h * ch];
                for (int c = 0; c < channels; ++c) {
                    const auto& t = tex[static_cast<size_t>(c)];
                    if (!t) continue;
                    mu[c] = (t->u[k] + t->u[k1]) * 0.5f;
                    mv[c] = (t->v[k] + t->v[k1]) * 0.5f;
                }
            }
        }
    }

    // ---- Vertex points ------------------------------------------------------------------------
    NaScratchArray<unsigned char> moves;
    if (onlyMove) {
        moves.assign(nv, 0);
        for (uint32_t k = loopStart[onlyMoveFace]; k < loopStart[onlyMoveFace + 1]; ++k)
            moves[org[loop[k]]] = 1;
    }
    NaScratchArray<P3> newPos(nv);
    // Each vertex from its own sums alone: on several threads.
    inRanges(nv, threads, [&](size_t lo, size_t hi) {
        for (size_t i = lo; i < hi; ++i) {
            const P3& p = P[i];
            newPos[i] = p;
            if (!smooth) continue;
            const VSums& r = vs[i];
            if ((onlyMove && !moves[i]) || cusp[i] || r.sharpCount > 2) continue;
            if (r.sharpCount == 2) {
                newPos[i] = (P[r.sharp[0]] + p * 4.0 + P[r.sharp[1]]) * (1.0 / 6.0);
                continue;
            }
            // A vertex without faces or edges has nothing to average: it stays.
            if (r.faces == 0 || r.edges == 0) continue;
            const P3 q = r.faceSum * (1.0 / r.faces);
            const P3 twoR = r.midSum * (2.0 / r.edges);
            newPos[i] = (q + twoR + p * static_cast<double>(std::max(r.faces - 3, 0))) *
                        (1.0 / static_cast<double>(std::max(r.faces, 3)));
        }
    });
    moves.release();
    vs.release();
    cusp.release();
    P.release();

    // ---- The old half-edges and faces go; the lists are rebuilt from scratch below ------------
    // Their blocks serve the new elements (the three kinds have blocks of one size), in list
    // order, half-edges first, without going back to the pool and being taken again, which would
    // write a link into every one and read it back. Nothing in them needs undoing: a half-edge
    // holds plain links and an old face's texture data has moved to oldTex. Every element is a
    // block of some mesh's pool (only the mesh can make one); one of another mesh's pool goes
    // back to it.
    constexpr auto blockOf = [](size_t bytes) { return NaTagPool::classOf(bytes, SHEdge::kFit); };
    static_assert(SHEdge::kFit == SVertex::kFit && SHEdge::kFit == SFace::kFit &&
                      blockOf(sizeof(SHEdge)) == blockOf(sizeof(SVertex)) &&
                      blockOf(sizeof(SHEdge)) == blockOf(sizeof(SFace)),
                  "one block size for every kind of element");
    helper.join();
    forgetElements();

    // ---- New elements ------------------------------------------------------------------------
    // The lists come out in the documented order: vertices (old, edge, face), half-edges (the
    // halves of every old half-edge, then the inner ones of every corner), quads. Every new
    // element's block is taken first, in that order, so that each element is then written once
    // with all its links, those to elements later in the lists included: a pass that came back to
    // set them would meet each element again after it had left the cache. The blocks lie in list
    // order, which the next step's walks then read in memory order.
    const size_t nvNew = ne + nf;
    const size_t nhNew = 2 * nh + 2 * nc;
    NaScratchArray<SVertex*> vAt(nvNew);
    NaScratchArray<SHEdge*> hAt(nhNew);
    NaScratchArray<SFace*> qAt(nc);
    // The old blocks go to the new vertices first and then to the half-edges, straight into their
    // tables (none is left over: nh + nf <= nvNew + nhNew).
    size_t nOld = 0;
    const auto takeOld = [&](void* block) {
        if (nOld < nvNew)
            vAt[nOld] = static_cast<SVertex*>(block);
        else
            hAt[nOld - nvNew] = static_cast<SHEdge*>(block);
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
            lastOwned = NaTagPool::ownerOf(block) == &m_pool;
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
        if (i + 4 * kAhead < nh) pageAhead(hes[i + 4 * kAhead]);
        if (ours(hes[i]))
            takeOld(hes[i]);
        else
            delete hes[i];
    }
    for (size_t f = 0; f < nf; ++f) {
        if (f + 4 * kAhead < nf) pageAhead(faces[f + 4 * kAhead]);
        if (ours(faces[f]))
            takeOld(faces[f]);
        else
            delete faces[f];
    }
    hes.release();
    faces.release();
    // The rest from the pool; the pages begun for them are marked as their elements are made.
    const auto takeFresh = [&](auto* at, size_t from, size_t n) {
        using E = std::remove_pointer_t<std::remove_reference_t<decltype(*at)>>;
        if (from < n)
            m_pool.allocateManyUnmarked(
                sizeof(E), n - from,
                [at, from](size_t i, void* b) { at[from + i] = static_cast<E*>(b); }, E::kFit);
    };
    takeFresh(vAt.data(), std::min(nOld, nvNew), nvNew);
    takeFresh(hAt.data(), nOld > nvNew ? nOld - nvNew : 0, nhNew);
    takeFresh(qAt.data(), 0, nc);
    // The halves of old half-edge i are hAt[2i] (A, from the old origin) and hAt[2i + 1] (B, from
    // the edge vertex); corner c's inner pair is C(c) = hAt[2nh + 2c] (edge vertex to face vertex)
    // and D(c) = hAt[2nh + 2c + 1] back; edge vertex e is vAt[e], face vertex f is vAt[ne + f].
    SHEdge** const innerAt = hAt.data() + 2 * nh;

    // Each new element is written whole, list links included, by whichever thread has its range;
    // every list is then handed over as one run. The old vertices keep their objects and go
    // first, as a run of their own; they are written after the halves, which note each one's new
    // half-edge on the way. The edge vertices are written with the halves, each beside the B half
    // of its edge's first half-edge (its own half-edge), and the face vertices and quads with
    // their faces' corners: each pass writes what it has the blocks of at hand, rather than a
    // pass of its own looking them up again anywhere in the half-edges' table.
    // (Each pass reads its tables through local pointers: the compiler cannot tell the tables'
    // own pointers apart from the links stored into the elements, and would read them again after
    // every store.)

    // Each old vertex's new half-edge, A of its own old one: taken here, where A is written in
    // list order, rather than looked up for each vertex anywhere in the half-edges' table. (Set
    // for every vertex with a half-edge of its own; read for no other.)
    NaScratchArray<HalfEdge*> vertexHe(nv);
    // The halves: A(h) runs B(p) -> A(h) -> C(c) in the quad of corner c (h = loop[c], p the
    // half-edge before it), B(h) runs D(c) -> B(h) -> A(q) in the quad of the next corner; twins
    // cross over. A half-edge on no loop keeps only its origin and twin.
    NaScratchArray<uint32_t> cornerOf;
    cornerOf.assign(nh, kNone);
    for (size_t c = 0; c < nc; ++c) cornerOf[loop[c]] = static_cast<uint32_t>(c);
    inRanges(nh, threads, [&](size_t lo, size_t hi) {
        SHEdge* const* const H = hAt.data();
        SHEdge* const* const inner = innerAt;
        SVertex* const* const V = vAt.data();
        SFace* const* const Q = qAt.data();
        Vertex* const* const oldV = verts.data();
        const uint32_t* const orgT = org.data();
        const uint32_t* const edgeT = edgeOf.data();
        const uint32_t* const twinT = twin.data();
        const uint32_t* const cornerT = cornerOf.data();
        const uint32_t* const faceT = heFace.data();
        const uint32_t* const start = loopStart.data();
        const uint32_t* const loopT = loop.data();
        const unsigned char* const creaseT = crease.data();
        const uint32_t* const out = outgoing.data();
        HalfEdge** const vHe = vertexHe.data();
        const P3* const edgePtT = edgePt.data();
        const uint32_t* const firstT = edgeFirst.data();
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
            const uint32_t t = twinT[i];
            if (t != kNone) {
                aTwin = H[2 * static_cast<size_t>(t) + 1];
                bTwin = H[2 * static_cast<size_t>(t)];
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
            makeHalfEdge(m_pool, a, aPrev, aNext, aTwin, aOrigin, aFace, before, b, cr);
            makeHalfEdge(m_pool, b, bPrev, bNext, bTwin, bOrigin, bFace, a, after, cr);
            const uint32_t o = orgT[i];
            if (o < nv && out[o] == i) vHe[o] = a;
            if (nextEdge < ne && firstT[nextEdge] == i) {
                const size_t e = nextEdge++;
                if (e + kWriteAhead < nvNew) prefetchForWrite(V[e + kWriteAhead]);
                const P3 p = edgePtT[e];
                makeVertex(m_pool, V[e], p.x, p.y, p.z, b, e > 0 ? V[e - 1] : nullptr,
                           e + 1 < nvNew ? V[e + 1] : nullptr);
            }
        }
    });
    // The old vertices (see above), then the new ones after them.
    inRanges(nv, threads, [&](size_t lo, size_t hi) {
        Vertex* const* const vt = verts.data();
        HalfEdge* const* const vHe = vertexHe.data();
        const P3* const pt = newPos.data();
        const uint32_t* const out = outgoing.data();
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
            Na3DPoint& q = pos(v);
            q.x = p.x;
            q.y = p.y;
            q.z = p.z;
            v->addedData = nullptr;
            v->halfEdge = h;
            v->prev = before;
            v->next = after;
        }
    });
    if (nv > 0) appendVertexRun(verts[0], verts[nv - 1], static_cast<int>(nv));
    newPos.release();
    outgoing.release();
    vertexHe.release();
    edgePt.release();
    edgeFirst.release();
    cornerOf.release();
    verts.release();
    org.release();
    crease.release();
    twin.release();
    heFace.release();

    // Per corner c (loop position s + k of old face f, half-edge h = loop[c]): C(c) from the
    // edge vertex of h to the face vertex and D(c) back, in the quads of corners c and c + 1, and
    // the quad of corner c with its own half-edge A(h). (In one pass: A(h) lies anywhere in the
    // half-edges' table, and the quad takes it while the pair has it at hand.) The face vertex,
    // whose half-edge is D of the face's first corner, comes first.
    inRanges(nf, threads, [&](size_t lo, size_t hi) {
        SHEdge* const* const H = hAt.data();
        SHEdge* const* const inner = innerAt;
        SVertex* const* const V = vAt.data();
        SFace* const* const Q = qAt.data();
        const uint32_t* const edgeT = edgeOf.data();
        const uint32_t* const start = loopStart.data();
        const uint32_t* const loopT = loop.data();
        const P3* const facePtT = facePt.data();
        for (size_t f = lo; f < hi; ++f) {
            const uint32_t s = start[f], n = start[f + 1] - s;
            const size_t jv = ne + f;
            if (jv + kWriteAhead < nvNew) prefetchForWrite(V[jv + kWriteAhead]);
            const P3 fp = facePtT[f];
            SVertex* const fv =
                makeVertex(m_pool, V[jv], fp.x, fp.y, fp.z,
                           n > 0 ? inner[2 * static_cast<size_t>(s) + 1] : nullptr,
                           jv > 0 ? V[jv - 1] : nullptr, jv + 1 < nvNew ? V[jv + 1] : nullptr);
            NaSubdivTexArray& oldArr = oldTex[f];
            const bool hasTex = channels > 0 && !oldArr.empty();
            // A face without coordinates hands its (empty) array on to its first quad. A face
            // with coordinates does too, once its other quads have read them: the first quad's
            // corner value is the face's own first one, and the other three replace the rest in
            // place, so neither the array nor its channels' records are made again.
            const bool withData = hasTex && naTexArrayHasData(oldArr);
            const bool reuseArray = hasTex && oldArr.size() == ch && !withData;
            const bool refillArray = withData && oldArr.size() == ch && n > 0 && !hasMid.empty();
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
                makeHalfEdge(m_pool, ci, cPrev, cNext, di, cOrigin, cFace, before, di, 0);
                makeHalfEdge(m_pool, di, dPrev, dNext, ci, fv, dFace, ci, after, 0);

                SFace* const q = makeQuad(m_pool, Q[c], cPrev, c > 0 ? Q[c - 1] : nullptr,
                                          c + 1 < nc ? Q[c + 1] : nullptr, oldSub[f]);
                if (channels > 0) {
                    if ((reuseArray || refillArray) && k == 0) {
                        if (reuseArray) q->texData = std::move(oldArr);
                        continue;
                    }
                    q->texData.resize(ch);
                    if (hasTex && !hasMid.empty() && hasMid[h] && hasMid[p]) {
                        const size_t fi = f * ch, hi2 = h * ch, pi = p * ch;
                        for (int c = 0; c < channels; ++c) {
                            const auto& t = oldArr[static_cast<size_t>(c)];
                            if (!t) continue;
                            const size_t cc = static_cast<size_t>(c);
                            q->texData[cc] = std::make_unique<Na3DSubdivSurface_TexData>(
                                t->texture,
                                std::vector<float>{t->u[k], midU[hi2 + cc], faceU[fi + cc],
                                                   midU[pi + cc]},
                                std::vector<float>{t->v[k], midV[hi2 + cc], faceV[fi + cc],
                                                   midV[pi + cc]});
                        }
                    }
                }
            }
            if (refillArray) {
                // Every side of a face with coordinates has its middle (set for each of its
                // sides).
                const uint32_t h = loop[s], p = loop[s + n - 1];
                const size_t fi = f * ch, hi2 = h * ch, pi = p * ch;
                for (size_t cc = 0; cc < ch; ++cc) {
                    const auto& t = oldArr[cc];
                    if (!t) continue;
                    t->u.assign({t->u[0], midU[hi2 + cc], faceU[fi + cc], midU[pi + cc]});
                    t->v.assign({t->v[0], midV[hi2 + cc], faceV[fi + cc], midV[pi + cc]});
                }
                qAt[s]->texData = std::move(oldArr);
            }
        }
    });
    facePt.release();
    edgeOf.release();
    if (nvNew > 0) appendVertexRun(vAt[0], vAt[nvNew - 1], static_cast<int>(nvNew));
    vAt.release();
    if (nhNew > 0) appendHalfEdgeRun(hAt[0], hAt[nhNew - 1], static_cast<int>(nhNew));
    if (nc > 0) appendFaceRun(qAt[0], qAt[nc - 1], static_cast<int>(nc));
}

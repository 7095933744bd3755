#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_set>
#include <vector>

#include "foundation/NaBoxValues.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "platform/NaPrivateHeap.h"
#include "platform/NaReadWriteGuard.h"

// Octree of small values (identifiers or pointers), each stored with an axis-aligned box of six
// floats in the order max x, max y, max z, min x, min y, min z.
//
// Entries are referenced from the list of every node whose box they meet, so one entry may be
// listed by several nodes. A node is split only when more than three listed entries do not cover
// it and are small enough for its children (below), and only as deep as log base 4 of the number
// of stored entries allows. The root grows by doubling when an entry falls outside it. A policy
// may set these rules otherwise (see Na3DOctreeDefaultPolicy).
//
// An entry is small enough for a node's children when on some axis it is no longer than the
// node's own side. Entries longer than that on every axis do not ask for a split: where many
// boxes of about one size fill a volume, the leaves stop between half and the whole of the boxes'
// size instead of shrinking with the number stored, so that each box is listed by at most three
// leaves along an axis (four when it ends exactly on their bounds). Thin or flat entries (points,
// segments, triangles in a plane) are short on some axis and split nodes as deep as they ask.
//
// Placement tolerance. An entry is placed into a node it ends just short of, within a tolerance:
// NaEpsilon for a root of 1 to 1024 units made by the constructor, and the same share of the root
// for a smaller or larger one (scaled by the power of two that brings the root into that range),
// so that a small part's octree is shaped as the same part's at unit size. The same tolerance
// widens an axis of no extent, refuses inverted boxes and compares boxes in eraseByBox and the
// segment query. It only lists entries in more nodes: what a query finds is decided by the
// boxes themselves.
//
// Invariants:
//   - every stored entry is listed by at least one node, and only by nodes whose box it meets;
//   - a node that has children lists only entries that cover it; entries that do not cover a
//     node are listed only in leaves;
//   - the root box only grows (clear keeps it).
//
// Threads: any number of readers (the find and get operations) or one writer (insert, erase,
// eraseByBox, clear), through the object's NaReadWriteGuard. A thread registered as reader must
// not call a writer operation of the same tree. elementCount and nodeCount take no lock.
//
// Nodes, entries and list items come from the policy's private heap; the children arrays and the
// tree object itself from the ordinary allocator.

template <class T>
struct Na3DOctree_Entry {
    float box[6];  // as passed to insert, not normalised
    T element;
};

template <class T>
struct Na3DOctree_ListItem {
    Na3DOctree_ListItem* next;
    Na3DOctree_Entry<T>* entry;
};

template <class T>
struct Na3DOctree_Node {
    float box[6];
    Na3DOctree_Node** children = nullptr;  // null, or eight slots (each may be null)
    Na3DOctree_ListItem<T>* head = nullptr;
    Na3DOctree_ListItem<T>* tail = nullptr;
    int partialCount = 0;  // listed entries whose box does not cover this node
    int splitCount = 0;    // of those, the ones small enough for the children: they ask for a split
    // Made by growth: the octant of the child that is the former root, whose box may differ by
    // rounding from the half of this box that it stands for (every other child's box is exactly
    // its half); -1 otherwise.
    signed char formerRoot = -1;
};

// The policy of the general octree: its heap, and splitting at depth d once more than 4^d
// entries are stored. A policy may also bring its own test of whether a listed entry asks for a
// split (static bool asksForSplit(const float* entryBox, const float* nodeBox)) and its own
// number of asking entries above which a node splits (static constexpr int kSplitAbove); without
// them the octree's own (below) and 3 hold.
struct Na3DOctreeDefaultPolicy {
    template <class T>
    using InsertArg = const T&;
    static NaPrivateHeap& heap() { return NaPrivateHeap::octreeHeap(); }
    // n: stored entries before the new one.
    static bool maySplit(uint32_t n, int depth) {
        if (n == 0) return depth < 1;
        return depth < 16 && uint64_t(n) > (uint64_t(1) << (2 * depth));
    }
};

template <class T, class Policy>
class Na3DOctreeBase {
public:
    using Node = Na3DOctree_Node<T>;
    using Entry = Na3DOctree_Entry<T>;
    using Item = Na3DOctree_ListItem<T>;
    using InsertArg = typename Policy::template InsertArg<T>;

    // The root box is the given one normalised per axis (the larger value becomes max). An axis
    // of zero extent is widened by the placement tolerance on both sides, since doubling could
    // never grow it.
    Na3DOctreeBase(float maxX, float maxY, float maxZ, float minX, float minY, float minZ);
    virtual ~Na3DOctreeBase();
    Na3DOctreeBase(const Na3DOctreeBase&) = delete;
    Na3DOctreeBase& operator=(const Na3DOctreeBase&) = delete;

    // Stores the element with its box; false (nothing changes) when the box is inverted by the
    // placement tolerance or more on an axis, holds a non-finite value, or lies where the root
    // cannot grow to in single precision.
    virtual bool insert(float maxX, float maxY, float maxZ, float minX, float minY, float minZ,
                        InsertArg element);
    // Removes every entry whose element equals `element` (the box is not consulted).
    virtual bool erase(const T& element, float maxX, float maxY, float maxZ, float minX, float minY,
                       float minZ);
    // Removes every entry whose six box values each differ from the given ones by less than the
    // placement tolerance.
    virtual bool eraseByBox(float maxX, float maxY, float maxZ, float minX, float minY, float minZ);
    // Removes everything; the root keeps its (grown) box.
    virtual void clear();
    // Appends the elements whose box lies inside the query box (mode 0), contains it (mode 1) or
    // meets it (mode 2); any other mode appends nothing. Each entry once; order unspecified.
    virtual bool findInBox(std::vector<T>& out, float maxX, float maxY, float maxZ, float minX,
                           float minY, float minZ, int mode);
    // Elements whose box contains the whole segment P-Q (mode 0, ordered by |P - centre|^2 minus
    // the half-diagonal's length) or meets it (mode 2, ordered by the entry parameter along the
    // segment). Appends only on success; false for other modes, a segment missing the root, or
    // no hit.
    virtual bool findNearSegment(std::vector<T>& out, float px, float py, float pz, float qx,
                                 float qy, float qz, int mode);
    virtual uint32_t elementCount() const { return m_elementCount.load(std::memory_order_acquire); }
    virtual uint32_t nodeCount() const { return m_nodeCount.load(std::memory_order_acquire); }
    // Clears `out`, then appends every stored element (unspecified order).
    virtual void getAllElements(std::vector<T>& out);
    // The root box, widened to double.
    virtual void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                double& minY, double& minZ);

    // Elements whose box meets the query box, as a new[] array the caller deletes (null and
    // count 0 when there is none).
    T* findInBoxArray(int& count, float maxX, float maxY, float maxZ, float minX, float minY,
                      float minZ);
    // Elements whose box contains the point (bounds included), as findInBoxArray.
    T* findAtPoint(int& count, float x, float y, float z);

    // Read access to the structure for walks of derived indexes; the caller is registered as
    // reader (or is the only thread).
    const Node* rootNode() const { return m_root; }

    // The placement tolerance of an octree made over the given root box (six floats, either
    // order per axis): NaEpsilon for a root of 1 to 1024 units, in proportion outside (see the
    // class comment).
    static double placementTolerance(const float* rootBox) {
        double extent = 0, magnitude = 0;
        for (int a = 0; a < 3; ++a) {
            extent = std::max(extent, std::fabs(double(rootBox[a]) - double(rootBox[a + 3])));
            magnitude = std::max(
                {magnitude, std::fabs(double(rootBox[a])), std::fabs(double(rootBox[a + 3]))});
        }
        // A root spanning less than a billionth of its coordinates holds one point, rounded.
        return naLengthTolerance(NaEpsilon, naResolvedExtent(extent, magnitude));
    }
    double placementTolerance() const { return m_tolerance; }
    NaReadWriteGuard& guard() { return m_guard; }

protected:
    static bool covers(const float* e, const float* n) {
        return e[0] >= n[0] && e[1] >= n[1] && e[2] >= n[2] && e[3] <= n[3] && e[4] <= n[4] &&
               e[5] <= n[5];
    }
    // Whether placing the entry into the node goes on (the node's minimum side has the
    // tolerance; without one given, NaEpsilon).
    static bool reaches(const float* e, const float* n, double tolerance = NaEpsilon) {
        for (int a = 0; a < 3; ++a)
            if (n[a] < e[a + 3] || double(e[a]) < double(n[a + 3]) - tolerance) return false;
        return true;
    }
    // Whether a listed entry that does not cover the node asks for the node to be split: it is no
    // longer than the node's side on some axis (an entry inverted within the tolerance counts as
    // short there), unless the policy has a test of its own (Policy::asksForSplit).
    static bool asksForSplit(const float* e, const float* n) {
        if constexpr (requires(const float* x) { Policy::asksForSplit(x, x); }) {
            return Policy::asksForSplit(e, n);
        } else {
            for (int a = 0; a < 3; ++a)
                if (e[a] - e[a + 3] <= n[a] - n[a + 3]) return true;
            return false;
        }
    }
    static constexpr int splitAbove() {
        if constexpr (requires { Policy::kSplitAbove; })
            return Policy::kSplitAbove;
        else
            return 3;
    }
    static void octantBox(const float* parent, int i, float* out) {
        for (int a = 0; a < 3; ++a) {
            const float mid = (parent[a] + parent[a + 3]) * 0.5f;
            if (i & (1 << a)) {
                out[a] = parent[a];
                out[a + 3] = mid;
            } else {
                out[a] = mid;
                out[a + 3] = parent[a + 3];
            }
        }
    }

private:
    // The entries a query has found, each once: a short list searched in place (queries mostly
    // find a few elements), a hash set once it grows.
    class FoundSet {
    public:
        bool insert(const Entry* e) {
            if (m_count < kFew) {
                for (int i = 0; i < m_count; ++i)
                    if (m_few[i] == e) return false;
                m_few[m_count++] = e;
                return true;
            }
            if (m_many.empty()) m_many.insert(m_few, m_few + kFew);
            return m_many.insert(e).second;
        }

    private:
        static constexpr int kFew = 32;
        const Entry* m_few[kFew];
        int m_count = 0;
        std::unordered_set<const Entry*> m_many;
    };

    // The nodes a query has yet to visit: a stack on the stack while it stays shallow.
    class NodeStack {
    public:
        explicit NodeStack(const Node* root) { push(root); }
        void push(const Node* n) {
            if (m_count < kInline)
                m_inline[m_count] = n;
            else
                m_more.push_back(n);
            ++m_count;
        }
        const Node* pop() {
            --m_count;
            if (m_count < kInline) return m_inline[m_count];
            const Node* n = m_more.back();
            m_more.pop_back();
            return n;
        }
        bool empty() const { return m_count == 0; }

    private:
        static constexpr int kInline = 128;
        const Node* m_inline[kInline];
        int m_count = 0;
        std::vector<const Node*> m_more;
    };

    NaPrivateHeap& heap() { return Policy::heap(); }
    Node* newNode(const float* box);
    void freeNode(Node* n);  // its list items and children array, not the children
    void append(Node* n, Entry* e);
    bool grow(const float* box);
    // Places the entry into the node, which it reaches, or below.
    void place(Node* n, Entry* e, int depth);
    void split(Node* n, Entry* e, int depth);
    void placeInChildren(Node* n, Entry* e, int depth);
    template <class Pred>
    bool eraseIn(Node* n, Pred& match, std::unordered_set<Entry*>& removed);
    template <class Pred>
    bool eraseWhere(Pred match);
    void freeAll();

    NaReadWriteGuard m_guard;
    double m_tolerance = NaEpsilon;  // placement tolerance, fixed by the constructor's box
    std::unordered_set<Node*> m_nodes;
    std::unordered_set<Entry*> m_entries;
    std::atomic<uint32_t> m_nodeCount{0};
    std::atomic<uint32_t> m_elementCount{0};
    Node* m_root = nullptr;
};

// The general octree of the system: its nodes come from the octree heap.
template <class T>
class Na3DOctree : public Na3DOctreeBase<T, Na3DOctreeDefaultPolicy> {
public:
    using Na3DOctreeBase<T, Na3DOctreeDefaultPolicy>::Na3DOctreeBase;
};

// ---- implementation -------------------------------------------------------------------------

template <class T, class Policy>
Na3DOctreeBase<T, Policy>::Na3DOctreeBase(float maxX, float maxY, float maxZ, float minX,
                                          float minY, float minZ) {
    float box[6] = {maxX, maxY, maxZ, minX, minY, minZ};
    m_tolerance = placementTolerance(box);
    for (int a = 0; a < 3; ++a) {
        if (box[a] < box[a + 3]) std::swap(box[a], box[a + 3]);
        if (box[a] == box[a + 3]) {
            // Widened by the tolerance, rounded outwards, and at least by a step of the floats
            // there, which the tolerance may be below.
            const double at = box[a];
            box[a] = std::max(naFloatAtLeast(at + m_tolerance), std::nextafter(box[a], HUGE_VALF));
            box[a + 3] =
                std::min(naFloatAtMost(at - m_tolerance), std::nextafter(box[a + 3], -HUGE_VALF));
        }
    }
    m_root = newNode(box);
    m_nodes.insert(m_root);
    m_nodeCount = 1;
}

template <class T, class Policy>
Na3DOctreeBase<T, Policy>::~Na3DOctreeBase() {
    freeAll();
}

template <class T, class Policy>
void Na3DOctreeBase<T, Policy>::freeAll() {
    for (Node* n : m_nodes) freeNode(n);
    for (Entry* e : m_entries) heap().destroy(e);
    m_nodes.clear();
    m_entries.clear();
    m_root = nullptr;
    m_nodeCount = 0;
    m_elementCount = 0;
}

template <class T, class Policy>
typename Na3DOctreeBase<T, Policy>::Node* Na3DOctreeBase<T, Policy>::newNode(const float* box) {
    Node* n = heap().template create<Node>();
    for (int i = 0; i < 6; ++i) n->box[i] = box[i];
    return n;
}

template <class T, class Policy>
void Na3DOctreeBase<T, Policy>::freeNode(Node* n) {
    for (Item* it = n->head; it;) {
        Item* next = it->next;
        heap().destroy(it);
        it = next;
    }
    delete[] n->children;
    heap().destroy(n);
}

template <class T, class Policy>
void Na3DOctreeBase<T, Policy>::append(Node* n, Entry* e) {
    Item* it = heap().template create<Item>(Item{nullptr, e});
    if (n->tail)
        n->tail->next = it;
    else
        n->head = it;
    n->tail = it;
}

template <class T, class Policy>
bool Na3DOctreeBase<T, Policy>::insert(float maxX, float maxY, float maxZ, float minX, float minY,
                                       float minZ, InsertArg element) {
    const float box[6] = {maxX, maxY, maxZ, minX, minY, minZ};
    for (int a = 0; a < 3; ++a) {
        if (double(box[a]) < double(box[a + 3]) - m_tolerance) return false;
        if (!std::isfinite(box[a]) || !std::isfinite(box[a + 3])) return false;
    }
    NaWriteLock lock(m_guard);
    if (!grow(box)) return false;
    Entry* e = heap().template create<Entry>(Entry{{maxX, maxY, maxZ, minX, minY, minZ}, element});
    const bool placed = reaches(e->box, m_root->box, m_tolerance);
    if (placed) place(m_root, e, 0);
    m_nodeCount = uint32_t(m_nodes.size());
    if (!placed) {
        heap().destroy(e);
        return false;
    }
    m_entries.insert(e);
    m_elementCount = uint32_t(m_entries.size());
    return true;
}

// Doubles the root toward the box until the box lies inside it. A root that would leave the
// finite floats, or a box still outside after many doublings, refuses the insertion.
template <class T, class Policy>
bool Na3DOctreeBase<T, Policy>::grow(const float* box) {
    for (int step = 0;; ++step) {
        const float* r = m_root->box;
        int dir[3];
        bool any = false;
        for (int a = 0; a < 3; ++a) {
            dir[a] = box[a] > r[a] ? 1 : (box[a + 3] < r[a + 3] ? -1 : 0);
            any = any || dir[a] != 0;
        }
        if (!any) return true;
        if (step >= 256) return false;
        float nb[6];
        for (int a = 0; a < 3; ++a) {
            const float ext = r[a] - r[a + 3];
            if (dir[a] == 1) {
                nb[a] = ext * 2.0f + r[a + 3];
                nb[a + 3] = r[a + 3];
            } else {
                nb[a + 3] = r[a] - ext * 2.0f;
                nb[a] = r[a];
            }
            if (!std::isfinite(nb[a]) || !std::isfinite(nb[a + 3])) return false;
        }
        int oldOctant = 0;
        for (int a = 0; a < 3; ++a)
            if (dir[a] != 1) oldOctant |= 1 << a;
        Node* root = newNode(nb);
        root->formerRoot = static_cast<signed char>(oldOctant);
        root->children = new Node*[8]();
        for (int i = 0; i < 8; ++i) {
            if (i == oldOctant) {
                root->children[i] = m_root;
                continue;
            }
            float cb[6];
            octantBox(nb, i, cb);
            root->children[i] = newNode(cb);
            m_nodes.insert(root->children[i]);
        }
        m_nodes.insert(root);
        m_root = root;
        m_nodeCount = uint32_t(m_nodes.size());
    }
}

// Places the entry, which reaches `n`, into those children of `n` that it reaches, in octant
// order, making a missing child only when the entry reaches its octant (no child is made to be
// thrown away again). Per axis the entry reaches the lower half of `n` when it starts at or below
// the middle and the upper half when it ends at or above it (within the tolerance of the minimum
// side), which is the test reaches() makes of each octant's box; only those octants are looked
// at, but for a former root kept by growth, which is tested against its own box.
template <class T, class Policy>
void Na3DOctreeBase<T, Policy>::placeInChildren(Node* n, Entry* e, int depth) {
    const float* nb = n->box;
    const float* eb = e->box;
    int from[3], to[3];
    for (int a = 0; a < 3; ++a) {
        const float mid = (nb[a] + nb[a + 3]) * 0.5f;
        from[a] = mid >= eb[a + 3] ? 0 : 1;
        to[a] = double(eb[a]) < double(mid) - m_tolerance ? 0 : 1;
    }
    auto enter = [&](int i) {
        Node* c = n->children[i];
        if (!c) {
            float cb[6];
            octantBox(nb, i, cb);
            c = newNode(cb);
            n->children[i] = c;
            m_nodes.insert(c);
        }
        place(c, e, depth + 1);
    };
    if (n->formerRoot >= 0) {
        for (int i = 0; i < 8; ++i) {
            const bool inOctant = from[0] <= (i & 1) && (i & 1) <= to[0] &&
                                  from[1] <= ((i >> 1) & 1) && ((i >> 1) & 1) <= to[1] &&
                                  from[2] <= (i >> 2) && (i >> 2) <= to[2];
            const Node* c = n->children[i];
            if (i == n->formerRoot && c ? reaches(eb, c->box, m_tolerance) : inOctant) enter(i);
        }
        return;
    }
    for (int z = from[2]; z <= to[2]; ++z)
        for (int y = from[1]; y <= to[1]; ++y)
            for (int x = from[0]; x <= to[0]; ++x) enter(x | (y << 1) | (z << 2));
}

template <class T, class Policy>
void Na3DOctreeBase<T, Policy>::place(Node* n, Entry* e, int depth) {
    const float* eb = e->box;
    // Down through the nodes with children of which the entry reaches one only, as placing it
    // into that child would (no recursion for the long way down to where it straddles).
    for (;;) {
        const float* nb = n->box;
        if (n->splitCount > splitAbove() && Policy::maySplit(uint32_t(m_entries.size()), depth)) {
            split(n, e, depth);
            return;
        }
        if (covers(eb, nb)) {
            append(n, e);
            return;
        }
        if (!n->children) {
            append(n, e);
            ++n->partialCount;
            if (asksForSplit(eb, nb)) ++n->splitCount;
            return;
        }
        int octant = 0;
        bool one = true;
        for (int a = 0; one && a < 3; ++a) {
            const float mid = (nb[a] + nb[a + 3]) * 0.5f;
            const bool lower = mid >= eb[a + 3];
            const bool upper = !(double(eb[a]) < double(mid) - m_tolerance);
            one = lower != upper;
            if (upper) octant |= 1 << a;
        }
        Node* c = one ? n->children[octant] : nullptr;
        if (c && n->formerRoot >= 0) {
            // The former root answers by its own box.
            const Node* former = n->children[n->formerRoot];
            if (former && (octant == n->formerRoot) != reaches(eb, former->box, m_tolerance))
                c = nullptr;
        }
        if (!c) break;
        n = c;
        ++depth;
    }
    placeInChildren(n, e, depth);
}

// Splits the node on the arrival of the entry: the entry joins the list, then every entry that
// does not cover the node moves down into the children that it meets.
template <class T, class Policy>
void Na3DOctreeBase<T, Policy>::split(Node* n, Entry* e, int depth) {
    const float* nb = n->box;
    append(n, e);
    if (!n->children) n->children = new Node*[8]();
    Item* list = n->head;
    n->head = n->tail = nullptr;
    n->partialCount = 0;
    n->splitCount = 0;
    while (list) {
        Item* next = list->next;
        if (covers(list->entry->box, nb)) {
            list->next = nullptr;
            if (n->tail)
                n->tail->next = list;
            else
                n->head = list;
            n->tail = list;
        } else {
            placeInChildren(n, list->entry, depth);
            heap().destroy(list);
        }
        list = next;
    }
    if (std::none_of(n->children, n->children + 8, [](const Node* c) { return c; })) {
        delete[] n->children;
        n->children = nullptr;
    }
}

template <class T, class Policy>
template <class Pred>
bool Na3DOctreeBase<T, Policy>::eraseIn(Node* n, Pred& match, std::unordered_set<Entry*>& removed) {
    bool any = false;
    Item* prev = nullptr;
    for (Item* it = n->head; it;) {
        Item* next = it->next;
        if (match(*it->entry)) {
            if (!covers(it->entry->box, n->box)) {
                --n->partialCount;
                if (asksForSplit(it->entry->box, n->box)) --n->splitCount;
            }
            removed.insert(it->entry);
            if (prev)
                prev->next = next;
            else
                n->head = next;
            if (n->tail == it) n->tail = prev;
            heap().destroy(it);
            any = true;
        } else {
            prev = it;
        }
        it = next;
    }
    if (!n->children) return any;
    bool allEmpty = true;
    for (int i = 0; i < 8; ++i) {
        Node* c = n->children[i];
        if (!c) continue;
        any = eraseIn(c, match, removed) || any;
        if (!c->children && !c->head) {
            m_nodes.erase(c);
            freeNode(c);
            n->children[i] = nullptr;
        } else {
            allEmpty = false;
        }
    }
    if (any && allEmpty) {
        delete[] n->children;
        n->children = nullptr;
    }
    return any;
}

template <class T, class Policy>
template <class Pred>
bool Na3DOctreeBase<T, Policy>::eraseWhere(Pred match) {
    NaWriteLock lock(m_guard);
    std::unordered_set<Entry*> removed;
    eraseIn(m_root, match, removed);
    for (Entry* e : removed) {
        m_entries.erase(e);
        heap().destroy(e);
    }
    m_elementCount = uint32_t(m_entries.size());
    m_nodeCount = uint32_t(m_nodes.size());
    return !removed.empty();
}

template <class T, class Policy>
bool Na3DOctreeBase<T, Policy>::erase(const T& element, float, float, float, float, float, float) {
    return eraseWhere([&](const Entry& e) { return e.element == element; });
}

template <class T, class Policy>
bool Na3DOctreeBase<T, Policy>::eraseByBox(float maxX, float maxY, float maxZ, float minX,
                                           float minY, float minZ) {
    const float box[6] = {maxX, maxY, maxZ, minX, minY, minZ};
    return eraseWhere([&](const Entry& e) {
        for (int i = 0; i < 6; ++i)
            if (!(std::fabs(double(e.box[i]) - double(box[i])) < m_tolerance)) return false;
        return true;
    });
}

template <class T, class Policy>
void Na3DOctreeBase<T, Policy>::clear() {
    NaWriteLock lock(m_guard);
    float box[6];
    for (int i = 0; i < 6; ++i) box[i] = m_root->box[i];
    freeAll();
    m_root = newNode(box);
    m_nodes.insert(m_root);
    m_nodeCount = 1;
}

template <class T, class Policy>
bool Na3DOctreeBase<T, Policy>::findInBox(std::vector<T>& out, float maxX, float maxY, float maxZ,
                                          float minX, float minY, float minZ, int mode) {
    NaReadLock lock(m_guard);
    if (mode < 0 || mode > 2) return true;
    const float q[6] = {maxX, maxY, maxZ, minX, minY, minZ};
    FoundSet seen;
    NodeStack stack(m_root);
    while (!stack.empty()) {
        const Node* n = stack.pop();
        auto apart = [&q](const float* b) {
            return b[3] > q[0] || b[4] > q[1] || b[5] > q[2] || b[0] < q[3] || b[1] < q[4] ||
                   b[2] < q[5];
        };
        if (apart(n->box)) continue;
        // Children that miss the query are never stacked (they would be dropped when taken).
        if (n->children)
            for (int i = 7; i >= 0; --i)
                if (n->children[i] && !apart(n->children[i]->box)) stack.push(n->children[i]);
        for (const Item* it = n->head; it; it = it->next) {
            const float* e = it->entry->box;
            bool hit;
            if (mode == 0)
                hit = e[0] <= q[0] && e[1] <= q[1] && e[2] <= q[2] && e[3] >= q[3] &&
                      e[4] >= q[4] && e[5] >= q[5];
            else if (mode == 1)
                hit = covers(e, q);
            else
                hit = e[3] <= q[0] && e[4] <= q[1] && e[5] <= q[2] && e[0] >= q[3] &&
                      e[1] >= q[4] && e[2] >= q[5];
            if (hit && seen.insert(it->entry)) out.push_back(it->entry->element);
        }
    }
    return true;
}

template <class T, class Policy>
T* Na3DOctreeBase<T, Policy>::findInBoxArray(int& count, float maxX, float maxY, float maxZ,
                                             float minX, float minY, float minZ) {
    // The result is gathered in a buffer the thread keeps: queries run per lattice cell.
    thread_local std::vector<T> found;
    found.clear();
    findInBox(found, maxX, maxY, maxZ, minX, minY, minZ, 2);
    count = int(found.size());
    if (found.empty()) return nullptr;
    T* arr = new T[found.size()];
    for (size_t i = 0; i < found.size(); ++i) arr[i] = found[i];
    return arr;
}

template <class T, class Policy>
T* Na3DOctreeBase<T, Policy>::findAtPoint(int& count, float x, float y, float z) {
    std::vector<T> found;
    {
        NaReadLock lock(m_guard);
        const float p[3] = {x, y, z};
        auto contains = [&](const float* b) {
            return b[0] >= p[0] && b[1] >= p[1] && b[2] >= p[2] && b[3] <= p[0] && b[4] <= p[1] &&
                   b[5] <= p[2];
        };
        FoundSet seen;
        NodeStack stack(m_root);
        while (!stack.empty()) {
            const Node* n = stack.pop();
            if (!contains(n->box)) continue;
            if (n->children)
                for (int i = 7; i >= 0; --i)
                    if (n->children[i]) stack.push(n->children[i]);
            for (const Item* it = n->head; it; it = it->next)
                if (contains(it->entry->box) && seen.insert(it->entry))
                    found.push_back(it->entry->element);
        }
    }
    count = int(found.size());
    if (found.empty()) return nullptr;
    T* arr = new T[found.size()];
    for (size_t i = 0; i < found.size(); ++i) arr[i] = found[i];
    return arr;
}

template <class T, class Policy>
void Na3DOctreeBase<T, Policy>::getAllElements(std::vector<T>& out) {
    NaReadLock lock(m_guard);
    out.clear();
    out.reserve(m_entries.size());
    for (const Entry* e : m_entries) out.push_back(e->element);
}

template <class T, class Policy>
void Na3DOctreeBase<T, Policy>::getBoundingBox(double& maxX, double& maxY, double& maxZ,
                                               double& minX, double& minY, double& minZ) {
    NaReadLock lock(m_guard);
    const float* b = m_root->box;
    naUnpackBox(b, maxX, maxY, maxZ, minX, minY, minZ);
}

// ---- segment query ----
//
// Every node's box is turned into an interval of the segment parameter t (P + t (Q - P)); a
// child's slab parameters come from its parent's by halving, so only listed entries get a full
// slab test. An axis along which the segment does not move (|Q - P| at most the placement
// tolerance) carries the
// marker pair (+huge, -huge) and never restricts the walk. When two or three axes are
// degenerate the walk follows the one remaining axis and tests the fixed coordinates instead.

template <class T, class Policy>
bool Na3DOctreeBase<T, Policy>::findNearSegment(std::vector<T>& out, float px, float py, float pz,
                                                float qx, float qy, float qz, int mode) {
    NaReadLock lock(m_guard);
    if (mode != 0 && mode != 2) return false;
    const float eps = float(m_tolerance);
    const float huge = float(NaHugeValue);
    const float P[3] = {px, py, pz};
    float d[3] = {qx - px, qy - py, qz - pz};
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(P[a]) || !std::isfinite(d[a])) return false;
    bool degen[3];
    for (int a = 0; a < 3; ++a) degen[a] = double(std::fabs(d[a])) <= m_tolerance;

    const float* rb = m_root->box;
    // Slab pair per axis: [a][0] = parameter at the max plane, [a][1] at the min plane.
    struct Pairs {
        float t[3][2];
    };
    Pairs rootPairs;
    for (int a = 0; a < 3; ++a) {
        if (degen[a]) {
            if (P[a] < rb[a + 3] - eps || P[a] > rb[a] + eps) return false;
            rootPairs.t[a][0] = huge;
            rootPairs.t[a][1] = -huge;
        } else {
            rootPairs.t[a][0] = (rb[a] - P[a]) / d[a];
            rootPairs.t[a][1] = (rb[a + 3] - P[a]) / d[a];
        }
    }
    auto inOut = [](const Pairs& p, float& tIn, float& tOut) {
        tIn = -HUGE_VALF;
        tOut = HUGE_VALF;
        for (int a = 0; a < 3; ++a) {
            const float lo = std::min(p.t[a][0], p.t[a][1]);
            const float hi = std::max(p.t[a][0], p.t[a][1]);
            tIn = std::max(tIn, lo);
            tOut = std::min(tOut, hi);
        }
    };

    // -1: parametric walk; otherwise the axis walked along.
    int walkAxis = -1;
    if (degen[0] && degen[1])
        walkAxis = 2;
    else if (degen[0] && degen[2])
        walkAxis = 1;
    else if (degen[1] && degen[2])
        walkAxis = 0;
    if (walkAxis >= 0) {
        for (int a = 0; a < 3; ++a)
            if (a != walkAxis && (P[a] < rb[a + 3] || P[a] > rb[a])) return false;
    } else {
        float tIn, tOut;
        inOut(rootPairs, tIn, tOut);
        if (tIn - eps > tOut) return false;
        if (tIn < -eps && tOut < -eps) return false;
        if (tIn > 1 + eps && tOut > 1 + eps) return false;
    }

    std::unordered_set<const Entry*> accepted;
    std::multimap<float, const Entry*> result;

    auto testEntry = [&](const Entry* e) {
        Pairs p;
        const float* b = e->box;
        for (int a = 0; a < 3; ++a) {
            if (degen[a]) {
                if (P[a] < b[a + 3] - eps || P[a] > b[a] + eps) return;
                p.t[a][0] = huge;
                p.t[a][1] = -huge;
            } else {
                p.t[a][0] = (b[a] - P[a]) / d[a];
                p.t[a][1] = (b[a + 3] - P[a]) / d[a];
            }
        }
        float tIn, tOut;
        inOut(p, tIn, tOut);
        if (tIn - eps > tOut) return;
        float key;
        if (mode == 0) {
            if (!(tOut > 1 - eps && tIn < eps)) return;
            float dist2 = 0.0f, half2 = 0.0f;
            for (int a = 0; a < 3; ++a) {
                const float c = (b[a] + b[a + 3]) * 0.5f - P[a];
                const float h = (b[a] - b[a + 3]) * 0.5f;
                dist2 += c * c;
                half2 += h * h;
            }
            key = dist2 - std::sqrt(half2);
        } else {
            if (!(tOut >= -eps && tIn <= 1 + eps)) return;
            key = tIn;
        }
        accepted.insert(e);
        result.emplace(key, e);
    };

    auto visitList = [&](const Node* n) {
        for (const Item* it = n->head; it; it = it->next)
            if (!accepted.count(it->entry)) testEntry(it->entry);
    };

    if (walkAxis < 0) {
        auto visit = [&](auto&& self, const Node* n, const Pairs& pairs) -> void {
            if (n->children) {
                for (int i = 0; i < 8; ++i) {
                    const Node* c = n->children[i];
                    if (!c) continue;
                    Pairs cp;
                    for (int a = 0; a < 3; ++a) {
                        if (degen[a]) {
                            cp.t[a][0] = pairs.t[a][0];
                            cp.t[a][1] = pairs.t[a][1];
                            continue;
                        }
                        const float mid = (pairs.t[a][0] + pairs.t[a][1]) * 0.5f;
                        if (i & (1 << a)) {
                            cp.t[a][0] = pairs.t[a][0];
                            cp.t[a][1] = mid;
                        } else {
                            cp.t[a][0] = mid;
                            cp.t[a][1] = pairs.t[a][1];
                        }
                    }
                    float tIn, tOut;
                    inOut(cp, tIn, tOut);
                    if (tIn - eps > tOut || tOut < 0.0f || tIn > 1.0f) continue;
                    self(self, c, cp);
                }
            }
            visitList(n);
        };
        visit(visit, m_root, rootPairs);
    } else {
        const int a1 = walkAxis == 0 ? 1 : 0;
        const int a2 = walkAxis == 2 ? 1 : 2;
        auto visit = [&](auto&& self, const Node* n) -> void {
            if (n->children) {
                for (int i = 0; i < 8; ++i) {
                    const Node* c = n->children[i];
                    if (!c) continue;
                    const float* cb = c->box;
                    if (P[a1] < cb[a1 + 3] || P[a1] > cb[a1] || P[a2] < cb[a2 + 3] ||
                        P[a2] > cb[a2])
                        continue;
                    self(self, c);
                }
            }
            visitList(n);
        };
        visit(visit, m_root);
    }

    if (result.empty()) return false;
    for (const auto& [key, e] : result) out.push_back(e->element);
    return true;
}

#include "foundation/NaChainPoint.h"

#include <algorithm>
#include <deque>
#include <numeric>

#include "foundation/NaBoxValues.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"

namespace {

inline const Na3DPoint& pointOf(const std::vector<Na3DPoint>& pts, int i) {
    return pts[size_t(i)];
}

}  // namespace

void NaChainPoint::makeChains(const std::vector<Na3DPoint>& points, const double& linkLength) {
    clear();
    m_points = &points;
    const int n = int(points.size());

    // Box of the points and its extents.
    double box[6];
    naEmptyBox(box);
    for (const Na3DPoint& p : points) {
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            box[a] = std::max(box[a], c[a]);
            box[a + 3] = std::min(box[a + 3], c[a]);
        }
    }
    double ext[3] = {0, 0, 0};
    if (n > 0)
        for (int a = 0; a < 3; ++a) ext[a] = box[a] - box[a + 3];
    double L = linkLength;
    if (L <= 0.0) L = std::max({ext[0], ext[1], ext[2]}) + NaEpsilon;
    m_linkLength = L;
    if (n == 0) return;

    const int axis = (ext[0] > ext[1] && ext[0] > ext[2]) ? 0 : (ext[1] > ext[2] ? 1 : 2);
    auto coord = [&](int i) {
        const Na3DPoint& p = pointOf(points, i);
        return axis == 0 ? p.x : (axis == 1 ? p.y : p.z);
    };

    // The tree's root holds the points with a margin of 1e-6 of a box of 1 to 1024 units, the
    // same share of a smaller or larger one.
    const double margin = naLengthTolerance(1e-6, std::max({ext[0], ext[1], ext[2]}));
    NaNearestLengthTree tree(box[0] + margin, box[1] + margin, box[2] + margin, box[3] - margin,
                             box[4] - margin, box[5] - margin);
    std::vector<NaChainPoint_NearestLengthElement> elements;
    elements.reserve(size_t(n));
    for (int i = 0; i < n; ++i) elements.emplace_back(&points, i);
    auto put = [&](int i) {
        const Na3DPoint& p = pointOf(points, i);
        tree.insert(&elements[size_t(i)], p.x, p.y, p.z, p.x, p.y, p.z);
    };
    auto take = [&](int i) { tree.erase(&elements[size_t(i)], 0.0, 0.0, 0.0, 0.0, 0.0, 0.0); };
    for (int i = 0; i < n; ++i) put(i);

    // Indices in ascending coordinate order (equal coordinates in ascending index order).
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return coord(a) < coord(b); });
    std::deque<int> queue(order.begin(), order.end());

    std::vector<int> state(size_t(n), 0);
    std::vector<int> partner[2] = {std::vector<int>(size_t(n), -1),
                                   std::vector<int>(size_t(n), -1)};
    std::vector<std::pair<int, int>> links;

    for (int pass = 0; pass < 2; ++pass) {
        while (!queue.empty()) {
            int pos = queue.back();
            queue.pop_back();
            if (state[size_t(pos)] == 2) continue;
            take(pos);
            for (;;) {
                const Na3DPoint& cur = pointOf(points, pos);
                double dist = L;
                NaNearestLengthTree_Element* found = nullptr;
                if (!tree.nearest(dist, found, cur.x, cur.y, cur.z)) {
                    put(pos);
                    break;
                }
                const int cand = static_cast<NaChainPoint_NearestLengthElement*>(found)->index;
                take(cand);
                const int sc = state[size_t(cand)];
                const bool acceptable =
                    pass == 0 ? sc == 0 : (sc == 0 || (sc == 1 && partner[0][size_t(cand)] != pos));
                if (!acceptable) continue;  // the rejected point stays out for this pass
                partner[size_t(sc)][size_t(cand)] = pos;
                partner[size_t(state[size_t(pos)])][size_t(pos)] = cand;
                ++state[size_t(cand)];
                ++state[size_t(pos)];
                links.push_back({pos, cand});
                if (pass == 1) break;
                pos = cand;  // the chain grows from the new point
            }
        }
        tree.clear();
        for (int i : order)
            if (state[size_t(i)] < 2) {
                queue.push_back(i);
                put(i);
            }
    }

    buildGraph(n, links);
    improveChains();
}

void NaChainPoint::buildGraph(int n, const std::vector<std::pair<int, int>>& links) {
    std::vector<NaChainPoint_Vertex*> vertices(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        auto* v = static_cast<NaChainPoint_Vertex*>(newVertex());
        v->index = i;
        addVertex(v);
        vertices[size_t(i)] = v;
    }
    for (auto [from, to] : links) {
        NaLoopsStructBase_Segment* s = newSegment();
        if (connect(s, vertices[size_t(from)], vertices[size_t(to)]))
            addSegment(s);
        else
            delete s;
    }
}

double NaChainPoint::squared(const NaLoopsStructBase_Vertex* a,
                             const NaLoopsStructBase_Vertex* b) const {
    const Na3DPoint& p = pointOf(*m_points, static_cast<const NaChainPoint_Vertex*>(a)->index);
    const Na3DPoint& q = pointOf(*m_points, static_cast<const NaChainPoint_Vertex*>(b)->index);
    return (p - q).squaredLength();
}

// |a - c|^2 plus the squared lengths of the other segments at a and at c.
double NaChainPoint::segmentCost(const NaChainPoint_Segment* s) const {
    const NaLoopsStructBase_Vertex* a = s->ends[0];
    const NaLoopsStructBase_Vertex* c = s->ends[1];
    double cost = squared(a, c);
    if (const NaLoopsStructBase_Segment* A = a->otherSegment(s))
        cost += squared(A->ends[0], A->ends[1]);
    if (const NaLoopsStructBase_Segment* E = c->otherSegment(s))
        cost += squared(E->ends[0], E->ends[1]);
    return cost;
}

void NaChainPoint::improveChains() {
    NaChainPoint_Segment::CostMap map;
    auto enter = [&](NaChainPoint_Segment* s, double cost) { s->mapPos = map.emplace(-cost, s); };
    for (NaLoopsStructBase_Segment* s = m_firstSegment; s; s = s->next) {
        auto* cs = static_cast<NaChainPoint_Segment*>(s);
        enter(cs, segmentCost(cs));
    }
    // Replaces `from` by `to` in a vertex's slots; a vertex left with one segment keeps it in
    // slot 0.
    auto replaceSlot = [](NaLoopsStructBase_Vertex* v, NaLoopsStructBase_Segment* from,
                          NaLoopsStructBase_Segment* to) {
        if (from) {
            v->segments[v->segments[0] == from ? 0 : 1] = to;
        } else {
            v->segments[v->segments[0] ? 1 : 0] = to;
        }
        if (!v->segments[0]) {
            v->segments[0] = v->segments[1];
            v->segments[1] = nullptr;
        }
    };

    // Every accepted swap lowers the sum of squared lengths; the bound only guards against
    // rounding making two swaps undo each other forever.
    long budget = 64L * (m_segmentCount + 1);
    while (!map.empty() && budget-- > 0) {
        NaChainPoint_Segment* S = map.begin()->second;
        map.erase(map.begin());
        S->mapPos = map.end();

        NaLoopsStructBase_Vertex* a = S->ends[0];
        NaLoopsStructBase_Vertex* c = S->ends[1];
        auto* A = static_cast<NaChainPoint_Segment*>(a->otherSegment(S));
        auto* E = static_cast<NaChainPoint_Segment*>(c->otherSegment(S));
        NaLoopsStructBase_Vertex* h = A ? A->otherEnd(a) : nullptr;
        NaLoopsStructBase_Vertex* l = E ? E->otherEnd(c) : nullptr;
        if (h && h == l) continue;  // a loop of three points has no other order
        double g = squared(a, c);
        if (A) g += squared(c, h);
        if (E) g += squared(a, l);
        if (!(g < segmentCost(S))) continue;

        // h, a, c, l becomes h, c, a, l: A now joins h and c, E joins a and l.
        if (A) A->ends[A->ends[0] == a ? 0 : 1] = c;
        if (E) E->ends[E->ends[0] == c ? 0 : 1] = a;
        // a trades A for E, c trades E for A.
        if (A || E) {
            replaceSlot(a, A, E);
            replaceSlot(c, E, A);
        }
        enter(S, g);
        for (NaChainPoint_Segment* T : {A, E}) {
            if (!T) continue;
            if (T->mapPos != map.end()) map.erase(T->mapPos);
            enter(T, segmentCost(T));
        }
    }
}

void NaChainPoint::getChains(std::vector<std::vector<int>*>& chains, std::vector<bool>& closed) {
    std::vector<std::vector<NaLoopsStructBase_Segment*>*> segs;
    getSegmentChains(segs);
    for (auto* chain : segs) {
        auto* indices = new std::vector<int>;
        const auto& c = *chain;
        // Start at the end of the first segment that the second one does not share.
        NaLoopsStructBase_Vertex* cur = c[0]->ends[0];
        if (c.size() > 1) {
            const NaLoopsStructBase_Segment* s1 = c[1];
            cur = (c[0]->ends[0] == s1->ends[0] || c[0]->ends[0] == s1->ends[1]) ? c[0]->ends[1]
                                                                                 : c[0]->ends[0];
        }
        const int first = static_cast<NaChainPoint_Vertex*>(cur)->index;
        for (const NaLoopsStructBase_Segment* s : c) {
            indices->push_back(static_cast<NaChainPoint_Vertex*>(cur)->index);
            cur = s->otherEnd(cur);
        }
        const int last = static_cast<NaChainPoint_Vertex*>(cur)->index;
        const bool loop = last == first;
        if (!loop) indices->push_back(last);
        chains.push_back(indices);
        closed.push_back(loop);
        delete chain;
    }
}

#include "fileio/hiddenline/NaHiddenLineOctreeOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/Na3DOctree.h"
#include "foundation/NaConstants.h"

namespace {

// The general octree's own rules for placing a box and splitting a node.
struct OctreeRules : Na3DOctree<int> {
    using Na3DOctree<int>::asksForSplit;
    using Na3DOctree<int>::covers;
    using Na3DOctree<int>::octantBox;
    using Na3DOctree<int>::reaches;
    using Na3DOctree<int>::splitAbove;
};

bool apart(const float* b, const float* q) {
    return b[3] > q[0] || b[4] > q[1] || b[5] > q[2] || b[0] < q[3] || b[1] < q[4] || b[2] < q[5];
}

// The nodes' arrivals held at most (entries); beyond it the nodes are made anew.
constexpr size_t kHeldArrivals = size_t(1) << 24;

}  // namespace

NaHiddenLineOctreeOrder::NaHiddenLineOctreeOrder(const std::vector<float>& boxes,
                                                 const float root[6])
    : m_boxes(boxes) {
    const int n = static_cast<int>(boxes.size() / 6);
    m_taken.assign(n, 0);
    m_takenBefore.assign(n + 1, 0);
    Node top;
    // The octree normalises its root and widens an axis of no extent.
    for (int a = 0; a < 6; ++a) top.box[a] = root[a];
    for (int a = 0; a < 3; ++a) {
        if (top.box[a] < top.box[a + 3]) std::swap(top.box[a], top.box[a + 3]);
        if (top.box[a] == top.box[a + 3]) {
            top.box[a] += float(NaEpsilon);
            top.box[a + 3] -= float(NaEpsilon);
        }
    }
    // An entry is taken unless its box is inverted or not finite, or misses the root.
    for (int e = 0; e < n; ++e) {
        const float* b = box(e);
        bool ok = true;
        for (int a = 0; a < 3; ++a)
            if (double(b[a]) < double(b[a + 3]) - NaEpsilon || !std::isfinite(b[a]) ||
                !std::isfinite(b[a + 3]))
                ok = false;
        ok = ok && OctreeRules::reaches(b, top.box);
        m_taken[e] = ok;
        m_takenBefore[e + 1] = m_takenBefore[e] + (ok ? 1 : 0);
        if (ok) top.arrivals.push_back(e);
    }
    m_held = top.arrivals.size();
    m_nodes.push_back(std::move(top));
}

void NaHiddenLineOctreeOrder::workOutSplit(Node& node) {
    if (node.split != -2) return;
    int asking = 0;
    node.split = kNever;
    for (int e : node.arrivals) {
        // Boxes listed before the parent split arrive here when it splits.
        const int time = std::max(e, node.parentSplit);
        if (asking > OctreeRules::splitAbove() &&
            Na3DOctreeDefaultPolicy::maySplit(static_cast<uint32_t>(m_takenBefore[time]),
                                              node.depth)) {
            node.split = time;
            return;
        }
        const float* b = box(e);
        if (!OctreeRules::covers(b, node.box) && OctreeRules::asksForSplit(b, node.box)) ++asking;
    }
}

void NaHiddenLineOctreeOrder::makeChildren(int n) {
    if (m_nodes[n].childrenMade) return;
    std::vector<int> lists[8];
    const Node& node = m_nodes[n];
    const float* nb = node.box;
    for (int e : node.arrivals) {
        const float* b = box(e);
        if (OctreeRules::covers(b, nb)) continue;
        int from[3], to[3];
        for (int a = 0; a < 3; ++a) {
            const float mid = (nb[a] + nb[a + 3]) * 0.5f;
            from[a] = mid >= b[a + 3] ? 0 : 1;
            to[a] = double(b[a]) < double(mid) - NaEpsilon ? 0 : 1;
        }
        for (int z = from[2]; z <= to[2]; ++z)
            for (int y = from[1]; y <= to[1]; ++y)
                for (int x = from[0]; x <= to[0]; ++x) lists[x | (y << 1) | (z << 2)].push_back(e);
    }
    int children[8];
    for (int i = 0; i < 8; ++i) {
        children[i] = -1;
        if (lists[i].empty()) continue;
        Node child;
        OctreeRules::octantBox(m_nodes[n].box, i, child.box);
        child.depth = m_nodes[n].depth + 1;
        child.parentSplit = m_nodes[n].split;
        m_held += lists[i].size();
        child.arrivals = std::move(lists[i]);
        children[i] = static_cast<int>(m_nodes.size());
        m_nodes.push_back(std::move(child));
    }
    Node& made = m_nodes[n];
    std::copy(children, children + 8, made.children);
    made.childrenMade = true;
}

bool NaHiddenLineOctreeOrder::visit(int n, const float query[6], std::vector<int>& left,
                                    std::vector<int>& out) {
    if (apart(m_nodes[n].box, query)) return true;
    // The entries asked about that arrive here; none, and nothing below lists them.
    std::vector<int> here;
    for (int e : left)
        if (std::binary_search(m_nodes[n].arrivals.begin(), m_nodes[n].arrivals.end(), e))
            here.push_back(e);
    if (here.empty()) return true;
    workOutSplit(m_nodes[n]);
    const bool leaf = m_nodes[n].split == kNever;
    std::sort(here.begin(), here.end());
    for (int e : here) {
        if (!leaf && !OctreeRules::covers(box(e), m_nodes[n].box)) continue;
        out.push_back(e);
        left.erase(std::find(left.begin(), left.end(), e));
    }
    if (left.empty()) return false;
    if (leaf) return true;
    makeChildren(n);
    for (int i = 0; i < 8; ++i) {
        const int c = m_nodes[n].children[i];
        if (c >= 0 && !visit(c, query, left, out)) return false;
    }
    return true;
}

void NaHiddenLineOctreeOrder::sort(std::vector<int>& found, const float query[6]) {
    if (m_held > kHeldArrivals) {
        // Too much held: the nodes asked about from here on are made anew from the root.
        m_nodes.resize(1);
        m_nodes[0].childrenMade = false;
        m_held = m_nodes[0].arrivals.size();
    }
    std::vector<int> left;
    for (int e : found)
        if (m_taken[e]) left.push_back(e);
    std::vector<int> out;
    out.reserve(found.size());
    if (!left.empty()) visit(0, query, left, out);
    // The octree finds every entry whose box meets the query; any left would come last.
    std::sort(left.begin(), left.end());
    out.insert(out.end(), left.begin(), left.end());
    found.swap(out);
}

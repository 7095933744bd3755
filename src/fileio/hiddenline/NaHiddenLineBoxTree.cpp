/*
 * Finds which boxes of later figures meet a query box by halving the entries into a binary tree.
 * The constructor collects the usable entry indices in m_order, and build() recursively reorders
 * ranges of it, so that each node stands for one contiguous range. A query descends from node 0
 * and drops a whole subtree when its bounds or its highest owner rule it out. Boxes and owners are
 * read through references during queries too, so neither may change after construction.
 */
#include "fileio/hiddenline/NaHiddenLineBoxTree.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBoxTreeLeafSize = 4;

bool boxTreeBoxesMeet(const float* a, const float* b) {
    return a[3] <= b[0] && a[4] <= b[1] && a[5] <= b[2] && a[0] >= b[3] && a[1] >= b[4] &&
           a[2] >= b[5];
}

}  // namespace

NaHiddenLineBoxTree::NaHiddenLineBoxTree(const std::vector<float>& boxes,
                                         const std::vector<int>& owners)
    : m_boxes(boxes), m_owners(owners) {
    const int n = static_cast<int>(owners.size());
    m_order.reserve(n);
    for (int i = 0; i < n; ++i) {
        // A NaN would break the strict ordering nth_element needs in build().
        const float* b = &boxes[6 * static_cast<size_t>(i)];
        if (std::all_of(b, b + 6, [](float v) { return std::isfinite(v); })) m_order.push_back(i);
    }
    if (m_order.empty()) return;
    m_nodes.reserve(2 * m_order.size() / kBoxTreeLeafSize + 2);
    m_nodes.emplace_back();
    build(0, 0, static_cast<int>(m_order.size()));
}

void NaHiddenLineBoxTree::build(int at, int begin, int end) {
    Node node{};
    float centreMax[3], centreMin[3];
    for (int a = 0; a < 3; ++a) {
        node.box[a] = -INFINITY;
        node.box[a + 3] = INFINITY;
        centreMax[a] = -INFINITY;
        centreMin[a] = INFINITY;
    }
    node.maxOwner = -1;
    for (int k = begin; k < end; ++k) {
        const int i = m_order[k];
        const float* b = &m_boxes[6 * static_cast<size_t>(i)];
        for (int a = 0; a < 3; ++a) {
            node.box[a] = std::max(node.box[a], b[a]);
            node.box[a + 3] = std::min(node.box[a + 3], b[a + 3]);
            // Twice the centre: only the order matters.
            const float c = b[a] + b[a + 3];
            centreMax[a] = std::max(centreMax[a], c);
            centreMin[a] = std::min(centreMin[a], c);
        }
        node.maxOwner = std::max(node.maxOwner, m_owners[i]);
    }
    node.left = -1;
    node.begin = begin;
    node.end = end;
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (centreMax[a] - centreMin[a] > centreMax[axis] - centreMin[axis]) axis = a;
    // When all centres coincide no axis can separate the entries, so the range stays a leaf,
    // however many it holds.
    const bool split = end - begin > kBoxTreeLeafSize && centreMax[axis] > centreMin[axis];
    if (split) {
        // Both children get neighbouring slots before any recursion, which lets `left + 1` find
        // the second.
        node.left = static_cast<int>(m_nodes.size());
        m_nodes.emplace_back();
        m_nodes.emplace_back();
    }
    // Stored by index only now, since the emplace_back calls may move the nodes.
    m_nodes[at] = node;
    if (!split) return;
    const int mid = begin + (end - begin) / 2;
    // A partition about the median is enough: 9 entries from 0 give mid 4, so children of 4 and 5.
    std::nth_element(m_order.begin() + begin, m_order.begin() + mid, m_order.begin() + end,
                     [&](int p, int q) {
                         const float* a = &m_boxes[6 * static_cast<size_t>(p)];
                         const float* b = &m_boxes[6 * static_cast<size_t>(q)];
                         return a[axis] + a[axis + 3] < b[axis] + b[axis + 3];
                     });
    build(node.left, begin, mid);
    build(node.left + 1, mid, end);
}

void NaHiddenLineBoxTree::findLaterOwners(std::vector<int>& out, const float query[6],
                                          int owner) const {
    if (m_nodes.empty()) return;
    // The stack is shared by all queries of this tree to reuse its memory, so queries must not
    // overlap.
    std::vector<int>& stack = m_stack;
    stack.assign(1, 0);
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        const Node& node = m_nodes[at];
        if (node.maxOwner <= owner || !boxTreeBoxesMeet(node.box, query)) continue;
        if (node.left >= 0) {
            stack.push_back(node.left);
            stack.push_back(node.left + 1);
            continue;
        }
        for (int k = node.begin; k < node.end; ++k) {
            const int i = m_order[k];
            // A node's bounds and highest owner cover its entries jointly, so each entry is still
            // tested itself.
            if (m_owners[i] > owner &&
                boxTreeBoxesMeet(&m_boxes[6 * static_cast<size_t>(i)], query))
                out.push_back(i);
        }
    }
}

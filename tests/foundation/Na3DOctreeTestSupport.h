#pragma once

// Structural checks and brute-force references shared by the octree tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <unordered_set>
#include <vector>

#include "foundation/Na3DOctree.h"
#include "foundation/NaConstants.h"

namespace octree_test {

struct Box {
    float b[6];  // max x, max y, max z, min x, min y, min z
};

inline bool meets(const float* e, const float* q) {
    return e[3] <= q[0] && e[4] <= q[1] && e[5] <= q[2] && e[0] >= q[3] && e[1] >= q[4] &&
           e[2] >= q[5];
}
inline bool inside(const float* e, const float* q) {
    return e[0] <= q[0] && e[1] <= q[1] && e[2] <= q[2] && e[3] >= q[3] && e[4] >= q[4] &&
           e[5] >= q[5];
}
inline bool coversBox(const float* e, const float* n) {
    return e[0] >= n[0] && e[1] >= n[1] && e[2] >= n[2] && e[3] <= n[3] && e[4] <= n[4] &&
           e[5] <= n[5];
}

// The general octree's rule: an entry that does not cover a node asks for it to be split when it
// is no longer than the node on some axis.
struct ShortOnSomeAxis {
    bool operator()(const float* e, const float* n) const {
        for (int a = 0; a < 3; ++a)
            if (e[a] - e[a + 3] <= n[a] - n[a + 3]) return true;
        return false;
    }
};

// Walks the whole tree and checks the invariants the queries rely on, with `asks` the tree's
// rule of which entries ask for a split. Returns the number of nodes reached and the set of
// listed entries.
template <class Tree, class Asks = ShortOnSomeAxis>
size_t validate(Tree& tree, std::set<const void*>* listed = nullptr, Asks asks = {}) {
    using Node = typename Tree::Node;
    size_t nodes = 0;
    std::set<const void*> entries;
    std::vector<std::pair<const Node*, const Node*>> stack{{tree.rootNode(), nullptr}};
    while (!stack.empty()) {
        auto [n, parent] = stack.back();
        stack.pop_back();
        ++nodes;
        int partial = 0, asking = 0;
        const typename Tree::Item* last = nullptr;
        for (auto* it = n->head; it; it = it->next) {
            last = it;
            entries.insert(it->entry);
            const float* e = it->entry->box;
            // Listed only by nodes it meets (with the tolerance on the node's minimum side).
            for (int a = 0; a < 3; ++a) {
                EXPECT_GE(n->box[a], e[a + 3]);
                EXPECT_GE(double(e[a]), double(n->box[a + 3]) - NaEpsilon);
            }
            if (!coversBox(e, n->box)) {
                ++partial;
                if (asks(e, n->box)) ++asking;
                EXPECT_EQ(n->children, nullptr)
                    << "a split node lists an entry that does not cover it";
            }
        }
        EXPECT_EQ(last, n->tail);
        EXPECT_EQ(partial, n->partialCount);
        EXPECT_EQ(asking, n->splitCount);
        if (n->children) {
            bool any = false;
            for (int i = 0; i < 8; ++i) {
                const Node* c = n->children[i];
                if (!c) continue;
                any = true;
                // The child spans its octant (a former root kept by growth may differ from the
                // halving by rounding).
                for (int a = 0; a < 3; ++a) {
                    const float mid = (n->box[a] + n->box[a + 3]) * 0.5f;
                    const float tol = (n->box[a] - n->box[a + 3]) * 1e-5f;
                    EXPECT_NEAR(c->box[a], (i >> a) & 1 ? n->box[a] : mid, tol);
                    EXPECT_NEAR(c->box[a + 3], (i >> a) & 1 ? mid : n->box[a + 3], tol);
                }
                stack.push_back({c, n});
            }
            EXPECT_TRUE(any) << "an empty children array is kept";
        }
    }
    EXPECT_EQ(nodes, tree.nodeCount());
    EXPECT_EQ(entries.size(), tree.elementCount());
    if (listed) *listed = entries;
    return nodes;
}

inline std::vector<Box> randomBoxes(std::mt19937& rng, int count, float lo, float hi,
                                    float maxSize) {
    std::uniform_real_distribution<float> pos(lo, hi), size(0.0f, maxSize);
    std::vector<Box> out;
    for (int i = 0; i < count; ++i) {
        Box b;
        for (int a = 0; a < 3; ++a) {
            b.b[a + 3] = pos(rng);
            b.b[a] = b.b[a + 3] + size(rng);
        }
        out.push_back(b);
    }
    return out;
}

template <class T>
std::multiset<T> asSet(const std::vector<T>& v) {
    return std::multiset<T>(v.begin(), v.end());
}

}  // namespace octree_test

#pragma once

#include <vector>

// The boxes of a set of triangles, each with the number of the figure it belongs to, in a tree of
// bounding boxes that knows for every subtree the latest figure in it. The triangles of later
// figures whose boxes meet a box are found without walking the triangles of the figures before:
// at a fan, where every triangle's box holds the hub, the pairs inside the one figure are never
// made.
//
// Boxes are six floats (max x, max y, max z, min x, min y, min z); two boxes meet when they
// overlap or touch on every axis. A box with a value that is not finite is left out.
class NaHiddenLineBoxTree {
public:
    // `boxes` holds six floats per entry; `owners` the figure number of each entry. Both must
    // outlive the tree.
    NaHiddenLineBoxTree(const std::vector<float>& boxes, const std::vector<int>& owners);

    // Appends to `out` every entry whose box meets the query box and whose figure number is
    // greater than `owner`, each once, in no particular order.
    void findLaterOwners(std::vector<int>& out, const float query[6], int owner) const;

private:
    struct Node {
        float box[6];
        int maxOwner;
        int left;        // the first of two children, or -1 for a leaf
        int begin, end;  // a leaf's entries in m_order
    };

    // Fills the node in slot `at` with entries [begin, end) of m_order, and its subtree.
    void build(int at, int begin, int end);

    const std::vector<float>& m_boxes;
    const std::vector<int>& m_owners;
    std::vector<int> m_order;
    std::vector<Node> m_nodes;
    mutable std::vector<int> m_stack;  // the nodes a query has yet to visit
};

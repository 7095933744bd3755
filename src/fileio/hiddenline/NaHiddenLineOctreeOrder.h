#pragma once

#include <cstddef>
#include <vector>

// The order in which an octree of the triangles' boxes lists the triangles a box query finds,
// for a few triangles at a time, without making the octree. The octree in question is the
// general one of the system (Na3DOctree<int>) made over a root box with every box inserted in
// turn, entry i holding i; its box query lists the entries of the nodes it passes, node before
// children, children in octant order, each entry where it is first met.
//
// The octree's shape follows from the order in which boxes arrive at each node: all of them at
// the root, and at a child those arriving at its parent that do not cover the parent and reach
// the child; a node splits on an arrival once enough of the boxes it lists ask for it. So only
// the nodes on the way to the triangles asked about are followed, each made from its parent's
// arrivals, and a node lists no entry beyond those. At a fan, where every triangle's box holds
// the hub, the octree would list each box in a great many nodes.
class NaHiddenLineOctreeOrder {
public:
    // `boxes`: six floats per entry as inserted (max x, y, z, min x, y, z), which must outlive
    // this; `root`: the box the octree is made with.
    NaHiddenLineOctreeOrder(const std::vector<float>& boxes, const float root[6]);

    // Sorts `found`, entries whose boxes meet the query box (six floats), into the order the
    // octree's box query lists them.
    void sort(std::vector<int>& found, const float query[6]);

private:
    static constexpr int kNever = 0x7fffffff;
    struct Node {
        float box[6];
        int depth = 0;
        // When the parent split (its arrivals before then arrive here then); -1 at the root.
        int parentSplit = -1;
        // When this node splits: kNever, or -2 while not worked out.
        int split = -2;
        // The children (node numbers, -1 for none), made with the first look below.
        int children[8];
        bool childrenMade = false;
        std::vector<int> arrivals;  // in the order of arrival, which is the entries' order
    };

    const float* box(int e) const { return &m_boxes[6 * static_cast<size_t>(e)]; }
    void workOutSplit(Node& node);
    void makeChildren(int n);
    // Visits node n in the query's order, moving the entries it lists from `left` to `out`;
    // false once none is left.
    bool visit(int n, const float query[6], std::vector<int>& left, std::vector<int>& out);

    const std::vector<float>& m_boxes;
    // Per entry whether the octree takes it, and how many it has taken before it.
    std::vector<char> m_taken;
    std::vector<int> m_takenBefore;
    std::vector<Node> m_nodes;
    size_t m_held = 0;  // arrivals held by all nodes
};

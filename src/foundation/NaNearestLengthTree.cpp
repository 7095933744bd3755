/*
 * Narrows boxes given in doubles to the floats of the octree and finds the element nearest to a
 * point by branch and bound. The search takes a first candidate from a leaf near the point, then
 * walks down from the root and skips child nodes whose box is no nearer than the best squared
 * distance so far. Measuring can only shrink that bound, so a good first candidate prunes more of
 * the walk.
 */
#include "foundation/NaNearestLengthTree.h"

#include <cmath>
#include <unordered_set>

NaNearestLengthTree::NaNearestLengthTree(double maxX, double maxY, double maxZ, double minX,
                                         double minY, double minZ)
    : Base(float(maxX), float(maxY), float(maxZ), float(minX), float(minY), float(minZ)) {}

bool NaNearestLengthTree::insert(NaNearestLengthTree_Element* e, double maxX, double maxY,
                                 double maxZ, double minX, double minY, double minZ) {
    return Base::insert(float(maxX), float(maxY), float(maxZ), float(minX), float(minY),
                        float(minZ), e);
}

bool NaNearestLengthTree::erase(NaNearestLengthTree_Element* e, double maxX, double maxY,
                                double maxZ, double minX, double minY, double minZ) {
    // Narrows exactly as insert does, so the doubles an element was inserted with give the
    // identical float box here.
    return Base::erase(e, float(maxX), float(maxY), float(maxZ), float(minX), float(minY),
                       float(minZ));
}

namespace {

// Squared distance from a point to a box (0 inside).
double boxDistance2(const float* b, const double* p) {
    double s = 0.0;
    for (int a = 0; a < 3; ++a) {
        // The maxima are b[0..2] and the minima b[3..5]. With a box from 0 to 1 on each axis, the
        // point (3, -1, 0.5) gives 4 + 1 + 0 = 5.
        if (p[a] > b[a])
            s += (p[a] - b[a]) * (p[a] - b[a]);
        else if (p[a] < b[a + 3])
            s += (b[a + 3] - p[a]) * (b[a + 3] - p[a]);
    }
    return s;
}

}  // namespace

bool NaNearestLengthTree::nearest(double& maxDistance, NaNearestLengthTree_Element*& out, double x,
                                  double y, double z) {
    // Written as a negation so that NaN is refused too.
    if (!(maxDistance > 0.0)) return false;
    NaReadLock lock(guard());
    const double p[3] = {x, y, z};
    double best = maxDistance * maxDistance;

    // Descend toward the point to the first leaf, for a good first candidate.
    const Node* node = rootNode();
    if (boxDistance2(node->box, p) > best) return false;
    while (node->children) {
        const Node* next = nullptr;
        double nextD = 1e50;
        for (int i = 0; i < 8; ++i) {
            const Node* c = node->children[i];
            if (!c) continue;
            const double d = boxDistance2(c->box, p);
            if (d < nextD) {
                nextD = d;
                next = c;
            }
        }
        if (!next || nextD > best) return false;
        node = next;
    }

    // The walk from the root reaches the first leaf again; this set keeps its entries from being
    // measured twice.
    std::unordered_set<const Entry*> examined;
    NaNearestLengthTree_Element* candidate = nullptr;
    auto measure = [&](const Node* n) {
        for (const Item* it = n->head; it; it = it->next) {
            if (!examined.insert(it->entry).second) continue;
            const double d = it->entry->element->squaredDistance(x, y, z);
            if (d < best) {
                best = d;
                candidate = it->entry->element;
            }
        }
    };
    measure(node);

    // Then the whole tree, entering only nodes strictly nearer than the best so far.
    auto visit = [&](auto&& self, const Node* n) -> void {
        if (n->children)
            for (int i = 0; i < 8; ++i) {
                const Node* c = n->children[i];
                if (c && boxDistance2(c->box, p) < best) self(self, c);
            }
        measure(n);
    };
    visit(visit, rootNode());

    if (!candidate) return false;
    out = candidate;
    maxDistance = std::sqrt(best);
    return true;
}

#pragma once

#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"
#include <set>
#include <vector>

// A quadtree of axis-aligned rectangles, each stored with a value. Rectangles pass as four
// numbers in the order max x, max y, min x, min y, stored as floats. The root covers the
// constructor's rectangle for the tree's whole life; a rectangle is stored in every leaf it meets,
// so queries report each match once through a set. Not safe for concurrent use.
//
// Leaves split while they hold three or more rectangles, the depth stays below half the square
// root of the element count and the node count below three times the element count; leaves may
// therefore keep long lists where many rectangles overlap.

template <class T>
class Na2DQuadtree_Interval {
public:
    Na2DQuadtree_Interval(float ax, float ay, float ix, float iy, const T& v)
        : maxX(ax), maxY(ay), minX(ix), minY(iy), value(v) {}
    virtual ~Na2DQuadtree_Interval() = default;

    float maxX, maxY, minX, minY;
    T value;
};

template <class T>
class Na2DQuadtree_Node {
public:
    Na2DQuadtree_Node(float ax, float ay, float ix, float iy, Na2DQuadtree_Node* p)
        : maxX(ax), maxY(ay), minX(ix), minY(iy), parent(p) {}
    // Frees the children array and the list, not the child nodes or the intervals.
    virtual ~Na2DQuadtree_Node() {
        delete[] children;
        delete intervals;
    }

    float maxX, maxY, minX, minY;
    Na2DQuadtree_Node* parent;
    Na2DQuadtree_Node** children = nullptr;  // four quadrants, or null for a leaf
    std::vector<Na2DQuadtree_Interval<T>*>* intervals = nullptr;  // leaves only, not owning
};

template <class T>
class Na2DQuadtree {
public:
    using Interval = Na2DQuadtree_Interval<T>;
    using Node = Na2DQuadtree_Node<T>;

    static constexpr double eps = NaEpsilon;

    // The root covers the rectangle, normalised per axis. `maxDepth` bounds the splitting
    // besides the element count: where many rectangles overlap everywhere (textures tiled over
    // many faces) leaves never fall below three entries, and every split would copy each
    // entry into more leaves.
    Na2DQuadtree(float maxX, float maxY, float minX, float minY, int maxDepth = 1 << 30)
        : m_root(new Node(std::fmax(maxX, minX), std::fmax(maxY, minY), std::fmin(maxX, minX),
                          std::fmin(maxY, minY), nullptr)),
          m_maxDepth(maxDepth) {}
    Na2DQuadtree(const Na2DQuadtree&) = delete;
    Na2DQuadtree& operator=(const Na2DQuadtree&) = delete;
    virtual ~Na2DQuadtree() {
        for (Node* n : m_nodes) delete n;
        for (Interval* i : m_intervals) delete i;
        delete m_root;
    }

    // False for an inverted rectangle (by more than eps) or one that misses the root.
    virtual bool insert(float maxX, float maxY, float minX, float minY, const T& value) {
        if (maxX < minX - eps || maxY < minY - eps) return false;
        Interval* iv = new Interval(maxX, maxY, minX, minY, value);
        const size_t n = m_intervals.size();
        if (!insertInto(m_root, iv, 0, n)) {
            delete iv;
            return false;
        }
        m_intervals.insert(iv);
        return true;
    }

    // Removes and deletes every stored interval with this value from the leaves the rectangle
    // reaches. Each interval is deleted once, however many leaves held it.
    virtual bool erase(float maxX, float maxY, float minX, float minY, const T& value) {
        std::set<Interval*> collected;
        const bool r = eraseFrom(m_root, maxX, maxY, minX, minY, value, collected);
        for (Interval* iv : collected) {
            m_intervals.erase(iv);
            delete iv;
        }
        return r;
    }

    // mode 0: stored rectangles containing the query; 1: inside it; 2: meeting it (all within
    // eps). Appends each matching value once; true when it appended any.
    virtual bool findInBox(std::vector<T>& out, float maxX, float maxY, float minX, float minY,
                           int mode) const {
        std::vector<const Interval*> found;
        search(m_root, maxX, maxY, minX, minY, mode, found);
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (const Interval* iv : found) out.push_back(iv->value);
        return !found.empty();
    }

    virtual int elementCount() const { return static_cast<int>(m_intervals.size()); }

private:
    bool insertInto(Node* node, Interval* iv, int depth, size_t n) {
        if (node->maxX < iv->minX || node->minX - eps > iv->maxX || node->maxY < iv->minY ||
            node->minY - eps > iv->maxY)
            return false;
        if (!node->children && node->intervals && node->intervals->size() >= 3 &&
            depth < 0.5 * std::sqrt(static_cast<double>(n)) && depth < m_maxDepth &&
            m_nodes.size() < 3 * n) {
            split(node);
            std::vector<Interval*>* old = node->intervals;
            node->intervals = nullptr;
            for (Interval* o : *old)
                for (int c = 0; c < 4; ++c) insertInto(node->children[c], o, depth + 1, n);
            delete old;
            for (int c = 0; c < 4; ++c) insertInto(node->children[c], iv, depth + 1, n);
            return true;
        }
        if (node->children) {
            for (int c = 0; c < 4; ++c) insertInto(node->children[c], iv, depth + 1, n);
            return true;
        }
        if (!node->intervals) node->intervals = new std::vector<Interval*>();
        node->intervals->push_back(iv);
        return true;
    }

    void split(Node* node) {
        const float mx = (node->maxX + node->minX) / 2, my = (node->maxY + node->minY) / 2;
        node->children = new Node*[4];
        node->children[0] = new Node(mx, my, node->minX, node->minY, node);
        node->children[1] = new Node(node->maxX, my, mx, node->minY, node);
        node->children[2] = new Node(mx, node->maxY, node->minX, my, node);
        node->children[3] = new Node(node->maxX, node->maxY, mx, my, node);
        for (int c = 0; c < 4; ++c) m_nodes.insert(node->children[c]);
    }

    void search(const Node* node, float maxX, float maxY, float minX, float minY, int mode,
                std::vector<const Interval*>& found) const {
        if (node->maxX < minX - eps || maxX < node->minX || node->maxY < minY - eps ||
            maxY < node->minY)
            return;
        if (node->children) {
            for (int c = 0; c < 4; ++c)
                search(node->children[c], maxX, maxY, minX, minY, mode, found);
            return;
        }
        if (!node->intervals) return;
        for (const Interval* iv : *node->intervals) {
            bool match;
            if (mode == 0)
                match = iv->maxX > maxX - eps && iv->minX < minX + eps && iv->maxY > maxY - eps &&
                        iv->minY < minY + eps;
            else if (mode == 1)
                match = iv->maxX < maxX + eps && iv->minX > minX - eps && iv->maxY < maxY + eps &&
                        iv->minY > minY - eps;
            else
                match = !(iv->maxX < minX - eps || maxX + eps < iv->minX || iv->maxY < minY - eps ||
                          maxY + eps < iv->minY);
            if (match) found.push_back(iv);
        }
    }

    bool eraseFrom(Node* node, float maxX, float maxY, float minX, float minY, const T& value,
                   std::set<Interval*>& collected) {
        if (node->maxX < minX || maxX < node->minX - eps || node->maxY < minY ||
            maxY < node->minY - eps)
            return false;
        if (!node->children) {
            if (node->intervals) {
                std::vector<Interval*>& list = *node->intervals;
                size_t w = 0;
                for (size_t r = 0; r < list.size(); ++r) {
                    if (list[r]->value == value)
                        collected.insert(list[r]);
                    else
                        list[w++] = list[r];
                }
                list.resize(w);
                if (list.empty()) {
                    delete node->intervals;
                    node->intervals = nullptr;
                }
            }
            return true;
        }
        bool any = false;
        for (int c = 0; c < 4; ++c)
            if (eraseFrom(node->children[c], maxX, maxY, minX, minY, value, collected)) any = true;
        if (any) {
            bool emptyLeaves = true;
            for (int c = 0; c < 4; ++c)
                if (node->children[c]->children || node->children[c]->intervals)
                    emptyLeaves = false;
            if (emptyLeaves) {
                for (int c = 0; c < 4; ++c) {
                    m_nodes.erase(node->children[c]);
                    delete node->children[c];
                }
                delete[] node->children;
                node->children = nullptr;
            }
        }
        return any;
    }

    std::set<Node*> m_nodes;          // every node made by splitting (not the root); owned
    std::set<Interval*> m_intervals;  // every stored interval; owned
    Node* m_root;
    int m_maxDepth;
};

#pragma once

#include <map>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/NaLoopsStructBase.h"
#include "foundation/NaNearestLengthTree.h"

class NaChainPoint_Segment;

// A point of the caller's vector as a nearest-search element.
class NaChainPoint_NearestLengthElement : public NaNearestLengthTree_Element {
public:
    NaChainPoint_NearestLengthElement(const std::vector<Na3DPoint>* pts, int i)
        : points(pts), index(i) {}
    double squaredDistance(const double& x, const double& y, const double& z) const override {
        const Na3DPoint& p = (*points)[size_t(index)];
        return (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) + (p.z - z) * (p.z - z);
    }

    const std::vector<Na3DPoint>* points;
    int index;
};

class NaChainPoint_Vertex : public NaLoopsStructBase_Vertex {
public:
    int index = -1;  // of its point
};

class NaChainPoint_Segment : public NaLoopsStructBase_Segment {
public:
    using CostMap = std::multimap<double, NaChainPoint_Segment*>;
    CostMap::iterator mapPos;  // the cost map's end when not in it
};

// Links an unordered set of points, each to at most two near neighbours, and returns the result
// as chains (open polylines) and loops of point indices.
//
// Use once: construct, makeChains, getChains. Two greedy passes link the points (the first grows
// chains from the points with the largest coordinate along the widest axis through free points;
// the second joins chain ends and remaining free points, which may close a loop), then swaps of
// neighbouring points that lower the sum of squared segment lengths improve the order. A point is
// only linked to points closer than the link length.
class NaChainPoint : public NaLoopsStructBase {
public:
    NaChainPoint() = default;
    ~NaChainPoint() override = default;

    NaLoopsStructBase_Vertex* newVertex() override { return new NaChainPoint_Vertex; }
    NaLoopsStructBase_Segment* newSegment() override { return new NaChainPoint_Segment; }

    // Builds the graph. A link length of 0 or less asks for the automatic value (the largest
    // extent of the points' box plus NaEpsilon); the value used is kept in the object and the
    // argument is not changed.
    void makeChains(const std::vector<Na3DPoint>& points, const double& linkLength);

    // Appends one newly allocated vector of point indices per chain or loop, and one flag per
    // vector that is true for a loop (whose first index is not repeated at its end). The caller
    // owns and deletes the vectors.
    void getChains(std::vector<std::vector<int>*>& chains, std::vector<bool>& closed);

    double linkLength() const { return m_linkLength; }

private:
    void buildGraph(int n, const std::vector<std::pair<int, int>>& links);
    void improveChains();
    double segmentCost(const NaChainPoint_Segment* s) const;
    double squared(const NaLoopsStructBase_Vertex* a, const NaLoopsStructBase_Vertex* b) const;

    double m_linkLength = 0.0;
    const std::vector<Na3DPoint>* m_points = nullptr;
};

#pragma once

#include <vector>

#include "fileio/hiddenline/NaHiddenLineCellTree.h"

// Which edges of a hidden-line drawing may cut each other: the pairs whose segments in the window
// may cross. Two kinds of pair are candidates:
//   - edges without a common end whose segments come within a small distance of each other. Each
//     segment, widened by that distance, is entered in the cells of a grid over the window that
//     it passes through, and edges sharing a cell are candidates: a long diagonal edge meets the
//     cells along it, not every cell of its bounding rectangle.
//   - edges with a common end (the spokes of a fan, the sides around a corner) whose directions
//     from it are so close that rounding could make their meeting look like a crossing. Around
//     every end the edges are sorted by direction, and only neighbours within a small angle are
//     paired: the K spokes of a fan give about K pairs, not K^2. Other edges with a common end
//     meet at that end, which the crossing test never takes for a crossing.
// The distance and the angle are wider than the rounding of the crossing test can reach at the
// coordinates in hand, so every pair that the test could report as crossing is a candidate.
// Edges of no length in the window, or with a coordinate that is not finite, cross nothing and
// take no part.
class NaHiddenLineCrossingSearch {
public:
    // The window segments of the edges: edge i runs from (x0[i], y0[i]) to (x1[i], y1[i]).
    NaHiddenLineCrossingSearch(const std::vector<double>& x0, const std::vector<double>& y0,
                               const std::vector<double>& x1, const std::vector<double>& y1);

    // Clears `out` and fills it with candidates of edge m, in no particular order: over all
    // edges each pair is given once, from one of its two edges.
    void candidates(int m, std::vector<int>& out);

private:
    // Calls f(column, row) for every cell of the grid that edge e's widened segment passes
    // through.
    template <class F>
    void forEachCell(int e, const NaHiddenLineCellTree::Grid& grid, F&& f) const;
    // The pairs of edges around end v whose directions may be too close to tell apart.
    void closePairsAt(int v, std::vector<std::pair<int, int>>& pairs) const;
    // The directions from end `hub` (0 to 2 pi, `from` below `to`, `to` perhaps past 2 pi) of
    // the edges there that may come within the widening of edge m; false when m comes so near
    // the hub that every edge there may.
    bool directionsToward(int m, int hub, double& from, double& to) const;
    // Whether edge e's hub end is met by many edges.
    bool busy(int e) const { return m_busyEnd[m_hub[e]] != 0; }
    bool shareAnEnd(int a, int b) const {
        return m_v0[a] == m_v0[b] || m_v0[a] == m_v1[b] || m_v1[a] == m_v0[b] || m_v1[a] == m_v1[b];
    }

    const std::vector<double>& m_x0;
    const std::vector<double>& m_y0;
    const std::vector<double>& m_x1;
    const std::vector<double>& m_y1;

    // Per edge: its two ends' numbers (-1 when the edge takes no part), the end more edges meet
    // at, the widening and the last edge whose candidates reached it.
    std::vector<int> m_v0, m_v1, m_hub;
    std::vector<double> m_hubAngle;  // the direction from the hub end to the other, 0 to 2 pi
    std::vector<double> m_widening;
    std::vector<double> m_hubWidest;  // per end, the widest widening of the edges it is hub of
    std::vector<int> m_seen;
    // Each end's place and the edges meeting there.
    std::vector<double> m_endX, m_endY;
    std::vector<char> m_busyEnd;
    std::vector<int> m_endStart, m_endEdges;
    // The pairs with a common end that are candidates, under their lower edge.
    std::vector<int> m_closeStart, m_close;

    // The cells: their edges around busy ends (fans) sorted by end and around it by direction,
    // so that of the spokes of a fan only those toward an edge are met; then the others (which
    // move down into finer cells where they crowd). Beside each entry its edge's hub end and
    // direction, and per cell where the others begin.
    NaHiddenLineCellTree m_cells;
    std::vector<int> m_cellHubs;
    std::vector<double> m_cellAngles;
    std::vector<int> m_cellQuiet;
};

#pragma once

#include <vector>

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

    // Clears `out` and fills it with the candidates of edge m numbered above m, each once, in no
    // particular order.
    void laterCandidates(int m, std::vector<int>& out);

private:
    // Calls f(cell) for every cell that edge e's widened segment passes through.
    template <class F>
    void forEachCell(int e, F&& f) const;
    // The pairs of edges around end v whose directions may be too close to tell apart.
    void closePairsAt(int v, std::vector<std::pair<int, int>>& pairs) const;
    bool shareAnEnd(int a, int b) const {
        return m_v0[a] == m_v0[b] || m_v0[a] == m_v1[b] || m_v1[a] == m_v0[b] ||
               m_v1[a] == m_v1[b];
    }

    const std::vector<double>& m_x0;
    const std::vector<double>& m_y0;
    const std::vector<double>& m_x1;
    const std::vector<double>& m_y1;

    // Per edge: its two ends' numbers (-1 when the edge takes no part), the end more edges meet
    // at, the widening and the last edge whose candidates reached it.
    std::vector<int> m_v0, m_v1, m_hub;
    std::vector<double> m_widening;
    std::vector<int> m_seen;
    // The edges meeting at each end.
    std::vector<int> m_endStart, m_endEdges;
    // The pairs with a common end that are candidates, under their lower edge.
    std::vector<int> m_closeStart, m_close;

    // The grid: origin, cell side, size, and each cell's edges sorted by their hub end (so that
    // the spokes of one fan are skipped as one block).
    double m_gx = 0, m_gy = 0, m_cell = 1;
    int m_cols = 1, m_rows = 1;
    std::vector<int> m_cellStart, m_cellEdges, m_cellHubs;
};

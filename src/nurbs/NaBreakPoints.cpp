/*
 * Reads one direction's knot vector as a row of break points and works out which are corners,
 * which belong together, and which control points go with them. The break-point count sets the
 * size of the bit vectors, corner bits are filled from the knots, and the interpolated flags are
 * then derived from those bits alone. Corner bits must therefore be recomputed after a knot change
 * before flags are taken from them.
 */
#include "nurbs/NaBreakPoints.h"

#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"

namespace NaBreakPoints {

int count(int knotCount, int degree, bool closed) {
    if (degree < 1) return 0;
    return std::max(0, knotCount - 2 * degree - (closed ? 1 : 0));
}

bool computeCornerBits(std::vector<bool>& bits, const std::vector<double>& knots, int degree,
                       bool closed) {
    const int N = static_cast<int>(knots.size());
    const int p = degree;
    const int b = count(N, p, closed);
    if (b == 0) return false;
    bits.assign(b, false);
    if (!closed) {
        // Set by hand because the scan starts at K[p], so it misses equal knots before it and can
        // count a full start run as one.
        bits[0] = true;
        bits[b - 1] = true;
    }
    // An open direction's run stops before the end knot; a closed one runs to the vector's end.
    const int scanEnd = closed ? N - p : N - p - 1;
    const int runEnd = closed ? N : N - p - 1;
    int s = p;
    while (s < scanEnd) {
        int m = 1;
        while (s + m < runEnd && std::fabs(knots[s + m] - knots[s]) <= NaEpsilon) ++m;
        if (m >= p) {
            // Bits s - p .. s - 1 stand for the occurrences s .. s + p - 1.
            for (int k = s - p; k < s; ++k)
                if (k >= 0 && k < b) bits[k] = true;
            s += p;
        } else {
            s += m;
        }
    }
    return true;
}

void setRunSelected(std::vector<bool>& bits, int i, bool select, const std::vector<double>& knots,
                    int degree, bool closed) {
    const int b = static_cast<int>(bits.size());
    const int N = static_cast<int>(knots.size());
    const int p = degree;
    if (i < 0 || i >= b || p + i >= N) return;
    const double u = knots[p + i];
    for (int step = 1;; ++step) {
        const int k = p + i + step;
        if (k >= N || std::fabs(knots[k] - u) > NaEpsilon) break;
        // Past this index the bit number would wrap: with 11 knots, degree 3 and b = 5, selecting
        // bit 4 would reach K[8] and set bit 0, the opposite end.
        if (!closed && k >= b + p) break;
        bits[wrapIndex(i + step, b)] = select;
    }
    for (int step = 1;; ++step) {
        const int k = p + i - step;
        if (k < 0 || std::fabs(knots[k] - u) > NaEpsilon) break;
        if (!closed && k < p) break;
        bits[wrapIndex(i - step, b)] = select;
    }
    bits[i] = select;
}

void interpolatedFlags(std::vector<unsigned char>& flags, const std::vector<bool>& cornerBits,
                       int controlCount, int degree, bool closed, bool lastToo) {
    const int n = std::max(0, controlCount);
    const int p = degree;
    flags.assign(n, 0);
    if (n == 0) return;
    const int corners = static_cast<int>(cornerBits.size());
    int d = 1;
    if (!closed) {
        flags[0] = 1;
        if (lastToo) flags[n - 1] = 1;
    } else if (corners > 0 && cornerBits[0]) {
        // Bits 0 to p - 1 are one seam run, so they flag one control point and the walk resumes at
        // bit p.
        if (p >= 1 && p - 1 < n) flags[p - 1] = 1;
        d = std::max(1, p);
    }
    while (d < corners) {
        if (cornerBits[d]) {
            if (d + p - 1 >= n) break;
            if (d + p - 1 >= 0) flags[d + p - 1] = 1;
            // A full run sets p bits but pins one control point: for p = 3, bits 1 to 3 flag index
            // 3 and d moves to 4.
            d += std::max(1, p);
        } else {
            ++d;
        }
    }
}

void markerIndices(std::vector<int>& out, int i, int breakCount, int controlCount, int degree,
                   bool closed, bool curveRule) {
    const int n = controlCount;
    const int p = degree;
    if (closed) {
        out.push_back(i + p - 2);
        return;
    }
    if (i == 0) {
        out.push_back(0);
        out.push_back(1);
        return;
    }
    if (i == breakCount - 1) {
        if (curveRule) out.push_back(i + p - 2);
        out.push_back(n - 2);
        out.push_back(n - 1);
        return;
    }
    // One below the index interpolatedFlags uses, so for p = 3 a run on bits 1 to 3 marks 2, 3 and
    // 4, the corner and both neighbours.
    out.push_back(i + p - 2);
}

}  // namespace NaBreakPoints

#include "nurbs/NaControlPointFollow.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"

namespace NaControlPointFollow {

namespace {

// One line of control points (a curve, or a row or column of a net) as the rules see it.
struct Line {
    int n = 0;
    bool closed = false;
    std::function<bool(int)> interpolated;
    std::function<int(int)> listed;  // position in the input list, or -1
    std::function<Na3DPoint(int)> position;
};

enum class Outcome { NotApplicable, Done };

// Appends the follow or the turn for point k of the line next to an interpolated point on its
// left (prev) or right (next) side.
Outcome sideRule(const Line& L, int k, bool left, const std::vector<Na3DPoint>& inMoves,
                 std::vector<Na3DPoint>& outMoves, std::vector<int>& outIdx, int outIndex) {
    const int n = L.n;
    if (left) {
        if (!(k > 0 || L.closed)) return Outcome::NotApplicable;
        const int prev = k == 0 ? n - 1 : k - 1;
        if (!L.interpolated(prev)) return Outcome::NotApplicable;
        if (const int at = L.listed(prev); at >= 0) {
            outMoves.push_back(inMoves[at]);
            outIdx.push_back(outIndex);
            return Outcome::Done;
        }
        const int far = prev == 0 ? n - 1 : prev - 1;
        if (!(k > 1 || L.closed)) return Outcome::NotApplicable;
        const int at = L.listed(far);
        if (at < 0) return Outcome::NotApplicable;
        Na3DPoint m;
        if (turnAboutCorner(m, L.position(prev), L.position(far), inMoves[at], L.position(k))) {
            outMoves.push_back(m);
            outIdx.push_back(outIndex);
        }
        return Outcome::Done;
    }
    if (!L.closed && k == n - 1) return Outcome::NotApplicable;
    const int next = k == n - 1 ? 0 : k + 1;
    if (!L.interpolated(next)) return Outcome::NotApplicable;
    if (const int at = L.listed(next); at >= 0) {
        outMoves.push_back(inMoves[at]);
        outIdx.push_back(outIndex);
        return Outcome::Done;
    }
    const int far = next == n - 1 ? 0 : next + 1;
    if (!(k < n - 2 || L.closed)) return Outcome::NotApplicable;
    const int at = L.listed(far);
    if (at < 0) return Outcome::NotApplicable;
    Na3DPoint m;
    if (turnAboutCorner(m, L.position(next), L.position(far), inMoves[at], L.position(k))) {
        outMoves.push_back(m);
        outIdx.push_back(outIndex);
    }
    return Outcome::Done;
}

// Position of each index in the list; an index listed twice counts with its later entry.
std::vector<int> listPositions(const std::vector<int>& indices, int count) {
    std::vector<int> at(std::max(0, count), -1);
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= 0 && indices[i] < count) at[indices[i]] = static_cast<int>(i);
    return at;
}

int wrapOrNone(int i, int n, bool closed) {
    if (i >= 0 && i < n) return i;
    if (!closed || n == 0) return -1;
    return (i % n + n) % n;
}

bool flagged(const std::vector<unsigned char>& f, int i) {
    return i >= 0 && i < static_cast<int>(f.size()) && f[i];
}

}  // namespace

bool turnAboutCorner(Na3DPoint& move, const Na3DPoint& corner, const Na3DPoint& far,
                     const Na3DPoint& farMove, const Na3DPoint& follower) {
    const Na3DPoint a = far - corner;
    const Na3DPoint b = far + farMove - corner;
    const Na3DPoint axis = crossProduct(a, b);
    // The handle has not turned when a x b is below NaEpsilon of the product of the handle's
    // lengths before and after where that product is below 1 (a curve a fraction of a unit
    // across), as the same turn of a handle of unit length is judged; NaEpsilon itself from 1 up.
    const double lengths = std::sqrt(a.squaredLength() * b.squaredLength());
    const double turn = axis.length();
    if (!(turn >= NaEpsilon * std::min(1.0, lengths)) || turn == 0) return false;
    // Nearly parallel unit vectors can give a dot product just beyond 1.
    const double c = std::clamp(dotProduct(naUnitDirection(a), naUnitDirection(b)), -1.0, 1.0);
    const double angle = std::acos(c);
    Na3DTMatrix R;
    // The rotation takes only the axis's direction; brought to unit size by a power of two, a
    // short axis gives it as a long one does.
    if (!setRotateAxisMatrix(R, angle, naScaledDirection(axis))) return false;
    Na3DPoint rotated;
    R.transformPoint(rotated, follower - corner);
    // The rotation matrix has no translation, so turning about the corner is R applied to the
    // offset from it.
    move = corner + rotated - follower;
    return true;
}

void extendCurveMoves(std::vector<Na3DPoint>& moves, std::vector<int>& indices,
                      const std::vector<Na3DPoint>& positions,
                      const std::vector<unsigned char>& interpolated, bool closed) {
    const int n = static_cast<int>(positions.size());
    const std::vector<int> at = listPositions(indices, n);
    Line L;
    L.n = n;
    L.closed = closed;
    L.interpolated = [&](int i) { return flagged(interpolated, i); };
    L.listed = [&](int i) { return i >= 0 && i < n ? at[i] : -1; };
    L.position = [&](int i) { return positions[i]; };
    std::vector<Na3DPoint> outMoves;
    std::vector<int> outIdx;
    for (int k = 0; k < n; ++k) {
        if (at[k] >= 0) {
            outMoves.push_back(moves[at[k]]);
            outIdx.push_back(k);
            continue;
        }
        if (flagged(interpolated, k)) continue;
        if (sideRule(L, k, true, moves, outMoves, outIdx, k) == Outcome::Done) continue;
        sideRule(L, k, false, moves, outMoves, outIdx, k);
    }
    moves.swap(outMoves);
    indices.swap(outIdx);
}

void extendSurfaceMoves(std::vector<Na3DPoint>& moves, std::vector<int>& indices,
                        const SurfaceNet& net) {
    const int nu = net.nu, nv = net.nv;
    const std::vector<int> at = listPositions(indices, nu * nv);
    const std::vector<Na3DPoint>& P = *net.positions;
    const std::vector<unsigned char>& fu = *net.flagsU;
    const std::vector<unsigned char>& fv = *net.flagsV;
    auto flagU = [&](int i) { return flagged(fu, wrapOrNone(i, nu, net.closedU)); };
    auto flagV = [&](int i) { return flagged(fv, wrapOrNone(i, nv, net.closedV)); };
    std::vector<Na3DPoint> outMoves;
    std::vector<int> outIdx;
    for (int r = 0; r < nv; ++r) {
        const bool rowNear = net.degreeV != 1 && (flagV(r - 1) || flagV(r + 1));
        Line row;
        row.n = nu;
        row.closed = net.closedU;
        row.interpolated = [&](int i) { return flagged(fu, i); };
        row.listed = [&, r](int i) { return at[i + r * nu]; };
        row.position = [&, r](int i) { return P[i + static_cast<size_t>(r) * nu]; };
        for (int k = 0; k < nu; ++k) {
            const int index = k + r * nu;
            if (at[index] >= 0) {
                outMoves.push_back(moves[at[index]]);
                outIdx.push_back(index);
                continue;
            }
            if (flagged(fu, k) && flagged(fv, r)) continue;
            const bool colNear = flagU(k - 1) || flagU(k + 1);
            if (colNear && rowNear && net.degreeU != 1) continue;
            Line column;
            column.n = nv;
            column.closed = net.closedV;
            column.interpolated = [&](int i) { return flagged(fv, i); };
            column.listed = [&, k](int i) { return at[k + i * nu]; };
            column.position = [&, k](int i) { return P[k + static_cast<size_t>(i) * nu]; };
            if (net.degreeU != 1) {
                if (sideRule(row, k, true, moves, outMoves, outIdx, index) == Outcome::Done)
                    continue;
                if (sideRule(row, k, false, moves, outMoves, outIdx, index) == Outcome::Done)
                    continue;
            }
            if (net.degreeV != 1) {
                if (sideRule(column, r, true, moves, outMoves, outIdx, index) == Outcome::Done)
                    continue;
                sideRule(column, r, false, moves, outMoves, outIdx, index);
            }
        }
    }
    moves.swap(outMoves);
    indices.swap(outIdx);
}

void appendDiagonalMoves(std::vector<Na3DPoint>& moves, std::vector<int>& indices,
                         std::vector<Na3DPoint>& positions, const SurfaceNet& net) {
    const int nu = net.nu, nv = net.nv;
    if (net.degreeU == 1) return;
    // The first pass's entries: the index of each in the list (later entries win).
    const std::vector<int> first = listPositions(indices, nu * nv);
    const std::vector<Na3DPoint> firstMoves = moves;
    const std::vector<unsigned char>& fu = *net.flagsU;
    const std::vector<unsigned char>& fv = *net.flagsV;
    auto flagU = [&](int i) { return flagged(fu, wrapOrNone(i, nu, net.closedU)); };
    auto flagV = [&](int i) { return flagged(fv, wrapOrNone(i, nv, net.closedV)); };
    auto P = [&](int k, int r) -> Na3DPoint& { return positions[k + static_cast<size_t>(r) * nu]; };
    for (int r = 0; r < nv; ++r) {
        int rowSide = 0;
        if (net.degreeV != 1) {
            if (flagV(r - 1)) rowSide = -1;
            if (flagV(r + 1)) rowSide = 1;
        }
        if (rowSide == 0) continue;
        for (int k = 0; k < nu; ++k) {
            if (first[k + r * nu] >= 0) continue;
            if (flagged(fu, k) && flagged(fv, r)) continue;
            int colSide = 0;
            if (flagU(k - 1)) colSide = -1;
            if (flagU(k + 1)) colSide = 1;
            if (colSide == 0) continue;
            const int cu = wrapOrNone(k + colSide, nu, net.closedU);
            const int rv = wrapOrNone(r + rowSide, nv, net.closedV);
            if (cu < 0 || rv < 0) continue;
            const int atSide = first[cu + r * nu];
            const int atRow = first[k + rv * nu];
            if (atSide < 0 && atRow < 0) continue;
            const Na3DPoint A = P(cu, r), B = P(k, rv), C = P(cu, rv);
            Na3DPoint move;
            if (A == C && atRow >= 0) {
                move = firstMoves[atRow];
            } else if (B == C && atSide >= 0) {
                move = firstMoves[atSide];
            } else {
                const Na3DPoint target = A + B - C;
                if (target == P(k, r)) continue;
                move = target - P(k, r);
            }
            P(k, r) += move;
            moves.push_back(move);
            indices.push_back(k + r * nu);
        }
    }
}

}  // namespace NaControlPointFollow

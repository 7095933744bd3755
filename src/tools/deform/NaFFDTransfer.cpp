/*
 * Maps points through a Bernstein volume spanned by a tilted box of lattice vertices. setFrame
 * comes first: it fixes the box, its inverse matrix and the regular vertices, which setFrameVertex
 * may then move one at a time. transferPoints turns each point into box parameters, builds one row
 * of weights per axis and sums the weighted vertices. The parameters depend on the box alone, so
 * moving a vertex changes where a point lands, not how it is weighted.
 */
#include "tools/deform/NaFFDTransfer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"

namespace {

constexpr unsigned kTableDegrees = 64;  // C(63, k) still fits in 64 bits

// C(d, k) for d < 64, summed exactly in 64-bit integers and rounded once into a double.
const std::array<std::array<double, kTableDegrees>, kTableDegrees>& binomials() {
    // Built once, on first use; C++ makes the initialisation of a function static thread-safe,
    // which the concurrent use of a const mapping relies on. Row d needs row d - 1: C(4, 2) = 3 +
    // 3 = 6.
    static const auto table = [] {
        std::array<std::array<std::uint64_t, kTableDegrees>, kTableDegrees> exact{};
        std::array<std::array<double, kTableDegrees>, kTableDegrees> out{};
        for (unsigned d = 0; d < kTableDegrees; ++d) {
            exact[d][0] = exact[d][d] = 1;
            for (unsigned k = 1; k < d; ++k) exact[d][k] = exact[d - 1][k - 1] + exact[d - 1][k];
            for (unsigned k = 0; k <= d; ++k) out[d][k] = static_cast<double>(exact[d][k]);
        }
        return out;
    }();
    return table;
}

double binomial(unsigned d, unsigned k) {
    if (k > d) return 0;
    if (d < kTableDegrees) return binomials()[d][k];
    // Beyond the table: the product form in floating point, which cannot overflow for the
    // coefficients a double can hold.
    if (k > d - k) k = d - k;
    // After step r, c is C(d - k + r, r), a whole number, so each division comes out even while c
    // is exact in a double. C(64, 2) runs 1, 63, 63 · 64 / 2 = 2016.
    double c = 1;
    for (unsigned r = 1; r <= k; ++r) c = c * (d - k + r) / r;
    return std::round(c);
}

// x^e by repeated squaring, starting from 1, so that 0^0 is 1.
double power(double x, unsigned e) {
    double result = 1, base = x;
    while (e) {
        if (e & 1u) result *= base;
        base *= base;
        e >>= 1;
    }
    return result;
}

// The d + 1 Bernstein values of degree d at x, from running powers.
void basisRow(double* out, unsigned d, double x) {
    // These arrays and the table row limit d to 63, which is the largest count (64) less one.
    // Raising kMaxCount means raising kTableDegrees too, and 64-bit sums overflow from d = 68.
    double up[kTableDegrees], down[kTableDegrees];
    up[0] = down[0] = 1;
    const double y = 1 - x;
    for (unsigned e = 1; e <= d; ++e) {
        up[e] = up[e - 1] * x;
        down[e] = down[e - 1] * y;
    }
    const auto& c = binomials()[d];
    // The values sum to 1. For d = 2 and x = 0.25 they are 0.5625, 0.375 and 0.0625.
    for (unsigned i = 0; i <= d; ++i) out[i] = c[i] * down[d - i] * up[i];
}

// Shifts a coordinate measured from the box centre into 0..1: q = 1 on a side of 4 gives (1 + 2) /
// 4 = 0.75. The flat case also keeps a zero side from being divided by.
double boxParameter(double q, double size, double flat) {
    return std::abs(size) > flat ? (q + size / 2) / size : 0.5;
}

}  // namespace

double bernsteinBasis(unsigned i, unsigned d, double x) {
    if (i > d) return 0;
    return binomial(d, i) * power(1 - x, d - i) * power(x, i);
}

bool NaFFDTransfer::setFrame(const double angles[3], const Na3DPoint& centre, const double size[3],
                             const unsigned counts[3]) {
    std::uint64_t total = 1;
    for (int a = 0; a < 3; ++a) {
        // All counts are checked before any member is written, so a refusal keeps the former
        // lattice. A count of at least 2 also keeps the spacings below from dividing by zero.
        if (counts[a] < 2 || counts[a] > kMaxCount) return false;
        total *= counts[a];
    }
    if (total > kMaxVertices) return false;
    m_l = counts[0];
    m_m = counts[1];
    m_n = counts[2];
    m_sx = size[0];
    m_sy = size[1];
    m_sz = size[2];
    m_ax = angles[0];
    m_ay = angles[1];
    m_az = angles[2];
    m_cx = centre.x;
    m_cy = centre.y;
    m_cz = centre.z;
    m_flat =
        naLengthTolerance(NaEpsilon, std::max({std::abs(m_sx), std::abs(m_sy), std::abs(m_sz)}),
                          naLargestCoordinate(centre));
    // The box is turned about its centre and then placed, so the inverse shifts back first and
    // then turns by the negated angles in reverse order.
    Na3DTMatrix rotate, place, unrotate, unplace;
    setRotateXYZMatrix(rotate, m_ax, m_ay, m_az);
    setTranslateMatrix(place, m_cx, m_cy, m_cz);
    setRotateZYXMatrix(unrotate, -m_ax, -m_ay, -m_az);
    setTranslateMatrix(unplace, -m_cx, -m_cy, -m_cz);
    const Na3DTMatrix toWorld = place * rotate;
    m_toBox = unrotate * unplace;
    const double dx = m_sx / (m_l - 1), dy = m_sy / (m_m - 1), dz = m_sz / (m_n - 1);
    m_vertices.clear();
    m_vertices.reserve(static_cast<size_t>(total));
    m_packed.resize(static_cast<size_t>(total) * 3);
    // i runs fastest, then j, then k; setFrameVertex and transferPoints both count on this order.
    for (unsigned k = 0; k < m_n; ++k)
        for (unsigned j = 0; j < m_m; ++j)
            for (unsigned i = 0; i < m_l; ++i) {
                Na3DPoint p;
                toWorld.transformPoint(
                    p, Na3DPoint(i * dx - m_sx / 2, j * dy - m_sy / 2, k * dz - m_sz / 2));
                const size_t at = m_vertices.size();
                m_vertices.push_back(p);
                m_packed[3 * at] = p.x;
                m_packed[3 * at + 1] = p.y;
                m_packed[3 * at + 2] = p.z;
            }
    return true;
}

bool NaFFDTransfer::setFrameVertex(const Na3DPoint& p, unsigned i, unsigned j, unsigned k) {
    if (i >= m_l || j >= m_m || k >= m_n) return false;
    // With l = 3 and m = 2, vertex (1, 1, 1) is at 1 + 3 · (1 + 2 · 1) = 10. Both copies must be
    // written, since transferPoints reads only the packed one.
    const size_t at = i + static_cast<size_t>(m_l) * (j + static_cast<size_t>(m_m) * k);
    m_vertices[at] = p;
    m_packed[3 * at] = p.x;
    m_packed[3 * at + 1] = p.y;
    m_packed[3 * at + 2] = p.z;
    return true;
}

void NaFFDTransfer::boxParameters(const Na3DPoint& p, double& s, double& t, double& u) const {
    Na3DPoint q;
    m_toBox.transformPoint(q, p);
    s = boxParameter(q.x, m_sx, m_flat);
    t = boxParameter(q.y, m_sy, m_flat);
    u = boxParameter(q.z, m_sz, m_flat);
}

bool NaFFDTransfer::transferPoints(std::vector<Na3DPoint>& points) const {
    if (m_vertices.empty()) return points.empty();
    double bs[kMaxCount], bt[kMaxCount], bu[kMaxCount];
    const unsigned l = m_l, m = m_m, n = m_n;
    const double* v = m_packed.data();
    for (Na3DPoint& p : points) {
        double s, t, u;
        boxParameters(p, s, t, u);
        const double lo = -NaEpsilon, hi = 1 + NaEpsilon;
        // Written as a negated conjunction so that a NaN parameter is refused as well.
        if (!(s >= lo && s <= hi && t >= lo && t <= hi && u >= lo && u <= hi)) return false;
        basisRow(bs, l - 1, s);
        basisRow(bt, m - 1, t);
        basisRow(bu, n - 1, u);
        // Sum over i, then j, then k: the same sum as the triple product term by term, in
        // l·m·n + m·n + n steps.
        double px = 0, py = 0, pz = 0;
        const double* row = v;
        for (unsigned k = 0; k < n; ++k) {
            double tx = 0, ty = 0, tz = 0;
            for (unsigned j = 0; j < m; ++j) {
                double sx = 0, sy = 0, sz = 0;
                for (unsigned i = 0; i < l; ++i, row += 3) {
                    const double w = bs[i];
                    sx += w * row[0];
                    sy += w * row[1];
                    sz += w * row[2];
                }
                const double w = bt[j];
                tx += w * sx;
                ty += w * sy;
                tz += w * sz;
            }
            const double w = bu[k];
            px += w * tx;
            py += w * ty;
            pz += w * tz;
        }
        // On a side of 4 with three regular vertices at -2, 0 and 2, parameter 0.75 gives -2 ·
        // 0.0625 + 2 · 0.5625 = 1, the coordinate it came from.
        p.set(px, py, pz);
    }
    return true;
}

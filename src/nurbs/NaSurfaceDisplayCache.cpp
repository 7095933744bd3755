/*
 * Turns a NURBS surface into display data held as flat float arrays, and answers questions about
 * single triangles and patches from those arrays. A grid build tabulates basis values once per
 * direction and combines them into points and normals; a trimmed build copies the triangles of a
 * separate tessellator. Both write the same position and normal arrays, and the trimmed flag tells
 * the readers which layout applies, so a build must come before its readers. Iso-lines and
 * outlines form a second, independent set of data, where building one kind drops the other.
 */
#include "nurbs/NaSurfaceDisplayCache.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/NaConstants.h"
#include "nurbs/NaKnotBasis.h"
#include "nurbs/NaNurbsDetail.h"
#include "nurbs/NaTrimmedSurface.h"

namespace {

// Border normals are taken this far inside their own patch, so that the two copies of a point on
// a crease carry the normals of their own sides.
constexpr double kBorderInset = 5 * NaEpsilon;

// The C++ remainder takes the sign of the dividend, hence the correction: -1 with n = 5 gives -1,
// then 4.
int wrapIndex(int i, int n) {
    const int r = i % n;
    return r < 0 ? r + n : r;
}

// An empty range maps everything to 0 instead of dividing by zero.
double normalised(double x, double start, double end) {
    const double len = end - start;
    return len != 0.0 ? (x - start) / len : 0.0;
}

// Basis rows of one direction for the grid: per patch, the d + 1 sample parameters of the patch
// and two rows for the border normals (first and last sample moved inside the patch). A row holds
// the p + 1 basis values and their first derivatives, and the p + 1 control indexes it combines.
struct BasisRows {
    int p = 0;
    int rowsPerPatch = 0;
    // Both pointers borrow vectors owned by the cache, so the tables outlive this struct and their
    // storage serves the next build.
    std::vector<double>* values = nullptr;
    std::vector<int>* indexes = nullptr;

    // A row takes 2(p + 1) doubles. With p = 2 and 7 rows per patch, row 0 of patch 1 starts at
    // double 42. The pointer is good only until the vector is resized.
    double* row(int patch, int r) const {
        return values->data() + static_cast<size_t>(patch * rowsPerPatch + r) * 2 * (p + 1);
    }
    int* rowIndexes(int patch, int r) const {
        return indexes->data() + static_cast<size_t>(patch * rowsPerPatch + r) * (p + 1);
    }
};

// Fills the rows of every valid patch of one direction; invalid patches get no rows.
void buildRows(BasisRows& rows, const std::vector<double>& knots, int p, int n, int patches, int d,
               const std::vector<unsigned char>& valid) {
    using NaCurveSurfaceOps::computeBasisDerivatives;
    using NaCurveSurfaceOps::findKnotSpan;
    rows.p = p;
    // Samples 0 to d, then row d + 1 for the border normal at the patch start and row d + 2 for
    // the one at its end.
    rows.rowsPerPatch = d + 3;
    const size_t rowCount = static_cast<size_t>(patches) * rows.rowsPerPatch;
    if (rows.values->size() != rowCount * 2 * (p + 1)) rows.values->resize(rowCount * 2 * (p + 1));
    if (rows.indexes->size() != rowCount * (p + 1)) rows.indexes->resize(rowCount * (p + 1));
    const int N = static_cast<int>(knots.size());
    // The usable parameter range leaves out p knots at each end, so patch i lies in knot span p +
    // i.
    const double start = knots[p], end = knots[N - p - 1];
    for (int i = 0; i < patches; ++i) {
        if (!valid[i]) continue;
        const int span = p + i;
        const double k0 = knots[span], k1 = knots[span + 1];
        for (int r = 0; r < rows.rowsPerPatch; ++r) {
            double t;
            // The span stays that of the patch even for the sample at k1, which is also the start
            // of the next span. Values and derivatives there thus come from this patch's side.
            int s = span;
            if (r <= d) {
                t = k0 + r * (k1 - k0) / d;
            } else {
                t = r == d + 1 ? k0 + kBorderInset : k1 - kBorderInset;
                // A patch narrower than the inset at either end of the range would otherwise be
                // sampled outside the surface.
                t = std::clamp(t, start, end);
                // A patch narrower than the inset puts the border sample into a neighbour span.
                if (t < k0 || t > k1) s = findKnotSpan(t, knots, p);
                // A failed span search falls back to the patch's own span, which keeps the control
                // indexes below meaningful.
                if (s < 0) s = span;
            }
            double* out = rows.row(i, r);
            // Writes p + 1 values followed by p + 1 first derivatives, the layout that evaluate()
            // splits again.
            computeBasisDerivatives(out, t, s, 1, knots, p);
            int* idx = rows.rowIndexes(i, r);
            // A closed direction runs past its last control point and wraps: with n = 5 and p = 3,
            // span 7 combines 4, 0, 1, 2. In an open direction the indexes already lie within 0 to
            // n - 1.
            for (int c = 0; c <= p; ++c) idx[c] = wrapIndex(s - p + c, n);
        }
    }
}

// Point and unit normal of the surface from one u row and one v row (homogeneous sums, then the
// rational quotient rule as the surface's own evaluation does it).
void evaluate(Na3DPoint* point, Na3DPoint& normal, const std::vector<Na3DHPoint>& net, int nu,
              const double* bu, const int* iu, int pu, const double* bv, const int* iv, int pv) {
    // Homogeneous sums of the point and its u and v derivatives; component 3 is the weight.
    double S[4] = {0, 0, 0, 0}, Su[4] = {0, 0, 0, 0}, Sv[4] = {0, 0, 0, 0};
    const double* Nu = bu;
    const double* dNu = bu + pu + 1;
    const double* Nv = bv;
    const double* dNv = bv + pv + 1;
    for (int s = 0; s <= pv; ++s) {
        // The net stores u fastest, so v row iv[s] begins at iv[s] * nu.
        const size_t base = static_cast<size_t>(iv[s]) * nu;
        // Each v row is first reduced along u, to a value (t0) and a u derivative (t1). The v
        // basis then weights these, which avoids multiplying both basis values at every control
        // point.
        double t0[4] = {0, 0, 0, 0}, t1[4] = {0, 0, 0, 0};
        for (int r = 0; r <= pu; ++r) {
            const Na3DHPoint& P = net[base + iu[r]];
            for (unsigned c = 0; c < 4; ++c) {
                t0[c] += Nu[r] * P[c];
                t1[c] += dNu[r] * P[c];
            }
        }
        for (int c = 0; c < 4; ++c) {
            S[c] += Nv[s] * t0[c];
            Su[c] += Nv[s] * t1[c];
            Sv[c] += dNv[s] * t0[c];
        }
    }
    const double w = S[3];
    const Na3DPoint P(S[0] / w, S[1] / w, S[2] / w);
    // With P = A / w the quotient rule gives P' = (A' - w' P) / w, so the point must be computed
    // before its derivatives.
    const Na3DPoint du = (Na3DPoint(Su[0], Su[1], Su[2]) - Su[3] * P) * (1.0 / w);
    const Na3DPoint dv = (Na3DPoint(Sv[0], Sv[1], Sv[2]) - Sv[3] * P) * (1.0 / w);
    // Callers that only want a border normal pass null and keep the point they have.
    if (point) *point = P;
    // The order du x dv fixes the side the normal points to and matches the corner order in
    // getTriangle().
    normal = crossProduct(du, dv).normalized();
}

void storePoint(std::vector<float>& a, size_t at, const Na3DPoint& p) {
    a[at] = static_cast<float>(p.x);
    a[at + 1] = static_cast<float>(p.y);
    a[at + 2] = static_cast<float>(p.z);
}

Na3DPoint readPoint(const std::vector<float>& a, size_t at) {
    return Na3DPoint(a[at], a[at + 1], a[at + 2]);
}

}  // namespace

// ---- grid ---------------------------------------------------------------------------------------

void NaSurfaceDisplayCache::updateGrid(const Na3DNurbsSurface& surface, int d) {
    m_trimmed = false;
    m_texCoords.clear();
    // At least one division, because the sample step divides by d.
    m_d = std::max(1, d);
    d = m_d;
    if (surface.isEmpty()) {
        m_Su = m_Sv = 0;
        m_rowLength = 0;
        m_valueCount = 0;
        return;
    }
    const int pu = surface.getDegree(1), pv = surface.getDegree(2);
    const std::vector<double>& ku = surface.getKnots(1);
    const std::vector<double>& kv = surface.getKnots(2);
    const int nu = surface.getControlPointCount(1), nv = surface.getControlPointCount(2);
    // Knots less p at each end, less one, gives the spans: 10 knots of degree 3 give 3 patches.
    const int Su = static_cast<int>(ku.size()) - 2 * pu - 1;
    const int Sv = static_cast<int>(kv.size()) - 2 * pv - 1;
    m_cellsU = nu - 1 + (surface.isClosed(1) ? 1 : 0);
    // Too few knots for a single span leaves a value count of 0, which getTriangleCount() and
    // isPatchValid() treat as no grid.
    if (Su <= 0 || Sv <= 0) {
        m_Su = std::max(0, Su);
        m_Sv = std::max(0, Sv);
        m_rowLength = 0;
        m_valueCount = 0;
        return;
    }
    m_Su = Su;
    m_Sv = Sv;

    // Step 1: the arrays keep their storage while the size stays.
    const int R = (d + 1) * Su;
    // Counts floats: d = 4 with 3 by 2 patches gives 15 columns by 10 rows, so 450.
    const int need = 3 * R * (d + 1) * Sv;
    // The array size is tested as well because a trimmed build counts m_valueCount in other units,
    // so equal counts alone do not prove equal storage. Normals are always sized along with
    // positions and need no test of their own.
    if (need != m_valueCount || m_positions.size() != static_cast<size_t>(need)) {
        m_positions.resize(need);
        m_normals.resize(need);
    }
    m_valueCount = need;
    m_rowLength = R;

    // Patch borders and validity.
    const double uStart = ku[pu], uEnd = ku[ku.size() - pu - 1];
    const double vStart = kv[pv], vEnd = kv[kv.size() - pv - 1];
    // Borders are kept as fractions of the usable range, so the first is 0 and the last is 1
    // whatever the knot values.
    m_uBorders.resize(Su + 1);
    m_vBorders.resize(Sv + 1);
    m_uValid.resize(Su);
    m_vValid.resize(Sv);
    for (int i = 0; i <= Su; ++i) m_uBorders[i] = normalised(ku[pu + i], uStart, uEnd);
    for (int j = 0; j <= Sv; ++j) m_vBorders[j] = normalised(kv[pv + j], vStart, vEnd);
    // Repeated knots make spans of no length. These flags must be set before buildRows(), which
    // skips such patches, and the loop below must skip the same ones since their rows hold nothing
    // current.
    for (int i = 0; i < Su; ++i) m_uValid[i] = (ku[pu + i + 1] - ku[pu + i]) >= NaEpsilon;
    for (int j = 0; j < Sv; ++j) m_vValid[j] = (kv[pv + j + 1] - kv[pv + j]) >= NaEpsilon;

    // Basis values of every sample parameter, once per direction.
    BasisRows rowsU{0, 0, &m_basisU, &m_spanU};
    BasisRows rowsV{0, 0, &m_basisV, &m_spanV};
    buildRows(rowsU, ku, pu, nu, Su, d, m_uValid);
    buildRows(rowsV, kv, pv, nv, Sv, d, m_vValid);

    // Steps 2 to 4: the points and normals of every computed patch.
    const std::vector<Na3DHPoint>& net = surface.getHControlNet();
    for (int j = 0; j < Sv; ++j) {
        if (!m_vValid[j]) continue;
        for (int i = 0; i < Su; ++i) {
            if (!m_uValid[i]) continue;
            for (int b = 0; b <= d; ++b) {
                const int r = j * (d + 1) + b;
                const double* bv = rowsV.row(j, b);
                const int* iv = rowsV.rowIndexes(j, b);
                const bool vBorder = b == 0 || b == d;
                // The inset row replacing sample b when b lies on a v border; it is not used for
                // inner samples.
                const int bInset = b == 0 ? d + 1 : d + 2;
                for (int a = 0; a <= d; ++a) {
                    // Each patch adds d + 1 columns, not d. With d = 4 and 3 patches along u,
                    // sample a = 2 of patch (1, 0) is column 7 and starts at float 21.
                    const size_t at = 3 * (static_cast<size_t>(r) * R + i * (d + 1) + a);
                    Na3DPoint p, n;
                    evaluate(&p, n, net, nu, rowsU.row(i, a), rowsU.rowIndexes(i, a), pu, bv, iv,
                             pv);
                    const bool uBorder = a == 0 || a == d;
                    // Only the normal is taken again at the inset. The position stays on the exact
                    // border, so neighbouring patches meet without a gap. A direction that is not
                    // on a border keeps its ordinary sample.
                    if (uBorder || vBorder) {
                        const int ra = uBorder ? (a == 0 ? d + 1 : d + 2) : a;
                        const int rb = vBorder ? bInset : b;
                        evaluate(nullptr, n, net, nu, rowsU.row(i, ra), rowsU.rowIndexes(i, ra), pu,
                                 rowsV.row(j, rb), rowsV.rowIndexes(j, rb), pv);
                    }
                    storePoint(m_positions, at, p);
                    storePoint(m_normals, at, n);
                }
            }
        }
    }
}

// ---- trimmed ------------------------------------------------------------------------------------

void NaSurfaceDisplayCache::updateTrimmed(const Na3DNurbsSurface& surface,
                                          const std::vector<Trim>& trims, int d) {
    // Setting the patch counts to 0 below makes isPatchValid() refuse every patch while trimmed
    // data is held.
    m_trimmed = true;
    m_d = std::max(1, d);
    m_Su = m_Sv = 0;
    m_rowLength = 0;
    std::vector<Na3DPoint> positions, normals;
    std::vector<Na2DPoint> params;
    std::vector<int> c0, c1, c2;
    try {
        NaTrimmedSurface ts(surface);
        for (const Trim& t : trims) {
            // A trim with both curves is passed as a pair, one with a single curve by its kind,
            // and one with neither is skipped.
            if (t.model && t.parameter)
                ts.addCurvePair(*t.model, *t.parameter);
            else if (t.parameter)
                ts.addParameterCurve(*t.parameter);
            else if (t.model)
                ts.addModelCurve(*t.model);
        }
        // Emptying c0 alone is enough to drop all triangles, since the triangle count is the
        // smallest of the three index lists.
        if (!ts.tessellate(positions, normals, params, c0, c1, c2, m_d, 4 * m_d)) c0.clear();
    } catch (...) {
        // A failed tessellation leaves fewer or no triangles; the figure still shows its outlines.
        c0.clear();
    }
    const size_t G = std::min({c0.size(), c1.size(), c2.size()});
    // Corners are stored per triangle without sharing, 3 corners of 3 floats. The zero fill is
    // what a corner skipped below keeps.
    m_positions.assign(9 * G, 0.0f);
    m_normals.assign(9 * G, 0.0f);
    m_texCoords.assign(6 * G, 0.0f);
    // Counts corners here, three per triangle, whereas the grid build counts floats;
    // getTriangleCount() divides accordingly.
    m_valueCount = static_cast<int>(3 * G);
    double u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    surface.getParamRange(u0, u1, 1);
    surface.getParamRange(v0, v1, 2);
    for (size_t m = 0; m < G; ++m) {
        const int corner[3] = {c0[m], c1[m], c2[m]};
        for (int k = 0; k < 3; ++k) {
            const int c = corner[k];
            // An index outside any of the three lists is skipped before it is used.
            if (c < 0 || static_cast<size_t>(c) >= positions.size() ||
                static_cast<size_t>(c) >= normals.size() || static_cast<size_t>(c) >= params.size())
                continue;
            storePoint(m_positions, 9 * m + 3 * k, positions[c]);
            storePoint(m_normals, 9 * m + 3 * k, normals[c]);
            // Scaled to the surface's parameter range, like the patch borders of a grid, so both
            // modes give parameters on the same 0 to 1 scale.
            m_texCoords[6 * m + 2 * k] = static_cast<float>(normalised(params[c].x, u0, u1));
            m_texCoords[6 * m + 2 * k + 1] = static_cast<float>(normalised(params[c].y, v0, v1));
        }
    }
}

// The patch borders, validity flags and basis scratch stay behind. They are out of use because the
// patch and value counts are 0.
void NaSurfaceDisplayCache::clear() {
    m_trimmed = false;
    m_d = 0;
    m_Su = m_Sv = 0;
    m_rowLength = 0;
    m_valueCount = 0;
    m_positions.clear();
    m_normals.clear();
    m_texCoords.clear();
    m_hasIsoLines = m_hasOutlines = false;
    m_alongU.clear();
    m_alongV.clear();
    m_outlinePoints.clear();
    m_outlineOffsets.clear();
}

// ---- readers ------------------------------------------------------------------------------------

int NaSurfaceDisplayCache::getTriangleCount() const {
    if (m_trimmed) return m_valueCount / 3;
    if (m_valueCount == 0 || m_Su <= 0 || m_Sv <= 0) return 0;
    // Includes the triangles of patches that were not computed, so callers need isTriangleValid()
    // for each. With d = 4 and 3 by 2 patches there are 12 by 8 cells and 192 triangles.
    return 2 * (m_d * m_Su) * (m_d * m_Sv);
}

// Splits a triangle number into patch (i, j) and cell (a, b) inside it. With d = 4 and 3 patches
// along u, k = 59 is cell 29, column 5 of row 2, so patch (1, 0) and cell (1, 2). It needs a grid
// build with at least one patch, as it divides by the cells per row.
void NaSurfaceDisplayCache::locateCell(int& i, int& j, int& a, int& b, int k) const {
    const int cellsU = m_d * m_Su;
    const int cc = (k / 2) % cellsU;
    const int cr = (k / 2) / cellsU;
    i = cc / m_d;
    j = cr / m_d;
    a = cc % m_d;
    b = cr % m_d;
}

void NaSurfaceDisplayCache::getTriangle(Na3DPoint p[3], Na3DPoint n[3], int k) const {
    if (m_trimmed) {
        for (int c = 0; c < 3; ++c) {
            p[c] = readPoint(m_positions, 9 * static_cast<size_t>(k) + 3 * c);
            n[c] = readPoint(m_normals, 9 * static_cast<size_t>(k) + 3 * c);
        }
        return;
    }
    int i, j, a, b;
    locateCell(i, j, a, b, k);
    // Cells become grid points by counting d + 1 points per patch. Since a and b are at most d -
    // 1, the corner one further on still belongs to the same patch.
    const int c = a + (m_d + 1) * i;
    const int r = b + (m_d + 1) * j;
    int cols[3], rows[3];
    // Both halves list their corners in the same turning sense in (u, v), so the two triangles of
    // a cell face the same side.
    if (k % 2 == 0) {
        cols[0] = c, rows[0] = r;
        cols[1] = c + 1, rows[1] = r;
        cols[2] = c, rows[2] = r + 1;
    } else {
        cols[0] = c + 1, rows[0] = r;
        cols[1] = c + 1, rows[1] = r + 1;
        cols[2] = c, rows[2] = r + 1;
    }
    for (int q = 0; q < 3; ++q) {
        const size_t at = 3 * (static_cast<size_t>(rows[q]) * m_rowLength + cols[q]);
        p[q] = readPoint(m_positions, at);
        n[q] = readPoint(m_normals, at);
    }
}

// Valid only after a trimmed build, since a grid build empties the texture coordinates; a grid
// uses getTriangleParams() instead.
void NaSurfaceDisplayCache::getTriangleTexCoords(float s[3], float t[3], int k) const {
    for (int c = 0; c < 3; ++c) {
        s[c] = m_texCoords[6 * static_cast<size_t>(k) + 2 * c];
        t[c] = m_texCoords[6 * static_cast<size_t>(k) + 2 * c + 1];
    }
}

void NaSurfaceDisplayCache::getTriangleParams(float& uLeft, float& uRight, float& vBottom,
                                              float& vTop, bool& firstHalf, int k) const {
    int i, j, a, b;
    locateCell(i, j, a, b, k);
    const double sa = m_uBorders[i], sb = m_uBorders[i + 1];
    const double ta = m_vBorders[j], tb = m_vBorders[j + 1];
    // A double, so that a / d is a fraction and not an integer division. For a patch from 0.25 to
    // 0.5 with d = 4, cell a = 1 runs from 0.3125 to 0.375.
    const double d = m_d;
    uLeft = static_cast<float>(sa * (1 - a / d) + sb * (a / d));
    uRight = static_cast<float>(sa * (1 - (a + 1) / d) + sb * ((a + 1) / d));
    vBottom = static_cast<float>(ta * (1 - b / d) + tb * (b / d));
    vTop = static_cast<float>(ta * (1 - (b + 1) / d) + tb * ((b + 1) / d));
    firstHalf = k % 2 == 0;
}

bool NaSurfaceDisplayCache::isTriangleValid(int k) const {
    if (m_trimmed) return true;
    int i, j, a, b;
    locateCell(i, j, a, b, k);
    return isPatchValid(i, j);
}

// The range tests come first because they protect the two flag lookups.
bool NaSurfaceDisplayCache::isPatchValid(int i, int j) const {
    if (m_trimmed || i < 0 || j < 0 || i >= m_Su || j >= m_Sv || m_valueCount == 0) return false;
    return m_uValid[i] && m_vValid[j];
}

int NaSurfaceDisplayCache::getTrianglePatchIndex(int k) const {
    if (m_trimmed) return k;
    int i, j, a, b;
    locateCell(i, j, a, b, k);
    // The row stride is m_cellsU, not the patch count. An open cubic direction with 6 control
    // points has 3 patches but a stride of 5, so patch (2, 1) is element 7.
    return j * m_cellsU + i;
}

// The caller provides 3(d + 1)^2 floats for each array, 75 when d = 4. Validity is not checked, so
// an uncomputed patch yields whatever its block holds.
void NaSurfaceDisplayCache::getPatchGrid(float* positions, float* normals, int i, int j) const {
    const int d = m_d;
    size_t out = 0;
    for (int b = 0; b <= d; ++b) {
        const size_t rowAt = 3 * (static_cast<size_t>(j * (d + 1) + b) * m_rowLength + i * (d + 1));
        for (int a = 0; a <= d; ++a) {
            for (int c = 0; c < 3; ++c) {
                positions[out + c] = m_positions[rowAt + 3 * a + c];
                normals[out + c] = m_normals[rowAt + 3 * a + c];
            }
            out += 3;
        }
    }
}

// Needs a grid build and a patch within its counts; the indexes are used unchecked.
void NaSurfaceDisplayCache::getPatchParams(double& sa, double& sb, double& ta, double& tb, int i,
                                           int j) const {
    sa = m_uBorders[i];
    sb = m_uBorders[i + 1];
    ta = m_vBorders[j];
    tb = m_vBorders[j + 1];
}

// ---- wire data ----------------------------------------------------------------------------------

namespace {

// One iso-line: the surface points along `dir` at the fixed parameter `fixed` of the other
// direction, d per span and the range end.
void isoLine(std::vector<Na3DPoint>& line, const Na3DNurbsSurface& s, int dir, double fixed,
             int d) {
    line.clear();
    const std::vector<double>& k = s.getKnots(dir);
    const int p = s.getDegree(dir);
    const int N = static_cast<int>(k.size());
    auto at = [&](double t) {
        Na3DPoint q;
        if (dir == 1)
            s.getPoint(q, t, fixed);
        else
            s.getPoint(q, fixed, t);
        return q;
    };
    // Each span adds its start but not its end, which the next span supplies. Ten knots of degree
    // 3 with d = 4 give 3 * 4 points plus the range end, 13 in all. A span of no length adds d
    // equal points.
    for (int span = p; span <= N - p - 2; ++span) {
        const double kA = k[span], kB = k[span + 1];
        for (int m = 0; m < d; ++m) line.push_back(at(kA + m * (kB - kA) / d));
    }
    if (N - p - 1 >= 0 && N - p - 1 < N) line.push_back(at(k[N - p - 1]));
}

void lines(std::vector<std::vector<Na3DPoint>>& out, const Na3DNurbsSurface& s, int dir, int d) {
    const int other = dir == 1 ? 2 : 1;
    const std::vector<double>& k = s.getKnots(other);
    const int p = s.getDegree(other);
    // One line per knot of the usable range, ends included: 10 knots of degree 3 give 4. Repeated
    // knots give coinciding lines.
    const int count = std::max(0, static_cast<int>(k.size()) - 2 * p);
    out.resize(count);
    for (int h = 0; h < count; ++h) isoLine(out[h], s, dir, k[p + h], d);
}

}  // namespace

void NaSurfaceDisplayCache::updateIsoLines(const Na3DNurbsSurface& surface, int d) {
    d = std::max(1, d);
    m_hasOutlines = false;
    m_outlinePoints.clear();
    m_outlineOffsets.clear();
    // Set before the empty test, so an empty surface reports iso-lines that are present but
    // contain nothing.
    m_hasIsoLines = true;
    if (surface.isEmpty()) {
        m_alongU.clear();
        m_alongV.clear();
        return;
    }
    lines(m_alongU, surface, 1, d);
    lines(m_alongV, surface, 2, d);
}

namespace {

// The image on the surface of a parameter-space curve, sampled until each chord turns by less
// than alpha from the curve between its ends.
void mapParameterCurve(std::vector<Na3DPoint>& out, const Na3DNurbsSurface& s,
                       const Na2DNurbsCurve& c, double alpha) {
    double t0, t1;
    // A curve without a parameter range adds no points, which leaves its outline empty.
    if (!c.getParamRange(t0, t1)) return;
    auto at = [&](double t) {
        Na2DPoint uv;
        Na3DPoint q;
        if (c.getPoint(uv, t)) s.getPoint(q, uv.x, uv.y);
        return q;
    };
    // The nodes form a linked list inside a vector. New ones are appended and linked by index, so
    // existing indexes stay right when the vector grows; -1 ends the list.
    struct Node {
        double t;
        Na3DPoint p;
        int next;
    };
    // Starts with as many chords as the highest degree involved, because a midpoint test on one
    // chord would take a symmetric S-shape for a straight line.
    const int n = std::max({c.getDegree(), s.getDegree(1), s.getDegree(2), 1});
    std::vector<Node> nodes;
    nodes.reserve(static_cast<size_t>(n) + 1);
    for (int m = 0; m <= n; ++m) {
        const double t = t0 + m * (t1 - t0) / n;
        nodes.push_back({t, at(t), m < n ? m + 1 : -1});
    }
    std::vector<std::pair<int, int>> stack;
    for (int m = 0; m < n; ++m) stack.emplace_back(m, m + 1);
    const double cosAlpha = std::cos(alpha);
    // Chords shorter than 1e-4 (1e-6 beside the far end) are not turned, for a surface of 1 to
    // 1024 units; for a smaller or larger surface the limits keep their share of it.
    const double unit = NaNurbsDetail::controlPointsUnit(s.getHControlNet());
    // A vector of no length counts as not turned, which avoids a division by zero and asks for no
    // split.
    auto cosBetween = [](const Na3DPoint& a, const Na3DPoint& b) {
        const double la = a.length(), lb = b.length();
        if (la == 0.0 || lb == 0.0) return 1.0;
        return dotProduct(a, b) / (la * lb);
    };
    while (!stack.empty()) {
        // Plain names, not a structured binding: the lambda below captures them.
        const int a = stack.back().first, b = stack.back().second;
        stack.pop_back();
        // Copies, not references: insert() appends to nodes and may move its storage.
        const Na3DPoint Pa = nodes[a].p, Pb = nodes[b].p;
        const Na3DPoint chord = Pb - Pa;
        // A parameter interval that no longer splits ends the refinement whatever the points.
        if (chord.length() < 1e-4 * unit || std::fabs(nodes[b].t - nodes[a].t) < 1e-12) continue;
        const double tm = (nodes[a].t + nodes[b].t) / 2;
        const Na3DPoint M = at(tm);
        int inserted = -1;
        // Both ends may ask for a split, but the midpoint is added only once. The two nodes of a
        // stacked chord are always neighbours in the list, so linking a to the midpoint and the
        // midpoint to b loses nothing.
        auto insert = [&] {
            if (inserted >= 0) return inserted;
            nodes.push_back({tm, M, b});
            inserted = static_cast<int>(nodes.size()) - 1;
            nodes[a].next = inserted;
            return inserted;
        };
        // The cosine falls as the angle grows, so a value below cosAlpha means a turn of more than
        // alpha. Each half is refined further only if the curve turns too far at its own end.
        if ((M - Pa).length() >= 1e-4 * unit && cosBetween(M - Pa, chord) < cosAlpha)
            stack.emplace_back(a, insert());
        if ((M - Pb).length() >= 1e-6 * unit && cosBetween(M - Pb, Pa - Pb) < cosAlpha)
            stack.emplace_back(insert(), b);
    }
    // Follows the links because vector order is insertion order, not parameter order.
    for (int k = 0; k >= 0; k = nodes[k].next) out.push_back(nodes[k].p);
}

}  // namespace

void NaSurfaceDisplayCache::updateOutlines(const Na3DNurbsSurface& surface,
                                           const std::vector<Trim>& trims, int d) {
    d = std::max(1, d);
    m_hasIsoLines = false;
    m_alongU.clear();
    m_alongV.clear();
    m_hasOutlines = true;
    m_outlinePoints.clear();
    m_outlineOffsets.assign(trims.size() + 1, 0);
    // The permitted turn shrinks as divisions grow: just under 45 degrees for d = 1 and just under
    // 11.25 for d = 4.
    const double alpha = NaPi / (4.0 * d) - 1e-5;
    int total = 0;
    std::vector<Na3DPoint> pts;
    for (size_t k = 0; k < trims.size(); ++k) {
        m_outlineOffsets[k] = total;
        pts.clear();
        // A model curve takes precedence; the parameter curve is mapped through the surface only
        // when there is none. A trim that yields no points still gets an entry, equal to the next
        // offset.
        if (trims[k].model) {
            std::vector<double> params;
            std::vector<bool> breaks;
            trims[k].model->sampleByAngle(pts, params, breaks, alpha);
        } else if (trims[k].parameter && !surface.isEmpty()) {
            mapParameterCurve(pts, surface, *trims[k].parameter, alpha);
        }
        for (const Na3DPoint& p : pts) {
            m_outlinePoints.push_back(static_cast<float>(p.x));
            m_outlinePoints.push_back(static_cast<float>(p.y));
            m_outlinePoints.push_back(static_cast<float>(p.z));
        }
        // Offsets count points, not floats. Outlines of 10 and 7 points give 0, 10, 17, and the
        // second starts at float 30.
        total += static_cast<int>(pts.size());
    }
    m_outlineOffsets[trims.size()] = total;
}

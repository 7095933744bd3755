/*
 * Stores a rational tensor-product surface and evaluates its points, derivatives, normals and
 * boxes. Data enters through setData, which checks it as a whole and either stores it or empties
 * the surface. Evaluation funnels into evalDerivs, which blends homogeneous control points with
 * basis values in u and v; the public getters then divide by the weight or apply the quotient rule
 * to reach Cartesian results. Point and normal queries clamp their parameters first, while the
 * derivative queries pass them on as given. The cached box follows the net only where
 * recalcBoundingBox runs, so edits of single points and transform need that call afterwards.
 */
#include "nurbs/Na3DNurbsSurface.h"

#include <algorithm>
#include <cmath>

#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "nurbs/NaKnotBasis.h"
#include "nurbs/NaNurbsDetail.h"

using namespace NaCurveSurfaceOps;
using NaNurbsDetail::load;
using NaNurbsDetail::wrap;

namespace NaNurbsDetail {
// Changes the given knot vector in place. The signature is repeated here, so a change to the
// function's parameters has to be made here too, or the call in reverse no longer links.
void reverseKnots(std::vector<double>& knots, int p, bool closed);
}

namespace {

// Runs the cheap count checks before the scans over knots and net, and stops at the first failure.
bool surfaceDataValid(const std::vector<double>& ku, const std::vector<double>& kv, int nu, int nv,
                      const std::vector<Na3DHPoint>& net, int pu, int pv, bool cu, bool cv) {
    // Must come before the casts below: a negative count turned into size_t would become a huge
    // number.
    if (nu < 1 || nv < 1) return false;
    // The product is formed in size_t because two valid int counts can exceed int: 70000 by 70000
    // is 4.9 billion.
    if (net.size() != static_cast<size_t>(nu) * static_cast<size_t>(nv)) return false;
    return NaNurbsDetail::countsValid(static_cast<int>(ku.size()), nu, pu, cu) &&
           NaNurbsDetail::countsValid(static_cast<int>(kv.size()), nv, pv, cv) &&
           isKnotVectorNonDecreasing(ku) && isKnotVectorNonDecreasing(kv) &&
           NaNurbsDetail::pointsUsable<Na3DHPoint, 4>(net);
}

}  // namespace

Na3DNurbsSurface::Na3DNurbsSurface() {
    recalcBoundingBox();
}

// A refused setData leaves the box alone, so the box is rebuilt here in either case. The return
// value is dropped; a caller detects bad data with isEmpty.
Na3DNurbsSurface::Na3DNurbsSurface(const std::vector<double>& knotsU,
                                   const std::vector<double>& knotsV, int countU, int countV,
                                   const std::vector<Na3DHPoint>& net, int degreeU, int degreeV,
                                   bool closedU, bool closedV, bool enforceSpacing,
                                   double minSpacing) {
    setData(knotsU, knotsV, countU, countV, net, degreeU, degreeV, closedU, closedV, enforceSpacing,
            minSpacing);
    recalcBoundingBox();
}

// The box is computed from the copied net instead of being copied, so a copy of a surface with a
// stale box starts with a correct one. The base class part is default-constructed, not copied from
// the source.
Na3DNurbsSurface::Na3DNurbsSurface(const Na3DNurbsSurface& o)
    : Na3DFigure(),
      m_degreeU(o.m_degreeU),
      m_degreeV(o.m_degreeV),
      m_knotsU(o.m_knotsU),
      m_knotsV(o.m_knotsV),
      m_countU(o.m_countU),
      m_countV(o.m_countV),
      m_net(o.m_net),
      m_closedU(o.m_closedU),
      m_closedV(o.m_closedV) {
    recalcBoundingBox();
}

Na3DNurbsSurface& Na3DNurbsSurface::operator=(const Na3DNurbsSurface& o) {
    // Self-assignment returns before the box is rebuilt, so it does not refresh a stale box.
    if (this == &o) return *this;
    m_degreeU = o.m_degreeU;
    m_degreeV = o.m_degreeV;
    m_knotsU = o.m_knotsU;
    m_knotsV = o.m_knotsV;
    m_countU = o.m_countU;
    m_countV = o.m_countV;
    m_net = o.m_net;
    m_closedU = o.m_closedU;
    m_closedV = o.m_closedV;
    recalcBoundingBox();
    return *this;
}

Na3DNurbsSurface::~Na3DNurbsSurface() = default;

// Zero degrees are what isEmpty tests, so evaluation refuses from here on. The closed flags and
// the cached box are not touched.
void Na3DNurbsSurface::makeEmpty() {
    m_degreeU = m_degreeV = 0;
    m_knotsU.clear();
    m_knotsV.clear();
    m_net.clear();
    // The counts go to zero as well, so that no index query can reach past the empty net.
    m_countU = m_countV = 0;
}

bool Na3DNurbsSurface::setData(const std::vector<double>& knotsU, const std::vector<double>& knotsV,
                               int countU, int countV, const std::vector<Na3DHPoint>& net,
                               int degreeU, int degreeV, bool closedU, bool closedV,
                               bool enforceSpacing, double minSpacing) {
    // The flags are stored before the check, so after a refusal they hold the values of the
    // refused call, not those of the earlier surface.
    m_closedU = closedU;
    m_closedV = closedV;
    if (!surfaceDataValid(knotsU, knotsV, countU, countV, net, degreeU, degreeV, closedU,
                          closedV)) {
        makeEmpty();
        return false;
    }
    m_degreeU = degreeU;
    m_degreeV = degreeV;
    m_knotsU = knotsU;
    m_knotsV = knotsV;
    m_countU = countU;
    m_countV = countV;
    m_net = net;
    // Spacing is applied to the stored copies after validation, so the caller's vectors stay as
    // they were and getKnots may differ from what was passed in.
    if (enforceSpacing) {
        enforceMinKnotSpacing(m_knotsU, minSpacing);
        enforceMinKnotSpacing(m_knotsV, minSpacing);
    }
    recalcBoundingBox();
    return true;
}

bool Na3DNurbsSurface::getKnot(double& k, unsigned i, int dir) const {
    const std::vector<double>& K = getKnots(dir);
    if (i >= K.size()) return false;
    k = K[i];
    return true;
}

// For p = 3 and 8 knots the range runs from K[3] to K[4], a single span. The test for empty data
// comes first because K[p] would otherwise index an empty vector.
bool Na3DNurbsSurface::getParamRange(double& t0, double& t1, int dir) const {
    const std::vector<double>& K = getKnots(dir);
    const int p = getDegree(dir);
    if (K.empty() || p == 0) return false;
    t0 = K[p];
    t1 = K[K.size() - p - 1];
    return true;
}

int Na3DNurbsSurface::getKnotMultiplicity(double t, int dir) const {
    const std::vector<double>& K = getKnots(dir);
    const int p = getDegree(dir);
    const int N = static_cast<int>(K.size());
    const int i = findKnotSpan(t, K, p);
    if (p == 0 || i < 1) return 0;
    if (std::fabs(t - K[i - 1]) < NaEpsilon) {
        // Counts downwards from the span index and never includes index 0. With p = 3, knots 0 0 0
        // 0 1 1 1 1 and span 3, j falls from 3 to 0 and the result is 3, the degree, not the four
        // stored copies.
        int j = i;
        while (j > 0 && std::fabs(K[j] - t) < NaEpsilon) --j;
        return i - j;
    }
    if (i + 1 >= N || std::fabs(t - K[i + 1]) > NaEpsilon) return 0;
    // The knot at i + 1 has already matched, so the scan starts after it. It stops below N - p,
    // which keeps the last p knots out of the count.
    int j = i + 2;
    while (j < N - p && std::fabs(K[j] - t) < NaEpsilon) ++j;
    return j - (i + 1);
}

bool Na3DNurbsSurface::getHControlPoint(Na3DHPoint& p, unsigned iu, unsigned iv) const {
    if (iu >= static_cast<unsigned>(m_countU) || iv >= static_cast<unsigned>(m_countV))
        return false;
    // With 4 points in u, point (2, 1) is at 2 + 1 * 4 = 6. The range test above also covers an
    // empty surface, whose counts are zero.
    p = m_net[iu + static_cast<size_t>(iv) * m_countU];
    return true;
}

bool Na3DNurbsSurface::setHControlPoint(const Na3DHPoint& p, unsigned iu, unsigned iv) {
    if (iu >= static_cast<unsigned>(m_countU) || iv >= static_cast<unsigned>(m_countV))
        return false;
    // Keeps a single edit from bringing in a point that setData would have refused in a whole net.
    if (!NaNurbsDetail::pointUsable<Na3DHPoint, 4>(p)) return false;
    m_net[iu + static_cast<size_t>(iv) * m_countU] = p;
    return true;
}

// Writes through the pointer skip the check made by setHControlPoint and leave the box stale. Do
// not hold the pointer across setData, assignment or reverse, since these can replace the net's
// storage.
Na3DHPoint* Na3DNurbsSurface::getHControlPointPtr(unsigned iu, unsigned iv) {
    if (iu >= static_cast<unsigned>(m_countU) || iv >= static_cast<unsigned>(m_countV))
        return nullptr;
    return &m_net[iu + static_cast<size_t>(iv) * m_countU];
}

bool Na3DNurbsSurface::getControlPoint(Na3DPoint& p, unsigned iu, unsigned iv) const {
    Na3DHPoint h;
    if (!getHControlPoint(h, iu, iv)) return false;
    if (std::fabs(h[3]) < NaEpsilon) return false;
    p = Na3DPoint(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
    return true;
}

bool Na3DNurbsSurface::setControlPoint(const Na3DPoint& p, unsigned iu, unsigned iv) {
    Na3DHPoint* h = getHControlPointPtr(iu, iv);
    if (!h || !NaNurbsDetail::isFinite(p.x, p.y, p.z)) return false;
    // The stored weight is kept and multiplied in again: with w = 2, the position (1, 2, 3) is
    // stored as (2, 4, 6, 2).
    const double w = (*h)[3];
    *h = Na3DHPoint(w * p.x, w * p.y, w * p.z, w);
    return true;
}

// Leaves the parameters alone on an empty surface, which has no knots to read the limits from. NaN
// passes through std::clamp unchanged, so callers test for finite values first.
void Na3DNurbsSurface::clampParams(double& u, double& v) const {
    if (isEmpty()) return;
    u = std::clamp(u, m_knotsU[m_degreeU], m_knotsU[m_knotsU.size() - m_degreeU - 1]);
    v = std::clamp(v, m_knotsV[m_degreeV], m_knotsV[m_knotsV.size() - m_degreeV - 1]);
}

// Sums over the (pu + 1) by (pv + 1) control points of the span, first along u and then along v.
// The caller supplies (d + 1) * (d + 1) * 4 doubles; a refused call returns before writing to
// them.
bool Na3DNurbsSurface::evalDerivs(double* out, int d, double u, double v) const {
    if (isEmpty() || d < 0) return false;
    const int pu = m_degreeU, pv = m_degreeV;
    const int su = findKnotSpan(u, m_knotsU, pu);
    const int sv = findKnotSpan(v, m_knotsV, pv);
    if (su < 0 || sv < 0) return false;
    // A polynomial piece has zero derivatives above its degree, so the basis is computed only up
    // to the degree. The fill below supplies those zeros, as well as the entries with l + k > d,
    // and gives the += sums further down their starting value.
    const int du = std::min(d, pu), dv = std::min(d, pv);
    const int w = d + 1;
    std::fill(out, out + static_cast<size_t>(w) * w * 4, 0.0);

    // Stack buffers cover degrees up to 7 at any order without an allocation; larger cases switch
    // to the heap vectors, which must stay alive as long as the pointers into them.
    double bufU[8 * 8], bufV[8 * 8], bufT[8 * 4];
    std::vector<double> hu, hv, ht;
    double* Du = bufU;
    double* Dv = bufV;
    double* temp = bufT;
    if ((du + 1) * (pu + 1) > 64) {
        hu.resize(static_cast<size_t>(du + 1) * (pu + 1));
        Du = hu.data();
    }
    if ((dv + 1) * (pv + 1) > 64) {
        hv.resize(static_cast<size_t>(dv + 1) * (pv + 1));
        Dv = hv.data();
    }
    if (pv + 1 > 8) {
        ht.resize(static_cast<size_t>(pv + 1) * 4);
        temp = ht.data();
    }
    if (du == 0) {
        computeBasisFunctions(Du, u, su, m_knotsU, pu);
    } else {
        computeBasisDerivatives(Du, u, su, du, m_knotsU, pu);
    }
    if (dv == 0) {
        computeBasisFunctions(Dv, v, sv, m_knotsV, pv);
    } else {
        computeBasisDerivatives(Dv, v, sv, dv, m_knotsV, pv);
    }
    // The control rows and columns of the span, wrapped once here rather than per product.
    const int nu = m_countU, nv = m_countV;
    int colBuf[16], rowBuf[16];
    std::vector<int> colHeap, rowHeap;
    int* col = colBuf;
    int* rowBase = rowBuf;
    if (pu + 1 > 16) {
        colHeap.resize(pu + 1);
        col = colHeap.data();
    }
    if (pv + 1 > 16) {
        rowHeap.resize(pv + 1);
        rowBase = rowHeap.data();
    }
    // On a closed direction the span can run past the last stored point: with nu = 5, pu = 3 and
    // su = 6 the indexes 3 4 5 6 become 3 4 0 1. Row entries are already multiplied by nu, so
    // row[col[r]] needs no further arithmetic.
    for (int r = 0; r <= pu; ++r) col[r] = wrap(su - pu + r, nu);
    for (int s = 0; s <= pv; ++s) rowBase[s] = wrap(sv - pv + s, nv) * nu;
    const Na3DHPoint* net = m_net.data();
    // The first-order case used for normals and partials. The mixed entry (1, 1) has total order 2
    // and is not computed; it keeps the zero from the fill.
    if (d == 1 && du == 1 && dv == 1) {
        // Point and first partials in one pass over the span's control points: per row, the
        // sums under the u values and under the u slopes; the v values and slopes combine them.
        const double* Nu = Du;
        const double* dNu = Du + (pu + 1);
        const double* Nv = Dv;
        const double* dNv = Dv + (pv + 1);
        double S[4] = {0, 0, 0, 0}, Su[4] = {0, 0, 0, 0}, Sv[4] = {0, 0, 0, 0};
        for (int s = 0; s <= pv; ++s) {
            const Na3DHPoint* row = net + rowBase[s];
            double a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0};
            for (int r = 0; r <= pu; ++r) {
                const Na3DHPoint& P = row[col[r]];
                const double n = Nu[r], dn = dNu[r];
                for (int c = 0; c < 4; ++c) {
                    a[c] += n * P[c];
                    b[c] += dn * P[c];
                }
            }
            for (int c = 0; c < 4; ++c) {
                S[c] += Nv[s] * a[c];
                Su[c] += Nv[s] * b[c];
                Sv[c] += dNv[s] * a[c];
            }
        }
        for (int c = 0; c < 4; ++c) {
            out[c] = S[c];           // (0, 0)
            out[4 + c] = Su[c];      // (0, 1): first order in u
            out[2 * 4 + c] = Sv[c];  // (1, 0): first order in v
        }
        return true;
    }
    // For each u order k, temp receives one blended point per row, and all v orders l then reuse
    // it, so the net is read once per k and not once per (l, k) pair.
    for (int k = 0; k <= du; ++k) {
        const double* Bu = Du + k * (pu + 1);
        for (int s = 0; s <= pv; ++s) {
            const Na3DHPoint* row = net + rowBase[s];
            double acc0 = 0, acc1 = 0, acc2 = 0, acc3 = 0;
            for (int r = 0; r <= pu; ++r) {
                const Na3DHPoint& P = row[col[r]];
                const double b = Bu[r];
                acc0 += b * P[0];
                acc1 += b * P[1];
                acc2 += b * P[2];
                acc3 += b * P[3];
            }
            temp[s * 4 + 0] = acc0;
            temp[s * 4 + 1] = acc1;
            temp[s * 4 + 2] = acc2;
            temp[s * 4 + 3] = acc3;
        }
        // Limits the total order to d. For d = 2 and degrees of at least 2, k = 0 gives l = 0 to
        // 2, k = 1 gives l = 0 and 1, and k = 2 gives only l = 0.
        const int lmax = std::min(d - k, dv);
        for (int l = 0; l <= lmax; ++l) {
            double* T = out + (static_cast<size_t>(l) * w + k) * 4;
            const double* Bv = Dv + l * (pv + 1);
            for (int s = 0; s <= pv; ++s) {
                const double b = Bv[s];
                T[0] += b * temp[s * 4 + 0];
                T[1] += b * temp[s * 4 + 1];
                T[2] += b * temp[s * 4 + 2];
                T[3] += b * temp[s * 4 + 3];
            }
        }
    }
    return true;
}

bool Na3DNurbsSurface::getHPoint(Na3DHPoint& p, double u, double v) const {
    // Infinite parameters are refused here, although clamping alone would have moved them to an
    // end of the range.
    if (isEmpty() || !std::isfinite(u) || !std::isfinite(v)) return false;
    clampParams(u, v);
    double h[4];
    if (!evalDerivs(h, 0, u, v)) return false;
    p = NaNurbsDetail::makeH(h);
    return true;
}

bool Na3DNurbsSurface::getPoint(Na3DPoint& p, double u, double v) const {
    Na3DHPoint h;
    if (!getHPoint(h, u, v)) return false;
    if (std::fabs(h[3]) < NaEpsilon) return false;
    p = Na3DPoint(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
    return true;
}

bool Na3DNurbsSurface::getDerivatives(std::vector<std::vector<Na3DHPoint>>& table, int d, double u,
                                      double v) const {
    if (d < 0) return false;
    std::vector<double> raw(static_cast<size_t>(d + 1) * (d + 1) * 4);
    if (!evalDerivs(raw.data(), d, u, v)) return false;
    // The caller's table is replaced only after evaluation succeeded, so a failed call leaves it
    // as it was.
    table.assign(d + 1, std::vector<Na3DHPoint>(d + 1));
    for (int l = 0; l <= d; ++l)
        for (int k = 0; k <= d; ++k)
            table[l][k] = NaNurbsDetail::makeH(&raw[(static_cast<size_t>(l) * (d + 1) + k) * 4]);
    return true;
}

bool Na3DNurbsSurface::getPartialDerivatives(Na3DHPoint& du, Na3DHPoint& dv, double u,
                                             double v) const {
    double raw[16];
    if (!evalDerivs(raw, 1, u, v)) return false;
    // With d = 1 the layout has two entries per row: entry 1 is first order in u, entry 2 first
    // order in v. Both are homogeneous, so they are not tangent vectors until the quotient rule is
    // applied.
    du = NaNurbsDetail::makeH(&raw[1 * 4]);
    dv = NaNurbsDetail::makeH(&raw[2 * 4]);
    return true;
}

// Solves the product rule A = W * S for S, order by order, where A is the weighted position and W
// the weight. In one coordinate with A = 4, W = 2, A' = 6 and W' = 1, S is 2 and S' is (6 - 1 * 2)
// / 2 = 2.
bool Na3DNurbsSurface::getCartesianDerivatives(std::vector<std::vector<Na3DPoint>>& table, double u,
                                               double v, int d) const {
    if (d < 0) return false;
    const int w = d + 1;
    std::vector<double> raw(static_cast<size_t>(w) * w * 4);
    if (!evalDerivs(raw.data(), d, u, v)) return false;
    auto A = [&](int l, int k) {
        const double* T = &raw[(static_cast<size_t>(l) * w + k) * 4];
        return Na3DPoint(T[0], T[1], T[2]);
    };
    auto W = [&](int l, int k) { return raw[(static_cast<size_t>(l) * w + k) * 4 + 3]; };
    const double w00 = W(0, 0);
    // For a weight this close to zero the factor is 1: the numerators are returned undivided and
    // the call still succeeds.
    const double f = std::fabs(w00) <= 1e-9 ? 1.0 : 1.0 / w00;
    std::vector<std::vector<Na3DPoint>> S(w, std::vector<Na3DPoint>(w));
    for (int l = 0; l <= d; ++l) {
        // Each entry needs only entries with a smaller l or k, so ascending loops find them
        // finished. Swapping the direction of either loop would read unset values.
        for (int k = 0; k <= d - l; ++k) {
            Na3DPoint val = A(l, k);
            // j starts at 1 because the j = 0 term holds the unknown S[l][k] itself; it is
            // accounted for by the final multiplication with f.
            for (int j = 1; j <= k; ++j) val -= binomialCoefficient(k, j) * W(0, j) * S[l][k - j];
            for (int i = 1; i <= l; ++i) {
                Na3DPoint sub = W(i, 0) * S[l - i][k];
                for (int j = 1; j <= k; ++j)
                    sub += binomialCoefficient(k, j) * W(i, j) * S[l - i][k - j];
                val -= binomialCoefficient(l, i) * sub;
            }
            S[l][k] = val * f;
        }
    }
    // Quotients can have nonzero derivatives above the degree: for degree 1 in u the recurrence
    // gives S[0][2] = -2 * W' * S' / W. Such entries are cleared to keep the documented layout.
    for (int l = 0; l <= d; ++l)
        for (int k = 0; k <= d; ++k)
            if (l > m_degreeV || k > m_degreeU || l + k > d) S[l][k] = Na3DPoint();
    table.swap(S);
    return true;
}

bool Na3DNurbsSurface::getPointAndNormal(Na3DPoint& point, Na3DPoint& normal, double u,
                                         double v) const {
    if (isEmpty() || !std::isfinite(u) || !std::isfinite(v)) return false;
    clampParams(u, v);
    double T[16];
    if (!evalDerivs(T, 1, u, v)) return false;
    const double w = T[3];
    const Na3DPoint S(T[0] / w, T[1] / w, T[2] / w);
    // Quotient rule for first order, as in getCartesianDerivatives: the part of the homogeneous
    // slope caused by the changing weight is removed before dividing.
    const Na3DPoint Su = (Na3DPoint(T[4], T[5], T[6]) - T[7] * S) * (1.0 / w);
    const Na3DPoint Sv = (Na3DPoint(T[8], T[9], T[10]) - T[11] * S) * (1.0 / w);
    point = S;
    // The order of the factors fixes the side the normal points to; swapping them would flip it.
    normal = crossProduct(Su, Sv).normalized();
    return true;
}

// With positive weights the surface lies within the convex hull of its control points, so this box
// encloses it but can be larger than the surface itself.
void Na3DNurbsSurface::recalcBoundingBox() {
    NaNurbsDetail::controlPointBox(m_net, m_box);
}

void Na3DNurbsSurface::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                      double& minY, double& minZ) const {
    NaNurbsDetail::readBox(m_box, m_net.empty(), maxX, maxY, maxZ, minX, minY, minZ);
}

// Works from the net and not from m_box, so the result is right even while the cached box is
// stale.
void Na3DNurbsSurface::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                      double& minY, double& minZ, const Na3DTMatrix& m) const {
    NaNurbsDetail::controlPointBox(m_net, m, maxX, maxY, maxZ, minX, minY, minZ);
}

bool Na3DNurbsSurface::transform(const Na3DTMatrix& m) {
    NaNurbsDetail::transformControlPoints(m_net, m);
    return true;
}

// Knots and net are reordered together, because either one alone would change the shape. The
// points are only permuted, so the cached box needs no rebuild.
void Na3DNurbsSurface::reverse(int dir) {
    if (isEmpty()) return;
    const bool u = dir == 1;
    const int p = u ? m_degreeU : m_degreeV;
    const bool closed = u ? m_closedU : m_closedV;
    NaNurbsDetail::reverseKnots(u ? m_knotsU : m_knotsV, p, closed);
    const int nu = m_countU, nv = m_countV;
    const int n = u ? nu : nv;
    // Sources are read from the untouched m_net while the copy is written; working in place would
    // overwrite points still to be read. On an open direction with n = 4, indexes 0 1 2 3 take
    // points 3 2 1 0.
    std::vector<Na3DHPoint> net(m_net);
    for (int iv = 0; iv < nv; ++iv) {
        for (int iu = 0; iu < nu; ++iu) {
            const int j = u ? iu : iv;
            const int src = closed ? wrap(2 * p - 2 - j, n) : n - 1 - j;
            const int su = u ? src : iu;
            const int sv = u ? iv : src;
            net[iu + static_cast<size_t>(iv) * nu] = m_net[su + static_cast<size_t>(sv) * nu];
        }
    }
    m_net.swap(net);
}

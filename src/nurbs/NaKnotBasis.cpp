/*
 * Evaluates B-spline basis functions and their derivatives, and rescales, compares and checks knot
 * vectors. An evaluation starts with findKnotSpan, whose index i tells computeBasisFunctions and
 * computeBasisDerivatives which p + 1 functions, i - p to i, can be nonzero at t. Those two read
 * knots[i + 1 - p] to knots[i + p] without a bounds check, so a span of -1 has to be caught before
 * calling them. No state is kept between calls.
 */
#include "nurbs/NaKnotBasis.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace NaCurveSurfaceOps {

namespace {

// A knot difference below this counts as an empty span and its quotient as 0, the usual 0/0 rule
// of the basis recurrence, so repeated knots never divide by zero.
constexpr double kDivTol = 1e-9;

// Scratch storage that stays on the stack for the degrees met in practice (the heap is touched
// only for larger ones).
template <int StackSize>
class Scratch {
public:
    // The stack array starts uninitialised, so an entry must be written before it is read. data_
    // may point into the object itself, so a Scratch must stay where it was built.
    explicit Scratch(size_t n) : data_(stack_) {
        if (n > StackSize) {
            heap_ = std::make_unique<double[]>(n);
            data_ = heap_.get();
        }
    }
    double& operator[](size_t i) { return data_[i]; }
    double* data() { return data_; }

private:
    double stack_[StackSize];
    std::unique_ptr<double[]> heap_;
    double* data_;
};

}  // namespace

// With knots 0 0 0 1 2 2 2 and p = 2, t = 0 and t = 1 give span 2, t = 1.5 and t = 2 give span 3.
// Returns -1 when the knots are too few for the degree or t is not finite.
int findKnotSpan(double t, const std::vector<double>& knots, int p) {
    const int N = static_cast<int>(knots.size());
    if (p < 0 || N < 2 * p + 2 || !std::isfinite(t)) return -1;
    const int hi = N - p - 1;
    const double* K = knots.data();
    // The margin above K[p] also ends the step back below: at i = p the difference exceeds the
    // tolerance, so that loop needs no bounds test.
    if (t > K[p] + kKnotEqualTol && t < K[hi] - kKnotEqualTol) {
        // Inside the range: the last knot not above t, stepped back over knots equal to t (a
        // parameter on an interior knot belongs to the span that ends at it).
        int i = static_cast<int>(std::upper_bound(K + p + 1, K + hi, t) - K) - 1;
        while (t - K[i] < kKnotEqualTol) --i;
        return i;
    }
    // At the upper end, repeats of the end knot are stepped over so that the span has a real
    // length; the clamp to p covers a range of equal knots.
    if (std::fabs(t - knots[hi]) < kKnotEqualTol) {
        int i = hi - 1;
        while (i >= p && std::fabs(knots[i] - t) < kKnotEqualTol) --i;
        return std::max(p, i);
    }
    if (std::fabs(t - knots[p]) < kKnotEqualTol) {
        int j = p + 1;
        while (j <= hi && std::fabs(knots[j] - t) < kKnotEqualTol) ++j;
        return std::min(hi - 1, j - 1);
    }
    if (knots[p] >= t) return p;
    // Above the range the result is hi, one past the last span, whereas below the range it is the
    // first span p.
    if (knots[hi] < t) return hi;
    // Bisection is reached only when t sits inside the range at the very edge of the end
    // tolerance.
    int lo = p;
    int high = hi;
    int mid = (lo + high) / 2;
    while (!(knots[mid] <= t && knots[mid + 1] >= t)) {
        if (knots[mid] > t) {
            high = mid;
        } else {
            lo = mid;
        }
        const int next = (lo + high) / 2;
        if (next == mid) break;  // only on a decreasing knot vector; never loop forever
        mid = next;
    }
    int i = mid;
    while (i >= p && std::fabs(knots[i] - t) < kKnotEqualTol) --i;
    return std::max(p, i);
}

// Raises the degree one step per pass, in place. For knots 0 0 0 1 2 2 2, p = 2, i = 2, t = 0.5, N
// goes from 1 to (0.5, 0.5) to (0.25, 0.625, 0.125); the values sum to 1. N needs room for p + 1
// entries.
void computeBasisFunctions(double* N, double t, int i, const std::vector<double>& knots, int p) {
    Scratch<32> left(p + 1), right(p + 1);
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - knots[i + 1 - j];
        right[j] = knots[i + j] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double d = right[r + 1] + left[j - r];
            const double temp = std::fabs(d) < kDivTol ? 0.0 : N[r] / d;
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
}

namespace {

// Values and first derivatives (rows 0 and 1 of ders) in one triangle: the degree p - 1 values
// give both the degree p values and, by the derivative formula, their slopes.
void basisAndFirstDerivatives(double* ders, double t, int i, const std::vector<double>& knots,
                              int p) {
    Scratch<32> left(p + 1), right(p + 1);
    double* N = ders;
    double* D = ders + (p + 1);
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - knots[i + 1 - j];
        right[j] = knots[i + j] - t;
        if (j == p) {
            // N[0..p-1] hold the degree p - 1 values here.
            double prev = 0.0;
            for (int r = 0; r < p; ++r) {
                const double d = right[r + 1] + left[p - r];
                const double q = std::fabs(d) < kDivTol ? 0.0 : N[r] / d;
                // Each slope is p times the difference of two neighbouring quotients. In the
                // example above, N = (0.5, 0.5) gives quotients 0.5 and 0.25, hence slopes -1,
                // 0.5, 0.5, which sum to 0. This must run before the loop below overwrites N.
                D[r] = p * (prev - q);
                prev = q;
            }
            D[p] = p * prev;
        }
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double d = right[r + 1] + left[j - r];
            const double temp = std::fabs(d) < kDivTol ? 0.0 : N[r] / d;
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
    if (p == 0) D[0] = 0.0;
}

}  // namespace

void computeBasisDerivatives(double* ders, double t, int i, int n, const std::vector<double>& knots,
                             int p) {
    if (n == 1) {
        basisAndFirstDerivatives(ders, t, i, knots, p);
        return;
    }
    const int w = p + 1;
    Scratch<32> left(w), right(w);
    // Column j on and above the diagonal holds the degree j values; below the diagonal lie the
    // knot differences they were divided by, which the derivative loop reuses.
    Scratch<256> ndu(static_cast<size_t>(w) * w);
    // Two rows are enough, since the coefficients of order k depend only on those of order k - 1;
    // s1 and s2 swap roles after each order.
    Scratch<64> a(2 * static_cast<size_t>(w));
    auto NDU = [&](int r, int c) -> double& { return ndu[static_cast<size_t>(r) * w + c]; };
    auto A = [&](int r, int c) -> double& { return a[static_cast<size_t>(r) * w + c]; };
    auto D = [&](int r, int c) -> double& { return ders[static_cast<size_t>(r) * w + c]; };

    NDU(0, 0) = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = t - knots[i + 1 - j];
        right[j] = knots[i + j] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            NDU(j, r) = right[r + 1] + left[j - r];
            const double temp = std::fabs(NDU(j, r)) < kDivTol ? 0.0 : NDU(r, j - 1) / NDU(j, r);
            NDU(r, j) = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        NDU(j, j) = saved;
    }
    for (int j = 0; j <= p; ++j) D(0, j) = NDU(j, p);
    // Derivatives above the degree vanish, and the loop below stops at order p, so these rows are
    // filled here.
    for (int k = p + 1; k <= n; ++k)
        for (int j = 0; j <= p; ++j) D(k, j) = 0.0;
    const int nn = std::min(n, p);
    auto quot = [](double num, double den) { return std::fabs(den) < kDivTol ? 0.0 : num / den; };
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        A(0, 0) = 1.0;
        for (int k = 1; k <= nn; ++k) {
            double d = 0.0;
            const int rk = r - k;
            const int pk = p - k;
            if (r >= k) {
                A(s2, 0) = quot(A(s1, 0), NDU(pk + 1, rk));
                d = A(s2, 0) * NDU(rk, pk);
            }
            // These limits keep rk + j between 0 and pk, so only existing degree p - k functions
            // are read.
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                A(s2, j) = quot(A(s1, j) - A(s1, j - 1), NDU(pk + 1, rk + j));
                d += A(s2, j) * NDU(rk + j, pk);
            }
            if (r <= pk) {
                A(s2, k) = quot(-A(s1, k - 1), NDU(pk + 1, r));
                d += A(s2, k) * NDU(r, pk);
            }
            D(k, r) = d;
            std::swap(s1, s2);
        }
    }
    // Applies the factor p!/(p - k)! left out so far: for p = 3 it is 3, 6, 6.
    double f = p;
    for (int k = 1; k <= nn; ++k) {
        for (int j = 0; j <= p; ++j) D(k, j) *= f;
        f *= (p - k);
    }
}

int binomialCoefficient(int n, int k) {
    static const int kRows[11][11] = {
        {1},
        {1, 1},
        {1, 2, 1},
        {1, 3, 3, 1},
        {1, 4, 6, 4, 1},
        {1, 5, 10, 10, 5, 1},
        {1, 6, 15, 20, 15, 6, 1},
        {1, 7, 21, 35, 35, 21, 7, 1},
        {1, 8, 28, 56, 70, 56, 28, 8, 1},
        {1, 9, 36, 84, 126, 126, 84, 36, 9, 1},
        {1, 10, 45, 120, 210, 252, 210, 120, 45, 10, 1},
    };
    if (k < 0 || n < 0 || k > n) return 0;
    if (n <= 10) return kRows[n][k];
    if (k == 0 || k == n) return 1;
    k = std::min(k, n - k);
    // Multiplicative form keeps every intermediate an exact integer.
    long long c = 1;
    // After step j, c is the binomial of n - k + j over j: for n = 12, k = 2 it runs 11, 66.
    // Results fit a 32-bit int up to n = 33.
    for (int j = 1; j <= k; ++j) c = c * (n - k + j) / j;
    return static_cast<int>(c);
}

// Stretches every real gap by one common factor, which keeps their ratios and the first knot: 0 0
// 0.5 2 with spacing 1 becomes 0 0 1 4. True also means that nothing needed changing.
bool enforceMinKnotSpacing(std::vector<double>& knots, const double& minSpacing) {
    if (minSpacing < 1e-9) return false;
    double dmin = 1e18;
    for (size_t i = 1; i < knots.size(); ++i) {
        const double d = knots[i] - knots[i - 1];
        if (d > 1e-9 && d < dmin) dmin = d;
    }
    if (!(dmin < minSpacing)) return true;
    const double f = minSpacing / dmin;
    // prev keeps the old value of the last distinct knot, because knots[i - 1] has already been
    // rescaled.
    double prev = knots.empty() ? 0.0 : knots[0];
    for (size_t i = 1; i < knots.size(); ++i) {
        const double old = knots[i];
        const double d = old - prev;
        if (d < 1e-9) {
            knots[i] = knots[i - 1];
        } else {
            prev = old;
            knots[i] = knots[i - 1] + d * f;
        }
    }
    return true;
}

// Lists the interior knots each vector lacks, in its own range. With p = 1, 0 0 0.5 1 1 and 0 0 1
// 4 4 normalise to 0.5 and 0.25, so outA gets 0.25 and outB gets 2. The outputs must not be the
// input vectors.
bool collectKnotsToUnify(std::vector<double>& outA, std::vector<double>& outB,
                         const std::vector<double>& knotsA, const std::vector<double>& knotsB,
                         int p) {
    const int NA = static_cast<int>(knotsA.size());
    const int NB = static_cast<int>(knotsB.size());
    if (p < 0 || NA < 2 * p + 2 || NB < 2 * p + 2) return false;
    const double a0 = knotsA[p];
    const double lenA = knotsA[NA - p - 1] - a0;
    const double b0 = knotsB[p];
    const double lenB = knotsB[NB - p - 1] - b0;
    if (lenA < 1e-9 || lenB < 1e-9) return false;
    const double equalTol = 1.0000000000000002e-10;
    const double tol = equalTol / std::max(lenA, lenB);

    std::vector<double> na, nb;
    for (int k = p + 1; k <= NA - p - 2; ++k) na.push_back((knotsA[k] - a0) * (1.0 / lenA));
    for (int k = p + 1; k <= NB - p - 2; ++k) nb.push_back((knotsB[k] - b0) * (1.0 / lenB));

    std::vector<double> R;
    size_t i = 0, j = 0;
    while (i < na.size() || j < nb.size()) {
        if (i >= na.size()) {
            R.push_back(nb[j++]);
        } else if (j >= nb.size()) {
            R.push_back(na[i++]);
        } else if (std::fabs(na[i] - nb[j]) < tol) {
            R.push_back(na[i]);
            ++i;
            ++j;
        } else if (nb[j] < na[i]) {
            R.push_back(nb[j++]);
        } else {
            R.push_back(na[i++]);
        }
    }

    auto fill = [&](std::vector<double>& out, const std::vector<double>& knots, int N, double x0,
                    double len) {
        out.clear();
        int k = p + 1;
        const int kEnd = N - p - 2;
        size_t l = 0;
        while (l < R.size()) {
            const double d = x0 + len * R[l];
            if (k > kEnd) {
                out.push_back(d);
                ++l;
                continue;
            }
            const double a = knots[k];
            if (std::fabs(a - d) < equalTol) {
                ++k;
                ++l;
            } else if (a > d) {
                out.push_back(d);
                ++l;
            } else {
                // An own knot below d has no partner left in R, so it is passed without using up
                // an entry.
                ++k;
            }
        }
    };
    fill(outA, knotsA, NA, a0, lenA);
    fill(outB, knotsB, NB, b0, lenB);
    return true;
}

// Decreases of up to 1e-12 between neighbours pass as rounding; an empty vector also passes.
bool isKnotVectorNonDecreasing(const std::vector<double>& knots) {
    for (size_t i = 0; i < knots.size(); ++i) {
        if (!std::isfinite(knots[i])) return false;
        if (i > 0 && knots[i] < knots[i - 1] - 1e-12) return false;
    }
    return true;
}

}  // namespace NaCurveSurfaceOps

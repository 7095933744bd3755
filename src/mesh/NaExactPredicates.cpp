#include "mesh/NaExactPredicates.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// An expansion: a sum of non-overlapping doubles in increasing magnitude, zeros removed, held in
// the object (room for N components, the most its computation can make). Its sign is the sign
// of its largest (last) component. Nothing is allocated, and each step writes its result once.
template <int N>
struct Expansion {
    double c[N];
    int n = 0;
};

inline void twoSum(double a, double b, double& x, double& y) {
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

inline void twoProduct(double a, double b, double& x, double& y) {
    x = a * b;
    y = std::fma(a, b, -x);
}

inline void fastTwoSum(double a, double b, double& x, double& y) {
    x = a + b;
    y = b - (x - a);
}

// e + f into h (room for elen + flen components), exactly, by merging the components in order
// of magnitude (both expansions are nonoverlapping and sorted by increasing magnitude); zero
// components are dropped. Returns h's length.
int expansionSum(const double* e, int elen, const double* f, int flen, double* h) {
    if (elen == 0) {
        std::copy(f, f + flen, h);
        return flen;
    }
    if (flen == 0) {
        std::copy(e, e + elen, h);
        return elen;
    }
    int i = 0, j = 0, n = 0;
    double enow = e[0], fnow = f[0];
    double q;
    if ((fnow > enow) == (fnow > -enow)) {
        q = enow;
        enow = ++i < elen ? e[i] : 0;
    } else {
        q = fnow;
        fnow = ++j < flen ? f[j] : 0;
    }
    double qnew, hh;
    if (i < elen && j < flen) {
        if ((fnow > enow) == (fnow > -enow)) {
            fastTwoSum(enow, q, qnew, hh);
            enow = ++i < elen ? e[i] : 0;
        } else {
            fastTwoSum(fnow, q, qnew, hh);
            fnow = ++j < flen ? f[j] : 0;
        }
        q = qnew;
        if (hh != 0) h[n++] = hh;
        while (i < elen && j < flen) {
            if ((fnow > enow) == (fnow > -enow)) {
                twoSum(q, enow, qnew, hh);
                enow = ++i < elen ? e[i] : 0;
            } else {
                twoSum(q, fnow, qnew, hh);
                fnow = ++j < flen ? f[j] : 0;
            }
            q = qnew;
            if (hh != 0) h[n++] = hh;
        }
    }
    while (i < elen) {
        twoSum(q, enow, qnew, hh);
        enow = ++i < elen ? e[i] : 0;
        q = qnew;
        if (hh != 0) h[n++] = hh;
    }
    while (j < flen) {
        twoSum(q, fnow, qnew, hh);
        fnow = ++j < flen ? f[j] : 0;
        q = qnew;
        if (hh != 0) h[n++] = hh;
    }
    if (q != 0) h[n++] = q;
    return n;
}

// e * b for one double b into h (room for 2 elen components), exactly. Returns h's length.
int expansionScale(const double* e, int elen, double b, double* h) {
    if (elen == 0 || b == 0) return 0;
    int n = 0;
    double q, hh;
    twoProduct(e[0], b, q, hh);
    if (hh != 0) h[n++] = hh;
    for (int i = 1; i < elen; ++i) {
        double p1, p0, sum;
        twoProduct(e[i], b, p1, p0);
        twoSum(q, p0, sum, hh);
        if (hh != 0) h[n++] = hh;
        fastTwoSum(p1, sum, q, hh);
        if (hh != 0) h[n++] = hh;
    }
    if (q != 0) h[n++] = q;
    return n;
}

template <int A, int B>
Expansion<A + B> operator+(const Expansion<A>& e, const Expansion<B>& f) {
    Expansion<A + B> h;
    h.n = expansionSum(e.c, e.n, f.c, f.n, h.c);
    return h;
}

template <int A>
Expansion<A> operator-(const Expansion<A>& e) {
    Expansion<A> r;
    r.n = e.n;
    for (int i = 0; i < e.n; ++i) r.c[i] = -e.c[i];
    return r;
}

template <int A, int B>
Expansion<A + B> operator-(const Expansion<A>& e, const Expansion<B>& f) {
    return e + (-f);
}

// a * b, exactly: a scaled by each component of b, the products summed.
template <int A, int B>
Expansion<2 * A * B> operator*(const Expansion<A>& a, const Expansion<B>& b) {
    Expansion<2 * A * B> r, t;
    double scaled[2 * A];
    double* sum = r.c;
    double* next = t.c;
    int n = 0;
    for (int i = 0; i < b.n; ++i) {
        const int m = expansionScale(a.c, a.n, b.c[i], scaled);
        n = expansionSum(sum, n, scaled, m, next);
        std::swap(sum, next);
    }
    if (sum != r.c) std::copy(sum, sum + n, r.c);
    r.n = n;
    return r;
}

Expansion<2> difference(double a, double b) {
    double x, y;
    twoSum(a, -b, x, y);
    Expansion<2> e;
    if (y != 0) e.c[e.n++] = y;
    if (x != 0) e.c[e.n++] = x;
    return e;
}

template <int N>
int signOf(const Expansion<N>& e) {
    return e.n == 0 ? 0 : (e.c[e.n - 1] > 0 ? 1 : -1);
}

}  // namespace

int orient2DSignExact(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c) {
    if ((c.x == a.x && c.y == a.y) || (c.x == b.x && c.y == b.y) || (a.x == b.x && a.y == b.y))
        return 0;
    return signOf(difference(b.x, a.x) * difference(c.y, a.y) -
                  difference(b.y, a.y) * difference(c.x, a.x));
}

int inCircleSignExact(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c,
                      const Na2DPoint& d) {
    const auto eadx = difference(a.x, d.x), eady = difference(a.y, d.y);
    const auto ebdx = difference(b.x, d.x), ebdy = difference(b.y, d.y);
    const auto ecdx = difference(c.x, d.x), ecdy = difference(c.y, d.y);
    const auto ea = eadx * eadx + eady * eady;
    const auto eb = ebdx * ebdx + ebdy * ebdy;
    const auto ec = ecdx * ecdx + ecdy * ecdy;
    const auto ebc = ebdx * ecdy - ecdx * ebdy;
    const auto eca = ecdx * eady - eadx * ecdy;
    const auto eab = eadx * ebdy - ebdx * eady;
    return signOf(ea * ebc + eb * eca + ec * eab);
}

int orient3DSign(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c, const Na3DPoint& d,
                 double* value) {
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double wx = d.x - a.x, wy = d.y - a.y, wz = d.z - a.z;
    const double m1 = vy * wz, m2 = vz * wy, m3 = vz * wx, m4 = vx * wz, m5 = vx * wy, m6 = vy * wx;
    const double det = ux * (m1 - m2) + uy * (m3 - m4) + uz * (m5 - m6);
    if (value) *value = det;
    const double permanent = std::fabs(ux) * (std::fabs(m1) + std::fabs(m2)) +
                             std::fabs(uy) * (std::fabs(m3) + std::fabs(m4)) +
                             std::fabs(uz) * (std::fabs(m5) + std::fabs(m6));
    // The rounding of the differences, the products and the sums stays well below this bound.
    const double bound = 8e-16 * permanent;
    if (det > bound) return 1;
    if (-det > bound) return -1;
    if (permanent == 0) return 0;
    // A point equal to another is in every plane through it (common where solids share
    // vertices); no need for the exact sum.
    auto same = [](const Na3DPoint& p, const Na3DPoint& q) {
        return p.x == q.x && p.y == q.y && p.z == q.z;
    };
    if (same(d, a) || same(d, b) || same(d, c) || same(a, b) || same(a, c) || same(b, c)) return 0;

    const auto eux = difference(b.x, a.x), euy = difference(b.y, a.y), euz = difference(b.z, a.z);
    const auto evx = difference(c.x, a.x), evy = difference(c.y, a.y), evz = difference(c.z, a.z);
    const auto ewx = difference(d.x, a.x), ewy = difference(d.y, a.y), ewz = difference(d.z, a.z);
    const auto cx = evy * ewz - evz * ewy;
    const auto cy = evz * ewx - evx * ewz;
    const auto cz = evx * ewy - evy * ewx;
    return signOf(eux * cx + euy * cy + euz * cz);
}

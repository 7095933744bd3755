#include "mesh/NaExactPredicates.h"

#include <cmath>
#include <vector>

namespace {

// An expansion: a sum of non-overlapping doubles in increasing magnitude, zeros removed. Its
// sign is the sign of its largest (last) component. The components live in the object while
// they are few (nearly always), so the exact path allocates nothing in the common case.
class Expansion {
public:
    Expansion() = default;
    Expansion(const Expansion& o) { assign(o); }
    Expansion& operator=(const Expansion& o) {
        if (this != &o) assign(o);
        return *this;
    }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    double& operator[](size_t i) { return data()[i]; }
    double operator[](size_t i) const { return data()[i]; }
    double back() const { return data()[m_size - 1]; }
    void resize(size_t n) { m_size = n; }  // only ever shrinks
    void push_back(double v) {
        if (m_heap.empty()) {
            if (m_size < kInline) {
                m_inline[m_size++] = v;
                return;
            }
            m_heap.assign(m_inline, m_inline + m_size);
        }
        if (m_heap.size() <= m_size) m_heap.resize(m_size + 1);
        m_heap[m_size++] = v;
    }
    const double* begin() const { return data(); }
    const double* end() const { return data() + m_size; }

private:
    static constexpr size_t kInline = 32;
    double* data() { return m_heap.empty() ? m_inline : m_heap.data(); }
    const double* data() const { return m_heap.empty() ? m_inline : m_heap.data(); }
    void assign(const Expansion& o) {
        m_size = 0;
        m_heap.clear();
        for (double v : o) push_back(v);
    }
    double m_inline[kInline];
    std::vector<double> m_heap;
    size_t m_size = 0;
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

// e + f, exactly, by merging the components in order of magnitude (both expansions are
// nonoverlapping and sorted by increasing magnitude); zero components are dropped.
Expansion add(const Expansion& e, const Expansion& f) {
    Expansion h;
    if (e.empty()) return f;
    if (f.empty()) return e;
    size_t i = 0, j = 0;
    double enow = e[0], fnow = f[0];
    double q;
    if ((fnow > enow) == (fnow > -enow)) {
        q = enow;
        enow = ++i < e.size() ? e[i] : 0;
    } else {
        q = fnow;
        fnow = ++j < f.size() ? f[j] : 0;
    }
    double qnew, hh;
    if (i < e.size() && j < f.size()) {
        if ((fnow > enow) == (fnow > -enow)) {
            fastTwoSum(enow, q, qnew, hh);
            enow = ++i < e.size() ? e[i] : 0;
        } else {
            fastTwoSum(fnow, q, qnew, hh);
            fnow = ++j < f.size() ? f[j] : 0;
        }
        q = qnew;
        if (hh != 0) h.push_back(hh);
        while (i < e.size() && j < f.size()) {
            if ((fnow > enow) == (fnow > -enow)) {
                twoSum(q, enow, qnew, hh);
                enow = ++i < e.size() ? e[i] : 0;
            } else {
                twoSum(q, fnow, qnew, hh);
                fnow = ++j < f.size() ? f[j] : 0;
            }
            q = qnew;
            if (hh != 0) h.push_back(hh);
        }
    }
    while (i < e.size()) {
        twoSum(q, enow, qnew, hh);
        enow = ++i < e.size() ? e[i] : 0;
        q = qnew;
        if (hh != 0) h.push_back(hh);
    }
    while (j < f.size()) {
        twoSum(q, fnow, qnew, hh);
        fnow = ++j < f.size() ? f[j] : 0;
        q = qnew;
        if (hh != 0) h.push_back(hh);
    }
    if (q != 0 || h.empty()) h.push_back(q);
    if (h.size() == 1 && h[0] == 0) h.resize(0);
    return h;
}

Expansion negate(const Expansion& e) {
    Expansion r;
    for (double v : e) r.push_back(-v);
    return r;
}

Expansion sub(const Expansion& a, const Expansion& b) {
    return add(a, negate(b));
}

// e * b for one double b, exactly.
Expansion scale(const Expansion& e, double b) {
    Expansion h;
    if (e.empty() || b == 0) return h;
    double q, hh;
    twoProduct(e[0], b, q, hh);
    if (hh != 0) h.push_back(hh);
    for (size_t i = 1; i < e.size(); ++i) {
        double p1, p0, sum;
        twoProduct(e[i], b, p1, p0);
        twoSum(q, p0, sum, hh);
        if (hh != 0) h.push_back(hh);
        fastTwoSum(p1, sum, q, hh);
        if (hh != 0) h.push_back(hh);
    }
    if (q != 0) h.push_back(q);
    return h;
}

Expansion difference(double a, double b) {
    double x, y;
    twoSum(a, -b, x, y);
    Expansion e;
    if (y != 0) e.push_back(y);
    if (x != 0) e.push_back(x);
    return e;
}

Expansion mul(const Expansion& a, const Expansion& b) {
    Expansion r;
    for (double v : b) r = add(r, scale(a, v));
    return r;
}

int signOf(const Expansion& e) {
    return e.empty() ? 0 : (e.back() > 0 ? 1 : -1);
}

}  // namespace

int orient2DSignExact(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c) {
    if ((c.x == a.x && c.y == a.y) || (c.x == b.x && c.y == b.y) || (a.x == b.x && a.y == b.y))
        return 0;
    const Expansion e = sub(mul(difference(b.x, a.x), difference(c.y, a.y)),
                            mul(difference(b.y, a.y), difference(c.x, a.x)));
    return signOf(e);
}

int inCircleSignExact(const Na2DPoint& a, const Na2DPoint& b, const Na2DPoint& c,
                      const Na2DPoint& d) {
    const Expansion eadx = difference(a.x, d.x), eady = difference(a.y, d.y);
    const Expansion ebdx = difference(b.x, d.x), ebdy = difference(b.y, d.y);
    const Expansion ecdx = difference(c.x, d.x), ecdy = difference(c.y, d.y);
    const Expansion ea = add(mul(eadx, eadx), mul(eady, eady));
    const Expansion eb = add(mul(ebdx, ebdx), mul(ebdy, ebdy));
    const Expansion ec = add(mul(ecdx, ecdx), mul(ecdy, ecdy));
    const Expansion ebc = sub(mul(ebdx, ecdy), mul(ecdx, ebdy));
    const Expansion eca = sub(mul(ecdx, eady), mul(eadx, ecdy));
    const Expansion eab = sub(mul(eadx, ebdy), mul(ebdx, eady));
    return signOf(add(add(mul(ea, ebc), mul(eb, eca)), mul(ec, eab)));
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

    const Expansion eux = difference(b.x, a.x), euy = difference(b.y, a.y),
                    euz = difference(b.z, a.z);
    const Expansion evx = difference(c.x, a.x), evy = difference(c.y, a.y),
                    evz = difference(c.z, a.z);
    const Expansion ewx = difference(d.x, a.x), ewy = difference(d.y, a.y),
                    ewz = difference(d.z, a.z);
    const Expansion cx = sub(mul(evy, ewz), mul(evz, ewy));
    const Expansion cy = sub(mul(evz, ewx), mul(evx, ewz));
    const Expansion cz = sub(mul(evx, ewy), mul(evy, ewx));
    return signOf(add(add(mul(eux, cx), mul(euy, cy)), mul(euz, cz)));
}

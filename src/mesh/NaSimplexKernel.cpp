#include "mesh/NaSimplexKernel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "mesh/NaExactInteger.h"

namespace {

using X = NaExactInteger;

inline X ex(int32_t v) {
    return X(static_cast<int64_t>(v));
}

inline double amax(double a, double b) {
    return std::max(std::fabs(a), std::fabs(b));
}

// Wrapping subtraction of two quantised coordinates, read as a signed 32-bit value.
inline int32_t qdiff(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b);
}

// The sign of a 3x3 determinant of 32-bit integers, exactly: each 2x2 minor fits in 64 bits
// (below 2^63) and each of the three terms in 128 bits (below 2^95).
inline int8_t det3SignOf(int32_t m0, int32_t m1, int32_t m2, int32_t m3, int32_t m4, int32_t m5,
                         int32_t m6, int32_t m7, int32_t m8) {
    const int64_t a = int64_t{m4} * m8 - int64_t{m5} * m7;
    const int64_t b = int64_t{m5} * m6 - int64_t{m3} * m8;
    const int64_t c = int64_t{m3} * m7 - int64_t{m4} * m6;
    const __int128 d = static_cast<__int128>(a) * m0 + static_cast<__int128>(b) * m1 +
                       static_cast<__int128>(c) * m2;
    return static_cast<int8_t>((d > 0) - (d < 0));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Determinant signs

int8_t NaSimplexKernel::det2_sign(const int32_t* m) {
    return static_cast<int8_t>((ex(m[0]) * ex(m[3]) - ex(m[1]) * ex(m[2])).sign());
}

int8_t NaSimplexKernel::det3_sign(const int32_t* m) {
    return det3SignOf(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
}

int8_t NaSimplexKernel::det4_sign(const int32_t* m) {
    // 2x2 minors of rows 2 and 3: s[ab] = m(2,a) m(3,b) - m(2,b) m(3,a).
    const double a0 = m[8], a1 = m[9], a2 = m[10], a3 = m[11];
    const double b0 = m[12], b1 = m[13], b2 = m[14], b3 = m[15];
    const double p01 = a0 * b1, p02 = a0 * b2, p03 = a0 * b3, p10 = a1 * b0, p12 = a1 * b2,
                 p13 = a1 * b3, p20 = a2 * b0, p21 = a2 * b1, p23 = a2 * b3, p30 = a3 * b0,
                 p31 = a3 * b1, p32 = a3 * b2;
    const double s01 = p01 - p10, s02 = p02 - p20, s03 = p03 - p30, s12 = p12 - p21,
                 s13 = p13 - p31, s23 = p23 - p32;
    const double r0 = m[4], r1 = m[5], r2 = m[6], r3 = m[7];
    // Cofactors of row 0, expanded along row 1.
    const double c0 = r1 * s23 - r2 * s13 + r3 * s12;
    const double c1 = r0 * s23 - r2 * s03 + r3 * s02;
    const double c2 = r0 * s13 - r1 * s03 + r3 * s01;
    const double c3 = r0 * s12 - r1 * s02 + r2 * s01;
    const double D = m[0] * c0 - m[1] * c1 + m[2] * c2 - m[3] * c3;
    double maxProd = 0;
    for (double p : {p01, p02, p03, p10, p12, p13, p20, p21, p23, p30, p31, p32})
        maxProd = std::max(maxProd, std::fabs(p));
    const double maxRow1 = std::max(amax(r0, r1), amax(r2, r3));
    const double maxRow0 = std::max(amax(m[0], m[1]), amax(m[2], m[3]));
    const double B = maxProd * maxRow1 * maxRow0 * 4.8e-14;
    if (D < -B) return -1;
    if (D > B) return 1;

    const X A0 = ex(m[8]), A1 = ex(m[9]), A2 = ex(m[10]), A3 = ex(m[11]);
    const X B0 = ex(m[12]), B1 = ex(m[13]), B2 = ex(m[14]), B3 = ex(m[15]);
    const X S01 = A0 * B1 - A1 * B0, S02 = A0 * B2 - A2 * B0, S03 = A0 * B3 - A3 * B0,
            S12 = A1 * B2 - A2 * B1, S13 = A1 * B3 - A3 * B1, S23 = A2 * B3 - A3 * B2;
    const X R0 = ex(m[4]), R1 = ex(m[5]), R2 = ex(m[6]), R3 = ex(m[7]);
    const X C0 = R1 * S23 - R2 * S13 + R3 * S12;
    const X C1 = R0 * S23 - R2 * S03 + R3 * S02;
    const X C2 = R0 * S13 - R1 * S03 + R3 * S01;
    const X C3 = R0 * S12 - R1 * S02 + R2 * S01;
    const X d = ex(m[0]) * C0 - ex(m[1]) * C1 + ex(m[2]) * C2 - ex(m[3]) * C3;
    return static_cast<int8_t>(d.sign());
}

// ---------------------------------------------------------------------------------------------
// Quantisation and small tests

bool NaSimplexKernel::setQuantization(const double* max, const double* min) {
    double b = 0;
    for (int i = 0; i < k_; ++i) b = std::max(b, max[i] - min[i]);
    if (!(b >= 1e-8)) return false;
    for (int i = 0; i < k_; ++i) origin_[i] = min[i];
    scale_ = 2147483647.0 / b;
    return true;
}

void NaSimplexKernel::quantize(const double* x, uint32_t* out) const {
    for (int i = 0; i < k_; ++i) {
        const int64_t v = static_cast<int64_t>(std::floor(scale_ * (x[i] - origin_[i]) + 0.5)) + 1;
        out[i] = static_cast<uint32_t>(v);
    }
}

bool NaSimplexKernel::isCollinear(int k, const uint32_t* a, const uint32_t* b, const uint32_t* c) {
    const int n = std::min(k, 3);
    double u[3], v[3];
    for (int i = 0; i < n; ++i) {
        u[i] = static_cast<double>(c[i]) - static_cast<double>(b[i]);
        v[i] = static_cast<double>(a[i]) - static_cast<double>(b[i]);
    }
    double largest = 1e-6, r = 1e-6;
    for (int i = 0; i < n; ++i) {
        if (std::fabs(u[i]) > largest) {
            largest = std::fabs(u[i]);
            r = v[i] / u[i];
        }
    }
    for (int i = 0; i < n; ++i)
        if (std::fabs(r * u[i] - v[i]) > 1e-6) return false;
    return true;
}

int8_t NaSimplexKernel::orientation(int k, const uint32_t* const* corners, const uint32_t* p) {
    int32_t m[16];
    const uint32_t* c0 = corners[0];
    for (int r = 1; r < k; ++r)
        for (int j = 0; j < k; ++j) m[(r - 1) * k + j] = qdiff(corners[r][j], c0[j]);
    for (int j = 0; j < k; ++j) m[(k - 1) * k + j] = qdiff(p[j], c0[j]);
    return k == 3 ? det3_sign(m) : det4_sign(m);
}

// ---------------------------------------------------------------------------------------------
// Hull construction

namespace {

// Facets are stored by value in one array; side j of a facet is opposite corner j. Deleted
// facet slots are reused. Vertices are positions in the insertion order (the points are
// stored in that order, so that the points of one insertion lie close together in memory).
// stamp is the last insertion that visited the facet, kDead once the facet is deleted.
template <int K>
struct Facet {
    int v[K];
    int nb[K];
    int8_t nbi[K];
    int stamp;
};

constexpr int kDead = std::numeric_limits<int>::min();

// q: the quantised points in insertion order; sorted: their input indices.
template <int K>
class Hull {
public:
    Hull(const std::vector<uint32_t>& q, const std::vector<int>& sorted) : q_(q), sorted_(sorted) {}

    bool build();
    void lowerFacets(std::vector<int>& out, std::vector<int>* neighbours) const;
    long long visibilityTests() const { return visibilityTests_; }

private:
    const uint32_t* qp(int vertex) const { return &q_[static_cast<size_t>(vertex) * K]; }
    int8_t orient(const Facet<K>& f, int p) const {
        if constexpr (K == 3) {
            const uint32_t *c0 = qp(f.v[0]), *c1 = qp(f.v[1]), *c2 = qp(f.v[2]), *q = qp(p);
            return det3SignOf(qdiff(c1[0], c0[0]), qdiff(c1[1], c0[1]), qdiff(c1[2], c0[2]),
                              qdiff(c2[0], c0[0]), qdiff(c2[1], c0[1]), qdiff(c2[2], c0[2]),
                              qdiff(q[0], c0[0]), qdiff(q[1], c0[1]), qdiff(q[2], c0[2]));
        } else {
            const uint32_t* c[K];
            for (int i = 0; i < K; ++i) c[i] = qp(f.v[i]);
            return NaSimplexKernel::orientation(K, c, qp(p));
        }
    }
    bool visible(const Facet<K>& f, int p) const {
        ++visibilityTests_;
        return orient(f, p) < 0;
    }
    static bool alive(const Facet<K>& f) { return f.stamp != kDead; }
    // The new facet built on side j of a visible facet when that side lies on the horizon,
    // otherwise -1: filled only for the linking by rotation.
    int& cone(int facet, int j) { return cone_[static_cast<size_t>(facet) * K + j]; }
    bool linkConeByCorners(int stamp);
    void linkConeByRotation();
    bool tryStartVertex(int v);
    bool insertPoint(int p, int stamp);
    int newFacet() {
        if (!free_.empty()) {
            const int i = free_.back();
            free_.pop_back();
            return i;
        }
        facets_.emplace_back();
        return static_cast<int>(facets_.size()) - 1;
    }

    const std::vector<uint32_t>& q_;
    const std::vector<int>& sorted_;
    std::vector<Facet<K>> facets_;
    std::vector<int> cone_;
    std::vector<int> free_;
    std::vector<int> start_;
    std::vector<int> recent_;
    // Scratch of one insertion: the visible region, and the horizon as visible facet, its side
    // on the horizon and the new facet built on that side.
    struct HorizonSide {
        int facet;
        int side;
        int cone;
    };
    std::vector<int> stack_, visible_;
    std::vector<HorizonSide> horizon_;
    // Cone linking of a planar hull by shared horizon corners: an open-addressed table of the
    // corners of one insertion (a slot is empty unless its stamp is the insertion's), each with
    // its first cone end and then -1 once a second end has joined it; the cone ends (facet,
    // side) and the pairs of ends to join.
    struct CornerSlot {
        int stamp;
        int vertex;
        int end;
    };
    std::vector<CornerSlot> corners_;
    struct ConeEnd {
        int facet;
        int side;
    };
    std::vector<ConeEnd> ends_;
    std::vector<int> pairs_;
    mutable long long visibilityTests_ = 0;
};

template <int K>
bool Hull<K>::tryStartVertex(int v) {
    const int n = static_cast<int>(start_.size());
    const uint32_t* p = qp(v);
    if (n == 0) return true;
    if (n == 1) {
        const uint32_t* a = qp(start_[0]);
        for (int i = 0; i < K; ++i)
            if (a[i] != p[i]) return true;
        return false;
    }
    if (n == 2) return !NaSimplexKernel::isCollinear(K, p, qp(start_[0]), qp(start_[1]));
    const uint32_t* a0 = qp(start_[0]);
    if (n == 3) {
        int32_t rows[3][4];
        for (int j = 0; j < K; ++j) {
            rows[0][j] = qdiff(qp(start_[1])[j], a0[j]);
            rows[1][j] = qdiff(qp(start_[2])[j], a0[j]);
            rows[2][j] = qdiff(p[j], a0[j]);
        }
        if (K == 3) {
            int32_t m[9];
            for (int r = 0; r < 3; ++r)
                for (int j = 0; j < 3; ++j) m[r * 3 + j] = rows[r][j];
            return NaSimplexKernel::det3_sign(m) != 0;
        }
        for (int drop = 0; drop < 4; ++drop) {
            int32_t m[9];
            for (int r = 0; r < 3; ++r) {
                int c = 0;
                for (int j = 0; j < 4; ++j)
                    if (j != drop) m[r * 3 + c++] = rows[r][j];
            }
            if (NaSimplexKernel::det3_sign(m) != 0) return true;
        }
        return false;
    }
    // n == 4, only for K == 4.
    int32_t m[16];
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < 4; ++j) m[r * 4 + j] = qdiff(qp(start_[r + 1])[j], a0[j]);
    for (int j = 0; j < 4; ++j) m[12 + j] = qdiff(p[j], a0[j]);
    return NaSimplexKernel::det4_sign(m) != 0;
}

template <int K>
bool Hull<K>::build() {
    const int n = static_cast<int>(sorted_.size());
    // A planar hull of n points has at most 2n - 4 facets; a new cone is made before the
    // visible facets are freed, hence the margin.
    if (K == 3) facets_.reserve(2 * static_cast<size_t>(n) + 256);
    // Starting simplex: the first K + 1 independent points in sorted order.
    std::vector<char> isStart(n, 0);
    int boundPos = -1;
    for (int pos = 0; pos < n && static_cast<int>(start_.size()) < K + 1; ++pos) {
        if (tryStartVertex(pos)) {
            start_.push_back(pos);
            isStart[pos] = 1;
            boundPos = pos;
        }
    }
    if (static_cast<int>(start_.size()) < K + 1) return false;

    // Starting facets: facet i holds every starting vertex except vertex i. Facet i and facet m
    // share every corner except those two vertices, so side (opposite vertex m) of facet i
    // pairs with side (opposite vertex i) of facet m.
    for (int i = 0; i <= K; ++i) {
        const int fi = newFacet();
        Facet<K>& f = facets_[fi];
        int c = 0;
        for (int m = 0; m <= K; ++m)
            if (m != i) f.v[c++] = start_[m];
        f.stamp = 0;
    }
    for (int i = 0; i <= K; ++i) {
        Facet<K>& f = facets_[i];
        for (int j = 0; j < K; ++j) {
            const int m = j < i ? j : j + 1;   // starting vertex opposite side j
            const int jm = i < m ? i : i - 1;  // side of facet m opposite vertex i
            f.nb[j] = m;
            f.nbi[j] = static_cast<int8_t>(jm);
        }
    }
    // Orient: the starting vertex missing from a facet lies inside the hull.
    for (int i = 0; i <= K; ++i) {
        Facet<K>& f = facets_[i];
        if (visible(f, start_[i])) {
            std::swap(f.v[0], f.v[1]);
            std::swap(f.nb[0], f.nb[1]);
            std::swap(f.nbi[0], f.nbi[1]);
            // Neighbours keep pointing at the right side index.
            facets_[f.nb[0]].nbi[f.nbi[0]] = 0;
            facets_[f.nb[1]].nbi[f.nbi[1]] = 1;
        }
    }
    for (int i = 0; i <= K; ++i) recent_.push_back(i);

    // Insert the rest in sorted (lexicographic) order. While every inserted point is
    // lexicographically beyond all points before it, the next point sees a facet of the cone
    // the previous insertion made, so only that cone is searched.
    for (int pos = 0; pos < n; ++pos) {
        if (isStart[pos]) continue;
        if (!insertPoint(pos, pos)) continue;
        if (pos < boundPos) {
            recent_.clear();
            for (int f = 0; f < static_cast<int>(facets_.size()); ++f)
                if (alive(facets_[f])) recent_.push_back(f);
        }
    }
    return true;
}

template <int K>
bool Hull<K>::insertPoint(int p, int stamp) {
    // Search the recent facets for one strictly visible facet.
    int first = -1;
    for (int f : recent_) {
        if (alive(facets_[f]) && visible(facets_[f], p)) {
            first = f;
            break;
        }
    }
    if (first < 0) return false;

    // Visible region and its horizon.
    visible_.clear();
    horizon_.clear();
    stack_.clear();
    stack_.push_back(first);
    while (!stack_.empty()) {
        const int g = stack_.back();
        stack_.pop_back();
        Facet<K>& G = facets_[g];
        if (G.stamp == stamp) continue;
        G.stamp = stamp;
        visible_.push_back(g);
        for (int j = 0; j < K; ++j) {
            const int nbf = G.nb[j];
            if (facets_[nbf].stamp == stamp) continue;
            if (visible(facets_[nbf], p))
                stack_.push_back(nbf);
            else
                horizon_.push_back({g, j, -1});
        }
    }
    if (horizon_.empty()) return false;
    recent_.clear();

    // Cone of new facets, each a horizon facet with p in place of the vertex across the horizon.
    for (HorizonSide& e : horizon_) {
        const int g = newFacet();
        Facet<K>& N = facets_[g];
        const Facet<K>& V = facets_[e.facet];
        const int j = e.side;
        for (int i = 0; i < K; ++i) {
            N.v[i] = V.v[i];
            N.nb[i] = -1;
        }
        N.v[j] = p;
        N.nb[j] = V.nb[j];
        N.nbi[j] = V.nbi[j];
        N.stamp = 0;
        facets_[V.nb[j]].nb[V.nbi[j]] = g;
        facets_[V.nb[j]].nbi[V.nbi[j]] = static_cast<int8_t>(j);
        e.cone = g;
        recent_.push_back(g);
    }

    if (!linkConeByCorners(stamp)) linkConeByRotation();

    // Delete the visible facets.
    for (int g : visible_) {
        facets_[g].stamp = kDead;
        free_.push_back(g);
    }
    return true;
}

// Links the cone of a planar hull (K = 3) by its horizon corners: the facet across side i of a
// cone facet is the other cone facet holding the corner that is neither p nor opposite side i.
// That pairing is the hull's own when every horizon corner lies on exactly two horizon edges;
// otherwise nothing is linked and false is returned, for the general rotation to decide.
template <int K>
bool Hull<K>::linkConeByCorners(int stamp) {
    if constexpr (K != 3) {
        return false;
    } else {
        const size_t h = horizon_.size();
        if (h < 3) return false;
        // At most a quarter of the table in use keeps the probe runs short.
        if (corners_.size() < 8 * h) {
            size_t size = 64;
            while (size < 8 * h) size *= 2;
            corners_.assign(size, {kDead, -1, -1});
        }
        const size_t mask = corners_.size() - 1;
        ends_.clear();
        pairs_.clear();
        for (const HorizonSide& e : horizon_) {
            const int j = e.side;
            const Facet<K>& N = facets_[e.cone];
            for (int o = 0; o < 3; ++o) {
                if (o == j) continue;
                const int x = N.v[o];
                const int end = static_cast<int>(ends_.size());
                ends_.push_back({e.cone, 3 - j - o});
                size_t slot = (static_cast<uint32_t>(x) * 2654435761u) & mask;
                while (corners_[slot].stamp == stamp && corners_[slot].vertex != x)
                    slot = (slot + 1) & mask;
                CornerSlot& c = corners_[slot];
                if (c.stamp != stamp) {
                    c = {stamp, x, end};
                } else if (c.end >= 0) {
                    pairs_.push_back(c.end);
                    pairs_.push_back(end);
                    c.end = -1;
                } else {
                    return false;  // a corner on more than two horizon edges
                }
            }
        }
        if (pairs_.size() != ends_.size()) return false;
        for (size_t k = 0; k < pairs_.size(); k += 2) {
            const ConeEnd a = ends_[pairs_[k]], b = ends_[pairs_[k + 1]];
            Facet<K>& A = facets_[a.facet];
            Facet<K>& B = facets_[b.facet];
            A.nb[a.side] = b.facet;
            A.nbi[a.side] = static_cast<int8_t>(b.side);
            B.nb[b.side] = a.facet;
            B.nbi[b.side] = static_cast<int8_t>(a.side);
        }
        return true;
    }
}

// Links the cone: rotates around each ridge through the visible region to the other horizon
// side on that ridge.
template <int K>
void Hull<K>::linkConeByRotation() {
    if (cone_.size() < facets_.size() * K) cone_.resize(facets_.size() * K);
    for (int g : visible_)
        for (int j = 0; j < K; ++j) cone(g, j) = -1;
    for (const HorizonSide& e : horizon_) cone(e.facet, e.side) = e.cone;
    for (const HorizonSide& e : horizon_) {
        const int F = e.facet;
        const int j = e.side;
        const int g = e.cone;
        for (int i = 0; i < K; ++i) {
            if (i == j || facets_[g].nb[i] >= 0) continue;
            int c = facets_[F].v[i];
            int sf = F, sj = j, di = 0;
            for (;;) {
                const Facet<K>& S = facets_[sf];
                di = 0;
                while (S.v[di] != c) ++di;
                if (cone(sf, di) >= 0) break;
                c = S.v[sj];
                const int nf = S.nb[di];
                sj = S.nbi[di];
                sf = nf;
            }
            const int g2 = cone(sf, di);
            Facet<K>& N = facets_[g];
            Facet<K>& N2 = facets_[g2];
            int i2 = 0;
            for (; i2 < K; ++i2) {
                bool inN = false;
                for (int t = 0; t < K; ++t)
                    if (N.v[t] == N2.v[i2]) inN = true;
                if (!inN) break;
            }
            N.nb[i] = g2;
            N.nbi[i] = static_cast<int8_t>(i2);
            N2.nb[i2] = g;
            N2.nbi[i2] = static_cast<int8_t>(i);
        }
    }
}

template <int K>
void Hull<K>::lowerFacets(std::vector<int>& out, std::vector<int>* neighbours) const {
    // The lower facets first, so that the output is sized once.
    std::vector<int> lower;
    uint32_t below[K];
    for (size_t g = 0; g < facets_.size(); ++g) {
        const Facet<K>& f = facets_[g];
        if (!alive(f)) continue;
        const uint32_t* c0 = qp(f.v[0]);
        for (int i = 0; i < K - 1; ++i) below[i] = c0[i];
        below[K - 1] = 0;
        const uint32_t* c[K];
        for (int i = 0; i < K; ++i) c[i] = qp(f.v[i]);
        int lowerSign;
        if constexpr (K == 3)
            lowerSign = det3SignOf(qdiff(c[1][0], c0[0]), qdiff(c[1][1], c0[1]),
                                   qdiff(c[1][2], c0[2]), qdiff(c[2][0], c0[0]),
                                   qdiff(c[2][1], c0[1]), qdiff(c[2][2], c0[2]), 0, 0,
                                   qdiff(0, c0[2]));
        else
            lowerSign = NaSimplexKernel::orientation(K, c, below);
        if (lowerSign < 0) lower.push_back(static_cast<int>(g));
    }
    out.reserve(out.size() + lower.size() * K);
    for (int g : lower)
        for (int i = 0; i < K; ++i) out.push_back(sorted_[facets_[g].v[i]]);
    if (!neighbours) return;
    std::vector<int> number(facets_.size(), -1);  // output simplex of each lower facet
    for (size_t k = 0; k < lower.size(); ++k) number[lower[k]] = static_cast<int>(k);
    neighbours->reserve(neighbours->size() + lower.size() * K);
    for (int g : lower) {
        const Facet<K>& f = facets_[g];
        for (int j = 0; j < K; ++j) {
            const int m = number[f.nb[j]];
            neighbours->push_back(m < 0 ? -1 : m * K + f.nbi[j]);
        }
    }
}

// The point indices in lexicographic order of their quantised coordinates taken in the given
// axis order, ties by index. The keys are sorted beside their indices, so the sort never reaches
// back into the coordinate array.
template <int K>
std::vector<int> sortedOrder(const std::vector<uint32_t>& q, const int* order, int count) {
    struct Key {
        uint32_t c[K];
        int index;
    };
    std::vector<Key> keys(count);
    for (int i = 0; i < count; ++i) {
        const uint32_t* qi = &q[static_cast<size_t>(i) * K];
        for (int t = 0; t < K; ++t) keys[i].c[t] = qi[order[t]];
        keys[i].index = i;
    }
    auto less = [](const Key& a, const Key& b) {
        for (int t = 0; t < K; ++t)
            if (a.c[t] != b.c[t]) return a.c[t] < b.c[t];
        return a.index < b.index;
    };
    // Few points: one sort (the order is total, so it is the same order as below) without the
    // 64 Ki buckets.
    if (count < 4096) {
        std::sort(keys.begin(), keys.end(), less);
        std::vector<int> sorted(count);
        for (int i = 0; i < count; ++i) sorted[i] = keys[i].index;
        return sorted;
    }
    // First distributed by the top bits of the first coordinate (which are below 2^32), then
    // each bucket sorted in full: for spread points the buckets hold one or two keys.
    constexpr int kBits = 16;
    const size_t buckets = size_t{1} << kBits;
    auto bucket = [](const Key& k) { return k.c[0] >> (32 - kBits); };
    std::vector<int> start(buckets + 1, 0);
    for (const Key& k : keys) ++start[bucket(k) + 1];
    for (size_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
    std::vector<Key> spread(keys.size());
    {
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (const Key& k : keys) spread[fill[bucket(k)]++] = k;
    }
    for (size_t b = 0; b < buckets; ++b)
        if (start[b + 1] - start[b] > 1)
            std::sort(spread.begin() + start[b], spread.begin() + start[b + 1], less);
    std::vector<int> sorted(count);
    for (int i = 0; i < count; ++i) sorted[i] = spread[i].index;
    return sorted;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Run

bool NaSimplexKernel::run(std::vector<int>& simplices, int d, const double* points, int count,
                          std::vector<int>* neighbours) {
    visibilityTests_ = 0;
    if (d != 2 && d != 3) return false;
    k_ = d + 1;
    if (count <= k_ || points == nullptr) return false;

    // Input box; the largest axis becomes 0..1 and all axes keep one common scale.
    double mn[3] = {1e13, 1e13, 1e13}, mx[3] = {-1e13, -1e13, -1e13};
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < d; ++j) {
            const double v = points[static_cast<size_t>(i) * d + j];
            if (!std::isfinite(v)) return false;
            mn[j] = std::min(mn[j], v);
            mx[j] = std::max(mx[j], v);
        }
    double E = 0;
    for (int j = 0; j < d; ++j) E = std::max(E, mx[j] - mn[j]);
    if (!(E > 0)) return false;

    // Lift.
    std::vector<double> lifted(static_cast<size_t>(count) * k_);
    double lmn[4] = {1e13, 1e13, 1e13, 1e13}, lmx[4] = {-1e13, -1e13, -1e13, -1e13};
    for (int i = 0; i < count; ++i) {
        double* l = &lifted[static_cast<size_t>(i) * k_];
        double s = 0;
        for (int j = 0; j < d; ++j) {
            l[j] = (points[static_cast<size_t>(i) * d + j] - mn[j]) / E;
            s += l[j] * l[j];
        }
        l[d] = s;
        for (int j = 0; j < k_; ++j) {
            lmn[j] = std::min(lmn[j], l[j]);
            lmx[j] = std::max(lmx[j], l[j]);
        }
    }
    int axis = 0;
    for (int j = 1; j < k_; ++j)
        if (lmx[j] - lmn[j] > lmx[axis] - lmn[axis]) axis = j;
    if (!setQuantization(lmx, lmn)) return false;

    std::vector<uint32_t> q(static_cast<size_t>(count) * k_);
    for (int i = 0; i < count; ++i)
        quantize(&lifted[static_cast<size_t>(i) * k_], &q[static_cast<size_t>(i) * k_]);
    lifted = std::vector<double>();

    // Sort lexicographically: the sort axis first, then the other coordinates in order, then
    // the input index. Equal quantised points therefore come in input order and the first one
    // is kept.
    int order[4];
    order[0] = axis;
    for (int j = 0, c = 1; j < k_; ++j)
        if (j != axis) order[c++] = j;
    const std::vector<int> sorted =
        k_ == 3 ? sortedOrder<3>(q, order, count) : sortedOrder<4>(q, order, count);
    std::vector<uint32_t> inOrder(q.size());
    for (int pos = 0; pos < count; ++pos)
        std::copy_n(&q[static_cast<size_t>(sorted[pos]) * k_], k_,
                    &inOrder[static_cast<size_t>(pos) * k_]);
    q = std::vector<uint32_t>();

    bool ok;
    if (k_ == 3) {
        Hull<3> hull(inOrder, sorted);
        ok = hull.build();
        if (ok) hull.lowerFacets(simplices, neighbours);
        visibilityTests_ = hull.visibilityTests();
    } else {
        Hull<4> hull(inOrder, sorted);
        ok = hull.build();
        if (ok) hull.lowerFacets(simplices, neighbours);
        visibilityTests_ = hull.visibilityTests();
    }
    return ok;
}

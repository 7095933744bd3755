// The rounded box, the rounded cylinder and the rounded cone of the add dialogs.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/NaConstants.h"
#include "tools/add/NaMeshPrimitives.h"

namespace {

const wchar_t* const kDivisionsMessage = L"分割数は、０より大きな値を入力して下さい。";
const wchar_t* const kSizeMessage = L"大きさは、0より大きな値を指定して下さい。";
const wchar_t* const kSectorsMessage = L"分割数は、３以上の値を指定して下さい。";

// The quarter turns at which the profile of an edge starts and ends, exactly: the strips must
// meet the flat faces vertex for vertex.
const double kQuarterCos[5] = {1, 0, -1, 0, 1};
// Entry 4 repeats entry 0, so the last quadrant, k = 3, can read its end at k + 1 without wrapping
// round.
const double kQuarterSin[5] = {0, 1, 0, -1, 0};

// A point from its coordinates along the box axes (0 x, 1 y, 2 z).
Na3DPoint placed(const NaPlacement& p, const double c[3]) {
    return p.point(c[0], c[1], c[2]);
}

}  // namespace

// ---- rounded box ----------------------------------------------------------------------------

uint64_t naCountRoundBox(const NaRoundBoxFields& f) {
    // Negative counts become 0 while still int; converted to uint64_t as they are, they would wrap
    // to huge numbers.
    const uint64_t x = std::max(f.nx, 0), y = std::max(f.ny, 0), z = std::max(f.nz, 0);
    const uint64_t n = std::max(f.roundDivisions, 0);
    // The corner sphere has 4n cells in each of 2n bands. A cell gives two triangles, but only one
    // in the bottom and the top band, so 4n * (2 * 2n - 2) = 16n² - 8n. One division along each
    // axis and n = 2 give 12 for the faces, 48 for the edges and 48 for the corners, 108 together.
    // A change to the loops of naGenerateRoundBox has to be followed here.
    const uint64_t corners = n == 0 ? 0 : 16 * n * n - 8 * n;
    return 4 * (x * y + y * z + z * x) + 8 * n * (x + y + z) + corners;
}

// Returns an empty string when the fields can be built, otherwise the message to show. It also
// changes its argument: a rounding radius that is too large is cut down in f.roundRadius rather
// than refused, so the caller goes on with the corrected value.
std::wstring naCheckRoundBox(NaRoundBoxFields& f) {
    if (f.nx < 1 || f.ny < 1 || f.nz < 1 || f.roundDivisions < 1) return kDivisionsMessage;
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
    if (!(f.sx > 0) || !(f.sy > 0) || !(f.sz > 0)) return kSizeMessage;
    const double largest = std::max({f.sx, f.sy, f.sz});
    if (naTooThinBeside(f.sx, largest) || naTooThinBeside(f.sy, largest) ||
        naTooThinBeside(f.sz, largest))
        return naTooThinMessage(L"大きさ", largest);
    // The rounding takes up r at both ends of a side, so half the shortest side is the limit.
    // Sides 10, 4 and 6 allow 2; a radius of 3 becomes 2 and the inner box then has no extent
    // along y.
    const float m = std::min({f.sx / 2, f.sy / 2, f.sz / 2});
    if (f.roundRadius > m) f.roundRadius = m;
    if (!(f.roundRadius > 0)) return L"丸め半径は、0より大きな値を指定して下さい。";
    // The rounding's strips would be slivers of next to no width.
    if (naTooThinBeside(f.roundRadius, largest)) return naTooThinMessage(L"丸め半径", largest);
    return naCheckTriangleBudget(naCountRoundBox(f));
}

// Builds the solid from six flat faces, twelve quarter cylinders and eight sphere octants, all
// hung on an inner box that is smaller than the outer one by r on every side. It relies on the
// limits set by naCheckRoundBox: the division counts are divisors here, and r above half a side
// would turn the inner box inside out.
void naGenerateRoundBox(const NaRoundBoxFields& f, const NaPlacement& p, NaTriangleSink& sink) {
    const double r = f.roundRadius;
    const int nDiv = f.roundDivisions;
    // Half extents of the inner box, whose corners are the octants' centres and whose edges are
    // the axes of the quarter cylinders. half + r equals outer on each axis, which is what makes
    // the curved parts end in the planes of the faces.
    const double half[3] = {(f.sx - 2 * r) / 2, (f.sy - 2 * r) / 2, (f.sz - 2 * r) / 2};
    const double outer[3] = {f.sx / 2.0, f.sy / 2.0, f.sz / 2.0};
    const int counts[3] = {f.nx, f.ny, f.nz};

    // Flat faces: the fixed axis and side, the axis of i with its start sign and the axis of j
    // with its start sign (each runs from sign * half to -sign * half).
    struct Face {
        int axis, side, iAxis, iStart, jAxis, jStart;
    };
    // The two sides of an axis differ in iStart. That mirrors the grid, so the same pair of
    // triangle calls faces outward on both. On the lower z face the first triangle goes (+,+),
    // (+,-), (-,+) in x and y, which is counter-clockwise seen from below.
    static const Face faces[6] = {{2, -1, 0, 1, 1, 1}, {2, 1, 0, -1, 1, 1},  {0, -1, 1, 1, 2, 1},
                                  {0, 1, 1, -1, 2, 1}, {1, -1, 0, -1, 2, 1}, {1, 1, 0, 1, 2, 1}};
    for (const Face& face : faces) {
        const int n = counts[face.iAxis], m = counts[face.jAxis];
        auto corner = [&](int iEnd, int jEnd) {
            double c[3];
            c[face.axis] = face.side * outer[face.axis];
            c[face.iAxis] = (iEnd ? -1 : 1) * face.iStart * half[face.iAxis];
            c[face.jAxis] = (jEnd ? -1 : 1) * face.jStart * half[face.jAxis];
            return placed(p, c);
        };
        const Na3DPoint c3 = corner(0, 0), c2 = corner(1, 0), c1 = corner(0, 1), c0 = corner(1, 1);
        // Grid point (i, j) by bilinear interpolation: b runs along the j = 0 border from c3 to
        // c2, a along the j = m border from c1 to c0, and j blends from b to a.
        auto g = [&](int i, int j) {
            const Na3DPoint a = (c1 * (n - i) + c0 * i) * (1.0 / n);
            const Na3DPoint b = (c3 * (n - i) + c2 * i) * (1.0 / n);
            return (b * (m - j) + a * j) * (1.0 / m);
        };
        for (int j = 0; j < m; ++j)
            for (int i = 0; i < n; ++i) {
                sink.triangle(g(i, j), g(i, j + 1), g(i + 1, j));
                sink.triangle(g(i + 1, j), g(i, j + 1), g(i + 1, j + 1));
            }
    }

    // Edges: quarter cylinders along each axis. The profile lies in the two other axes (first
    // the cos axis, then the sin axis); the centres turn through the quadrants.
    struct EdgeAxis {
        int along, cosAxis, sinAxis;
    };
    // The triples are cyclic, so the cos axis crossed with the sin axis gives the along axis in
    // each of them. Swapping the last two entries of one would turn the strips of its four edges
    // inside out.
    static const EdgeAxis axes[3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    static const int centreSigns[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (const EdgeAxis& e : axes) {
        const int n = counts[e.along];
        for (int k = 0; k < 4; ++k) {
            const double cc = centreSigns[k][0] * half[e.cosAxis];
            const double cs = centreSigns[k][1] * half[e.sinAxis];
            auto profile = [&](int step, int end) {
                double co, si;
                // The ends come from the table because cos and sin of a floating-point quarter
                // turn are not exactly 0, which would leave the strip slightly off the plane of
                // the face.
                if (step == 0) {
                    co = kQuarterCos[k];
                    si = kQuarterSin[k];
                } else if (step == nDiv) {
                    co = kQuarterCos[k + 1];
                    si = kQuarterSin[k + 1];
                } else {
                    // Quadrant k starts at k * 90 degrees: k = 1 with step 1 of 2 divisions gives
                    // 90 + 45 = 135 degrees.
                    const double a = k * NaHalfPi + step * NaHalfPi / nDiv;
                    co = std::cos(a);
                    si = std::sin(a);
                }
                double c[3];
                c[e.along] = end * half[e.along];
                c[e.cosAxis] = cc + r * co;
                c[e.sinAxis] = cs + r * si;
                return placed(p, c);
            };
            // The profile is walked once, each step handing its two end points on to the next, so
            // neighbouring strips share identical border points.
            Na3DPoint prevMinus = profile(0, -1), prevPlus = profile(0, 1);
            for (int step = 1; step <= nDiv; ++step) {
                const Na3DPoint curMinus = profile(step, -1), curPlus = profile(step, 1);
                auto pp = [&](int i) {
                    return prevMinus + (prevPlus - prevMinus) * (double(i) / n);
                };
                auto pc = [&](int i) { return curMinus + (curPlus - curMinus) * (double(i) / n); };
                for (int i = 0; i < n; ++i) {
                    sink.triangle(pp(i), pc(i), pp(i + 1));
                    sink.triangle(pc(i), pc(i + 1), pp(i + 1));
                }
                prevMinus = curMinus;
                prevPlus = curPlus;
            }
        }
    }

    // Corners: one sphere of radius r cut into octants, each around its corner of the inner box.
    const int bands = 2 * nDiv, cells = 4 * nDiv;
    // The offset of ring k, longitude q from the centre of its octant.
    auto offset = [&](int k, int q) {
        // Latitude runs from -90 degrees at k = 0 to +90 degrees at k = bands, with the equator at
        // k = nDiv.
        const double phi = (static_cast<double>(k) / bands - 0.5) * NaPi;
        const double lambda = static_cast<double>(q) / cells * 6.28318530717958;
        return Na3DPoint(r * std::cos(phi) * std::cos(lambda), r * std::cos(phi) * std::sin(lambda),
                         r * std::sin(phi));
    };
    for (int t = 0; t < bands; ++t) {
        // Bands below the equator belong to the lower four corners, the rest to the upper four.
        // With nDiv = 2, cell q = 5 begins at 225 degrees and falls in quadrant 5 / 2 = 2, whose
        // signs are (-1, -1).
        const double cz = t < nDiv ? -half[2] : half[2];
        for (int q = 0; q < cells; ++q) {
            // Every corner of the cell uses the centre of the cell's band and quadrant.
            const int quadrant = q / nDiv;
            const Na3DPoint centre(centreSigns[quadrant][0] * half[0],
                                   centreSigns[quadrant][1] * half[1], cz);
            auto at = [&](int k, int longitude) { return p.point(centre + offset(k, longitude)); };
            // Ring 0 shrinks to the pole of the octant, where q and q + 1 coincide, so one
            // triangle fills the cell. bands is at least 2, so this is never the top band as well.
            if (t == 0) {
                sink.triangle(at(1, q), at(0, q + 1), at(1, q + 1));
                continue;
            }
            sink.triangle(at(t, q), at(t, q + 1), at(t + 1, q));
            // In the top band ring t + 1 is the pole, and this second triangle would have no area.
            if (t != bands - 1) sink.triangle(at(t + 1, q), at(t, q + 1), at(t + 1, q + 1));
        }
    }
}

// ---- rounded cylinder and cone -------------------------------------------------------------

namespace {

// A point of a ring about the local Z axis.
struct RingPoints {
    // Holds n + 1 entries, the last one at the full turn, so that sector k can use k + 1 as an
    // index without a modulo.
    std::vector<double> c, s;
    explicit RingPoints(int n) : c(n + 1), s(n + 1) {
        for (int k = 0; k <= n; ++k) {
            const double t = k * NaTwoPi / n;
            c[k] = std::cos(t);
            s[k] = std::sin(t);
        }
    }
};

// The checks shared by the cylinder and the cone; an empty result means passed. The rounding
// radius is left to the callers, since its upper limit depends on the shape.
std::wstring checkRevolution(const NaRoundRevolutionFields& f) {
    if (f.sectors < 3) return kSectorsMessage;
    if (f.roundDivisions < 1) return kDivisionsMessage;
    if (!(f.radius > 0)) return L"半径は、０より大きな値を指定して下さい。";
    if (!(f.height > 0)) return L"高さは、0より大きな値を指定して下さい。";
    const double largest = std::max(f.radius, f.height);
    if (naTooThinBeside(f.radius, largest)) return naTooThinMessage(L"半径", largest);
    if (naTooThinBeside(f.height, largest)) return naTooThinMessage(L"高さ", largest);
    return {};
}

}  // namespace

// Each sector has one triangle in either disc, two in the wall and two per division in either
// fillet: 24 sectors with 4 divisions give 24 * 20 = 480. It is an upper bound, as the generator
// leaves out parts that are too thin.
uint64_t naCountRoundCylinder(const NaRoundRevolutionFields& f) {
    return static_cast<uint64_t>(std::max(f.sectors, 0)) *
           (4 + 4 * static_cast<uint64_t>(std::max(f.roundDivisions, 0)));
}

std::wstring naCheckRoundCylinder(NaRoundRevolutionFields& f) {
    if (std::wstring m = checkRevolution(f); !m.empty()) return m;
    // Beyond the radius the discs would get a negative radius, beyond half the height the two
    // fillets would overlap. Radius 5 and height 6 allow 3, which leaves discs of radius 2 and a
    // wall of height 0.
    const float limit = std::min(f.radius, f.height / 2);
    if (f.roundRadius > limit) f.roundRadius = limit;
    return naCheckTriangleBudget(naCountRoundCylinder(f));
}

// The cylinder is centred on the local origin, from -h/2 to h/2. Each sector is emitted complete,
// discs, wall and fillets, before the next one starts.
void naGenerateRoundCylinder(const NaRoundRevolutionFields& f, const NaPlacement& p,
                             NaTriangleSink& sink) {
    const int n = f.sectors, nDiv = f.roundDivisions;
    const double bigR = f.radius, h = f.height, r = f.roundRadius;
    const RingPoints ring(n);
    const double rho0 = bigR - r, zf = h / 2 - r;
    // A disc, wall or fillet thinner than this beside the cylinder is left out.
    const double size = std::max(bigR, h);
    auto at = [&](double rho, double z, int k) {
        return p.point(rho * ring.c[k], rho * ring.s[k], z);
    };
    // Profile of the upper fillet, from the rim of the disc (rho0, h/2) to the top of the wall
    // (bigR, zf). With radius 5, height 6, rounding 1 and two divisions the middle point is about
    // (4.71, 2.71). The lower fillet uses the same radii with -zr.
    std::vector<double> rho(nDiv + 1), zr(nDiv + 1);
    for (int i = 0; i <= nDiv; ++i) {
        const double phi = i * NaHalfPi / nDiv;
        rho[i] = rho0 + r * std::sin(phi);
        zr[i] = h / 2 - r * (1 - std::cos(phi));
    }
    const Na3DPoint bottomCentre = p.point(0, 0, -h / 2), topCentre = p.point(0, 0, h / 2);
    for (int k = 0; k < n; ++k) {
        const int k1 = k + 1;
        if (!naTooThinBeside(rho0, size)) {
            sink.triangle(bottomCentre, at(rho0, -h / 2, k1), at(rho0, -h / 2, k));
            sink.triangle(topCentre, at(rho0, h / 2, k), at(rho0, h / 2, k1));
        }
        if (!naTooThinBeside(zf, size)) {
            sink.triangle(at(bigR, -zf, k), at(bigR, -zf, k1), at(bigR, zf, k));
            sink.triangle(at(bigR, zf, k), at(bigR, -zf, k1), at(bigR, zf, k1));
        }
        if (!naTooThinBeside(r, size))
            for (int i = 0; i < nDiv; ++i) {
                sink.triangle(at(rho[i], -zr[i], k), at(rho[i], -zr[i], k1),
                              at(rho[i + 1], -zr[i + 1], k));
                sink.triangle(at(rho[i + 1], -zr[i + 1], k), at(rho[i], -zr[i], k1),
                              at(rho[i + 1], -zr[i + 1], k1));
                // The upper fillet mirrors the lower one in z, which reverses the winding, so the
                // corners are passed in the opposite turn to keep it facing outward.
                sink.triangle(at(rho[i], zr[i], k), at(rho[i + 1], zr[i + 1], k),
                              at(rho[i], zr[i], k1));
                sink.triangle(at(rho[i], zr[i], k1), at(rho[i + 1], zr[i + 1], k),
                              at(rho[i + 1], zr[i + 1], k1));
            }
    }
}

// Per sector: one base triangle, 2n in the base fillet, two in the side and 2n - 1 in the tip,
// where the last step closes to a point.
uint64_t naCountRoundCone(const NaRoundRevolutionFields& f) {
    return static_cast<uint64_t>(std::max(f.sectors, 0)) *
           (4 * static_cast<uint64_t>(std::max(f.roundDivisions, 0)) + 2);
}

// Radius of the largest sphere inside the cone, that is, of the circle inscribed in its axial
// section; the expression equals r * (l - r) / h. For r = 3 and h = 4, l is 5 and the result 4 -
// (25 - 15) / 4 = 1.5. h must not be 0.
double naConeInscribedRadius(double r, double h) {
    const double l = std::sqrt(h * h + r * r);
    return h - (h * h + r * r - r * l) / h;
}

// checkRevolution has to come first, because the limit is found by dividing by the height. A
// larger rounding is cut to the inscribed radius, at which the base disc shrinks to nothing.
std::wstring naCheckRoundCone(NaRoundRevolutionFields& f) {
    if (std::wstring m = checkRevolution(f); !m.empty()) return m;
    const double m = naConeInscribedRadius(f.radius, f.height);
    if (f.roundRadius > m) f.roundRadius = static_cast<float>(m);
    return naCheckTriangleBudget(naCountRoundCone(f));
}

// The base lies at z = 0 and the axis points to +z. The profile is that of a smaller cone, inset
// by r, with a circle of radius r rolled round it: fillet at the base, straight side, spherical
// tip. The tip ends at zA + r, which is below h when r is positive.
void naGenerateRoundCone(const NaRoundRevolutionFields& f, const NaPlacement& p,
                         NaTriangleSink& sink) {
    const int n = f.sectors, nDiv = f.roundDivisions;
    const double bigR = f.radius, h = f.height, r = f.roundRadius;
    const RingPoints ring(n);
    const float l = static_cast<float>(std::sqrt(h * h + bigR * bigR));
    // Half the opening angle of the cone, and equally the angle by which the side's normal rises
    // above the horizontal. Both fillets therefore meet the side at beta.
    const float beta = std::atan(static_cast<float>(bigR / h));
    // a is the height of the inset cone, rho0 its base radius and zA the level of its apex. Radius
    // 3, height 4 and rounding 0.5 give a = 4 - (5/3 + 1) * 0.5 = 2.67, rho0 = 2 and zA = 3.17.
    const double a = h - (l / bigR + 1) * r;
    const double rho0 = a * bigR / h, zA = a + r;
    // A base, side or fillet thinner than this beside the cone is left out.
    const double size = std::max(bigR, h);
    auto at = [&](double rho, double z, int k) {
        return p.point(rho * ring.c[k], rho * ring.s[k], z);
    };
    // Base fillet rings F and tip rings A as (radius, height).
    std::vector<double> fr(nDiv + 1), fz(nDiv + 1), ar(nDiv + 1), az(nDiv + 1);
    for (int i = 0; i <= nDiv; ++i) {
        // Turns from straight down to the normal of the side, a quarter turn plus beta. In the
        // example above the last ring is (2.4, 0.8), which lies on the slope of the sharp cone.
        const double phi = i * (beta + NaHalfPi) / nDiv;
        fr[i] = rho0 + r * std::sin(phi);
        fz[i] = r * (1 - std::cos(phi));
        // Goes on from the normal of the side up to the vertical, where the ring radius falls to
        // practically 0.
        const double psi = beta + i * (NaHalfPi - beta) / nDiv;
        ar[i] = r * std::cos(psi);
        az[i] = zA + r * std::sin(psi);
    }
    // The side runs from the last base ring to the first tip ring, by their formulas also when
    // the rounding is too small for fillets of their own.
    const double loR = rho0 + r * std::sin(beta + NaHalfPi),
                 loZ = r * (1 - std::cos(beta + NaHalfPi));
    const double upR = r * std::cos(static_cast<double>(beta)), upZ = zA + r * std::sin(beta);
    const Na3DPoint base = p.point(0, 0, 0);
    for (int k = 0; k < n; ++k) {
        const int k1 = k + 1;
        if (!naTooThinBeside(rho0, size)) sink.triangle(base, at(rho0, 0, k1), at(rho0, 0, k));
        if (!naTooThinBeside(r, size))
            for (int i = 0; i < nDiv; ++i) {
                sink.triangle(at(fr[i], fz[i], k), at(fr[i], fz[i], k1),
                              at(fr[i + 1], fz[i + 1], k));
                sink.triangle(at(fr[i + 1], fz[i + 1], k), at(fr[i], fz[i], k1),
                              at(fr[i + 1], fz[i + 1], k1));
            }
        if (!naTooThinBeside(zA, size)) {
            sink.triangle(at(loR, loZ, k), at(loR, loZ, k1), at(upR, upZ, k));
            sink.triangle(at(upR, upZ, k), at(loR, loZ, k1), at(upR, upZ, k1));
        }
        if (!naTooThinBeside(r, size))
            for (int i = 0; i < nDiv; ++i) {
                sink.triangle(at(ar[i], az[i], k), at(ar[i], az[i], k1),
                              at(ar[i + 1], az[i + 1], k));
                // The last ring is the tip itself, so the second triangle of that step would have
                // two corners in one point.
                if (i != nDiv - 1)
                    sink.triangle(at(ar[i + 1], az[i + 1], k), at(ar[i], az[i], k1),
                                  at(ar[i + 1], az[i + 1], k1));
            }
    }
}

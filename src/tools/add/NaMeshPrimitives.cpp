/*
 * Turns the fields of the add dialogs into triangle meshes. A kind's check tests the fields one by
 * one, stops at the first bad one and, except for the pyramid with its fixed count, ends by
 * holding the count against the triangle budget. The generators repeat almost none of these tests:
 * they divide by the division counts and size arrays with them, so they must run only on fields
 * that passed the check. Each works out points in a local frame, moves them through the placement
 * and hands triangles to the sink, corners counterclockwise seen from outside, or from +z for the
 * flat shapes.
 */
#include "tools/add/NaMeshPrimitives.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/NaConstants.h"
#include "mesh/NaTSolidBase.h"

namespace {

// The sphere's full circle; the other primitives use NaTwoPi.
constexpr double kSphereTwoPi = 6.28318530717958;
constexpr double kSpherePi = 3.14159265358979;

const wchar_t* const kDivisionsMessage = L"分割数は、０より大きな値を入力して下さい。";
const wchar_t* const kSizeMessage = L"大きさは、0より大きな値を指定して下さい。";
const wchar_t* const kRadiusMessage = L"半径は、０より大きな値を指定して下さい。";
const wchar_t* const kHeightMessage = L"高さは、0より大きな値を指定して下さい。";
const wchar_t* const kSectorsMessage = L"分割数は、３以上の値を指定して下さい。";
// Used by the cylinder and the torus, which stop at 360 divisions. The cone, cone stage, disc and
// pipe know only the lower bound of 3 and leave the upper one to the triangle budget.
const wchar_t* const kSectorRangeMessage = L"3 から 360 までの整数を入力してください。";

Na3DPoint unit(const Na3DPoint& v) {
    return naUnitLength(v);
}

// ---- sphere ----------------------------------------------------------------------------------

void sphereRings(const NaSphereFields& f, const NaPlacement& p, NaTriangleSink& sink) {
    // Walks the bands of latitude from the south pole upwards and keeps only two rings at a time,
    // so the memory used here grows with the horizontal divisions and not with the triangle count.
    const int v = f.vertical, h = f.horizontal;
    const double rho = f.radius;
    // The placed points and normals of one band's lower and upper ring.
    std::vector<Na3DPoint> lowerW(h + 1), upperW(h + 1), lowerN(h + 1), upperN(h + 1);
    // Fills ring i of v + 1. With v = 4 the rings lie at -90, -45, 0, 45 and 90 degrees of
    // latitude. The pole rings have a radius of about 0 but still hold h + 1 points, so the bands
    // can index them like any other. Point h repeats point 0 and closes the ring.
    auto ring = [&](int i, std::vector<Na3DPoint>& world, std::vector<Na3DPoint>& normals) {
        const double phi = (static_cast<double>(i) / v - 0.5) * kSpherePi;
        const double z = rho * std::sin(phi), r = rho * std::cos(phi);
        for (int j = 0; j <= h; ++j) {
            const double theta = (static_cast<double>(j) / h) * kSphereTwoPi;
            const Na3DPoint local(r * std::cos(theta), r * std::sin(theta), z);
            world[j] = p.point(local);
            // The local sphere is centred on the origin, so the direction to a point is also its
            // normal.
            const Na3DPoint u = unit(local);
            normals[j] = p.direction(u.x, u.y, u.z);
        }
    };
    ring(0, lowerW, lowerN);
    for (int i = 0; i < v; ++i) {
        ring(i + 1, upperW, upperN);
        for (int j = 0; j < h; ++j) {
            // A cell between two rings makes two triangles, but at a pole one of its edges has no
            // length, so the first and last bands send one triangle per cell. With v = 3 and h = 3
            // that is 3 + 6 + 3 = 12, which is what naCountSphere gives: 2 * 3 * (3 - 1).
            if (i > 0)
                sink.triangle(lowerW[j], lowerW[j + 1], upperW[j], lowerN[j], lowerN[j + 1],
                              upperN[j]);
            else
                sink.triangle(upperW[j], lowerW[j + 1], upperW[j + 1], upperN[j], lowerN[j + 1],
                              upperN[j + 1]);
            if (i > 0 && i < v - 1)
                sink.triangle(upperW[j], lowerW[j + 1], upperW[j + 1], upperN[j], lowerN[j + 1],
                              upperN[j + 1]);
        }
        // The upper ring becomes the lower ring of the next band, so neighbouring bands share
        // exactly the same points. The old lower buffers are overwritten by the next call of ring.
        std::swap(lowerW, upperW);
        std::swap(lowerN, upperN);
    }
}

// A grid point of the sphere: the local point scaled to the radius, placed, with its normal.
struct SpherePoint {
    Na3DPoint world, normal;
};

// Only the direction counts and its length is dropped, so callers can pass points of the flat
// faces of a solid as they are. It must not be the centre itself, which has no direction.
SpherePoint onSphere(const Na3DPoint& direction, double rho, const NaPlacement& p) {
    const Na3DPoint u = unit(direction);
    return {p.point(u * rho), p.direction(u.x, u.y, u.z)};
}

void emit(NaTriangleSink& sink, const SpherePoint& a, const SpherePoint& b, const SpherePoint& c) {
    sink.triangle(a.world, b.world, c.world, a.normal, b.normal, c.normal);
}

// Divides every face of an icosahedron into n * n small triangles and pushes their corners out to
// the sphere. Only the vertical division count is used.
void sphereIcosahedron(const NaSphereFields& f, const NaPlacement& p, NaTriangleSink& sink) {
    // The golden ratio, rounded. With it the twelve points below are the corners of a regular
    // icosahedron around the origin. They are not of unit length, which onSphere evens out.
    const double g = 1.618034;
    const Na3DPoint v[12] = {{g, 1, 0}, {-g, 1, 0}, {g, -1, 0}, {-g, -1, 0},
                             {1, 0, g}, {1, 0, -g}, {-1, 0, g}, {-1, 0, -g},
                             {0, g, 1}, {0, -g, 1}, {0, g, -1}, {0, -g, -1}};
    // Indices into v, counterclockwise seen from outside. The small triangles inherit this order,
    // so swapping two indices would turn a whole face inside out.
    static const int faces[20][3] = {{0, 8, 4},  {0, 5, 10}, {2, 4, 9},  {2, 11, 5}, {1, 6, 8},
                                     {1, 10, 7}, {3, 9, 6},  {3, 7, 11}, {0, 10, 8}, {1, 8, 10},
                                     {2, 9, 11}, {3, 11, 9}, {4, 2, 0},  {5, 0, 2},  {6, 1, 3},
                                     {7, 3, 1},  {8, 6, 4},  {9, 4, 6},  {10, 5, 7}, {11, 7, 5}};
    const int n = f.vertical;
    const double rho = f.radius;
    std::vector<SpherePoint> grid;
    for (const auto& face : faces) {
        const Na3DPoint &a = v[face[0]], &b = v[face[1]], &c = v[face[2]];
        // Row r holds n - r + 1 points; offset(r) is the index of its first one.
        grid.clear();
        for (int r = 0; r <= n; ++r)
            for (int k = 0; k <= n - r; ++k) {
                // Barycentric weights: fr pulls towards a, fk towards b and the rest towards c.
                // Row 0 is therefore the edge from c to b, and row n is the single point a.
                const double fr = static_cast<double>(r) / n, fk = static_cast<double>(k) / n;
                grid.push_back(onSphere(a * fr + b * fk + c * (1 - fr - fk), rho, p));
            }
        auto at = [&](int r, int k) -> const SpherePoint& {
            // The rows get shorter by one point each, so the offset is a sum of their lengths.
            // With n = 4, row 2 starts at 2 * 5 - 1 = 9, after the 5 points of row 0 and the 4 of
            // row 1.
            const int offset = r * (n + 1) - r * (r - 1) / 2;
            return grid[offset + k];
        };
        for (int r = 0; r < n; ++r) {
            // Row r holds n - r upright triangles with n - r - 1 inverted ones between them. The
            // loop sends them in pairs, and the last upright one has no partner and follows alone.
            // For n = 3 the rows give 5 + 3 + 1 = 9 = n * n.
            for (int k = 0; k <= n - r - 2; ++k) {
                emit(sink, at(r, k), at(r + 1, k), at(r, k + 1));
                emit(sink, at(r, k + 1), at(r + 1, k), at(r + 1, k + 1));
            }
            const int m = n - r - 1;
            emit(sink, at(r, m), at(r + 1, m), at(r, m + 1));
        }
    }
}

// The parameter of step k of n along the edge from a to e that makes every step subtend the
// same angle at the centre.
std::vector<double> equalAngleSteps(const Na3DPoint& a, const Na3DPoint& e, int n) {
    // Rounding can push the quotient just past 1 or -1, where acos would return NaN.
    const double cosAlpha = std::clamp(dotProduct(a, e) / (a.length() * e.length()), -1.0, 1.0);
    const double alpha = std::acos(cosAlpha);
    // Here h is half the edge and d the distance from the centre to its midpoint. This holds only
    // when a and e are equally far from the centre, as the corners of the cube are.
    const double l = (e - a).length(), h = l / 2, d = h / std::tan(alpha / 2);
    std::vector<double> s(n + 1);
    // For a cube edge l = 2, h = 1 and d is about 1.414. With n = 4 the steps are about 0, 0.275,
    // 0.5, 0.725 and 1: wider near the middle of the edge, where an equal length would subtend a
    // larger angle.
    for (int k = 0; k <= n; ++k) s[k] = (h - std::tan(alpha / 2 - k * alpha / n) * d) / l;
    return s;
}

// Lays an n by n grid on each cube face and projects it to the sphere. As in the icosahedron, only
// the vertical division count is used.
void sphereCube(const NaSphereFields& f, const NaPlacement& p, NaTriangleSink& sink) {
    Na3DPoint v[8];
    // Bits 0, 1 and 2 of the index choose the sign of x, y and z, so corner 5 is (1, -1, 1).
    for (int i = 0; i < 8; ++i) v[i] = Na3DPoint(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    // Each face is named by one corner and its two neighbours along the edges; the fourth corner
    // follows from them. The order makes (b - a) x (c - a) point outwards.
    static const int faces[6][3] = {{0, 4, 2}, {1, 3, 5}, {0, 1, 4},
                                    {2, 6, 3}, {0, 2, 1}, {4, 5, 6}};
    const int n = f.vertical;
    const double rho = f.radius;
    std::vector<SpherePoint> grid((n + 1) * (n + 1));
    for (const auto& face : faces) {
        const Na3DPoint &a = v[face[0]], &b = v[face[1]], &c = v[face[2]];
        // The steps are symmetric about 0.5, so two faces that run along a shared edge in opposite
        // directions place its points alike, up to rounding.
        const std::vector<double> sb = equalAngleSteps(a, b, n), sc = equalAngleSteps(a, c, n);
        for (int w = 0; w <= n; ++w)
            for (int t = 0; t <= n; ++t)
                grid[w * (n + 1) + t] = onSphere(a + (b - a) * sb[t] + (c - a) * sc[w], rho, p);
        auto at = [&](int w, int t) -> const SpherePoint& { return grid[w * (n + 1) + t]; };
        for (int w = 0; w < n; ++w)
            for (int t = 0; t < n; ++t) {
                emit(sink, at(w, t), at(w, t + 1), at(w + 1, t));
                emit(sink, at(w, t + 1), at(w + 1, t + 1), at(w + 1, t));
            }
    }
}

// ---- helpers of the revolved primitives ------------------------------------------------------

struct Ring {
    // Cosines and sines of n equal steps around the circle. The extra entry n repeats the start,
    // so the last sector can read k + 1 without wrapping the index.
    std::vector<double> c, s;
    explicit Ring(int n) : c(n + 1), s(n + 1) {
        for (int k = 0; k <= n; ++k) {
            const double t = k * NaTwoPi / n;
            c[k] = std::cos(t);
            s[k] = std::sin(t);
        }
    }
};

}  // namespace

std::wstring naTriangleBudgetMessage() {
    return L"三角形の数が多すぎます。分割数を減らして下さい。";
}

// A count equal to the budget still passes; only a larger one is refused.
std::wstring naCheckTriangleBudget(uint64_t count) {
    return count > kNaTriangleBudget ? naTriangleBudgetMessage() : std::wstring();
}

// ---- sphere ----------------------------------------------------------------------------------

uint64_t naCountSphere(const NaSphereFields& f) {
    // Negative divisions count as 0, since converting them to an unsigned type would give a huge
    // number.
    const uint64_t v = std::max(f.vertical, 0), h = std::max(f.horizontal, 0);
    switch (f.type) {
        case 1:
            return 20 * v * v;
        case 2:
            return 12 * v * v;
        default:
            // The test for v < 1 keeps v - 1 from wrapping round below zero. The two pole bands
            // give h triangles each and the v - 2 others 2 * h.
            return v < 1 ? 0 : 2 * h * (v - 1);
    }
}

std::wstring naCheckSphere(const NaSphereFields& f) {
    // Only the ring sphere reads the horizontal divisions, so a bad value there does not stop the
    // other two types.
    if (f.type == 0) {
        if (f.vertical < 3) return L"縦の分割数には、3以上の値を指定して下さい。";
        if (f.horizontal < 3) return L"横の分割数には、3以上の値を指定して下さい。";
    } else if (f.vertical < 1) {
        return kDivisionsMessage;
    }
    // Written as a negation so that NaN is refused too; radius <= 0 would let it through. The size
    // tests of the other checks are written the same way.
    if (!(f.radius > 0)) return kRadiusMessage;
    return naCheckTriangleBudget(naCountSphere(f));
}

void naGenerateSphere(const NaSphereFields& f, const NaPlacement& p, NaTriangleSink& sink) {
    switch (f.type) {
        case 1:
            sphereIcosahedron(f, p, sink);
            break;
        case 2:
            sphereCube(f, p, sink);
            break;
        default:
            sphereRings(f, p, sink);
            break;
    }
}

// ---- box -------------------------------------------------------------------------------------

uint64_t naCountBox(const NaBoxFields& f) {
    const uint64_t x = std::max(f.nx, 0), y = std::max(f.ny, 0), z = std::max(f.nz, 0);
    // Each pair of directions spans two opposite faces, and each cell makes two triangles, hence
    // the 4. Divisions of 2, 3 and 4 give 4 * (6 + 12 + 8) = 104.
    return 4 * (x * y + y * z + x * z);
}

std::wstring naCheckBox(const NaBoxFields& f) {
    // The divisions must be at least 1 because the generator divides by them.
    if (f.nx < 1 || f.ny < 1 || f.nz < 1) return kDivisionsMessage;
    // A zero size collapses faces into lines, a negative one turns the box inside out.
    if (!(f.sx > 0) || !(f.sy > 0) || !(f.sz > 0)) return kSizeMessage;
    return naCheckTriangleBudget(naCountBox(f));
}

void naGenerateBox(const NaBoxFields& f, const NaPlacement& p, NaTriangleSink& sink) {
    const double hx = f.sx / 2.0, hy = f.sy / 2.0, hz = f.sz / 2.0;
    Na3DPoint corner[8];
    // The index bits choose the signs as in sphereCube, and the box is centred on the local
    // origin. The face table below depends on this numbering.
    for (int i = 0; i < 8; ++i)
        corner[i] = p.point(i & 1 ? hx : -hx, i & 2 ? hy : -hy, i & 4 ? hz : -hz);
    struct Face {
        int a, b, c, d, g, h;  // corners; g and h index the division counts 0 x, 1 y, 2 z
    };
    // The edges a-b and c-d run along direction g, and a-c and b-d along h. The corner order and
    // the two direction indices belong together: changing one alone would put the divisions on the
    // wrong edges or turn the face round.
    static const Face faces[6] = {{0, 1, 2, 3, 0, 1}, {5, 4, 7, 6, 0, 1}, {0, 2, 4, 6, 1, 2},
                                  {3, 1, 7, 5, 1, 2}, {1, 0, 5, 4, 0, 2}, {2, 3, 6, 7, 0, 2}};
    const int counts[3] = {f.nx, f.ny, f.nz};
    std::vector<Na3DPoint> grid;
    for (const Face& face : faces) {
        const int g = counts[face.g], h = counts[face.h];
        const Na3DPoint &a = corner[face.a], &b = corner[face.b], &c = corner[face.c],
                        &d = corner[face.d];
        grid.assign((g + 1) * (h + 1), Na3DPoint());
        // The grid starts at corner d: q leads from d to c and j from d to b, so a is reached at q
        // = g and j = h.
        for (int q = 0; q <= g; ++q) {
            const double u = static_cast<double>(q) / g;
            const Na3DPoint e1 = b * (1 - u) + a * u, e2 = d * (1 - u) + c * u;
            for (int j = 0; j <= h; ++j) {
                const double w = static_cast<double>(j) / h;
                grid[q * (h + 1) + j] = e2 * (1 - w) + e1 * w;
            }
        }
        // The rows of the grid are h + 1 long, and h differs from face to face, so the lambda has
        // to be made anew for each face.
        auto at = [&](int q, int j) -> const Na3DPoint& { return grid[q * (h + 1) + j]; };
        for (int j = 0; j < h; ++j)
            for (int q = 0; q < g; ++q) {
                sink.triangle(at(q, j), at(q, j + 1), at(q + 1, j));
                sink.triangle(at(q + 1, j), at(q, j + 1), at(q + 1, j + 1));
            }
    }
}

// ---- cylinder, cone, cone stage ----------------------------------------------------------------

uint64_t naCountCylinder(const NaCylinderFields& f) {
    const uint64_t n = std::max(f.sectors, 0), m = std::max(f.rows, 0);
    // Two triangles per wall cell and one per sector for each cap. With 12 sectors, 2 rows and
    // both caps this is 12 * (4 + 2) = 72.
    return n * (2 * m + (f.top ? 1 : 0) + (f.bottom ? 1 : 0));
}

std::wstring naCheckCylinder(const NaCylinderFields& f) {
    if (f.sectors < 3 || f.sectors > 360) return kSectorRangeMessage;
    if (f.rows < 1) return kDivisionsMessage;
    if (!(f.radius > 0)) return kRadiusMessage;
    // A negative height turns the solid inside out, a zero one leaves two coinciding caps.
    if (!(f.height > 0)) return kHeightMessage;
    // A size can be positive and still too thin beside the largest one. The message then names the
    // size at fault.
    const double largest = std::max(f.radius, f.height);
    if (naTooThinBeside(f.radius, largest)) return naTooThinMessage(L"半径", largest);
    if (naTooThinBeside(f.height, largest)) return naTooThinMessage(L"高さ", largest);
    return naCheckTriangleBudget(naCountCylinder(f));
}

void naGenerateCylinder(const NaCylinderFields& f, const NaPlacement& p, NaTriangleSink& sink) {
    const int n = f.sectors, m = f.rows;
    const double r = f.radius, h = f.height;
    const Ring ring(n);
    const Na3DPoint up = p.direction(0, 0, 1), down = p.direction(0, 0, -1);
    const Na3DPoint topCentre = p.point(0, 0, h / 2), bottomCentre = p.point(0, 0, -h / 2);
    for (int k = 0; k < n; ++k) {
        // The normals have no z part, as the wall is parallel to the axis, so one pair serves all
        // rows of the sector.
        const Na3DPoint nk = unit(p.direction(ring.c[k], ring.s[k], 0));
        const Na3DPoint nk1 = unit(p.direction(ring.c[k + 1], ring.s[k + 1], 0));
        double z = -h / 2;
        Na3DPoint b0, b1;
        // Each row starts at the z where the last one ended. After the loop b0 and b1 are the
        // topmost wall points, and the top cap takes them as they are, so it meets the wall even
        // if the summed z differs from h / 2 by rounding. With no row they would stay unset.
        for (int i = 0; i < m; ++i) {
            const double z1 = z + h / m;
            const Na3DPoint a0 = p.point(r * ring.c[k], r * ring.s[k], z);
            const Na3DPoint a1 = p.point(r * ring.c[k + 1], r * ring.s[k + 1], z);
            b0 = p.point(r * ring.c[k], r * ring.s[k], z1);
            b1 = p.point(r * ring.c[k + 1], r * ring.s[k + 1], z1);
            sink.triangle(a0, a1, b0, nk, nk1, nk);
            sink.triangle(a1, b1, b0, nk1, nk1, nk);
            z = z1;
        }
        if (f.top) sink.triangle(b0, b1, topCentre, up, up, up);
        // The rim points come in reverse order here, so that the cap faces downwards.
        if (f.bottom)
            sink.triangle(p.point(r * ring.c[k + 1], r * ring.s[k + 1], -h / 2),
                          p.point(r * ring.c[k], r * ring.s[k], -h / 2), bottomCentre, down, down,
                          down);
    }
}

uint64_t naCountCone(const NaConeFields& f) {
    const uint64_t n = std::max(f.sectors, 0);
    return n * (1 + (f.bottom ? 1 : 0));
}

std::wstring naCheckCone(const NaConeFields& f) {
    if (f.sectors < 3) return kSectorsMessage;
    if (!(f.radius > 0)) return kRadiusMessage;
    if (!(f.height > 0)) return kHeightMessage;
    const double largest = std::max(f.radius, f.height);
    if (naTooThinBeside(f.radius, largest)) return naTooThinMessage(L"半径", largest);
    if (naTooThinBeside(f.height, largest)) return naTooThinMessage(L"高さ", largest);
    return naCheckTriangleBudget(naCountCone(f));
}

void naGenerateCone(const NaConeFields& f, const NaPlacement& p, NaTriangleSink& sink) {
    const int n = f.sectors;
    const double r = f.radius, h = f.height;
    const Ring ring(n);
    // Unlike the cylinder, the cone stands on the local origin with its base at z = 0 and is not
    // centred on its height.
    const Na3DPoint apex = p.point(0, 0, h), base = p.point(0, 0, 0), down = p.direction(0, 0, -1);
    for (int k = 0; k < n; ++k) {
        const Na3DPoint pk = p.point(r * ring.c[k], r * ring.s[k], 0);
        const Na3DPoint pk1 = p.point(r * ring.c[k + 1], r * ring.s[k + 1], 0);
        // A cone flat beside its radius has the plane's normal (the side's slope would not be
        // told from rounding).
        if (!naTooThinBeside(h, r)) {
            // The normal has to be perpendicular to the slope, which runs by (-r, h) in the radial
            // and z directions; (r, r * r / h) is. With r = 3 and h = 4 that is (3, 2.25), or
            // (0.8, 0.6) at unit length.
            auto sideNormal = [&](int i) {
                const Na3DPoint local = unit(Na3DPoint(r * ring.c[i], r * ring.s[i], r * r / h));
                return unit(p.direction(local.x, local.y, local.z));
            };
            const Na3DPoint nk = sideNormal(k), nk1 = sideNormal(k + 1);
            // The mean of the two side normals, brought to unit length so that the apex is not
            // shaded darker than the rest of the side.
            sink.triangle(pk, pk1, apex, nk, nk1, unit((nk + nk1) * 0.5));
        } else {
            // All three corners take the normal of the triangle itself, worked out from the placed
            // points, so no division by the tiny height is needed.
            const Na3DPoint face = unit(crossProduct(pk1 - pk, apex - pk));
            sink.triangle(pk, pk1, apex, face, face, face);
        }
        if (f.bottom) sink.triangle(pk, base, pk1, down, down, down);
    }
}

uint64_t naCountConeStage(const NaConeStageFields& f) {
    const uint64_t n = std::max(f.sectors, 0);
    // The wall has a single row of cells, so each sector gives two wall triangles plus one per
    // cap.
    return n * (2 + (f.top ? 1 : 0) + (f.bottom ? 1 : 0));
}

std::wstring naCheckConeStage(const NaConeStageFields& f) {
    if (f.sectors < 3) return kSectorsMessage;
    if (!(f.topRadius > 0) || !(f.bottomRadius > 0)) return kRadiusMessage;
    if (!(f.height > 0)) return kHeightMessage;
    const double largest = std::max({f.topRadius, f.bottomRadius, f.height});
    if (naTooThinBeside(f.topRadius, largest)) return naTooThinMessage(L"半径(上)", largest);
    if (naTooThinBeside(f.bottomRadius, largest)) return naTooThinMessage(L"半径(下)", largest);
    if (naTooThinBeside(f.height, largest)) return naTooThinMessage(L"高さ", largest);
    return naCheckTriangleBudget(naCountConeStage(f));
}

void naGenerateConeStage(const NaConeStageFields& f, const NaPlacement& p, NaTriangleSink& sink) {
    const int n = f.sectors;
    const double rb = f.bottomRadius, rt = f.topRadius, h = f.height;
    const Ring ring(n);
    // The z part of the wall normal, matched to a radial part of rb. With rb = 5, rt = 2 and h = 4
    // it is 3.75, and (5, 3.75) is perpendicular to the slope (-3, 4). Equal radii give 0, and a
    // wider top a negative value. A height too thin beside the radii gives 0 instead of a huge
    // quotient.
    const double v = naTooThinBeside(h, std::max(rb, rt)) ? 0.0 : rb * (rb - rt) / h;
    const Na3DPoint up = p.direction(0, 0, 1), down = p.direction(0, 0, -1);
    const Na3DPoint topCentre = p.point(0, 0, h / 2), bottomCentre = p.point(0, 0, -h / 2);
    for (int k = 0; k < n; ++k) {
        const Na3DPoint nk = unit(p.direction(rb * ring.c[k], rb * ring.s[k], v));
        const Na3DPoint nk1 = unit(p.direction(rb * ring.c[k + 1], rb * ring.s[k + 1], v));
        const Na3DPoint bk = p.point(rb * ring.c[k], rb * ring.s[k], -h / 2);
        const Na3DPoint bk1 = p.point(rb * ring.c[k + 1], rb * ring.s[k + 1], -h / 2);
        const Na3DPoint tk = p.point(rt * ring.c[k], rt * ring.s[k], h / 2);
        const Na3DPoint tk1 = p.point(rt * ring.c[k + 1], rt * ring.s[k + 1], h / 2);
        // The slope is the same all the way up, so the top corners take the normals of the bottom
        // corners below them.
        sink.triangle(bk, bk1, tk, nk, nk1, nk);
        sink.triangle(bk1, tk1, tk, nk1, nk1, nk);
        if (f.top) sink.triangle(tk, tk1, topCentre, up, up, up);
        if (f.bottom) sink.triangle(bk1, bk, bottomCentre, down, down, down);
    }
}

// ---- disc ------------------------------------------------------------------------------------

uint64_t naCountDisc(const NaDiscFields& f) {
    // At least one ring is assumed, because 2 * m - 1 would wrap round for m = 0. The innermost
    // ring has one triangle per sector and the others two, so 8 sectors and 3 rings make 8 * 5 =
    // 40.
    const uint64_t n = std::max(f.sectors, 0), m = std::max(f.rings, 1);
    return n * (2 * m - 1);
}

std::wstring naCheckDisc(const NaDiscFields& f) {
    if (f.sectors < 3) return kSectorsMessage;
    if (f.rings < 1) return kDivisionsMessage;
    if (!(f.radius > 0)) return kRadiusMessage;
    return naCheckTriangleBudget(naCountDisc(f));
}

void naGenerateDisc(const NaDiscFields& f, const NaPlacement& p, NaTriangleSink& sink) {
    const int n = f.sectors, m = f.rings;
    const double r = f.radius;
    const Ring ring(n);
    const Na3DPoint centre = p.point(0, 0, 0);
    // The point at j / m of the way from the centre to rim point k. It mixes points already
    // placed, which matches placing the mixed point only while the placement keeps straight lines
    // and the ratios along them.
    auto s = [&](int k, int j) {
        const Na3DPoint e = p.point(r * ring.c[k], r * ring.s[k], 0);
        const double t = static_cast<double>(j) / m;
        return centre * (1 - t) + e * t;
    };
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < m; ++j) {
            // At j = 0 both inner points are the centre, and this triangle would have no area.
            if (j > 0) sink.triangle(s(k + 1, j), s(k, j), s(k + 1, j + 1));
            sink.triangle(s(k, j), s(k, j + 1), s(k + 1, j + 1));
        }
}

// ---- torus -----------------------------------------------------------------------------------

uint64_t naCountTorus(const NaTorusFields& f) {
    return 2ull * f.aroundAxis * f.aroundTube;
}

std::wstring naCheckTorus(const NaTorusFields& f) {
    // This range keeps the count at 2 * 360 * 360 = 259200 or less, well under the budget.
    if (f.aroundAxis < 3 || f.aroundAxis > 360 || f.aroundTube < 3 || f.aroundTube > 360)
        return kSectorRangeMessage;
    // Equal radii leave a tube of radius 0: every triangle would be degenerate. So do radii
    // that differ by too little beside them, and an inner radius of next to nothing pinches the
    // tube at the axis.
    const double largest = std::max(f.outer, f.inner);
    if (f.outer == f.inner) return L"外径と内径には、異なる値を指定して下さい。";
    if (naTooThinBeside(static_cast<double>(f.outer) - f.inner, largest))
        return naTooThinMessage(L"外径と内径の差", largest);
    if (naTooThinBeside(std::min(f.outer, f.inner), largest))
        return naTooThinMessage(f.inner <= f.outer ? L"内径" : L"外径", largest);
    return naCheckTriangleBudget(naCountTorus(f));
}

void naGenerateTorus(const NaTorusFields& f, const NaPlacement& p, NaTriangleSink& sink) {
    const int nr = static_cast<int>(f.aroundAxis), nt = static_cast<int>(f.aroundTube);
    // a is the radius of the tube and c the distance of its middle from the axis. Radii of 10 and
    // 6 give a = 2 and c = 8, so rr runs between 6 and 10. If outer is the smaller one, a is
    // negative: points and normals then both shift by half a turn of the tube, and the surface
    // stays the same.
    const double a = (static_cast<double>(f.outer) - f.inner) / 2;
    const double c = (static_cast<double>(f.outer) + f.inner) / 2;
    const Ring axis(nr), tube(nt);
    auto point = [&](int i, int j) {
        const double rr = c + a * tube.c[j];
        // The minus sign leads the tube downwards from its start. Without it the corner order
        // below would make the triangles face into the tube; normal carries the same sign.
        return p.point(rr * axis.c[i], rr * axis.s[i], -a * tube.s[j]);
    };
    auto normal = [&](int i, int j) {
        const Na3DPoint local =
            unit(Na3DPoint(a * tube.c[j] * axis.c[i], a * tube.c[j] * axis.s[i], -a * tube.s[j]));
        return p.direction(local.x, local.y, local.z);
    };
    for (int i = 0; i < nr; ++i)
        for (int j = 0; j < nt; ++j) {
            sink.triangle(point(i, j), point(i, j + 1), point(i + 1, j), normal(i, j),
                          normal(i, j + 1), normal(i + 1, j));
            sink.triangle(point(i, j + 1), point(i + 1, j + 1), point(i + 1, j), normal(i, j + 1),
                          normal(i + 1, j + 1), normal(i + 1, j));
        }
}

// ---- pipe ------------------------------------------------------------------------------------

uint64_t naCountPipe(const NaPipeFields& f) {
    // Each row has two triangles on the outer wall and two on the inner one, and each end ring has
    // two per sector. 24 sectors, 1 row and both ends make 24 * 8 = 192.
    return static_cast<uint64_t>(f.sectors) *
           (4ull * f.rows + (f.top ? 2 : 0) + (f.bottom ? 2 : 0));
}

std::wstring naCheckPipe(const NaPipeFields& f) {
    if (f.sectors < 3) return kSectorsMessage;
    if (f.rows < 1) return kDivisionsMessage;
    if (!(f.outer > f.inner)) return L"外径は内径よりも大きな値を入力して下さい。";
    if (!(f.inner > 0)) return kRadiusMessage;
    // A negative height turns the walls inside out while their normals point outwards.
    if (!(f.height > 0)) return kHeightMessage;
    // The inner radius need not be compared, as it is already known to be smaller than the outer
    // one.
    const double largest = std::max(f.outer, f.height);
    if (naTooThinBeside(static_cast<double>(f.outer) - f.inner, largest))
        return naTooThinMessage(L"外径と内径の差", largest);
    if (naTooThinBeside(f.inner, largest)) return naTooThinMessage(L"内径", largest);
    if (naTooThinBeside(f.height, largest)) return naTooThinMessage(L"高さ", largest);
    return naCheckTriangleBudget(naCountPipe(f));
}

void naGeneratePipe(const NaPipeFields& f, const NaPlacement& p, NaTriangleSink& sink) {
    const int n = static_cast<int>(f.sectors), v = static_cast<int>(f.rows);
    const double ro = f.outer, ri = f.inner, h = f.height, dz = h / v;
    const Ring ring(n);
    auto o = [&](int k, double z) { return p.point(ro * ring.c[k], ro * ring.s[k], z); };
    auto in = [&](int k, double z) { return p.point(ri * ring.c[k], ri * ring.s[k], z); };
    auto no = [&](int k) { return unit(p.direction(ro * ring.c[k], ro * ring.s[k], 0)); };
    // The inner normals point towards the axis, which is the outside of the material there. The
    // inner wall triangles also run the other way round from the outer ones.
    auto ni = [&](int k) { return unit(p.direction(-ri * ring.c[k], -ri * ring.s[k], 0)); };
    const Na3DPoint up = p.direction(0, 0, 1), down = p.direction(0, 0, -1);
    for (int i = 0; i < n; ++i) {
        const int j1 = i + 1;
        for (int j = 0; j < v; ++j) {
            const double z = j * dz - h / 2, z1 = z + dz;
            sink.triangle(o(i, z), o(j1, z), o(i, z1), no(i), no(j1), no(i));
            sink.triangle(o(j1, z), o(j1, z1), o(i, z1), no(j1), no(j1), no(i));
            sink.triangle(in(i, z), in(i, z1), in(j1, z), ni(i), ni(i), ni(j1));
            sink.triangle(in(j1, z), in(i, z1), in(j1, z1), ni(j1), ni(i), ni(j1));
        }
        if (f.top) {
            // Repeats the arithmetic of z1 in the last row instead of using h / 2, so that the end
            // ring gets the same points as the walls.
            const double z = (v - 1) * dz - h / 2 + dz;
            sink.triangle(o(i, z), o(j1, z), in(i, z), up, up, up);
            sink.triangle(o(j1, z), in(j1, z), in(i, z), up, up, up);
        }
        if (f.bottom) {
            const double z = -h / 2;
            sink.triangle(o(j1, z), o(i, z), in(i, z), down, down, down);
            sink.triangle(o(j1, z), in(i, z), in(j1, z), down, down, down);
        }
    }
}

// ---- plane and pyramid -------------------------------------------------------------------------

uint64_t naCountPlane(const NaPlaneFields& f) {
    // Starting with 2ull makes the whole product 64 bits wide. 100000 by 100000 cells overflow an
    // int, but here they give 20000000000 and the budget refuses them.
    return 2ull * std::max(f.columns, 0) * std::max(f.rows, 0);
}

std::wstring naCheckPlane(const NaPlaneFields& f) {
    if (f.columns < 1 || f.rows < 1) return kDivisionsMessage;
    if (!(f.width > 0) || !(f.height > 0)) return kSizeMessage;
    return naCheckTriangleBudget(naCountPlane(f));
}

void naGeneratePlane(const NaPlaneFields& f, const NaPlacement& p, NaTriangleSink& sink) {
    const int m = f.columns, n = f.rows;
    const double w = f.width, h = f.height;
    // Interpolated between the placed corners, as the four corners span the plane.
    const Na3DPoint c00 = p.point(w / 2, h / 2, 0), c01 = p.point(-w / 2, h / 2, 0),
                    c10 = p.point(w / 2, -h / 2, 0), c11 = p.point(-w / 2, -h / 2, 0);
    // Row i leads from +y to -y and column j from +x to -x. With both directions reversed, the
    // corner order below still faces +z.
    auto at = [&](int i, int j) {
        const double s = static_cast<double>(j) / m, t = static_cast<double>(i) / n;
        const Na3DPoint top = c00 * (1 - s) + c01 * s, bottom = c10 * (1 - s) + c11 * s;
        return top * (1 - t) + bottom * t;
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            sink.triangle(at(i, j), at(i, j + 1), at(i + 1, j));
            sink.triangle(at(i + 1, j), at(i, j + 1), at(i + 1, j + 1));
        }
}

uint64_t naCountPyramid(const NaPyramidFields& f) {
    return f.bottom ? 6 : 4;
}

std::wstring naCheckPyramid(const NaPyramidFields& f) {
    // There is no budget test, as there are at most 6 triangles.
    if (!(f.side > 0) || !(f.height > 0)) return kSizeMessage;
    return {};
}

void naGeneratePyramid(const NaPyramidFields& f, const NaPlacement& p, NaTriangleSink& sink) {
    const double s = f.side / 2.0, a = f.height;
    const Na3DPoint c0 = p.point(-s, -s, 0), c1 = p.point(s, -s, 0), c2 = p.point(s, s, 0),
                    c3 = p.point(-s, s, 0), apex = p.point(0, 0, a);
    // The sides and the base are sent without normals. The base square lies at z = 0 around the
    // local origin, and its two triangles run the opposite way round so that they face down.
    sink.triangle(c0, c1, apex);
    sink.triangle(c1, c2, apex);
    sink.triangle(c2, c3, apex);
    sink.triangle(c3, c0, apex);
    if (f.bottom) {
        sink.triangle(c0, c2, c1);
        sink.triangle(c0, c3, c2);
    }
}

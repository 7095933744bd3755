// Rays against the exact metaball surface (picking and the ray tracer's cell parts).
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/NaConstants.h"
#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/NaImplicitManager.h"

namespace {
// Finds where a ray meets the exact field surface, cell by cell, instead of testing polygons. A
// cell's box clips the ray to a stretch, a sign change of the field along that stretch is narrowed
// down to a root, and the field's gradient there gives the normal. One entry point runs this over
// the collected cells and keeps the nearest hit; another serves a single cell and also hands back
// the colours and weights that make up the hit. Distances are multiples of the direction vector,
// which need not have unit length.
constexpr double kCellBoxLow = 0.15;
constexpr int kRootIterations = 25;
constexpr float kRootTolerance = 0.00001f;
constexpr float kGradientStep = 0.0005f;
}  // namespace

// Keeps the smallest non-negative t over the collected cells; on a tie the earlier cell wins. When
// nothing is hit it returns false and leaves t and normal as the caller set them.
template <class T>
bool NaImplicitManager<T>::intersectRay(double& t, Na3DPoint& normal, const Na3DPoint& origin,
                                        const Na3DPoint& direction) {
    std::vector<Voxel*> all;
    collectCells(all);
    double best = NaHugeValue;
    bool found = false;
    for (Voxel* cell : all) {
        double ct = 0;
        Na3DPoint n;
        T* colours = nullptr;
        double* weights = nullptr;
        int count = 0;
        if (!intersectRayCell(ct, n, colours, weights, count, *cell, origin, direction)) continue;
        // Only the distance and normal matter here, but a successful cell test hands over both
        // arrays, so they must be freed for each hit, including those that lose to a nearer one.
        delete[] colours;
        delete[] weights;
        if (ct >= 0 && ct < best) {
            best = ct;
            t = ct;
            normal = n;
            found = true;
        }
    }
    return found;
}

// On success the caller owns colours and weights and must release both with delete[]. On failure
// there is nothing to free.
template <class T>
bool NaImplicitManager<T>::intersectRayCell(double& t, Na3DPoint& normal, T*& colours,
                                            double*& weights, int& count, const Voxel& cell,
                                            const Na3DPoint& origin, const Na3DPoint& direction) {
    Factor** factors = nullptr;
    if (!intersectRayInCell(t, normal, factors, weights, count, cell, origin, direction))
        return false;
    colours = new T[count];
    for (int n = 0; n < count; ++n) colours[n] = factors[n]->m_colour;
    // Frees only the array of pointers; the factors themselves are left alone. The colours were
    // copied out first, so they outlive it.
    delete[] factors;
    return true;
}

// Clips the ray to the cell's box, then looks for a root between the entry and exit points. On
// success factors and weights pass to the caller.
template <class T>
bool NaImplicitManager<T>::intersectRayInCell(double& t, Na3DPoint& normal, Factor**& factors,
                                              double*& weights, int& count, const Voxel& cell,
                                              const Na3DPoint& origin, const Na3DPoint& direction) {
    const int index[3] = {cell.i, cell.j, cell.k};
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    double tIn = -NaHugeValue, tOut = NaHugeValue;
    // The slab test's lengths, in the polygoniser's length unit: a direction is measured as a
    // length here (a pick ray's is the view's depth).
    const double slack = NaEpsilon * m_lengthUnit;
    for (int a = 0; a < 3; ++a) {
        // The box starts 0.15 of a cell below the cell's lower lattice plane: index 2 with cell
        // size 1 and lattice origin 0 gives 1.85.
        const double lo = (index[a] - kCellBoxLow) * m_cellSize[a] + m_lattice[a + 3];
        const double hi = lo + m_cellBoxSize[a];
        double enter, leave;
        // A ray running in the negative direction enters through the high plane, so the planes
        // swap to keep enter before leave.
        if (d[a] > slack) {
            enter = (lo - o[a]) / d[a];
            leave = (hi - o[a]) / d[a];
        } else if (d[a] < -slack) {
            enter = (hi - o[a]) / d[a];
            leave = (lo - o[a]) / d[a];
        } else {
            // Nearly parallel to this pair of planes, the division would blow up. The ray either
            // misses the box or is left unlimited by this axis.
            if (o[a] < lo - slack || o[a] > hi + slack) return false;
            enter = -NaHugeValue;
            leave = NaHugeValue;
        }
        tIn = std::max(tIn, enter);
        tOut = std::min(tOut, leave);
    }
    // The first test rejects a ray whose slab intervals do not overlap, the second a box wholly
    // behind the origin. With the origin inside the box tIn is negative, and the root search later
    // drops hits behind it.
    if (tOut < tIn || tOut < -NaEpsilon) return false;
    const Na3DPoint p0 = origin + direction * tIn;
    const Na3DPoint p1 = origin + direction * tOut;
    Na3DPoint hit;
    double value = 0;
    factors = nullptr;
    if (!findRootOnSegment(hit, value, t, factors, weights, count, tIn, tOut, p0, p1)) return false;

    // The field grows towards the inside: the normal is the negated gradient.
    const double hx = hit.x, hy = hit.y, hz = hit.z;
    // A power of two times the step (see lengthUnit). The differences are scaled alike at every
    // size: only the normal's direction is kept.
    const double h = kGradientStep * m_lengthUnit;
    // Central differences over only the factors that contribute at the hit.
    const double g[3] = {
        (evaluate(factors, count, hx + h, hy, hz) - evaluate(factors, count, hx - h, hy, hz)) *
            10000,
        (evaluate(factors, count, hx, hy + h, hz) - evaluate(factors, count, hx, hy - h, hz)) *
            10000,
        (evaluate(factors, count, hx, hy, hz + h) - evaluate(factors, count, hx, hy, hz - h)) *
            10000};
    const double len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    // The limit judges the field's change over the step (1e-10 of a field value), which does not
    // depend on the model's size.
    normal = len > 1e-6 ? Na3DPoint(-g[0] / len, -g[1] / len, -g[2] / len) : Na3DPoint(0, 0, 0);
    return true;
}

// Samples the field at x from 0 (p0) to 1 (p1) and narrows a sign change by false position. The
// outputs are cleared first, so a failed search leaves factors and weights null and count 0.
template <class T>
bool NaImplicitManager<T>::findRootOnSegment(Na3DPoint& hit, double& value, double& t,
                                             Factor**& factors, double*& weights, int& count,
                                             double tIn, double tOut, const Na3DPoint& p0,
                                             const Na3DPoint& p1) {
    factors = nullptr;
    weights = nullptr;
    count = 0;
    int n = 0;
    // The ray may run either way along an axis, so the corners are sorted into maxima, then
    // minima.
    Factor** list = findFactorsInBox(
        n, static_cast<float>(std::max(p0.x, p1.x)), static_cast<float>(std::max(p0.y, p1.y)),
        static_cast<float>(std::max(p0.z, p1.z)), static_cast<float>(std::min(p0.x, p1.x)),
        static_cast<float>(std::min(p0.y, p1.y)), static_cast<float>(std::min(p0.z, p1.z)));
    if (n == 0) return false;
    const double span = tOut - tIn;
    const Na3DPoint delta = p1 - p0;
    auto fieldAt = [&](double x) {
        const Na3DPoint p = p0 + delta * x;
        return evaluate(list, n, p.x, p.y, p.z);
    };
    const double f0 = fieldAt(0), f1 = fieldAt(1);
    double lo = 0, fLo = f0, hi = 1, fHiAbs = std::fabs(f1);
    // Both ends lie on the same side, yet the ray may still dip through the surface between them.
    // One probe is made, nearer the end with the smaller value: -0.2 and -0.6 give 0.2 / 0.8 =
    // 0.25. If it is on the other side, the bracket becomes 0 to that probe, which holds the
    // crossing nearer the entry; otherwise the cell counts as missed.
    if ((f0 < 0) == (f1 < 0)) {
        const double sum = std::fabs(f0) + std::fabs(f1);
        const double m = sum < NaEpsilon ? 0.5 : std::fabs(f0) / sum;
        const double fm = fieldAt(m);
        if ((fm < 0) == (f0 < 0)) {
            delete[] list;
            return false;
        }
        hi = m;
        fHiAbs = std::fabs(fm);
    }
    // The field has opposite signs at lo and hi throughout, zero counting as positive. With -0.3
    // at 0 and 0.1 at 1, the first x is 0.3 / 0.4 = 0.75.
    for (int step = 0; step < kRootIterations; ++step) {
        const double denominator = std::fabs(fLo) + fHiAbs;
        const double x =
            denominator > 0 ? lo + std::fabs(fLo) * (hi - lo) / denominator : (lo + hi) / 2;
        const Na3DPoint p = p0 + delta * x;
        double v = 0;
        Factor** contributing = nullptr;
        double* w = nullptr;
        int c = 0;
        evaluateWithContributions(v, contributing, w, c, p.x, p.y, p.z, kRootTolerance, list, n);
        // A positive count is the signal that this sample is accepted as the root.
        if (c > 0) {
            // Back from the segment fraction to the ray's own parameter: tIn 4, span 2 and x 0.75
            // give 5.5. A root at or behind the origin ends the search in this cell.
            const double tt = x * span + tIn;
            if (tt < NaEpsilon) {
                delete[] contributing;
                delete[] w;
                delete[] list;
                return false;
            }
            hit = p;
            value = v;
            t = tt;
            factors = contributing;
            weights = w;
            count = c;
            delete[] list;
            return true;
        }
        // Replace the end whose sign matches the new sample, so the crossing stays bracketed.
        if ((v < 0) != (fLo < 0)) {
            hi = x;
            fHiAbs = std::fabs(v);
        } else {
            lo = x;
            fLo = v;
        }
    }
    // The iterations ran out without an accepted sample, which is reported as a miss.
    delete[] list;
    return false;
}

using NaImplicitColour = Na3DViewImplicitColorParam;
// The template bodies live in this source file, so other files can link only against the
// instantiations listed here; another colour type needs its own.
template bool NaImplicitManager<NaImplicitColour>::intersectRay(double&, Na3DPoint&,
                                                                const Na3DPoint&, const Na3DPoint&);
template bool NaImplicitManager<NaImplicitColour>::intersectRayCell(double&, Na3DPoint&,
                                                                    NaImplicitColour*&, double*&,
                                                                    int&, const Voxel&,
                                                                    const Na3DPoint&,
                                                                    const Na3DPoint&);
template bool NaImplicitManager<NaImplicitColour>::intersectRayInCell(double&, Na3DPoint&,
                                                                      Factor**&, double*&, int&,
                                                                      const Voxel&,
                                                                      const Na3DPoint&,
                                                                      const Na3DPoint&);
template bool NaImplicitManager<NaImplicitColour>::findRootOnSegment(Na3DPoint&, double&, double&,
                                                                     Factor**&, double*&, int&,
                                                                     double, double,
                                                                     const Na3DPoint&,
                                                                     const Na3DPoint&);

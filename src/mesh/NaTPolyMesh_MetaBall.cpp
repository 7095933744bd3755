// Evening out a mesh polygonised from metaball cells: every point is pulled towards the
// angle-weighted mean of its neighbours and projected back onto the implicit surface along the
// field's gradient, pass after pass until the points settle.
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/NaLinePlane.h"
#include "mesh/NaTPolyMeshOperations.h"

namespace {

// The step of naImplicitGradientStep with coordinates of type R (float or double).
template <class R>
R gradientStep(double& factor, R x, R y, R z, double cell) {
    R h = R(0.0005f);
    factor = 10000.0;
    // No longer than a 64th of a cell, so that a field drawn small is not differenced across
    // the features it has (halving the step keeps factor * h exact).
    if (cell > 0 && std::isfinite(cell))
        for (int k = 0; k < 200 && h > cell / 64; ++k) {
            h *= R(0.5);
            factor *= 2;
        }
    const R largest = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
    if (!std::isfinite(largest)) return h;
    int exponent = 0;
    std::frexp(largest, &exponent);
    // Sixteen units in the last place of the largest coordinate: 2^(exponent - digits + 4).
    const R coarsest = std::ldexp(R(1), exponent - std::numeric_limits<R>::digits + 4);
    while (h < coarsest) {
        h *= 2;
        factor *= 0.5;
    }
    return h;
}

}  // namespace

float naImplicitGradientStep(double& factor, float x, float y, float z, double cell) {
    return gradientStep<float>(factor, x, y, z, cell);
}

double naImplicitGradientStepAt(double& factor, double x, double y, double z, double cell) {
    return gradientStep<double>(factor, x, y, z, cell);
}

void NaTPolyMeshImplicitField::getGradient(double& gx, double& gy, double& gz, double x, double y,
                                           double z) const {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
    double cx = 0, cy = 0, cz = 0;
    getCellSizes(cx, cy, cz);
    double factor = 0;
    const float h = naImplicitGradientStep(factor, fx, fy, fz, std::min({cx, cy, cz}));
    gx = (evaluate(fx + h, fy, fz) - evaluate(fx - h, fy, fz)) * factor;
    gy = (evaluate(fx, fy + h, fz) - evaluate(fx, fy - h, fz)) * factor;
    gz = (evaluate(fx, fy, fz + h) - evaluate(fx, fy, fz - h)) * factor;
}

namespace {

constexpr int kPasses = 5;
constexpr int kFalsePositionSteps = 20;
// The bracketing walk's bound in strides (a tenth of a cell each): a walk that finds no sign
// change within a hundred cells passes beside the surface and leaves the point where it is.
constexpr int kMaxStrides = 1000;

}  // namespace

void NaTPolyMesh::makeFromMetaBall(NaTPolyMeshImplicitField& field) {
    double cx = 0, cy = 0, cz = 0;
    field.getCellSizes(cx, cy, cz);
    const double cell = std::min({cx, cy, cz});
    if (!(cell > 0)) return;
    const double stepLength = 0.1 * cell;
    const double settled = 0.01 * cell;
    auto f = [&field](const Na3DPoint& p) { return field.evaluate(p.x, p.y, p.z); };

    std::vector<Na3DPoint> offsets(m_points.size());
    std::vector<SideIterator> sides;
    std::vector<Na3DPoint> e;
    for (int pass = 0; pass < kPasses; ++pass) {
        // Phase 1: every offset from the positions at the start of the pass.
        for (size_t i = 0; i < m_points.size(); ++i) {
            PointTag* p = m_points[i];
            offsets[i] = Na3DPoint();
            sides.clear();
            getSidesAroundPoint(sides, {p, this, -1});
            if (sides.empty() || !sides.front().tag->secondTriangle) continue;
            e.clear();
            for (const SideIterator& s : sides) {
                const PointTag* other = s.tag->start == p ? s.tag->end : s.tag->start;
                e.push_back(*other - *p);
            }
            Na3DPoint sum;
            double weights = 0;
            for (size_t k = 0; k < e.size(); ++k) {
                const Na3DPoint& a = e[k];
                const Na3DPoint& b = e[(k + 1) % e.size()];
                double angle = 0;
                // A neighbour on the point itself gives no angle: the pair adds nothing.
                if (!getAngleBetween(angle, a, b) || !(angle > 0)) continue;
                sum += (a + b) * angle;
                weights += angle;
            }
            if (weights > 0) offsets[i] = sum * (0.25 / weights);
        }
        // Phase 2: move and project, point by point.
        double largest = 0;
        bool anyMoved = false;
        for (size_t i = 0; i < m_points.size(); ++i) {
            PointTag* point = m_points[i];
            Na3DPoint offset = offsets[i];
            // (Scaled by hand: setLength leaves a vector shorter than 1e-9 as it is, which a
            // step of a small model's cell is.)
            const double offsetLength = offset.length();
            if (offsetLength > stepLength) offset = offset * (stepLength / offsetLength);
            const Na3DPoint p = *point + offset;
            const double fp = f(p);
            Na3DPoint g;
            field.getGradient(g.x, g.y, g.z, p.x, p.y, p.z);
            // A gradient that changes the field by less than NaEpsilon over a cell gives no
            // direction to follow. (The field's values are not lengths: a share of the field
            // is the same at any size.)
            const double gLength = g.length();
            if (gLength * cell < NaEpsilon) continue;
            g = g * (stepLength / gLength);
            Na3DPoint neg = p, pos = p;
            double fneg = fp, fpos = fp;
            bool bracketed = false;
            if (fp < 0) {
                for (int k = 1; k <= kMaxStrides; ++k) {
                    const Na3DPoint q = p + g * static_cast<double>(k);
                    const double fq = f(q);
                    if (fq >= 0) {
                        pos = q;
                        fpos = fq;
                        bracketed = true;
                        break;
                    }
                }
            } else {
                for (int k = 1; k <= kMaxStrides; ++k) {
                    const Na3DPoint q = p - g * static_cast<double>(k);
                    const double fq = f(q);
                    if (fq < 0) {
                        neg = q;
                        fneg = fq;
                        bracketed = true;
                        break;
                    }
                }
            }
            Na3DPoint projected = p;
            if (bracketed) {
                for (int k = 0; k < kFalsePositionSteps; ++k) {
                    const double t = -fneg / (fpos - fneg);
                    const Na3DPoint x = neg + (pos - neg) * t;
                    const double fx = f(x);
                    if (std::fabs(fx) < NaEpsilon) {
                        projected = x;
                        break;
                    }
                    if (fx < 0) {
                        neg = x;
                        fneg = fx;
                    } else {
                        pos = x;
                        fpos = fx;
                    }
                }
            }
            const double moved = (projected - *point).length();
            point->x = projected.x;
            point->y = projected.y;
            point->z = projected.z;
            if (moved > 0) anyMoved = true;
            largest = std::max(largest, moved);
        }
        if (!anyMoved || largest < settled) break;
    }
    recalcBoundingBox();
}

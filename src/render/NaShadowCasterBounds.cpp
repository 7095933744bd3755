#include "render/NaShadowCasterBounds.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <utility>

#include "render/Na3DVRTSphere.h"
#include "render/Na3DVRTTriangle.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTObject.h"
#include "render/NaRTPluginCalls.h"

namespace {

// A triangle part's crossing may lie outside its corners by this fraction of its longest side
// (its barycentric tolerance, with room to spare); another part's within this fraction of its
// box's diagonal.
constexpr double kTriangleSlack = 2e-4;
constexpr double kBoxSlack = 1e-4;
// Rounding room, relative to the largest coordinate met.
constexpr double kRounding = 1e-9;

double dot3(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void cross3(double* out, const double* a, const double* b) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void unitCross(double* out, const double* a, const double* b) {
    cross3(out, a, b);
    const double n = std::sqrt(dot3(out, out));
    if (n > 0 && std::isfinite(n))
        for (int k = 0; k < 3; ++k) out[k] /= n;
    else
        out[0] = out[1] = out[2] = 0;
}

// At least the length of v (no root needed where a bound will do).
double lengthBound(const double* v) {
    return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]);
}

}  // namespace

bool NaShadowCasterBounds::stopsLight(const NaRTObject* p, bool causticMode,
                                      bool transparentShadows) {
    if (!p->castsShadows()) return true;  // never crossed at all
    if (typeid(*p) != typeid(Na3DVRTTriangle) && typeid(*p) != typeid(Na3DVRTSphere)) return false;
    const Na3DViewMaterial* m = p->getMaterial();
    if (m == NaRTObject::noMaterial() || NaRTPluginCalls::provides(m, kFmGetLightCrossParams))
        return false;
    const NaRTMaterial& values = NaRTPluginCalls::renderMaterial(m);
    if (values.opacity > 0.9999) return true;
    return values.refractiveIndex > 1.000001 && (causticMode || !transparentShadows);
}

NaShadowCasterBounds::NaShadowCasterBounds(const std::vector<NaRTObject*>& parts,
                                           std::vector<bool> stopping)
    : m_stopping(std::move(stopping)) {
    m_stopping.resize(parts.size(), false);
    double largest = 0;
    m_bounds.reserve(parts.size());
    for (const NaRTObject* p : parts) {
        Bound b{};
        p->getBoundingBox(b.hi[0], b.hi[1], b.hi[2], b.lo[0], b.lo[1], b.lo[2]);
        double plane[4];
        b.triangle = p->isTriangle() && p->getTriangle(&b.vertex[0][0], plane);
        if (b.triangle) {
            double longest = 0;
            for (int i = 0; i < 3; ++i) {
                const double* u = b.vertex[i];
                const double* v = b.vertex[(i + 1) % 3];
                const double e[3] = {v[0] - u[0], v[1] - u[1], v[2] - u[2]};
                longest = std::max(longest, std::sqrt(dot3(e, e)));
            }
            b.slack = kTriangleSlack * longest;
            const double e1[3] = {b.vertex[1][0] - b.vertex[0][0], b.vertex[1][1] - b.vertex[0][1],
                                  b.vertex[1][2] - b.vertex[0][2]};
            const double e2[3] = {b.vertex[2][0] - b.vertex[0][0], b.vertex[2][1] - b.vertex[0][1],
                                  b.vertex[2][2] - b.vertex[0][2]};
            unitCross(b.normal, e1, e2);
            b.offset = -dot3(b.normal, b.vertex[0]);
        } else {
            const double d[3] = {b.hi[0] - b.lo[0], b.hi[1] - b.lo[1], b.hi[2] - b.lo[2]};
            b.slack = kBoxSlack * std::sqrt(dot3(d, d));
        }
        for (int k = 0; k < 3; ++k) {
            b.lo[k] -= b.slack;
            b.hi[k] += b.slack;
            largest = std::max({largest, std::fabs(b.lo[k]), std::fabs(b.hi[k])});
        }
        m_bounds.push_back(b);
    }
    m_tolerance = kRounding * (largest + 1);
}

NaShadowCasterBounds::Segment::Segment(const Na3DPoint& s, const Na3DPoint& v)
    : start{s.x, s.y, s.z}, vector{v.x, v.y, v.z} {
    for (int k = 0; k < 3; ++k) {
        still[k] = !(std::fabs(vector[k]) >= 1e-9);
        inverse[k] = still[k] ? 0.0 : 1.0 / vector[k];
    }
    room = kRounding * (lengthBound(start) + lengthBound(vector) + 1);
    if (!std::isfinite(room)) room = -1;
}

bool NaShadowCasterBounds::mayMeet(int part, const Segment& s) const {
    const Bound& b = m_bounds[size_t(part)];
    if (!b.triangle || !(s.room >= 0)) return true;
    const double room = std::max(m_tolerance, s.room);
    // Where the segment is within the box (grown by the room) along each axis.
    double enter = 0, leave = 1;
    for (int k = 0; k < 3; ++k) {
        const double lo = b.lo[k] - room, hi = b.hi[k] + room;
        if (s.still[k]) {
            const double drift = std::fabs(s.vector[k]);
            if (s.start[k] < lo - drift || s.start[k] > hi + drift) return false;
            continue;
        }
        const double t0 = (lo - s.start[k]) * s.inverse[k], t1 = (hi - s.start[k]) * s.inverse[k];
        enter = std::max(enter, std::min(t0, t1));
        leave = std::min(leave, std::max(t0, t1));
    }
    // The parameters' own rounding, relative to the unit range.
    return enter <= leave + 1e-9;
}

bool NaShadowCasterBounds::frustumClear(const Na3DPoint& apex, const Na3DPoint* corners,
                                        double nearFraction) const {
    return frustumParts(apex, corners, nearFraction, nullptr, 0, nullptr, 0) == 0;
}

void NaShadowCasterBounds::frustumParts(const Na3DPoint& apex, const Na3DPoint* corners,
                                        double nearFraction, NaShadowCandidates& candidates) const {
    candidates.count = frustumParts(apex, corners, nearFraction, nullptr, 0, candidates.parts,
                                    NaShadowCandidates::kCapacity);
    candidates.stopping = candidates.count >= 0;
    candidates.bounds = this;
    for (int i = 0; i < candidates.count; ++i)
        candidates.stopping = candidates.stopping && m_stopping[size_t(candidates.parts[i])];
}

int NaShadowCasterBounds::frustumParts(const Na3DPoint& apex, const Na3DPoint* corners,
                                       double nearFraction, const int* among, int amongCount,
                                       int* found, int capacity) const {
    // The frustum's corners: where the segments start (near the apex) and end.
    double v[8][3];
    double largest = 0;
    for (int j = 0; j < 4; ++j) {
        const Na3DPoint start = apex + (corners[j] - apex) * nearFraction;
        const Na3DPoint* p[2] = {&start, &corners[j]};
        for (int e = 0; e < 2; ++e) {
            double* out = v[2 * j + e];
            out[0] = p[e]->x;
            out[1] = p[e]->y;
            out[2] = p[e]->z;
            for (int k = 0; k < 3; ++k) largest = std::max(largest, std::fabs(out[k]));
        }
    }
    if (!std::isfinite(largest)) return -1;
    const double tolerance = std::max(m_tolerance, kRounding * (largest + 1));
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = hi[k] = v[0][k];
        for (const auto& x : v) {
            lo[k] = std::min(lo[k], x[k]);
            hi[k] = std::max(hi[k], x[k]);
        }
        lo[k] -= tolerance;
        hi[k] += tolerance;
    }
    // Five slabs that hold the frustum: across each of the four sides through the apex and the
    // edges of the quadrilateral, and across the quadrilateral's plane (the two caps). A slab's
    // bounds are the least and the largest value its normal takes on the frustum's corners, so
    // the frustum lies between them whatever the normal's rounding; the normals are not made
    // unit, so distances are scaled by their lengths.
    constexpr int kSlabs = 5;
    double normal[kSlabs][3], low[kSlabs], high[kSlabs], scale[kSlabs];
    const double a[3] = {apex.x, apex.y, apex.z};
    for (int j = 0; j < 4; ++j) {
        const Na3DPoint& p = corners[j];
        const Na3DPoint& q = corners[(j + 1) % 4];
        const double u[3] = {p.x - a[0], p.y - a[1], p.z - a[2]};
        const double w[3] = {q.x - a[0], q.y - a[1], q.z - a[2]};
        cross3(normal[j], u, w);
    }
    {
        const double u[3] = {corners[1].x - corners[0].x, corners[1].y - corners[0].y,
                             corners[1].z - corners[0].z};
        const double w[3] = {corners[2].x - corners[1].x, corners[2].y - corners[1].y,
                             corners[2].z - corners[1].z};
        cross3(normal[4], u, w);
    }
    for (int i = 0; i < kSlabs; ++i) {
        low[i] = high[i] = dot3(normal[i], v[0]);
        for (const auto& x : v) {
            const double d = dot3(normal[i], x);
            low[i] = std::min(low[i], d);
            high[i] = std::max(high[i], d);
        }
        scale[i] = lengthBound(normal[i]);
        low[i] -= tolerance * scale[i];
        high[i] += tolerance * scale[i];
    }
    int count = 0;
    const int total = among ? amongCount : int(m_bounds.size());
    for (int n = 0; n < total; ++n) {
        const int number = among ? among[n] : n;
        const Bound& b = m_bounds[size_t(number)];
        // The boxes apart.
        if (b.lo[0] > hi[0] || b.lo[1] > hi[1] || b.lo[2] > hi[2] || b.hi[0] < lo[0] ||
            b.hi[1] < lo[1] || b.hi[2] < lo[2])
            continue;
        bool apart = false;
        if (b.triangle) {
            // The whole frustum on one side of the triangle's plane.
            bool above = true, below = true;
            for (int c = 0; c < 8 && (above || below); ++c) {
                const double d = dot3(b.normal, v[c]) + b.offset;
                above = above && d > tolerance;
                below = below && d < -tolerance;
            }
            apart = (above || below) && dot3(b.normal, b.normal) > 0.5;
            // The triangle (with its slack) outside one of the frustum's slabs.
            for (int i = 0; i < kSlabs && !apart; ++i) {
                double least = dot3(normal[i], b.vertex[0]), most = least;
                for (int c = 1; c < 3; ++c) {
                    const double d = dot3(normal[i], b.vertex[c]);
                    least = std::min(least, d);
                    most = std::max(most, d);
                }
                const double room = b.slack * scale[i];
                apart = least - room > high[i] || most + room < low[i];
            }
        } else {
            // The box outside one of the frustum's slabs: its corners least and most far along
            // the normal.
            for (int i = 0; i < kSlabs && !apart; ++i) {
                double least = 0, most = 0;
                for (int k = 0; k < 3; ++k) {
                    const bool up = normal[i][k] >= 0;
                    least += normal[i][k] * (up ? b.lo[k] : b.hi[k]);
                    most += normal[i][k] * (up ? b.hi[k] : b.lo[k]);
                }
                apart = least > high[i] || most < low[i];
            }
        }
        if (apart) continue;
        if (count == capacity) return -1;
        found[count++] = number;
    }
    return count;
}

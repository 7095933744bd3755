/*
 * Evaluates a scene light for shading and emits photons from it. The constructor derives a
 * rotation, a unit direction and, for square spots and beams, a light-space frame from the figure;
 * strength, size, colour and the like are read from the figure at each call. Shading asks for
 * illumination, light vectors and, for line and area lights, sample points. For photons,
 * preparePhotonEmission must run first, since emitPhoton draws from the origin, spans and measure
 * it stores, and getPhotonWeight later applies the distance model. The photon generator keeps one
 * state per thread.
 */
#include "render/Na3DVRTLight.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/NaLightFigure.h"
#include "foundation/Na3DHVector.h"
#include "foundation/NaDirection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaRotationAngles.h"
#include "foundation/Na3DSegment.h"
#include "render/NaRTSampleSequence.h"
#include "render/NaRayTrace.h"

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kMaxStrength = 1e15;
// An area light squares this: at most 100 x 100 = 10000 sample points.
constexpr int kMaxSamplesPerSide = 100;

// The classic 15-bit linear congruential generator, one state per thread. A thread that was
// never seeded takes the next number of a process-wide count, so no two threads share a state.
std::atomic<uint32_t> g_threadSeeds{1};

// The multiplier is odd, so different counts give different states modulo 2^32. Relaxed order is
// enough because only the uniqueness of the count matters.
struct PhotonGenerator {
    uint32_t state;
    PhotonGenerator()
        : state(g_threadSeeds.fetch_add(1, std::memory_order_relaxed) * 2654435761u) {}
};
// Built on a thread's first use; seedPhotonGenerator therefore affects the calling thread alone.
thread_local PhotonGenerator t_generator;

Na3DPoint column(const Na3DTMatrix& m, int c) {
    return Na3DPoint(m.get(0, c), m.get(1, c), m.get(2, c));
}

Na3DPoint apply(const Na3DTMatrix& m, const Na3DPoint& p) {
    Na3DPoint out;
    m.transformPoint(out, p);
    return out;
}

// A value -1..1 from the generator.
double signedRandom() {
    // Both ends are reachable: 0 gives -1 and 32767 gives 1.
    return Na3DVRTLight::nextPhotonRandom() * (2.0 / 32767.0) - 1.0;
}

double unitRandom() {
    return Na3DVRTLight::nextPhotonRandom() / 32767.0;
}

}  // namespace

void Na3DVRTLight::seedPhotonGenerator(uint32_t seed) {
    t_generator.state = seed;
}

int Na3DVRTLight::nextPhotonRandom() {
    uint32_t& x = t_generator.state;
    // Unsigned arithmetic wraps modulo 2^32 by design. The result is bits 16 to 30: state 1
    // becomes 2745024, which returns 41.
    x = x * 214013u + 2531011u;
    return int((x >> 16) & 0x7FFFu);
}

// The rotation turns the x axis onto the light's direction. It, lightFrame and unitDirection are
// computed only here, so they keep the direction the figure had at construction.
Na3DVRTLight::Na3DVRTLight(Na3DViewLight* figure) : lightFigure(figure) {
    const NaLightFigure& l = light();
    setIdentityMatrix(lightFrame);
    double ay = 0, az = 0;
    // The light's direction is from its position to its target: in a scene drawn in metres it
    // may be short, and its direction is what counts.
    getRotateAnglesXToDirection(ay, az, naScaledDirection(l.m_direction));
    setRotateXYZMatrix(m_rotation, 0, ay, az);
    if ((l.m_kind == NaLightFigure::kSpot || l.m_kind == NaLightFigure::kBeam) && l.m_square) {
        Na3DTMatrix t, r;
        setTranslateMatrix(t, -l.m_position.x, -l.m_position.y, -l.m_position.z);
        setInverseRotateXYZMatrix(r, 0, ay, az);
        // Moves first, then turns back: in this frame the light sits at the origin and shines
        // along +x, so y and z measure the distance off its axis. Other lights keep the identity.
        lightFrame = r * t;
    }
    unitDirection = l.m_direction.normalized();
}

const NaLightFigure& Na3DVRTLight::light() const {
    return lightFigure->light();
}

double Na3DVRTLight::strength() const {
    const double s = light().m_strength;
    // std::clamp would let a NaN through, so it is caught first. Negative strengths are kept.
    if (std::isnan(s)) return 0;
    return std::clamp(s, -kMaxStrength, kMaxStrength);
}

double Na3DVRTLight::attenuation(double d) const {
    const NaLightFigure& l = light();
    if (!l.m_attenuate) return 1.0;
    double D =
        l.m_constantAttenuation + l.m_linearAttenuation * d + l.m_quadraticAttenuation * d * d;
    if (std::isnan(D)) D = 1.0;
    // Keeps the divisor away from zero without changing its sign.
    if (std::fabs(D) < 5e-5) D = D < 0 ? -5e-5 : 5e-5;
    return D;
}

// t runs from 0 on the axis to 1 at the edge. The light is full up to the start value s and then
// falls to 0 along a quintic that is level at both ends. With s = 0.5 and t = 0.75, u is 0.5 and
// the result is 0.5.
double Na3DVRTLight::edgeFalloff(double t, bool beam) const {
    const NaLightFigure& l = light();
    if (!l.m_attenuate || !l.m_offCentreAttenuation) return 1.0;
    const double s = l.m_offCentreStart;
    // A start at the very edge leaves no band to fade over, and 1 - s would be a near-zero divisor
    // below.
    if (beam ? std::fabs(1.0 - s) < 5e-5 : 1.0 - s < 5e-5) return 1.0;
    if (t < s) return 1.0;
    const double u = (t - s) / (1.0 - s);
    const double u3 = u * u * u;
    return 1.0 - (6 * u3 * u * u - 15 * u3 * u + 10 * u3);
}

void Na3DVRTLight::color(float* out) const {
    const uint32_t c = light().m_colour;
    // Channel k is byte k of the packed colour, lowest byte first, brought to 0..1.
    for (int k = 0; k < 3; ++k) out[k] = float((c >> (8 * k)) & 0xFFu) * (1.0f / 255.0f);
}

Na3DPoint Na3DVRTLight::axisY() const {
    return column(m_rotation, 1);
}

Na3DPoint Na3DVRTLight::axisZ() const {
    return column(m_rotation, 2);
}

// False means that the light does not reach the point. The sample point and count matter only for
// line and area lights.
bool Na3DVRTLight::getIllumination(float* colorOut, double& intensity, const Na3DPoint& hitPoint,
                                   const Na3DPoint& samplePoint, int sampleCount) const {
    const NaLightFigure& l = light();
    if (l.m_kind < 0 || l.m_kind > 5) return false;
    color(colorOut);
    switch (l.m_kind) {
        case NaLightFigure::kParallel:
            intensity = strength();
            return true;
        case NaLightFigure::kSpot: {
            const Na3DPoint v = hitPoint - l.m_position;
            double a = 0;
            if (l.m_square) {
                const Na3DPoint p = apply(lightFrame, hitPoint);
                const double xy = p.x * p.x + p.y * p.y;
                const double xz = p.x * p.x + p.z * p.z;
                // A square spot measures the angle separately in the xy and xz planes of the
                // light's frame and takes the larger. A point at (1, 1, 1) counts as 45 degrees,
                // although it lies about 54.7 degrees off the axis. The clamp keeps rounding from
                // pushing acos out of its domain.
                const double a1 =
                    xy > 5e-5 ? std::fabs(std::acos(std::clamp(p.x / std::sqrt(xy), -1.0, 1.0)))
                              : 0;
                const double a2 =
                    xz > 5e-5 ? std::fabs(std::acos(std::clamp(p.x / std::sqrt(xz), -1.0, 1.0)))
                              : 0;
                a = std::max(a1, a2);
            } else if (!getAngleBetween(a, v, l.m_direction)) {
                // No angle at the light's own position or for a light without direction.
                return false;
            }
            // Also guards the division by the spot angle on the next line.
            if (a > l.m_spotAngle || l.m_spotAngle < 5e-5) return false;
            const double f = edgeFalloff(a / l.m_spotAngle, false);
            intensity = strength() * f / attenuation(v.length());
            // Spot, point and beam lights report an intensity below 5e-5, negative ones included,
            // as no light. Parallel, line and area lights pass on whatever results.
            return intensity >= 5e-5;
        }
        case NaLightFigure::kPoint:
            intensity = strength() / attenuation((hitPoint - l.m_position).length());
            return intensity >= 5e-5;
        case NaLightFigure::kBeam: {
            Na3DPoint foot;
            // The foot is where the line through the hit point along the light's direction meets
            // the plane through the light's position. Its distance from the position decides
            // whether the point is inside the beam, and its distance from the hit point drives the
            // attenuation.
            if (!intersectLinePlane(foot, Na3DSegment(hitPoint, hitPoint + l.m_direction),
                                    l.m_direction, l.m_position))
                return false;
            const double d = (hitPoint - foot).length();
            double m;
            if (l.m_square) {
                const Na3DPoint p = apply(lightFrame, foot);
                // The larger offset makes m_size half the side of a square beam; in the round case
                // below it is the radius.
                m = std::max(std::fabs(p.y), std::fabs(p.z));
            } else {
                m = (foot - l.m_position).length();
            }
            if (m > l.m_size) return false;
            const double f = edgeFalloff(l.m_size > 0 ? m / l.m_size : 0, true);
            intensity = strength() * f / attenuation(d);
            return intensity >= 5e-5;
        }
        default:  // line and area
            // Each sample carries an equal share, so that the samples together add up to one
            // light. The lower bound of 1 avoids a division by zero.
            intensity = strength() / attenuation((hitPoint - samplePoint).length()) /
                        std::max(1, sampleCount);
            return true;
    }
}

bool Na3DVRTLight::getLightVector(bool& positional, Na3DPoint& toLight,
                                  const Na3DPoint& hitPoint) const {
    const NaLightFigure& l = light();
    switch (l.m_kind) {
        case NaLightFigure::kParallel:
            positional = false;
            // Neither this nor the positional vectors are normalised. For the positional kinds the
            // length is the distance to the light.
            toLight = -l.m_direction;
            return true;
        case NaLightFigure::kLine:
            positional = true;
            // m_direction spans the whole line, so half of it leads to the middle.
            toLight = (l.m_position + l.m_direction * 0.5) - hitPoint;
            return true;
        case NaLightFigure::kSpot:
        case NaLightFigure::kPoint:
        case NaLightFigure::kBeam:
        case NaLightFigure::kArea:
            positional = true;
            toLight = l.m_position - hitPoint;
            return true;
        default:
            return false;
    }
}

bool Na3DVRTLight::isExtended() const {
    const int k = light().m_kind;
    return k == NaLightFigure::kLine || k == NaLightFigure::kArea;
}

int Na3DVRTLight::samplesPerSide() const {
    const NaLightFigure& l = light();
    const double p = l.m_precision;
    // Clamped while still a double, because converting an out-of-range value to int is undefined.
    // A non-finite precision becomes 0 and is raised to the kind's minimum below.
    int n = std::isfinite(p) ? int(std::clamp(p, -1.0, double(kMaxSamplesPerSide))) : 0;
    // A line needs at least two points, since getSamplePoints divides by n - 1.
    if (l.m_kind == NaLightFigure::kLine) return std::clamp(n, 2, kMaxSamplesPerSide);
    if (l.m_kind == NaLightFigure::kArea) return std::clamp(n, 1, kMaxSamplesPerSide);
    return 0;
}

// Points are appended; the vector is not cleared. A line gives n rows of two equal points and an
// area n rows of n, so a caller can treat both as a grid.
bool Na3DVRTLight::getSamplePoints(std::vector<Na3DPoint>& points, int& rows,
                                   const Na3DPoint&) const {
    const NaLightFigure& l = light();
    const int n = samplesPerSide();
    if (l.m_kind == NaLightFigure::kLine) {
        rows = n;
        const Na3DPoint step = l.m_direction * (1.0 / (n - 1));
        for (int i = 0; i < n; ++i) {
            const Na3DPoint p = l.m_position + step * double(i);
            points.push_back(p);
            points.push_back(p);
        }
        return true;
    }
    if (l.m_kind == NaLightFigure::kArea) {
        rows = n;
        // A single sample sits at the centre; the step below would divide by zero.
        if (n == 1) {
            points.push_back(l.m_position);
            return true;
        }
        Na3DTMatrix t;
        setTranslateMatrix(t, l.m_position.x, l.m_position.y, l.m_position.z);
        const Na3DTMatrix m = t * m_rotation;
        // The offsets are centred on the position: size 2 with n = 3 gives step 1 and offsets -1,
        // 0 and 1. They lie in the local yz plane, which the rotation turns to face along the
        // light's direction.
        const double step = l.m_size / (n - 1);
        const double half = l.m_size / 2;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                Na3DHVector in(0, j * step - half, i * step - half, 1), out;
                m.transformPointYZ(out, in);
                points.emplace_back(out.x, out.y, out.z);
            }
        return true;
    }
    return false;
}

bool Na3DVRTLight::castsShadows() const {
    return light().m_castsShadows;
}

double Na3DVRTLight::getPower() const {
    const uint32_t c = light().m_colour;
    const double sum = double(c & 0xFFu) + double((c >> 8) & 0xFFu) + double((c >> 16) & 0xFFu);
    const double s = strength();
    // The strength enters squared, so its sign has no effect. White at strength 2 gives 4 * 765 /
    // 768, about 3.98.
    return s * s * sum / 768.0;
}

// Must run before emitPhoton. The measure is the emitting area for parallel and beam lights and
// the solid angle for the others, each divided by 256: a full sphere gives 4 pi / 256 = pi / 64.
void Na3DVRTLight::preparePhotonEmission(const NaRayTrace& rayTrace) {
    const NaLightFigure& l = light();
    switch (l.m_kind) {
        case NaLightFigure::kParallel: {
            double box[6];
            rayTrace.getSceneBox(box[0], box[1], box[2], box[3], box[4], box[5]);
            const Na3DPoint& L = unitDirection;
            Na3DPoint F;
            // A direction across the light: drawn until it is not parallel to it (a zero
            // direction gives up after a while and emits from a point).
            for (int tries = 0; tries < 64; ++tries) {
                float q[3];
                NaRTSampleSequence::next(q, 3);
                F = crossProduct(Na3DPoint(q[0], q[1], q[2]), L);
                if (std::fabs(F.x) >= 1e-7 || std::fabs(F.y) >= 1e-7 || std::fabs(F.z) >= 1e-7)
                    break;
            }
            F.normalize();
            // F, E and L are now mutually perpendicular, so the scene box can be measured along
            // them.
            const Na3DPoint E = crossProduct(L, F);
            double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL},
                   hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
            for (int c = 0; c < 8; ++c) {
                // The bits of c choose the upper or lower bound per axis: c = 5 takes entries 0, 4
                // and 2.
                const Na3DPoint p(box[(c & 1) ? 0 : 3], box[(c & 2) ? 1 : 4], box[(c & 4) ? 2 : 5]);
                const double v[3] = {dotProduct(p, F), dotProduct(p, E), dotProduct(p, L)};
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], v[k]);
                    hi[k] = std::max(hi[k], v[k]);
                }
            }
            // The emitting rectangle covers the scene box as seen along the light, and lies at its
            // lowest extent along L, so that photons start ahead of everything in the box.
            emissionOrigin = F * lo[0] + E * lo[1] + L * lo[2];
            emissionSpanU = F * (hi[0] - lo[0]);
            emissionSpanV = E * (hi[1] - lo[1]);
            emissionMeasure = (hi[0] - lo[0]) * (hi[1] - lo[1]) / 256.0;
            break;
        }
        case NaLightFigure::kSpot:
            emissionSpanU = axisY();
            emissionSpanV = axisZ();
            // A round cone of half angle a covers 2 pi (1 - cos a), a square one 4 a sin a; over
            // 256 these are the two formulas here. At a quarter turn the second reaches the
            // constant in the last branch.
            if (!l.m_square)
                emissionMeasure = (1.0 - std::cos(l.m_spotAngle)) * kPi / 128.0;
            else if (l.m_spotAngle < kPi / 2)
                emissionMeasure = std::sin(l.m_spotAngle) * l.m_spotAngle / 64.0;
            else
                // A square cone of a quarter turn or more: the measure of the widest one below.
                emissionMeasure = (kPi / 2) / 64.0;
            break;
        case NaLightFigure::kPoint:
            emissionMeasure = kPi / 64.0;
            break;
        case NaLightFigure::kBeam:
            // The spans are half sides, or radii for a round beam, because emitPhoton scales them
            // by values from -1 to 1.
            emissionSpanU = axisY() * l.m_size;
            emissionSpanV = axisZ() * l.m_size;
            emissionMeasure =
                l.m_square ? l.m_size * l.m_size / 64.0 : l.m_size * l.m_size * kPi / 256.0;
            break;
        case NaLightFigure::kLine:
            emissionSpanU = axisY();
            emissionSpanV = axisZ();
            emissionMeasure = kPi / 64.0;
            break;
        case NaLightFigure::kArea:
            emissionSpanU = axisY() * (l.m_size / 2);
            emissionSpanV = axisZ() * (l.m_size / 2);
            emissionMeasure = kPi / 64.0;
            break;
        default:
            break;
    }
}

Na3DPoint Na3DVRTLight::randomDirection() const {
    for (;;) {
        const double x = signedRandom(), y = signedRandom(), z = signedRandom();
        const double r2 = x * x + y * y + z * z;
        // Points outside the unit ball are redrawn; normalising the whole cube would favour its
        // corners. The lower limit keeps the normalisation away from a zero vector.
        if (r2 <= 1.0 && r2 > 1e-12) return Na3DPoint(x, y, z).normalized();
    }
}

// f carries the edge falloff into the photon's power. For an unknown kind all outputs are left
// unset.
void Na3DVRTLight::emitPhoton(Na3DPoint& origin, Na3DPoint& direction, float* power) const {
    const NaLightFigure& l = light();
    const Na3DPoint& L = unitDirection;
    const Na3DPoint& S1 = emissionSpanU;
    const Na3DPoint& S2 = emissionSpanV;
    double f = 1.0;
    switch (l.m_kind) {
        case NaLightFigure::kParallel: {
            const double u = unitRandom(), v = unitRandom();
            origin = emissionOrigin + S1 * u + S2 * v;
            direction = L;
            break;
        }
        case NaLightFigure::kSpot:
            origin = l.m_position;
            if (l.m_square) {
                const double a = l.m_spotAngle * signedRandom();
                const double b = l.m_spotAngle * signedRandom();
                const double ca = std::cos(a), cb = std::cos(b);
                // The direction below has slopes tan a along S1 and tan b along S2, matching the
                // two plane angles that getIllumination compares. Near a quarter turn the tangents
                // blow up, so the axis is used instead.
                if (std::fabs(ca) < 5e-5 || std::fabs(cb) < 5e-5)
                    direction = L;
                else
                    direction =
                        (L * cb + S1 * (std::sin(a) * cb / ca) + S2 * std::sin(b)).normalized();
                if (l.m_spotAngle > 0)
                    f = edgeFalloff(std::max(std::fabs(a), std::fabs(b)) / l.m_spotAngle, false);
            } else {
                // Drawing the cosine evenly between 1 and that of the spot angle spreads photons
                // evenly over the cone's solid angle. For 60 degrees and a draw of 0.5 the cosine
                // is 0.75 and theta about 41.4 degrees.
                const double theta =
                    std::acos(1.0 - (1.0 - std::cos(l.m_spotAngle)) * unitRandom());
                const double phi = 2 * kPi * unitRandom();
                direction = L * std::cos(theta) +
                            (S1 * std::cos(phi) + S2 * std::sin(phi)) * std::sin(theta);
                if (l.m_spotAngle > 0) f = edgeFalloff(theta / l.m_spotAngle, false);
            }
            break;
        case NaLightFigure::kPoint:
            origin = l.m_position;
            direction = randomDirection();
            break;
        case NaLightFigure::kBeam: {
            direction = L;
            double a, b;
            // A round beam redraws pairs outside the unit disc; a square one accepts the first
            // pair.
            do {
                a = signedRandom();
                b = signedRandom();
            } while (!l.m_square && a * a + b * b > 1.0);
            origin = l.m_position + S1 * a + S2 * b;
            if (l.m_square)
                f = edgeFalloff(std::max(std::fabs(a), std::fabs(b)), true);
            else if (l.m_size > 0)
                f = edgeFalloff((origin - l.m_position).length() / l.m_size, true);
            break;
        }
        case NaLightFigure::kLine:
            direction = randomDirection();
            origin = l.m_position + l.m_direction * double(NaRTSampleSequence::next1());
            break;
        case NaLightFigure::kArea: {
            direction = randomDirection();
            float ab[2];
            NaRTSampleSequence::next(ab, 2);
            // Maps 0..1 to -1..1, to suit spans that are half sides.
            origin = l.m_position + S1 * (2.0 * ab[0] - 1.0) + S2 * (2.0 * ab[1] - 1.0);
            break;
        }
        default:
            return;
    }
    const uint32_t c = l.m_colour;
    const double k = f * strength() * emissionMeasure;
    // The colour bytes enter as 0..255, not scaled to 0..1 as in color().
    for (int ch = 0; ch < 3; ++ch) power[ch] = float(k * double((c >> (8 * ch)) & 0xFFu));
}

// Photons from a spot, point, line or area light thin out with the square of the distance.
// Multiplying by d2 cancels that, and the light's own model takes its place: distance 2 with a
// divisor of 2 gives 4 / 2 = 2. Parallel and beam photons do not spread, so they get no d2.
double Na3DVRTLight::getPhotonWeight(const Na3DPoint& hitPoint,
                                     const Na3DPoint& emissionPoint) const {
    const NaLightFigure& l = light();
    const double d2 = (hitPoint - emissionPoint).squaredLength();
    const double d = std::sqrt(d2);
    // Without its linear term the model is taken as k0 + k2 d^2. A model that vanishes is kept
    // off zero as in shading, so that a photon's power stays finite.
    auto D = [&] {
        double v = std::fabs(l.m_linearAttenuation) < 1e-4
                       ? l.m_constantAttenuation + l.m_quadraticAttenuation * d2
                       : l.m_constantAttenuation + l.m_linearAttenuation * d +
                             l.m_quadraticAttenuation * d2;
        // The negated test also catches NaN, which becomes 5e-5 here, whereas attenuation() turns
        // it into 1.
        if (!(std::fabs(v) >= 5e-5)) v = v < 0 ? -5e-5 : 5e-5;
        return v;
    };
    switch (l.m_kind) {
        case NaLightFigure::kParallel:
            return 1.0;
        case NaLightFigure::kBeam:
            return l.m_attenuate ? 1.0 / D() : 1.0;
        case NaLightFigure::kSpot:
        case NaLightFigure::kPoint:
        case NaLightFigure::kLine:
        case NaLightFigure::kArea:
            return l.m_attenuate ? d2 / D() : d2;
        default:
            return 0;
    }
}

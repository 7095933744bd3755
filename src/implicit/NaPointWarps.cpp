#include "implicit/NaPointWarps.h"

#include <algorithm>
#include <cmath>

#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"

namespace {
constexpr float kActiveLimit = 0.00005f;

// A half extent measures a bend or a wring when it is longer than kActiveLimit in the units of
// ranges of 1 to 1024 units (the same share of the largest of other ranges), so that a
// factor drawn in metres bends as it does drawn in millimetres.
double shortestRange(const float* range) {
    const double largest = std::max({double(range[0]), double(range[1]), double(range[2])});
    return naLengthTolerance(kActiveLimit, largest);
}

void applyRows(const float* m, float& x, float& y, float& z) {
    const double px = x, py = y, pz = z;
    const double rx = m[0] * px + m[1] * py + m[2] * pz + m[3];
    const double ry = m[4] * px + m[5] * py + m[6] * pz + m[7];
    const double rz = m[8] * px + m[9] * py + m[10] * pz + m[11];
    x = static_cast<float>(rx);
    y = static_cast<float>(ry);
    z = static_cast<float>(rz);
}
}  // namespace

// ---- affine ---------------------------------------------------------------------------------

NaAffineWarp::NaAffineWarp(const float inverse[12], const float forward[12]) {
    for (int i = 0; i < 12; ++i) {
        m_inverse[i] = inverse[i];
        m_forward[i] = forward[i];
    }
}

void NaAffineWarp::unwarpPoint(float& x, float& y, float& z) const {
    applyRows(m_inverse, x, y, z);
}

void NaAffineWarp::warpPoint(float& x, float& y, float& z) const {
    applyRows(m_forward, x, y, z);
}

// ---- taper ----------------------------------------------------------------------------------

NaTaperWarp::NaTaperWarp(float tx, float ty, float tz) : m_amount{tx, ty, tz} {
    for (int a = 0; a < 3; ++a) m_active[a] = std::fabs(m_amount[a]) > kActiveLimit;
}

void NaTaperWarp::warpPoint(float& x, float& y, float& z) const {
    double px = x, py = y, pz = z;
    if (m_active[2]) {
        const double f = 1.0 - m_amount[2] * pz;
        px *= f;
        py *= f;
    }
    if (m_active[1]) {
        const double f = 1.0 - m_amount[1] * py;
        pz *= f;
        px *= f;
    }
    if (m_active[0]) {
        const double f = 1.0 - m_amount[0] * px;
        py *= f;
        pz *= f;
    }
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    z = static_cast<float>(pz);
}

void NaTaperWarp::unwarpPoint(float& x, float& y, float& z) const {
    double px = x, py = y, pz = z;
    // The factor is kept at 0.001 or above: a point where the taper collapses space has no
    // single preimage, and dividing by zero would put infinities into the field.
    if (m_active[0]) {
        const double f = std::max(1.0 - m_amount[0] * px, 0.001);
        py /= f;
        pz /= f;
    }
    if (m_active[1]) {
        const double f = std::max(1.0 - m_amount[1] * py, 0.001);
        pz /= f;
        px /= f;
    }
    if (m_active[2]) {
        const double f = std::max(1.0 - m_amount[2] * pz, 0.001);
        px /= f;
        py /= f;
    }
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    z = static_cast<float>(pz);
}

// ---- twist ----------------------------------------------------------------------------------

NaTwistWarp::NaTwistWarp(float ax, float ay, float az) : m_rate{ax, ay, az} {
    for (int a = 0; a < 3; ++a) m_active[a] = std::fabs(m_rate[a]) > kActiveLimit;
}

namespace {
// One twist stage: rotates (u, v) by the angle.
void turn(double& u, double& v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double nu = c * u - s * v;
    const double nv = s * u + c * v;
    u = nu;
    v = nv;
}
}  // namespace

void NaTwistWarp::warpPoint(float& x, float& y, float& z) const {
    double px = x, py = y, pz = z;
    if (m_active[2]) turn(px, py, m_rate[2] * pz);
    if (m_active[1]) turn(pz, px, m_rate[1] * py);
    if (m_active[0]) turn(py, pz, m_rate[0] * px);
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    z = static_cast<float>(pz);
}

void NaTwistWarp::unwarpPoint(float& x, float& y, float& z) const {
    double px = x, py = y, pz = z;
    if (m_active[0]) turn(py, pz, -m_rate[0] * px);
    if (m_active[1]) turn(pz, px, -m_rate[1] * py);
    if (m_active[2]) turn(px, py, -m_rate[2] * pz);
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    z = static_cast<float>(pz);
}

// ---- bend -----------------------------------------------------------------------------------

NaBendWarp::NaBendWarp(float bx, float by, float bz) : m_angle{bx, by, bz} {}

void NaBendWarp::setRange(float rx, float ry, float rz) {
    m_range[0] = rx;
    m_range[1] = ry;
    m_range[2] = rz;
    const double shortest = shortestRange(m_range);
    for (int a = 0; a < 3; ++a)
        m_active[a] = std::fabs(m_angle[a]) > kActiveLimit && m_range[a] > shortest;
}

NaPointWarpBase* NaBendWarp::clone() const {
    auto* w = new NaBendWarp(m_angle[0], m_angle[1], m_angle[2]);
    w->setRange(m_range[0], m_range[1], m_range[2]);
    return w;
}

namespace {
// Forward stage: `along` is measured against `range` and curled together with `across` about a
// centre line at distance R = range / angle. A stage whose measured extent is zero has nothing
// to measure the bend against and is skipped.
void bendForward(double& along, double& across, double angle, double range) {
    if (!(range > 0.0)) return;
    const double t = along / range;
    if (std::fabs(t) <= NaEpsilon) return;
    const double theta = angle * t;
    const double r = range / angle;
    const double e = across - r;
    along = -std::sin(theta) * e;
    across = std::cos(theta) * e + r;
}

// Inverse stage; false when the recovered angle has no usable sine (the remaining stages are
// then left out).
bool bendInverse(double& along, double& across, double angle, double range) {
    if (!(range > 0.0)) return true;
    const double r = range / angle;
    const double e = across - r;
    const double a = along;
    double theta;
    // Across within the smallest length of the range (NaEpsilon at 1 to 1024 units, the
    // same share of another range) lies on the centre line.
    if (std::fabs(e) < naLengthTolerance(NaEpsilon, range)) {
        theta = a > 0 ? -NaHalfPi : NaHalfPi;
    } else {
        theta = std::atan(-a / e);
        if (angle > 0) {
            if (a < 0 && e > 0)
                theta -= NaPi;
            else if (a > 0 && e > 0)
                theta += NaPi;
        } else {
            if (a > 0 && e < 0)
                theta -= NaPi;
            else if (a < 0 && e < 0)
                theta += NaPi;
        }
    }
    const double u = r * theta;
    const double s = std::sin(theta);
    if (std::fabs(s) < NaEpsilon) {
        along = u;
        return false;
    }
    across = r - a / s;
    along = u;
    return true;
}
}  // namespace

void NaBendWarp::warpPoint(float& x, float& y, float& z) const {
    double px = x, py = y, pz = z;
    // Bend X curls y (measured against ry) with z; Y curls z with x; Z curls x with y.
    if (m_active[0]) bendForward(py, pz, m_angle[0], m_range[1]);
    if (m_active[1]) bendForward(pz, px, m_angle[1], m_range[2]);
    if (m_active[2]) bendForward(px, py, m_angle[2], m_range[0]);
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    z = static_cast<float>(pz);
}

void NaBendWarp::unwarpPoint(float& x, float& y, float& z) const {
    double px = x, py = y, pz = z;
    bool go = true;
    if (go && m_active[2]) go = bendInverse(px, py, m_angle[2], m_range[0]);
    if (go && m_active[1]) go = bendInverse(pz, px, m_angle[1], m_range[2]);
    if (go && m_active[0]) bendInverse(py, pz, m_angle[0], m_range[1]);
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    z = static_cast<float>(pz);
}

// ---- wring ----------------------------------------------------------------------------------

NaWringWarp::NaWringWarp(float wx, float wy, float wz) : m_amount{wx, wy, wz} {}

void NaWringWarp::setRange(float rx, float ry, float rz) {
    m_range[0] = rx;
    m_range[1] = ry;
    m_range[2] = rz;
    const double shortest = shortestRange(m_range);
    for (int a = 0; a < 3; ++a)
        m_active[a] = std::fabs(m_amount[a]) > kActiveLimit && m_range[a] > shortest;
}

NaPointWarpBase* NaWringWarp::clone() const {
    auto* w = new NaWringWarp(m_amount[0], m_amount[1], m_amount[2]);
    w->setRange(m_range[0], m_range[1], m_range[2]);
    return w;
}

namespace {
// The squeeze factor at a = |coordinate| / half extent (a < 1), in single precision.
float wringFactor(float a, float w) {
    return 1.0f - w * ((a * (15.0f - 6.0f * a) - 10.0f) * a * a * a + 1.0f);
}
}  // namespace

void NaWringWarp::warpPoint(float& x, float& y, float& z) const {
    if (m_active[2]) {
        const float a = std::fabs(z) / m_range[2];
        if (a < 1.0f) {
            const float k = wringFactor(a, m_amount[2]);
            x *= k;
            y *= k;
        }
    }
    if (m_active[1]) {
        const float a = std::fabs(y) / m_range[1];
        if (a < 1.0f) {
            const float k = wringFactor(a, m_amount[1]);
            z *= k;
            x *= k;
        }
    }
    if (m_active[0]) {
        const float a = std::fabs(x) / m_range[0];
        if (a < 1.0f) {
            const float k = wringFactor(a, m_amount[0]);
            y *= k;
            z *= k;
        }
    }
}

void NaWringWarp::unwarpPoint(float& x, float& y, float& z) const {
    // An amount of 1 or more squeezes the centre plane to nothing (or through itself); the
    // divisor keeps a magnitude of at least 0.001 there so the field stays finite.
    auto divisor = [](float a, float w) {
        float k = wringFactor(a, w);
        if (k < 0.001f && k > -0.001f) k = 0.001f;
        return k;
    };
    if (m_active[2]) {
        const float a = std::fabs(z) / m_range[2];
        if (a < 1.0f) {
            const float k = divisor(a, m_amount[2]);
            x /= k;
            y /= k;
        }
    }
    if (m_active[1]) {
        const float a = std::fabs(y) / m_range[1];
        if (a < 1.0f) {
            const float k = divisor(a, m_amount[1]);
            z /= k;
            x /= k;
        }
    }
    if (m_active[0]) {
        const float a = std::fabs(x) / m_range[0];
        if (a < 1.0f) {
            const float k = divisor(a, m_amount[0]);
            y /= k;
            z /= k;
        }
    }
}

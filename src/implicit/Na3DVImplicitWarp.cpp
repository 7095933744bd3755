#include "implicit/Na3DVImplicitWarp.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "implicit/NaPointWarps.h"

namespace {
constexpr double kDegToRad = 0.0174532925199433;

bool isSet(const float* v, float neutral) {
    for (int a = 0; a < 3; ++a)
        if (std::fabs(double(v[a]) - neutral) > NaEpsilon) return true;
    return false;
}

// A component per unit of the extent (taper, twist) is set when its total over the extent (what
// the dialog shows) is, so that a warp of a factor drawn in millimetres keeps the taper it has
// drawn in metres; along an axis of no extent, by its own value.
bool componentSetOverExtent(const float* v, const float* extent, int a) {
    const double total = extent[a] != 0 ? double(v[a]) * extent[a] : double(v[a]);
    return std::fabs(total) > NaEpsilon;
}
bool isSetOverExtent(const float* v, const float* extent) {
    for (int a = 0; a < 3; ++a)
        if (componentSetOverExtent(v, extent, a)) return true;
    return false;
}

// An extent shorter than this has nothing to measure against: NaEpsilon for a factor of one to a
// thousand units, and the same share of a factor of another size.
double smallestExtent(const float* extent) {
    const double largest = std::max(
        {std::fabs(double(extent[0])), std::fabs(double(extent[1])), std::fabs(double(extent[2]))});
    return naLengthTolerance(NaEpsilon, largest);
}

template <class W>
std::unique_ptr<W> cloneOf(const std::unique_ptr<W>& w) {
    return std::unique_ptr<W>(w ? static_cast<W*>(w->clone()) : nullptr);
}

// The warp of a triple, made of its arguments where the triple is set.
template <class W, class... Args>
std::unique_ptr<W> warpIfSet(const float* triple, Args... args) {
    return isSet(triple, 0) ? std::make_unique<W>(args...) : nullptr;
}

float radians(float degrees) {
    return static_cast<float>(degrees * kDegToRad);
}

// A scale factor of 0 has no inverse; the smallest magnitude kept is 1e-6.
double safeScale(float s) {
    const double v = s;
    if (std::fabs(v) >= 1e-6) return v;
    return v < 0 ? -1e-6 : 1e-6;
}
}  // namespace

// The user's triples, the extent first.
float (Na3DVImplicitWarp::*const Na3DVImplicitWarp::kTriples[9])[3] = {
    &Na3DVImplicitWarp::m_extent, &Na3DVImplicitWarp::m_move,  &Na3DVImplicitWarp::m_rotation,
    &Na3DVImplicitWarp::m_scale,  &Na3DVImplicitWarp::m_shear, &Na3DVImplicitWarp::m_twist,
    &Na3DVImplicitWarp::m_taper,  &Na3DVImplicitWarp::m_bend,  &Na3DVImplicitWarp::m_wring};

Na3DVImplicitWarp::Na3DVImplicitWarp() = default;

Na3DVImplicitWarp::Na3DVImplicitWarp(const Na3DVImplicitWarp& other) : NaPointWarpBase() {
    *this = other;
}

Na3DVImplicitWarp& Na3DVImplicitWarp::operator=(const Na3DVImplicitWarp& other) {
    if (this == &other) return *this;
    for (auto triple : kTriples)
        for (int a = 0; a < 3; ++a) (this->*triple)[a] = (other.*triple)[a];
    m_affine = cloneOf(other.m_affine);
    m_taperWarp = cloneOf(other.m_taperWarp);
    m_twistWarp = cloneOf(other.m_twistWarp);
    m_bendWarp = cloneOf(other.m_bendWarp);
    m_wringWarp = cloneOf(other.m_wringWarp);
    return *this;
}

Na3DVImplicitWarp::~Na3DVImplicitWarp() = default;

void Na3DVImplicitWarp::unwarpPoint(float& x, float& y, float& z) const {
    const NaPointWarpBase* const chain[] = {m_wringWarp.get(), m_bendWarp.get(), m_twistWarp.get(),
                                            m_taperWarp.get(), m_affine.get()};
    for (const NaPointWarpBase* w : chain)
        if (w) w->unwarpPoint(x, y, z);
}

void Na3DVImplicitWarp::warpPoint(float& x, float& y, float& z) const {
    const NaPointWarpBase* const chain[] = {m_affine.get(), m_taperWarp.get(), m_twistWarp.get(),
                                            m_bendWarp.get(), m_wringWarp.get()};
    for (const NaPointWarpBase* w : chain)
        if (w) w->warpPoint(x, y, z);
}

void Na3DVImplicitWarp::setTriple(float* v, float x, float y, float z) {
    v[0] = x;
    v[1] = y;
    v[2] = z;
    rebuild();
}

bool Na3DVImplicitWarp::anySet() const {
    return isSet(m_move, 0) || isSet(m_rotation, 0) || isSet(m_scale, 1) || isSet(m_shear, 0) ||
           isSetOverExtent(m_taper, m_extent) || isSetOverExtent(m_twist, m_extent) ||
           isSet(m_bend, 0) || isSet(m_wring, 0);
}

bool Na3DVImplicitWarp::withinLimits() const {
    // Per group of the dialog values: the lowest and highest value accepted.
    static constexpr double kRange[8][2] = {{-1e3, 1e3}, {0.01, 100}, {-1e5, 1e5}, {-1e7, 1e7},
                                            {-100, 100}, {-1e5, 1e5}, {-1e4, 1e4}, {-10, 10}};
    float v[24];
    toDialogValues(v);
    for (int i = 0; i < 24; ++i) {
        const double x = v[i];
        if (!(x >= kRange[i / 3][0] && x <= kRange[i / 3][1])) return false;
    }
    // Taper and twist per unit length, which a zero extent hides from their totals.
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(m_extent[a]) || !(std::fabs(m_taper[a]) <= 1e9f) ||
            !(std::fabs(m_twist[a]) <= 1e9f))
            return false;
    return true;
}

void Na3DVImplicitWarp::rebuild() {
    const float hx = m_extent[0] / 2, hy = m_extent[1] / 2, hz = m_extent[2] / 2;

    // Taper and twist act along the axes whose totals are set.
    m_taperWarp.reset();
    if (isSetOverExtent(m_taper, m_extent)) {
        m_taperWarp = std::make_unique<NaTaperWarp>(m_taper[0], m_taper[1], m_taper[2]);
        for (int a = 0; a < 3; ++a)
            m_taperWarp->m_active[a] = componentSetOverExtent(m_taper, m_extent, a);
    }
    m_twistWarp.reset();
    if (isSetOverExtent(m_twist, m_extent)) {
        m_twistWarp = std::make_unique<NaTwistWarp>(radians(m_twist[0]), radians(m_twist[1]),
                                                    radians(m_twist[2]));
        for (int a = 0; a < 3; ++a)
            m_twistWarp->m_active[a] = componentSetOverExtent(m_twist, m_extent, a);
    }
    m_bendWarp =
        warpIfSet<NaBendWarp>(m_bend, radians(m_bend[0]), radians(m_bend[1]), radians(m_bend[2]));
    if (m_bendWarp) m_bendWarp->setRange(hx, hy, hz);
    m_wringWarp = warpIfSet<NaWringWarp>(m_wring, m_wring[0], m_wring[1], m_wring[2]);
    if (m_wringWarp) m_wringWarp->setRange(hx, hy, hz);

    // Affine part: F = T * R * S * Sh (shear acts first, move last), I its inverse.
    Na3DTMatrix forward, inverse, m, mi;
    setIdentityMatrix(forward);
    setIdentityMatrix(inverse);
    const bool moveSet = isSet(m_move, 0);
    const bool rotationSet = isSet(m_rotation, 0);
    const bool scaleSet = isSet(m_scale, 1);
    const bool shearSet = isSet(m_shear, 0);
    // Composes one more step: F = F * step, I = stepInverse * I.
    auto append = [&](const Na3DTMatrix& step, const Na3DTMatrix& stepInverse) {
        inverse = stepInverse * inverse;
        forward = forward * step;
    };
    if (moveSet) {
        setTranslateMatrix(mi, -m_move[0], -m_move[1], -m_move[2]);
        setTranslateMatrix(m, m_move[0], m_move[1], m_move[2]);
        append(m, mi);
    }
    if (rotationSet) {
        const double ax = m_rotation[0] * kDegToRad, ay = m_rotation[1] * kDegToRad,
                     az = m_rotation[2] * kDegToRad;
        setInverseRotateXYZMatrix(mi, ax, ay, az);
        setRotateXYZMatrix(m, ax, ay, az);
        append(m, mi);
    }
    if (scaleSet) {
        const double sx = safeScale(m_scale[0]), sy = safeScale(m_scale[1]),
                     sz = safeScale(m_scale[2]);
        setScaleMatrix(mi, 1.0 / sx, 1.0 / sy, 1.0 / sz);
        setScaleMatrix(m, sx, sy, sz);
        append(m, mi);
    }
    if (shearSet) {
        const double smallest = smallestExtent(m_extent);
        auto coefficient = [smallest](float shear, float num, float den) {
            return std::fabs(den) < smallest ? 0.0 : 2.0 * shear * num / den;
        };
        const double a = coefficient(m_shear[0], m_extent[0], m_extent[1]);
        const double b = coefficient(m_shear[1], m_extent[1], m_extent[2]);
        const double c = coefficient(m_shear[2], m_extent[2], m_extent[0]);
        // A shear whose determinant 1 + a*b*c vanishes folds space flat and has no inverse; it
        // is left out rather than filling the field with infinities.
        if (std::fabs(1.0 + a * b * c) > 1e-6) {
            setInverseShearMatrix(mi, a, b, c);
            setShearMatrix(m, a, b, c);
            append(m, mi);
        }
    }
    m_affine.reset();
    if (moveSet || rotationSet || scaleSet || shearSet) {
        float inv[12], fwd[12];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                inv[r * 4 + c] = static_cast<float>(inverse.get(r, c));
                fwd[r * 4 + c] = static_cast<float>(forward.get(r, c));
            }
        m_affine = std::make_unique<NaAffineWarp>(inv, fwd);
    }
}

void Na3DVImplicitWarp::rebuildOrDelete(Na3DVImplicitWarp*& chain) {
    if (!chain) return;
    if (!chain->anySet()) {
        delete chain;
        chain = nullptr;
        return;
    }
    chain->rebuild();
}

void Na3DVImplicitWarp::rescale(Na3DVImplicitWarp*& chain, float ex, float ey, float ez) {
    if (!chain) return;
    const float next[3] = {ex, ey, ez};
    const double smallest = std::min(smallestExtent(chain->m_extent), smallestExtent(next));
    for (int a = 0; a < 3; ++a) {
        const double oldExtent = chain->m_extent[a];
        const double newExtent = next[a];
        double k = 1.0;
        if (std::fabs(newExtent) >= smallest && std::fabs(oldExtent) >= smallest)
            k = oldExtent / newExtent;
        chain->m_taper[a] = static_cast<float>(chain->m_taper[a] * k);
        chain->m_twist[a] = static_cast<float>(chain->m_twist[a] * k);
        chain->m_extent[a] = next[a];
    }
    rebuildOrDelete(chain);
}

void Na3DVImplicitWarp::toDialogValues(float v[24]) const {
    for (int a = 0; a < 3; ++a) {
        v[0 + a] = m_shear[a];
        v[3 + a] = m_scale[a];
        v[6 + a] = m_rotation[a];
        v[9 + a] = m_move[a];
        v[12 + a] = m_taper[a] * m_extent[a];
        v[15 + a] = m_twist[a] * m_extent[a];
        v[18 + a] = m_bend[a];
        v[21 + a] = static_cast<float>(m_wring[a] / 0.8);
    }
}

void Na3DVImplicitWarp::fromDialogValues(const float v[24]) {
    const double smallest = smallestExtent(m_extent);
    for (int a = 0; a < 3; ++a) {
        m_shear[a] = v[0 + a];
        m_scale[a] = v[3 + a];
        m_rotation[a] = v[6 + a];
        m_move[a] = v[9 + a];
        const bool measured = m_extent[a] > smallest;
        m_taper[a] = measured ? v[12 + a] / m_extent[a] : 0.0f;
        m_twist[a] = measured ? v[15 + a] / m_extent[a] : 0.0f;
        m_bend[a] = v[18 + a];
        m_wring[a] = static_cast<float>(v[21 + a] * 0.8);
    }
}

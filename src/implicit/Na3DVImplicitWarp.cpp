#include "implicit/Na3DVImplicitWarp.h"

#include <cmath>

#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "implicit/NaPointWarps.h"

namespace {
constexpr double kDegToRad = 0.0174532925199433;

bool isSet(const float* v, float neutral) {
    for (int a = 0; a < 3; ++a)
        if (std::fabs(double(v[a]) - neutral) > NaEpsilon) return true;
    return false;
}

template <class W>
W* cloneOf(const W* w) {
    return w ? static_cast<W*>(w->clone()) : nullptr;
}

// A scale factor of 0 has no inverse; the smallest magnitude kept is 1e-6.
double safeScale(float s) {
    const double v = s;
    if (std::fabs(v) >= 1e-6) return v;
    return v < 0 ? -1e-6 : 1e-6;
}
}  // namespace

Na3DVImplicitWarp::Na3DVImplicitWarp(const Na3DVImplicitWarp& other) : NaPointWarpBase() {
    *this = other;
}

Na3DVImplicitWarp& Na3DVImplicitWarp::operator=(const Na3DVImplicitWarp& other) {
    if (this == &other) return *this;
    for (int a = 0; a < 3; ++a) {
        m_extent[a] = other.m_extent[a];
        m_move[a] = other.m_move[a];
        m_rotation[a] = other.m_rotation[a];
        m_scale[a] = other.m_scale[a];
        m_shear[a] = other.m_shear[a];
        m_twist[a] = other.m_twist[a];
        m_taper[a] = other.m_taper[a];
        m_bend[a] = other.m_bend[a];
        m_wring[a] = other.m_wring[a];
    }
    deleteWarps();
    m_affine = cloneOf(other.m_affine);
    m_taperWarp = cloneOf(other.m_taperWarp);
    m_twistWarp = cloneOf(other.m_twistWarp);
    m_bendWarp = cloneOf(other.m_bendWarp);
    m_wringWarp = cloneOf(other.m_wringWarp);
    return *this;
}

Na3DVImplicitWarp::~Na3DVImplicitWarp() {
    deleteWarps();
}

void Na3DVImplicitWarp::deleteWarps() {
    delete m_affine;
    delete m_taperWarp;
    delete m_twistWarp;
    delete m_bendWarp;
    delete m_wringWarp;
    m_affine = nullptr;
    m_taperWarp = nullptr;
    m_twistWarp = nullptr;
    m_bendWarp = nullptr;
    m_wringWarp = nullptr;
}

void Na3DVImplicitWarp::unwarpPoint(float& x, float& y, float& z) const {
    if (m_wringWarp) m_wringWarp->unwarpPoint(x, y, z);
    if (m_bendWarp) m_bendWarp->unwarpPoint(x, y, z);
    if (m_twistWarp) m_twistWarp->unwarpPoint(x, y, z);
    if (m_taperWarp) m_taperWarp->unwarpPoint(x, y, z);
    if (m_affine) m_affine->unwarpPoint(x, y, z);
}

void Na3DVImplicitWarp::warpPoint(float& x, float& y, float& z) const {
    if (m_affine) m_affine->warpPoint(x, y, z);
    if (m_taperWarp) m_taperWarp->warpPoint(x, y, z);
    if (m_twistWarp) m_twistWarp->warpPoint(x, y, z);
    if (m_bendWarp) m_bendWarp->warpPoint(x, y, z);
    if (m_wringWarp) m_wringWarp->warpPoint(x, y, z);
}

void Na3DVImplicitWarp::setExtent(float x, float y, float z) {
    put(m_extent, x, y, z);
    rebuild();
}
void Na3DVImplicitWarp::setTranslation(float x, float y, float z) {
    put(m_move, x, y, z);
    rebuild();
}
void Na3DVImplicitWarp::setRotation(float x, float y, float z) {
    put(m_rotation, x, y, z);
    rebuild();
}
void Na3DVImplicitWarp::setScale(float x, float y, float z) {
    put(m_scale, x, y, z);
    rebuild();
}
void Na3DVImplicitWarp::setShear(float x, float y, float z) {
    put(m_shear, x, y, z);
    rebuild();
}
void Na3DVImplicitWarp::setTaper(float x, float y, float z) {
    put(m_taper, x, y, z);
    rebuild();
}
void Na3DVImplicitWarp::setTwist(float x, float y, float z) {
    put(m_twist, x, y, z);
    rebuild();
}
void Na3DVImplicitWarp::setBend(float x, float y, float z) {
    put(m_bend, x, y, z);
    rebuild();
}
void Na3DVImplicitWarp::setWring(float x, float y, float z) {
    put(m_wring, x, y, z);
    rebuild();
}

bool Na3DVImplicitWarp::anySet() const {
    return isSet(m_move, 0) || isSet(m_rotation, 0) || isSet(m_scale, 1) || isSet(m_shear, 0) ||
           isSet(m_taper, 0) || isSet(m_twist, 0) || isSet(m_bend, 0) || isSet(m_wring, 0);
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

    delete m_taperWarp;
    m_taperWarp = isSet(m_taper, 0) ? new NaTaperWarp(m_taper[0], m_taper[1], m_taper[2]) : nullptr;

    delete m_twistWarp;
    m_twistWarp = isSet(m_twist, 0) ? new NaTwistWarp(static_cast<float>(m_twist[0] * kDegToRad),
                                                      static_cast<float>(m_twist[1] * kDegToRad),
                                                      static_cast<float>(m_twist[2] * kDegToRad))
                                    : nullptr;

    delete m_bendWarp;
    m_bendWarp = nullptr;
    if (isSet(m_bend, 0)) {
        m_bendWarp = new NaBendWarp(static_cast<float>(m_bend[0] * kDegToRad),
                                    static_cast<float>(m_bend[1] * kDegToRad),
                                    static_cast<float>(m_bend[2] * kDegToRad));
        m_bendWarp->setRange(hx, hy, hz);
    }

    delete m_wringWarp;
    m_wringWarp = nullptr;
    if (isSet(m_wring, 0)) {
        m_wringWarp = new NaWringWarp(m_wring[0], m_wring[1], m_wring[2]);
        m_wringWarp->setRange(hx, hy, hz);
    }

    // Affine part: F = T * R * S * Sh (shear acts first, move last), I its inverse.
    Na3DTMatrix forward, inverse, m, mi;
    setIdentityMatrix(forward);
    setIdentityMatrix(inverse);
    const bool moveSet = isSet(m_move, 0);
    const bool rotationSet = isSet(m_rotation, 0);
    const bool scaleSet = isSet(m_scale, 1);
    const bool shearSet = isSet(m_shear, 0);
    if (moveSet) {
        setTranslateMatrix(mi, -m_move[0], -m_move[1], -m_move[2]);
        setTranslateMatrix(m, m_move[0], m_move[1], m_move[2]);
        inverse = mi * inverse;
        forward = forward * m;
    }
    if (rotationSet) {
        const double ax = m_rotation[0] * kDegToRad, ay = m_rotation[1] * kDegToRad,
                     az = m_rotation[2] * kDegToRad;
        setInverseRotateXYZMatrix(mi, ax, ay, az);
        setRotateXYZMatrix(m, ax, ay, az);
        inverse = mi * inverse;
        forward = forward * m;
    }
    if (scaleSet) {
        const double sx = safeScale(m_scale[0]), sy = safeScale(m_scale[1]),
                     sz = safeScale(m_scale[2]);
        setScaleMatrix(mi, 1.0 / sx, 1.0 / sy, 1.0 / sz);
        setScaleMatrix(m, sx, sy, sz);
        inverse = mi * inverse;
        forward = forward * m;
    }
    if (shearSet) {
        auto coefficient = [](float shear, float num, float den) {
            return std::fabs(den) < NaEpsilon ? 0.0 : 2.0 * shear * num / den;
        };
        const double a = coefficient(m_shear[0], m_extent[0], m_extent[1]);
        const double b = coefficient(m_shear[1], m_extent[1], m_extent[2]);
        const double c = coefficient(m_shear[2], m_extent[2], m_extent[0]);
        // A shear whose determinant 1 + a*b*c vanishes folds space flat and has no inverse; it
        // is left out rather than filling the field with infinities.
        if (std::fabs(1.0 + a * b * c) > 1e-6) {
            setInverseShearMatrix(mi, a, b, c);
            setShearMatrix(m, a, b, c);
            inverse = mi * inverse;
            forward = forward * m;
        }
    }
    delete m_affine;
    m_affine = nullptr;
    if (moveSet || rotationSet || scaleSet || shearSet) {
        float inv[12], fwd[12];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                inv[r * 4 + c] = static_cast<float>(inverse.get(r, c));
                fwd[r * 4 + c] = static_cast<float>(forward.get(r, c));
            }
        m_affine = new NaAffineWarp(inv, fwd);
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
    for (int a = 0; a < 3; ++a) {
        const double oldExtent = chain->m_extent[a];
        const double newExtent = next[a];
        double k = 1.0;
        if (std::fabs(newExtent) >= NaEpsilon && std::fabs(oldExtent) >= NaEpsilon)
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
    for (int a = 0; a < 3; ++a) {
        m_shear[a] = v[0 + a];
        m_scale[a] = v[3 + a];
        m_rotation[a] = v[6 + a];
        m_move[a] = v[9 + a];
        const bool measured = m_extent[a] > NaEpsilon;
        m_taper[a] = measured ? v[12 + a] / m_extent[a] : 0.0f;
        m_twist[a] = measured ? v[15 + a] / m_extent[a] : 0.0f;
        m_bend[a] = v[18 + a];
        m_wring[a] = static_cast<float>(v[21 + a] * 0.8);
    }
}

/*
 * Keeps the local frame of a shaped factor and derives from it the world box, the effective centre
 * and the conversions between world and local points. The centre and angles are the inputs;
 * matrices, box and effective centre are caches, valid only after the derived class's updateBounds
 * has run. Within that, buildPlacement has to come before updateBox, which sends points through
 * the new placement. A field evaluation goes inward through localPoint, while boxes and start
 * points go outward, warp first and placement second.
 */
#include "implicit/NaMetaShapedFactor.h"

#include <algorithm>
#include <cmath>

#include "foundation/NaBoxValues.h"
#include "foundation/NaConstants.h"
#include "foundation/NaQuasiRandom.h"
#include "implicit/NaPointWarpBase.h"

namespace {
constexpr double kDegToRad = 0.0174532925199433;
}

// Copies the inputs only, so matrices, box and effective centre stay stale until the caller runs
// updateBounds.
void NaMetaShapedFactor::copyShaped(const NaMetaShapedFactor& o) {
    copyBase(o);
    m_centre = o.m_centre;
    for (int a = 0; a < 3; ++a) m_angle[a] = o.m_angle[a];
}

bool NaMetaShapedFactor::transform(const Na3DTMatrix& m) {
    m.transformPoint(m_centre, m_centre);
    updateBounds();
    return true;
}

void NaMetaShapedFactor::buildPlacement() {
    const double ax = m_angle[0] * kDegToRad, ay = m_angle[1] * kDegToRad,
                 az = m_angle[2] * kDegToRad;
    Na3DTMatrix t, r;
    setTranslateMatrix(t, m_centre.x, m_centre.y, m_centre.z);
    setRotateXYZMatrix(r, ax, ay, az);
    m_place = t * r;
    Na3DTMatrix ti, ri;
    setTranslateMatrix(ti, -m_centre.x, -m_centre.y, -m_centre.z);
    setRotateZYXMatrix(ri, -ax, -ay, -az);
    // The inverse of T * R is R⁻¹ * T⁻¹, so the negated steps are multiplied in reverse order and
    // no general matrix inversion is needed.
    const Na3DTMatrix w = ri * ti;
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 4; ++c) m_toLocal[row * 4 + c] = w.get(row, c);
}

void NaMetaShapedFactor::localPoint(double x, double y, double z, float& lx, float& ly,
                                    float& lz) const {
    const double* w = m_toLocal;
    lx = static_cast<float>(w[0] * x + w[1] * y + w[2] * z + w[3]);
    ly = static_cast<float>(w[4] * x + w[5] * y + w[6] * z + w[7]);
    lz = static_cast<float>(w[8] * x + w[9] * y + w[10] * z + w[11]);
    // The warp is defined in the local frame, so it can be undone only after W has been applied.
    if (m_warp) m_warp->unwarpPoint(lx, ly, lz);
}

void NaMetaShapedFactor::updateBox(bool asFloats) {
    double hx, hy, hz;
    localHalfExtents(hx, hy, hz);
    if (!m_warp) {
        // Slots 0 to 2 hold the maxima and 3 to 5 the minima; starting inverted lets the first
        // corner replace both.
        for (int a = 0; a < 3; ++a) {
            m_box[a] = -NaEmptyBoxBound;
            m_box[a + 3] = NaEmptyBoxBound;
        }
        // Each bit of c picks the sign on one axis: c = 5 gives (hx, -hy, hz).
        for (int c = 0; c < 8; ++c) {
            Na3DPoint p(c & 1 ? hx : -hx, c & 2 ? hy : -hy, c & 4 ? hz : -hz);
            m_place.transformPoint(p, p);
            const double v[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                if (v[a] > m_box[a]) m_box[a] = v[a];
                if (v[a] < m_box[a + 3]) m_box[a + 3] = v[a];
            }
        }
        m_effectiveCentre = m_centre;
    } else {
        // A warp can bulge faces beyond the warped corners, so eight corners would not be enough
        // here.
        const double lo[3] = {-hx, -hy, -hz}, hi[3] = {hx, hy, hz};
        sampleWarpedBox(*m_warp, lo, hi, &m_place, m_box);
        float ox = 0, oy = 0, oz = 0;
        m_warp->warpPoint(ox, oy, oz);
        Na3DPoint o(ox, oy, oz);
        m_place.transformPoint(o, o);
        m_effectiveCentre = o;
    }
    if (asFloats)
        for (double& v : m_box) v = static_cast<float>(v);
}

void NaMetaShapedFactor::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                        double& minY, double& minZ, const Na3DTMatrix& m) const {
    if (m_warp) {
        Na3DFigure::getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ, m);
        return;
    }
    double hx, hy, hz;
    localHalfExtents(hx, hy, hz);
    // Taking the corners through both matrices at once avoids boxing a box. A cube of half extent
    // 1 turned 45 degrees about z has a cached half extent of 1.414; turning that box back would
    // give 2, this gives 1.
    const Na3DTMatrix ml = m * m_place;
    double box[6];
    naEmptyBox(box);
    for (int c = 0; c < 8; ++c) {
        Na3DPoint p(c & 1 ? hx : -hx, c & 2 ? hy : -hy, c & 4 ? hz : -hz);
        ml.transformPoint(p, p);
        const double v[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            box[a] = std::max(box[a], v[a]);
            box[a + 3] = std::min(box[a + 3], v[a]);
        }
    }
    naUnpackBox(box, maxX, maxY, maxZ, minX, minY, minZ);
}

void NaMetaShapedFactor::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                        double& minY, double& minZ) const {
    naUnpackBox(m_box, maxX, maxY, maxZ, minX, minY, minZ);
}

bool NaMetaShapedFactor::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                        double& minY, double& minZ) {
    // The cast selects the const overload; a plain call would pick this method again and recurse
    // without end.
    static_cast<const NaMetaShapedFactor*>(this)->getBoundingBox(maxX, maxY, maxZ, minX, minY,
                                                                 minZ);
    return true;
}

bool NaMetaShapedFactor::pointOnLocalCircle(double r, double& x, double& y, double& z) const {
    const double theta = 6.28318530717959 * NaQuasiRandom::stream1().next1();
    float lx = static_cast<float>(r * std::cos(theta));
    float ly = static_cast<float>(r * std::sin(theta));
    float lz = 0.0f;
    if (m_warp) m_warp->warpPoint(lx, ly, lz);
    Na3DPoint p(lx, ly, lz);
    m_place.transformPoint(p, p);
    x = p.x;
    y = p.y;
    z = p.z;
    return true;
}

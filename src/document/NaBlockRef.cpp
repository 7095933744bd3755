#include "document/NaBlockRef.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "foundation/NaBoxValues.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"

namespace {

constexpr double kSmallestScale = 1e-9;

Na3DPoint through(const Na3DTMatrix& m, double x, double y, double z) {
    Na3DPoint out;
    m.transformPoint(out, Na3DPoint(x, y, z));
    return out;
}

// The parts being walked on this thread. A set, since a walk down a deep nesting asks at
// every level.
std::unordered_set<const Na3DViewFigureBlock*>& partsInVisit() {
    thread_local std::unordered_set<const Na3DViewFigureBlock*> parts;
    return parts;
}

}  // namespace

NaPartVisitGuard::NaPartVisitGuard(const Na3DViewFigureBlock* part) : m_part(part) {
    m_entered = partsInVisit().insert(part).second;
}

NaPartVisitGuard::~NaPartVisitGuard() {
    if (m_entered) partsInVisit().erase(m_part);
}

NaBlockRef::NaBlockRef(Na3DViewFigureBlock* part) : m_part(part) {
    setIdentityMatrix(m_matrix);
    m_box[0] = m_box[1] = m_box[2] = -NaHugeValue;
    m_box[3] = m_box[4] = m_box[5] = NaHugeValue;
    updateBoundingBox();
}

void NaBlockRef::setBlock(Na3DViewFigureBlock* part) {
    m_part = part;
    updateBoundingBox();
}

void NaBlockRef::setTransformParams(double px, double py, double pz, double ax, double ay,
                                    double az, double sx, double sy, double sz) {
    m_position[0] = px, m_position[1] = py, m_position[2] = pz;
    m_angles[0] = ax, m_angles[1] = ay, m_angles[2] = az;
    m_scales[0] = sx, m_scales[1] = sy, m_scales[2] = sz;
    for (double& s : m_scales)
        if (s != 0 && std::fabs(s) < kSmallestScale) s = kSmallestScale;
    updateMatrix();
    updateBoundingBox();
}

void NaBlockRef::getTransformParams(double params[9]) const {
    for (int k = 0; k < 3; ++k) {
        params[k] = m_position[k];
        params[3 + k] = m_angles[k];
        params[6 + k] = m_scales[k];
    }
}

void NaBlockRef::updateMatrix() {
    Na3DTMatrix t, r, s;
    setTranslateMatrix(t, m_position[0], m_position[1], m_position[2]);
    setRotateXYZMatrix(r, m_angles[0], m_angles[1], m_angles[2]);
    setScaleMatrix(s, m_scales[0], m_scales[1], m_scales[2]);
    m_matrix = t * r * s;
}

Na3DTMatrix NaBlockRef::getInverseMatrix() const {
    Na3DTMatrix s, r, t;
    setScaleMatrix(s, 1 / m_scales[0], 1 / m_scales[1], 1 / m_scales[2]);
    setRotateZYXMatrix(r, -m_angles[0], -m_angles[1], -m_angles[2]);
    setTranslateMatrix(t, -m_position[0], -m_position[1], -m_position[2]);
    return s * r * t;
}

void NaBlockRef::boxUnder(const Na3DTMatrix& m, double* box) const {
    box[0] = box[1] = box[2] = -NaHugeValue;
    box[3] = box[4] = box[5] = NaHugeValue;
    const double* lo = m_part->m_boxMin;
    const double* hi = m_part->m_boxMax;
    if (hi[0] < lo[0] || hi[1] < lo[1] || hi[2] < lo[2]) return;  // an empty part
    // The corners of the part's box: exact while m keeps boxes axis-aligned.
    naEmptyBox(box);
    for (int corner = 0; corner < 8; ++corner) {
        const Na3DPoint p = through(m, (corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1],
                                    (corner & 4) ? hi[2] : lo[2]);
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            box[k] = std::max(box[k], c[k]);
            box[3 + k] = std::min(box[3 + k], c[k]);
        }
    }
    // The box of the sphere's image, an ellipsoid reaching r * |row k| along axis k: it holds the
    // figures too and does not grow with each turned level as the corners do.
    const double r = m_part->m_sphereRadius;
    if (!(r >= 0)) return;
    const double* s = m_part->m_sphereCentre;
    const Na3DPoint c = through(m, s[0], s[1], s[2]);
    const double centre[3] = {c.x, c.y, c.z};
    for (int k = 0; k < 3; ++k) {
        const double reach = r * std::sqrt(m.get(k, 0) * m.get(k, 0) + m.get(k, 1) * m.get(k, 1) +
                                           m.get(k, 2) * m.get(k, 2));
        const double upper = std::min(box[k], centre[k] + reach);
        const double lower = std::max(box[3 + k], centre[k] - reach);
        // Rounding may leave the two a hair apart around a flat extent: the corners then hold.
        if (lower <= upper) box[k] = upper, box[3 + k] = lower;
    }
}

void NaBlockRef::updateBoundingBox() {
    if (m_part) boxUnder(m_matrix, m_box);
}

bool NaBlockRef::getPlacedSphere(double centre[3], double& radius) const {
    if (!m_part || !(m_part->m_sphereRadius >= 0)) return false;
    const double* s = m_part->m_sphereCentre;
    const Na3DPoint c = through(m_matrix, s[0], s[1], s[2]);
    centre[0] = c.x, centre[1] = c.y, centre[2] = c.z;
    // The matrix is T * R * S: the rotation keeps lengths, the largest scale stretches most.
    radius = m_part->m_sphereRadius *
             std::max({std::fabs(m_scales[0]), std::fabs(m_scales[1]), std::fabs(m_scales[2])});
    return true;
}

bool NaBlockRef::transform(const Na3DTMatrix& n) {
    if (!m_part) return false;
    const Na3DTMatrix c = n * m_matrix;
    // Nothing is stored before the new placement is known to be sound: a collapsed transform
    // leaves the parameters, the matrix and the box as they were, in step with each other.
    const Na3DPoint position = through(c, 0, 0, 0);

    // The part's extent along each positive axis measures the images; a part with nothing on
    // the positive side of an axis keeps that axis' scale at 1.
    double e[3] = {m_part->m_boxMax[0], m_part->m_boxMax[1], m_part->m_boxMax[2]};
    bool marked[3] = {false, false, false};
    for (int k = 0; k < 3; ++k)
        if (e[k] < kSmallestScale) e[k] = 1, marked[k] = true;
    const Na3DPoint x = through(c, e[0], 0, 0) - position;
    const Na3DPoint y = through(c, 0, e[1], 0) - position;
    const Na3DPoint z = through(c, 0, 0, e[2]) - position;

    // A collapsed placement by the angles between the images, whatever the part's size (the
    // products of the lengths measure the cross products).
    Na3DPoint y2 = crossProduct(z, x);
    if (!(y2.length() > 1e-12 * z.length() * x.length())) return false;
    y2 = naScaledDirection(y2);
    y2.normalize();
    y2 = y2 * y.length();
    Na3DPoint z2 = crossProduct(x, y2);
    if (!(z2.length() > 1e-12 * x.length() * y2.length())) return false;
    z2 = naScaledDirection(z2);
    z2.normalize();
    z2 = z2 * z.length();

    m_position[0] = position.x, m_position[1] = position.y, m_position[2] = position.z;
    const double lengths[3] = {x.length(), y2.length(), z2.length()};
    for (int k = 0; k < 3; ++k)
        m_scales[k] = marked[k] ? 1 : std::max(lengths[k] / e[k], kSmallestScale);
    double ax = 0, ay = 0, az = 0;
    if (getRotateAnglesFromAxes(ax, ay, az, naScaledDirection(x), naScaledDirection(z2)))
        m_angles[0] = ax, m_angles[1] = ay, m_angles[2] = az;
    updateMatrix();
    updateBoundingBox();
    return true;
}

void NaBlockRef::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                double& minY, double& minZ, const Na3DTMatrix& m) const {
    if (!m_part) return;
    double box[6];
    boxUnder(m * m_matrix, box);
    maxX = box[0], maxY = box[1], maxZ = box[2], minX = box[3], minY = box[4], minZ = box[5];
}

void NaBlockRef::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                double& minY, double& minZ) const {
    maxX = m_box[0], maxY = m_box[1], maxZ = m_box[2];
    minX = m_box[3], minY = m_box[4], minZ = m_box[5];
}

NaBlockRef* naBlockRefOf(Na3DViewFigureBase* figure) {
    if (!figure || figure->getType() != kFigPartReference) return nullptr;
    return dynamic_cast<NaBlockRef*>(figure->m_geometry);
}

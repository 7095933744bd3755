/*
 * Holds a joint's kind, frame, values, limits, path and animation curves as a copy of a node's.
 * syncFromGroup copies from the node to here, applyToGroup copies the other way, and between the
 * two the setters for centre, axes, values and ranges change both sides at once when a node is
 * attached. The full-length axis vectors and their unit versions are kept in step, since path
 * points are placed with the unit ones. squareAxes restores the right angle between the axes after
 * a transform. The path and the curves belong to this object, while the node is only pointed to.
 */
#include "figures/joint/NaJointFigure.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/Na3DViewFigureGroup.h"
#include "figures/NaModelTolerance.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaDirection.h"
#include "foundation/NaTolerance.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"

NaJointFigure::NaJointFigure(Na3DViewFigureGroup* node) : m_group(node) {
    if (node) syncFromGroup(node);
}

NaJointFigure::NaJointFigure(const NaJointFigure& other) : Na3DFigure(other) {
    // copyFrom tests m_path and deletes the curves it replaces, so these pointers must already be
    // null when it runs on a new object. It does not copy m_group.
    copyFrom(other);
}

NaJointFigure::~NaJointFigure() {
    delete m_path;
    delete m_animationCurve1;
    delete m_animationCurve2;
}

// Rebuilds the sampled points from m_path and has to run after each change of the path. The old
// samples are cleared first, so a missing or unusable path leaves none behind.
void NaJointFigure::samplePath() {
    m_pathSamplesX.clear();
    m_pathSamplesY.clear();
    m_pathSamplesZ.clear();
    m_pathSampleCount = 0;
    if (!m_path) return;
    const int p = m_path->getDegree();
    const std::vector<double>& u = m_path->getKnots();
    // Counts the knot intervals between the p-th knot from each end. Degree 3 with 9 knots gives 9
    // - 6 - 1 = 2 spans.
    const int spans = static_cast<int>(u.size()) - 2 * p - 1;
    if (p < 1 || spans < 1) return;
    m_pathSamplesX.reserve(10 * spans + 1);
    m_pathSamplesY.reserve(10 * spans + 1);
    m_pathSamplesZ.reserve(10 * spans + 1);
    for (int i = 0; i < spans; ++i) {
        const double a = u[p + i], b = u[p + i + 1];
        // A span leaves out its end point because the next one starts there; only the last span
        // includes it. Two spans give 10 + 11 = 21 samples.
        const int last = i == spans - 1 ? 10 : 9;
        for (int j = 0; j <= last; ++j) {
            Na3DPoint q;
            // A point that cannot be evaluated is skipped, so the count may be below 10 * spans +
            // 1. The three arrays and the counter still advance together.
            if (!m_path->getPoint(q, a + j * (b - a) / 10)) continue;
            m_pathSamplesX.push_back(static_cast<float>(q.x));
            m_pathSamplesY.push_back(static_cast<float>(q.y));
            m_pathSamplesZ.push_back(static_cast<float>(q.z));
            ++m_pathSampleCount;
        }
    }
}

// Copies the values but leaves m_group alone, so assign can afterwards write them into this
// object's own node.
void NaJointFigure::copyFrom(const NaJointFigure& o) {
    m_kind = o.m_kind;
    m_xAxisVector = o.m_xAxisVector;
    m_zAxisVector = o.m_zAxisVector;
    m_xAxis = o.m_xAxis;
    m_zAxis = o.m_zAxis;
    m_centre = o.m_centre;
    m_value1 = o.m_value1;
    m_value2 = o.m_value2;
    m_boneJoint = o.m_boneJoint;
    m_ikLocked = o.m_ikLocked;
    m_originWeight = o.m_originWeight;
    m_tipWeight = o.m_tipWeight;
    m_useLimits = o.m_useLimits;
    m_min1 = o.m_min1, m_max1 = o.m_max1, m_min2 = o.m_min2, m_max2 = o.m_max2;
    m_metaballFusion = o.m_metaballFusion;
    m_rangeTop1 = o.m_rangeTop1, m_rangeBottom1 = o.m_rangeBottom1;
    m_rangeTop2 = o.m_rangeTop2, m_rangeBottom2 = o.m_rangeBottom2;
    m_pathParameter = o.m_pathParameter;
    m_followPath = o.m_followPath;
    if (o.m_path) {
        if (m_path)
            *m_path = *o.m_path;
        else
            m_path = new Na3DNurbsCurve(*o.m_path);
    } else {
        delete m_path;
        m_path = nullptr;
    }
    // The samples are rebuilt from the copied path instead of being copied.
    samplePath();
    auto copyCurve = [](Na2DNurbsCurve*& mine, const Na2DNurbsCurve* theirs) {
        // The old curve is deleted before the source is read, so copying an object onto itself
        // would read freed memory; assign returns early for that case.
        delete mine;
        mine = theirs ? new Na2DNurbsCurve(*theirs) : nullptr;
    };
    copyCurve(m_animationCurve1, o.m_animationCurve1);
    copyCurve(m_animationCurve2, o.m_animationCurve2);
}

// Also attaches the mirror to the node: from here on the setters write to it. A null node detaches
// the mirror and leaves its values as they are.
void NaJointFigure::syncFromGroup(Na3DViewFigureGroup* node) {
    m_group = node;
    if (!node) return;
    m_kind = node->getKind();
    m_xAxisVector = node->m_xAxisVector;
    m_zAxisVector = node->m_zAxisVector;
    m_xAxis = node->m_xAxis;
    m_zAxis = node->m_zAxis;
    m_centre = node->m_centre;
    m_value1 = node->m_value1;
    m_value2 = node->m_value2;
    m_boneJoint = node->isBone();
    m_originWeight = node->m_originWeight;
    m_tipWeight = node->m_tipWeight;
    m_useLimits = node->m_useLimits;
    m_min1 = node->m_min1, m_max1 = node->m_max1, m_min2 = node->m_min2, m_max2 = node->m_max2;
    m_ikLocked = node->m_ikLocked;
    m_followPath = node->m_followPath;
    // The path is read for kind 5 only; for other kinds the mirror's path and samples stay
    // untouched.
    if (m_kind == 5) {
        if (!node->getPath()) {
            delete m_path;
            m_path = nullptr;
        } else if (m_path) {
            *m_path = *node->getPath();
        } else {
            m_path = new Na3DNurbsCurve(*node->getPath());
        }
        samplePath();
    }
    const Na2DNurbsCurve *c1 = nullptr, *c2 = nullptr;
    // The node gives top before bottom here, while getAnimationRanges and setAnimationRanges take
    // bottom first. All are floats, so the compiler would not notice a swap.
    node->getAnimationData(c1, m_rangeTop1, m_rangeBottom1, c2, m_rangeTop2, m_rangeBottom2);
    // Curve pointers obtained from this object earlier are no longer valid after this. The new
    // ones are copies, so the node keeps its own.
    delete m_animationCurve1;
    delete m_animationCurve2;
    m_animationCurve1 = c1 ? new Na2DNurbsCurve(*c1) : nullptr;
    m_animationCurve2 = c2 ? new Na2DNurbsCurve(*c2) : nullptr;
    m_metaballFusion = node->metaballFusion();
    m_pathParameter = node->m_pathParameter;
}

void NaJointFigure::applyToGroup(Na3DViewFigureGroup* node) {
    if (!node) return;
    // While the node takes the values one setter at a time its figure must not mirror the
    // half-written node back into this one.
    Na3DViewFigureBase* shown = node->getJointFigure();
    // The figure is taken off here and put back after the last value is written.
    node->setJointFigure(nullptr);
    node->setKind(m_kind);
    node->setXAxis(m_xAxisVector);
    node->setZAxis(m_zAxisVector);
    node->setCentre(m_centre);
    node->setValues(m_value1, m_value2);
    node->setBoneJoint(m_boneJoint);
    node->setBoneWeights(m_originWeight, m_tipWeight);
    node->setUseLimits(m_useLimits);
    node->setRange1(m_min1, m_max1);
    node->setRange2(m_min2, m_max2);
    node->setIKLock(m_ikLocked);
    node->setFollowPath(m_followPath);
    if (m_kind == 5 && m_path) node->setPath(*m_path);
    // The node is handed new copies and this class does not delete them. The mirror keeps its own
    // curves, and null stands for no animation.
    node->setAnimationData(m_animationCurve1 ? new Na2DNurbsCurve(*m_animationCurve1) : nullptr,
                           m_rangeTop1, m_rangeBottom1,
                           m_animationCurve2 ? new Na2DNurbsCurve(*m_animationCurve2) : nullptr,
                           m_rangeTop2, m_rangeBottom2);
    node->setMetaballFusion(m_metaballFusion);
    // Written straight into the field, so it has to come before updateJointMatrices.
    node->m_pathParameter = m_pathParameter;
    node->updateJointMatrices();
    // A node of kind 0 is left without a figure. For the others the figure goes back before the
    // refresh, which needs the complete values.
    if (m_kind != 0) node->setJointFigure(shown);
    node->refreshJointFigure();
}

void NaJointFigure::assign(const NaJointFigure& other) {
    if (&other == this) return;
    copyFrom(other);
    if (m_group) applyToGroup(m_group);
}

// Returns false and changes neither the mirror nor the node when the vector is too short or not
// finite. The limit depends on m_centre, so a caller that moves both sets the centre first.
bool NaJointFigure::setXAxis(const Na3DPoint& v) {
    const double len = v.length();
    // An axis has a direction unless rounding at the joint's centre is all it holds: a rig drawn
    // in metres keeps axes as short as its bones.
    if (!(len > naRoundingAllowance(naLargestCoordinate(m_centre))) || !std::isfinite(len))
        return false;
    m_xAxisVector = v;
    // The unit axis has to change together with the vector: (0,0,4) gives (0,0,1).
    m_xAxis = v * (1.0 / len);
    if (m_group) m_group->setXAxis(v);
    return true;
}

// Same rules as setXAxis. Neither setter looks at the angle to the other axis, so callers square
// the pair beforehand.
bool NaJointFigure::setZAxis(const Na3DPoint& v) {
    const double len = v.length();
    // An axis has a direction unless rounding at the joint's centre is all it holds: a rig drawn
    // in metres keeps axes as short as its bones.
    if (!(len > naRoundingAllowance(naLargestCoordinate(m_centre))) || !std::isfinite(len))
        return false;
    m_zAxisVector = v;
    m_zAxis = v * (1.0 / len);
    if (m_group) m_group->setZAxis(v);
    return true;
}

// The axes are relative to the centre and stay as they are. Without a node only the mirror
// changes; the same holds for the value and range setters.
void NaJointFigure::setCentre(const Na3DPoint& c) {
    m_centre = c;
    if (m_group) m_group->setCentre(c);
}

void NaJointFigure::setValues(double value1, double value2) {
    m_value1 = value1;
    m_value2 = value2;
    if (m_group) m_group->setValues(value1, value2);
}

void NaJointFigure::setRange1(double min, double max) {
    m_min1 = min;
    m_max1 = max;
    if (m_group) m_group->setRange1(min, max);
}

void NaJointFigure::setRange2(double min, double max) {
    m_min2 = min;
    m_max2 = max;
    if (m_group) m_group->setRange2(min, max);
}

void NaJointFigure::transformBoundMembers(const Na3DTMatrix& m) {
    if (m_group) m_group->transformBoundMembers(m);
}

void NaJointFigure::setPath(const Na3DNurbsCurve& curve) {
    // Only a joint of kind 5 takes a path; for other kinds the call is ignored.
    if (m_kind != 5) return;
    if (m_path)
        *m_path = curve;
    else
        m_path = new Na3DNurbsCurve(curve);
    samplePath();
}

void NaJointFigure::setAnimationRanges(float bottom1, float top1, float bottom2, float top2) {
    m_rangeBottom1 = bottom1;
    m_rangeTop1 = top1;
    m_rangeBottom2 = bottom2;
    m_rangeTop2 = top2;
}

void NaJointFigure::getAnimationRanges(float& bottom1, float& top1, float& bottom2,
                                       float& top2) const {
    bottom1 = m_rangeBottom1;
    top1 = m_rangeTop1;
    bottom2 = m_rangeBottom2;
    top2 = m_rangeTop2;
}

void NaJointFigure::frame(Na3DPoint& x, Na3DPoint& y, Na3DPoint& z) const {
    x = m_xAxis;
    z = m_zAxis;
    // Z cross X makes the frame right-handed: X (1,0,0) and Z (0,0,1) give Y (0,1,0). Y has unit
    // length only while the other two are perpendicular.
    y = crossProduct(m_zAxis, m_xAxis);
}

// Takes v as a fraction of the path's parameter range and returns the point in the space of
// m_centre. On failure it returns false and leaves out untouched.
bool NaJointFigure::pathPointAt(Na3DPoint& out, double v, bool wrap) const {
    if (!m_path) return false;
    double u0 = 0, u1 = 0;
    if (!m_path->getParamRange(u0, u1)) return false;
    // The divisor is slightly above 1 so that v = 1 stays at the end of the path; with exactly 1
    // it would jump back to the start. A value of 1.25 wraps to just under 0.25.
    const double f = wrap ? std::fmod(v, 1.000000001) : v;
    Na3DPoint p;
    // With a range of 2 to 6, f = 0.25 evaluates the curve at 3.
    if (!m_path->getPoint(p, u0 + f * (u1 - u0))) return false;
    Na3DPoint x, y, z;
    frame(x, y, z);
    // The curve's coordinates are taken along the joint's axes. With unrotated axes and the centre
    // at (10,0,0), a curve point (1,2,0) lands at (11,2,0).
    out = m_centre + x * p.x + y * p.y + z * p.z;
    return true;
}

bool NaJointFigure::transform(const Na3DTMatrix& m) {
    Na3DPoint c, xt, zt;
    // All three points are transformed before setCentre runs, because the tips are measured from
    // the old m_centre.
    m.transformPoint(c, m_centre);
    m.transformPoint(xt, m_centre + m_xAxisVector);
    m.transformPoint(zt, m_centre + m_zAxisVector);
    setCentre(c);
    Na3DPoint x = xt - c, z = zt - c;
    // The axes are made perpendicular again where the matrix skewed them.
    squareAxes(x, z, true);
    setXAxis(x);
    setZAxis(z);
    return true;
}

// Returns true only when it changed an axis. The winner is left as it is; the other gets a new
// direction but keeps its length.
bool NaJointFigure::squareAxes(Na3DPoint& x, Na3DPoint& z, bool xWins) {
    const double xl = x.length(), zl = z.length();
    // The limit is relative to both lengths, so it tests the cosine of the angle and works at any
    // scale. With a zero-length axis both sides are 0 and the pair is left alone.
    if (!(std::fabs(dotProduct(x, z)) > 1e-6 * xl * zl)) return false;
    // n: across both, from z x x; a pair without an angle takes an axis the winner does not lie
    // along.
    Na3DPoint n = naDirection(crossProduct(z, x), zl * xl);
    if (n == Na3DPoint()) {
        n = Na3DPoint(1, 0, 0);
        if (xWins ? dotProduct(x, n) > 0.9999999 * xl : dotProduct(z, n) > 0.9999999 * zl)
            n = Na3DPoint(0, 1, 0);
    }
    // For x (1,0,1) and z (0,0,1), n is (0,1,0) and x cross n is (-1,0,1), so z becomes about
    // (-0.707,0,0.707). If z wins instead, n cross z gives x as about (1.414,0,0).
    if (xWins)
        z = naDirection(crossProduct(x, n), xl) * zl;
    else
        x = naDirection(crossProduct(n, z), zl) * xl;
    return true;
}

namespace {
// Expects mx to start at minus infinity and mn at plus infinity, so that the first point sets
// both.
void widen(double* mx, double* mn, const Na3DPoint& p) {
    mx[0] = std::max(mx[0], p.x), mx[1] = std::max(mx[1], p.y), mx[2] = std::max(mx[2], p.z);
    mn[0] = std::min(mn[0], p.x), mn[1] = std::min(mn[1], p.y), mn[2] = std::min(mn[2], p.z);
}
}  // namespace

void NaJointFigure::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                   double& minY, double& minZ, const Na3DTMatrix& m) const {
    if (m_kind == 5) {
        // Without a path the outputs keep what the caller put in them, so they need starting
        // values. The overload without a matrix does the same.
        if (m_path) m_path->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ, m);
        return;
    }
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double mx[3] = {-kInf, -kInf, -kInf};
    double mn[3] = {kInf, kInf, kInf};
    // Transforms the three frame points themselves, not the corners of a finished box, so the
    // result stays tight when m turns the joint.
    for (const Na3DPoint& p : {m_centre, m_centre + m_xAxisVector, m_centre + m_zAxisVector}) {
        Na3DPoint q;
        m.transformPoint(q, p);
        widen(mx, mn, q);
    }
    maxX = mx[0], maxY = mx[1], maxZ = mx[2], minX = mn[0], minY = mn[1], minZ = mn[2];
}

void NaJointFigure::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                   double& minY, double& minZ) const {
    if (m_kind == 5) {
        if (!m_path) return;
        // The path is kept relative to the centre.
        m_path->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
        maxX += m_centre.x, minX += m_centre.x;
        maxY += m_centre.y, minY += m_centre.y;
        maxZ += m_centre.z, minZ += m_centre.z;
        return;
    }
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double mx[3] = {-kInf, -kInf, -kInf};
    double mn[3] = {kInf, kInf, kInf};
    // The box spans the centre and both tips. A centre at the origin with X (2,0,0) and Z (0,0,1)
    // gives (0,0,0) to (2,0,1), which has no thickness in Y.
    for (const Na3DPoint& p : {m_centre, m_centre + m_xAxisVector, m_centre + m_zAxisVector})
        widen(mx, mn, p);
    maxX = mx[0], maxY = mx[1], maxZ = mx[2], minX = mn[0], minY = mn[1], minZ = mn[2];
}

/*
 * Implements what metaball factors have in common: the box centre, the rule for which factors
 * blend, the softened falloff and the copying of shared values. Blending depends only on the two
 * groups, their fusion modes and their ancestors, while the falloff depends only on weight,
 * softness and the potential function. sampleWarpedBox is a free function that estimates the box
 * of a warped shape from sampled points.
 */
#include "implicit/Na3DVImplicitFactorBase.h"

#include <algorithm>
#include <cmath>

#include "document/Na3DViewFigureGroup.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaBoxValues.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "implicit/NaPointWarpBase.h"

bool Na3DVImplicitFactorBase::getCentre(double& x, double& y, double& z) const {
    double box[6];
    auto* self = const_cast<Na3DVImplicitFactorBase*>(this);
    if (!self->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5])) return false;
    x = (box[0] + box[3]) / 2;
    y = (box[1] + box[4]) / 2;
    z = (box[2] + box[5]) / 2;
    return true;
}

namespace {
bool isAncestor(const Na3DViewFigureGroup* ancestor, const Na3DViewFigureGroup* of) {
    for (const Na3DViewFigureGroup* g = of ? of->m_parent : nullptr; g; g = g->m_parent)
        if (g == ancestor) return true;
    return false;
}

// The first group with mode 1 from g up to the root (g included), or null.
const Na3DViewFigureGroup* scopeOf(const Na3DViewFigureGroup* g) {
    for (; g; g = g->m_parent)
        if (g->metaballFusion() == 1) return g;
    return nullptr;
}
}  // namespace

// The answer is the same whichever factor asks. Without mode 2 on either side, both groups must
// have the same nearest mode 1 group, or both none. With mode 2 on either side, one group must be
// an ancestor of the other and the lower one must not have mode 1; the modes of groups between
// them are not looked at.
bool Na3DVImplicitFactorBase::canBlendWith(const NaImplicitFactor* other) const {
    const Na3DViewFigureGroup* a = getGroup();
    const Na3DViewFigureGroup* b = other ? other->getGroup() : nullptr;
    if (a == b) return true;
    if (!a || !b) {
        // A factor without a group counts as outside every mode 1 group, so the other one must
        // have no such group at or above it.
        const Na3DViewFigureGroup* g = a ? a : b;
        if (g->metaballFusion() == 2) return false;
        return scopeOf(g) == nullptr;
    }
    const int ma = a->metaballFusion(), mb = b->metaballFusion();
    if (ma != 2 && mb != 2) return scopeOf(a) == scopeOf(b);
    if (ma != 1 && isAncestor(b, a)) return true;
    if (mb == 1) return false;
    return isAncestor(a, b);
}

void Na3DVImplicitFactorBase::setColourBytes(unsigned char red, unsigned char green,
                                             unsigned char blue) {
    m_colour = Na3DViewImplicitColorParam(red, green, blue);
}

void Na3DVImplicitFactorBase::setCommonValues(double weight, double softness, unsigned char red,
                                              unsigned char green, unsigned char blue,
                                              Na3DViewFigureBase* owner) {
    m_weight = weight;
    m_softness = std::clamp(softness, 0.0, 1.0);
    setColourBytes(red, green, blue);
    m_owner = owner;
}

// The lowest byte is red: 0x00FF8040 gives red 64, green 128 and blue 255. The top byte is
// ignored.
void Na3DVImplicitFactorBase::setColourPacked(unsigned packed) {
    setColourBytes(static_cast<unsigned char>(packed & 0xFF),
                   static_cast<unsigned char>((packed >> 8) & 0xFF),
                   static_cast<unsigned char>((packed >> 16) & 0xFF));
}

double Na3DVImplicitFactorBase::profile(double u) const {
    const double h = kHalfValueRadius;
    const double s = m_softness;
    if (std::fabs(1.0 - s) < NaEpsilon) return m_weight * m_potential->valueAt(u);
    if (s < NaEpsilon) return u < h ? m_weight : u == h ? m_weight / 2 : 0.0;
    // With s = 0.5 the argument is 2u - h, which is h again at u = h, so the half value stays in
    // place. It is negative for u below h(1 - s), for example -h at u = 0.
    return m_weight * m_potential->valueAt((u - h * (1.0 - s)) / s);
}

double Na3DVImplicitFactorBase::profileSquared(double u2) const {
    if (std::fabs(1.0 - m_softness) < NaEpsilon) return m_weight * m_potential->valueAtSquared(u2);
    return profile(std::sqrt(u2));
}

double Na3DVImplicitFactorBase::smallestLength(double size) {
    return naLengthTolerance(NaEpsilon, std::fabs(size));
}

// The potential is set to the shared function rather than taken from o. The warp chain is
// borrowed, so both factors then point to the same one, and updateBounds is not called here.
void Na3DVImplicitFactorBase::copyBase(const Na3DVImplicitFactorBase& o) {
    m_owner = o.m_owner;
    m_colour = o.m_colour;
    m_potential = &NaGWyvillPotFunc::shared();
    m_weight = o.m_weight;
    m_softness = o.m_softness;
    m_warp = o.m_warp;
}

void sampleWarpedBox(const NaPointWarpBase& warp, const double lo[3], const double hi[3],
                     const Na3DTMatrix* place, double box[6]) {
    naEmptyBox(box);
    const double step[3] = {(hi[0] - lo[0]) * 0.1, (hi[1] - lo[1]) * 0.1, (hi[2] - lo[2]) * 0.1};
    auto take = [&](double x, double y, double z) {
        float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
        warp.warpPoint(fx, fy, fz);
        Na3DPoint p(fx, fy, fz);
        // The warp works in the factor's own coordinates, so the placement has to come after it.
        // The box covers only the sampled points; a bulge between two of them can reach beyond it.
        if (place) place->transformPoint(p, p);
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            box[a] = std::max(box[a], c[a]);
            box[a + 3] = std::min(box[a + 3], c[a]);
        }
    };
    // Faces z = lo and z = hi: 11 rows of y, each with 11 values of x.
    for (const double z : {lo[2], hi[2]}) {
        double y = lo[1];
        for (int r = 0; r < 11; ++r, y += step[1]) {
            double x = lo[0];
            for (int c = 0; c < 11; ++c, x += step[0]) take(x, y, z);
        }
    }
    // Faces x = lo and x = hi: 9 values of z, each with 11 values of y.
    for (const double x : {lo[0], hi[0]}) {
        double z = lo[2];
        for (int r = 0; r < 9; ++r, z += step[2]) {
            double y = lo[1];
            for (int c = 0; c < 11; ++c, y += step[1]) take(x, y, z);
        }
    }
    // Faces y = lo and y = hi: 9 values of x, each with 11 values of z.
    for (const double y : {lo[1], hi[1]}) {
        double x = lo[0];
        for (int r = 0; r < 9; ++r, x += step[0]) {
            double z = lo[2];
            for (int c = 0; c < 11; ++c, z += step[2]) take(x, y, z);
        }
    }
}

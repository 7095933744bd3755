#pragma once

#include "foundation/NaBoxValues.h"
#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/NaImplicitFactor.h"
#include "implicit/NaPotentialFunc.h"

class Na3DTMatrix;
class NaPointWarpBase;

// The part every metaball factor shares: owner, colour, profile and blending group (the figure
// writes the group just before each registration; copies start without one), the weight and the
// softness that the figures and their property records write directly, and the borrowed warp
// chain. The concrete classes add their shape and their cached box.
class Na3DVImplicitFactorBase : public NaImplicitFactor<Na3DViewImplicitColorParam> {
public:
    static constexpr double kHalfValueRadius = NaGWyvillPotFunc::kHalfValueRadius;

    Na3DVImplicitFactorBase() = default;
    ~Na3DVImplicitFactorBase() override = default;

    // The middle of the box; false when the factor has no box.
    bool getCentre(double& x, double& y, double& z) const override;
    bool canBlendWith(const NaImplicitFactor* other) const override;
    Na3DViewFigureGroup* getGroup() const override { return m_group; }

    // Stores the borrowed warp chain (null removes it) and recomputes the cached data.
    virtual void setWarp(NaPointWarpBase* warp) {
        m_warp = warp;
        updateBounds();
    }
    NaPointWarpBase* getWarp() const { return m_warp; }
    // Recomputes everything derived from the shape, placement and warp.
    virtual void updateBounds() = 0;

    // Sets the colour from three bytes.
    void setColourBytes(unsigned char red, unsigned char green, unsigned char blue);
    // Sets the colour from a material colour packed 0x00BBGGRR.
    void setColourPacked(unsigned packed);

    // The softened profile at the normalised distance u: the plain profile when the softness is
    // 1, otherwise the profile stretched so that it still reaches one half at u = h. A softness
    // below NaEpsilon (only a file can give one) is the hard limit: weight inside u < h, half on
    // it, nothing beyond, instead of a division by zero.
    double profile(double u) const;
    // The same from the squared distance; the plain profile then takes no square root.
    double profileSquared(double u2) const;

    // The smallest length a factor whose largest length is `size` keeps where a length is
    // divided by (a radius, a rounding, a side) or is taken for none (a line of no length, equal
    // radii): NaEpsilon for a factor of 1 to 1024 units, and the same share of a factor
    // of another size (by the power of two that brings it into that range), so that a factor
    // drawn in metres has the shape it has drawn in millimetres. NaEpsilon for a size of 0.
    static double smallestLength(double size);

    const NaPotentialFunc* m_potential = &NaGWyvillPotFunc::shared();
    Na3DViewFigureGroup* m_group = nullptr;
    double m_weight = 1.0;
    double m_softness = 1.0;
    NaPointWarpBase* m_warp = nullptr;

protected:
    Na3DVImplicitFactorBase(const Na3DVImplicitFactorBase&) = default;
    // Copies what a factor copy takes: owner, colour, weight, softness and the warp pointer; the
    // group stays as it is (a copy starts without one).
    void copyBase(const Na3DVImplicitFactorBase& o);
    // What every kind's constructor takes alike: the weight, the softness (clamped to [0, 1]),
    // the colour and the owner.
    void setCommonValues(double weight, double softness, unsigned char red, unsigned char green,
                         unsigned char blue, Na3DViewFigureBase* owner);
};

// Samples 638 points of the faces of the box [lo, hi] (each coordinate starting at lo and
// advancing by repeated addition of (hi - lo) / 10): the two z faces with 11 x 11 points, the two
// x faces with 9 values of z times 11 of y, the two y faces with 9 values of x times 11 of z. Each
// point is rounded to floats, moved by the warp's forward map and, when `place` is given, placed
// by it; `box` (max x, y, z, min x, y, z) receives the extent of the results.
void sampleWarpedBox(const NaPointWarpBase& warp, const double lo[3], const double hi[3],
                     const Na3DTMatrix* place, double box[6]);

#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"

class NaRayTrace;

// A light as the ray tracer sees it. Shading asks for the colour and intensity at a hit, the
// vector toward the light and the sample points of extended (line and area) lights; the photon
// pass asks for the power, lets the light prepare its emission domain and then asks it for
// photons and for the weight of a photon at its first hit.
//
// The shading queries and getPower/getPhotonWeight only read the light and are called by every
// worker at once; preparePhotonEmission runs before any worker starts; emitPhoton is called by
// every photon thread at once.
class NaRTLight {
public:
    NaRTLight() = default;
    NaRTLight(const NaRTLight&) = delete;
    NaRTLight& operator=(const NaRTLight&) = delete;
    virtual ~NaRTLight() = default;

    // The light's colour (three floats) and its intensity at the hit point (seen from the
    // sample point of an extended light, of which there are sampleCount); false when the point
    // is not lit.
    virtual bool getIllumination(float* color, double& intensity, const Na3DPoint& hitPoint,
                                 const Na3DPoint& samplePoint, int sampleCount) const = 0;
    // The vector from the hit point toward the light (not normalised) and whether the light has
    // a position (false for a parallel light).
    virtual bool getLightVector(bool& positional, Na3DPoint& toLight,
                                const Na3DPoint& hitPoint) const = 0;
    virtual bool isExtended() const { return false; }
    // Appends the sample points of an extended light, read as `rows` rows of equal length.
    virtual bool getSamplePoints(std::vector<Na3DPoint>& points, int& rows,
                                 const Na3DPoint& hitPoint) const {
        (void)points;
        (void)rows;
        (void)hitPoint;
        return false;
    }
    virtual bool castsShadows() const { return true; }
    virtual void preparePhotonEmission(const NaRayTrace& rayTrace) { (void)rayTrace; }
    // What share of the photons the light gets.
    virtual double getPower() const { return 0; }
    virtual void emitPhoton(Na3DPoint& origin, Na3DPoint& direction, float* power) const {
        (void)origin;
        (void)direction;
        (void)power;
    }
    // Replaces the photon's fall-off with the square of the distance by the light's own model.
    virtual double getPhotonWeight(const Na3DPoint& hitPoint,
                                   const Na3DPoint& emissionPoint) const {
        (void)hitPoint;
        (void)emissionPoint;
        return 0;
    }
};

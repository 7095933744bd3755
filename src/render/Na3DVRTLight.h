#pragma once

#include <cstdint>

#include "foundation/Na3DTMatrix.h"
#include "render/NaRTLight.h"

class Na3DViewLight;
class NaLightFigure;

// The ray-tracing light of one light figure, reading the figure's values at every call. Kinds:
// 0 parallel, 1 spot, 2 point, 3 beam, 4 line, 5 area.
//
// Values the document does not limit are made safe here: a strength beyond +-1e15 (or not a
// number) is taken as +-1e15 (0), so that colours and photon powers stay finite; a line light
// has at least 2 and an area light at least 1 sample per side, and at most 100 (the precision is
// truncated first).
//
// Photon emission draws from a pseudo-random generator of 0..32767 kept per thread. Every thread
// starts from a seed of its own (threads are numbered as they first draw), so that photon
// threads never repeat one another; seedPhotonGenerator sets the calling thread's seed.
class Na3DVRTLight : public NaRTLight {
public:
    explicit Na3DVRTLight(Na3DViewLight* figure);

    bool getIllumination(float* color, double& intensity, const Na3DPoint& hitPoint,
                         const Na3DPoint& samplePoint, int sampleCount) const override;
    bool getLightVector(bool& positional, Na3DPoint& toLight,
                        const Na3DPoint& hitPoint) const override;
    bool isExtended() const override;
    bool getSamplePoints(std::vector<Na3DPoint>& points, int& rows,
                         const Na3DPoint& hitPoint) const override;
    bool castsShadows() const override;
    void preparePhotonEmission(const NaRayTrace& rayTrace) override;
    double getPower() const override;
    void emitPhoton(Na3DPoint& origin, Na3DPoint& direction, float* power) const override;
    double getPhotonWeight(const Na3DPoint& hitPoint,
                           const Na3DPoint& emissionPoint) const override;

    // Seeds the calling thread's photon generator.
    static void seedPhotonGenerator(uint32_t seed);
    // The next value 0..32767 of the calling thread's generator.
    static int nextPhotonRandom();

    // The sample count per side of an extended light after the limits above (0 for other
    // kinds).
    int samplesPerSide() const;

    Na3DViewLight* lightFigure;  // not owned; must outlive the light
    Na3DTMatrix lightFrame;      // world to light frame (square spot and beam lights)
    Na3DPoint unitDirection;
    Na3DPoint emissionOrigin;
    Na3DPoint emissionSpanU;
    Na3DPoint emissionSpanV;
    double emissionMeasure = 0;

private:
    const NaLightFigure& light() const;
    double strength() const;
    double attenuation(double d) const;
    double edgeFalloff(double t, bool beam) const;
    void color(float* out) const;
    Na3DPoint axisY() const;
    Na3DPoint axisZ() const;
    Na3DPoint randomDirection() const;

    Na3DTMatrix m_rotation;  // +X to the light direction
};

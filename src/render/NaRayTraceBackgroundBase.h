#pragma once

#include "foundation/Na3DPoint.h"

// The colour of a ray that hits nothing. r, g, b come in holding the plain background colour and
// go out as the background seen along the ray; secondary is 0 for camera rays and non-zero for
// reflected and transmitted rays. Called by every render worker at once.
class NaRayTraceBackgroundBase {
public:
    NaRayTraceBackgroundBase() = default;
    NaRayTraceBackgroundBase(const NaRayTraceBackgroundBase&) = delete;
    NaRayTraceBackgroundBase& operator=(const NaRayTraceBackgroundBase&) = delete;
    virtual ~NaRayTraceBackgroundBase() = default;

    virtual void getColor(double& r, double& g, double& b, const Na3DPoint& origin,
                          const Na3DPoint& direction, int secondary) const = 0;
};

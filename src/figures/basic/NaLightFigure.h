#pragma once

#include <cstdint>

#include "foundation/Na3DFigure.h"
#include "foundation/Na3DPoint.h"

// The geometry of a light: its kind and the values the renderer reads for each kind.
//
// Kinds: 0 parallel (shines along the direction), 1 spot (a cone from the position along the
// direction, half-angle = the spread angle), 2 point (the position only; transforms leave its
// direction alone), 3 beam (from the position along the direction, round or square; radius or
// half side = the size), 4 line (from the position to position + direction), 5 area (a square of
// side = the size centred at the position, facing along the direction).
class NaLightFigure : public Na3DFigure {
public:
    enum Kind { kParallel = 0, kSpot = 1, kPoint = 2, kBeam = 3, kLine = 4, kArea = 5 };

    // The state a new light starts from before its creator (the add dialog, the file reader)
    // writes its values: intensity 0, kind 0, position (0, 0, 0), direction (1, 0, 0), spot angle
    // 0, no attenuation, size 0, casting shadows, and every other member set too (constant
    // attenuation 1, linear and quadratic 0, flags off, start 0, precision 3), so that a creator
    // that leaves one out still gets a defined light.
    NaLightFigure();
    NaLightFigure(const Na3DPoint& position, uint32_t colour, double strength, int kind);
    NaLightFigure(const NaLightFigure& other) : Na3DFigure() { *this = other; }
    NaLightFigure& operator=(const NaLightFigure& other);
    ~NaLightFigure() override = default;

    bool setStrength(double strength) {
        m_strength = strength;
        return true;
    }
    // Refuses a negative angle (radians).
    bool setSpotAngle(double angle);

    // The position and the tip of the direction move as points (a point light's direction
    // stays). Returns true.
    bool transform(const Na3DTMatrix& m) override;
    // A point light: its position; other kinds: the segment position .. position + direction.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;

    uint32_t m_colour;
    double m_strength;
    int32_t m_kind;
    Na3DPoint m_position;
    Na3DPoint m_direction{1, 0, 0};
    double m_spotAngle = 30 * 0.0174532925199433;
    bool m_attenuate = false;
    double m_constantAttenuation = 1.0;
    double m_linearAttenuation = 0.0;
    double m_quadraticAttenuation = 0.0;
    bool m_offCentreAttenuation = false;
    bool m_square = false;
    double m_offCentreStart = 0.0;
    double m_size = 0.0;
    double m_precision = 0.0;
    bool m_castsShadows = true;
};

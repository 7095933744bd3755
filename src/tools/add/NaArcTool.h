#pragma once

#include <string>
#include <vector>

#include "foundation/Na3DArc.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"

class CTalvixDoc;

// What the arc-and-circle tool knows of the arc it builds: the dialog's fields (centre in the
// current user coordinate system, radius, start and end angles in degrees, divisions of a
// polyline, input mode, output kind) and the plane (unit normal, unit direction of angle 0,
// world coordinates) that picks define.
//
// Modes: 0 three points on the arc ("三点で指定"), 1 the centre and two points ("中心と二点").
// Outputs: 0 an arc figure ("円弧図形"), 1 a polyline ("ポリライン").
struct NaArcToolState {
    float centre[3] = {0, 0, 0};
    float radius = 0;
    float startAngle = 0, endAngle = 0;
    int divisions = 10;
    int mode = 0;
    int output = 0;
    Na3DPoint normal{0, 0, 1};
    Na3DPoint startDir{1, 0, 0};
    Na3DPoint input[3];
    int pointCount = 0;
    bool accepted = false;

    // Takes one picked world point (see the modes); false when it is refused (coincident or
    // collinear points, bisectors that do not cross), which starts the definition over.
    bool addPoint(const Na3DPoint& world, const CTalvixDoc& document);
    // "円": a full circle. "補角": the other part of the circle.
    void fullCircle();
    void complement();
    // The sweep clamped to one turn either way (the end angle follows).
    double clampedSweep();
    // The arc of the fields in world coordinates.
    Na3DArc arc(const CTalvixDoc& document);
    // The polyline's segments: `divisions` of them (at least 3 for a full circle, else 2).
    std::vector<Na3DSegment> polylineSegments(const CTalvixDoc& document);
    // Empty when the fields make an arc; else why they do not.
    std::wstring check() const;
};

#pragma once

#include <cstdint>

#include "foundation/Na3DPoint.h"
#include "view/NaUnpickedDrawObject.h"

// A temporary marker that tools show in every view: a point, a segment or a triangle in one
// colour (0x00BBGGRR), drawn unlit over the scene. Never picked.
class NaMarkerDrawObject : public NaUnpickedDrawObject {
public:
    NaMarkerDrawObject(int corners, const Na3DPoint* points, uint32_t color);

    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

    int corners;
    Na3DPoint points[3];
    uint32_t color;
};

#pragma once

#include <cstdint>

#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/Na3DPoint.h"

// A temporary marker that tools show in every view: a point, a segment or a triangle in one
// colour (0x00BBGGRR), drawn unlit over the scene. Never picked.
class NaMarkerDrawObject : public NaOpenGLFrame_DrawObject {
public:
    NaMarkerDrawObject(int corners, const Na3DPoint* points, uint32_t color);

    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void drawElementForPick(int, bool, NaOpenGLFrame*) override {}
    void drawElementBothPasses(int, bool, NaOpenGLFrame*) override {}
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

    int corners;
    Na3DPoint points[3];
    uint32_t color;
};

#pragma once

#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/Na3DSegment.h"

class Na3DViewMaterial;

// An arrow along a segment that tools show for a direction: a line with a four-barbed head at
// its end (and optionally at its start) and optionally a cross at its middle, in the material's
// diffuse colour, drawn in front of everything in the first pass only. The head's size follows
// the view's half size, so it keeps its size on the screen at any zoom and whatever the length
// of the segment. Owners move the arrow by assigning `m_segment`; the material is not owned.
class NaArrowDrawObject : public NaOpenGLFrame_DrawObject {
public:
    NaArrowDrawObject(const Na3DSegment& segment, int mode, Na3DViewMaterial* material);

    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    // Element 0 with wireframe and selected, in the first pass.
    void drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) override;
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

    bool m_doubleHeaded = false;  // a second head at the start point
    bool m_midCross = false;      // a small cross at the middle of the shaft
    Na3DSegment m_segment;
    Na3DViewMaterial* m_material;
};

#pragma once

#include "view/Na3DVVertexDrawObject.h"

// The handles at the two ends of an arc figure: index 0 the start point, 1 the end point.
class NaArcVDrawObject : public Na3DVVertexDrawObject {
public:
    NaArcVDrawObject(int mode, Na3DViewFigureBase* figure, int index)
        : Na3DVVertexDrawObject(mode, figure, index, nullptr) {}
    // The arc's start or end point; the origin for another index or a figure without an arc.
    Na3DPoint getPosition() override;
};

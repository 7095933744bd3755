#pragma once

#include "foundation/Na3DPoint.h"

class Na3DCursorDObject;

// The 3D cursor as a tool found it (world centre, angles and sizes), so that Cancel can put it
// back.
struct NaCursorSnapshot {
    Na3DPoint center;
    double angles[3] = {0, 0, 0};
    double sizes[3] = {0, 0, 0};

    void take(const Na3DCursorDObject& cursor);
    void restore(Na3DCursorDObject& cursor) const;
};

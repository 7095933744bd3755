#pragma once

#include <limits>

#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"

// Reads a box kept as six values (max x, y, z, min x, y, z), in single or double precision,
// into the six outputs of the getBoundingBox calls.
template <class T>
void naUnpackBox(const T box[6], double& maxX, double& maxY, double& maxZ, double& minX,
                 double& minY, double& minZ) {
    maxX = box[0];
    maxY = box[1];
    maxZ = box[2];
    minX = box[3];
    minY = box[4];
    minZ = box[5];
}

// A running box starts empty at +-infinity (maxima at -infinity, minima at +infinity), so that
// every finite point widens it, however far out it lies: a box that starts at +-NaHugeValue
// keeps NaHugeValue as a corner of a model beyond it.
inline constexpr double NaEmptyBoxBound = std::numeric_limits<double>::infinity();

template <class T>
void naEmptyBox(T box[6]) {
    box[0] = box[1] = box[2] = -NaEmptyBoxBound;
    box[3] = box[4] = box[5] = NaEmptyBoxBound;
}

// A running box into the six outputs of the getBoundingBox calls: as it is, or, while nothing
// widened it, as the empty box of the box convention (maxima -NaHugeValue, minima +NaHugeValue;
// Na3DFigure.h), which callers take for empty.
inline void naReportBox(double maxX, double maxY, double maxZ, double minX, double minY,
                        double minZ, double& outMaxX, double& outMaxY, double& outMaxZ,
                        double& outMinX, double& outMinY, double& outMinZ) {
    if (!(maxX >= minX && maxY >= minY && maxZ >= minZ)) {
        outMaxX = outMaxY = outMaxZ = -NaHugeValue;
        outMinX = outMinY = outMinZ = NaHugeValue;
        return;
    }
    outMaxX = maxX;
    outMaxY = maxY;
    outMaxZ = maxZ;
    outMinX = minX;
    outMinY = minY;
    outMinZ = minZ;
}
template <class T>
void naReportBox(const T box[6], double& maxX, double& maxY, double& maxZ, double& minX,
                 double& minY, double& minZ) {
    naReportBox(box[0], box[1], box[2], box[3], box[4], box[5], maxX, maxY, maxZ, minX, minY,
                minZ);
}
inline void naReportBox(const NaPointBounds& box, double& maxX, double& maxY, double& maxZ,
                        double& minX, double& minY, double& minZ) {
    naReportBox(box.hi(0), box.hi(1), box.hi(2), box.lo(0), box.lo(1), box.lo(2), maxX, maxY, maxZ,
                minX, minY, minZ);
}

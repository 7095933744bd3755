#pragma once

#include <cstdint>

// Display settings of the application that view-level draw objects read while drawing. The
// settings loader writes them (packed colours 0x00BBGGRR); the defaults hold until then.
struct NaViewDisplaySettings {
    uint32_t drawingPlaneColor = 0x00808080;
    uint32_t axisColors[3] = {0x000000FF, 0x0000FF00, 0x00FF0000};
    uint32_t controlPointAnimationColor = 0x00FF00FF;
    bool controlPointThisSide = false;  // markers show through everything
    bool controlPointCube = false;      // markers are small cubes instead of points
};

// The one instance; read on whichever thread draws, written on the user-interface thread while
// the scenes are locked.
NaViewDisplaySettings& naViewDisplaySettings();

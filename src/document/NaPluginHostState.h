#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"

class NaBqdManager;

// One light as a functional plug-in sees it from a point of the scene.
struct NaPluginLight {
    float color[3];       // arriving at the point, after shadowing when the render casts shadows
    Na3DPoint toLight;    // from the point to the light (or its sample point); for a parallel
                          // light the reversed light direction
    Na3DPoint direction;  // toLight normalised
    bool positional;      // false for a parallel light
};

// The lights of the running render: the render driver installs it when a render starts and
// takes it away when the render ends. Called from every render worker at once.
class NaPluginLightSource {
public:
    virtual ~NaPluginLightSource() = default;
    // Appends the contributions at `point`, leaving out those at most 0.00005 in every channel.
    virtual void sampleLights(const Na3DPoint& point, std::vector<NaPluginLight>& out) const = 0;
};

// The background page of the render settings while it is open, for the plug-ins' live preview.
class NaBackgroundPreviewTarget {
public:
    virtual ~NaBackgroundPreviewTarget() = default;
    virtual int backgroundCount() const = 0;
    virtual NaBqdManager* background(int index) = 0;
    // Renders the page's background preview again and shows it at once.
    virtual void renderBackgroundPreview() = 0;
};

// What the functional plug-ins ask the host about the running render or preview: the size of one
// pixel's footprint, the angle per pixel and the lights. The render driver sets them before a
// render, the material preview before each image; the plug-in exports read them.
//
// The setters run while no render worker reads (before a render starts, or on the user-interface
// thread for a preview); the readers only read and may run on any number of threads at once.
class NaPluginHostState {
public:
    // Pixel footprint: in a parallel projection every point gets `pixelSize`; in a perspective
    // one it grows with the depth along the view from `eye` towards `target`.
    static void setSpotSizeParams(double pixelSize, bool parallel, const Na3DPoint& eye,
                                  const Na3DPoint& target);
    // The footprint of one pixel at `point`, never below 1e-6.
    static double spotSizeAt(const Na3DPoint& point);

    static void setSpotAngle(double radians);
    static double spotAngle();

    // Null while no render runs.
    static void setLightSource(const NaPluginLightSource* source);
    static const NaPluginLightSource* lightSource();

    // Null while the background page is closed.
    static void setBackgroundPreviewTarget(NaBackgroundPreviewTarget* target);
    static NaBackgroundPreviewTarget* backgroundPreviewTarget();
};

/*
 * Holds file-wide what render and preview code sets and plug-in code reads: the pixel footprint,
 * an angle and two pointers to objects that are never deleted here. The footprint setter works out
 * a unit view direction and the target distance beforehand, so that spotSizeAt needs little more
 * than a dot product per point. Footprint and angle are plain values and must not be set while
 * another thread reads them; the pointers are atomic.
 */
#include "document/NaPluginHostState.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

struct SpotParams {
    double pixelSize = 1.0;
    bool parallel = true;
    Na3DPoint eye;
    Na3DPoint viewDirection{0, 0, -1};
    double targetDistance = 0.0;
};

SpotParams g_spot;
double g_spotAngle = 0.0;
std::atomic<const NaPluginLightSource*> g_lights{nullptr};
std::atomic<NaBackgroundPreviewTarget*> g_backgroundTarget{nullptr};

}  // namespace

void NaPluginHostState::setSpotSizeParams(double pixelSize, bool parallel, const Na3DPoint& eye,
                                          const Na3DPoint& target) {
    g_spot.pixelSize = pixelSize;
    g_spot.parallel = parallel;
    g_spot.eye = eye;
    const Na3DPoint d(target.x - eye.x, target.y - eye.y, target.z - eye.z);
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    g_spot.targetDistance = length;
    // With eye and target at one place there is nothing to normalise, so the view falls back to
    // -z.
    g_spot.viewDirection =
        length > 0 ? Na3DPoint(d.x / length, d.y / length, d.z / length) : Na3DPoint(0, 0, -1);
}

double NaPluginHostState::spotSizeAt(const Na3DPoint& point) {
    if (g_spot.parallel) return g_spot.pixelSize;
    const Na3DPoint v(point.x - g_spot.eye.x, point.y - g_spot.eye.y, point.z - g_spot.eye.z);
    if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) < 1e-6) return 1e-6;
    const Na3DPoint& d = g_spot.viewDirection;
    // Measured along the view, not straight to the point: with the target 10 away and a pixelSize
    // of 0.5, a point at depth 20 gets 1.0.
    const double depth = v.x * d.x + v.y * d.y + v.z * d.z;
    // A target at the eye leaves no distance to divide by: the depth stands alone then.
    const double ratio = g_spot.targetDistance > 0 ? depth / g_spot.targetDistance : depth;
    return g_spot.pixelSize * std::max(1e-6, ratio);
}

void NaPluginHostState::setSpotAngle(double radians) {
    g_spotAngle = radians;
}

double NaPluginHostState::spotAngle() {
    return g_spotAngle;
}

void NaPluginHostState::setLightSource(const NaPluginLightSource* source) {
    // Pairs with the acquire in lightSource: a thread that sees the pointer also sees what was
    // written to the object before.
    g_lights.store(source, std::memory_order_release);
}

const NaPluginLightSource* NaPluginHostState::lightSource() {
    return g_lights.load(std::memory_order_acquire);
}

void NaPluginHostState::setBackgroundPreviewTarget(NaBackgroundPreviewTarget* target) {
    g_backgroundTarget.store(target, std::memory_order_release);
}

NaBackgroundPreviewTarget* NaPluginHostState::backgroundPreviewTarget() {
    return g_backgroundTarget.load(std::memory_order_acquire);
}

/*
 * Holds the mode and angle in function-local statics, read and written together under one mutex so
 * that no reader gets a mixed pair.
 */
#include "fileio/exchange/NaArcImportChoice.h"

#include <cmath>
#include <mutex>

namespace {

std::mutex& defaultsMutex() {
    static std::mutex m;
    return m;
}

int& defaultMode() {
    static int mode = 1;
    return mode;
}

int& defaultAngle() {
    static int angle = 15;
    return angle;
}

}  // namespace

NaArcImportChoice naDefaultArcImportChoice() {
    std::lock_guard lock(defaultsMutex());
    NaArcImportChoice c;
    c.mode = defaultMode();
    c.maxAngle = defaultAngle();
    return c;
}

void naSetDefaultArcImportChoice(const NaArcImportChoice& choice) {
    std::lock_guard lock(defaultsMutex());
    defaultMode() = choice.mode;
    // Whole degrees, truncated toward zero: 7.5 is offered as 7 next time, 0.5 as 0.
    const double a = choice.maxAngle;
    // The range test precedes the cast because converting NaN or 1e10 to int is undefined; such
    // angles become 0.
    defaultAngle() = std::isfinite(a) && a > 0 && a < 1e6 ? static_cast<int>(a) : 0;
}

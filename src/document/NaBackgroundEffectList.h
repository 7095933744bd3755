#pragma once

#include <vector>

#include "document/NaBqdManager.h"

// The functional backgrounds of the render settings, in the order they colour a ray that leaves
// the scene. A value: copies are deep (each instance copies its settings bytes and stays bound to
// the same plug-in), so the settings sheet edits a copy and a render works on one of its own.
// Two lists are equal when they hold the same keys with the same settings bytes in the same
// order.
struct NaBackgroundEffectList {
    std::vector<NaBqdManager> effects;

    bool operator==(const NaBackgroundEffectList& other) const;
};

#pragma once

#include "mesh/Na3DLoops.h"

// The geometry of the polyline figure: a loop set whose segments carry a byte each.
class NaPolyLine : public Na3DLoops<char> {
public:
    NaPolyLine() = default;
    ~NaPolyLine() override = default;
};

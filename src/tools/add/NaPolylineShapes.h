#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Na3DSegment.h"
#include "tools/add/NaAddPlacement.h"
#include "tools/add/NaMeshPrimitiveFields.h"

// The planar polyline shapes of the add dialogs (circle, rectangle, spiral, star) as plain
// functions of the dialog fields: the segments in the order they go into the polyline, placed.
// The circle, the rectangle and the star close into one loop; the spiral is an open chain.

struct NaCircleFields {
    NaPlaceFields place;
    float radius = 10;
    int segments = 20;
};

struct NaRectangleFields {
    NaPlaceFields place;
    float width = 20, height = 20;
    int columns = 1, rows = 1;
};

// The spiral rises from the centre of its base along local +Z; angles in degrees.
struct NaSpiralFields {
    NaPlaceFields place;
    float radius = 10, height = 20;
    float angle = 1080, step = 18;
};

struct NaStarFields {
    NaPlaceFields place;
    float inner = 10, outer = 10;
    int points = 5;
};

// The most segments one add may make.
inline constexpr uint64_t kNaSegmentBudget = 1000000;

uint64_t naCountCircle(const NaCircleFields& f);
std::wstring naCheckCircle(const NaCircleFields& f);
std::vector<Na3DSegment> naCircleSegments(const NaCircleFields& f, const NaPlacement& p);

uint64_t naCountRectangle(const NaRectangleFields& f);
std::wstring naCheckRectangle(const NaRectangleFields& f);
std::vector<Na3DSegment> naRectangleSegments(const NaRectangleFields& f, const NaPlacement& p);

// The full steps floor(angle / step), counted in single precision as the dialog does, plus a
// last partial one.
uint64_t naCountSpiral(const NaSpiralFields& f);
std::wstring naCheckSpiral(const NaSpiralFields& f);
std::vector<Na3DSegment> naSpiralSegments(const NaSpiralFields& f, const NaPlacement& p);

uint64_t naCountStar(const NaStarFields& f);
std::wstring naCheckStar(const NaStarFields& f);
// The inner radius that puts the star's edges on the lines joining every second outer point.
double naStarInnerRadius(double outer, int points);
std::vector<Na3DSegment> naStarSegments(const NaStarFields& f, const NaPlacement& p);

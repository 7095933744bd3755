#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// What the views' drawing of a figure costs (Na3DViewFigureBase::getDrawingWork), in units of one
// triangle figure drawn in a part: the walk to the figure, its draw object and its one lit
// triangle. The other kinds cost what their own data makes them draw, at these shares of a unit,
// measured by drawing parts of each kind inside parts in a 600 x 600 view with Mesa's software
// OpenGL (bench/bench_part_draw.cpp: a triangle figure took 350 to 480 ns).
//
// A figure drawn without lighting (a point, a segment, a polyline, an arc, a curve, a text, a
// light): switching the lighting off and on again around it costs more than the figure itself,
// about 5 us (a point 4.7 us, a segment 5.1 us).
inline constexpr double kNaWorkPerUnlitFigure = 13;
// A line begun and ended on its own (a polyline's segment, a tube's line, a piece of a control
// polygon): about 1 us.
inline constexpr double kNaWorkPerLine = 3;
// A point of a line strip (an arc, a curve's span): an arc of 20 points took 8.7 us in all.
inline constexpr double kNaWorkPerStripPoint = 0.5;
// A triangle of a mesh, a height field or a surface's tessellation: 180 ns in meshes of 1000.
inline constexpr double kNaWorkPerTriangle = 0.5;
// A figure that guides the work rather than making the scene (a metaball's outline, a joint, a
// camera path): one unit, as these have counted since parts were bounded. They are drawn unlit,
// which by the shares above costs nearer kNaWorkPerUnlitFigure; counting them so would refuse
// edits and files that are accepted now.
inline constexpr std::uint64_t kNaWorkPerGuideFigure = 1;

// The work of `count` primitives of `perPrimitive` units each, rounded up: at least 1 (every
// figure is walked to), and the largest 64-bit value for anything beyond it.
inline std::uint64_t naDrawingWork(double count, double perPrimitive) {
    const double work = std::ceil(count * perPrimitive);
    if (!(work < 1.8e19)) return std::numeric_limits<std::uint64_t>::max();
    return work < 1 ? 1 : static_cast<std::uint64_t>(work);
}

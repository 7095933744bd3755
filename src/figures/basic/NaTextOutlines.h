#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/Na3DPoint.h"

class Na3DNurbsCurve;
class NaPolyLine;

// The point stream of a glyph outline path, in pixels: a figure starts with a move and goes on
// with lines or Bezier points (three per cubic piece); the close flag on a figure's last point
// closes it with a line back to its first point.
enum : unsigned char {
    kNaPathCloseFigure = 1,
    kNaPathLineTo = 2,
    kNaPathBezierTo = 4,
    kNaPathMoveTo = 6,
};
struct NaTextPathPoint {
    double x, y;
    unsigned char type;
};
using NaTextPathMap = std::function<Na3DPoint(double x, double y)>;

// One cubic curve per figure of the path (a straight piece becomes a straight cubic piece), with
// uniform knots kept at least 0.1 apart; a figure of a single point makes none.
void naCurvesOfPath(std::vector<std::unique_ptr<Na3DNurbsCurve>>& out,
                    const std::vector<NaTextPathPoint>& path, const NaTextPathMap& map);
// One polyline per character of a flattened path: a figure that starts right of the next
// character's start opens the next polyline. Segments run against the path's direction. Empty
// polylines (characters without outline) are left out.
void naPolyLinesOfPath(std::vector<std::unique_ptr<NaPolyLine>>& out,
                       const std::vector<NaTextPathPoint>& path,
                       const std::vector<double>& characterStarts, const NaTextPathMap& map);

// IGES points and curves: the figure readers (116, 110, 100, 106, 126, 102) and the curve
// pieces that surfaces and trims are made of.
#include <cmath>

#include "document/Na3DViewFigureBase.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "fileio/exchange/NaIgesReadContext.h"
#include "fileio/exchange/NaIgesReader.h"
#include "foundation/Na3DArc.h"
#include "foundation/NaConstants.h"
#include "mesh/NaPolyLine.h"
#include "nurbs/NaCurveSurfaceOps.h"

namespace {

constexpr double kCurveHalfPi = 1.5707963267948966;
// parseArc stores this very value as the end of a full circle and makeArcFigure compares with it
// exactly, so both must keep using the same constant.
constexpr double kCurveTwoPi = 6.28318530717958;

// The coordinates are stored already multiplied by the weight: (2, 0, 0) with weight 0.5 becomes
// (1, 0, 0, 0.5).
Na3DHPoint weighted(double x, double y, double z, double w) {
    return Na3DHPoint(w * x, w * y, w * z, w);
}

// The quadratic arc span from angle a to a + d raised to a cubic: the two inner points (the
// middle point weighted cos(d / 2), where the tangents at both ends meet) and the end.
void appendCubicSpan(std::vector<Na3DHPoint>& points, const NaIgesArc& arc, double a, double d) {
    // The span must stay well below a half turn, since r / w grows without bound as d nears pi;
    // the callers pass about a quarter turn at most. For radius 1 from angle 0 to pi/2, w is
    // 0.7071 and the middle point lies at (1, 1).
    const double w = std::cos(d / 2);
    const double r = arc.radius;
    const Na3DHPoint p0 =
        weighted(arc.cx + r * std::cos(a), arc.cy + r * std::sin(a), arc.zt, 1.0);
    const Na3DHPoint p2 =
        weighted(arc.cx + r * std::cos(a + d), arc.cy + r * std::sin(a + d), arc.zt, 1.0);
    const double rm = r / w;
    const Na3DHPoint p1 = weighted(arc.cx + rm * std::cos(a + d / 2),
                                   arc.cy + rm * std::sin(a + d / 2), arc.zt, w);
    // Raising the degree in homogeneous coordinates keeps the arc exact; a quarter turn gives both
    // inner points the weight (1 + 2 * 0.7071) / 3, about 0.805. p0 is not appended, because the
    // caller has already put it in as the end of the span before.
    points.push_back((p0 + p1 * 2.0) * (1.0 / 3));
    points.push_back((p1 * 2.0 + p2) * (1.0 / 3));
    points.push_back(p2);
}

// The open cubic of an arc, its parameter the angle in radians.
Na3DNurbsCurve arcCurve(const NaIgesArc& arc) {
    // An end angle below the start angle means that the arc passes through angle 0: from 3pi/2 to
    // pi/2 the difference is -pi, which becomes pi.
    double s = arc.end - arc.start;
    if (s < 0) s += kCurveTwoPi;
    // The arc is cut into equal spans of about a quarter turn or less. A sweep of 2 holds one
    // whole quarter and a remainder of 0.43, so n becomes 2 and d is 1. The tolerance keeps
    // rounding noise after a whole quarter from adding a span.
    int n = static_cast<int>(s / kCurveHalfPi);
    if (std::fabs(std::fmod(s, kCurveHalfPi)) > NaEpsilon) ++n;
    // A sweep within NaEpsilon of 0 leaves n at 0, and the division below needs at least one span.
    if (n < 1) n = 1;
    const double d = s / n;
    std::vector<Na3DHPoint> points;
    points.push_back(weighted(arc.cx + arc.radius * std::cos(arc.start),
                              arc.cy + arc.radius * std::sin(arc.start), arc.zt, 1.0));
    // Four equal knots at each end and three at each inner boundary. With n spans this makes 3n +
    // 1 points and 3n + 5 knots, so two spans have 7 points and 11 knots.
    std::vector<double> knots(4, arc.start);
    for (int k = 0; k < n; ++k) {
        appendCubicSpan(points, arc, arc.start + k * d, d);
        const double boundary = arc.start + (k + 1) * d;
        knots.insert(knots.end(), k + 1 < n ? 3 : 4, boundary);
    }
    Na3DNurbsCurve curve;
    curve.setData(knots, points, 3, false);
    return curve;
}

// The closed cubic of a full circle: four quarter spans from angle 0, twelve distinct points
// (each quarter's start and its two inner points) in the periodic layout of the kernel, which
// puts one knot a period before the first: -pi/2, then 0 ... 5pi/2 each three times.
Na3DNurbsCurve circleCurve(const NaIgesArc& arc) {
    std::vector<Na3DHPoint> points;
    // The quarters start at angle 0 without looking at arc.start, which parseArc has set to 0 for
    // a full circle.
    for (int q = 0; q < 4; ++q) {
        const double a = q * kCurveHalfPi;
        points.push_back(
            weighted(arc.cx + arc.radius * std::cos(a), arc.cy + arc.radius * std::sin(a), arc.zt,
                     1.0));
        appendCubicSpan(points, arc, a, kCurveHalfPi);
        points.pop_back();  // the next quarter's start
    }
    std::vector<double> knots = {-kCurveHalfPi};
    for (int k = 0; k <= 5; ++k) knots.insert(knots.end(), 3, k * kCurveHalfPi);
    Na3DNurbsCurve curve;
    curve.setData(knots, points, 3, true);
    return curve;
}

// One open degree-1 curve per connected chain, through the chain's points in the direction of
// its segments; a closed chain's curve ends at its first point again.
void polyLineCurves(std::vector<Na3DNurbsCurve>& out, const NaPolyLine& polyline) {
    std::vector<std::vector<Na3DLoops<char>::SegmentIterator>> chains;
    polyline.getConnectedChains(chains);
    for (const auto& chain : chains) {
        if (chain.empty()) continue;
        std::vector<Na3DHPoint> points;
        for (const auto& s : chain) {
            const Na3DSegment seg = s.getSegment().first;
            Na3DPoint a, b;
            seg.getPoints(a, b);
            // Each segment gives its start point and the last one also its end point after the
            // loop, so three segments make four points.
            points.push_back(Na3DHPoint(a.x, a.y, a.z, 1.0));
        }
        Na3DPoint a, b;
        chain.back().getSegment().first.getPoints(a, b);
        points.push_back(Na3DHPoint(b.x, b.y, b.z, 1.0));
        const int n = static_cast<int>(points.size());
        // The end knots are doubled, as degree 1 needs: four points give 0, 0, 1, 2, 3, 3, and
        // parameter i falls on point i.
        std::vector<double> knots = {0.0};
        for (int i = 0; i < n; ++i) knots.push_back(i);
        knots.push_back(n - 1);
        Na3DNurbsCurve curve;
        if (curve.setData(knots, points, 1, false)) out.push_back(curve);
    }
}

}  // namespace

void NaIgesReadContext::finishFigure(Na3DViewFigureBase* figure, int colour,
                                     const Na3DTMatrix* matrix,
                                     std::vector<Na3DViewFigureBase*>& out) {
    // The matrix is applied here, once, so the make methods must build their figures in the
    // entity's own coordinates. From the push on, `out` holds the figure.
    figure->setMaterial(colourMaterial(colour));
    if (matrix) figure->transform(*matrix);
    out.push_back(figure);
}

void NaIgesReadContext::makePointFigure(const NaIgesEntry&, const NaIgesFields& f,
                                        std::vector<Na3DViewFigureBase*>& out, int colour,
                                        const Na3DTMatrix* matrix) {
    // The type in field 0 counts as well, so three coordinates need four fields.
    require(f, 4);
    const Na3DPoint p(real(f, 1), real(f, 2), real(f, 3));
    finishFigure(new Na3DViewPoint(p, colourMaterial(colour)), colour, matrix, out);
}

Na3DSegment NaIgesReadContext::parseLine(const NaIgesFields& f) const {
    require(f, 7);
    return Na3DSegment(Na3DPoint(real(f, 1), real(f, 2), real(f, 3)),
                       Na3DPoint(real(f, 4), real(f, 5), real(f, 6)));
}

void NaIgesReadContext::makeLineFigure(const NaIgesFields& f,
                                       std::vector<Na3DViewFigureBase*>& out, int colour,
                                       const Na3DTMatrix* matrix) {
    const Na3DSegment s = parseLine(f);
    finishFigure(new Na3DViewSegment(s, colourMaterial(colour)), colour, matrix, out);
}

bool NaIgesReadContext::parseArc(double tolerance, const NaIgesFields& f, Na3DNurbsCurve* curve,
                                 NaIgesArc* result) const {
    // The fields after the type are the height of the plane, the centre, the start point and the
    // end point. Missing fields end the read with the broken-file error, while geometry that makes
    // no arc returns false and leaves both outputs untouched.
    require(f, 8);
    NaIgesArc arc;
    arc.zt = real(f, 1);
    arc.cx = real(f, 2);
    arc.cy = real(f, 3);
    const double x2 = real(f, 4), y2 = real(f, 5), x3 = real(f, 6), y3 = real(f, 7);
    const double rs = std::hypot(x2 - arc.cx, y2 - arc.cy);
    const double re = std::hypot(x3 - arc.cx, y3 - arc.cy);
    // A zero radius makes no curve even where no tolerance applies.
    if (rs < tolerance || re < tolerance || !(rs > 0) || !(re > 0) || !std::isfinite(rs) ||
        !std::isfinite(re))
        return false;
    // acos covers only 0 to pi, so a negative dy selects the lower half: the direction (0, -1)
    // gives pi/2 and then 3pi/2. The clamp keeps a quotient that rounding has pushed just past 1
    // from turning into NaN.
    auto angle = [&](double dx, double dy, double r) {
        double a = std::acos(std::clamp(dx / r, -1.0, 1.0));
        if (dy < 0) a = kCurveTwoPi - a;
        return a;
    };
    // The radius comes from the start point; of the end point only the direction is used.
    arc.radius = rs;
    arc.start = angle(x2 - arc.cx, y2 - arc.cy, rs);
    arc.end = angle(x3 - arc.cx, y3 - arc.cy, re);
    // A full circle is one whose end point is its start point; a short arc stays an arc.
    const bool full = std::hypot(x3 - x2, y3 - y2) < m_resolution;
    if (full) {
        // A full circle is laid out from angle 0, so the start point in the file is not kept.
        arc.start = 0;
        arc.end = kCurveTwoPi;
    } else {
        // Distinct end points can still share an angle when they lie on one ray from the centre:
        // with the centre at the origin, (1, 0) and (2, 0) both give 0. Such an arc has no sweep
        // and is refused.
        double sweep = arc.end - arc.start;
        if (sweep < 0) sweep += kCurveTwoPi;
        if (!(sweep > 1e-12)) return false;
    }
    if (result) *result = arc;
    if (curve) *curve = full ? circleCurve(arc) : arcCurve(arc);
    return true;
}

void NaIgesReadContext::makeArcFigure(const NaIgesFields& f,
                                      std::vector<Na3DViewFigureBase*>& out, int colour,
                                      const Na3DTMatrix* matrix) {
    NaIgesArc arc;
    if (!parseArc(m_resolution, f, nullptr, &arc)) return;
    double sweep = arc.end - arc.start;
    if (sweep < 0) sweep += kCurveTwoPi;
    // Replaces the local constant by the shared one for a full circle, whose angles parseArc
    // assigned as exactly these values.
    if (arc.start == 0 && arc.end == kCurveTwoPi) sweep = NaTwoPi;
    // The third argument is the offset from the centre to the start point, not a position, so it
    // has no centre added and a z of 0.
    const Na3DArc geometry(
        Na3DPoint(arc.cx, arc.cy, arc.zt), Na3DPoint(0, 0, 1),
        Na3DPoint(arc.radius * std::cos(arc.start), arc.radius * std::sin(arc.start), 0), sweep);
    finishFigure(new Na3DViewArc(geometry, colourMaterial(colour)), colour, matrix, out);
}

// Open unless the file repeats the first point at the end: then one closed loop.
bool NaIgesReadContext::parseCopiousData(NaPolyLine& polyline, const NaIgesFields& f,
                                         int form) const {
    // An absent count reads as 0 and returns false here, without the broken-file error.
    const std::int64_t n = integer(f, 2);
    if (n < 1) return false;
    std::vector<Na3DPoint> points;
    if (form == 1 || form == 11 || form == 63) {
        // Points stored as x, y pairs share one height. Four fields come before the pairs, so
        // three points need 10 fields, the last pair being fields 8 and 9.
        if (static_cast<std::int64_t>(f.size()) < 2 * n + 4) return false;
        const double zt = real(f, 3);
        for (std::int64_t k = 0; k < n; ++k)
            points.emplace_back(real(f, static_cast<std::size_t>(4 + 2 * k)),
                                real(f, static_cast<std::size_t>(5 + 2 * k)), zt);
    } else if (form == 2 || form == 12 || form == 13) {
        // Form 13 stores six values for each point, of which the first three are the position. Two
        // points need 15 fields and start at fields 3 and 9.
        const std::int64_t stride = form == 13 ? 6 : 3;
        if (static_cast<std::int64_t>(f.size()) < stride * n + 3) return false;
        for (std::int64_t k = 0; k < n; ++k) {
            const std::size_t i = static_cast<std::size_t>(3 + stride * k);
            points.emplace_back(real(f, i), real(f, i + 1), real(f, i + 2));
        }
    } else {
        return false;
    }
    // Repeated points would make segments of no length.
    std::vector<Na3DPoint> chain;
    // Only neighbours are compared, so a closing point survives: A, B, B, C, A becomes A, B, C, A.
    for (const Na3DPoint& p : points)
        if (chain.empty() || chain.back() != p) chain.push_back(p);
    return polyline.setPoints(chain);
}

void NaIgesReadContext::makePolyLineFigure(const NaIgesFields& f, int form,
                                           std::vector<Na3DViewFigureBase*>& out, int colour,
                                           const Na3DTMatrix* matrix) {
    NaPolyLine polyline;
    if (!parseCopiousData(polyline, f, form)) return;
    finishFigure(new Na3DViewPolyLine(polyline, colourMaterial(colour)), colour, matrix, out);
}

Na3DNurbsCurve NaIgesReadContext::parseBSplineCurve(const NaIgesFields& f) const {
    require(f, 7);
    const std::int64_t k = integer(f, 1), m = integer(f, 2);
    // k is the index of the last control point, so there are k + 1 of them, and m is the degree.
    if (k < 1 || m < 1) broken();
    // The unit normal at the end may be left out.
    require(f, 5 * k + m + 15);
    // Knots start at field 7, followed by the weights and the points. With k = 3 and m = 3 these
    // are fields 7 to 14, 15 to 18 and 19 to 30; with the two fields that follow, this is the 33
    // required above.
    std::size_t i = 7;
    std::vector<double> knots;
    for (std::int64_t j = 0; j < k + m + 2; ++j) knots.push_back(real(f, i++));
    std::vector<double> weights;
    for (std::int64_t j = 0; j <= k; ++j) weights.push_back(real(f, i++));
    std::vector<Na3DHPoint> points;
    for (std::int64_t j = 0; j <= k; ++j) {
        const double x = real(f, i), y = real(f, i + 1), z = real(f, i + 2);
        i += 3;
        const double w = weights[static_cast<std::size_t>(j)];
        // The coordinates in the file are plain positions, so they are multiplied by their weight
        // here.
        points.push_back(weighted(x, y, z, w));
    }
    // Data the kernel refuses leaves the curve empty.
    Na3DNurbsCurve curve;
    curve.setData(knots, points, static_cast<int>(m), false);
    return curve;
}

void NaIgesReadContext::makeCurveFigure(const NaIgesFields& f,
                                        std::vector<Na3DViewFigureBase*>& out, int colour,
                                        const Na3DTMatrix* matrix) {
    Na3DNurbsCurve curve = parseBSplineCurve(f);
    finishFigure(new Na3DViewNurbsCurve(new Na3DNurbsCurve(curve), colourMaterial(colour)), colour,
                 matrix, out);
}

// Every member becomes a figure of its own, with the composite's colour and matrix.
void NaIgesReadContext::makeCompositeFigures(const NaIgesEntry& e, const NaIgesFields& f,
                                             std::vector<Na3DViewFigureBase*>& out) {
    require(f, 3);
    const std::int64_t n = integer(f, 1);
    if (n < 1) broken();
    // The type, the count and n pointers; the pointers are fields 2 to n + 1.
    require(f, n + 2);
    const Na3DTMatrix* matrix = matrixOf(e.matrixPointer());
    const int colour = e.colour();
    NaIgesEntry member;
    NaIgesFields memberFields;
    for (std::int64_t k = 1; k <= n; ++k) {
        readEntity(integer(f, static_cast<std::size_t>(k + 1)), memberFields, member);
        switch (member.type()) {
            case 100:
                makeArcFigure(memberFields, out, colour, matrix);
                break;
            case 106:
                makePolyLineFigure(memberFields, member.form(), out, colour, matrix);
                break;
            case 110:
                makeLineFigure(memberFields, out, colour, matrix);
                break;
            case 126:
                makeCurveFigure(memberFields, out, colour, matrix);
                break;
            default:
                // A member of another type, a nested composite included, is counted by its type
                // while the remaining members still become figures.
                leftOut(naIgesEntityKindName(member.type()));
                break;
        }
    }
}

// The matrix of the entity itself is not applied here: the pieces stay in its own coordinates, and
// curvesOfEntity moves the finished curves. Matrices of a composite's members are already applied
// in collectCompositePieces.
void NaIgesReadContext::collectCurvePieces(const NaIgesEntry& e, const NaIgesFields& f,
                                           std::vector<NaIgesPiece>& pieces) {
    NaIgesPiece piece;
    switch (e.type()) {
        case 100:
            // With tolerance 0 a radius below m_resolution does not by itself refuse the arc,
            // unlike for a member of a composite.
            if (parseArc(0.0, f, &piece.curve, nullptr)) pieces.push_back(piece);
            break;
        case 102:
            collectCompositePieces(f, pieces);
            break;
        case 106:
            piece.kind = 1;
            piece.polyline = std::make_shared<NaPolyLine>();
            if (parseCopiousData(*piece.polyline, f, e.form())) pieces.push_back(piece);
            break;
        case 110:
            piece.kind = 2;
            piece.segment = parseLine(f);
            pieces.push_back(piece);
            break;
        case 126:
            piece.curve = parseBSplineCurve(f);
            pieces.push_back(piece);
            break;
        default:
            break;
    }
}

void NaIgesReadContext::collectCompositePieces(const NaIgesFields& f,
                                               std::vector<NaIgesPiece>& pieces) {
    require(f, 3);
    const std::int64_t n = integer(f, 1);
    if (n < 1) broken();
    require(f, n + 2);
    NaIgesEntry member;
    NaIgesFields memberFields;
    for (std::int64_t k = 1; k <= n; ++k) {
        readEntity(integer(f, static_cast<std::size_t>(k + 1)), memberFields, member);
        NaIgesPiece piece;
        bool made = false;
        switch (member.type()) {
            case 100:
                made = parseArc(m_resolution, memberFields, &piece.curve, nullptr);
                break;
            case 106:
                piece.kind = 1;
                // Each member needs a polyline of its own, because the matrix below changes it in
                // place and copies of a piece share it.
                piece.polyline = std::make_shared<NaPolyLine>();
                made = parseCopiousData(*piece.polyline, memberFields, member.form());
                break;
            case 110:
                piece.kind = 2;
                piece.segment = parseLine(memberFields);
                made = true;
                break;
            case 126:
                piece.curve = parseBSplineCurve(memberFields);
                made = true;
                break;
            default:
                break;
        }
        if (!made) continue;
        // The geometry is transformed without asking for the kind. Only the polyline needs a test,
        // as its pointer is null in the other kinds.
        if (const Na3DTMatrix* m = matrixOf(member.matrixPointer())) {
            piece.curve.transform(*m);
            piece.curve.recalcBoundingBox();
            if (piece.polyline) piece.polyline->transform(*m);
            piece.segment.transform(*m);
        }
        pieces.push_back(piece);
    }
}

std::vector<Na3DNurbsCurve> NaIgesReadContext::curvesOfEntity(int pointer) {
    std::vector<Na3DNurbsCurve> curves;
    // A pointer of 0 means no entity and must return before readEntity, which raises the
    // broken-file error for a pointer that names no entry.
    if (pointer == 0) return curves;
    NaIgesEntry entry;
    NaIgesFields fields;
    readEntity(pointer, fields, entry);
    std::vector<NaIgesPiece> pieces;
    collectCurvePieces(entry, fields, pieces);
    // Pieces are never joined: a composite of four lines gives four curves.
    for (const NaIgesPiece& p : pieces) {
        // An empty curve comes from spline data that the kernel refused; it is dropped here.
        if (p.kind == 0) {
            if (!p.curve.isEmpty()) curves.push_back(p.curve);
        } else if (p.kind == 1) {
            // Adds one curve for each connected chain, so the number of curves can differ from the
            // number of pieces.
            polyLineCurves(curves, *p.polyline);
        } else {
            Na3DNurbsCurve c;
            NaCurveSurfaceOps::makeLineCurve(c, p.segment);
            curves.push_back(c);
        }
    }
    // This comes after the members' own matrices: with member matrix M and entity matrix E, a
    // point p ends at E(M(p)).
    if (const Na3DTMatrix* m = matrixOf(entry.matrixPointer()))
        for (Na3DNurbsCurve& c : curves) {
            c.transform(*m);
            c.recalcBoundingBox();
        }
    return curves;
}

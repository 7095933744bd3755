// IGES surfaces: rational B-spline surfaces (128), ruled surfaces (118) and surfaces of
// revolution (120) rebuilt as exact rational surfaces, and the bounded (143) and trimmed (144)
// surfaces with their trim curves (141, 142).
#include <algorithm>
#include <cmath>

#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "fileio/exchange/NaIgesReadContext.h"
#include "foundation/NaConstants.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaModelScale.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaKnotBasis.h"

using namespace NaCurveSurfaceOps;

namespace {

constexpr double kSurfaceHalfPi = 1.5707963267948966;
constexpr double kSurfaceTwoPi = 6.28318530717958;

// The parameter-space form of a curve: (w·x, w·y, w) per point, z dropped.
std::unique_ptr<Na2DNurbsCurve> toParameterCurve(const Na3DNurbsCurve& c) {
    std::vector<Na2DHPoint> points;
    for (const Na3DHPoint& p : c.getHControlPoints()) points.emplace_back(p[0], p[1], p[3]);
    return std::make_unique<Na2DNurbsCurve>(c.getKnots(), points, c.getDegree(), c.isClosed(),
                                            false);
}

// A closed curve as the open curve of the same shape from its seam. The circles of this reader
// already have a knot of full multiplicity there: their open form is the same points with the
// first repeated at the end and clamped ends.
bool openAtSeam(Na3DNurbsCurve& c) {
    const int p = c.getDegree();
    const int n = c.getControlPointCount();
    const std::vector<double>& U = c.getKnots();
    if (!c.isClosed() || p < 1 || static_cast<int>(U.size()) != n + 2 * p + 1)
        return openClosedCurve(c);
    for (int i = 1; i < p; ++i)
        if (std::fabs(U[static_cast<std::size_t>(i)] - U[static_cast<std::size_t>(p)]) > 1e-12)
            return openClosedCurve(c);
    std::vector<Na3DHPoint> points = c.getHControlPoints();
    points.push_back(points.front());
    std::vector<double> knots(static_cast<std::size_t>(p) + 1, U[static_cast<std::size_t>(p)]);
    knots.insert(knots.end(), U.begin() + p + 1, U.begin() + n + 1);
    knots.insert(knots.end(), static_cast<std::size_t>(p) + 1, U[static_cast<std::size_t>(n + p)]);
    return c.setData(knots, points, p, false);
}

Na3DPoint cartesian(const Na3DHPoint& p) {
    return Na3DPoint(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
}

}  // namespace

std::unique_ptr<Na3DNurbsSurface> NaIgesReadContext::parseBSplineSurface(
    const NaIgesFields& f) const {
    require(f, 10);
    const std::int64_t k1 = integer(f, 1), k2 = integer(f, 2), m1 = integer(f, 3),
                       m2 = integer(f, 4);
    const std::int64_t size = static_cast<std::int64_t>(f.size());
    if (k1 < 1 || k2 < 1 || m1 < 1 || m2 < 1 || k1 >= size || k2 >= size) broken();
    require(f, k1 + k2 + m1 + m2 + 4 * (k1 + 1) * (k2 + 1) + 18);
    const std::int64_t nu = k1 + 1, nv = k2 + 1;
    std::size_t i = 10;
    std::vector<double> knotsU, knotsV, weights;
    for (std::int64_t j = 0; j < k1 + m1 + 2; ++j) knotsU.push_back(real(f, i++));
    for (std::int64_t j = 0; j < k2 + m2 + 2; ++j) knotsV.push_back(real(f, i++));
    for (std::int64_t j = 0; j < nu * nv; ++j) weights.push_back(real(f, i++));
    std::vector<Na3DHPoint> net;
    net.reserve(static_cast<std::size_t>(nu * nv));
    for (std::int64_t j = 0; j < nu * nv; ++j) {
        const double w = weights[static_cast<std::size_t>(j)];
        net.emplace_back(w * real(f, i), w * real(f, i + 1), w * real(f, i + 2), w);
        i += 3;
    }
    // Periodic data is stored unwrapped in the file; it is the open surface of the same shape.
    return std::make_unique<Na3DNurbsSurface>(knotsU, knotsV, static_cast<int>(nu),
                                              static_cast<int>(nv), net, static_cast<int>(m1),
                                              static_cast<int>(m2), false, false, false, 0.1);
}

void NaIgesReadContext::makeSurfaceFigure(const NaIgesFields& f,
                                          std::vector<Na3DViewFigureBase*>& out, int colour,
                                          const Na3DTMatrix* matrix) {
    ++surfaceCount;
    std::unique_ptr<Na3DNurbsSurface> surface = parseBSplineSurface(f);
    auto* figure = new Na3DViewNurbsSurface(surface.release(), colourMaterial(colour));
    finishFigure(figure, colour, matrix, out);
}

// Between two curves: u along them, v straight across (degree 1).
std::unique_ptr<Na3DNurbsSurface> NaIgesReadContext::parseRuledSurface(const NaIgesFields& f) {
    require(f, 5);
    std::vector<Na3DNurbsCurve> first = curvesOfEntity(integer(f, 1));
    std::vector<Na3DNurbsCurve> second = curvesOfEntity(integer(f, 2));
    if (first.size() != 1 || second.size() != 1) return nullptr;
    Na3DNurbsCurve a = first.front(), b = second.front();
    if (integer(f, 3) == 1) b.reverse();
    if (!reparameterizeCurve(a, 0, 1) || !reparameterizeCurve(b, 0, 1)) return nullptr;
    const int d = std::max(a.getDegree(), b.getDegree());
    if (a.getDegree() < d && !elevateCurveDegree(a, d - a.getDegree())) return nullptr;
    if (b.getDegree() < d && !elevateCurveDegree(b, d - b.getDegree())) return nullptr;
    // A closed curve paired with an open one is cut open at its seam.
    if (a.isClosed() != b.isClosed() && !openAtSeam(a.isClosed() ? a : b)) return nullptr;
    std::vector<double> forA, forB;
    if (!collectKnotsToUnify(forA, forB, a.getKnots(), b.getKnots(), d)) return nullptr;
    for (double t : forA) insertCurveKnot(a, t, 1);
    for (double t : forB) insertCurveKnot(b, t, 1);
    if (a.getControlPointCount() != b.getControlPointCount()) return nullptr;
    std::vector<Na3DHPoint> net = a.getHControlPoints();
    net.insert(net.end(), b.getHControlPoints().begin(), b.getHControlPoints().end());
    return std::make_unique<Na3DNurbsSurface>(a.getKnots(), std::vector<double>{0, 0, 1, 1},
                                              a.getControlPointCount(), 2, net, d, 1,
                                              a.isClosed(), false, false, 0.1);
}

// The generatrix turned about the axis from SA to TA, in cubic spans of at most a quarter turn.
std::unique_ptr<Na3DNurbsSurface> NaIgesReadContext::parseRevolutionSurface(
    const NaIgesFields& f) {
    require(f, 5);
    const int axisPointer = integer(f, 1);
    const double sa = real(f, 3), ta = real(f, 4);
    // More than one turn is one turn.
    const double s = std::min(ta - sa, kSurfaceTwoPi);
    if (s < NaEpsilon || axisPointer == 0) return nullptr;
    NaIgesEntry axisEntry;
    NaIgesFields axisFields;
    readEntity(axisPointer, axisFields, axisEntry);
    if (axisEntry.type() != 110) return nullptr;
    Na3DSegment axis = parseLine(axisFields);
    if (const Na3DTMatrix* m = matrixOf(axisEntry.matrixPointer())) axis.transform(*m);
    Na3DPoint P, end;
    axis.getPoints(P, end);
    // An axis without a direction (its ends the same point, as far as their digits tell) turns
    // nothing.
    const Na3DPoint A = end - P;
    if (naDirection(A, std::max(P.length(), end.length())) == Na3DPoint()) return nullptr;
    // The rotation and the feet on the axis are worked out with the axis scaled by the power of
    // two that brings it into 1..1024 units: exact, nothing for an axis of that length, and an
    // axis of a part drawn in metres turns as that of the part drawn in millimetres.
    const double axisScale = naPowerOfTwoScale(A.length(), 1, 1024);

    std::vector<Na3DNurbsCurve> generatrix = curvesOfEntity(integer(f, 2));
    if (generatrix.size() != 1) return nullptr;
    const Na3DNurbsCurve& C = generatrix.front();
    const std::vector<Na3DHPoint>& Q = C.getHControlPoints();
    const std::size_t n = Q.size();

    int m = static_cast<int>(std::floor(s / kSurfaceHalfPi));
    if (std::fmod(s, kSurfaceHalfPi) > NaEpsilon) ++m;
    if (m < 1) m = 1;
    const double d = s / m;
    const double wa = std::cos(d / 2);

    // Points on the circles and their tangents at the span ends.
    std::vector<std::vector<Na3DPoint>> O(static_cast<std::size_t>(m) + 1), T(O.size());
    for (int k = 0; k <= m; ++k) {
        Na3DTMatrix R, to, back;
        setRotateAxisMatrix(R, sa + k * d, A * axisScale);
        setTranslateMatrix(to, P.x, P.y, P.z);
        setTranslateMatrix(back, -P.x, -P.y, -P.z);
        const Na3DTMatrix M = to * R * back;
        for (std::size_t j = 0; j < n; ++j) {
            const Na3DPoint q = cartesian(Q[j]);
            Na3DPoint o;
            M.transformPoint(o, q);
            O[static_cast<std::size_t>(k)].push_back(o);
            // Judged against the lengths crossed: a generatrix of a part drawn in metres turns as
            // the same part's drawn in millimetres. A point on the axis has no tangent.
            const Na3DPoint t = naDirection(crossProduct(A, q - P), A.length() * (q - P).length());
            Na3DHVector tv(t.x, t.y, t.z, 0), rv;
            R.transformVector(rv, tv);
            T[static_cast<std::size_t>(k)].emplace_back(rv.x, rv.y, rv.z);
        }
    }
    auto h = [](const Na3DPoint& p, double w) { return Na3DHPoint(w * p.x, w * p.y, w * p.z, w); };
    const bool closed = std::fabs(s - kSurfaceTwoPi) < 1e-5;
    std::vector<Na3DHPoint> net;
    for (int k = 0; k < m; ++k) {
        const auto& o0 = O[static_cast<std::size_t>(k)];
        const auto& o1 = O[static_cast<std::size_t>(k) + 1];
        std::vector<Na3DHPoint> inner1, inner2;
        for (std::size_t j = 0; j < n; ++j) {
            const double w = Q[j][3];
            // The middle point is where the tangents at both ends meet; a point on the axis
            // turns on a circle of radius 0 and stays where it is.
            const Na3DPoint G = 0.5 * (o0[j] + o1[j]);
            Na3DPoint F;
            Na3DPoint X = o0[j];
            if (getFootOnLine(F, G * axisScale, Na3DSegment(P * axisScale, (P + A) * axisScale))) {
                F = F * (1 / axisScale);
                const double e = (F - G).length();
                const double b = (o0[j] - G).length();
                const double r = (o0[j] - F).length();
                // Off the axis, e is a share of r fixed by the span's angle: what lies within
                // rounding of the axis turns on a circle of no radius, whatever the size.
                if (e > 1e-12 * r) X = o0[j] + T[static_cast<std::size_t>(k)][j] * (r * b / e);
            }
            const Na3DHPoint H0 = h(o0[j], w), H1 = h(o1[j], w), HX = h(X, w * wa);
            inner1.push_back((H0 + HX * 2.0) * (1.0 / 3));
            inner2.push_back((HX * 2.0 + H1) * (1.0 / 3));
            net.push_back(H0);
        }
        net.insert(net.end(), inner1.begin(), inner1.end());
        net.insert(net.end(), inner2.begin(), inner2.end());
    }
    std::vector<double> knotsV;
    if (closed) {
        knotsV.push_back(sa - kSurfaceHalfPi);
        for (int i = 0; i <= m + 1; ++i) knotsV.insert(knotsV.end(), 3, sa + i * kSurfaceHalfPi);
    } else {
        for (std::size_t j = 0; j < n; ++j)
            net.push_back(h(O[static_cast<std::size_t>(m)][j], Q[j][3]));
        knotsV.assign(4, sa);
        for (int i = 1; i < m; ++i) knotsV.insert(knotsV.end(), 3, sa + i * d);
        knotsV.insert(knotsV.end(), 4, sa + m * d);
    }
    const int rows = static_cast<int>(net.size() / n);
    return std::make_unique<Na3DNurbsSurface>(C.getKnots(), knotsV, static_cast<int>(n), rows, net,
                                              C.getDegree(), 3, C.isClosed(), closed, false, 0.1);
}

std::unique_ptr<Na3DNurbsSurface> NaIgesReadContext::surfaceOfEntity(int pointer,
                                                                     bool acceptRuled) {
    if (pointer == 0) return nullptr;
    NaIgesEntry entry;
    NaIgesFields fields;
    readEntity(pointer, fields, entry);
    std::unique_ptr<Na3DNurbsSurface> surface;
    if (entry.type() == 118 && acceptRuled)
        surface = parseRuledSurface(fields);
    else if (entry.type() == 120)
        surface = parseRevolutionSurface(fields);
    else if (entry.type() == 128)
        surface = parseBSplineSurface(fields);
    if (surface)
        if (const Na3DTMatrix* m = matrixOf(entry.matrixPointer())) {
            surface->transform(*m);
            surface->recalcBoundingBox();
        }
    return surface;
}

// A boundary entity: per boundary curve its model-space curve (a 126) and, when it has exactly
// one parameter-space curve and that is a 126, that curve.
void NaIgesReadContext::parseBoundary(std::vector<NaIgesTrimPair>& pairs, const NaIgesFields& f) {
    require(f, 5);
    const std::int64_t n = integer(f, 4);
    std::size_t i = 5;
    for (std::int64_t c = 0; c < n; ++c) {
        // CRVPT, SENSE, K, then K pointers: each count is checked before it is followed.
        require(f, static_cast<std::int64_t>(i) + 3);
        const int crvpt = integer(f, i);
        const int sense = integer(f, i + 1);
        const std::int64_t k = integer(f, i + 2);
        if (k < 0) broken();
        require(f, static_cast<std::int64_t>(i) + 3 + k);
        NaIgesTrimPair pair;
        NaIgesEntry entry;
        NaIgesFields fields;
        if (k == 1 && integer(f, i + 3) != 0) {
            readEntity(integer(f, i + 3), fields, entry);
            if (entry.type() == 126) {
                Na3DNurbsCurve curve = parseBSplineCurve(fields);
                if (const Na3DTMatrix* m = matrixOf(entry.matrixPointer())) curve.transform(*m);
                if (!curve.isEmpty()) {
                    if (sense == 2) curve.reverse();
                    pair.parameter = toParameterCurve(curve);
                }
            }
        }
        i += static_cast<std::size_t>(3 + k);
        if (crvpt == 0) continue;
        readEntity(crvpt, fields, entry);
        if (entry.type() != 126) continue;
        Na3DNurbsCurve curve = parseBSplineCurve(fields);
        if (curve.isEmpty()) continue;
        if (const Na3DTMatrix* m = matrixOf(entry.matrixPointer())) {
            curve.transform(*m);
            curve.recalcBoundingBox();
        }
        // SENSE 2: the curve runs against the boundary's direction.
        if (sense == 2) curve.reverse();
        pair.model = std::make_unique<Na3DNurbsCurve>(curve);
        pairs.push_back(std::move(pair));
    }
}

// A curve on a surface: its parameter-space curves (B) and, when they match one to one, its
// model-space curves (C).
void NaIgesReadContext::parseCurveOnSurface(const NaIgesFields& f,
                                            std::vector<NaIgesTrimPair>& pairs) {
    require(f, 6);
    std::vector<Na3DNurbsCurve> parameter = curvesOfEntity(integer(f, 3));
    std::vector<Na3DNurbsCurve> model;
    if (integer(f, 4) != 0) model = curvesOfEntity(integer(f, 4));
    const bool matched = model.size() == parameter.size();
    for (std::size_t k = 0; k < parameter.size(); ++k) {
        NaIgesTrimPair pair;
        pair.parameter = toParameterCurve(parameter[k]);
        if (matched) pair.model = std::make_unique<Na3DNurbsCurve>(model[k]);
        pairs.push_back(std::move(pair));
    }
}

namespace {

void transformModelCurves(std::vector<NaIgesTrimPair>& pairs, std::size_t from,
                          const Na3DTMatrix* m) {
    if (!m) return;
    for (std::size_t k = from; k < pairs.size(); ++k)
        if (pairs[k].model) {
            pairs[k].model->transform(*m);
            pairs[k].model->recalcBoundingBox();
        }
}

// Angles of arcs and revolutions are read into 0..2pi, but writers place the parameter-space
// trims in their own range of the same angles (a sphere's generatrix from -pi/2 to pi/2 where
// the arc reads as 3pi/2 to 5pi/2): the face would then lie outside its surface and get no
// triangle. Per parameter direction, the surface's knots move by a whole turn when that makes
// the trims' range overlap the surface's range more; the surface itself stays the same.
void alignToTrims(Na3DNurbsSurface& surface, const std::vector<NaIgesTrimPair>& pairs) {
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (const NaIgesTrimPair& p : pairs) {
        if (!p.parameter) continue;
        for (const Na2DHPoint& q : p.parameter->getHControlPoints()) {
            if (!(std::fabs(q[2]) > NaEpsilon)) continue;
            const double c[2] = {q[0] / q[2], q[1] / q[2]};
            for (int a = 0; a < 2; ++a) {
                lo[a] = std::min(lo[a], c[a]);
                hi[a] = std::max(hi[a], c[a]);
            }
        }
    }
    std::vector<double> knots[2] = {surface.getKnots(1), surface.getKnots(2)};
    bool moved = false;
    for (int a = 0; a < 2; ++a) {
        double t0, t1;
        if (!(lo[a] <= hi[a]) || !surface.getParamRange(t0, t1, a + 1)) continue;
        auto overlap = [&](double shift) {
            return std::min(hi[a] + shift, t1) - std::max(lo[a] + shift, t0);
        };
        double best = 0, bestOverlap = overlap(0);
        for (const double shift : {kSurfaceTwoPi, -kSurfaceTwoPi})
            if (overlap(shift) > bestOverlap + 1e-9) {
                best = shift;
                bestOverlap = overlap(shift);
            }
        if (best == 0) continue;
        // The trims at +shift fit the surface: the surface's range moves by -shift instead.
        for (double& k : knots[a]) k -= best;
        moved = true;
    }
    if (!moved) return;
    const std::vector<Na3DHPoint> net = surface.getHControlNet();
    surface.setData(knots[0], knots[1], surface.getControlPointCount(1),
                    surface.getControlPointCount(2), net, surface.getDegree(1),
                    surface.getDegree(2), surface.isClosed(1), surface.isClosed(2));
}

// The figure of a trimmed surface: the trims first, then the surface, which lines up each
// model-space trim with its parameter curve and builds the display once.
Na3DViewNurbsSurface* trimmedFigure(Na3DViewMaterial* material, std::vector<NaIgesTrimPair>& pairs,
                                    std::unique_ptr<Na3DNurbsSurface> surface) {
    alignToTrims(*surface, pairs);
    auto* figure = new Na3DViewNurbsSurface;
    figure->setMaterial(material);
    for (NaIgesTrimPair& p : pairs) figure->addTrimCurve(p.model.release(), p.parameter.release());
    figure->setGeometry(surface.release());
    return figure;
}

}  // namespace

void NaIgesReadContext::makeBoundedSurface(const NaIgesEntry& e, const NaIgesFields& f,
                                           std::vector<Na3DViewFigureBase*>& out) {
    ++surfaceCount;
    require(f, 4);
    const std::int64_t n = integer(f, 3);
    require(f, n + 4);
    std::unique_ptr<Na3DNurbsSurface> surface = surfaceOfEntity(integer(f, 2), false);
    if (!surface) return;
    std::vector<NaIgesTrimPair> pairs;
    NaIgesEntry boundary;
    NaIgesFields fields;
    for (std::int64_t k = 1; k <= n; ++k) {
        readEntity(integer(f, static_cast<std::size_t>(k + 3)), fields, boundary);
        if (boundary.type() != 141) continue;
        const std::size_t from = pairs.size();
        parseBoundary(pairs, fields);
        transformModelCurves(pairs, from, matrixOf(boundary.matrixPointer()));
    }
    out.push_back(trimmedFigure(colourMaterial(e.colour()), pairs, std::move(surface)));
}

void NaIgesReadContext::makeTrimmedSurface(const NaIgesEntry& e, const NaIgesFields& f,
                                           std::vector<Na3DViewFigureBase*>& out) {
    ++surfaceCount;
    require(f, 5);
    const std::int64_t inner = integer(f, 3);
    if (inner < 0) broken();
    // Every inner boundary pointer the count promises must be there.
    require(f, inner + 5);
    std::unique_ptr<Na3DNurbsSurface> surface = surfaceOfEntity(integer(f, 1), true);
    if (!surface) return;
    std::vector<NaIgesTrimPair> pairs;
    NaIgesEntry curve;
    NaIgesFields fields;
    auto take = [&](int pointer) {
        if (pointer == 0) return;
        readEntity(pointer, fields, curve);
        if (curve.type() != 142) return;
        const std::size_t from = pairs.size();
        parseCurveOnSurface(fields, pairs);
        transformModelCurves(pairs, from, matrixOf(curve.matrixPointer()));
    };
    take(integer(f, 4));
    for (std::int64_t k = 1; k <= inner; ++k) take(integer(f, static_cast<std::size_t>(k + 4)));
    out.push_back(trimmedFigure(colourMaterial(e.colour()), pairs, std::move(surface)));
}

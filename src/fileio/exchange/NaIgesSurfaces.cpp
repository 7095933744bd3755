// IGES surfaces: rational B-spline surfaces (128), ruled surfaces (118) and surfaces of
// revolution (120) rebuilt as exact rational surfaces, and the bounded (143) and trimmed (144)
// surfaces with their trim curves (141, 142).
#include <algorithm>
#include <cmath>
#include <set>

#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "fileio/exchange/NaIgesReadContext.h"
#include "fileio/exchange/NaIgesReader.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaTolerance.h"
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

// The generatrix turned about the axis from SA to TA, in cubic spans of at most a quarter turn
// (`perQuarter` spans to a quarter turn when more are asked for). `form`, when given, tells
// whether the generatrix begins or ends on the axis, and that v is an angle, and u too when the
// generatrix is an arc.
std::unique_ptr<Na3DNurbsSurface> NaIgesReadContext::parseRevolutionSurface(
    const NaIgesFields& f, int perQuarter, NaIgesSurfaceForm* form) {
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

    const double quarter = kSurfaceHalfPi / perQuarter;
    int m = static_cast<int>(std::floor(s / quarter));
    if (std::fmod(s, quarter) > NaEpsilon) ++m;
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
    if (form) {
        const auto& ends = T.front();
        form->meetsAxis = n > 0 && (ends.front() == Na3DPoint() || ends.back() == Na3DPoint());
        form->angular[0] = entityType(integer(f, 2)) == 100;
        form->angular[1] = true;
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
        knotsV.push_back(sa - quarter);
        for (int i = 0; i <= m + 1; ++i) knotsV.insert(knotsV.end(), 3, sa + i * quarter);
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

std::unique_ptr<Na3DNurbsSurface> NaIgesReadContext::surfaceOfEntity(int pointer, bool acceptRuled,
                                                                     int perQuarter,
                                                                     NaIgesSurfaceForm* form) {
    if (form) *form = NaIgesSurfaceForm();
    if (pointer == 0) return nullptr;
    NaIgesEntry entry;
    NaIgesFields fields;
    readEntity(pointer, fields, entry);
    std::unique_ptr<Na3DNurbsSurface> surface;
    if (entry.type() == 118 && acceptRuled)
        surface = parseRuledSurface(fields);
    else if (entry.type() == 120)
        surface = parseRevolutionSurface(fields, perQuarter, form);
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
// model-space curves (C); with `modelOnly` (a plane, which has no parametrisation of its own) its
// model-space curves alone.
void NaIgesReadContext::parseCurveOnSurface(const NaIgesFields& f,
                                            std::vector<NaIgesTrimPair>& pairs, bool modelOnly) {
    require(f, 6);
    if (modelOnly) {
        for (Na3DNurbsCurve& c : curvesOfEntity(integer(f, 4))) {
            NaIgesTrimPair pair;
            pair.model = std::make_unique<Na3DNurbsCurve>(c);
            pairs.push_back(std::move(pair));
        }
        return;
    }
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
void alignToTrims(Na3DNurbsSurface& surface, const std::vector<NaIgesLoop>& loops) {
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (const NaIgesLoop& loop : loops)
        for (const NaIgesTrimPair& p : loop) {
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

Na2DPoint startOf(const Na2DNurbsCurve& c) {
    double t0 = 0, t1 = 0;
    Na2DPoint p;
    if (c.getParamRange(t0, t1)) c.getPoint(p, t0);
    return p;
}

Na2DPoint endOf(const Na2DNurbsCurve& c) {
    double t0 = 0, t1 = 0;
    Na2DPoint p;
    if (c.getParamRange(t0, t1)) c.getPoint(p, t1);
    return p;
}

// A trim of the parameter plane only, straight from point to point, reaching point i at
// parameter `at[i]` (increasing), or at i where `at` is not given.
NaIgesTrimPair parameterPolyline(const std::vector<Na2DPoint>& points,
                                 const std::vector<double>& at = {}) {
    std::vector<Na2DHPoint> h;
    std::vector<double> knots;
    for (std::size_t i = 0; i < points.size(); ++i) {
        h.emplace_back(points[i].x, points[i].y, 1.0);
        knots.push_back(at.size() == points.size() ? at[i] : static_cast<double>(i));
    }
    knots.insert(knots.begin(), knots.front());
    knots.push_back(knots.back());
    NaIgesTrimPair pair;
    pair.parameter = std::make_unique<Na2DNurbsCurve>(knots, h, 1, false);
    return pair;
}

// The file's parameter where it is an angle (a revolution's, an arc's) as the surface's: the
// rational spans of the surface follow the angle only at their ends. Within a span of angle w
// whose middle is at angle m, the point at angle x is at the span's fraction
// (1 + tan((x - m) / 2) / tan(w / 4)) / 2, as a circle's rational quadratic runs. `spans`: the
// surface's distinct knots over its range, where parameter and angle agree.
double angleToParameter(const std::vector<double>& spans, double x) {
    if (spans.size() < 2) return x;
    x = std::clamp(x, spans.front(), spans.back());
    const auto above = std::upper_bound(spans.begin(), spans.end(), x);
    const std::size_t i = above == spans.end()
                              ? spans.size() - 2
                              : static_cast<std::size_t>(above - spans.begin()) - 1;
    const double a = spans[i], w = spans[i + 1] - a;
    if (!(w > 0)) return x;
    const double s = 0.5 * (1 + std::tan((x - a - w / 2) / 2) / std::tan(w / 4));
    return a + std::clamp(s, 0.0, 1.0) * w;
}

// The surface's distinct knots over its range in one direction.
std::vector<double> spanEnds(const Na3DNurbsSurface& s, int dir) {
    std::vector<double> ends;
    double t0, t1;
    if (!s.getParamRange(t0, t1, dir)) return ends;
    for (const double k : s.getKnots(dir))
        if (k >= t0 && k <= t1 && (ends.empty() || k > ends.back())) ends.push_back(k);
    return ends;
}

// The map from the file's parameters of a face to its surface's.
class ParameterMap {
public:
    ParameterMap(const Na3DNurbsSurface& s, const NaIgesSurfaceForm& form) {
        for (int a = 0; a < 2; ++a)
            if (form.angular[a]) m_spans[a] = spanEnds(s, a + 1);
    }
    bool identity() const { return m_spans[0].empty() && m_spans[1].empty(); }
    Na2DPoint operator()(const Na2DPoint& p) const {
        return Na2DPoint(angleToParameter(m_spans[0], p.x), angleToParameter(m_spans[1], p.y));
    }

private:
    std::vector<double> m_spans[2];
};

// The parameter rectangle of a surface and what is the same place on it, in the file's
// parameters. Two parameter points are one when they differ by at most a hundred-thousandth of
// the range in each direction (as the trimmed tessellation joins the ends of trims); two model
// points when they are within a ten-millionth of the surface's size (the diagonal of its control
// net's box), whatever the model's units.
class FaceDomain {
public:
    FaceDomain(const Na3DNurbsSurface& s, const NaIgesSurfaceForm& form)
        : m_surface(s), m_map(s, form) {
        m_valid = s.getParamRange(m_u0, m_u1, 1) && s.getParamRange(m_v0, m_v1, 2) && m_u1 > m_u0 &&
                  m_v1 > m_v0;
        m_tu = 1e-5 * (m_u1 - m_u0);
        m_tv = 1e-5 * (m_v1 - m_v0);
        NaPointBounds box;
        for (const Na3DHPoint& q : s.getHControlNet())
            if (std::fabs(q[3]) > 0) box.add(q[0] / q[3], q[1] / q[3], q[2] / q[3]);
        m_tm = 1e-7 * box.diagonal();
    }
    bool valid() const { return m_valid; }

    bool same(const Na2DPoint& a, const Na2DPoint& b) const {
        return std::fabs(a.x - b.x) <= m_tu && std::fabs(a.y - b.y) <= m_tv;
    }

    Na3DPoint at(const Na2DPoint& p) const {
        const Na2DPoint q =
            m_map(Na2DPoint(std::clamp(p.x, m_u0, m_u1), std::clamp(p.y, m_v0, m_v1)));
        Na3DPoint r;
        m_surface.getPoint(r, q.x, q.y);
        return r;
    }

    // The surface does not move along the straight parameter line from a to b: the pole of a
    // sphere, the apex of a cone, an edge of the domain the surface collapses to a point.
    bool collapses(const Na2DPoint& a, const Na2DPoint& b) const {
        const Na3DPoint pa = at(a);
        for (int k = 1; k <= 8; ++k) {
            const double t = k / 8.0;
            const Na2DPoint p(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
            if (!((at(p) - pa).length() <= m_tm)) return false;
        }
        return true;
    }

    bool sameOnSurface(const Na2DPoint& a, const Na2DPoint& b) const {
        return (at(a) - at(b)).length() <= m_tm;
    }

    // Where a point of the rectangle's edge lies on it, counted counter-clockwise from the corner
    // (u0, v0): 0..1 along v0, 1..2 along u1, 2..3 along v1, 3..4 along u0; negative off the edge.
    double perimeter(const Na2DPoint& p) const {
        const double du = m_u1 - m_u0, dv = m_v1 - m_v0;
        const unsigned sides = sidesOf(p);
        if (sides & 1) return std::clamp((p.x - m_u0) / du, 0.0, 1.0);
        if (sides & 2) return 1 + std::clamp((p.y - m_v0) / dv, 0.0, 1.0);
        if (sides & 4) return 2 + std::clamp((m_u1 - p.x) / du, 0.0, 1.0);
        if (sides & 8) return 3 + std::clamp((m_v1 - p.y) / dv, 0.0, 1.0);
        return -1;
    }

    // The sides of the rectangle a point lies on, as bits: v0, u1, v1, u0.
    unsigned sidesOf(const Na2DPoint& p) const {
        const bool inU = p.x >= m_u0 - m_tu && p.x <= m_u1 + m_tu;
        const bool inV = p.y >= m_v0 - m_tv && p.y <= m_v1 + m_tv;
        return (inU && std::fabs(p.y - m_v0) <= m_tv ? 1u : 0u) |
               (inV && std::fabs(p.x - m_u1) <= m_tu ? 2u : 0u) |
               (inU && std::fabs(p.y - m_v1) <= m_tv ? 4u : 0u) |
               (inV && std::fabs(p.x - m_u0) <= m_tu ? 8u : 0u);
    }

    Na2DPoint corner(int k) const {
        switch (((k % 4) + 4) % 4) {
            case 0:
                return Na2DPoint(m_u0, m_v0);
            case 1:
                return Na2DPoint(m_u1, m_v0);
            case 2:
                return Na2DPoint(m_u1, m_v1);
            default:
                return Na2DPoint(m_u0, m_v1);
        }
    }

    // The rectangle's edge counter-clockwise from `from` to `to` (both on it).
    std::vector<Na2DPoint> edgePath(const Na2DPoint& from, const Na2DPoint& to) const {
        const double a = perimeter(from), b = perimeter(to);
        std::vector<Na2DPoint> path = {from};
        const double end = b >= a ? b : b + 4;
        for (int k = static_cast<int>(std::floor(a)) + 1; k < end; ++k) path.push_back(corner(k));
        path.push_back(to);
        return path;
    }

    std::vector<Na2DPoint> rectangle() const {
        return {corner(0), corner(1), corner(2), corner(3), corner(0)};
    }

    // Every point of the curve on the rectangle's edge: a curve lies in the hull of its control
    // points, so a curve of degree 1 is on the edge when each leg of its polygon lies on one side
    // of the rectangle, and another when all its control points do.
    bool onEdge(const Na2DNurbsCurve& c) const {
        if (c.getDegree() < 1) return false;
        std::vector<unsigned> sides;
        for (const Na2DHPoint& h : c.getHControlPoints()) {
            if (!(std::fabs(h[2]) > 0)) return false;
            sides.push_back(sidesOf(Na2DPoint(h[0] / h[2], h[1] / h[2])));
        }
        if (c.getDegree() == 1) {
            for (std::size_t k = 0; k + 1 < sides.size(); ++k)
                if ((sides[k] & sides[k + 1]) == 0) return false;
            return !sides.empty();
        }
        unsigned common = 0xF;
        for (const unsigned side : sides) common &= side;
        return common != 0;
    }

private:
    const Na3DNurbsSurface& m_surface;
    ParameterMap m_map;
    bool m_valid = false;
    double m_u0 = 0, m_u1 = 0, m_v0 = 0, m_v1 = 0;
    double m_tu = 0, m_tv = 0, m_tm = 0;
};

// What a boundary is once its gaps are looked at.
enum class LoopShape {
    Closed,  // a loop in the parameter plane
    Round,   // a chain from edge to edge of the domain, closed on the surface through its seam
    Open,    // anything else: left as the file gives it
};

// Closes the gaps of a boundary along which the surface collapses to a point (a sphere's poles,
// which writers leave out as edges of no length) with their straight parameter lines. A boundary
// that still has one gap, whose two ends are the same point of the surface on the domain's edge
// (a circle round a sphere or a cylinder, crossing the seam), is a Round chain, turned to begin
// after the gap. A boundary with a trim without a parameter curve is Open.
LoopShape closeGaps(NaIgesLoop& loop, const FaceDomain& domain) {
    const std::size_t n = loop.size();
    for (const NaIgesTrimPair& p : loop)
        if (!p.parameter || p.parameter->getControlPointCount() == 0) return LoopShape::Open;
    std::vector<Na2DPoint> starts, ends;
    for (const NaIgesTrimPair& p : loop) {
        starts.push_back(startOf(*p.parameter));
        ends.push_back(endOf(*p.parameter));
    }
    NaIgesLoop out;
    std::vector<std::size_t> gaps;  // the positions in `out` a gap comes before
    for (std::size_t k = 0; k < n; ++k) {
        out.push_back(std::move(loop[k]));
        const Na2DPoint& b = ends[k];
        const Na2DPoint& a = starts[(k + 1) % n];
        if (domain.same(b, a)) continue;
        if (domain.collapses(b, a)) {
            out.push_back(parameterPolyline({b, a}));
            continue;
        }
        gaps.push_back(k + 1 < n ? out.size() : 0);
    }
    loop.swap(out);
    if (gaps.empty()) return LoopShape::Closed;
    if (gaps.size() != 1) return LoopShape::Open;
    std::rotate(loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(gaps.front()), loop.end());
    const Na2DPoint S = startOf(*loop.front().parameter), E = endOf(*loop.back().parameter);
    return domain.perimeter(S) >= 0 && domain.perimeter(E) >= 0 && domain.sameOnSurface(S, E)
               ? LoopShape::Round
               : LoopShape::Open;
}

// Every trim of the loop runs along the domain's edge: it bounds nothing the domain does not.
bool alongEdge(const NaIgesLoop& loop, const FaceDomain& domain) {
    return !loop.empty() && std::all_of(loop.begin(), loop.end(), [&](const NaIgesTrimPair& p) {
        return p.parameter && domain.onEdge(*p.parameter);
    });
}

// The face between Round chains: the face lies on the left of its boundaries, so from the end of
// each chain the domain's edge is followed counter-clockwise to the start of the next chain met,
// until the loop comes back to its first chain. A circle round a sphere gives the sphere on one
// side of it; two give the band between them.
std::vector<NaIgesLoop> joinRound(std::vector<NaIgesLoop>& chains, const FaceDomain& domain) {
    std::vector<Na2DPoint> starts, ends;
    // The starts not taken yet, by where they lie on the edge; a loop's first chain stays among
    // them until the loop comes back to it.
    std::set<std::pair<double, std::size_t>> open;
    for (std::size_t k = 0; k < chains.size(); ++k) {
        starts.push_back(startOf(*chains[k].front().parameter));
        ends.push_back(endOf(*chains[k].back().parameter));
        open.emplace(domain.perimeter(starts[k]), k);
    }
    std::vector<NaIgesLoop> loops;
    while (!open.empty()) {
        const std::size_t first = open.begin()->second;
        NaIgesLoop loop;
        for (std::size_t c = first;;) {
            for (NaIgesTrimPair& p : chains[c]) loop.push_back(std::move(p));
            auto next = open.lower_bound({domain.perimeter(ends[c]), 0});
            if (next == open.end()) next = open.begin();
            const std::size_t n = next->second;
            open.erase(next);
            loop.push_back(parameterPolyline(domain.edgePath(ends[c], starts[n])));
            if (n == first) break;
            c = n;
        }
        loops.push_back(std::move(loop));
    }
    return loops;
}

// Readies the loops of a face (the outer boundary first, empty when it has none) for its
// surface, which alignToTrims lines up with them, in the file's parameters: the trimmed
// tessellation keeps what an odd number of closed loops encloses. Gaps the surface collapses
// are closed (closeGaps); a boundary along the domain's edge (a sphere's seam and poles) stands
// for the domain. Round chains (circles round the surface) make the face between them (joinRound),
// less the closed loops within. Without them the closed loops are the face's boundaries as
// given, with the domain's edge among them when the face has no outer boundary or one along
// the edge. True when the face keeps trims; false for the whole surface, untrimmed.
bool prepareLoops(Na3DNurbsSurface& surface, const NaIgesSurfaceForm& form,
                  std::vector<NaIgesLoop>& loops) {
    alignToTrims(surface, loops);
    const FaceDomain domain(surface, form);
    if (!domain.valid() || loops.empty()) return false;
    const bool outerGiven = !loops.front().empty();
    std::vector<NaIgesLoop> kept, round;
    bool edge = !outerGiven;
    for (NaIgesLoop& loop : loops) {
        if (loop.empty()) continue;
        const LoopShape shape = closeGaps(loop, domain);
        if (alongEdge(loop, domain))
            edge = true;
        else if (shape == LoopShape::Round)
            round.push_back(std::move(loop));
        else
            kept.push_back(std::move(loop));
    }
    loops.clear();
    if (!round.empty()) {
        loops = joinRound(round, domain);
    } else if (edge && !kept.empty()) {
        loops.emplace_back();
        loops.back().push_back(parameterPolyline(domain.rectangle()));
    }
    for (NaIgesLoop& loop : kept) loops.push_back(std::move(loop));
    return !loops.empty();
}

// The trims' parameter curves from the file's parameters into the surface's, where they differ
// (ParameterMap): each as the polyline of its points mapped, sixteen to a span of the curve,
// each point at the curve's parameter it was taken at, so that the polyline's parameter follows
// the curve's as the model-space curve's may.
void mapTrims(std::vector<NaIgesLoop>& loops, const Na3DNurbsSurface& surface,
              const NaIgesSurfaceForm& form) {
    const ParameterMap map(surface, form);
    if (map.identity()) return;
    const FaceDomain domain(surface, NaIgesSurfaceForm());
    for (NaIgesLoop& loop : loops)
        for (NaIgesTrimPair& p : loop) {
            if (!p.parameter) continue;
            const Na2DNurbsCurve& c = *p.parameter;
            double t0, t1;
            if (!c.getParamRange(t0, t1)) continue;
            std::vector<double> ends = {t0};
            for (const double k : c.getKnots())
                if (k > ends.back() && k < t1) ends.push_back(k);
            ends.push_back(t1);
            // Fewer a span for a curve of very many spans: the points stay within 65536.
            const int each = static_cast<int>(std::clamp<std::size_t>(65536 / ends.size(), 1, 16));
            std::vector<Na2DPoint> points;
            std::vector<double> at;
            for (std::size_t i = 0; i + 1 < ends.size(); ++i)
                for (int j = i == 0 ? 0 : 1; j <= each; ++j) {
                    Na2DPoint q;
                    at.push_back(ends[i] + (ends[i + 1] - ends[i]) * j / each);
                    c.getPoint(q, at.back());
                    points.push_back(map(q));
                }
            // A loop ends where it begins, to the digit: the figure turns a model-space trim
            // round when the far end of its parameter curve lies nearer its start.
            if (domain.same(points.front(), points.back())) points.back() = points.front();
            std::unique_ptr<Na3DNurbsCurve> model = std::move(p.model);
            p = parameterPolyline(points, at);
            p.model = std::move(model);
        }
}

// The figure of a trimmed surface: the trims first, then the surface, which lines up each
// model-space trim with its parameter curve and builds the display once.
Na3DViewNurbsSurface* trimmedFigure(Na3DViewMaterial* material, std::vector<NaIgesLoop>& loops,
                                    std::unique_ptr<Na3DNurbsSurface> surface) {
    auto* figure = new Na3DViewNurbsSurface;
    figure->setMaterial(material);
    for (NaIgesLoop& loop : loops)
        for (NaIgesTrimPair& p : loop)
            figure->addTrimCurve(p.model.release(), p.parameter.release());
    figure->setGeometry(surface.release());
    return figure;
}

// The parameter-space form of a model-space curve in a plane's frame: its control points
// projected onto the axes from the origin (exact: the projection is affine), weights kept.
std::unique_ptr<Na2DNurbsCurve> projectedCurve(const Na3DNurbsCurve& c, const Na3DPoint& origin,
                                               const Na3DPoint& e1, const Na3DPoint& e2) {
    std::vector<Na2DHPoint> points;
    for (const Na3DHPoint& q : c.getHControlPoints()) {
        const Na3DPoint d(q[0] - q[3] * origin.x, q[1] - q[3] * origin.y, q[2] - q[3] * origin.z);
        points.emplace_back(dotProduct(d, e1), dotProduct(d, e2), q[3]);
    }
    return std::make_unique<Na2DNurbsCurve>(c.getKnots(), points, c.getDegree(), c.isClosed(),
                                            false);
}

// Two unit axes of the plane of unit normal n, e1 × e2 = n.
void planeAxes(const Na3DPoint& n, Na3DPoint& e1, Na3DPoint& e2) {
    // Across the normal from the world axis it is least along.
    const Na3DPoint axis = std::fabs(n.x) <= std::fabs(n.y) && std::fabs(n.x) <= std::fabs(n.z)
                               ? Na3DPoint(1, 0, 0)
                           : std::fabs(n.y) <= std::fabs(n.z) ? Na3DPoint(0, 1, 0)
                                                              : Na3DPoint(0, 0, 1);
    e1 = crossProduct(axis, n).normalized();
    e2 = crossProduct(n, e1);
}

}  // namespace

// A plane (108) has no parametrisation of its own: the face is the plane bounded by its trims'
// model-space curves. Its surface is the bilinear patch, in a frame of the plane, over the box of
// those curves, whose parameters are lengths along the frame's axes; each trim's parameter curve
// is its model curve projected onto them. The plane's own matrix places it. Null when the plane
// has no normal or the trims have no model-space curve or enclose nothing.
std::unique_ptr<Na3DNurbsSurface> NaIgesReadContext::planarFace(const NaIgesEntry& entry,
                                                                const NaIgesFields& f,
                                                                std::vector<NaIgesLoop>& loops) {
    require(f, 5);
    const Na3DPoint abc(real(f, 1), real(f, 2), real(f, 3));
    const double d = real(f, 4);
    const double length = abc.length();
    if (!(length > 0) || !std::isfinite(length)) return nullptr;
    Na3DPoint n = abc * (1 / length), e1, e2;
    Na3DPoint onPlane = n * (d / length);
    planeAxes(n, e1, e2);
    if (const Na3DTMatrix* m = matrixOf(entry.matrixPointer())) {
        Na3DPoint a, b, c;
        m->transformPoint(a, onPlane);
        m->transformPoint(b, onPlane + e1);
        m->transformPoint(c, onPlane + e2);
        // Judged against the lengths the matrix gives the axes.
        n = naDirection(crossProduct(b - a, c - a), (b - a).length() * (c - a).length());
        if (n == Na3DPoint()) return nullptr;
        onPlane = a;
        planeAxes(n, e1, e2);
    }
    NaPointBounds box;
    for (const NaIgesLoop& loop : loops)
        for (const NaIgesTrimPair& p : loop) {
            if (!p.model) continue;
            for (const Na3DHPoint& q : p.model->getHControlPoints())
                if (std::fabs(q[3]) > 0) box.add(q[0] / q[3], q[1] / q[3], q[2] / q[3]);
        }
    if (box.empty()) return nullptr;
    // The frame's origin: the box's centre dropped onto the plane, so that the parameters stay
    // small beside the coordinates.
    const Na3DPoint centre = (box.lo() + box.hi()) * 0.5;
    const Na3DPoint origin = centre - n * dotProduct(centre - onPlane, n);
    double u0 = HUGE_VAL, u1 = -HUGE_VAL, v0 = HUGE_VAL, v1 = -HUGE_VAL;
    for (NaIgesLoop& loop : loops) {
        NaIgesLoop kept;
        for (NaIgesTrimPair& p : loop) {
            if (!p.model) continue;
            p.parameter = projectedCurve(*p.model, origin, e1, e2);
            for (const Na2DHPoint& q : p.parameter->getHControlPoints()) {
                if (!(std::fabs(q[2]) > 0)) continue;
                u0 = std::min(u0, q[0] / q[2]);
                u1 = std::max(u1, q[0] / q[2]);
                v0 = std::min(v0, q[1] / q[2]);
                v1 = std::max(v1, q[1] / q[2]);
            }
            kept.push_back(std::move(p));
        }
        loop.swap(kept);
    }
    // A box without area in the plane holds no face; judged against the curves' own extent.
    if (!(u1 - u0 > 1e-9 * box.diagonal()) || !(v1 - v0 > 1e-9 * box.diagonal())) return nullptr;
    std::vector<Na3DHPoint> net;
    for (const double v : {v0, v1})
        for (const double u : {u0, u1}) {
            const Na3DPoint p = origin + e1 * u + e2 * v;
            net.emplace_back(p.x, p.y, p.z, 1.0);
        }
    auto surface = std::make_unique<Na3DNurbsSurface>(std::vector<double>{u0, u0, u1, u1},
                                                      std::vector<double>{v0, v0, v1, v1}, 2, 2,
                                                      net, 1, 1, false, false, false, 0.1);
    if (surface->isEmpty()) return nullptr;
    return surface;
}

int NaIgesReadContext::entityType(int pointer) {
    if (pointer == 0) return 0;
    NaIgesEntry entry;
    readEntry(pointer, entry);
    return entry.type();
}

void NaIgesReadContext::leftOutFace(int faceType, int surfaceType) {
    leftOut(naIgesEntityKindName(surfaceType) + L"上の" + naIgesEntityKindName(faceType));
}

// The face of a 143 or 144 over the surface at `surfacePointer`, bounded by `loops` (the outer
// boundary first, empty when the face has none): null, and counted as left out, when the surface
// is of a kind this reader does not take.
Na3DViewNurbsSurface* NaIgesReadContext::makeFace(const NaIgesEntry& face, int surfacePointer,
                                                  int surfaceType,
                                                  std::unique_ptr<Na3DNurbsSurface> surface,
                                                  const NaIgesSurfaceForm& form,
                                                  std::vector<NaIgesLoop>& loops) {
    if (surfaceType == 108) {
        NaIgesEntry plane;
        NaIgesFields fields;
        readEntity(surfacePointer, fields, plane);
        surface = planarFace(plane, fields, loops);
    }
    if (!surface) {
        leftOutFace(face.type(), surfaceType);
        return nullptr;
    }
    // The trimmed display samples a surface of revolution round its axis no finer than its
    // spans where the generatrix ends on the axis (a sphere's poles, a cone's apex): a trimmed
    // face there is made of spans of a sixteenth of a quarter turn, as finely as the display
    // samples along the generatrix. (Its net grows sixteen times: not for a generatrix of more
    // than a thousand points.)
    if (prepareLoops(*surface, form, loops) && form.meetsAxis &&
        surface->getControlPointCount(1) <= 1024)
        if (std::unique_ptr<Na3DNurbsSurface> finer =
                surfaceOfEntity(surfacePointer, face.type() == 144, 16)) {
            alignToTrims(*finer, loops);
            surface = std::move(finer);
        }
    mapTrims(loops, *surface, form);
    return trimmedFigure(colourMaterial(face.colour()), loops, std::move(surface));
}

void NaIgesReadContext::makeBoundedSurface(const NaIgesEntry& e, const NaIgesFields& f,
                                           std::vector<Na3DViewFigureBase*>& out) {
    ++surfaceCount;
    require(f, 4);
    const std::int64_t n = integer(f, 3);
    require(f, n + 4);
    const int surfacePointer = integer(f, 2);
    const int surfaceType = entityType(surfacePointer);
    NaIgesSurfaceForm form;
    std::unique_ptr<Na3DNurbsSurface> surface =
        surfaceType == 108 ? nullptr : surfaceOfEntity(surfacePointer, false, 1, &form);
    if (!surface && surfaceType != 108) {
        leftOutFace(e.type(), surfaceType);
        return;
    }
    // The first boundary is the outer one.
    std::vector<NaIgesLoop> loops;
    NaIgesEntry boundary;
    NaIgesFields fields;
    for (std::int64_t k = 1; k <= n; ++k) {
        readEntity(integer(f, static_cast<std::size_t>(k + 3)), fields, boundary);
        if (boundary.type() != 141) continue;
        loops.emplace_back();
        parseBoundary(loops.back(), fields);
        transformModelCurves(loops.back(), 0, matrixOf(boundary.matrixPointer()));
    }
    if (Na3DViewNurbsSurface* figure =
            makeFace(e, surfacePointer, surfaceType, std::move(surface), form, loops))
        out.push_back(figure);
}

void NaIgesReadContext::makeTrimmedSurface(const NaIgesEntry& e, const NaIgesFields& f,
                                           std::vector<Na3DViewFigureBase*>& out) {
    ++surfaceCount;
    require(f, 5);
    const std::int64_t inner = integer(f, 3);
    if (inner < 0) broken();
    // Every inner boundary pointer the count promises must be there.
    require(f, inner + 5);
    const int surfacePointer = integer(f, 1);
    const int surfaceType = entityType(surfacePointer);
    const bool planar = surfaceType == 108;
    NaIgesSurfaceForm form;
    std::unique_ptr<Na3DNurbsSurface> surface =
        planar ? nullptr : surfaceOfEntity(surfacePointer, true, 1, &form);
    if (!surface && !planar) {
        leftOutFace(e.type(), surfaceType);
        return;
    }
    // The outer boundary first, empty when the face has none (PTO 0: the domain's edge).
    std::vector<NaIgesLoop> loops;
    NaIgesEntry curve;
    NaIgesFields fields;
    auto take = [&](int pointer) {
        loops.emplace_back();
        if (pointer == 0) return;
        readEntity(pointer, fields, curve);
        if (curve.type() != 142) return;
        parseCurveOnSurface(fields, loops.back(), planar);
        transformModelCurves(loops.back(), 0, matrixOf(curve.matrixPointer()));
    };
    take(integer(f, 4));
    for (std::int64_t k = 1; k <= inner; ++k) take(integer(f, static_cast<std::size_t>(k + 4)));
    if (Na3DViewNurbsSurface* figure =
            makeFace(e, surfacePointer, surfaceType, std::move(surface), form, loops))
        out.push_back(figure);
}

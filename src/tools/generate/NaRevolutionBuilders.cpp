#include "tools/generate/NaRevolutionBuilders.h"

#include <algorithm>
#include <cmath>

#include "foundation/Na3DTriangle.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaRotationAngles.h"
#include "foundation/NaTolerance.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"

namespace {

constexpr double kDegree = 0.0174532925199433;

Na3DTMatrix translation(const Na3DPoint& p) {
    Na3DTMatrix m;
    setTranslateMatrix(m, p.x, p.y, p.z);
    return m;
}

Na3DTMatrix rotationXYZ(double ax, double ay, double az) {
    Na3DTMatrix m;
    setRotateXYZMatrix(m, ax, ay, az);
    return m;
}

Na3DPoint apply(const Na3DTMatrix& m, const Na3DPoint& p) {
    Na3DPoint r;
    m.transformPoint(r, p);
    return r;
}

// For the unit tangents of the circles (or their zero vector on the axis).
bool isZeroVector(const Na3DPoint& v) {
    return std::fabs(v.x) < 1e-7 && std::fabs(v.y) < 1e-7 && std::fabs(v.z) < 1e-7;
}

// The revolution comes back onto its start: no end faces then. The angle (degrees) and the scale
// factor are judged as they stand; the shifts are lengths the user typed, and any shift but none
// keeps the revolution off its start, however small the profile is drawn.
bool returnsOntoItself(const NaRevolutionParams& p) {
    return !(std::fabs(360.0 - p.angle) > NaEpsilon || std::fabs(p.scale - 1.0) > NaEpsilon ||
             p.axialShift != 0 || p.radialShift != 0);
}

// The last step puts the profile exactly where the first one has it: a whole turn (or whole
// turns of twist) that comes back onto itself.
bool lastStepIsFirst(const NaRevolutionParams& p) {
    const double twistTurns = p.twist / 360.0;
    return returnsOntoItself(p) &&
           std::fabs(twistTurns - std::round(twistTurns)) * 360.0 <= NaEpsilon;
}

void addFaces(NaTPolyMesh& out, const NaPolyLine& source, const NaRevolutionFrame& frame,
              int divisions) {
    std::vector<Na3DTriangle> start;
    NaPolyLine copy(source);
    if (copy.triangulateToTriangles(start))
        for (const Na3DTriangle& t : start) out.addTriangle(t, 0);
    NaPolyLine end(source);
    end.transform(frame.step(divisions));
    end.recalcBoundingBox();
    end.rebuildOpenPointIndex();
    std::vector<Na3DTriangle> last;
    if (end.triangulateToTriangles(last))
        for (const Na3DTriangle& t : last)
            out.addTriangle(Na3DTriangle(t.getPoint0(), t.getPoint2(), t.getPoint1()), 0);
}

Na3DPoint polyLineCentre(const NaPolyLine& polyline) {
    Na3DPoint sum;
    const int n = polyline.getPointCount();
    for (int i = 0; i < n; ++i) {
        Na3DPoint p;
        polyline.getPoint(p, i);
        sum += p;
    }
    return n > 0 ? sum * (1.0 / n) : sum;
}

}  // namespace

NaRevolutionFrame::NaRevolutionFrame(const NaRevolutionParams& params, const Na3DPoint& reference)
    : m_params(params) {
    // Directions only: the axis's length and the reference's distance from it do not matter,
    // however small the profile is drawn. A reference on the axis (a cross product no longer
    // than rounding leaves of the two lengths) gives the axis alone.
    const Na3DPoint d = naScaledDirection(params.axisDirection);
    const Na3DPoint r = reference - params.axisPoint;
    const Na3DPoint z = naScaledDirection(crossProduct(d, r));
    const double onAxis = naRoundingAllowance(
        std::max(naLargestCoordinate(reference), naLargestCoordinate(params.axisPoint)));
    const bool onTheAxis = !(crossProduct(d, r).length() > onAxis * d.length());
    // Angles start defined: the helpers leave them untouched on a degenerate direction.
    double ax = 0, ay = 0, az = 0;
    if (onTheAxis)
        getRotateAnglesXToDirection(ay, az, d);
    else if (!getRotateAnglesFromAxes(ax, ay, az, d, z))
        ax = ay = az = 0;
    setRotateXYZMatrix(m_rotation, ax, ay, az);
    setInverseRotateXYZMatrix(m_inverseRotation, ax, ay, az);
    m_toLocal = m_inverseRotation * translation(-params.axisPoint);
    m_toWorld = translation(params.axisPoint) * m_rotation;
    m_localReference = apply(m_toLocal, reference);
}

Na3DTMatrix NaRevolutionFrame::step(int k) const {
    const int n = m_params.divisions < 1 ? 1 : m_params.divisions;
    return stepAt(static_cast<double>(k) / n);
}

Na3DTMatrix NaRevolutionFrame::stepAt(double t) const {
    Na3DTMatrix s;
    const double f = (m_params.scale - 1.0) * t + 1.0;
    setScaleMatrix(s, f, f, f);
    const Na3DTMatrix q = rotationXYZ(0, 0, m_params.twist * kDegree * t);
    const Na3DTMatrix dk = translation(m_localReference) * q * s * translation(-m_localReference);
    Na3DTMatrix h;
    setTranslateMatrix(h, m_params.axialShift * t, m_params.radialShift * t, 0);
    const Na3DTMatrix a = rotationXYZ(m_params.angle * kDegree * t, 0, 0);
    return m_toWorld * a * h * dk * m_toLocal;
}

void revolvePoint(NaPolyLine& out, const Na3DPoint& point, const NaRevolutionParams& params) {
    const NaRevolutionFrame frame(params, point);
    const int n = params.divisions < 1 ? 1 : params.divisions;
    Na3DPoint previous = point;
    for (int k = 1; k <= n; ++k) {
        const Na3DPoint next = apply(frame.step(k), point);
        out.addSegment(Na3DSegment(previous, next), 0);
        previous = next;
    }
}

void revolveSegments(NaTPolyMesh& out, const std::vector<Na3DSegment>& segments,
                     const Na3DPoint& reference, const NaRevolutionParams& params) {
    const NaRevolutionFrame frame(params, reference);
    const int n = params.divisions < 1 ? 1 : params.divisions;
    std::vector<Na3DTMatrix> steps;
    steps.reserve(static_cast<size_t>(n) + 1);
    for (int k = 0; k <= n; ++k) steps.push_back(frame.step(k));
    // A revolution that comes back onto itself closes on the profile's own points: the turned
    // ones differ from them by the rounding of the turn, which grows with the model's size
    // until the mesh no longer takes them for the same points.
    const bool closes = lastStepIsFirst(params);
    for (const Na3DSegment& s : segments) {
        Na3DPoint a = s.getPoint0(), b = s.getPoint1();
        const Na3DPoint s0 = a, s1 = b;
        for (int k = 0; k < n; ++k) {
            const bool last = closes && k + 1 == n;
            const Na3DPoint c = last ? s0 : apply(steps[k + 1], s0);
            const Na3DPoint d = last ? s1 : apply(steps[k + 1], s1);
            out.addTriangle(Na3DTriangle(a, d, b), 0);
            out.addTriangle(Na3DTriangle(a, c, d), 0);
            a = c;
            b = d;
        }
    }
}

void revolveSegment(NaTPolyMesh& out, const Na3DSegment& segment,
                    const NaRevolutionParams& params) {
    const Na3DPoint mid = (segment.getPoint0() + segment.getPoint1()) * 0.5;
    revolveSegments(out, {segment}, mid, params);
    out.lock();
}

void revolvePolyLine(NaTPolyMesh& out, const NaPolyLine& polyline,
                     const NaRevolutionParams& params) {
    const Na3DPoint centre = polyLineCentre(polyline);
    std::vector<Na3DSegment> segments;
    std::vector<char> values;
    polyline.getSegments(segments, values);
    revolveSegments(out, segments, centre, params);
    if (params.endFaces && !returnsOntoItself(params)) {
        const NaRevolutionFrame frame(params, centre);
        addFaces(out, polyline, frame, params.divisions < 1 ? 1 : params.divisions);
    }
    out.lock();
}

int revolutionArcCount(double angleDegrees, int divisions) {
    int arcs = static_cast<int>(std::fabs(angleDegrees) / 90.0);
    if (std::fabs(std::fmod(angleDegrees, 90.0)) > NaEpsilon) ++arcs;
    return divisions > arcs ? divisions : arcs;
}

bool makeRevolvedNurbsSurface(Na3DNurbsSurface& out, const Na3DNurbsCurve& profile,
                              const NaRevolutionParams& params) {
    const int m = profile.getControlPointCount();
    if (m == 0) return false;
    Na3DPoint centre;
    for (int i = 0; i < m; ++i) {
        Na3DPoint p;
        profile.getControlPoint(p, static_cast<unsigned>(i));
        centre += p;
    }
    centre = centre * (1.0 / m);
    const NaRevolutionFrame frame(params, centre);
    const Na3DTMatrix& W = frame.toLocal();
    const Na3DTMatrix& V = frame.toWorld();

    const int arcs = revolutionArcCount(params.angle, params.divisions);
    const double delta = params.angle * kDegree / arcs;
    const double midWeight = std::cos(delta / 2);
    const int columns = 2 * arcs + 1;
    std::vector<Na3DHPoint> net(static_cast<size_t>(m) * columns, Na3DHPoint(0, 0, 0, 0));
    auto at = [&](int i, int j) -> Na3DHPoint& { return net[static_cast<size_t>(i + j * m)]; };
    auto homogeneous = [](const Na3DPoint& p, double w) {
        return Na3DHPoint(p.x * w, p.y * w, p.z * w, w);
    };

    // The exact circle of every control point: end points at the arc boundaries, the middle
    // point where the two end tangents meet, weighted by cos of half the arc.
    for (int i = 0; i < m; ++i) {
        Na3DHPoint h;
        profile.getHControlPoint(h, static_cast<unsigned>(i));
        double w = 1.0;
        profile.getWeight(w, static_cast<unsigned>(i));
        Na3DPoint cart;
        profile.getControlPoint(cart, static_cast<unsigned>(i));
        at(i, 0) = h;
        const Na3DPoint L = apply(W, cart);
        const Na3DPoint O(L.x, 0, 0);
        Na3DPoint u(0, L.y, L.z);
        const double r = u.length();
        // The direction from the axis, however near to it a small profile lies.
        u = naScaledDirection(u);
        u.normalize();
        const Na3DPoint v = crossProduct(Na3DPoint(1, 0, 0), u);
        // Where the end tangents of an arc meet: on the arc's middle radius, r / cos(delta / 2)
        // from the axis (a point on the axis keeps its place). Worked out from the angles rather
        // than by crossing the tangent lines, which a profile far out or very small would meet
        // only within a fixed distance.
        const bool onAxis = isZeroVector(u);
        const double reach = r / std::cos(delta / 2);
        Na3DPoint p0 = L;
        for (int k = 1; k <= arcs; ++k) {
            const double c = std::cos(k * delta), s = std::sin(k * delta);
            const Na3DPoint p2 = O + u * (r * c) + v * (r * s);
            at(i, 2 * k) = homogeneous(apply(V, p2), w);
            const double half = (k - 0.5) * delta;
            const Na3DPoint mid =
                onAxis ? p0 : O + u * (reach * std::cos(half)) + v * (reach * std::sin(half));
            at(i, 2 * k - 1) = homogeneous(apply(V, mid), w * midWeight);
            p0 = p2;
        }
    }

    // Scale, shift and twist grow column by column about each column's own centre.
    const Na3DTMatrix& R = frame.rotation();
    const Na3DTMatrix& Rinv = frame.inverseRotation();
    for (int j = 1; j < columns; ++j) {
        Na3DPoint cj;
        for (int i = 0; i < m; ++i) {
            const Na3DHPoint& h = at(i, j);
            cj += Na3DPoint(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
        }
        cj = cj * (1.0 / m);
        const double alpha = j * delta / 2;
        const double f = static_cast<double>(j) / (2 * arcs);
        Na3DTMatrix shift, scale, unturn;
        setTranslateMatrix(shift, params.axialShift * f, params.radialShift * f, 0);
        const double sf = (params.scale - 1.0) * f + 1.0;
        setScaleMatrix(scale, sf, sf, sf);
        setInverseRotateXYZMatrix(unturn, alpha, 0, 0);
        const Na3DTMatrix mj = translation(cj) * R * rotationXYZ(alpha, 0, 0) * shift *
                               rotationXYZ(0, 0, params.twist * kDegree * f) * scale * unturn *
                               Rinv * translation(-cj);
        for (int i = 0; i < m; ++i) {
            Na3DHPoint& h = at(i, j);
            const double w = h[3];
            h = homogeneous(apply(mj, Na3DPoint(h[0] / w, h[1] / w, h[2] / w)), w);
        }
    }

    // Each rational quadratic arc raised to a cubic: the inner points at a third and two thirds.
    std::vector<Na3DHPoint> cubic;
    cubic.reserve(static_cast<size_t>(m) * (3 * arcs + 1));
    for (int k = 0; k < arcs; ++k) {
        for (int i = 0; i < m; ++i) cubic.push_back(at(i, 2 * k));
        for (int i = 0; i < m; ++i)
            cubic.push_back((at(i, 2 * k) + at(i, 2 * k + 1) * 2) * (1.0 / 3));
        for (int i = 0; i < m; ++i)
            cubic.push_back((at(i, 2 * k + 1) * 2 + at(i, 2 * k + 2)) * (1.0 / 3));
    }
    for (int i = 0; i < m; ++i) cubic.push_back(at(i, 2 * arcs));

    const bool closed = std::fabs(params.angle - 360.0) < NaEpsilon &&
                        std::fabs(params.scale - 1.0) < NaEpsilon && params.radialShift == 0 &&
                        params.axialShift == 0 && std::fabs(params.twist) < NaEpsilon;
    int count = 3 * arcs + 1;
    if (closed) {
        cubic.resize(cubic.size() - static_cast<size_t>(m));
        --count;
    }
    std::vector<double> knotsV;
    if (closed) {
        knotsV.push_back(0);
        for (int i = 1; i <= arcs + 2; ++i) knotsV.insert(knotsV.end(), 3, 0.25 * i);
    } else {
        knotsV.assign(4, 0.0);
        for (int i = 1; i < arcs; ++i)
            knotsV.insert(knotsV.end(), 3, static_cast<double>(i) / arcs);
        knotsV.insert(knotsV.end(), 4, 1.0);
    }
    Na3DNurbsSurface surface(profile.getKnots(), knotsV, m, count, cubic, profile.getDegree(), 3,
                             profile.isClosed(), closed, true, 0.1);
    if (surface.isEmpty()) return false;
    out = surface;
    return true;
}

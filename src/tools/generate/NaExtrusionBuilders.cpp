/*
 * Sweeps points, segments, polylines and NURBS curves along a straight vector, turning and scaling
 * them on the way. An NaExtrusionFrame is set up first; the builders then ask its at() for
 * matrices at rising fractions and put the source's own points through them. Lines and meshes
 * sample the sweep at k/n, while a curve's control points become the rows of a surface net. The
 * frame's constructor raises no objection to an unusable vector, so vectorMessage is the check to
 * make beforehand.
 */
#include "tools/generate/NaExtrusionBuilders.h"

#include <cmath>
#include <vector>

#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"

namespace {

Na3DTMatrix translation(const Na3DPoint& p) {
    Na3DTMatrix m;
    setTranslateMatrix(m, p.x, p.y, p.z);
    return m;
}

Na3DPoint apply(const Na3DTMatrix& m, const Na3DPoint& p) {
    Na3DPoint r;
    m.transformPoint(r, p);
    return r;
}

}  // namespace

NaExtrusionFrame::NaExtrusionFrame(const Na3DPoint& vector, const Na3DPoint& centre,
                                   double rotationDegrees, double scale)
    : m_length(vector.length()), m_rotation(rotationDegrees * 0.0174532925199433), m_scale(scale) {
    // Angles start defined: a vector too short for a direction keeps the identity frame.
    double ax = 0, ay = 0;
    getRotateAnglesZToDirection(ax, ay, naScaledDirection(vector));
    Na3DTMatrix r, ri;
    setRotateXYZMatrix(r, ax, ay, 0);
    setInverseRotateXYZMatrix(ri, ax, ay, 0);
    // The centre goes to the origin before the inverse turn, and the way back turns before it
    // moves; in another order the two matrices would no longer undo each other.
    m_toFrame = ri * translation(-centre);
    m_toWorld = translation(centre) * r;
}

std::wstring NaExtrusionFrame::vectorMessage(const Na3DPoint& vector) {
    // Any length but none extrudes: a profile drawn in metres is pushed out by thousandths.
    if (naScaledDirection(vector).length() == 0 || !std::isfinite(vector.length()))
        return L"押し出す方向には、長さが0より大きいベクトルを指定して下さい。";
    return {};
}

Na3DTMatrix NaExtrusionFrame::at(double w) const {
    Na3DTMatrix rz, t, s;
    setRotateXYZMatrix(rz, 0, 0, w * m_rotation);
    setTranslateMatrix(t, 0, 0, w * m_length);
    // Linear from 1 to m_scale: with a scale of 0.5, k is 0.75 halfway and 0.5 at the far end.
    const double k = w * (m_scale - 1) + 1;
    setScaleMatrix(s, k, k, 1);
    // Read from right to left: into the frame, scale, move along Z, turn about Z, back to the
    // world. Scale and turn work about the origin, so they keep to the axis only while the section
    // is inside the frame.
    return m_toWorld * rz * t * s * m_toFrame;
}

void extrudePoint(NaPolyLine& out, const Na3DPoint& point, const NaExtrusionFrame& frame,
                  int divisions) {
    const int n = divisions < 1 ? 1 : divisions;
    Na3DPoint previous = point;
    for (int k = 1; k <= n; ++k) {
        // Each position comes from the original point, not from the previous one, so rounding does
        // not build up over many divisions.
        const Na3DPoint next = apply(frame.at(static_cast<double>(k) / n), point);
        out.addSegment(Na3DSegment(previous, next), 0);
        previous = next;
    }
}

namespace {

// The walls of every segment, ring after ring; returns the last ring.
std::vector<Na3DSegment> walls(NaTPolyMesh& out, const std::vector<Na3DSegment>& source,
                               const NaExtrusionFrame& frame, int n) {
    std::vector<Na3DSegment> prev = source, cur = source;
    for (int k = 1; k <= n; ++k) {
        const Na3DTMatrix m = frame.at(static_cast<double>(k) / n);
        for (size_t j = 0; j < source.size(); ++j)
            cur[j] = Na3DSegment(apply(m, source[j].getPoint0()), apply(m, source[j].getPoint1()));
        for (size_t j = 0; j < source.size(); ++j) {
            // Both triangles of a wall quad run along the diagonal from prev's point 1 to cur's
            // point 0, in opposite directions, which keeps their facing the same. Four segments in
            // three divisions give 24 triangles.
            out.addTriangle(
                Na3DTriangle(prev[j].getPoint0(), prev[j].getPoint1(), cur[j].getPoint0()), 0);
            out.addTriangle(
                Na3DTriangle(prev[j].getPoint1(), cur[j].getPoint1(), cur[j].getPoint0()), 0);
        }
        std::swap(prev, cur);
    }
    // The swap has just put the newest ring into prev; cur holds the one before it, which for n =
    // 1 is the source itself.
    return prev;
}

}  // namespace

void extrudeSegment(NaTPolyMesh& out, const Na3DSegment& segment, const NaExtrusionFrame& frame,
                    int divisions) {
    walls(out, {segment}, frame, divisions < 1 ? 1 : divisions);
    out.lock();
}

void extrudePolyLine(NaTPolyMesh& out, const NaPolyLine& polyline, const NaExtrusionFrame& frame,
                     int divisions, bool topFace, bool bottomFace) {
    std::vector<Na3DSegment> source;
    std::vector<char> values;
    polyline.getSegments(source, values);
    const std::vector<Na3DSegment> last = walls(out, source, frame, divisions < 1 ? 1 : divisions);
    if (topFace) {
        NaPolyLine top;
        for (const Na3DSegment& s : last) top.addSegment(s, 0);
        std::vector<Na3DTriangle> t;
        // A failed triangulation drops just this face; the walls already added stay.
        if (top.triangulateToTriangles(t))
            for (const Na3DTriangle& tri : t) out.addTriangle(tri, 0);
    }
    if (bottomFace) {
        NaPolyLine bottom(polyline);
        std::vector<Na3DTriangle> t;
        if (bottom.triangulateToTriangles(t))
            for (const Na3DTriangle& tri : t)
                out.addTriangle(Na3DTriangle(tri.getPoint0(), tri.getPoint2(), tri.getPoint1()), 0);
    }
    out.lock();
}

bool buildSurfaceFromCurve(Na3DNurbsSurface& out, const Na3DNurbsCurve& curve,
                           const NaExtrusionFrame& frame, int divisions) {
    const int d = divisions < 1 ? 1 : divisions;
    // d cubic spans need d + 3 control rows. For d = 2 that is five rows, at the fractions 0,
    // 0.25, 0.5, 0.75 and 1.
    const int rows = d + 3, nu = curve.getControlPointCount();
    if (nu == 0) return false;
    std::vector<Na3DHPoint> net;
    net.reserve(static_cast<size_t>(nu) * rows);
    for (int f = 0; f < rows; ++f) {
        const Na3DTMatrix m = frame.at(static_cast<double>(f) / (d + 2));
        for (int i = 0; i < nu; ++i) {
            Na3DPoint p;
            double w = 1;
            curve.getWeight(w, static_cast<unsigned>(i));
            if (w >= NaEpsilon) curve.getControlPoint(p, static_cast<unsigned>(i));
            p = apply(m, p);
            // The net holds homogeneous points, row after row with the curve's index running
            // fastest. The matrix acts on the plain position and the weight is multiplied in
            // afterwards, so each row keeps the curve's weights.
            net.emplace_back(w * p.x, w * p.y, w * p.z, w);
        }
    }
    // Together with the 0 and 1 from the loop, the ends are fourfold, as a clamped cubic needs.
    // For d = 2: 0 0 0 0 0.5 1 1 1 1, nine knots for five rows of degree 3.
    std::vector<double> knotsV(3, 0.0);
    for (int f = 0; f <= d; ++f) knotsV.push_back(static_cast<double>(f) / d);
    knotsV.insert(knotsV.end(), 3, 1.0);
    Na3DNurbsSurface surface(curve.getKnots(), knotsV, nu, rows, net, curve.getDegree(), 3,
                             curve.isClosed(), false, true, 0.1);
    // out is assigned only after this test, so a failure leaves the caller's surface as it was.
    if (surface.isEmpty()) return false;
    out = surface;
    return true;
}

/*
 * Computes texture coordinates for figures by projecting their points through a box in a texture
 * frame. naTextureFrame builds the matrices, naTargetsBox measures the selected targets in that
 * frame, and naApplyTexturePlacement checks, enlarges and recentres the box before it writes to
 * the figures. Triangles, meshes and subdivision faces go through naMapPolygon, one polygon at a
 * time; NURBS surfaces and height fields just receive offsets and scales. Figures are edited in
 * place and no undo record is made here, so a caller that wants undo has to save the old state
 * first.
 */
#include "materials/texture/NaTextureCoordinates.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "document/CTalvixDoc.h"
#include "figures/NaModelTolerance.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/NaHFieldTexMapping.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTriangleTexCoords.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "subdiv/kernel/Na3DSubdivSurfaceElements.h"

namespace {

constexpr double kEps = NaEpsilon;
constexpr double kPi = std::numbers::pi;

Na3DPoint apply(const Na3DTMatrix& m, const Na3DPoint& p) {
    Na3DPoint out;
    m.transformPoint(out, p);
    return out;
}

// The rotation part of T applied to a vector.
Na3DPoint applyVector(const Na3DTMatrix& m, const Na3DPoint& v) {
    // Subtracting the image of the origin removes the translation. With a shift of (5, 0, 0), the
    // vector (1, 0, 0) gives (6, 0, 0) − (5, 0, 0) and stays as it was.
    return apply(m, v) - apply(m, Na3DPoint());
}

// The angle of d against the −x' axis (0..π).
double angleFromMinusX(double dx, double length) {
    // Rounding can push the quotient slightly past ±1, where acos returns NaN, so both ends are
    // caught first. The length must not be zero.
    const double c = -dx / length;
    if (c < kEps - 1) return kPi;
    if (c > 1 - kEps) return 0;
    return std::acos(c);
}

// Makes neighbouring corners differ by no more than about half the count, so a polygon across the
// seam does not run backwards through the whole texture. With a count of 1, the values 0.95, 0.05,
// 0.10 become 0.95, 1.05, 1.10. The index wraps round, so the last corner is also compared with
// the first, and a negative count works through its absolute value.
void seamCorrection(double hc, int n, float* u) {
    const double c = std::fabs(hc);
    for (int k = 0; k < n; ++k) {
        const int next = (k + 1) % n;
        const double a = u[k], b = u[next];
        if (b - a < -c / 2)
            u[next] = static_cast<float>(b + c);
        else if (b - a > c / 2)
            u[k] = static_cast<float>(a + c);
    }
}

}  // namespace

// Returns the world-to-frame matrix and its inverse. A direction that matches none of the six axis
// labels falls back to the view matrices, so the texture is then projected along the view.
NaTextureFrame naTextureFrame(const std::wstring& direction, double rotationDegrees,
                              const Na3DTMatrix& worldToUcs, const Na3DTMatrix& ucsToWorld,
                              const Na3DTMatrix& worldToView, const Na3DTMatrix& viewToWorld) {
    struct Axis {
        const wchar_t* text;
        double ax, ay, az;
    };
    // The label texts are compared character for character with the direction passed in, so they
    // must stay identical to what callers send.
    static const Axis kAxes[] = {{L"Ｘ軸正から", -kPi / 2, -kPi / 2, 0},
                                 {L"Ｘ軸負から", -kPi / 2, kPi / 2, 0},
                                 {L"Ｙ軸正から", kPi / 2, 0, kPi},
                                 {L"Ｙ軸負から", -kPi / 2, 0, 0},
                                 {L"Ｚ軸正から", 0, 0, 0},
                                 {L"Ｚ軸負から", 0, kPi, 0}};
    Na3DTMatrix dw = worldToView, dwInverse = viewToWorld;
    for (const Axis& a : kAxes)
        if (direction == a.text) {
            // The inverse negates the angles and reverses the order of the rotations, and the
            // products below are reversed as well. Changing one side without the other would break
            // the pairing of the two matrices.
            Na3DTMatrix d, dInverse;
            setRotateXYZMatrix(d, a.ax, a.ay, a.az);
            setRotateZYXMatrix(dInverse, -a.ax, -a.ay, -a.az);
            dw = d * worldToUcs;
            dwInverse = ucsToWorld * dInverse;
            break;
        }
    // Turning the frame by theta turns the coordinates measured in it by −theta, hence the
    // opposite signs of the two matrices.
    const double theta = rotationDegrees * 0.0174532925199433;
    Na3DTMatrix rz, rzInverse;
    setRotateXYZMatrix(rz, 0, 0, -theta);
    setRotateXYZMatrix(rzInverse, 0, 0, theta);
    return {rz * dw, dwInverse * rzInverse};
}

// An inverted box means empty: the first point added sets all six limits, and a box without points
// keeps negative extents.
NaTextureBox::NaTextureBox() {
    for (int i = 0; i < 3; ++i) {
        max[i] = -NaHugeValue;
        min[i] = NaHugeValue;
    }
}

void NaTextureBox::add(const Na3DPoint& p) {
    const double c[3] = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i) {
        // Two separate tests rather than an else, because the first point has to set both limits.
        if (c[i] > max[i]) max[i] = c[i];
        if (c[i] < min[i]) min[i] = c[i];
    }
}

// Returns 1 to 6 for −x', +x', −y', +y', −z', +z' by the largest component. Later tests overwrite
// earlier ones, so ties go to the later axis: (1, 1, 0) gives 4, and a zero vector gives 6. The
// length of the normal does not matter.
int naBoxFace(const Na3DPoint& n) {
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int f = 0;
    if (ay <= ax && ax >= az) f = n.x < 0 ? 1 : 2;
    if (ay >= ax && ay >= az) f = n.y < 0 ? 3 : 4;
    if (ax <= az && ay <= az) f = n.z < 0 ? 5 : 6;
    return f;
}

// Points and normal must already be in frame coordinates, and u and v must have room for n values.
// An unknown method leaves them untouched.
void naMapPolygon(const NaTextureMapping& m, const Na3DPoint* p, int n, const Na3DPoint& normal,
                  bool triangleFigure, float* u, float* v) {
    const NaTextureBox& b = m.box;
    // Gives the position between the box limits as a fraction: for limits 2 and 6, the value 3
    // gives 0.25, or 0.75 when counted from the maximum. The extent is a divisor, so it must not
    // be zero; the caller widens the box for that reason.
    auto along = [&b](double value, int axis, bool fromMax) {
        return fromMax ? (value - b.max[axis]) / (b.min[axis] - b.max[axis])
                       : (value - b.min[axis]) / (b.max[axis] - b.min[axis]);
    };
    const double cx = (b.min[0] + b.max[0]) / 2, cy = (b.min[1] + b.max[1]) / 2,
                 cz = (b.min[2] + b.max[2]) / 2;
    switch (m.method) {
        case 0:
            for (int k = 0; k < n; ++k) {
                // The start is added after scaling: start 0.5, count 2 and a quarter of the way
                // across give 1.0.
                u[k] = static_cast<float>(m.hs + m.hc * along(p[k].x, 0, false));
                v[k] = static_cast<float>(m.vs + m.vc * along(p[k].y, 1, false));
            }
            return;
        case 1: {
            // The centroid supplies a direction for corners that lie on the cylinder's axis and
            // have none of their own.
            Na3DPoint g;
            for (int k = 0; k < n; ++k) g += p[k];
            g = g * (n == 3 ? 0.3333333 : 1.0 / n);
            const double eps = m.epsilon;
            // Decides on which side of the seam a point near y' = 0 falls. It matters close to
            // −x', where the result jumps between 0 and a whole turn; at +x' both branches give
            // about half a turn.
            const double sideLimit = triangleFigure ? 0.0 : eps;
            for (int k = 0; k < n; ++k) {
                Na3DPoint d(p[k].x - cx, p[k].y - cy, 0);
                v[k] = static_cast<float>(m.vs + m.vc * along(p[k].z, 2, false));
                // A corner on the axis takes the direction of the polygon's centre, which keeps
                // its u near that of the other corners. If the centre is on the axis too, u is
                // simply 0.
                if (d == Na3DPoint()) {
                    d = Na3DPoint(g.x - cx, g.y - cy, 0);
                    if (d == Na3DPoint()) {
                        u[k] = 0;
                        continue;
                    }
                }
                const double len = d.length();
                if (len < eps) continue;
                // The angle covers only half a turn, so the sign of y' picks the half. A point
                // towards −y' gives 0.25 of the count and one towards +y' gives 0.75: u grows from
                // −x' through −y'.
                const double a = angleFromMinusX(d.x, len);
                u[k] = static_cast<float>(m.hs +
                                          m.hc * (d.y > sideLimit ? 2 * kPi - a : a) / (2 * kPi));
            }
            seamCorrection(m.hc, n, u);
            return;
        }
        case 2: {
            const Na3DPoint c(cx, cy, cz);
            const double eps = m.epsilon;
            for (int k = 0; k < n; ++k) {
                const Na3DPoint q = p[k] - c;
                Na3DPoint h(q.x, q.y, 0);
                // At a pole the horizontal direction vanishes, so the corner is moved one percent
                // towards its two neighbours to borrow theirs. The three weights add up to 1, and
                // the latitude below still uses the unmoved point.
                if (std::fabs(q.x) < eps && std::fabs(q.y) < eps) {
                    const Na3DPoint w =
                        p[k] * 0.99 + p[(k + n - 1) % n] * 0.005 + p[(k + 1) % n] * 0.005;
                    h = Na3DPoint(w.x - cx, w.y - cy, 0);
                    // The borrowed direction can be tiny; scaling it up keeps it from being
                    // rejected by the length test that follows.
                    if (h.length() < eps) h = h * (1 / eps);
                    if (h == Na3DPoint() || q == Na3DPoint()) {
                        u[k] = 0;
                        v[k] = 0;
                        continue;
                    }
                }
                const double hl = h.length();
                if (hl < eps) continue;
                const double a = angleFromMinusX(h.x, hl);
                u[k] = static_cast<float>(m.hs + m.hc * (h.y > eps ? 2 * kPi - a : a) / (2 * kPi));
                // The angle between the point and its horizontal direction is the latitude, and z'
                // gives the sign. With start 0 and count 1, v runs from 0 at the bottom pole over
                // 0.5 at the equator to 1 at the top. The half is added after scaling, so the
                // equator stays at start + 0.5 for any count.
                const double c2 = dotProduct(h, q) / (hl * q.length());
                const double angle = c2 < kEps - 1 ? kPi : c2 > 1 - kEps ? 0 : std::acos(c2);
                const double latitude = q.z < 0 ? -angle : angle;
                v[k] = static_cast<float>(m.vs + m.vc * latitude / kPi + 0.5);
            }
            seamCorrection(m.hc, n, u);
            return;
        }
        case 3: {
            // One face is chosen for the whole polygon from its normal, so that its corners are
            // not split between different projections.
            const int f = naBoxFace(normal);
            for (int k = 0; k < n; ++k) {
                double a = 0, bb = 0;
                switch (f) {
                    // The direction of each axis is picked per face so that, with positive counts
                    // and a right-handed frame, the texture is not mirrored when seen from outside
                    // the box. That is why opposite faces differ in one direction.
                    case 1:
                        a = along(p[k].y, 1, true);
                        bb = along(p[k].z, 2, false);
                        break;
                    case 2:
                        a = along(p[k].y, 1, false);
                        bb = along(p[k].z, 2, false);
                        break;
                    case 3:
                        a = along(p[k].x, 0, false);
                        bb = along(p[k].z, 2, false);
                        break;
                    case 4:
                        a = along(p[k].x, 0, true);
                        bb = along(p[k].z, 2, false);
                        break;
                    case 5:
                        a = along(p[k].y, 1, false);
                        bb = along(p[k].x, 0, false);
                        break;
                    default:
                        a = along(p[k].y, 1, false);
                        bb = along(p[k].x, 0, true);
                        break;
                }
                u[k] = static_cast<float>(m.hs + m.hc * a);
                v[k] = static_cast<float>(m.vs + m.vc * bb);
            }
            return;
        }
        default:
            return;
    }
}

// ---- figures ---------------------------------------------------------------------------------

namespace {

// An empty bit list selects the whole figure; otherwise a part beyond the end of the list counts
// as not selected. The parts list needs one entry per figure, because it is indexed unchecked.
bool selectedPart(const NaTextureTargets& t, size_t i, int part) {
    const std::vector<bool>& bits = t.parts[i];
    return bits.empty() || (part >= 0 && static_cast<size_t>(part) < bits.size() &&
                            bits[static_cast<size_t>(part)]);
}

void meshTriangle(Na3DViewTPolyMesh* mesh, int t, Na3DPoint out[3]) {
    Na3DTriangle tri;
    mesh->getSolid()->getTriangle(tri, t);
    out[0] = tri.getPoint0();
    out[1] = tri.getPoint1();
    out[2] = tri.getPoint2();
}

}  // namespace

// Only selected parts count. If nothing contributes a point, the box comes back inverted.
NaTextureBox naTargetsBox(const NaTextureTargets& targets, const NaTextureFrame& frame) {
    NaTextureBox box;
    auto add = [&box, &frame](const Na3DPoint& p) { box.add(apply(frame.toFrame, p)); };
    for (size_t i = 0; i < targets.figures.size(); ++i) {
        Na3DViewFigureBase* f = targets.figures[i];
        switch (f->getType()) {
            case kFigTriangle: {
                Na3DTriangle& t = static_cast<Na3DViewTriangle*>(f)->triangle();
                add(t.getPoint0());
                add(t.getPoint1());
                add(t.getPoint2());
                break;
            }
            case kFigTriangleMesh: {
                auto* mesh = static_cast<Na3DViewTPolyMesh*>(f);
                if (targets.parts[i].empty()) {
                    NaTPolyMesh* solid = mesh->getSolid();
                    for (int t = 0; solid && t < mesh->getTriangleCount(); ++t) {
                        Na3DPoint c[3];
                        meshTriangle(mesh, t, c);
                        for (const Na3DPoint& p : c) add(p);
                    }
                } else {
                    for (int t = 0; t < mesh->getTriangleCount(); ++t)
                        if (selectedPart(targets, i, t)) {
                            Na3DPoint c[3];
                            meshTriangle(mesh, t, c);
                            for (const Na3DPoint& p : c) add(p);
                        }
                }
                break;
            }
            case kFigNurbsSurface: {
                const Na3DNurbsSurface* s = static_cast<Na3DViewNurbsSurface*>(f)->surface();
                // Measures the control points rather than the surface itself, so the box can be
                // larger than the visible shape.
                for (int iu = 0; s && iu < s->getControlPointCount(1); ++iu)
                    for (int iv = 0; iv < s->getControlPointCount(2); ++iv) {
                        Na3DHPoint h;
                        if (s->getHControlPoint(h, unsigned(iu), unsigned(iv)))
                            add(Na3DPoint(h[0], h[1], h[2]));
                    }
                break;
            }
            case kFigSubdivisionSurface: {
                NaSDivSurfFigure* c = static_cast<Na3DViewSDivSurf*>(f)->controlMesh();
                if (!c) break;
                if (targets.parts[i].empty()) {
                    std::vector<Na3DPoint*> points;
                    c->collectVertexPoints(points);
                    for (const Na3DPoint* p : points) add(*p);
                } else {
                    for (int face = 0; face < c->tableFaceCount(); ++face)
                        if (selectedPart(targets, i, face)) {
                            // Neighbouring faces add shared corners more than once, which does not
                            // change the box.
                            std::vector<Na3DPoint> corners;
                            c->getFace(face, corners);
                            for (const Na3DPoint& p : corners) add(p);
                        }
                }
                break;
            }
            case kFigHeightField: {
                double mx, my, mz, nx, ny, nz;
                static_cast<Na3DViewHField*>(f)->field().getBoundingBox(mx, my, mz, nx, ny, nz);
                // The field's box is converted corner by corner, because its axes need not line up
                // with the frame; k = 3 gives mx, my, nz.
                for (int k = 0; k < 8; ++k)
                    add(Na3DPoint(k & 1 ? mx : nx, k & 2 ? my : ny, k & 4 ? mz : nz));
                break;
            }
            NA_FIG_CASES_NOT_SURFACE:
                break;
        }
    }
    return box;
}

// Each return of false comes before the first figure is touched and before indicatorBox is
// written, so a refused placement leaves both as they were.
bool naApplyTexturePlacement(CTalvixDoc& doc, const NaTextureTargets& targets,
                             const NaTexturePlacementSettings& s, NaOpenGLTexture* texture,
                             const NaTextureFrame& frame, NaTextureBox* indicatorBox) {
    // If no point was added, the extents are negative; the 0.0 in the maximum below keeps them out
    // of the tolerance.
    NaTextureBox box = naTargetsBox(targets, frame);
    // NaEpsilon as it stands for targets of this size (the box is grown by it below).
    const double eps = naLengthTolerance(
        kEps,
        std::max({box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2], 0.0}));
    // Surfaces and height fields take no coordinates from the box, so its flatness does not matter
    // when the targets are nothing else.
    bool surfacesOnly = true;
    for (Na3DViewFigureBase* f : targets.figures) {
        const int type = f->getType();
        if (type != kFigNurbsSurface && type != kFigHeightField) surfacesOnly = false;
    }
    if (!surfacesOnly) {
        // A parallel projection needs extent in both x' and y'. A cylinder is refused for lack of
        // depth only when both of these are present.
        const bool flatXY = box.max[0] - box.min[0] < eps || box.max[1] - box.min[1] < eps;
        if (flatXY && s.method == 0) return false;
        if (!flatXY && s.method == 1 && box.max[2] - box.min[2] < eps) return false;
    }
    if (!texture) return false;
    // Gives each axis of a flat box an extent of two tolerances, so that the divisions in
    // naMapPolygon have something to divide by.
    for (int a = 0; a < 3; ++a) {
        box.max[a] += eps;
        box.min[a] -= eps;
    }
    Na3DPoint r(s.referenceX, s.referenceY, s.referenceZ);
    doc.PointUCSToWorld(r);
    const Na3DPoint rf = apply(frame.toFrame, r);
    const double rc[3] = {rf.x, rf.y, rf.z};
    for (int a = 0; a < 3; ++a) {
        // Moves the box onto the reference point and keeps its size: limits 0 and 10 with the
        // reference at 8 give a shift of −3 and new limits 3 and 13.
        const double shift = (box.min[a] + box.max[a]) / 2 - rc[a];
        box.max[a] -= shift;
        box.min[a] -= shift;
    }
    if (indicatorBox) *indicatorBox = box;
    NaTextureMapping m;
    m.method = s.method;
    m.box = box;
    m.hs = s.horizontalStart;
    m.vs = s.verticalStart;
    // A count near zero becomes a tiny positive one, so the texture is stretched almost to one
    // value. Surfaces and height fields below receive the count as entered.
    m.hc = std::fabs(s.horizontalCount) < kEps ? kEps : double(s.horizontalCount);
    m.vc = std::fabs(s.verticalCount) < kEps ? kEps : double(s.verticalCount);
    m.epsilon = eps;

    for (size_t i = 0; i < targets.figures.size(); ++i) {
        Na3DViewFigureBase* f = targets.figures[i];
        switch (f->getType()) {
            case kFigNurbsSurface: {
                auto* surface = static_cast<Na3DViewNurbsSurface*>(f);
                // An existing mapping is changed in place, and only a missing one is created.
                // NaChangeNSurfTextureCommand copies the mappings when it is constructed, so it
                // has to be constructed before this call.
                NaSurfaceTexMapping* p = surface->getTexture(s.channel);
                if (!p) p = new NaSurfaceTexMapping();
                p->texture = texture;
                p->offsetU = s.horizontalStart;
                p->offsetV = s.verticalStart;
                p->scaleU = s.horizontalCount;
                p->scaleV = s.verticalCount;
                surface->setTexture(p, s.channel);
                break;
            }
            case kFigHeightField: {
                auto* field = static_cast<Na3DViewHField*>(f);
                NaHFieldTexMapping* p = field->getTexture(s.channel);
                if (!p) p = new NaHFieldTexMapping();
                p->texture = texture;
                p->offsetU = s.horizontalStart;
                p->offsetV = s.verticalStart;
                p->scaleU = s.horizontalCount;
                p->scaleV = s.verticalCount;
                field->setTexture(p, s.channel);
                break;
            }
            case kFigTriangle: {
                // A triangle figure is given one record here and no channel number, so other
                // channels skip it.
                if (s.channel != 0) break;
                auto* tf = static_cast<Na3DViewTriangle*>(f);
                NaTriangleTexCoords* rec = tf->ownMapping();
                if (!rec) {
                    rec = new NaTriangleTexCoords();
                    // The record is filled in after it is handed over, through the same pointer.
                    tf->setMapping(rec);
                }
                rec->texture = texture;
                Na3DTriangle& t = tf->triangle();
                const Na3DPoint c[3] = {apply(frame.toFrame, t.getPoint0()),
                                        apply(frame.toFrame, t.getPoint1()),
                                        apply(frame.toFrame, t.getPoint2())};
                // True selects the zero seam limit for triangle figures; meshes and subdivision
                // faces pass false and use the tolerance.
                naMapPolygon(m, c, 3, applyVector(frame.toFrame, t.getNormal()), true, rec->u,
                             rec->v);
                break;
            }
            case kFigTriangleMesh: {
                auto* mesh = static_cast<Na3DViewTPolyMesh*>(f);
                const int count = mesh->getTriangleCount();
                // A new list has records for the selected triangles and null for the others, which
                // therefore stay without a mapping in this channel.
                if (!mesh->getTexList(s.channel)) {
                    auto* list =
                        new Na3DViewTPolyMesh::TexList(static_cast<size_t>(count), nullptr);
                    for (int t = 0; t < count; ++t)
                        if (selectedPart(targets, i, t))
                            (*list)[static_cast<size_t>(t)] = new NaTriangleTexCoords();
                    mesh->setTexCoords(list, s.channel);
                }
                for (int t = 0; t < count; ++t) {
                    if (!selectedPart(targets, i, t)) continue;
                    NaTriangleTexCoords* rec = mesh->getTexCoords(t, s.channel);
                    // The channel may already have a list from an earlier placement on other
                    // triangles, with nothing yet for this one.
                    if (!rec) {
                        rec = new NaTriangleTexCoords();
                        mesh->setTriangleTexCoords(rec, t, s.channel);
                    }
                    rec->texture = texture;
                    Na3DPoint w[3];
                    meshTriangle(mesh, t, w);
                    const Na3DPoint c[3] = {apply(frame.toFrame, w[0]), apply(frame.toFrame, w[1]),
                                            apply(frame.toFrame, w[2])};
                    // Left unnormalised, since naBoxFace only compares the components with each
                    // other.
                    const Na3DPoint normal =
                        applyVector(frame.toFrame, crossProduct(w[1] - w[0], w[2] - w[0]));
                    naMapPolygon(m, c, 3, normal, false, rec->u, rec->v);
                }
                break;
            }
            case kFigSubdivisionSurface: {
                auto* sd = static_cast<Na3DViewSDivSurf*>(f);
                NaSDivSurfFigure* c = sd->controlMesh();
                if (!c) break;
                for (int face = 0; face < c->tableFaceCount(); ++face) {
                    if (!selectedPart(targets, i, face)) continue;
                    std::vector<Na3DPoint> corners;
                    c->getFace(face, corners);
                    const int n = static_cast<int>(corners.size());
                    // Fewer than three corners span no area and give no normal.
                    if (n < 3) continue;
                    NaSubdivTexArray& texSlots = c->faceAt(face)->texData;
                    // The channel indexes this array directly, so it must have all seven slots
                    // first.
                    if (texSlots.size() < 7) texSlots.resize(7);
                    auto& slot = texSlots[static_cast<size_t>(s.channel)];
                    if (!slot)
                        slot = std::make_unique<Na3DSubdivSurface_TexData>(
                            0, std::vector<float>(static_cast<size_t>(n)),
                            std::vector<float>(static_cast<size_t>(n)));
                    // An existing slot may have been made for another number of corners;
                    // naMapPolygon writes n values into each array.
                    slot->u.resize(static_cast<size_t>(n));
                    slot->v.resize(static_cast<size_t>(n));
                    slot->texture = Na3DViewSDivSurf::referenceOf(texture);
                    Na3DPoint normal;
                    for (int k = 0; k < n; ++k) {
                        const Na3DPoint& prev = corners[static_cast<size_t>((k + n - 1) % n)];
                        const Na3DPoint& cur = corners[static_cast<size_t>(k)];
                        const Na3DPoint& next = corners[static_cast<size_t>((k + 1) % n)];
                        // Adding up the corners uses the whole outline, so one straight corner
                        // does not spoil the normal. A unit square gives (0, 0, 1) four times, and
                        // the sum (0, 0, 4) is scaled back to length 1.
                        normal += crossProduct(cur - prev, next - cur);
                    }
                    // A zero sum is left alone to avoid dividing by zero; the box method then
                    // treats the face as number 6.
                    if (normal.length() > 0) normal = normal * (1 / normal.length());
                    std::vector<Na3DPoint> framed(corners.size());
                    for (size_t k = 0; k < corners.size(); ++k)
                        framed[k] = apply(frame.toFrame, corners[k]);
                    naMapPolygon(m, framed.data(), n, applyVector(frame.toFrame, normal), false,
                                 slot->u.data(), slot->v.data());
                }
                // Called once after the loop rather than per face, when all the coordinates of the
                // control mesh are in place.
                sd->updateSubdivision();
                break;
            }
            NA_FIG_CASES_NOT_SURFACE:
                break;
        }
    }
    return true;
}

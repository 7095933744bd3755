// Faces over surfaces that close round on themselves (a cylinder, a sphere), whose boundaries
// cross the surface's seam off its parameter lines, as boundary-representation writers give
// them: trimmed surfaces (144) over surfaces of revolution (120) and over the same surfaces as
// rational B-spline surfaces (128), each boundary a curve on the surface (142) whose parameter-
// space curves are lines (110) and cubic B-splines through the boundary (126), and whose
// model-space curves are lines, circles (100) and rational B-splines (126), the closed ones
// beginning where the curve would begin on its own, not where the surface's seam is. The files are
// laid out here from the geometry; every area and volume they are checked against is worked out
// here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fileio/exchange/IgesFaceFiles.h"
#include "foundation/Na3DPoint.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/NaCurveSurfaceOps.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace iges_seam_faces_test_file {

using iges_face_files::Drawn;
using iges_face_files::drawnOf;
using iges_face_files::IgesBuilder;
using iges_face_files::kDrawnDivisions;
using iges_face_files::numbers;
using iges_face_files::Read;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTurn = 2 * kPi;
constexpr double kQuarter = kPi / 2;

// What a curved face is written over.
enum class Over { Revolution, BSpline };

const char* nameOf(Over over) {
    return over == Over::Revolution ? "surface of revolution (120)" : "B-spline surface (128)";
}

std::string joined(const std::vector<double>& values) {
    std::string s;
    for (const double v : values) s += "," + numbers({v});
    return s;
}

Na3DPoint cartesian(const Na3DHPoint& p) {
    return Na3DPoint(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
}

// A 126 of an open curve: its knots, weights and Cartesian control points, its range.
std::string curveEntity(const Na3DNurbsCurve& c) {
    const std::vector<Na3DHPoint>& points = c.getHControlPoints();
    const std::vector<double>& knots = c.getKnots();
    const std::size_t n = points.size();
    const bool closed = cartesian(points.front()) == cartesian(points.back());
    bool rational = false;
    std::vector<double> weights, xyz;
    for (const Na3DHPoint& p : points) {
        rational |= p[3] != 1;
        weights.push_back(p[3]);
        const Na3DPoint q = cartesian(p);
        xyz.insert(xyz.end(), {q.x, q.y, q.z});
    }
    return std::to_string(n - 1) + "," + std::to_string(c.getDegree()) + ",0," +
           (closed ? "1" : "0") + "," + (rational ? "0" : "1") + ",0" + joined(knots) +
           joined(weights) + joined(xyz) +
           joined({knots[static_cast<std::size_t>(c.getDegree())], knots[n]}) + ",0,0,1";
}

// The unit circle from angle `start`, counter-clockwise, as rational quadratic quarter turns
// (knots 0, pi/2 ... 2pi): nine homogeneous points, x and y with z = 0.
std::vector<Na3DHPoint> unitCircle(double start) {
    std::vector<Na3DHPoint> points;
    const double w = std::cos(kPi / 4);
    for (int k = 0; k <= 8; ++k) {
        const double a = start + k * kPi / 4;
        const double r = k % 2 ? 1 / w : 1, weight = k % 2 ? w : 1;
        points.emplace_back(weight * r * std::cos(a), weight * r * std::sin(a), 0, weight);
    }
    return points;
}
const std::vector<double> kCircleKnots = {
    0, 0, 0, kQuarter, kQuarter, kPi, kPi, 3 * kQuarter, 3 * kQuarter, kTurn, kTurn, kTurn};

// The parameter of such rational quarter turns at angle a past their start: within a span, the
// point at angle x from the span's middle is at the fraction s with tan(x/2) = (2s - 1) tan(pi/8).
double spanParameter(double a, int spans) {
    const int k = std::clamp(static_cast<int>(std::floor(a / kQuarter)), 0, spans - 1);
    const double x = a - k * kQuarter - kQuarter / 2;
    return k * kQuarter + kQuarter * (1 + std::tan(x / 2) / std::tan(kPi / 8)) / 2;
}

// A cubic through the points, z = 0 in the parameter plane: the parameter curve of a boundary.
int parameterCurve(IgesBuilder& b, const std::vector<Na2DPoint>& uv) {
    std::vector<Na3DPoint> points;
    for (const Na2DPoint& p : uv) points.emplace_back(p.x, p.y, 0);
    Na3DNurbsCurve c;
    EXPECT_TRUE(NaCurveSurfaceOps::makeInterpolatingCurve(c, points, false));
    return b.add(126, curveEntity(c));
}

// A face to check: the area worked out for it, how far a point lies off its surface, the
// direction out of the solid at a point of it, and the radius its chords are drawn on (0: flat).
struct Face {
    std::string name;
    double area;
    std::function<double(const Na3DPoint&)> off;
    std::function<Na3DPoint(const Na3DPoint&)> outward;
    double radius;
};

// A vertical cylinder of radius r about (cx, cy) from z0 to z1, as a surface whose seam is at
// angle `seam` round the axis; the face on it runs from z0 up to the curve z = top(angle). The
// top's model-space curve begins at angle `natural`; where the top lies in a plane
// z = plane[0] + plane[1] x + plane[2] y it is the exact conic, else a cubic through it.
struct Tube {
    double cx, cy, r, z0, z1, seam, natural;
    std::function<double(double)> top;
    const double* plane = nullptr;

    Na3DPoint at(double angle, double z) const {
        return Na3DPoint(cx + r * std::cos(angle), cy + r * std::sin(angle), z);
    }
    Na3DPoint onTop(double angle) const { return at(angle, top(angle)); }
    // The surface's parameters at `turned` past the seam and height z.
    Na2DPoint uv(Over over, double turned, double z) const {
        return over == Over::Revolution ? Na2DPoint((z - z0) / (z1 - z0), turned)
                                        : Na2DPoint(spanParameter(turned, 4), z);
    }
    // The 120 (the generatrix a line at the seam turned about the axis) or the 128 (the circle's
    // quarter turns from the seam by a line along the axis).
    int surface(IgesBuilder& b, Over over) const {
        if (over == Over::Revolution) {
            const int axis = b.line(cx, cy, 0, cx, cy, 1);
            const Na3DPoint p = at(seam, z0), q = at(seam, z1);
            const int generatrix = b.line(p.x, p.y, p.z, q.x, q.y, q.z);
            return b.add(120, std::to_string(axis) + "," + std::to_string(generatrix) + ",0," +
                                  numbers({kTurn}));
        }
        std::vector<double> weights, xyz;
        for (const double z : {z0, z1})
            for (const Na3DHPoint& c : unitCircle(seam)) {
                weights.push_back(c[3]);
                xyz.insert(xyz.end(), {cx + r * c[0] / c[3], cy + r * c[1] / c[3], z});
            }
        return b.add(128, "8,1,2,1,0,0,0,0,0" + joined(kCircleKnots) + joined({z0, z0, z1, z1}) +
                              joined(weights) + joined(xyz) + joined({0, kTurn, z0, z1}));
    }
    // The model-space curve of the top, once round from `natural`, counter-clockwise about the
    // axis or not.
    int topCurve(IgesBuilder& b, bool counterClockwise) const {
        if (plane) {
            std::vector<Na3DHPoint> points;
            for (const Na3DHPoint& c : unitCircle(natural)) {
                const double x = cx * c[3] + r * c[0], y = cy * c[3] + r * c[1];
                points.emplace_back(x, y, plane[0] * c[3] + plane[1] * x + plane[2] * y, c[3]);
            }
            Na3DNurbsCurve curve(kCircleKnots, points, 2, false);
            if (!counterClockwise) curve.reverse();
            return b.add(126, curveEntity(curve));
        }
        std::vector<Na3DPoint> points;
        for (int k = 0; k <= 64; ++k)
            points.push_back(onTop(natural + (counterClockwise ? 1 : -1) * kTurn * k / 64));
        Na3DNurbsCurve curve;
        EXPECT_TRUE(NaCurveSurfaceOps::makeInterpolatingCurve(curve, points, false));
        return b.add(126, curveEntity(curve));
    }
    // The 100 of the circle at z0, begun (in the file) at the seam; read, it begins at its own
    // angle 0, as every circle does.
    int bottomCircle(IgesBuilder& b) const {
        const Na3DPoint s = at(seam, z0);
        return b.add(100, numbers({z0, cx, cy, s.x, s.y, s.x, s.y}));
    }
    // The face: one boundary of the bottom circle, the seam up, the top back, the seam down,
    // with the face on its left in the surface's parameters (in the 120's, where u runs along
    // the axis, the other way round).
    int face(IgesBuilder& b, Over over, int bottom) const {
        const int s = surface(b, over);
        const bool along = over == Over::BSpline;
        const double h = top(seam);
        auto uvLine = [&](double t0, double za, double t1, double zb) {
            const Na2DPoint p = uv(over, t0, za), q = uv(over, t1, zb);
            return b.line(p.x, p.y, 0, q.x, q.y, 0);
        };
        auto seamLine = [&](double za, double zb) {
            const Na3DPoint p = at(seam, za), q = at(seam, zb);
            return b.line(p.x, p.y, p.z, q.x, q.y, q.z);
        };
        std::vector<Na2DPoint> topUv;
        for (int k = 0; k <= 48; ++k) {
            const double t = kTurn * (along ? 48 - k : k) / 48;
            topUv.push_back(uv(over, t, top(seam + t)));
        }
        std::vector<int> parameter, model;
        if (along) {
            parameter = {uvLine(0, z0, kTurn, z0), uvLine(kTurn, z0, kTurn, h),
                         parameterCurve(b, topUv), uvLine(0, h, 0, z0)};
            model = {bottom, seamLine(z0, h), topCurve(b, false), seamLine(h, z0)};
        } else {
            parameter = {uvLine(0, z0, 0, h), parameterCurve(b, topUv), uvLine(kTurn, h, kTurn, z0),
                         uvLine(kTurn, z0, 0, z0)};
            model = {seamLine(z0, h), topCurve(b, true), seamLine(h, z0), bottom};
        }
        return b.trimmed(s, b.onSurface(s, b.composite(parameter), b.composite(model)), {});
    }
    double area() const {
        double sum = 0;
        const int n = 4096;
        for (int k = 0; k < n; ++k) sum += top(kTurn * k / n) - z0;
        return r * sum * kTurn / n;
    }
};

// A cylinder of radius 3 about the z axis on the plane z = 0, cut by the plane tilted by a
// slope of 1/2 towards the angle 0.3 through (0, 0, 6), with its seam at the angle 2: a side
// face over the cylinder, the tilted top and the bottom over planes (108).
struct CutCylinder {
    static constexpr double r = 3, height = 6, slope = 0.5, towards = 0.3, seam = 2;
    const double plane[3] = {height, std::cos(towards) * slope, std::sin(towards) * slope};
    Tube side{.cx = 0,
              .cy = 0,
              .r = r,
              .z0 = 0,
              .z1 = 8,
              .seam = seam,
              .natural = towards,
              .top =
                  [this](double a) {
                      return plane[0] + r * (plane[1] * std::cos(a) + plane[2] * std::sin(a));
                  },
              .plane = plane};

    std::vector<Face> write(IgesBuilder& b, Over over) const {
        const int bottom = side.bottomCircle(b);
        side.face(b, over, bottom);
        const int top = side.topCurve(b, true);
        const int tilted = b.add(108, numbers({-plane[1], -plane[2], 1, plane[0], 0, 0, 0, 0, 0}));
        b.trimmed(tilted, b.onSurface(tilted, 0, top), {});
        const int flat = b.add(108, "0,0,1,0,0,0,0,0,0");
        b.trimmed(flat, b.onSurface(flat, 0, bottom), {});
        const double tilt = std::sqrt(1 + slope * slope);
        const Na3DPoint up = Na3DPoint(-plane[1], -plane[2], 1) * (1 / tilt);
        return {
            {"side", side.area(),
             [](const Na3DPoint& p) { return std::fabs(std::hypot(p.x, p.y) - r); },
             [](const Na3DPoint& p) { return Na3DPoint(p.x, p.y, 0); }, r},
            {"top", kPi * r * r * tilt,
             [this, tilt](const Na3DPoint& p) {
                 return std::fabs(p.z - plane[0] - plane[1] * p.x - plane[2] * p.y) / tilt;
             },
             [up](const Na3DPoint&) { return up; }, 0},
            {"bottom", kPi * r * r, [](const Na3DPoint& p) { return std::fabs(p.z); },
             [](const Na3DPoint&) { return Na3DPoint(0, 0, -1); }, 0},
        };
    }
    double volume() const { return kPi * r * r * height; }
};

// A sphere of radius 10 about the origin with a blind hole of radius 2 down to z = 4, whose
// axis stands parallel to the sphere's 4 away from it towards the angle 0.8: the sphere's face
// with the hole's rim as a loop of its own, the hole's wall over a cylinder whose seam is at the
// angle 2.5 round the hole, and the hole's bottom over a plane.
struct HoledSphere {
    static constexpr double R = 10, offset = 4, towards = 0.8, depth = 4, hole = 2;
    Tube wall{.cx = std::cos(towards) * offset,
              .cy = std::sin(towards) * offset,
              .r = hole,
              .z0 = depth,
              .z1 = R,
              .seam = 2.5,
              .natural = 0,
              .top = [this](double a) {
                  const Na3DPoint p = wall.at(a, 0);
                  return std::sqrt(R * R - p.x * p.x - p.y * p.y);
              }};

    // Latitude and longitude in the 120's parameters (u the latitude); in the 128's, the
    // longitude along u and the latitude along v on their rational spans.
    Na2DPoint uv(Over over, double latitude, double longitude) const {
        return over == Over::Revolution
                   ? Na2DPoint(latitude, longitude)
                   : Na2DPoint(spanParameter(longitude, 4),
                               -kQuarter + spanParameter(latitude + kQuarter, 2));
    }
    Na2DPoint uv(Over over, const Na3DPoint& p) const {
        double longitude = std::atan2(p.y, p.x);
        if (longitude < 0) longitude += kTurn;
        return uv(over, std::asin(std::clamp(p.z / R, -1.0, 1.0)), longitude);
    }
    // The 120 of a half circle turned about z, or the 128 of the circle's quarter turns across
    // the half circle's.
    int surface(IgesBuilder& b, Over over) const {
        if (over == Over::Revolution) return iges_face_files::sphere(b, R);
        const std::vector<Na3DHPoint> round = unitCircle(0), half = unitCircle(-kQuarter);
        std::vector<double> weights, xyz;
        for (int j = 0; j < 5; ++j) {
            const Na3DPoint m = cartesian(half[static_cast<std::size_t>(j)]);
            for (const Na3DHPoint& c : round) {
                weights.push_back(c[3] * half[static_cast<std::size_t>(j)][3]);
                const Na3DPoint q = cartesian(c);
                xyz.insert(xyz.end(), {R * m.x * q.x, R * m.x * q.y, R * m.y});
            }
        }
        return b.add(
            128, "8,4,2,2,0,0,0,0,0" + joined(kCircleKnots) +
                     joined({-kQuarter, -kQuarter, -kQuarter, 0, 0, kQuarter, kQuarter, kQuarter}) +
                     joined(weights) + joined(xyz) + joined({0, kTurn, -kQuarter, kQuarter}));
    }
    // The sphere's face: its seam up and down (the poles left out, as writers leave out edges of
    // no length), the meridian of the seam the model-space curve of each; and the rim, its
    // parameter curve from the wall's seam round the hole with the face on its left, its
    // model-space curve from the rim's own start.
    void sphereFace(IgesBuilder& b, Over over) const {
        const int s = surface(b, over);
        auto meridian = [&](bool up) {
            std::vector<Na3DHPoint> points;
            const std::vector<Na3DHPoint> half = unitCircle(-kQuarter);
            for (int j = 0; j < 5; ++j) {
                const Na3DHPoint& h = half[static_cast<std::size_t>(j)];
                points.emplace_back(R * h[0], 0, R * h[1], h[3]);
            }
            Na3DNurbsCurve c({-kQuarter, -kQuarter, -kQuarter, 0, 0, kQuarter, kQuarter, kQuarter},
                             points, 2, false);
            if (!up) c.reverse();
            return b.add(126, curveEntity(c));
        };
        auto seamLine = [&](double longitude, bool up) {
            const Na2DPoint p = uv(over, up ? -kQuarter : kQuarter, longitude),
                            q = uv(over, up ? kQuarter : -kQuarter, longitude);
            return b.line(p.x, p.y, 0, q.x, q.y, 0);
        };
        // Up the seam at 0 and down at a whole turn in the 120's parameters, the other way round
        // in the 128's.
        const bool upAtZero = over == Over::Revolution;
        const int outer =
            b.onSurface(s, b.composite({seamLine(0, upAtZero), seamLine(kTurn, !upAtZero)}),
                        b.composite({meridian(upAtZero), meridian(!upAtZero)}));
        // The rim, clockwise in the parameters.
        std::vector<Na2DPoint> rim;
        double twice = 0;
        for (int k = 0; k <= 48; ++k) {
            rim.push_back(uv(over, wall.onTop(wall.seam + kTurn * k / 48)));
            if (k > 0) twice += rim[k - 1].x * rim[k].y - rim[k].x * rim[k - 1].y;
        }
        const bool counterClockwise = twice < 0;
        if (!counterClockwise) std::reverse(rim.begin(), rim.end());
        const int inner =
            b.onSurface(s, parameterCurve(b, rim), wall.topCurve(b, counterClockwise));
        b.trimmed(s, outer, {inner});
    }

    // The sphere's area within the hole and the volume the hole takes, over the hole's disc.
    void holeIntegrals(double& cap, double& taken) const {
        cap = taken = 0;
        const int nr = 256, na = 256;
        for (int i = 0; i < nr; ++i) {
            const double rho = hole * (i + 0.5) / nr;
            for (int k = 0; k < na; ++k) {
                const Na3DPoint p =
                    Na3DPoint(wall.cx, wall.cy, 0) +
                    Na3DPoint(std::cos(kTurn * k / na), std::sin(kTurn * k / na), 0) * rho;
                const double z = std::sqrt(R * R - p.x * p.x - p.y * p.y);
                const double dA = rho * (hole / nr) * (kTurn / na);
                cap += R / z * dA;
                taken += (z - depth) * dA;
            }
        }
    }

    std::vector<Face> write(IgesBuilder& b, Over over) const {
        sphereFace(b, over);
        const int bottom = wall.bottomCircle(b);
        wall.face(b, over, bottom);
        const int flat = b.add(108, numbers({0, 0, 1, depth, 0, 0, 0, 0, 0}));
        b.trimmed(flat, b.onSurface(flat, 0, bottom), {});
        double cap, taken;
        holeIntegrals(cap, taken);
        const double cx = wall.cx, cy = wall.cy;
        return {
            {"sphere", 4 * kPi * R * R - cap,
             [](const Na3DPoint& p) { return std::fabs(p.length() - R); },
             [](const Na3DPoint& p) { return p; }, R},
            {"wall", wall.area(),
             [cx, cy](const Na3DPoint& p) {
                 return std::fabs(std::hypot(p.x - cx, p.y - cy) - hole);
             },
             [cx, cy](const Na3DPoint& p) { return Na3DPoint(cx - p.x, cy - p.y, 0); }, hole},
            {"bottom", kPi * hole * hole, [](const Na3DPoint& p) { return std::fabs(p.z - depth); },
             [](const Na3DPoint&) { return Na3DPoint(0, 0, 1); }, 0},
        };
    }
    double volume() const {
        double cap, taken;
        holeIntegrals(cap, taken);
        return 4 * kPi * R * R * R / 3 - taken;
    }
};

// Reads the solid's file and checks each face: its area within 1 % of the face's, every
// triangle's centre on the surface within what the display's chords leave off a curved surface,
// and the solid's volume within 1 %, summed over the triangles turned out of the solid.
template <typename Solid>
void checkSolid(const Solid& solid, Over over) {
    SCOPED_TRACE(nameOf(over));
    IgesBuilder b;
    const std::vector<Face> faces = solid.write(b, over);
    Read read(b.entities);
    ASSERT_TRUE(read.result.ok()) << read.message();
    EXPECT_EQ(read.result.note, L"");
    ASSERT_EQ(read.list.size(), faces.size());
    // The display draws an arc of up to pi/d as one chord (d divisions a span), in each
    // direction of the surface: a triangle's centre may lie off a curved surface by the sagitta
    // of the diagonal of such a cell, an arc of sqrt(2) pi/d.
    const double halfChord = std::sqrt(2.0) * kPi / (2 * kDrawnDivisions);
    double volume = 0;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const Face& face = faces[i];
        SCOPED_TRACE(face.name);
        auto* f = dynamic_cast<Na3DViewNurbsSurface*>(read.list[i]);
        ASSERT_NE(f, nullptr);
        const Drawn d = drawnOf(*f);
        EXPECT_NEAR(d.area, face.area, 0.01 * face.area);
        const double tolerance =
            face.radius > 0 ? face.radius * (1 - std::cos(halfChord)) : 1e-6 * std::sqrt(face.area);
        int off = 0;
        double worst = 0;
        for (std::size_t k = 0; k + 2 < d.vertices.size(); k += 3) {
            const Na3DPoint& p = d.vertices[k];
            const Na3DPoint& q = d.vertices[k + 1];
            const Na3DPoint& r = d.vertices[k + 2];
            const Na3DPoint centre = (p + q + r) * (1.0 / 3);
            const double distance = face.off(centre);
            worst = std::max(worst, distance);
            off += distance > tolerance;
            const double turned = dotProduct(p, crossProduct(q, r)) / 6;
            volume +=
                dotProduct(crossProduct(q - p, r - p), face.outward(centre)) > 0 ? turned : -turned;
        }
        EXPECT_EQ(off, 0) << "of " << d.triangles << " triangles; the farthest centre lies "
                          << worst << " off, the display leaves " << tolerance;
    }
    EXPECT_NEAR(volume, solid.volume(), 0.01 * solid.volume());
}

}  // namespace

// A cylinder cut by a tilted plane: its side's boundary crosses the seam of the cylinder where
// the top, a tilted ellipse, meets it, and neither the ellipse nor the bottom circle begins at
// the seam. Every face lies on its surface with its area, and the three close the solid.
TEST(IgesSeamFaces, ACylinderCutByATiltedPlane) {
    for (const Over over : {Over::Revolution, Over::BSpline}) checkSolid(CutCylinder(), over);
}

// A sphere with a blind hole whose wall's rim crosses the wall's seam: the sphere less the hole,
// the wall between the rim and the bottom, the bottom.
TEST(IgesSeamFaces, ASphereWithABlindHole) {
    for (const Over over : {Over::Revolution, Over::BSpline}) checkSolid(HoledSphere(), over);
}

}  // namespace iges_seam_faces_test_file

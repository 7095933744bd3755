/*
 * Builds the control nets of the NURBS primitives as rows of twelve homogeneous points around the
 * axis, stacked along a profile. Circles begin as nine quadratic points and are raised to cubic,
 * while rectangles are written directly as twelve points, so both kinds of row share one closed
 * knot vector. fromRows then places each point and joins the rows with the profile's knots. The
 * plane goes its own way: an open grid with a degree and knots that follow its divisions.
 */
#include "tools/add/NaNurbsPrimitives.h"

#include <algorithm>
#include <cmath>

namespace {

// Takes the real position and stores it multiplied by the weight, the form in which combine may
// add points.
Na3DHPoint hpoint(double x, double y, double z, double w) {
    return Na3DHPoint(w * x, w * y, w * z, w);
}

// Combinations act on all four homogeneous coordinates.
Na3DHPoint combine(const Na3DHPoint& a, double fa, const Na3DHPoint& b, double fb) {
    // The weight is mixed along with the coordinates. Mixing the real positions alone would bend
    // the raised circles away from true circles.
    return Na3DHPoint(a[0] * fa + b[0] * fb, a[1] * fa + b[1] * fb, a[2] * fa + b[2] * fb,
                      a[3] * fa + b[3] * fb);
}

// A row of twelve copies of the axis point (0, 0, z), weight 1.
std::vector<Na3DHPoint> axisRow(double z) {
    // The row shrinks to one point but keeps twelve entries, because fromRows expects the same
    // count in each row.
    return std::vector<Na3DHPoint>(12, hpoint(0, 0, z, 1));
}

// The weight w belongs to the profile and multiplies the weights of the circle. At a profile
// corner with w = 0.7071, the circle's own corner points get 0.7071 * 0.7071 = 0.5.
std::vector<Na3DHPoint> profileRow(double r, double z, double w) {
    return naElevateRing(naCircleRing(r, z, w));
}

// Each row must hold twelve points, since nu is fixed. The net keeps its initial degree 3 in both
// directions and its closed u. The number of rows must fit knotsV: rows + 4 knots for an open
// profile.
NaNurbsNet fromRows(const std::vector<std::vector<Na3DHPoint>>& rows, const NaPlacement& p,
                    std::vector<double> knotsV, bool closedV) {
    NaNurbsNet net;
    net.nu = 12;
    net.nv = static_cast<int>(rows.size());
    for (const auto& row : rows)
        for (const Na3DHPoint& q : row) net.points.push_back(naPlaceHPoint(p.m, q));
    net.knotsU = naClosedCubicKnots();
    net.knotsV = std::move(knotsV);
    net.closedV = closedV;
    return net;
}

// Rows elevated along v by the ring rule (a closed profile of nine rows becomes twelve).
std::vector<std::vector<Na3DHPoint>> elevateRows(const std::vector<std::vector<Na3DHPoint>>& t) {
    // Needs nine rows with the last equal to the first. The first is not copied, because the
    // closed surface reaches it again through the last.
    std::vector<std::vector<Na3DHPoint>> out;
    for (int k = 0; k < 4; ++k) {
        const auto &a = t[2 * k], &b = t[2 * k + 1], &c = t[2 * k + 2];
        std::vector<Na3DHPoint> r1, r2;
        for (size_t i = 0; i < a.size(); ++i) {
            r1.push_back(combine(a[i], 1.0 / 3, b[i], 2.0 / 3));
            r2.push_back(combine(b[i], 2.0 / 3, c[i], 1.0 / 3));
        }
        out.push_back(r1);
        out.push_back(r2);
        out.push_back(c);
    }
    return out;
}

}  // namespace

double naW45() {
    return std::sqrt(2.0) * 0.5;
}

// The points at odd places are the corners of the square around the circle and carry the smaller
// weight; those at even places lie on the circle. The ninth repeats the first so that the last
// quarter is complete for naElevateRing.
std::vector<Na3DHPoint> naCircleRing(double m, double z, double w) {
    static const double dirs[9][2] = {{0, -1}, {1, -1}, {1, 0},   {1, 1}, {0, 1},
                                      {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}};
    std::vector<Na3DHPoint> ring;
    for (int i = 0; i < 9; ++i) {
        const double weight = (i % 2 ? naW45() : 1.0) * w;
        ring.push_back(hpoint(m * dirs[i][0], m * dirs[i][1], z, weight));
    }
    return ring;
}

std::vector<Na3DHPoint> naElevateRing(const std::vector<Na3DHPoint>& q) {
    std::vector<Na3DHPoint> out;
    for (int k = 0; k < 4; ++k) {
        out.push_back(combine(q[2 * k], 1.0 / 3, q[2 * k + 1], 2.0 / 3));
        out.push_back(combine(q[2 * k + 1], 2.0 / 3, q[2 * k + 2], 1.0 / 3));
        out.push_back(q[2 * k + 2]);
    }
    return out;
}

// Follows the order of naElevateRing, two inner points and then the end of the side, so corners
// fall on the triple knots and stay sharp. For a = 6 the first side has x = -1, 1, 3, after the
// corner at -3 that closes the ring.
std::vector<Na3DHPoint> naRectangleRing(double a, double b, double z) {
    const double xy[12][2] = {{-a / 6, -b / 2}, {a / 6, -b / 2},  {a / 2, -b / 2},
                              {a / 2, -b / 6},  {a / 2, b / 6},   {a / 2, b / 2},
                              {a / 6, b / 2},   {-a / 6, b / 2},  {-a / 2, b / 2},
                              {-a / 2, b / 6},  {-a / 2, -b / 6}, {-a / 2, -b / 2}};
    std::vector<Na3DHPoint> ring;
    for (const auto& c : xy) ring.push_back(hpoint(c[0], c[1], z, 1));
    return ring;
}

// Twelve points, three wrapped round and four more make 19 knots. The vector repeats with period
// 1: knot i + 12 is knot i plus 1, as 0.25 and 1.25 at places 3 and 15.
std::vector<double> naClosedCubicKnots() {
    return {0,    0,    0, 0.25, 0.25, 0.25, 0.5,  0.5,  0.5, 0.75,
            0.75, 0.75, 1, 1,    1,    1.25, 1.25, 1.25, 1.5};
}

std::vector<double> naTwoSegmentKnots() {
    return {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1};
}

std::vector<double> naThreeSegmentKnots() {
    return {0, 0, 0, 0, 0.25, 0.25, 0.25, 0.5, 0.5, 0.5, 0.75, 0.75, 0.75, 0.75};
}

// The weight must not be zero. Mapping the weighted coordinates directly would apply the shift
// wrongly: at weight 0.5 a shift of 10 would move the real point by 20.
Na3DHPoint naPlaceHPoint(const Na3DTMatrix& m, const Na3DHPoint& p) {
    const double w = p[3];
    Na3DPoint c(p[0] / w, p[1] / w, p[2] / w);
    m.transformPoint(c, c);
    return hpoint(c.x, c.y, c.z, w);
}

// Returns points only; naClosedCubicKnots is the knot vector that fits them.
std::vector<Na3DHPoint> naNurbsCircleNet(const NaNurbsCircleFields& f, const NaPlacement& p) {
    std::vector<Na3DHPoint> points = profileRow(f.radius, 0, 1);
    for (Na3DHPoint& q : points) q = naPlaceHPoint(p.m, q);
    return points;
}

NaNurbsNet naNurbsSphereNet(const NaNurbsSphereFields& f, const NaPlacement& p) {
    // The profile is a half circle from the lower to the upper pole in two quarters. The poles use
    // profileRow with radius 0, not axisRow, because the mixing needs the circle's weights there
    // too.
    const double r = f.radius, w = naW45();
    const auto p0 = profileRow(0, -r, 1), p1 = profileRow(r, -r, w), p2 = profileRow(r, 0, 1),
               p3 = profileRow(r, r, w), p4 = profileRow(0, r, 1);
    auto mix = [](const std::vector<Na3DHPoint>& a, double fa, const std::vector<Na3DHPoint>& b,
                  double fb) {
        std::vector<Na3DHPoint> out;
        for (size_t i = 0; i < a.size(); ++i) out.push_back(combine(a[i], fa, b[i], fb));
        return out;
    };
    // Raises the five quadratic rows to seven cubic ones. Unlike elevateRows, it keeps the first
    // row, since this profile is open.
    return fromRows({p0, mix(p0, 1.0 / 3, p1, 2.0 / 3), mix(p1, 2.0 / 3, p2, 1.0 / 3), p2,
                     mix(p2, 1.0 / 3, p3, 2.0 / 3), mix(p3, 2.0 / 3, p4, 1.0 / 3), p4},
                    p, naTwoSegmentKnots(), false);
}

// The profile has three straight parts of three steps each: out across the bottom, up the side and
// in across the top. Rows 3 and 6 are the edges, where the triple knots allow a sharp bend.
NaNurbsNet naNurbsCylinderNet(const NaNurbsRevolutionFields& f, const NaPlacement& p) {
    const double r = f.radius, h = f.height;
    return fromRows({axisRow(-h / 2), profileRow(r / 3, -h / 2, 1),
                     profileRow(2 * r / 3, -h / 2, 1), profileRow(r, -h / 2, 1),
                     profileRow(r, -h / 6, 1), profileRow(r, h / 6, 1), profileRow(r, h / 2, 1),
                     profileRow(2 * r / 3, h / 2, 1), profileRow(r / 3, h / 2, 1), axisRow(h / 2)},
                    p, naThreeSegmentKnots(), false);
}

// Two straight parts: out across the base, then up to the tip. With radius 10 and height 10 the
// slope passes radius 6.67 at z = -1.67 and 3.33 at z = 1.67.
NaNurbsNet naNurbsConeNet(const NaNurbsRevolutionFields& f, const NaPlacement& p) {
    const double r = f.radius, h = f.height;
    return fromRows({axisRow(-h / 2), profileRow(r / 3, -h / 2, 1),
                     profileRow(2 * r / 3, -h / 2, 1), profileRow(r, -h / 2, 1),
                     profileRow(2 * r / 3, -h / 6, 1), profileRow(r / 3, h / 6, 1), axisRow(h / 2)},
                    p, naTwoSegmentKnots(), false);
}

NaNurbsNet naNurbsTorusNet(const NaNurbsTorusFields& f, const NaPlacement& p) {
    // Outer 15 and inner 7.5 give a tube of radius 3.75 around a circle of radius 11.25. The tube
    // starts at its lowest point and runs outwards first.
    const double ro = f.outer, ri = f.inner, r0 = (ro + ri) / 2, r = (ro - ri) / 2, w = naW45();
    const double tube[9][3] = {{r0, -r, 1}, {ro, -r, w}, {ro, 0, 1},  {ro, r, w}, {r0, r, 1},
                               {ri, r, w},  {ri, 0, 1},  {ri, -r, w}, {r0, -r, 1}};
    std::vector<std::vector<Na3DHPoint>> rows;
    for (const auto& t : tube) rows.push_back(profileRow(t[0], t[1], t[2]));
    return fromRows(elevateRows(rows), p, naClosedCubicKnots(), true);
}

// The same profile as the cylinder, with rectangles in place of circles.
NaNurbsNet naNurbsBoxNet(const NaNurbsBoxFields& f, const NaPlacement& p) {
    const double x = f.sx, y = f.sy, z = f.sz;
    return fromRows({axisRow(-z / 2), naRectangleRing(x / 3, y / 3, -z / 2),
                     naRectangleRing(2 * x / 3, 2 * y / 3, -z / 2), naRectangleRing(x, y, -z / 2),
                     naRectangleRing(x, y, -z / 6), naRectangleRing(x, y, z / 6),
                     naRectangleRing(x, y, z / 2), naRectangleRing(2 * x / 3, 2 * y / 3, z / 2),
                     naRectangleRing(x / 3, y / 3, z / 2), axisRow(z / 2)},
                    p, naThreeSegmentKnots(), false);
}

// The same profile as the cone, with squares in place of circles.
NaNurbsNet naNurbsPyramidNet(const NaNurbsPyramidFields& f, const NaPlacement& p) {
    const double s = f.side, h = f.height;
    return fromRows({axisRow(-h / 2), naRectangleRing(s / 3, s / 3, -h / 2),
                     naRectangleRing(2 * s / 3, 2 * s / 3, -h / 2), naRectangleRing(s, s, -h / 2),
                     naRectangleRing(2 * s / 3, 2 * s / 3, -h / 6),
                     naRectangleRing(s / 3, s / 3, h / 6), axisRow(h / 2)},
                    p, naTwoSegmentKnots(), false);
}

// Gives points + degree + 1 knots when the degree is min(divisions, 3). Five divisions give 0 four
// times, 1/3, 2/3 and 1 four times, ten knots for six points; one division gives 0, 0, 1, 1.
std::vector<double> naPlaneKnots(int divisions, int degree) {
    std::vector<double> knots(degree, 0.0);
    const int s = std::max(divisions - 2, 1);
    for (int k = 0; k <= s; ++k) knots.push_back(k * (1.0 / s));
    knots.insert(knots.end(), degree, 1.0);
    return knots;
}

// Counts below 1 must stop here, because naNurbsPlaneNet divides by both. The product is taken in
// 64 bits so that large counts cannot overflow; 100 by 100 is still accepted.
std::wstring naCheckNurbsPlane(const NaNurbsPlaneFields& f) {
    if (f.columns < 1 || f.rows < 1) return L"分割数は、０より大きな値を入力して下さい。";
    // Each span of the shown surface is tessellated: keep the spans within the budget of the
    // other added figures.
    if (static_cast<long long>(f.columns) * f.rows > 10000)
        return L"分割数が多すぎます。分割数を減らして下さい。";
    return {};
}

NaNurbsNet naNurbsPlaneNet(const NaNurbsPlaneFields& f, const Na3DTMatrix& ucs) {
    const double x = f.place.x, y = f.place.y, z = f.place.z;
    const double hx = f.width / 2.0, hy = f.depth / 2.0;
    // Turned about the plane's own centre: U * T(c) * R * T(-c).
    Na3DTMatrix t, r, back;
    setTranslateMatrix(t, x, y, z);
    setRotateXYZMatrix(r, f.place.ax * kNaDegToRad, f.place.ay * kNaDegToRad,
                       f.place.az * kNaDegToRad);
    setTranslateMatrix(back, -x, -y, -z);
    const Na3DTMatrix m = ucs * t * r * back;
    // The corners are mapped first and the grid is spread between the mapped corners, so the inner
    // points need no transform of their own.
    Na3DPoint pa(x - hx, y - hy, z), pb(x + hx, y - hy, z), pc(x - hx, y + hy, z),
        pd(x + hx, y + hy, z);
    for (Na3DPoint* q : {&pa, &pb, &pc, &pd}) m.transformPoint(*q, *q);
    const int k = f.columns, l = f.rows;
    NaNurbsNet net;
    net.nu = k + 1;
    net.nv = l + 1;
    for (int j = 0; j <= l; ++j) {
        const Na3DPoint left = (pa * (l - j) + pc * j) * (1.0 / l);
        const Na3DPoint right = (pb * (l - j) + pd * j) * (1.0 / l);
        for (int i = 0; i <= k; ++i) {
            // With four columns the point i = 1 is (3 * left + right) / 4. The column runs
            // fastest, which gives the storage order i + j * nu.
            const Na3DPoint q = (left * (k - i) + right * i) * (1.0 / k);
            net.points.push_back(hpoint(q.x, q.y, q.z, 1));
        }
    }
    net.degreeU = std::min(k, 3);
    net.degreeV = std::min(l, 3);
    net.knotsU = naPlaneKnots(k, net.degreeU);
    net.knotsV = naPlaneKnots(l, net.degreeV);
    // Clearing closedU is needed, since a net starts out closed in u.
    net.closedU = net.closedV = false;
    return net;
}

#include "nurbs/NaTrimmedSurface.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <set>

#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "mesh/Na2DHalfEdgeStruct.h"
#include "mesh/Na2DPQuadtree.h"
#include "mesh/NaPlanarTriangulation.h"
#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaNurbsDetail.h"

NaTrimmedSurface::NaTrimmedSurface(const Na3DNurbsSurface& surface) : m_surface(surface) {}

NaTrimmedSurface::~NaTrimmedSurface() {
    for (size_t i = 0; i < m_kinds.size(); ++i) {
        delete m_modelCurves[i];
        delete m_parameterCurves[i];
    }
}

void NaTrimmedSurface::addParameterCurve(const Na2DNurbsCurve& curve) {
    m_parameterCurves.push_back(new Na2DNurbsCurve(curve));
    m_modelCurves.push_back(nullptr);
    m_kinds.push_back(1);
}

void NaTrimmedSurface::addModelCurve(const Na3DNurbsCurve& curve) {
    m_parameterCurves.push_back(nullptr);
    m_modelCurves.push_back(new Na3DNurbsCurve(curve));
    m_kinds.push_back(2);
}

void NaTrimmedSurface::addCurvePair(const Na3DNurbsCurve& modelCurve,
                                    const Na2DNurbsCurve& parameterCurve) {
    m_parameterCurves.push_back(new Na2DNurbsCurve(parameterCurve));
    m_modelCurves.push_back(new Na3DNurbsCurve(modelCurve));
    m_kinds.push_back(3);
}

namespace {

struct Segment {
    int start, end;
    Na3DPoint p0, p1;
    int value;
};

// Distance test of a point against the line through A and B, and its position along it.
bool pointNearSegment2D(double px, double py, double ax, double ay, double bx, double by,
                        double tol) {
    const double dx = bx - ax, dy = by - ay;
    const double L = std::sqrt(dx * dx + dy * dy);
    if (std::fabs((px - ax) * dy - (py - ay) * dx) > L * tol) return false;
    double t;
    if (std::fabs(by - ay) < std::fabs(bx - ax)) {
        t = (px - ax) / (bx - ax);
    } else {
        if (by == ay) return false;  // A and B coincide
        t = (py - ay) / (by - ay);
    }
    return -L * tol < t && t < L * tol + 1;
}

// The boundary curve of row iv (dir u) or column iu (dir v) of the control net.
bool boundaryCurve(Na3DNurbsCurve& c, const Na3DNurbsSurface& s, bool row, int index) {
    const int nu = s.getControlPointCount(1), nv = s.getControlPointCount(2);
    const std::vector<Na3DHPoint>& net = s.getHControlNet();
    std::vector<Na3DHPoint> pts;
    if (row) {
        for (int iu = 0; iu < nu; ++iu) pts.push_back(net[iu + static_cast<size_t>(index) * nu]);
    } else {
        for (int iv = 0; iv < nv; ++iv) pts.push_back(net[index + static_cast<size_t>(iv) * nu]);
    }
    const int d = row ? 1 : 2;
    return c.setData(s.getKnots(d), pts, s.getDegree(d), s.isClosed(d));
}

// The length of the surface's curve of constant v = at (alongU) or constant u = at, over
// [t0, t1] of the other parameter, by 64 chords.
double lengthThrough(const Na3DNurbsSurface& S, double t0, double t1, double at, bool alongU) {
    double length = 0;
    Na3DPoint previous;
    for (int i = 0; i <= 64; ++i) {
        const double t = t0 + (t1 - t0) * i / 64;
        Na3DPoint p;
        if (!(alongU ? S.getPoint(p, t, at) : S.getPoint(p, at, t))) return 0;
        if (i > 0) length += (p - previous).length();
        previous = p;
    }
    return length;
}

// The mean step between the values of a sorted list, in the plane where they count `scale`
// times; 0 for fewer than three values (a direction its ends alone sample sets no step).
double meanStep(const std::vector<double>& values, double scale) {
    if (values.size() < 3) return 0;
    return scale * (values.back() - values.front()) / static_cast<double>(values.size() - 1);
}

// Splits each step of the sorted values longer than `step` (where they count `scale` times)
// evenly into steps no longer than it, adding up to about min(`most`, 4096) values in all.
void splitLongSteps(std::vector<double>& values, double scale, double step, size_t most) {
    if (!(step > 0) || values.size() < 2) return;
    const double extent = scale * (values.back() - values.front());
    const double limit = static_cast<double>(std::min<size_t>(4096, most));
    if (!(extent / step < limit)) step = extent / limit;
    std::vector<double> out = {values.front()};
    for (size_t i = 1; i < values.size(); ++i) {
        const double a = values[i - 1], b = values[i];
        const int n = static_cast<int>(std::ceil(scale * (b - a) / step));
        for (int j = 1; j < n; ++j) out.push_back(a + (b - a) * j / n);
        out.push_back(b);
    }
    values.swap(out);
}

// A point of a parameter-space trim with the surface's point there.
struct TrimSample {
    double t;
    Na2DPoint uv;
    Na3DPoint p;
};

// The points of the parameter curve C over [t0, t1] on the surface: k + 1 even steps and C's
// knots between, each interval then halved while the surface point in its middle turns away from
// the chord of its ends by an angle whose cosine is below cosTheta (a middle nearer an end than
// `shortest` does not count for that end); an interval whose ends lie within epsU and epsV is kept.
// `added` tells whether any interval was halved.
std::list<TrimSample> sampleOnSurface(bool& added, const Na2DNurbsCurve& C, double t0, double t1,
                                      int k, const Na3DNurbsSurface& S, double cosTheta,
                                      double epsU, double epsV, double shortest) {
    auto sample = [&](double t) {
        TrimSample s{t, Na2DPoint(), Na3DPoint()};
        C.getPoint(s.uv, t);
        S.getPoint(s.p, s.uv.x, s.uv.y);
        return s;
    };
    // The even steps and every knot between: where C bends (a polyline's corners) it is sampled
    // even where its surface points do not turn (a corner at a pole).
    std::vector<double> ts;
    for (int i = 0; i <= k; ++i) ts.push_back(t0 + i * (t1 - t0) / k);
    if (std::isfinite(t1 - t0))
        for (const double knot : C.getKnots())
            if (knot > t0 && knot < t1) ts.push_back(knot);
    std::sort(ts.begin(), ts.end());
    ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
    std::list<TrimSample> samples;
    for (const double t : ts) samples.push_back(sample(t));
    std::list<std::pair<std::list<TrimSample>::iterator, std::list<TrimSample>::iterator>> queue;
    for (auto it = samples.begin(); std::next(it) != samples.end(); ++it)
        queue.push_back({it, std::next(it)});
    added = false;
    int guard = 0;
    while (!queue.empty() && guard++ < 200000) {
        auto [ia, ib] = queue.front();
        queue.pop_front();
        if (std::fabs(ia->uv.x - ib->uv.x) < epsU && std::fabs(ia->uv.y - ib->uv.y) < epsV)
            continue;
        const TrimSample m = sample(0.5 * (ia->t + ib->t));
        const Na3DPoint K = ib->p - ia->p;
        const double kl = K.length();
        auto im = samples.end();
        const Na3DPoint ma = m.p - ia->p, mb = m.p - ib->p;
        const double mal = ma.length(), mbl = mb.length();
        if (kl > 0 && mal >= shortest && dotProduct(ma, K) / (mal * kl) < cosTheta) {
            im = samples.insert(ib, m);
            queue.push_back({ia, im});
        }
        if (kl > 0 && mbl >= shortest && dotProduct(mb, ia->p - ib->p) / (mbl * kl) < cosTheta) {
            if (im == samples.end()) im = samples.insert(ib, m);
            queue.push_back({im, ib});
        }
        if (im != samples.end()) added = true;
    }
    return samples;
}

// Lengths along a polyline, from 0 at its first point.
template <typename Point>
std::vector<double> lengthsAlong(const std::vector<Point>& points,
                                 Na3DPoint (*position)(const Point&)) {
    std::vector<double> at(points.size(), 0.0);
    for (size_t i = 1; i < points.size(); ++i)
        at[i] = at[i - 1] + (position(points[i]) - position(points[i - 1])).length();
    return at;
}

Na3DPoint itself(const Na3DPoint& p) {
    return p;
}

Na3DPoint positionOf(const TrimSample& s) {
    return s.p;
}

// The fraction of the segment a..b whose point is nearest to p.
double nearestOnSegment(const Na3DPoint& p, const Na3DPoint& a, const Na3DPoint& b) {
    const Na3DPoint ab = b - a;
    const double l2 = ab.squaredLength();
    return l2 > 0 ? std::clamp(dotProduct(p - a, ab) / l2, 0.0, 1.0) : 0.0;
}

// The point at length s along a polyline (`at` its lengths along).
template <typename Point>
Na3DPoint pointAlong(const std::vector<Point>& points, const std::vector<double>& at, double s,
                     Na3DPoint (*position)(const Point&)) {
    const size_t i = static_cast<size_t>(
        std::clamp<std::ptrdiff_t>(std::upper_bound(at.begin(), at.end(), s) - at.begin(), 1,
                                   static_cast<std::ptrdiff_t>(at.size()) - 1));
    const double l = at[i] - at[i - 1];
    const double f = l > 0 ? std::clamp((s - at[i - 1]) / l, 0.0, 1.0) : 0.0;
    return position(points[i - 1]) + (position(points[i]) - position(points[i - 1])) * f;
}

// Turns the samples `points` of a model-space trim so that they run along the parameter
// curve's points on the surface (`image`, at least two), from where it begins to where it ends.
// A closed model-space curve may begin elsewhere than its parameter curve, which on a surface
// closing round on itself must begin on the seam while the model curve begins where its own
// curve does; it is then begun at the parameter curve's start (Q, at `params`, gives that
// point). Either may run the other way. `near` is the length within which two points are one.
void alignModelSamples(std::vector<Na3DPoint>& points, std::vector<double>& params,
                       const Na3DNurbsCurve& Q, const std::vector<TrimSample>& image, double near) {
    const size_t N = points.size();
    if (N < 2) return;
    const Na3DPoint& A = image.front().p;
    const Na3DPoint& B = image.back().p;
    const bool closed = (points.front() - points.back()).length() <= near;
    if (!closed || (B - A).length() > near) {
        // Open: the ends decide.
        if ((points.front() - A).length() + (points.back() - B).length() >
            (points.front() - B).length() + (points.back() - A).length()) {
            std::reverse(points.begin(), points.end());
            std::reverse(params.begin(), params.end());
        }
        return;
    }
    if ((points.front() - A).length() > near) {
        // Begun at the point of the model curve nearest to A.
        size_t j = 0;
        double best = HUGE_VAL, f = 0;
        for (size_t i = 0; i + 1 < N; ++i) {
            const double g = nearestOnSegment(A, points[i], points[i + 1]);
            const double d = (points[i] + (points[i + 1] - points[i]) * g - A).length();
            if (d < best) {
                best = d;
                j = i;
                f = g;
            }
        }
        double q = params[j] + f * (params[j + 1] - params[j]);
        Na3DPoint X;
        if (!NaCurveSurfaceOps::refineNearestCurveParam(q, X, A, Q, q) && !Q.getPoint(X, q)) X = A;
        std::vector<Na3DPoint> turned = {X};
        std::vector<double> turnedParams = {q};
        // Round from the sample after X to the one before it; the last sample is the first.
        for (size_t k = 1; k < N; ++k) {
            const size_t i = (j + k) % (N - 1);
            if ((points[i] - X).length() <= near) continue;
            turned.push_back(points[i]);
            turnedParams.push_back(params[i]);
        }
        turned.push_back(X);
        turnedParams.push_back(q);
        points.swap(turned);
        params.swap(turnedParams);
    }
    // The way round: the model samples at shares of the trim's length against the image at the
    // same shares and at the mirrored ones.
    const std::vector<double> along = lengthsAlong(points, itself);
    const std::vector<double> imageAlong = lengthsAlong(image, positionOf);
    double same = 0, mirrored = 0;
    for (int k = 1; k < 8; ++k) {
        const double f = k / 8.0;
        const Na3DPoint m = pointAlong(points, along, f * along.back(), itself);
        same += (m - pointAlong(image, imageAlong, f * imageAlong.back(), positionOf)).length();
        mirrored +=
            (m - pointAlong(image, imageAlong, (1 - f) * imageAlong.back(), positionOf)).length();
    }
    if (mirrored < same) {
        std::reverse(points.begin(), points.end());
        std::reverse(params.begin(), params.end());
    }
}

// The parameter points of a trim given both ways: for each sample of the model-space curve (its
// points after alignModelSamples), the point of the parameter curve C whose surface point it is.
// A sample is paired by where it lies along the trim, not by its parameter, which need not
// follow C's: it is looked for on the image of C (its points on the surface) about its share of
// the trim's length, never behind the sample before it, so that a sample beside the ends of a
// closed trim is not paired with C's other end, the same point in space; a Newton step on C
// then places it, where it stays between the image's neighbouring points. An image without
// length (a trim along a pole) pairs the samples by their shares alone.
void pairWithParameterCurve(std::vector<Na2DPoint>& uvs, const std::vector<Na3DPoint>& points,
                            const Na2DNurbsCurve& C, const std::vector<TrimSample>& image,
                            const Na3DNurbsSurface& S, double near) {
    const size_t N = points.size();
    const std::vector<double> along = lengthsAlong(points, itself);
    const std::vector<double> imageAlong = lengthsAlong(image, positionOf);
    const double length = along.back(), imageLength = imageAlong.back();
    const double t0 = image.front().t, t1 = image.back().t;
    uvs.assign(1, image.front().uv);
    // Where along the image a sample is looked for, either side of its share.
    const double window = 0.1 * imageLength;
    size_t segment = 0;
    double fraction = 0, tPrev = t0;
    for (size_t k = 1; k + 1 < N; ++k) {
        const double share = length > near ? along[k] / length : static_cast<double>(k) / (N - 1);
        double t;
        if (imageLength > near) {
            const double target = share * imageLength;
            double best = HUGE_VAL;
            size_t found = segment;
            double foundFraction = fraction;
            for (size_t i = segment; i + 1 < image.size(); ++i) {
                if (imageAlong[i] > target + window) break;
                if (imageAlong[i + 1] < target - window) continue;
                double f = nearestOnSegment(points[k], image[i].p, image[i + 1].p);
                if (i == segment) f = std::max(f, fraction);
                const double d =
                    (image[i].p + (image[i + 1].p - image[i].p) * f - points[k]).length();
                if (d < best) {
                    best = d;
                    found = i;
                    foundFraction = f;
                }
            }
            segment = found;
            fraction = foundFraction;
            t = image[segment].t + fraction * (image[segment + 1].t - image[segment].t);
            // The Newton step, kept where it stays beside the segment found.
            double r = t;
            Na3DPoint sp;
            const double lo = std::max(tPrev, image[segment == 0 ? 0 : segment - 1].t);
            const double hi = image[std::min(segment + 2, image.size() - 1)].t;
            if (NaCurveSurfaceOps::projectPointOntoTrimCurve(sp, points[k], C, r, S) && r >= lo &&
                r <= hi)
                t = r;
        } else {
            t = t0 + share * (t1 - t0);
        }
        t = std::max(t, tPrev);
        tPrev = t;
        Na2DPoint uv;
        C.getPoint(uv, t);
        uvs.push_back(uv);
    }
    uvs.push_back(image.back().uv);
}

}  // namespace

bool NaTrimmedSurface::tessellate(std::vector<Na3DPoint>& positionsOut,
                                  std::vector<Na3DPoint>& normalsOut,
                                  std::vector<Na2DPoint>& paramsOut, std::vector<int>& corner0Out,
                                  std::vector<int>& corner1Out, std::vector<int>& corner2Out, int d,
                                  int n) const {
    if (d <= 0 || n <= 0 || m_surface.isEmpty()) return false;
    const Na3DNurbsSurface& S = m_surface;
    const double theta = NaPi / n - 0.00001;
    if (theta < NaEpsilon) return false;
    const double cosTheta = std::cos(theta);
    double umin, umax, vmin, vmax;
    S.getParamRange(umin, umax, 1);
    S.getParamRange(vmin, vmax, 2);
    const double du = umax - umin, dv = vmax - vmin;
    if (!(du > 0) || !(dv > 0)) return false;
    const double epsU = 0.00001 * du, epsV = 0.00001 * dv;
    const int pu = S.getDegree(1), pv = S.getDegree(2);
    // Lengths in model space are judged as they are for a surface of 1 to 1024 units, and in
    // the same shares of a smaller or larger one: `unit` plays the part of one unit.
    const double unit = NaNurbsDetail::controlPointsUnit(S.getHControlNet());

    // 1-2. Parameter lists from the boundary rows and columns.
    std::set<double> Uset, Vset;
    for (int k = 0; k < 4; ++k) {
        const bool row = k < 2;
        const int index = row ? (k == 0 ? 0 : S.getControlPointCount(2) - 1)
                              : (k == 2 ? 0 : S.getControlPointCount(1) - 1);
        Na3DNurbsCurve c;
        if (!boundaryCurve(c, S, row, index)) continue;
        std::vector<Na3DPoint> pts;
        std::vector<double> ts;
        std::vector<bool> br;
        c.sampleByAngle(pts, ts, br, theta);
        (row ? Uset : Vset).insert(ts.begin(), ts.end());
    }
    std::vector<double> U(Uset.begin(), Uset.end()), V(Vset.begin(), Vset.end());
    // 3. Minimum counts (a non-positive minimum leaves the lists as they are).
    if (pu > 1 || pv > 1) {
        const int m = getTrimCount() + std::max(pu, pv) - 4;
        auto spread = [m](std::vector<double>& L) {
            if (m < 2 || static_cast<int>(L.size()) >= m || L.empty()) return;
            const double first = L.front(), last = L.back();
            L.clear();
            for (int k = 0; k <= m - 2; ++k) L.push_back(first + k * (last - first) / m);
            L.push_back(last);
        };
        spread(U);
        spread(V);
    }
    // 4. Aspect: v is scaled so that the plane's lengths across both directions are in the
    // proportion of the surface's own (its curves through the middle of the domain). The
    // triangulation, Delaunay in that plane, then keeps its triangles short along a direction
    // whose parameters the surface stretches (round a cylinder whose height its other parameter
    // spans): a triangle long that way would cut a chord through the surface.
    double r = du / dv;
    {
        const double alongU = lengthThrough(S, umin, umax, 0.5 * (vmin + vmax), true);
        const double alongV = lengthThrough(S, vmin, vmax, 0.5 * (umin + umax), false);
        if (alongU > 0 && alongV > 0 && std::isfinite(alongU / alongV)) r *= alongV / alongU;
    }
    // 4b. Cells about as long as wide. Where one direction is sampled more finely than the
    // other (a straight one, which its ends alone sample, beside one round an axis), the coarse
    // one gets values between its own until its steps in the plane of step 4 are no longer than
    // the fine one's on average: a triangle from a trim to a grid point, or between two trims,
    // then cannot lean far along the curved direction.
    // Within a budget of grid points: a slender face (a pipe a thousand times as long as it is
    // wide) would otherwise become hundreds of thousands of triangles, where cells a few times
    // longer than wide already keep it round.
    {
        constexpr size_t kGridPoints = size_t(1) << 14;
        const double stepU = meanStep(U, 1.0), stepV = meanStep(V, r);
        splitLongSteps(U, 1.0, 1.5 * stepV, std::max(U.size(), kGridPoints / std::max<size_t>(1, V.size())));
        splitLongSteps(V, r, 1.5 * stepU, std::max(V.size(), kGridPoints / std::max<size_t>(1, U.size())));
    }

    // 5. Grid points: corners and interior points.
    std::vector<Na2DPoint> grid;
    for (size_t j = 0; j < V.size(); ++j) {
        const bool jEdge = j == 0 || j + 1 == V.size();
        for (size_t i = 0; i < U.size(); ++i) {
            const bool iEdge = i == 0 || i + 1 == U.size();
            if (iEdge == jEdge) grid.push_back(Na2DPoint(U[i], r * V[j]));
        }
    }

    // 6. Trim polylines.
    std::vector<Na2DPoint> trimPts;
    std::vector<Segment> segs;
    Na2DPQuadtree<int> endIndex;
    std::vector<Na2DPoint> endPoints;
    auto surfacePoint = [&](const Na2DPoint& uv) {
        Na3DPoint q;
        S.getPoint(q, uv.x, uv.y);
        return q;
    };
    for (int ti = 0; ti < getTrimCount(); ++ti) {
        const int kind = m_kinds[ti];
        std::vector<Na2DPoint> uvs;
        std::vector<Na3DPoint> xyz;
        if (kind == 1) {
            const Na2DNurbsCurve& C = *m_parameterCurves[ti];
            double t0, t1;
            if (!C.getParamRange(t0, t1)) continue;
            Na2DPoint a, b;
            if (!C.getPoint(a, t0) || !C.getPoint(b, t1)) continue;
            int k = std::max({C.getDegree(), pu, pv});
            const bool loop = std::fabs(a.x - b.x) < epsU && std::fabs(a.y - b.y) < epsV;
            // A closed parameter curve needs inner samples that the refinement can split.
            if (loop) k = std::max(k * 2, 4);
            bool added = false;
            std::list<TrimSample> samples =
                sampleOnSurface(added, C, t0, t1, k, S, cosTheta, epsU, epsV, 0.0001 * unit);
            if (!added && samples.size() > 2 && !loop) {
                // A straight trim keeps only its ends. One whose ends are one point on the
                // surface (round a sphere from the seam back to it, along a pole) keeps its
                // samples: the line through its ends says nothing of its way.
                const Na3DPoint A = samples.front().p, B = samples.back().p;
                const Na3DPoint AB = B - A;
                const double L = AB.length();
                bool straight = L >= NaEpsilon * unit;
                if (straight) {
                    for (auto it = std::next(samples.begin()); std::next(it) != samples.end(); ++it)
                        if (crossProduct(it->p - A, AB).length() / L > NaEpsilon * unit)
                            straight = false;
                }
                if (straight) samples.erase(std::next(samples.begin()), std::prev(samples.end()));
            }
            for (const TrimSample& s : samples) {
                uvs.push_back(s.uv);
                xyz.push_back(s.p);
            }
        } else if (kind == 2) {
            const Na3DNurbsCurve& Q = *m_modelCurves[ti];
            double t0, t1;
            if (!Q.getParamRange(t0, t1)) continue;
            for (int i = 0; i <= n; ++i) {
                Na3DPoint q;
                if (!Q.getPoint(q, t0 + i * (t1 - t0) / n)) continue;
                double u, v;
                // A sample whose inversion finds nothing is left out rather than placed far away.
                if (!NaCurveSurfaceOps::getNearestSurfaceParams(u, v, q.x, q.y, q.z, S)) continue;
                uvs.push_back(Na2DPoint(u, v));
                xyz.push_back(q);
            }
        } else if (kind == 3) {
            const Na3DNurbsCurve& Q = *m_modelCurves[ti];
            const Na2DNurbsCurve& C = *m_parameterCurves[ti];
            double t0, t1;
            if (!C.getParamRange(t0, t1)) continue;
            std::vector<Na3DPoint> pts;
            std::vector<double> ts;
            std::vector<bool> br;
            Q.sampleByAngle(pts, ts, br, theta);
            if (pts.size() < 2) {
                // No samples of the model curve: the parameter curve's ends on the surface.
                for (const double t : {t0, t1}) {
                    Na2DPoint uv;
                    C.getPoint(uv, t);
                    uvs.push_back(uv);
                    xyz.push_back(surfacePoint(uv));
                }
            } else {
                // Two points of the trim are one within a thousandth of its extent.
                const double near = 1e-3 * NaPointBounds::of(pts).extent();
                bool added = false;
                const std::list<TrimSample> sampled =
                    sampleOnSurface(added, C, t0, t1, std::max({C.getDegree(), pu, pv, 4}), S,
                                    cosTheta, epsU, epsV, 0.0001 * unit);
                const std::vector<TrimSample> image(sampled.begin(), sampled.end());
                alignModelSamples(pts, ts, Q, image, near);
                pairWithParameterCurve(uvs, pts, C, image, S, near);
                xyz = pts;
            }
        }
        if (uvs.size() < 2) continue;
        if (kind == 1 || kind == 3) {
            // Snap the ends of consecutive trims onto one shared point.
            for (int e = 0; e < 2; ++e) {
                Na2DPoint& pt = e == 0 ? uvs.front() : uvs.back();
                std::vector<int> found;
                if (endIndex.findInBox(found, pt.x + epsU, pt.y + epsV, pt.x - epsU, pt.y - epsV)) {
                    pt = endPoints[found.front()];
                } else {
                    endIndex.insert(pt.x, pt.y, static_cast<int>(endPoints.size()));
                    endPoints.push_back(pt);
                }
            }
        }
        const int base = static_cast<int>(trimPts.size());
        for (const Na2DPoint& q : uvs) trimPts.push_back(Na2DPoint(q.x, r * q.y));
        for (size_t i = 0; i + 1 < uvs.size(); ++i) {
            const int value = static_cast<int>(segs.size());
            segs.push_back({base + static_cast<int>(i), base + static_cast<int>(i) + 1, xyz[i],
                            xyz[i + 1], value});
        }
    }

    // 7. Normalisation onto a plane about 100 units across.
    double maxX = -1e12, maxY = -1e12, minX = 1e12, minY = 1e12;
    const std::vector<Na2DPoint>& boxSource = grid.empty() ? trimPts : grid;
    for (const Na2DPoint& q : boxSource) {
        maxX = std::max(maxX, q.x);
        maxY = std::max(maxY, q.y);
        minX = std::min(minX, q.x);
        minY = std::min(minY, q.y);
    }
    if (boxSource.empty()) {
        minX = minY = 0.0;
        maxX = maxY = 1.0;
    }
    const double span = std::min(maxX - minX, maxY - minY);
    const double s = span < 1e-12 ? 1.0 : 100.0 / span;
    for (Na2DPoint& q : grid) q = Na2DPoint((q.x - minX) * s, (q.y - minY) * s);
    for (Na2DPoint& q : trimPts) q = Na2DPoint((q.x - minX) * s, (q.y - minY) * s);

    // 8. Grid points too close to a trim are left out. The distance is taken in the plane of
    // step 7, whatever the surface's size: 1e-4 of the surface's extent as it stands for a
    // surface of 1 to 1024 units, and of the same surface brought into that range otherwise.
    double sb[6];
    S.getBoundingBox(sb[0], sb[1], sb[2], sb[3], sb[4], sb[5]);
    const double tol = 0.0001 * std::max({sb[0] - sb[3], sb[1] - sb[4], sb[2] - sb[5]}) / unit;
    std::vector<Na2DPoint> points = trimPts;
    for (const Na2DPoint& g : grid) {
        bool near = false;
        for (const Segment& sg : segs) {
            const Na2DPoint& A = trimPts[sg.start];
            const Na2DPoint& B = trimPts[sg.end];
            if (pointNearSegment2D(g.x, g.y, A.x, A.y, B.x, B.y, tol)) {
                near = true;
                break;
            }
        }
        if (!near) points.push_back(g);
    }

    // 9. Loose ends: when exactly two remain unmatched, join them.
    {
        std::vector<int> ends(points.size(), 0);
        for (const Segment& sg : segs) {
            ++ends[sg.start];
            ++ends[sg.end];
        }
        Na2DPQuadtree<int> loose;
        std::vector<int> looseList;
        for (size_t i = 0; i < points.size(); ++i)
            if (ends[i] == 1) {
                loose.insert(points[i].x, points[i].y, static_cast<int>(i));
                looseList.push_back(static_cast<int>(i));
            }
        std::vector<int> unmatched;
        for (int i : looseList) {
            std::vector<int> found;
            loose.findInBox(found, points[i].x + NaEpsilon, points[i].y + NaEpsilon,
                            points[i].x - NaEpsilon, points[i].y - NaEpsilon);
            if (found.size() != 2) unmatched.push_back(i);
        }
        if (unmatched.size() == 2) {
            auto endPoint3D = [&](int idx) {
                for (const Segment& sg : segs) {
                    if (sg.start == idx) return sg.p0;
                    if (sg.end == idx) return sg.p1;
                }
                return Na3DPoint();
            };
            const int value = static_cast<int>(segs.size());
            segs.push_back({unmatched[0], unmatched[1], endPoint3D(unmatched[0]),
                            endPoint3D(unmatched[1]), value});
        }
    }

    // 10. Constrained triangulation, outside removed by crossing parity.
    std::vector<int> starts, endsIdx, values;
    for (const Segment& sg : segs) {
        starts.push_back(sg.start);
        endsIdx.push_back(sg.end);
        values.push_back(sg.value);
    }
    std::vector<Na2DPoint> vtx;
    std::vector<int> c0, c1, c2, v01, v12, v20;
    {
        Na2DHalfEdgeStruct mesh;
        if (!segs.empty() &&
            triangulatePlanarGraph(mesh, points, starts, endsIdx, values, -1, true, true)) {
            mesh.getTriangles(vtx, c0, c1, c2, v01, v12, v20);
        }
    }

    // 10b. Triangles of no extent in the parameter plane are dropped. Trims that run a hair off
    // the surface's edge (corners a few 1e-15 outside, as other programs write them) leave
    // slivers along the edge whose corners all lie on the trim; moved onto the trim's model
    // points below they would span chords across the surface (a flat disc in a tube's end).
    {
        size_t kept = 0;
        for (size_t t = 0; t < c0.size(); ++t) {
            const Na2DPoint& a = vtx[static_cast<size_t>(c0[t])];
            const Na2DPoint& b = vtx[static_cast<size_t>(c1[t])];
            const Na2DPoint& c = vtx[static_cast<size_t>(c2[t])];
            const double abx = b.x - a.x, aby = b.y - a.y, acx = c.x - a.x, acy = c.y - a.y;
            const double bcx = c.x - b.x, bcy = c.y - b.y;
            const double longest =
                std::max({abx * abx + aby * aby, acx * acx + acy * acy, bcx * bcx + bcy * bcy});
            // Twice the area against the longest side squared: the height over that side in
            // units of its length.
            if (std::fabs(abx * acy - aby * acx) <= 1e-9 * longest) continue;
            c0[kept] = c0[t];
            c1[kept] = c1[t];
            c2[kept] = c2[t];
            v01[kept] = v01[t];
            v12[kept] = v12[t];
            v20[kept] = v20[t];
            ++kept;
        }
        for (std::vector<int>* list : {&c0, &c1, &c2, &v01, &v12, &v20}) list->resize(kept);
    }

    // 11. Back to (u, v) and onto the surface.
    std::vector<Na3DPoint> positions(vtx.size()), normals(vtx.size());
    std::vector<Na2DPoint> params(vtx.size());
    for (size_t i = 0; i < vtx.size(); ++i) {
        const double u = minX + vtx[i].x / s;
        const double v = (minY + vtx[i].y / s) / r;
        params[i] = Na2DPoint(u, v);
        S.getPointAndNormal(positions[i], normals[i], u, v);
    }

    // 12. Vertices on trims take the trims' model-space points.
    const std::vector<int>* corners[3] = {&c0, &c1, &c2};
    const std::vector<int>* sideValues[3] = {&v01, &v12, &v20};
    for (int k = 0; k < 3; ++k) {
        for (size_t t = 0; t < c0.size(); ++t) {
            const int g = (*sideValues[k])[t];
            if (g < 0 || g >= static_cast<int>(segs.size())) continue;
            const int a = (*corners[k])[t];
            const int b = (*corners[(k + 1) % 3])[t];
            const Segment& sg = segs[g];
            if (dotProduct(positions[b] - positions[a], sg.p1 - sg.p0) > 0) {
                positions[a] = sg.p0;
                positions[b] = sg.p1;
            } else {
                positions[b] = sg.p0;
                positions[a] = sg.p1;
            }
        }
    }

    // 13. Outputs.
    corner0Out.swap(c0);
    corner1Out.swap(c1);
    corner2Out.swap(c2);
    positionsOut.swap(positions);
    normalsOut.swap(normals);
    paramsOut.swap(params);
    return true;
}

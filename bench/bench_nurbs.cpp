// NURBS kernel benchmarks: curve and surface evaluation with first derivatives, and the
// tessellation of a trimmed surface at the default fineness (8 divisions per span).

#include <benchmark/benchmark.h>

#include <cmath>

#include "nurbs/NaCurveSurfaceOps.h"
#include "nurbs/NaTrimmedSurface.h"

namespace {

// A cubic rational curve with 24 control points, whose weights cycle through 0.8, 1.1 and 1.4 so
// that the division by the weight is really exercised.
Na3DNurbsCurve benchCurve() {
    std::vector<Na3DHPoint> pts;
    std::vector<double> knots = {0, 0, 0, 0};
    const int n = 24;
    for (int i = 0; i < n; ++i) {
        const double w = 0.8 + 0.3 * (i % 3);
        // Coordinates are stored already multiplied by the weight: for i = 1 the weight is 1.1 and
        // the stored x is 1.1, which stands for x = 1.
        pts.push_back(Na3DHPoint(i * w, std::sin(i * 0.7) * w, std::cos(i * 0.3) * w, w));
    }
    // Knots must number points + degree + 1: 4 zeros, 20 inner knots and 4 times 21 make 28 = 24 +
    // 3 + 1, which gives 21 spans.
    for (int i = 1; i <= n - 4; ++i) knots.push_back(i);
    for (int i = 0; i < 4; ++i) knots.push_back(n - 3);
    return Na3DNurbsCurve(knots, pts, 3, false);
}

// A bicubic net of 12 by 10 points stored with u running fastest, so point (iu, iv) is at iv * 12
// + iu. The weights alternate between 0.9 and 1.1 like a chessboard.
Na3DNurbsSurface benchSurface() {
    const int nu = 12, nv = 10;
    std::vector<Na3DHPoint> net;
    for (int iv = 0; iv < nv; ++iv)
        for (int iu = 0; iu < nu; ++iu) {
            const double w = 0.9 + 0.2 * ((iu + iv) % 2);
            const double z = std::sin(iu * 0.5 + 0.7) * std::cos(iv * 0.6);
            net.push_back(Na3DHPoint(iu * w, iv * w, z * w, w));
        }
    // 16 knots in u and 14 in v, again points + 4, for 9 by 7 spans.
    std::vector<double> ku = {0, 0, 0, 0}, kv = {0, 0, 0, 0};
    for (int i = 1; i <= nu - 4; ++i) ku.push_back(i);
    for (int i = 0; i < 4; ++i) ku.push_back(nu - 3);
    for (int i = 1; i <= nv - 4; ++i) kv.push_back(i);
    for (int i = 0; i < 4; ++i) kv.push_back(nv - 3);
    return Na3DNurbsSurface(ku, kv, nu, nv, net, 3, 3, false, false);
}

void BM_CurvePointAndDerivative(benchmark::State& state) {
    const Na3DNurbsCurve c = benchCurve();
    double t0, t1;
    c.getParamRange(t0, t1);
    Na3DPoint d[2];
    for (auto _ : state) {
        for (int i = 0; i < 1000000; ++i) {
            // The factor ends at 0.999999, so the parameter sweeps all spans but stays short of
            // the end of the range.
            c.getCartesianDerivatives(d, t0 + (t1 - t0) * (i * 0.000001), 1);
            benchmark::DoNotOptimize(d[1].x);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_CurvePointAndDerivative)->Unit(benchmark::kMillisecond);

void BM_SurfacePointAndPartials(benchmark::State& state) {
    const Na3DNurbsSurface s = benchSurface();
    double u0, u1, v0, v1;
    // The last argument picks the direction: 1 for u, 2 for v.
    s.getParamRange(u0, u1, 1);
    s.getParamRange(v0, v1, 2);
    Na3DHPoint p, du, dv;
    for (auto _ : state) {
        for (int i = 0; i < 1000000; ++i) {
            // The million samples form a 1000 by 1000 grid: i = 2500 gives the fractions 0.5 in u
            // and 0.002 in v, as i / 1000 is an integer division.
            const double u = u0 + (u1 - u0) * ((i % 1000) * 0.001);
            const double v = v0 + (v1 - v0) * ((i / 1000) * 0.001);
            s.getHPoint(p, u, v);
            s.getPartialDerivatives(du, dv, u, v);
            benchmark::DoNotOptimize(du[0]);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_SurfacePointAndPartials)->Unit(benchmark::kMillisecond);

void BM_SurfacePointAndNormal(benchmark::State& state) {
    const Na3DNurbsSurface s = benchSurface();
    double u0, u1, v0, v1;
    s.getParamRange(u0, u1, 1);
    s.getParamRange(v0, v1, 2);
    Na3DPoint p, n;
    for (auto _ : state) {
        for (int i = 0; i < 1000000; ++i) {
            // The same grid as in the benchmark above, so the two times can be compared.
            s.getPointAndNormal(p, n, u0 + (u1 - u0) * ((i % 1000) * 0.001),
                                v0 + (v1 - v0) * ((i / 1000) * 0.001));
            benchmark::DoNotOptimize(n.x);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_SurfacePointAndNormal)->Unit(benchmark::kMillisecond);

void BM_TrimmedTessellation(benchmark::State& state) {
    const Na3DNurbsSurface s = benchSurface();
    double u0, u1, v0, v1;
    s.getParamRange(u0, u1, 1);
    s.getParamRange(v0, v1, 2);
    NaTrimmedSurface ts(s);
    // A straight trim edge in the parameter plane: degree 1, two points of weight 1, knots 0 0 1
    // 1.
    auto line = [&](double a, double b, double c, double d) {
        ts.addParameterCurve(
            Na2DNurbsCurve({0, 0, 1, 1}, {Na2DHPoint(a, b, 1), Na2DHPoint(c, d, 1)}, 1, false));
    };
    // The four sides run counterclockwise, each starting where the last one ended, so the outer
    // loop closes.
    line(u0, v0, u1, v0);
    line(u1, v0, u1, v1);
    line(u1, v1, u0, v1);
    line(u0, v1, u0, v0);
    Na3DNurbsCurve hole;
    // With u from 0 to 9 and v from 0 to 7 the circle has its centre at (4.5, 3.5) and radius
    // 2.25. It reaches from 1.25 to 5.75 in v, so it stays inside the outer loop.
    NaCurveSurfaceOps::makeArcCurve(hole, Na3DPoint(0.5 * (u0 + u1), 0.5 * (v0 + v1), 0),
                                    Na3DPoint(0, 0, 1), Na3DPoint(0.25 * (u1 - u0), 0, 0),
                                    6.28318530717959);
    std::vector<Na2DHPoint> p2;
    // Drops z, which is 0 on this circle, and keeps the weight h[3]: without it the rational arc
    // would no longer be round.
    for (const Na3DHPoint& h : hole.getHControlPoints()) p2.push_back(Na2DHPoint(h[0], h[1], h[3]));
    ts.addParameterCurve(Na2DNurbsCurve(hole.getKnots(), p2, 2, true));
    std::vector<Na3DPoint> pos, nrm;
    std::vector<Na2DPoint> uv;
    std::vector<int> a, b, c;
    for (auto _ : state) {
        ts.tessellate(pos, nrm, uv, a, b, c, 8, 32);
        benchmark::DoNotOptimize(a.data());
    }
    // Each triangle has one entry in a, b and c, so the size of one list is the triangle count.
    state.counters["triangles"] = static_cast<double>(a.size());
}
BENCHMARK(BM_TrimmedTessellation)->Unit(benchmark::kMillisecond);

}  // namespace

#include "nurbs/NaTrimmedSurface.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <set>

#include "foundation/NaConstants.h"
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
    // 4. Aspect.
    const double r = du / dv;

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
            struct Sample {
                double t;
                Na2DPoint uv;
                Na3DPoint p;
            };
            std::list<Sample> samples;
            for (int i = 0; i <= k; ++i) {
                const double t = t0 + i * (t1 - t0) / k;
                Na2DPoint uv;
                C.getPoint(uv, t);
                samples.push_back({t, uv, surfacePoint(uv)});
            }
            std::list<std::pair<std::list<Sample>::iterator, std::list<Sample>::iterator>> queue;
            for (auto it = samples.begin(); std::next(it) != samples.end(); ++it)
                queue.push_back({it, std::next(it)});
            bool added = false;
            int guard = 0;
            while (!queue.empty() && guard++ < 200000) {
                auto [ia, ib] = queue.front();
                queue.pop_front();
                if (std::fabs(ia->uv.x - ib->uv.x) < epsU && std::fabs(ia->uv.y - ib->uv.y) < epsV)
                    continue;
                const double tm = 0.5 * (ia->t + ib->t);
                Na2DPoint uvm;
                C.getPoint(uvm, tm);
                const Na3DPoint M = surfacePoint(uvm);
                const Na3DPoint K = ib->p - ia->p;
                const double kl = K.length();
                std::list<Sample>::iterator im = samples.end();
                const Na3DPoint ma = M - ia->p, mb = M - ib->p;
                const double mal = ma.length(), mbl = mb.length();
                if (kl > 0 && mal >= 0.0001 * unit && dotProduct(ma, K) / (mal * kl) < cosTheta) {
                    im = samples.insert(ib, {tm, uvm, M});
                    queue.push_back({ia, im});
                }
                if (kl > 0 && mbl >= 0.0001 * unit &&
                    dotProduct(mb, ia->p - ib->p) / (mbl * kl) < cosTheta) {
                    if (im == samples.end()) im = samples.insert(ib, {tm, uvm, M});
                    queue.push_back({im, ib});
                }
                if (im != samples.end()) added = true;
            }
            if (!added && samples.size() > 2 && !loop) {
                // A straight trim keeps only its ends.
                const Na3DPoint A = samples.front().p, B = samples.back().p;
                const Na3DPoint AB = B - A;
                const double L = AB.length();
                bool straight = true;
                if (L >= NaEpsilon * unit) {
                    for (auto it = std::next(samples.begin()); std::next(it) != samples.end(); ++it)
                        if (crossProduct(it->p - A, AB).length() / L > NaEpsilon * unit)
                            straight = false;
                }
                if (straight) samples.erase(std::next(samples.begin()), std::prev(samples.end()));
            }
            for (const Sample& s : samples) {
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
            const int N = static_cast<int>(pts.size());
            double bx[6] = {-1e300, -1e300, -1e300, 1e300, 1e300, 1e300};
            for (const Na3DPoint& q : pts) {
                bx[0] = std::max(bx[0], q.x);
                bx[1] = std::max(bx[1], q.y);
                bx[2] = std::max(bx[2], q.z);
                bx[3] = std::min(bx[3], q.x);
                bx[4] = std::min(bx[4], q.y);
                bx[5] = std::min(bx[5], q.z);
            }
            const double E = std::max({bx[0] - bx[3], bx[1] - bx[4], bx[2] - bx[5], 0.0});
            const double lim2 = (0.01 * E) * (0.01 * E);
            Na2DPoint uv;
            C.getPoint(uv, t0);
            uvs.push_back(uv);
            xyz.push_back(N > 0 ? pts.front() : surfacePoint(uv));
            const int q = std::max(1, Q.getDegree());
            for (int k = 1; k <= N - 2; ++k) {
                const double start = t0 + (t1 - t0) * k / N;
                double t = start;
                Na3DPoint sp;
                bool ok = NaCurveSurfaceOps::projectPointOntoTrimCurve(sp, pts[k], C, t, S) &&
                          (sp - pts[k]).squaredLength() < lim2;
                for (int j = 0; j <= q && !ok; ++j) {
                    t = t0 + j * (t1 - t0) / q;
                    ok = NaCurveSurfaceOps::projectPointOntoTrimCurve(sp, pts[k], C, t, S) &&
                         (sp - pts[k]).squaredLength() < lim2;
                }
                if (!ok) t = start;
                C.getPoint(uv, t);
                uvs.push_back(uv);
                xyz.push_back(pts[k]);
            }
            C.getPoint(uv, t1);
            uvs.push_back(uv);
            xyz.push_back(N > 0 ? pts.back() : surfacePoint(uv));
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

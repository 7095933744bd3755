// The copy tools' transforms on the same model drawn at every size, from a part in metres to a
// site in millimetres: scaled back, every size places every copy where the model at unit size
// places it, and a path keeps every vertex it has.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/NaScaleFixtures.h"
#include "foundation/Na3DTMatrix.h"
#include "tools/copy/NaCopyMath.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace copy_scale_test_file {

using namespace NaCopyMath;

// The sizes to try, unit size first: the other sizes are compared with it.
std::vector<double> unitFirst() {
    std::vector<double> scales = {1.0};
    for (double s : na_scale::kModelScales)
        if (s != 1.0) scales.push_back(s);
    return scales;
}

Na3DPoint at(const Na3DTMatrix& m, const Na3DPoint& p) {
    Na3DPoint out;
    m.transformPoint(out, p);
    return out;
}

// Where each copy takes the probes (given at unit size, carried at size s), scaled back.
std::vector<Na3DPoint> placements(const std::vector<Na3DTMatrix>& copies,
                                  const std::vector<Na3DPoint>& probes, double s) {
    std::vector<Na3DPoint> out;
    for (const Na3DTMatrix& m : copies)
        for (const Na3DPoint& p : probes) out.push_back(at(m, p * s) * (1.0 / s));
    return out;
}

double largestMiss(const std::vector<Na3DPoint>& a, const std::vector<Na3DPoint>& b) {
    double worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, (a[i] - b[i]).length());
    return worst;
}

// A closed polyline of `n` points on a circle in the XY plane, as the chain's segment ends.
void circle(int n, const Na3DPoint& centre, double radius, std::vector<Na3DPoint>& starts,
            std::vector<Na3DPoint>& ends) {
    starts.clear();
    ends.clear();
    for (int k = 0; k < n; ++k) {
        auto point = [&](int i) {
            const double a = 2 * M_PI * (i % n) / n;
            return na_scale::sixDigits(centre +
                                       Na3DPoint(radius * std::cos(a), radius * std::sin(a), 0));
        };
        starts.push_back(point(k));
        ends.push_back(point(k + 1));
    }
}

TEST(CopyScale, APathKeepsEveryVertexAndPlacesTheCopiesAsAtUnitSize) {
    struct Path {
        const char* name;
        Na3DPoint centre;
        double radius;
    };
    // A 2,000-point circle of a part drawn in metres, and one of a site at survey coordinates,
    // each with the six digits a text file keeps.
    const Path paths[] = {{"5 mm circle in metres", {0.0213, -0.0117, 0.0045}, 0.005},
                          {"2 km circle in millimetres", {3.24e7, 1.13e7, 8e4}, 2e6}};
    for (const Path& path : paths) {
        std::vector<Na3DPoint> unitStarts, unitEnds;
        circle(2000, path.centre, path.radius, unitStarts, unitEnds);
        const Na3DPoint sources = path.centre + Na3DPoint(path.radius, 0, 0);
        const std::vector<Na3DPoint> probes = {sources,
                                               sources + Na3DPoint(0, 0, 0.1 * path.radius)};
        std::vector<Na3DPoint> unit;
        for (double s : unitFirst()) {
            SCOPED_TRACE(std::string(path.name) + ", scale " + std::to_string(s));
            std::vector<Na3DPoint> starts, ends;
            for (size_t k = 0; k < unitStarts.size(); ++k) {
                starts.push_back(unitStarts[k] * s);
                ends.push_back(unitEnds[k] * s);
            }
            const std::vector<Na3DPoint> P = chainVertices(starts, ends, true, sources * s);
            EXPECT_EQ(P.size(), 2001u) << "every vertex, and the start again at the end";
            PathCopyValues v;
            v.count = 7;
            v.twist = 30;
            v.scale = 0.5f;
            const std::vector<Na3DPoint> placed =
                placements(chainCopies(v, P, sources * s), probes, s);
            ASSERT_EQ(placed.size(), 7 * probes.size());
            if (s == 1) {
                unit = placed;
                continue;
            }
            // The copies' turns come from arc cosines near 1, good to some 1e-8 radians.
            EXPECT_LE(largestMiss(placed, unit), 1e-7 * path.radius);
        }
    }
}

TEST(CopyScale, RepeatedVertexAndSegmentCopiesPlaceAsAtUnitSize) {
    // Every value taken from the model, as the reference-point tool takes them.
    for (const auto& triangles : {na_scale::smallPart(), na_scale::largeSite()}) {
        const NaPointBounds box = na_scale::boundsOf(triangles);
        const Na3DPoint lo = box.lo(), hi = box.hi(), mid = (lo + hi) * 0.5;
        const double size = box.diagonal();
        const std::vector<Na3DPoint> probes = {lo, hi, mid, triangles[17].getPoint1()};
        std::vector<Na3DPoint> unit;
        for (double s : unitFirst()) {
            SCOPED_TRACE("size " + std::to_string(size) + ", scale " + std::to_string(s));
            std::vector<Na3DTMatrix> copies;
            std::vector<bool> mirrored;
            ReproduceValues r;
            r.move = (hi - lo) * (0.3 * s);
            r.angles = Na3DPoint(0, 0, 15);
            r.rotationCentre = lo * s;
            r.scale[0] = r.scale[1] = r.scale[2] = 0.9f;
            // A mirror plane through the middle, its normal from two of the model's points.
            r.mirrorDirection = (triangles[5].getPoint2() - triangles[5].getPoint0()) * s;
            r.mirrorCentre = mid * s;
            for (int i = 1; i <= 4; ++i) {
                bool m = false;
                copies.push_back(reproduceTransform(r, mid * s, i, m));
                mirrored.push_back(m);
            }
            EXPECT_EQ(mirrored, (std::vector<bool>{true, false, true, false}))
                << "odd copies are mirrored, however short the mirror's normal";
            PathCopyValues v;
            v.count = 3;
            const std::vector<Na3DTMatrix> along = segmentCopies(v, lo * s, hi * s, mid * s);
            copies.insert(copies.end(), along.begin(), along.end());
            const double reference[6] = {hi.x * s, hi.y * s, hi.z * s,
                                         lo.x * s, lo.y * s, lo.z * s};
            const Na3DTMatrix base =
                vertexBaseTransform(vertexReferencePoint(reference, 0), (hi - mid) * s);
            copies.push_back(vertexCopy(base, triangles[40].getPoint0() * s));
            const std::vector<Na3DPoint> placed = placements(copies, probes, s);
            if (s == 1) {
                unit = placed;
                continue;
            }
            EXPECT_LE(largestMiss(placed, unit), 1e-7 * size);
        }
    }
}

}  // namespace copy_scale_test_file

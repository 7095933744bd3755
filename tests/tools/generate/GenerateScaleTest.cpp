// The generating tools' builders for the same model drawn at every size, from a part in metres to a
// site in millimetres: the revolution's steps and surface, the sweep's positions and strips, the
// extrusion's frames and surface and the loft through sections taken from the model; scaled
// back, every size builds what unit size builds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/NaScaleFixtures.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "tools/generate/NaExtrusionBuilders.h"
#include "tools/generate/NaLoftBuilder.h"
#include "tools/generate/NaRevolutionBuilders.h"
#include "tools/generate/NaSweepBuilders.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace generate_scale_test_file {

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

// An open cubic through four points (uniform clamped knots).
Na3DNurbsCurve cubic(const std::vector<Na3DPoint>& points) {
    std::vector<Na3DHPoint> h;
    for (const Na3DPoint& p : points) h.emplace_back(p.x, p.y, p.z, 1);
    return Na3DNurbsCurve({0, 0, 0, 0, 1, 1, 1, 1}, h, 3, false);
}

std::vector<Na3DPoint> netOf(const Na3DNurbsSurface& s) {
    std::vector<Na3DPoint> out;
    for (int v = 0; v < s.getControlPointCount(0); ++v)
        for (int u = 0; u < s.getControlPointCount(1); ++u) {
            Na3DPoint p;
            s.getControlPoint(p, static_cast<unsigned>(u), static_cast<unsigned>(v));
            out.push_back(p);
        }
    return out;
}

TEST(GenerateScale, EveryBuilderBuildsAsAtUnitSize) {
    for (const auto& triangles : {na_scale::smallPart(), na_scale::largeSite()}) {
        const NaPointBounds box = na_scale::boundsOf(triangles);
        const double size = box.diagonal();
        const Na3DPoint mid = (box.lo() + box.hi()) * 0.5;
        // A profile and a path from the model's own points, an axis through its middle.
        std::vector<Na3DPoint> profile, path;
        for (size_t i = 0; i < 6; ++i) profile.push_back(triangles[i * 97].getPoint1());
        for (size_t i = 0; i < 5; ++i) path.push_back(triangles[50 + i * 401].getPoint2());
        const Na3DPoint axisEnd = mid + Na3DPoint(0.1, 0.2, 1) * size;
        std::vector<Na3DPoint> unit;
        for (double s : unitFirst()) {
            SCOPED_TRACE("size " + std::to_string(size) + ", scale " + std::to_string(s));
            std::vector<Na3DPoint> got;  // every point built, scaled back
            auto keep = [&](const Na3DPoint& p) { got.push_back(p * (1.0 / s)); };

            // Revolution: each step of a profile point about a picked axis, with a shift typed
            // at the model's size; and the NURBS surface of a profile curve.
            NaRevolutionParams r;
            r.divisions = 8;
            r.angle = 300;
            r.twist = 20;
            r.axialShift = 0.01 * size * s;
            r.axisPoint = mid * s;
            r.axisDirection = (axisEnd - mid) * s;
            const NaRevolutionFrame frame(r, profile[2] * s);
            for (int k = 0; k <= r.divisions; ++k)
                for (const Na3DPoint& p : profile) keep(at(frame.step(k), p * s));
            std::vector<Na3DPoint> scaledProfile;
            for (size_t i = 0; i < 4; ++i) scaledProfile.push_back(profile[i] * s);
            Na3DNurbsSurface revolved;
            ASSERT_TRUE(makeRevolvedNurbsSurface(revolved, cubic(scaledProfile), r));
            for (const Na3DPoint& p : netOf(revolved)) keep(p);

            // Sweep: the profile's points and segments along the path, aligned to its start.
            NaSweepSettings settings;
            settings.alignCentre = true;
            settings.scale = 0.7;
            settings.rotation = 0.4;
            std::vector<Na3DSegment> pathSegments, section;
            for (size_t i = 0; i + 1 < path.size(); ++i)
                pathSegments.emplace_back(path[i] * s, path[i + 1] * s);
            for (size_t i = 0; i + 1 < profile.size(); ++i)
                section.emplace_back(profile[i] * s, profile[i + 1] * s);
            std::vector<Na3DPoint> swept;
            naSweepPointsAlongPolyline(swept, scaledProfile, pathSegments, false, true, settings);
            for (const Na3DPoint& p : swept) keep(p);
            std::vector<Na3DTriangle> strips;
            naSweepSegmentsAlongPolyline(strips, section, pathSegments, false, settings);
            EXPECT_EQ(strips.size(), 2 * section.size() * pathSegments.size());
            for (const Na3DTriangle& t : strips) keep(t.getPoint1());

            // Extrusion along a vector a thousandth of the model long, turning and narrowing.
            const Na3DPoint vector = Na3DPoint(0.3, -0.2, 1) * (1e-3 * size * s);
            EXPECT_TRUE(NaExtrusionFrame::vectorMessage(vector).empty());
            const NaExtrusionFrame extrusion(vector, mid * s, 45, 0.5);
            for (double w : {0.0, 0.5, 1.0})
                for (const Na3DPoint& p : profile) keep(at(extrusion.at(w), p * s));
            Na3DNurbsSurface extruded;
            ASSERT_TRUE(buildSurfaceFromCurve(extruded, cubic(scaledProfile), extrusion, 3));
            for (const Na3DPoint& p : netOf(extruded)) keep(p);

            // Loft through three sections a hundredth of the model apart.
            std::vector<Na3DNurbsCurve> sections;
            for (int k = 0; k < 3; ++k) {
                std::vector<Na3DPoint> c;
                for (size_t i = 0; i < 4; ++i)
                    c.push_back((profile[i] + Na3DPoint(0, 0, 0.01 * k * size)) * s);
                sections.push_back(cubic(c));
            }
            Na3DNurbsSurface loft;
            ASSERT_EQ(naLoftSurface(loft, sections, false), NaLoftResult::Made);
            EXPECT_EQ(loft.getControlPointCount(0), 4) << "every section is one of its own";
            for (const Na3DPoint& p : netOf(loft)) keep(p);

            if (s == 1) {
                unit = got;
                continue;
            }
            ASSERT_EQ(got.size(), unit.size());
            double worst = 0;
            for (size_t i = 0; i < got.size(); ++i)
                worst = std::max(worst, (got[i] - unit[i]).length());
            // The frames' angles come from arc cosines, good to some 1e-8 radians.
            EXPECT_LE(worst, 1e-7 * size);
        }
    }
}

}  // namespace generate_scale_test_file

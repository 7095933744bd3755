// The triangle mesh's pick of the point under the mouse, through a real view's per-figure pick,
// for one model at sizes from a thousandth to ten thousand times its own.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "MeshTestUtil.h"
#include "figures/NaFigurePickView.h"
#include "mesh/SolidShapes.h"

namespace {

struct Pick {
    bool hit;
    int element;
    Na3DPoint point;
};

}  // namespace

TEST(MeshPick, RaysPickTheSameTrianglesAtAnySize) {
    const double box[6] = {10, -10, 10, -10, 10, -10};
    NaFigurePickView v(box);
    // A cone stage and a ball beside it, 10 across each, seen from in front and above; the rays
    // run past the models too.
    mesh_test::Tris model = solid_shapes::coneStage(32, 5, 1, -5, 10, 0.3);
    const mesh_test::Tris ball = solid_shapes::sphere({6, 4, 1}, 3, 12, 16);
    model.insert(model.end(), ball.begin(), ball.end());
    const Na3DPoint eye(3.1, -30.7, 12.3);
    auto pickAll = [&](double scale, int mode) {
        mesh_test::Tris scaled;
        for (const Na3DTriangle& t : model)
            scaled.emplace_back(t.getPoint0() * scale, t.getPoint1() * scale,
                                t.getPoint2() * scale);
        const std::unique_ptr<Na3DViewTPolyMesh> f = mesh_test::meshOf(scaled);
        v.view->figurePointMode = mode;
        std::vector<Pick> picks;
        for (int j = 0; j < 15; ++j)
            for (int i = 0; i < 20; ++i) {
                const Na3DPoint target(-12 + 1.37 * i, 10, -9 + 1.29 * j);
                const Na3DSegment ray(eye * scale, (eye + (target - eye) * 3) * scale);
                Get3DPointByMouse_oneFigure_GetSpotSize_Normal spot(v.view.get());
                Pick p{false, -1, Na3DPoint()};
                Na3DPoint normal;
                p.hit = v.view->Get3DPointByMouse_oneFigure(p.point, normal, p.element, f.get(),
                                                            ray, spot);
                p.point = p.point * (1 / scale);
                picks.push_back(p);
            }
        return picks;
    };
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "on the face" : "the nearest corner");
        const std::vector<Pick> unit = pickAll(1, mode);
        int hits = 0;
        for (const Pick& p : unit) hits += p.hit;
        EXPECT_GT(hits, 50);
        EXPECT_LT(hits, 250);
        for (double scale : {1e-3, 1e2, 1e4}) {
            SCOPED_TRACE(scale);
            const std::vector<Pick> got = pickAll(scale, mode);
            int differing = 0;
            for (size_t k = 0; k < got.size(); ++k) {
                const Pick &a = got[k], &b = unit[k];
                differing +=
                    a.hit != b.hit ||
                    (a.hit && (a.element != b.element || (a.point - b.point).length() > 1e-9 * 10));
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

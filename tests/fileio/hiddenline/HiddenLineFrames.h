#pragma once

// The views and the figure list of the hidden-line tests.

#include <memory>
#include <vector>

#include "document/Na3DViewFigureBase.h"
#include "document/NaViewCamera.h"
#include "fileio/hiddenline/NaHiddenLineRemoval.h"

namespace hidden_line_test {

// Looking down -Z at the square -5..5 of x and y in a view of 100 by 100 pixels: window
// x = 10 (x + 5), y = 10 (5 - y); the eye rays run from z = 100 to z = -100.
inline void topView(NaHiddenLineRemoval& run) {
    const double m[16] = {10, 0, 0, 50, 0, -10, 0, 50, 0, 0, -1, 0, 0, 0, 0, 1};
    run.setWorldToWindowMatrix(m);
    Na3DSegment rays[4];
    const double x[4] = {-5, 5, -5, 5}, y[4] = {5, 5, -5, -5};
    for (int i = 0; i < 4; ++i)
        rays[i] = Na3DSegment(Na3DPoint(x[i], y[i], 100), Na3DPoint(x[i], y[i], -100));
    run.setupHiddenLineFrame(rays, 0, 0, 100, 100);
}

// A camera looking at the origin from above, in front and to the side, framing the cube of
// half side `reach` around it.
inline NaViewCamera obliqueCamera(bool perspective, double reach = 3) {
    NaViewCamera c;
    c.setViewport(400, 300);
    const double box[6] = {reach, -reach, reach, -reach, reach, -reach};
    c.fitToBox(box);
    const double a0 = 0, a1 = -30, a2 = -40;
    c.setAngles(&a0, &a1, &a2);
    c.perspective = perspective;
    c.setTarget(Na3DPoint(0, 0, 0), c.radius, true);
    return c;
}

// Owns the figures of a test, as a document's list does.
struct Figures {
    std::vector<std::unique_ptr<Na3DViewFigureBase>> owned;
    std::vector<Na3DViewFigureBase*> list;
    template <class F>
    F* add(F* f) {
        owned.emplace_back(f);
        list.push_back(f);
        return f;
    }
};

}  // namespace hidden_line_test

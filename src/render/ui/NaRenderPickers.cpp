/*
 * Answers which 3D point of a height field lies under the mouse, and registers that answer with
 * the views for kFigHeightField. The picker gives the centre of the bounding box when
 * figurePointMode is 2, the nearest grid edge in a wireframe view, and otherwise the first surface
 * crossing found by the ray tracer's part. Results leave through the reference parameters, and
 * they count only when the return value is true.
 */
#include "render/ui/NaRenderPickers.h"

#include <cmath>

#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/NaHField.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaLinePlane.h"
#include "render/Na3DVRTHField.h"
#include "view/Na3DView.h"
#include "view/Na3DViewHost.h"

namespace {

// The twelve numbers are the top three rows of an affine matrix, row by row, with the translation
// in m[3], m[7] and m[11]. With an identity rotation and 5 in m[3], (1, 2, 0) becomes (6, 2, 0).
Na3DPoint applyPlacement(const double* m, const Na3DPoint& p) {
    return Na3DPoint(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                     m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                     m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
}

// The wireframe pick: the grid edge nearest to the ray within the spot size. Every grid edge is
// tested once, in grid space against the ray brought there, and measured in the world.
bool pickGridEdges(Na3DView& view, Na3DPoint& point, int& element, Na3DViewHField& figure,
                   const Na3DSegment& ray, Get3DPointByMouse_oneFigure_GetSpotSize_Normal& spot) {
    const NaHField& field = figure.field();
    const double* m = field.placement();
    Na3DTMatrix M(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], 0, 0, 0,
                  1);
    Na3DTMatrix Mi;
    // A placement without an inverse, such as one with a zero scale, gives no grid space to bring
    // the ray into, so nothing is picked.
    if (!M.getInverse(Mi)) return false;
    Na3DPoint l0, l1;
    Mi.transformPoint(l0, ray.getPoint0());
    Mi.transformPoint(l1, ray.getPoint1());
    const Na3DSegment local(l0, l1);
    uint32_t cols = 0, rows = 0;
    field.getGridSize(cols, rows);
    double best = NaHugeValue;
    bool hit = false;
    auto testEdge = [&](const Na3DPoint& e0, const Na3DPoint& e1) {
        double a = std::nan(""), b = std::nan("");
        Na3DPoint closest;
        // NaN marks parameters the call has not set; an edge left with one is skipped.
        getClosestPointsOfLines(a, b, closest, Na3DSegment(e0, e1), local);
        if (std::isnan(a) || std::isnan(b)) return;
        // The closest point must lie on the edge itself, while along the ray it only must not fall
        // behind the start: b has no upper limit.
        if (a < -NaEpsilon || a > 1 + NaEpsilon || b < -NaEpsilon) return;
        const Na3DPoint q = applyPlacement(m, e0 + (e1 - e0) * a);
        const double s = spot.getSpotSize(q);
        // b was found in grid space but holds for the world ray too, because an affine map keeps
        // ratios along a line. The distance must be taken in the world, since the placement may
        // stretch the axes differently.
        const Na3DPoint rq = ray.getPoint0() + ray.getVector() * b;
        const double distance = (rq - q).length();
        if (distance > s || !(distance < best)) return;
        best = distance;
        hit = true;
        // Mode 1 snaps to the nearer end of the edge: a = 0.3 gives e0, a = 0.5 gives e1.
        if (view.figurePointMode == 1)
            point = applyPlacement(m, a < 0.5 ? e0 : e1);
        else
            point = q;
    };
    for (uint32_t r = 0; r + 1 < rows; ++r) {
        const float* h0 = field.getRow(r);
        const float* h1 = field.getRow(r + 1);
        for (uint32_t c = 0; c + 1 < cols; ++c) {
            const Na3DPoint p00(c, r, h0[c]), p10(c + 1, r, h0[c + 1]);
            const Na3DPoint p01(c, r + 1, h1[c]), p11(c + 1, r + 1, h1[c + 1]);
            testEdge(p00, p10);
            testEdge(p00, p01);
            // A cell tests only its edges on the low sides, and the last row and column add the
            // closing ones. A 3 by 3 grid has 4 cells: 8 edges, plus 2 and 2, makes 12, none
            // tested twice.
            if (r + 2 == rows) testEdge(p01, p11);
            if (c + 2 == cols) testEdge(p10, p11);
        }
    }
    if (!hit) return false;
    element = 0;
    return true;
}

bool pickHeightField(Na3DView& view, Na3DPoint& point, Na3DPoint& normal, int& element,
                     Na3DViewFigureBase* figure, const Na3DSegment& ray,
                     Get3DPointByMouse_oneFigure_GetSpotSize_Normal& spot) {
    auto* f = dynamic_cast<Na3DViewHField*>(figure);
    if (!f || !f->m_geometry) return false;
    // Decided before the grid is looked at and without testing the ray, so it also answers for a
    // grid too small to have a cell.
    if (view.figurePointMode == 2) {
        double mx, my, mz, nx, ny, nz;
        f->getBoundingBox(mx, my, mz, nx, ny, nz);
        point = Na3DPoint((mx + nx) / 2, (my + ny) / 2, (mz + nz) / 2);
        return true;
    }
    uint32_t cols = 0, rows = 0;
    f->field().getGridSize(cols, rows);
    if (cols < 2 || rows < 2) return false;
    if (view.viewManager && view.viewManager->isWireFrame())
        return pickGridEdges(view, point, element, *f, ray, spot);
    // Shaded: the first crossing of the surface, through the ray tracer's walk.
    const Na3DVRTHField part(f);
    double t = 0, u = 0, v = 0;
    Na3DPoint shading, geometric;
    const Na3DPoint direction = ray.getVector();
    if (!part.intersectRay(t, u, v, shading, geometric, ray.getPoint0(), direction)) return false;
    // t counts in lengths of `direction`, so the point must be built from the very vector given to
    // intersectRay.
    point = ray.getPoint0() + direction * t;
    normal = shading;
    element = 1;
    return true;
}

}  // namespace

void registerRenderPickers() {
    Na3DView::registerFigurePicker(kFigHeightField, pickHeightField);
}

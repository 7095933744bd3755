/*
 * Hands the display triangles of two kinds of surface to a callback. A NURBS surface takes two
 * passes, because the limit for a collapsed triangle comes from the box of all its valid
 * triangles. A subdivision surface takes one, and its triangles are passed on unfiltered.
 */
#include "fileio/exchange/NaFigureFaces.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "foundation/Na3DPointBox.h"

namespace {

// A face is collapsed when its height is no more than this part of the surface's size.
constexpr double kCollapsedFaceHeight = 1e-9;

// Twice the area over the longest side; 0 for three coincident corners.
double surfaceFaceHeight(const Na3DPoint p[3]) {
    const double longest = std::max({(p[1] - p[0]).length(), (p[2] - p[1]).length(),
                                     (p[0] - p[2]).length()});
    // Keeps the division below from dividing by zero; the negated test also catches a longest side
    // that is NaN.
    if (!(longest > 0)) return 0;
    // For corners (0,0,0), (4,0,0) and (0,3,0) the cross product has length 12 and the longest
    // side is 5, so the height is 2.4.
    return crossProduct(p[1] - p[0], p[2] - p[0]).length() / longest;
}

}  // namespace

bool naForEachSurfaceFace(Na3DViewFigureBase& figure, const NaFigureFaceVisit& face,
                          int* collapsed) {
    if (figure.getType() == kFigNurbsSurface) {
        auto& f = static_cast<Na3DViewNurbsSurface&>(figure);
        if (!f.m_surfaceDisplay || f.m_changePending || f.getTriangleCount() == 0)
            f.updateTessellation();
        Na3DViewMaterial* material = f.getMaterial();
        // The valid triangles and their box first: what is collapsed depends on the size.
        std::vector<std::array<Na3DPoint, 3>> triangles;
        triangles.reserve(static_cast<size_t>(std::max(0, f.getTriangleCount())));
        Na3DPointBox box;
        for (int k = 0; k < f.getTriangleCount(); ++k) {
            if (!f.isTriangleValid(k)) continue;
            Na3DPoint p[3], n[3];
            f.getTriangle(p, n, k);
            triangles.push_back({p[0], p[1], p[2]});
            for (const Na3DPoint& q : p) box.widen(q);
        }
        Na3DPoint low, high;
        box.get(high.x, high.y, high.z, low.x, low.y, low.z);
        const double least = triangles.empty() ? 0 : kCollapsedFaceHeight * (high - low).length();
        for (const auto& t : triangles) {
            // A box diagonal of 1000 gives a limit of 1e-6. A height equal to the limit is
            // collapsed too, so a surface shrunk to one point, where both are 0, passes on no
            // faces.
            if (!(surfaceFaceHeight(t.data()) > least)) {
                if (collapsed) ++*collapsed;
                continue;
            }
            face(t[0], t[1], t[2], material);
        }
        // True says that the kind of figure was handled, even when no triangle was passed on.
        return true;
    }
    if (figure.getType() == kFigSubdivisionSurface) {
        auto& f = static_cast<Na3DViewSDivSurf&>(figure);
        Na3DViewMaterial* whole = f.getMaterial();
        const int count = f.getTriangleCount();
        for (int i = 0; i < count; ++i) {
            Na3DPoint p[3], n[3];
            const NaSubdivTexArray* tex = nullptr;
            int64_t sub = 0;
            float s0, s1, t0, t1;
            f.getTriangle(i, p, n, tex, sub, s0, s1, t0, t1);
            face(p[0], p[1], p[2], sub != 0 ? Na3DViewSDivSurf::materialOf(sub) : whole);
        }
        return true;
    }
    return false;
}

#include "fileio/exchange/NaFigureFaces.h"

#include <cstdint>

#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"

bool naForEachSurfaceFace(Na3DViewFigureBase& figure, const NaFigureFaceVisit& face) {
    if (figure.getType() == kFigNurbsSurface) {
        auto& f = static_cast<Na3DViewNurbsSurface&>(figure);
        if (!f.m_surfaceDisplay || f.m_changePending || f.getTriangleCount() == 0)
            f.updateTessellation();
        Na3DViewMaterial* material = f.getMaterial();
        for (int k = 0; k < f.getTriangleCount(); ++k) {
            if (!f.isTriangleValid(k)) continue;
            Na3DPoint p[3], n[3];
            f.getTriangle(p, n, k);
            if (crossProduct(p[1] - p[0], p[2] - p[0]).length() / 2 < 5e-05) continue;
            face(p[0], p[1], p[2], material);
        }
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

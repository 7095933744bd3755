#include "figures/parts/NaPartFigures.h"

#include <cmath>
#include <limits>

#include "document/Na3DViewFigureBlock.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "foundation/Na3DHVector.h"
#include "foundation/Na3DSegment.h"
#include "view/Na3DView.h"
#include "view/NaPickHelpers.h"

namespace {

// Measures the spot size of a point inside a part where the point appears in the world: through
// this reference's placement and then through the policy of the level above, so parts nested in
// parts are measured at their true place too.
class BlockRefSpot : public Get3DPointByMouse_oneFigure_GetSpotSize_Normal {
public:
    BlockRefSpot(Na3DView* view, Get3DPointByMouse_oneFigure_GetSpotSize_Normal& outer,
                 const Na3DTMatrix& placement)
        : Get3DPointByMouse_oneFigure_GetSpotSize_Normal(view),
          m_outer(outer),
          m_placement(placement) {}
    double getSpotSize(const Na3DPoint& point) override {
        Na3DPoint world;
        m_placement.transformPoint(world, point);
        return m_outer.getSpotSize(world);
    }

private:
    Get3DPointByMouse_oneFigure_GetSpotSize_Normal& m_outer;
    const Na3DTMatrix& m_placement;
};

bool pickBlockRef(Na3DView& view, Na3DPoint& point, Na3DPoint& normal, int& element,
                  Na3DViewFigureBase* figure, const Na3DSegment& ray,
                  Get3DPointByMouse_oneFigure_GetSpotSize_Normal& spot) {
    auto* reference = dynamic_cast<Na3DViewBlockRef*>(figure);
    if (!reference || !reference->m_geometry) return false;
    const NaBlockRef& r = *reference->blockRef();
    const Na3DTMatrix& placement = r.getMatrix();
    if (view.figurePointMode == 2) {
        placement.transformPoint(point, Na3DPoint());
        return true;
    }
    Na3DViewFigureBlock* part = r.getBlock();
    // A flattened axis has no inverse: nothing of the part can be hit.
    if (!part || r.m_scales[0] == 0 || r.m_scales[1] == 0 || r.m_scales[2] == 0) return false;
    const Na3DTMatrix inverse = r.getInverseMatrix();
    Na3DPoint a, b;
    inverse.transformPoint(a, ray.getPoint0());
    inverse.transformPoint(b, ray.getPoint1());
    const Na3DSegment local(a, b);

    const NaPartVisitGuard visit(part);
    if (!visit.entered()) return false;
    BlockRefSpot inner(&view, spot, placement);
    double best = std::numeric_limits<double>::infinity();
    Na3DPoint bestPoint, bestNormal;
    for (Na3DViewFigureBase* f : part->m_figures) {
        double box[6];
        f->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        if (!isRayCrossingBox(local, box)) continue;
        Na3DPoint p, n;
        int e = 0;
        if (!view.Get3DPointByMouse_oneFigure(p, n, e, f, local, inner)) continue;
        const Na3DPoint d = p - a;
        const double s = d.x * d.x + d.y * d.y + d.z * d.z;
        if (s < best) best = s, bestPoint = p, bestNormal = n;
    }
    if (std::isinf(best)) return false;
    placement.transformPoint(point, bestPoint);

    // Normals go through the inverse transpose of the placement: R * S^-1 without translation.
    double s[3];
    for (int k = 0; k < 3; ++k) {
        s[k] = r.m_scales[k];
        if (std::fabs(s[k]) < 1e-9) s[k] = std::copysign(1e-9, s[k]);
    }
    Na3DTMatrix unscale, rotation;
    setScaleMatrix(unscale, 1 / s[0], 1 / s[1], 1 / s[2]);
    setRotateXYZMatrix(rotation, r.m_angles[0], r.m_angles[1], r.m_angles[2]);
    Na3DHVector in, scaled, turned;
    in.set(bestNormal.x, bestNormal.y, bestNormal.z, 0);
    unscale.transformVector(scaled, in);
    rotation.transformVector(turned, scaled);
    normal = Na3DPoint(turned.x, turned.y, turned.z);
    normal.normalize();
    element = 1;
    return true;
}

}  // namespace

bool naResolveBlockRef(Na3DViewFigureBase* figure, Na3DViewFigureBlock*& definition,
                       Na3DPoint& position, double* angles, Na3DPoint& scale) {
    auto* reference = dynamic_cast<Na3DViewBlockRef*>(figure);
    if (!reference || !reference->getBlock()) return false;
    const NaBlockRef& r = *reference->blockRef();
    // Rays are taken into the part through the inverse placement, which a zero scale factor
    // (the property dialog accepts one) does not have.
    if (r.m_scales[0] == 0 || r.m_scales[1] == 0 || r.m_scales[2] == 0) return false;
    definition = r.getBlock();
    position = Na3DPoint(r.m_position[0], r.m_position[1], r.m_position[2]);
    for (int k = 0; k < 3; ++k) angles[k] = r.m_angles[k];
    scale = Na3DPoint(r.m_scales[0], r.m_scales[1], r.m_scales[2]);
    return true;
}

void registerPartFigures() {
    Na3DView::registerFigurePicker(kFigPartReference, pickBlockRef);
}

#include "figures/parts/NaPartFigures.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "document/Na3DViewFigureBlock.h"
#include "document/NaBlockRef.h"
#include "figures/NaModelTolerance.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "figures/parts/NaNestedPartWalk.h"
#include "foundation/Na3DHVector.h"
#include "foundation/Na3DSegment.h"
#include "foundation/NaDirection.h"
#include "view/Na3DView.h"
#include "view/NaPickHelpers.h"

namespace {

// Measures the spot size of a point inside a part where the point appears in the world: through
// the placements of every reference down to the part, then through the view's own policy.
class BlockRefSpot : public Get3DPointByMouse_oneFigure_GetSpotSize_Normal {
public:
    BlockRefSpot(Na3DView* view, Get3DPointByMouse_oneFigure_GetSpotSize_Normal& world,
                 const Na3DTMatrix& toWorld)
        : Get3DPointByMouse_oneFigure_GetSpotSize_Normal(view),
          m_world(world),
          m_toWorld(toWorld) {}
    double getSpotSize(const Na3DPoint& point) override {
        Na3DPoint world;
        m_toWorld.transformPoint(world, point);
        return m_world.getSpotSize(world);
    }

private:
    Get3DPointByMouse_oneFigure_GetSpotSize_Normal& m_world;
    Na3DTMatrix m_toWorld;
};

// The linear map that takes a part's normals into the coordinates the reference is placed in:
// the inverse transpose of the placement, R * S^-1 (a tiny scale counts as +-1e-9).
Na3DTMatrix normalPlacement(const NaBlockRef& r) {
    double s[3];
    for (int k = 0; k < 3; ++k) {
        s[k] = r.m_scales[k];
        if (std::fabs(s[k]) < 1e-9) s[k] = std::copysign(1e-9, s[k]);
    }
    Na3DTMatrix unscale, rotation;
    setScaleMatrix(unscale, 1 / s[0], 1 / s[1], 1 / s[2]);
    setRotateXYZMatrix(rotation, r.m_angles[0], r.m_angles[1], r.m_angles[2]);
    return rotation * unscale;
}

// The nearest of the figures a reference places along the eye ray, parts inside parts included:
// each part is searched with the ray taken into its coordinates, a figure only where the ray
// crosses its box (a reference's box encloses its part's figures). A part met again inside
// itself is not searched there, and neither is a part placed with a zero scale (no ray can be
// taken into it).
bool pickBlockRef(Na3DView& view, Na3DPoint& point, Na3DPoint& normal, int& element,
                  Na3DViewFigureBase* figure, const Na3DSegment& ray,
                  Get3DPointByMouse_oneFigure_GetSpotSize_Normal& spot) {
    auto* reference = dynamic_cast<Na3DViewBlockRef*>(figure);
    if (!reference || !reference->m_geometry) return false;
    if (view.figurePointMode == 2) {
        reference->blockRef()->getMatrix().transformPoint(point, Na3DPoint());
        return true;
    }
    struct Level {
        Na3DViewFigureBlock* part;
        size_t next;
        Na3DTMatrix toWorld;
        Na3DTMatrix normalsToWorld;
        Na3DSegment ray;
        std::unique_ptr<NaPartVisitGuard> visit;
        std::unique_ptr<BlockRefSpot> spot;
    };
    std::vector<Level> levels;
    // Enters the part of `r`, placed in coordinates that `toWorld` takes to the world and where
    // the eye ray is `outerRay`.
    auto enter = [&](const NaBlockRef& r, const Na3DTMatrix& toWorld,
                     const Na3DTMatrix& normalsToWorld, const Na3DSegment& outerRay) {
        Na3DViewFigureBlock* part = r.getBlock();
        if (!part || r.m_scales[0] == 0 || r.m_scales[1] == 0 || r.m_scales[2] == 0) return;
        auto visit = std::make_unique<NaPartVisitGuard>(part);
        if (!visit->entered()) return;
        const Na3DTMatrix inverse = r.getInverseMatrix();
        Na3DPoint a, b;
        inverse.transformPoint(a, outerRay.getPoint0());
        inverse.transformPoint(b, outerRay.getPoint1());
        const Na3DTMatrix placed = toWorld * r.getMatrix();
        levels.push_back({part, 0, placed, normalsToWorld * normalPlacement(r), Na3DSegment(a, b),
                          std::move(visit), std::make_unique<BlockRefSpot>(&view, spot, placed)});
    };
    Na3DTMatrix identity;
    setIdentityMatrix(identity);
    enter(*reference->blockRef(), identity, identity, ray);

    double best = std::numeric_limits<double>::infinity();
    Na3DPoint bestPoint, bestNormal;
    naWalkNestedLevels(levels, [&](Level& level, Na3DViewFigureBase* f) {
        double box[6];
        f->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        if (!isRayCrossingBox(level.ray, box)) return;
        if (const NaBlockRef* inner = naBlockRefOf(f)) {
            const Na3DTMatrix toWorld = level.toWorld, normalsToWorld = level.normalsToWorld;
            const Na3DSegment outerRay = level.ray;
            enter(*inner, toWorld, normalsToWorld, outerRay);
            return;
        }
        Na3DPoint p, n;
        int e = 0;
        if (!view.Get3DPointByMouse_oneFigure(p, n, e, f, level.ray, *level.spot)) return;
        // Affine maps keep the order of points along the ray: the nearest is found in the world.
        Na3DPoint world;
        level.toWorld.transformPoint(world, p);
        const double s = (world - ray.getPoint0()).squaredLength();
        if (s >= best) return;
        best = s;
        bestPoint = world;
        Na3DHVector in, out;
        in.set(n.x, n.y, n.z, 0);
        level.normalsToWorld.transformVector(out, in);
        bestNormal = Na3DPoint(out.x, out.y, out.z);
    });
    if (std::isinf(best)) return false;
    point = bestPoint;
    // Any normal a figure gives has a direction, however small the figure.
    normal = naDirection(bestNormal, 0.0);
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

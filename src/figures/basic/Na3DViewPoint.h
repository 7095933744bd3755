#pragma once

#include <vector>

#include "figures/basic/NaBasicFigureBase.h"

class CTalvixDoc;
class NaCommandComposite;

// The point figure (type 0): one position with a rendering radius. The views draw it as a cross
// whose size follows the view (or as a square dot by the application's point setting), with
// three circles of the radius when that radius is large enough to see; the ray tracer renders a
// sphere of the radius when it is at least NaEpsilon. Its only control point is the position.
class Na3DViewPoint : public NaBasicFigureBase {
public:
    // Copies the point; no draw object, no group, shown, not selected, radius 0.
    Na3DViewPoint(const Na3DPoint& point, Na3DViewMaterial* material);
    // An empty holder (no geometry) that then takes `other`'s state as `assign` does.
    explicit Na3DViewPoint(Na3DViewFigureBase* other);

    Na3DPoint& position() { return *static_cast<Na3DPoint*>(m_geometry); }
    float getRadius() const { return m_radius; }
    void setRadius(float r) { m_radius = r; }

    void setGeometry(Na3DFigure* geometry) override;
    void copyDisplayAttributes(Na3DViewFigureBase* other) override;
    NA_FIGURE_BOX_OVERRIDES;
    NA_BASIC_FIGURE_KIND_OVERRIDES(kFigPoint);
    void moveControlPoints(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                           bool flag) override;
    void turnOver() override {}

private:
    float m_radius = 0.0f;
};

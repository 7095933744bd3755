#pragma once

#include <vector>

#include "figures/metaball/Na3DVMetaCPropCommand.h"
#include "figures/metaball/Na3DViewMetaCentredFigure.h"

class NaCommandComposite;
class NaSMetaBallFigure;

// The ellipsoid metaball (type 7): centre, tilt and three field radii along the local axes. The
// three integer roundness exponents live only in its factor, a NaSMetaBallFigure.
class Na3DViewSMetaBall : public Na3DViewMetaTiltedFigure {
public:
    struct ShapeState {
        Na3DPoint centre;
        double radius[3] = {0, 0, 0};
        double roundness[3] = {2, 2, 2};
        double tilt[3] = {0, 0, 0};
    };

    Na3DFigure* cloneGeometry() override;

    // Hands the values to the factor (the roundness exponents truncated to integers and kept
    // only there), then stores the figure's copies; no polygoniser call.
    void setParameters(double rx, double ry, double rz, double ex, double ey, double ez, double tx,
                       double ty, double tz, const Na3DPoint& centre);
    double getRadius(int axis) const { return m_radius[axis]; }
    double getVisibleRadiusX() const { return halfValueRadius() * m_radius[0]; }
    double getVisibleRadiusY() const { return halfValueRadius() * m_radius[1]; }
    double getVisibleRadiusZ() const { return halfValueRadius() * m_radius[2]; }
    NaSMetaBallFigure* shapeFactor() const;

    ShapeState shapeState() const;
    void setShapeState(const ShapeState& s);
    // What every metaball kind implements for itself.
    NaFigureType getType() override { return kFigEllipsoidMetaBall; }
    NaCommandBase* newPropertyCommand() override;
    static bool editProperties(NaCommandComposite* composite,
                               const std::vector<Na3DViewFigureBase*>& figures,
                               CTalvixDoc* document);

protected:
    // Its own factor and the exchange of the parameter copies with it.
    Na3DVImplicitFactorBase* factorBase() const override;
    void toFactor() override;
    void fromFactor() override;
    void warpExtent(float& ex, float& ey, float& ez) const override;
    NaOpenGLFrame_DrawObject* newDrawObject() override;
    Na3DViewMetaFigure* newEmpty() const override { return new Na3DViewSMetaBall; }
    void applyMatrix(const Na3DTMatrix& m, bool commandRule) override;

private:
    double m_radius[3] = {0, 0, 0};
};

class Na3DVSMetaBallCPropCommand : public Na3DVMetaCPropCommandT<Na3DViewSMetaBall> {
public:
    using Na3DVMetaCPropCommandT::Na3DVMetaCPropCommandT;
    void getName(std::wstring& name) const override { name = L"楕球メタボールの属性の変更"; }
};

#pragma once

#include <vector>

#include "figures/metaball/Na3DVMetaCPropCommand.h"
#include "figures/metaball/Na3DViewMetaCentredFigure.h"

class NaCommandComposite;
class NaMetaBoxFigure;

// The box metaball (type 10): centre, tilt, field sizes along the local axes and the roundness
// of its edges. Each visible size is size - 2r + 2h r. Its factor is a NaMetaBoxFigure.
class Na3DViewMetaBox : public Na3DViewMetaTiltedFigure {
public:
    struct ShapeState {
        Na3DPoint centre;
        double size[3] = {0, 0, 0};
        double roundness = 0;
        double tilt[3] = {0, 0, 0};
    };

    Na3DFigure* cloneGeometry() override;

    // Hands the values to the factor, then stores the figure's copies; no polygoniser call.
    void setParameters(double sx, double sy, double sz, double r, double tx, double ty, double tz,
                       const Na3DPoint& centre);
    double getSize(int axis) const { return m_size[axis]; }
    double getRoundness() const { return m_roundness; }
    double getVisibleSizeX() const { return visibleSize(0); }
    double getVisibleSizeY() const { return visibleSize(1); }
    double getVisibleSizeZ() const { return visibleSize(2); }
    double getVisibleRoundness() const { return halfValueRadius() * m_roundness; }
    NaMetaBoxFigure* boxFactor() const;

    ShapeState shapeState() const;
    void setShapeState(const ShapeState& s);
    // What every metaball kind implements for itself.
    NaFigureType getType() override { return kFigBoxMetaBall; }
    NaCommandBase* newPropertyCommand() override;
    static bool editProperties(NaCommandComposite* composite,
                               const std::vector<Na3DViewFigureBase*>& figures,
                               CTalvixDoc* document);

protected:
    double visibleSize(int a) const {
        const double h = halfValueRadius();
        return m_size[a] - 2 * m_roundness + h * 2 * m_roundness;
    }
    // Its own factor and the exchange of the parameter copies with it.
    Na3DVImplicitFactorBase* factorBase() const override;
    void toFactor() override;
    void fromFactor() override;
    void warpExtent(float& ex, float& ey, float& ez) const override;
    NaOpenGLFrame_DrawObject* newDrawObject() override;
    Na3DViewMetaFigure* newEmpty() const override { return new Na3DViewMetaBox; }
    void applyMatrix(const Na3DTMatrix& m, bool commandRule) override;

    double m_size[3] = {0, 0, 0};
    double m_roundness = 0;
};

// The pyramid metaball (type 18): as the box, with base sizes x, y and the height along local z.
// Its factor is a NaMetaPyramidFigure.
class Na3DViewMetaPyramid : public Na3DViewMetaBox {
public:
    // What every metaball kind implements for itself.
    NaFigureType getType() override { return kFigPyramidMetaBall; }
    NaCommandBase* newPropertyCommand() override;
    static bool editProperties(NaCommandComposite* composite,
                               const std::vector<Na3DViewFigureBase*>& figures,
                               CTalvixDoc* document);
    Na3DFigure* cloneGeometry() override;

protected:
    NaOpenGLFrame_DrawObject* newDrawObject() override;
    Na3DViewMetaFigure* newEmpty() const override { return new Na3DViewMetaPyramid; }
};

class Na3DVMetaBoxCPropCommand : public Na3DVMetaCPropCommandT<Na3DViewMetaBox> {
public:
    using Na3DVMetaCPropCommandT::Na3DVMetaCPropCommandT;
    void getName(std::wstring& name) const override { name = L"直方体メタボールの属性の変更"; }
};

class Na3DVMetaPyramidCPropCommand : public Na3DVMetaCPropCommandT<Na3DViewMetaPyramid> {
public:
    using Na3DVMetaCPropCommandT::Na3DVMetaCPropCommandT;
    void getName(std::wstring& name) const override { name = L"四角錐メタボールの属性の変更"; }
};

#pragma once

#include <vector>

#include "figures/metaball/Na3DVMetaCPropCommand.h"
#include "figures/metaball/Na3DViewMetaCentredFigure.h"

class NaCommandComposite;
class NaMetaBallFigure;

// The ball metaball (type 6): a centre and the field radius R; its visible surface is the
// sphere of radius h * R. Its factor is a NaMetaBallFigure.
class Na3DViewMetaBall : public Na3DViewMetaCentredFigure {
public:
    struct ShapeState {
        Na3DPoint centre;
        double radius = 0;
    };

    Na3DViewMetaBall() = default;

    Na3DFigure* cloneGeometry() override;

    // Store the copy and hand it to the factor; no polygoniser call.
    void setCenter(const Na3DPoint& p);
    // Also rescales the warp chain to the new visible diameter. The factor keeps at least
    // 0.00005; the figure's copy keeps what was given.
    void setRadius(double r);
    double getRadius() const { return m_radius; }
    double getVisibleRadius() const { return halfValueRadius() * m_radius; }
    NaMetaBallFigure* ballFactor() const;

    ShapeState shapeState() const;
    void setShapeState(const ShapeState& s);

    // The property entry of the kind is dialog 276.
    NaFigureType getType() override { return kFigMetaBall; }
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
    Na3DViewMetaFigure* newEmpty() const override { return new Na3DViewMetaBall; }
    void applyMatrix(const Na3DTMatrix& m, bool commandRule) override;

private:
    double m_radius = 0;
};

class Na3DVMetaBallCPropCommand : public Na3DVMetaCPropCommandT<Na3DViewMetaBall> {
public:
    using Na3DVMetaCPropCommandT::Na3DVMetaCPropCommandT;
    void getName(std::wstring& name) const override { name = L"メタボールの属性の変更"; }
};

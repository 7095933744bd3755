#pragma once

#include <vector>

#include "figures/metaball/Na3DVMetaCPropCommand.h"
#include "figures/metaball/Na3DViewMetaCentredFigure.h"

class NaCommandComposite;
class NaMetaTorusFigure;

// The torus metaball (type 11): a ring in the local xy plane with the outer and inner field
// radii Ro and Ri. The visible ring has the outer radius (Ro + Ri)/2 + h (Ro - Ri)/2 and the
// inner radius (Ro + Ri)/2 - h (Ro - Ri)/2. Its factor is a NaMetaTorusFigure.
class Na3DViewMetaTorus : public Na3DViewMetaTiltedFigure {
public:
    struct ShapeState {
        Na3DPoint centre;
        double outer = 0, inner = 0;
        double tilt[3] = {0, 0, 0};
    };

    Na3DFigure* cloneGeometry() override;

    // Hands the values to the factor, then stores the figure's copies; no polygoniser call.
    void setParameters(double outer, double inner, double tx, double ty, double tz,
                       const Na3DPoint& centre);
    double getOuterRadius() const { return m_outer; }
    double getInnerRadius() const { return m_inner; }
    double getVisibleOuterRadius() const {
        return (m_outer + m_inner) / 2 + halfValueRadius() * (m_outer - m_inner) / 2;
    }
    double getVisibleInnerRadius() const {
        return (m_outer + m_inner) / 2 - halfValueRadius() * (m_outer - m_inner) / 2;
    }
    NaMetaTorusFigure* torusFactor() const;

    ShapeState shapeState() const;
    void setShapeState(const ShapeState& s);
    // What every metaball kind implements for itself.
    NaFigureType getType() override { return kFigTorusMetaBall; }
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
    Na3DViewMetaFigure* newEmpty() const override { return new Na3DViewMetaTorus; }
    void applyMatrix(const Na3DTMatrix& m, bool commandRule) override;

private:
    double m_outer = 0, m_inner = 0;
};

class Na3DVMetaTorusCPropCommand : public Na3DVMetaCPropCommandT<Na3DViewMetaTorus> {
public:
    using Na3DVMetaCPropCommandT::Na3DVMetaCPropCommandT;
    void getName(std::wstring& name) const override { name = L"トーラスメタボールの属性の変更"; }
};

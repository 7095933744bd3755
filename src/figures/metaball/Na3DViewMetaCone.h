#pragma once

#include <vector>

#include "figures/metaball/Na3DVMetaCPropCommand.h"
#include "figures/metaball/Na3DViewMetaCentredFigure.h"

class NaCommandComposite;
class NaMetaConeFigure;
class NaMetaCylinderFigure;

// What the cone and the cylinder share: centre, tilt, field radius R and height H along local z,
// and the roundness r of their rims. The visible radius is R - r + h r and the visible height
// H - 2r + 2h r.
class Na3DViewMetaAxialFigure : public Na3DViewMetaTiltedFigure {
public:
    // Hands the values to the factor, then stores the figure's copies; no polygoniser call.
    void setParameters(double radius, double height, double roundness, double tx, double ty,
                       double tz, const Na3DPoint& centre);
    double getRadius() const { return m_radius; }
    double getHeight() const { return m_height; }
    double getRoundness() const { return m_roundness; }
    double getVisibleRadius() const {
        return m_radius - m_roundness + halfValueRadius() * m_roundness;
    }
    double getVisibleHeight() const {
        return m_height - 2 * m_roundness + 2 * halfValueRadius() * m_roundness;
    }
    double getVisibleRoundness() const { return halfValueRadius() * m_roundness; }
    // The roundness the factor holds (the figure's own without a factor).
    virtual double factorRoundness() const = 0;

protected:
    virtual void setFactorShape(double radius, double height, double roundness, double tx,
                                double ty, double tz, const Na3DPoint& centre) = 0;
    void toFactor() override;
    void warpExtent(float& ex, float& ey, float& ez) const override;
    void applyMatrix(const Na3DTMatrix& m, bool commandRule) override;

    double m_radius = 0, m_height = 0, m_roundness = 0;
};

// The cone or the cylinder over its factor (a NaMetaConeFigure or NaMetaCylinderFigure): what
// the two do alike with it.
template <class Factor>
class Na3DViewMetaAxialFigureOf : public Na3DViewMetaAxialFigure {
public:
    struct ShapeState {
        Na3DPoint centre;
        double radius = 0, height = 0, roundness = 0;
        double tilt[3] = {0, 0, 0};
    };

    Na3DFigure* cloneGeometry() override;
    Factor* factor() const;

    // Read from the factor (all zero without one); set through setParameters.
    ShapeState shapeState() const;
    void setShapeState(const ShapeState& s);

protected:
    Na3DVImplicitFactorBase* factorBase() const override;
    void setFactorShape(double radius, double height, double roundness, double tx, double ty,
                        double tz, const Na3DPoint& centre) override;
    double factorRoundness() const override;
    void fromFactor() override;
    NaOpenGLFrame_DrawObject* newDrawObject() override;
};

// The cone metaball (type 19), apex up along local z.
class Na3DViewMetaCone : public Na3DViewMetaAxialFigureOf<NaMetaConeFigure> {
public:
    // What every metaball kind implements for itself.
    NaFigureType getType() override { return kFigConeMetaBall; }
    NaCommandBase* newPropertyCommand() override;
    static bool editProperties(NaCommandComposite* composite,
                               const std::vector<Na3DViewFigureBase*>& figures,
                               CTalvixDoc* document);
    NaMetaConeFigure* coneFactor() const { return factor(); }

protected:
    Na3DViewMetaFigure* newEmpty() const override { return new Na3DViewMetaCone; }
};

// The cylinder metaball (type 14) along local z, each end closed or open; its factor holds the
// two end flags.
class Na3DViewMetaCylinder : public Na3DViewMetaAxialFigureOf<NaMetaCylinderFigure> {
public:
    struct ShapeState : Na3DViewMetaAxialFigureOf::ShapeState {
        bool topClosed = true, bottomClosed = true;
    };

    NaMetaCylinderFigure* cylinderFactor() const { return factor(); }

    ShapeState shapeState() const;
    void setShapeState(const ShapeState& s);
    // What every metaball kind implements for itself.
    NaFigureType getType() override { return kFigCylinderMetaBall; }
    NaCommandBase* newPropertyCommand() override;
    static bool editProperties(NaCommandComposite* composite,
                               const std::vector<Na3DViewFigureBase*>& figures,
                               CTalvixDoc* document);

protected:
    Na3DViewMetaFigure* newEmpty() const override { return new Na3DViewMetaCylinder; }
};

class Na3DVMetaConeCPropCommand : public Na3DVMetaCPropCommandT<Na3DViewMetaCone> {
public:
    using Na3DVMetaCPropCommandT::Na3DVMetaCPropCommandT;
    void getName(std::wstring& name) const override { name = L"円錐メタボールの属性の変更"; }
};

class Na3DVMetaCylinderCPropCommand : public Na3DVMetaCPropCommandT<Na3DViewMetaCylinder> {
public:
    using Na3DVMetaCPropCommandT::Na3DVMetaCPropCommandT;
    void getName(std::wstring& name) const override { name = L"円柱メタボールの属性の変更"; }
};

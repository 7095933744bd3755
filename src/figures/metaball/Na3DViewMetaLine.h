#pragma once

#include <vector>

#include "figures/metaball/Na3DVMetaCPropCommand.h"
#include "figures/metaball/Na3DViewMetaFigure.h"
#include "foundation/Na3DSegment.h"

class NaCommandComposite;
class NaMetaLineFigure;

// The line metaball (type 8): a capsule along a segment with its own field radius at each end.
// Its two ends are its control points (0 the start, 1 the end); its transforms go through the
// segment and never change the radii. Its factor is a NaMetaLineFigure.
class Na3DViewMetaLine : public Na3DViewMetaFigure {
public:
    struct ShapeState {
        Na3DPoint start, end;
        double startRadius = 0, endRadius = 0;
    };

    Na3DFigure* cloneGeometry() override;
    // Entry i of a control-point move's offsets moves control point indices[i]; other index
    // values are skipped. The undo record of a transform starts from the factor's segment (a
    // pending deferred change is dropped).
    void getCharacteristicPoints(std::vector<Na3DPoint>& out) override;
    void appendVertexDrawObjects(NaVertexMarkerList& list, bool flag) override;
    using Na3DViewFigureBase::appendVertexDrawObjects;
    void moveControlPoints(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                           bool flag) override;
    void restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                              const std::vector<int>& indices) override;
    void translate(const Na3DPoint& d) override;
    void untranslate(const Na3DPoint& d) override;
    void rotate(double ax, double ay, double az, const Na3DPoint& centre) override;
    void unrotate(double ax, double ay, double az, const Na3DPoint& centre) override;
    void transform(const Na3DTMatrix& m) override;
    NaCommandBase* makeTransformCommand(const Na3DTMatrix& m) override;

    const Na3DPoint& getStartPoint() const { return m_start; }
    const Na3DPoint& getEndPoint() const { return m_end; }
    double getStartRadius() const { return m_startRadius; }
    double getEndRadius() const { return m_endRadius; }
    // (r0 - rmin) + h rmin at the start, symmetrically at the end.
    double getVisibleStartRadius() const;
    double getVisibleEndRadius() const;
    // Each sets one value in the figure and the factor and keeps the warp extent matched; no
    // polygoniser call.
    void setStartPoint(const Na3DPoint& p);
    void setEndPoint(const Na3DPoint& p);
    void setStartRadius(double r);
    void setEndRadius(double r);
    // Gives the warp chain the box of the two visible end spheres (radii from the factor).
    void updateWarpExtent();
    NaMetaLineFigure* lineFactor() const;

    ShapeState shapeState() const;
    void setShapeState(const ShapeState& s);
    // What every metaball kind implements for itself.
    NaFigureType getType() override { return kFigLineMetaBall; }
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
    Na3DViewMetaFigure* newEmpty() const override { return new Na3DViewMetaLine; }

private:
    Na3DSegment segment() const { return Na3DSegment(m_start, m_end); }

    Na3DPoint m_start, m_end;
    double m_startRadius = 0, m_endRadius = 0;
};

class Na3DVMetaLineCPropCommand : public Na3DVMetaCPropCommandT<Na3DViewMetaLine> {
public:
    using Na3DVMetaCPropCommandT::Na3DVMetaCPropCommandT;
    void getName(std::wstring& name) const override { name = L"線分メタボールの属性の変更"; }
};

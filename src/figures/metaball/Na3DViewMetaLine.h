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
    NA_META_PLACEMENT_OVERRIDES;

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
    NA_META_KIND_OVERRIDES(kFigLineMetaBall);

protected:
    NA_META_FACTOR_HOOKS(Na3DViewMetaLine);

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

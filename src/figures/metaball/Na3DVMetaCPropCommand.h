#pragma once

#include <string>

#include "document/NaCommandBase.h"

class CTalvixDoc;
class Na3DViewMaterial;
class Na3DViewMetaFigure;
class Na3DVImplicitWarp;

// The swap record of one metaball figure's editable state: its shape (per kind), weight,
// softness, warp chain, material and selected flag. Made while the figure still has the old
// state; undo and redo both exchange the kept state with the figure's present one, so that the
// polygoniser sees one removal and one insertion.
class Na3DVMetaCPropCommandBase : public NaCommandBase {
public:
    ~Na3DVMetaCPropCommandBase() override;

    Na3DViewMetaFigure* figure() const { return m_figure; }

protected:
    Na3DVMetaCPropCommandBase(CTalvixDoc* document, Na3DViewMetaFigure* figure);
    bool doUndo() override;
    bool doRedo() override { return doUndo(); }
    virtual void exchangeShape() = 0;

    bool m_selected;
    double m_weight;
    double m_softness;
    Na3DVImplicitWarp* m_warp;
    Na3DViewMaterial* m_material;
    Na3DViewMetaFigure* m_figure;
    CTalvixDoc* m_document;
};

// The record of one kind: the shape state is the kind's ShapeState, read from the factor.
template <class Figure>
class Na3DVMetaCPropCommandT : public Na3DVMetaCPropCommandBase {
public:
    Na3DVMetaCPropCommandT(CTalvixDoc* document, Figure* figure)
        : Na3DVMetaCPropCommandBase(document, figure), m_shape(figure->shapeState()) {}

protected:
    void exchangeShape() override {
        auto* f = static_cast<Figure*>(m_figure);
        const typename Figure::ShapeState present = f->shapeState();
        f->setShapeState(m_shape);
        m_shape = present;
    }

    typename Figure::ShapeState m_shape;
};

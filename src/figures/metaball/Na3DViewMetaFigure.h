#pragma once

#include "document/Na3DViewFigureBase.h"
#include "document/NaDrawingWork.h"
#include "foundation/Na3DTMatrix.h"

class CTalvixDoc;
class NaCommandBase;
class NaCommandComposite;
class Na3DVImplicitFactorBase;
class Na3DVImplicitWarp;

// What the eight metaball figure kinds share. A metaball figure wraps one factor (its geometry
// object), keeps its own copy of the shape parameters (which its outline draws from), owns the
// factor's warp chain and keeps the document's polygoniser informed: the factor is registered
// while the figure is in the document, and taken out and put back around every change, so that
// the polygoniser repairs exactly the region the factor covered before and covers after.
//
// Change protocol (every shape change runs through `change`):
//   1. unless a change is deferred, the figure is in the document and no property batch runs,
//      take the factor out;
//   2. change the figure's copies (and rescale the warp chain where the kind does so);
//   3. while a change is deferred stop here: factor and surface keep the state from before;
//   4. hand the copies to the factor;
//   5. in the document and outside a batch, put the factor back.
// A deferred change (beginChange with the setting to update figures after moving on) touches
// only the copies; endChange applies the result once.

class Na3DViewMetaFigure : public Na3DViewFigureBase {
public:
    ~Na3DViewMetaFigure() override;

    void setGroup(Na3DViewFigureGroup* group) override;
    // Also gives the factor the material's diffuse colour.
    Na3DViewMaterial* setMaterial(Na3DViewMaterial* material) override;
    // Takes the factor (owned), copies its parameters and gives it the figure's warp chain. A
    // figure in the document keeps its factor registered across the exchange.
    void setGeometry(Na3DFigure* geometry) override;
    void beginChange() override;
    void endChange() override;
    void onErased(CTalvixDoc* doc) override;
    void onAdded(CTalvixDoc* doc) override;
    void moveControlPointsAll(std::vector<Na3DPoint>& offsets, std::vector<int>& indices,
                              NaPointTransfer& transfer) override;
    NaOpenGLFrame_DrawObject* getDrawObject() override;
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool option) override;
    Na3DViewFigureBase* clone() override;
    // Copies everything but the registration: for figures outside the document (clones, undo
    // records); a figure in the document keeps its factor registered across it.
    void assign(Na3DViewFigureBase* other) override;
    // Negates the weight: a metaball that adds to the field becomes one that subtracts.
    void turnOver() override;
    bool canHaveMaterial() override { return true; }
    // Its outline; the surface that the metaballs make together is the document's, not a part's.
    std::uint64_t getDrawingWork() override { return kNaWorkPerGuideFigure; }

    // Writes the figure's group into the factor and registers (add) or unregisters it with the
    // document's polygoniser; nothing during a property batch or outside a document.
    void registerFactor(bool add);
    // Replaces the warp chain (owned; null allowed) and hands it to the factor.
    void setWarp(Na3DVImplicitWarp* warp);
    Na3DVImplicitWarp* getWarp() const { return m_warp; }
    Na3DVImplicitFactorBase* factor() const { return factorBase(); }
    // The half-value radius of the factor's profile.
    double halfValueRadius() const;

    bool isInDocument() const { return m_inDocument; }
    bool isChanging() const { return m_changing; }
    bool isBatching() const { return m_batch; }
    // Property editing sets it around a group of setters: the polygoniser then sees one
    // removal and one insertion.
    void setBatch(bool on) { m_batch = on; }
    CTalvixDoc* document() const { return m_document; }

    // The kind's swap record of the figure's editable state, made before a change.
    virtual NaCommandBase* newPropertyCommand() = 0;

protected:
    Na3DViewMetaFigure() = default;

    template <class Edit>
    void change(Edit&& edit) {
        if (!m_changing && m_inDocument && !m_batch) registerFactor(false);
        edit();
        if (m_changing) return;
        toFactor();
        if (m_inDocument && !m_batch) registerFactor(true);
    }
    // Taking the factor out and putting it back for changes that are never deferred (group,
    // material, weight).
    void takeOut() {
        if (m_inDocument && !m_batch) registerFactor(false);
    }
    void putBack() {
        if (m_inDocument && !m_batch) registerFactor(true);
    }
    // Gives the warp chain the kind's extent (the visible size along the local axes).
    void rescaleWarp();
    // The rotation r about the pivot point.
    static Na3DTMatrix aboutPivot(const Na3DTMatrix& r, const Na3DPoint& pivot);

    virtual Na3DVImplicitFactorBase* factorBase() const = 0;
    // Hands every parameter copy to the factor with the kind's setter.
    virtual void toFactor() = 0;
    // Copies the factor's parameters into the figure.
    virtual void fromFactor() = 0;
    virtual void warpExtent(float& ex, float& ey, float& ez) const = 0;
    virtual NaOpenGLFrame_DrawObject* newDrawObject() = 0;
    virtual Na3DViewMetaFigure* newEmpty() const = 0;

    bool m_changing = false;
    bool m_inDocument = false;
    bool m_batch = false;
    Na3DVImplicitWarp* m_warp = nullptr;
    CTalvixDoc* m_document = nullptr;
};

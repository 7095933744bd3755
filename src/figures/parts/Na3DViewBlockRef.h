#pragma once

#include "document/NaBlockRef.h"
#include "document/Na3DViewFigureBase.h"

class CTalvixDoc;
class Na3DViewFigureBlock;
class NaCommandComposite;

// A part reference (type 20, "パーツ図形"): one of the document's parts shown at the placement of
// its NaBlockRef geometry, which the figure owns. The part's figures are never copied: every
// reference draws them under its own matrix, so editing a part changes each reference to it.
// A reference has no material, textures, part selection or editable vertices; its one marker is
// the part's base point.
class Na3DViewBlockRef : public Na3DViewFigureBase {
public:
    // Display modes: the part's figures (box and axes only while selected), or only the box and
    // the axes.
    enum { kDrawFigures = 0, kDrawBoxOnly = 1 };

    Na3DViewBlockRef() = default;

    NaBlockRef* blockRef() const { return static_cast<NaBlockRef*>(m_geometry); }
    Na3DViewFigureBlock* getBlock() const { return m_geometry ? blockRef()->getBlock() : nullptr; }
    void setBlock(Na3DViewFigureBlock* part);
    // After the part's figures changed.
    void updateBoundingBox();
    int getDisplayMode() const { return m_displayMode; }
    void setDisplayMode(int mode) { m_displayMode = mode; }
    // The property dialog of the selected references (the groups folder supplies it): false on
    // Cancel; on OK each reference's change is recorded in the composite.
    static bool editProperties(NaCommandComposite* composite,
                               const std::vector<Na3DViewFigureBase*>& figures,
                               CTalvixDoc* document);

    bool canHaveMaterial() override { return false; }
    void copyDisplayAttributes(Na3DViewFigureBase* other) override;
    // The characteristic point is the base point in world coordinates.
    NaFigureType getType() override { return kFigPartReference; }
    // The reference itself, one unit; what its part expands to is counted by the bound on parts
    // (NaPartNesting.h), which does not ask a reference for this.
    std::uint64_t getDrawingWork() override { return 1; }
    void getCharacteristicPoints(std::vector<Na3DPoint>& out) override;
    Na3DFigure* cloneGeometry() override;
    NaOpenGLFrame_DrawObject* getDrawObject() override;
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool option) override;
    Na3DViewFigureBase* clone() override;
    void assign(Na3DViewFigureBase* other) override;
    void translate(const Na3DPoint& d) override;
    void untranslate(const Na3DPoint& d) override { translate(-d); }
    void rotate(double ax, double ay, double az, const Na3DPoint& centre) override;
    void unrotate(double ax, double ay, double az, const Na3DPoint& centre) override;
    NaCommandBase* makeTransformCommand(const Na3DTMatrix& m) override;
    using Na3DViewFigureBase::appendVertexDrawObjects;
    // A reference follows its base point: only the first displacement counts.
    void appendVertexDrawObjects(NaVertexMarkerList& list, bool flag) override;
    void moveControlPoints(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                           bool flag) override;
    void restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                              const std::vector<int>& indices) override;
    void moveControlPointsAll(std::vector<Na3DPoint>& offsets, std::vector<int>& indices,
                              NaPointTransfer& transfer) override;
    void turnOver() override {}

private:
    int m_displayMode = kDrawFigures;
};

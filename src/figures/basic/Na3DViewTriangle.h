#pragma once

#include <vector>

#include "figures/basic/NaBasicFigureBase.h"
#include "foundation/NaTriangleTexCoords.h"
#include "foundation/Na3DTriangle.h"

class CTalvixDoc;
class NaCommandComposite;

// The triangle figure (type 2): one flat triangle, lit and filled, with an optional standard
// texture mapping (texture channel 0 only). Its corners are its control points; the cut tool
// divides it into smaller triangle figures.
class Na3DViewTriangle : public NaBasicFigureBase {
public:
    Na3DViewTriangle(const Na3DTriangle& triangle, Na3DViewMaterial* material);
    // An empty holder that takes `other`'s state as `assign` does.
    explicit Na3DViewTriangle(Na3DViewFigureBase* other);
    ~Na3DViewTriangle() override;

    Na3DTriangle& triangle() { return *static_cast<Na3DTriangle*>(m_geometry); }
    // The mapping while the main view shows the standard texture kind, else null.
    NaTriangleTexCoords* getTextureMapping();
    // The mapping whatever the main view shows (drawing, statistics, records).
    NaTriangleTexCoords* ownMapping() const { return m_mapping; }
    // Takes ownership of `mapping` (may be null), deleting the present one.
    void setMapping(NaTriangleTexCoords* mapping);

    NaOpenGLTexture* getDisplayedTexture(int element) override;
    void removeTexture(NaOpenGLTexture* texture) override;
    unsigned getTextureChannelMask(NaOpenGLTexture* texture) override;
    void setGeometry(Na3DFigure* geometry) override;
    NaCommandBase* cut(std::vector<int>& newIndices, int index,
                       const std::vector<Na3DSegment>& cutPath, unsigned char option1,
                       unsigned char option2, Na3DView* view, CTalvixDoc* doc) override;
    // What every basic figure kind implements for itself.
    NaFigureType getType() override { return kFigTriangle; }
    void getCharacteristicPoints(std::vector<Na3DPoint>& out) override;
    Na3DFigure* cloneGeometry() override;
    NaOpenGLFrame_DrawObject* getDrawObject() override;
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool option) override;
    Na3DViewFigureBase* clone() override;
    void assign(Na3DViewFigureBase* other) override;
    std::vector<Na3DPoint*> controlPoints() override;
    static bool editProperties(NaCommandComposite* composite,
                               const std::vector<Na3DViewFigureBase*>& figures,
                               CTalvixDoc* document);
    void moveControlPointsAll(std::vector<Na3DPoint>& offsets, std::vector<int>& indices,
                              NaPointTransfer& transfer) override;
    void turnOver() override;
    // The unit of drawing work: the walk to the figure, its draw object and its one lit triangle.
    std::uint64_t getDrawingWork() override { return 1; }

private:
    Na3DPoint& corner(int k);
    NaTriangleTexCoords* m_mapping = nullptr;
};

#pragma once

#include <vector>

#include "figures/basic/NaBasicFigureBase.h"
#include "foundation/Na3DSegment.h"

class CTalvixDoc;
class NaCommandComposite;

// The segment figure (type 1): a straight line from point 0 to point 1 with a rendering radius
// (the tube the ray tracer makes of it when the radius is at least NaEpsilon; the views draw a
// wire tube once it is large enough to see). Its two ends are its control points; the cut tool
// splits it where its cut surface crosses it.
class Na3DViewSegment : public NaBasicFigureBase {
public:
    Na3DViewSegment(const Na3DSegment& segment, Na3DViewMaterial* material);
    // An empty holder that takes `other`'s state as `assign` does.
    explicit Na3DViewSegment(Na3DViewFigureBase* other);

    Na3DSegment& segment() { return *static_cast<Na3DSegment*>(m_geometry); }
    float getRadius() const { return m_radius; }
    void setRadius(float r) { m_radius = r; }

    void setGeometry(Na3DFigure* geometry) override;
    void copyDisplayAttributes(Na3DViewFigureBase* other) override;
    void getBoundingBoxUnder(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                             double& minZ, const Na3DTMatrix& m) override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) override;
    NaCommandBase* cut(std::vector<int>& newIndices, int index,
                       const std::vector<Na3DSegment>& cutPath, unsigned char option1,
                       unsigned char option2, Na3DView* view, CTalvixDoc* doc) override;
    // What every basic figure kind implements for itself.
    NaFigureType getType() override { return kFigSegment; }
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
    // Drawn unlit: one line, and the lines of the tube its radius draws.
    std::uint64_t getDrawingWork() override;

private:
    float m_radius = 0.0f;
};

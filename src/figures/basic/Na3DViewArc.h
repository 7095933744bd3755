#pragma once

#include <vector>

#include "figures/basic/NaBasicFigureBase.h"
#include "foundation/Na3DArc.h"

class CTalvixDoc;
class NaCommandComposite;

// The arc figure (type 21): a circular arc or full circle over an Na3DArc (centre, unit normal,
// start vector whose length is the radius, signed sweep in radians) with the render radius of
// its tube. The views draw it as a line strip divided by the "ArcMaxDivAngle" setting; its only
// control point is the centre; the cut tool splits it where the cut line crosses its image.
class Na3DViewArc : public NaBasicFigureBase {
public:
    // No geometry, no material.
    Na3DViewArc() = default;
    Na3DViewArc(const Na3DArc& arc, Na3DViewMaterial* material);
    // The holder form of the undo record: `other`'s base part and render radius.
    explicit Na3DViewArc(Na3DViewFigureBase* other);

    Na3DArc& arc() { return *static_cast<Na3DArc*>(m_geometry); }
    float getRenderRadius() const { return m_renderRadius; }
    void setRenderRadius(float r) { m_renderRadius = r; }

    // The number of straight pieces a sweep is drawn with for a division angle in degrees:
    // whole steps of the angle that fit in the sweep, plus one.
    static int segmentCount(double sweep, int divisionDegrees);

    void copyDisplayAttributes(Na3DViewFigureBase* other) override;
    void getBoundingBoxUnder(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                             double& minZ, const Na3DTMatrix& m) override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) override;
    NaCommandBase* cut(std::vector<int>& newIndices, int index,
                       const std::vector<Na3DSegment>& cutPath, unsigned char option1,
                       unsigned char option2, Na3DView* view, CTalvixDoc* doc) override;
    // What every basic figure kind implements for itself.
    NaFigureType getType() override { return kFigArc; }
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
    NaCommandBase* makeTransformCommand(const Na3DTMatrix& m) override;
    void moveControlPoints(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                           bool flag) override;
    void turnOver() override;
    // Drawn unlit: the line strip of its finest drawing (one piece a degree; how finely arcs
    // are drawn is a setting).
    std::uint64_t getDrawingWork() override;

private:
    float m_renderRadius = 0.0f;
};

// The end vector of an arc: the start vector turned about the normal by `angle`.
Na3DPoint naTurnAbout(const Na3DPoint& v, const Na3DPoint& axis, double angle);

#pragma once

#include <vector>

#include "document/NaDrawingWork.h"
#include "figures/basic/NaBasicFigureBase.h"

class CTalvixDoc;
class NaCommandComposite;

// The point figure (type 0): one position with a rendering radius. The views draw it as a cross
// whose size follows the view (or as a square dot by the application's point setting), with
// three circles of the radius when that radius is large enough to see; the ray tracer renders a
// sphere of the radius when it is at least NaEpsilon. Its only control point is the position.
class Na3DViewPoint : public NaBasicFigureBase {
public:
    // Copies the point; no draw object, no group, shown, not selected, radius 0.
    Na3DViewPoint(const Na3DPoint& point, Na3DViewMaterial* material);
    // An empty holder (no geometry) that then takes `other`'s state as `assign` does.
    explicit Na3DViewPoint(Na3DViewFigureBase* other);

    Na3DPoint& position() { return *static_cast<Na3DPoint*>(m_geometry); }
    float getRadius() const { return m_radius; }
    void setRadius(float r) { m_radius = r; }

    void setGeometry(Na3DFigure* geometry) override;
    void copyDisplayAttributes(Na3DViewFigureBase* other) override;
    void getBoundingBoxUnder(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                             double& minZ, const Na3DTMatrix& m) override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) override;
    // What every basic figure kind implements for itself.
    NaFigureType getType() override { return kFigPoint; }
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
    void moveControlPoints(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                           bool flag) override;
    void turnOver() override {}
    // Drawn unlit.
    std::uint64_t getDrawingWork() override { return naDrawingWork(1, kNaWorkPerUnlitFigure); }

private:
    float m_radius = 0.0f;
};

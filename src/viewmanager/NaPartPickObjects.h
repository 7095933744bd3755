#pragma once

#include <vector>

#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/Na3DPoint.h"

class Na3DViewFigureBase;

// The temporary draw objects that make parts pickable: one object per part, named (its mode) by
// its position in the picking tool's list, drawing only its one part in the first pass, unlit
// and untextured. They exist for the length of one button release.
class NaFigurePartSelHandler_PartDrawObject : public NaOpenGLFrame_DrawObject {
public:
    NaFigurePartSelHandler_PartDrawObject(int name, Na3DViewFigureBase* figure, int element)
        : m_figure(figure), m_element(element) {
        m_mode = name;
    }

    Na3DViewFigureBase* figure() const { return m_figure; }
    int element() const { return m_element; }

    bool isSelected() override { return false; }
    int getElementCount() override { return 1; }
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

protected:
    // Issues the part's primitive between the lighting switches of drawElement.
    virtual void drawPart(const std::vector<Na3DPoint>& points, bool wireframe) = 0;

    Na3DViewFigureBase* m_figure;
    int m_element;
};

// A triangle of a triangle mesh: filled, or its outline when the frame draws wire frames.
class NaFigurePartSelHandler_PMDrawObject : public NaFigurePartSelHandler_PartDrawObject {
public:
    using NaFigurePartSelHandler_PartDrawObject::NaFigurePartSelHandler_PartDrawObject;

protected:
    void drawPart(const std::vector<Na3DPoint>& points, bool wireframe) override;
};

// A segment of a polyline: one line.
class NaFigurePartSelHandler_PLDrawObject : public NaFigurePartSelHandler_PartDrawObject {
public:
    using NaFigurePartSelHandler_PartDrawObject::NaFigurePartSelHandler_PartDrawObject;

protected:
    void drawPart(const std::vector<Na3DPoint>& points, bool wireframe) override;
};

// A break point of a NURBS curve: one point.
class NaFigurePartSelHandler_NCDrawObject : public NaFigurePartSelHandler_PartDrawObject {
public:
    using NaFigurePartSelHandler_PartDrawObject::NaFigurePartSelHandler_PartDrawObject;

protected:
    void drawPart(const std::vector<Na3DPoint>& points, bool wireframe) override;
};

// A break line of a NURBS surface: a line strip through its surface points.
class NaFigurePartSelHandler_NSDrawObject : public NaFigurePartSelHandler_PartDrawObject {
public:
    using NaFigurePartSelHandler_PartDrawObject::NaFigurePartSelHandler_PartDrawObject;

protected:
    void drawPart(const std::vector<Na3DPoint>& points, bool wireframe) override;
};

// A face of a subdivision surface's control mesh: one polygon.
class NaFigurePartSelHandler_SDSDrawObject : public NaFigurePartSelHandler_PartDrawObject {
public:
    using NaFigurePartSelHandler_PartDrawObject::NaFigurePartSelHandler_PartDrawObject;

protected:
    void drawPart(const std::vector<Na3DPoint>& points, bool wireframe) override;
};

// Whether figures of this type have parts (triangle meshes, polylines, NURBS curves and
// surfaces, subdivision surfaces).
bool figureTypeHasParts(int type);

// The pick object of one part, named `name`; null for a type without parts.
NaFigurePartSelHandler_PartDrawObject* makePartPickObject(int type, int name,
                                                          Na3DViewFigureBase* figure, int element);

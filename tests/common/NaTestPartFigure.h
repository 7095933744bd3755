#pragma once

// A small real figure kind with parts, for the part-selection tests: a set of parts given by
// their points (triangles for a triangle-mesh type, single points for a curve type), drawn
// unlit, with a per-part selection state. It may refuse to have parts selected, as a kind with
// locked parts would.

#include <GL/gl.h>

#include "common/NaTestQuad.h"

class VmPartDrawObject : public NaOpenGLFrame_DrawObject {
public:
    explicit VmPartDrawObject(Na3DViewFigureBase* f) : figure(f) {}
    bool isSelected() override { return figure->isSelected(); }
    int getElementCount() override { return figure->getPartCount(); }
    void drawElement(int*, int index, bool, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override {
        if (secondPass) return;
        std::vector<Na3DPoint> p;
        figure->getPartPoints(index, p);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        frame->setColor(selected ? frame->m_selectionColor
                                 : (figure->isPartSelected(index) ? 0x000000FF : 0x00FFFFFF));
        glPointSize(5.0f);
        glBegin(p.size() >= 3 ? GL_TRIANGLES : GL_POINTS);
        for (const Na3DPoint& q : p) glVertex3d(q.x, q.y, q.z);
        glEnd();
        glPointSize(1.0f);
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
    }
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override {
        figure->getBoundingBox(*maxX, *maxY, *maxZ, *minX, *minY, *minZ);
    }
    Na3DViewFigureBase* figure;
};

class VmPartFigure : public VmQuad {
public:
    // `parts` lists each part's points; all points together are the figure's geometry.
    VmPartFigure(int type, std::vector<std::vector<Na3DPoint>> parts)
        : VmQuad(0, 0, 0, 1, type), m_parts(std::move(parts)), m_state(m_parts.size(), false) {
        std::vector<Na3DPoint> all;
        for (const auto& p : m_parts) all.insert(all.end(), p.begin(), p.end());
        pts() = all;
    }

    int getPartCount() override { return static_cast<int>(m_parts.size()); }
    bool isPartSelected(int e) override { return m_state.at(e); }
    void setPartSelected(int e, bool s) override {
        if (s && refuseSelection) return;
        m_state.at(e) = s;
    }
    void getPartPoints(int e, std::vector<Na3DPoint>& out) override {
        out.insert(out.end(), m_parts.at(e).begin(), m_parts.at(e).end());
    }
    bool hasPartSelection() override {
        return std::find(m_state.begin(), m_state.end(), true) != m_state.end();
    }
    bool canSelectPart() override { return true; }
    bool getSelectedParts(std::vector<int>& parts) override {
        for (int i = 0; i < getPartCount(); ++i)
            if (m_state[i]) parts.push_back(i);
        return !parts.empty();
    }
    NaOpenGLFrame_DrawObject* getDrawObject() override {
        if (!m_drawObject) m_drawObject = new VmPartDrawObject(this);
        return m_drawObject;
    }
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool) override {
        getDrawObject()->setMode(mode);
        return m_drawObject;
    }
    Na3DViewFigureBase* clone() override {
        auto* c = new VmPartFigure(m_type, m_parts);
        c->m_state = m_state;
        copyBaseTo(c);
        return c;
    }

    Na3DPoint partCentre(int e) {
        Na3DPoint c;
        for (const Na3DPoint& p : m_parts.at(e)) c += p;
        return c * (1.0 / static_cast<double>(m_parts.at(e).size()));
    }
    // The selected parts as a bit list, for comparisons.
    std::vector<bool> parts() const { return m_state; }

    bool refuseSelection = false;
    std::vector<std::vector<Na3DPoint>> m_parts;
    std::vector<bool> m_state;
};

// Two triangles splitting the square of half size h at (x, y, z); both face +z when `up`.
inline VmPartFigure* makeTwoTriangleMesh(double x, double y, double z, double h, bool up = true) {
    Na3DPoint a(x - h, y - h, z), b(x + h, y - h, z), c(x + h, y + h, z), d(x - h, y + h, z);
    if (up) return new VmPartFigure(kFigTriangleMesh, {{a, b, c}, {a, c, d}});
    return new VmPartFigure(kFigTriangleMesh, {{a, c, b}, {a, d, c}});
}

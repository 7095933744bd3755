#pragma once

// The shared test figure drawn as a quad, for the tests that show figures in real views.

#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaAddCommand.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandBase.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "document/NaPointTransfer.h"
#include "foundation/Na3DFigure.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "view/NaOpenGLFrame.h"
#include "common/NaTestFigure.h"

// The shared test figure as a flat quad in the XY plane at a given height, drawn filled and
// unlit, picked by its figure index, with its four corners as its points. It shows no vertex
// markers, so a scene of quads holds only the quads.
class VmQuadDrawObject : public NaOpenGLFrame_DrawObject {
public:
    explicit VmQuadDrawObject(TestFigure* f) : figure(f) {}
    bool isSelected() override { return figure->isSelected(); }
    void drawElement(int*, int, bool, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override {
        if (secondPass) return;
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        frame->setColor(selected ? frame->m_selectionColor : 0x00FFFFFF);
        glBegin(GL_QUADS);
        for (const Na3DPoint& q : figure->pts()) glVertex3d(q.x, q.y, q.z);
        glEnd();
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
    }
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override {
        figure->getBoundingBox(*maxX, *maxY, *maxZ, *minX, *minY, *minZ);
    }
    TestFigure* figure;
};

class VmQuad : public TestFigure {
public:
    // A square of half size h centred at (x, y, z), parallel to the XY plane.
    VmQuad(double x, double y, double z, double h, int type = kFigTriangle)
        : TestFigure({Na3DPoint(x - h, y - h, z), Na3DPoint(x + h, y - h, z),
                      Na3DPoint(x + h, y + h, z), Na3DPoint(x - h, y + h, z)},
                     type) {}
    Na3DPoint centre() {
        Na3DPoint c;
        for (const Na3DPoint& p : pts()) c += p;
        return c * 0.25;
    }

    NaOpenGLFrame_DrawObject* getDrawObject() override {
        if (!m_drawObject) m_drawObject = new VmQuadDrawObject(this);
        return m_drawObject;
    }
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool) override {
        getDrawObject()->setMode(mode);
        return m_drawObject;
    }
    void appendVertexDrawObjects(NaVertexMarkerList&, bool) override {}
    using TestFigure::appendVertexDrawObjects;
    Na3DViewFigureBase* clone() override {
        auto* c = new VmQuad(0, 0, 0, 1, m_type);
        c->pts() = pts();
        copyBaseTo(c);
        return c;
    }
};

// A plain undo record that counts its undos, for checking what a history move took back.
class VmMarkCommand : public NaCommandBase {
public:
    explicit VmMarkCommand(int* undone) : m_undoneCount(undone) {}
    void getName(std::wstring& name) const override { name = L"mark"; }

protected:
    bool doUndo() override {
        ++*m_undoneCount;
        return true;
    }
    bool doRedo() override {
        --*m_undoneCount;
        return true;
    }

private:
    int* m_undoneCount;
};

inline std::wstring historyName(CTalvixDoc& doc, int position) {
    std::wstring name;
    if (position >= 1 && position <= static_cast<int>(doc.m_history.size()))
        doc.m_history[position - 1]->getName(name);
    return name;
}

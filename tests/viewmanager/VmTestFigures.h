/*
 * Keeps one set of corner points per quad and lets drawing, bounds, cloning and edits work on it.
 * The figure holds the geometry object, the draw object reads the corners through the figure at
 * each draw, and the editing methods change them in place, so a move needs no new draw object. A
 * separate counting command and a lookup of history names let tests check undo.
 */
#pragma once

// A small real figure kind for the view-manager tests: a flat quad in the XY plane at a given
// height, drawn filled and unlit, picked by its figure index, with its four corners as its
// characteristic points.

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

class VmQuadGeometry : public Na3DFigure {
public:
    explicit VmQuadGeometry(std::vector<Na3DPoint> p) : points(std::move(p)) {}
    bool transform(const Na3DTMatrix& m) override {
        for (Na3DPoint& p : points) m.transformPoint(p, p);
        return true;
    }
    using Na3DFigure::getBoundingBox;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override {
        // Starts inverted so that the first corner replaces both limits; with no points the maxima
        // stay below the minima. A quad centred at (0, 30, 0) with half size 5 gives maxima (5,
        // 35, 0) and minima (-5, 25, 0).
        maxX = maxY = maxZ = -NaHugeValue;
        minX = minY = minZ = NaHugeValue;
        for (const Na3DPoint& p : points) {
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
            maxZ = std::max(maxZ, p.z);
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            minZ = std::min(minZ, p.z);
        }
    }
    std::vector<Na3DPoint> points;
};

class VmQuadDrawObject : public NaOpenGLFrame_DrawObject {
public:
    explicit VmQuadDrawObject(Na3DViewFigureBase* f) : figure(f) {}
    bool isSelected() override { return figure->isSelected(); }
    void drawElement(int*, int, bool, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override {
        // Draws in the first pass only, so the quad is not painted twice.
        if (secondPass) return;
        // The cast is unchecked: the figure's geometry must be a VmQuadGeometry.
        const auto& p = static_cast<VmQuadGeometry*>(figure->m_geometry)->points;
        glDisable(GL_LIGHTING);
        // Without culling the quad shows from both sides, also after turnOver has reversed its
        // corners.
        glDisable(GL_CULL_FACE);
        frame->setColor(selected ? frame->m_selectionColor : 0x00FFFFFF);
        glBegin(GL_QUADS);
        for (const Na3DPoint& q : p) glVertex3d(q.x, q.y, q.z);
        glEnd();
        // Culling and lighting are switched on here whatever their state was before the call.
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
    }
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override {
        figure->getBoundingBox(*maxX, *maxY, *maxZ, *minX, *minY, *minZ);
    }
    Na3DViewFigureBase* figure;
};

class VmQuad : public Na3DViewFigureBase {
public:
    // A square of half size h centred at (x, y, z), parallel to the XY plane.
    VmQuad(double x, double y, double z, double h, int type = kFigTriangle) : m_type(type) {
        // The corners run counterclockwise seen from +Z, starting at the lowest x and y. Each side
        // is 2h long.
        m_geometry = new VmQuadGeometry({Na3DPoint(x - h, y - h, z), Na3DPoint(x + h, y - h, z),
                                         Na3DPoint(x + h, y + h, z), Na3DPoint(x - h, y + h, z)});
    }
    std::vector<Na3DPoint>& pts() { return static_cast<VmQuadGeometry*>(m_geometry)->points; }
    Na3DPoint centre() {
        Na3DPoint c;
        for (const Na3DPoint& p : pts()) c += p;
        // The factor 0.25 relies on there being exactly four corners.
        return c * 0.25;
    }

    int getType() override { return m_type; }
    void getCharacteristicPoints(std::vector<Na3DPoint>& out) override {
        // Appends to the list, keeping what the caller has already collected.
        for (const Na3DPoint& p : pts()) out.push_back(p);
    }
    Na3DFigure* cloneGeometry() override { return new VmQuadGeometry(pts()); }
    NaOpenGLFrame_DrawObject* getDrawObject() override {
        if (!m_drawObject) m_drawObject = new VmQuadDrawObject(this);
        return m_drawObject;
    }
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool) override {
        // getDrawObject creates the object on first use, so the pointer returned below is set. The
        // mode stays on this one shared object for later callers.
        getDrawObject()->setMode(mode);
        return m_drawObject;
    }
    void translate(const Na3DPoint& d) override {
        for (Na3DPoint& p : pts()) p += d;
    }
    void untranslate(const Na3DPoint& d) override {
        for (Na3DPoint& p : pts()) p -= d;
    }
    void rotate(double, double, double, const Na3DPoint&) override {}
    void unrotate(double, double, double, const Na3DPoint&) override {}
    NaCommandBase* makeTransformCommand(const Na3DTMatrix& m) override {
        // The command is constructed while the corners still have their old positions; the caller
        // receives it with the transform already applied.
        auto* c = new NaChangeFigureCommand(this);
        transform(m);
        return c;
    }
    void appendVertexDrawObjects(NaVertexMarkerList&, bool) override {}
    using Na3DViewFigureBase::appendVertexDrawObjects;
    void moveControlPoints(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                           bool) override {
        // Offset i goes to corner indices[i], so offsets needs at least as many entries as
        // indices, and each index must be 0 to 3. A corner listed twice receives both offsets.
        for (size_t i = 0; i < indices.size(); ++i) pts()[indices[i]] += offsets[i];
    }
    void restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                              const std::vector<int>& indices) override {
        // Takes the move back only when given the same two lists.
        for (size_t i = 0; i < indices.size(); ++i) pts()[indices[i]] -= offsets[i];
    }
    void moveControlPointsAll(std::vector<Na3DPoint>&, std::vector<int>&,
                              NaPointTransfer&) override {}
    Na3DViewFigureBase* clone() override {
        // The unit quad is a placeholder whose corners are overwritten next, giving the copy its
        // own points.
        auto* c = new VmQuad(0, 0, 0, 1, m_type);
        c->pts() = pts();
        copyBaseTo(c);
        return c;
    }
    void assign(Na3DViewFigureBase* other) override { assignBase(other); }
    // Reversing flips the winding and renumbers the corners: corner 0 becomes corner 3. A second
    // call restores the order.
    void turnOver() override { std::reverse(pts().begin(), pts().end()); }

    // Only the reported kind: a quad made as a point or polyline still has four corners and draws
    // filled.
    int m_type;
};

// A plain undo record that counts its undos, for checking what a history move took back.
class VmMarkCommand : public NaCommandBase {
public:
    // The counter belongs to the caller and must outlive the command.
    explicit VmMarkCommand(int* undone) : m_undoneCount(undone) {}
    void getName(std::wstring& name) const override { name = L"mark"; }

protected:
    bool doUndo() override {
        ++*m_undoneCount;
        return true;
    }
    bool doRedo() override {
        // Redo counts down, so the counter holds undos minus redos: undo, redo, undo gives 1, 0,
        // 1.
        --*m_undoneCount;
        return true;
    }

private:
    int* m_undoneCount;
};

// Positions count from 1, so position 1 reads entry 0. With two records, positions 0 and 3 give an
// empty name.
inline std::wstring historyName(CTalvixDoc& doc, int position) {
    std::wstring name;
    if (position >= 1 && position <= static_cast<int>(doc.m_history.size()))
        doc.m_history[position - 1]->getName(name);
    return name;
}

/*
 * Gives the tests a figure that real views can draw, pick, move and put under undo. NavTestSphere
 * keeps its centre and radius in a NavSphereGeometry behind the base class's geometry pointer, and
 * the draw object and the picker both read them from there when they run, so a moved sphere is
 * drawn and hit at its new place. Picking works only after registerPicker has been called, because
 * views look pickers up by figure type.
 */
#pragma once

// A small real figure for the navigation tests: a sphere of triangles drawn in one flat colour
// (no lighting, so pixels are easy to tell apart from the background), picked by a ray-sphere
// crossing with its outward normal.

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/Na3DViewFigureBase.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/Na3DFigure.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"

class NavSphereGeometry : public Na3DFigure {
public:
    NavSphereGeometry(const Na3DPoint& c, double r) : centre(c), radius(r) {}
    // Only the centre goes through the matrix. The radius stays, so a matrix that scales moves the
    // sphere without resizing it.
    bool transform(const Na3DTMatrix& m) override {
        m.transformPoint(centre, centre);
        return true;
    }
    using Na3DFigure::getBoundingBox;
    // The maxima come first, then the minima: centre (0, 0, 0) with radius 5 gives 5, 5, 5, -5,
    // -5, -5. The using line above keeps the base class's overloads visible, which this override
    // would otherwise hide.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override {
        maxX = centre.x + radius;
        maxY = centre.y + radius;
        maxZ = centre.z + radius;
        minX = centre.x - radius;
        minY = centre.y - radius;
        minZ = centre.z - radius;
    }
    Na3DPoint centre;
    double radius;
};

// Holds the figure and not its geometry, so the figure has to outlive it. The colour is copied at
// construction.
class NavSphereDrawObject : public NaOpenGLFrame_DrawObject {
public:
    explicit NavSphereDrawObject(Na3DViewFigureBase* f, uint32_t colour)
        : figure(f), m_colour(colour) {}
    void drawElement(int*, int, bool, bool, bool secondPass, NaOpenGLFrame* frame) override {
        // All triangles are drawn in the first pass; a second one would only repeat them.
        if (secondPass) return;
        const auto* g = static_cast<NavSphereGeometry*>(figure->m_geometry);
        // Without lighting each pixel gets exactly the set colour, which lets tests count pixels
        // by value. Without culling the winding of the triangles does not matter. Both states are
        // enabled again after glEnd for whatever is drawn next.
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        frame->setColor(m_colour);
        constexpr int kRings = 16, kSegments = 32;
        // Ring 0 is the pole at +Z and ring 16 the one at -Z; segments run round the Z axis from
        // +X. Ring 8, segment 0 is the centre plus (radius, 0, 0), apart from rounding.
        auto at = [g](int ring, int seg) {
            const double t = 3.14159265358979 * ring / kRings;
            const double p = 2 * 3.14159265358979 * seg / kSegments;
            return g->centre +
                   Na3DPoint(std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)) *
                       g->radius;
        };
        glBegin(GL_TRIANGLES);
        for (int r = 0; r < kRings; ++r)
            for (int s = 0; s < kSegments; ++s) {
                const Na3DPoint a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1),
                                d = at(r, s + 1);
                // Each patch between two rings is split along a-c into two triangles. At the poles
                // two corners coincide and one of the two has no area: a and d at ring 0, b and c
                // at the last ring.
                for (const Na3DPoint& q : {a, b, c, a, c, d}) glVertex3d(q.x, q.y, q.z);
            }
        glEnd();
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
    }
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override {
        figure->getBoundingBox(*maxX, *maxY, *maxZ, *minX, *minY, *minZ);
    }
    Na3DViewFigureBase* figure;
    uint32_t m_colour;
};

class NavTestSphere : public Na3DViewFigureBase {
public:
    // The sphere reports itself as a triangle mesh, and registerPicker uses the same value, so the
    // two have to stay equal for picks to reach it.
    static constexpr NaFigureType kType = kFigTriangleMesh;

    // The default colour has all three colour bytes full, so the sphere is white.
    NavTestSphere(const Na3DPoint& centre, double radius, uint32_t colour = 0x00FFFFFF)
        : m_colour(colour) {
        m_geometry = new NavSphereGeometry(centre, radius);
    }
    NavSphereGeometry& geometry() { return *static_cast<NavSphereGeometry*>(m_geometry); }

    NaFigureType getType() override { return kType; }
    std::uint64_t getDrawingWork() override { return 1; }
    void getCharacteristicPoints(std::vector<Na3DPoint>& out) override {
        out.push_back(geometry().centre);
    }
    // A separate object with the same values, so moving the sphere later leaves the copy where it
    // was.
    Na3DFigure* cloneGeometry() override {
        return new NavSphereGeometry(geometry().centre, geometry().radius);
    }
    // Created on first request and then reused. getDrawObjectWithMode relies on this call to fill
    // m_drawObject before returning it.
    NaOpenGLFrame_DrawObject* getDrawObject() override {
        if (!m_drawObject) m_drawObject = new NavSphereDrawObject(this, m_colour);
        return m_drawObject;
    }
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool) override {
        getDrawObject()->setMode(mode);
        return m_drawObject;
    }
    void translate(const Na3DPoint& d) override { geometry().centre += d; }
    void untranslate(const Na3DPoint& d) override { geometry().centre -= d; }
    void rotate(double, double, double, const Na3DPoint&) override {}
    void unrotate(double, double, double, const Na3DPoint&) override {}
    // The command is built before the transform, while the figure still has its old geometry; the
    // other way round it would only ever see the moved sphere.
    NaCommandBase* makeTransformCommand(const Na3DTMatrix& m) override {
        auto* c = new NaChangeFigureCommand(this);
        transform(m);
        return c;
    }
    void appendVertexDrawObjects(NaVertexMarkerList&, bool) override {}
    using Na3DViewFigureBase::appendVertexDrawObjects;
    void moveControlPoints(const std::vector<Na3DPoint>&, const std::vector<int>&, bool) override {}
    void restoreControlPoints(const std::vector<Na3DPoint>&, const std::vector<int>&) override {}
    void moveControlPointsAll(std::vector<Na3DPoint>&, std::vector<int>&,
                              NaPointTransfer&) override {}
    Na3DViewFigureBase* clone() override {
        auto* c = new NavTestSphere(geometry().centre, geometry().radius, m_colour);
        copyBaseTo(c);
        return c;
    }
    void assign(Na3DViewFigureBase* other) override { assignBase(other); }
    void turnOver() override {}

    // The pick of the sphere: the nearer crossing of the ray, with the outward normal.
    static void registerPicker() {
        Na3DView::registerFigurePicker(
            kType, [](Na3DView&, Na3DPoint& point, Na3DPoint& normal, int& element,
                      Na3DViewFigureBase* figure, const Na3DSegment& ray,
                      Get3DPointByMouse_oneFigure_GetSpotSize_Normal&) {
                auto* sphere = dynamic_cast<NavTestSphere*>(figure);
                // Other figures can share the type, so anything that is not this class is reported
                // as not hit.
                if (!sphere) return false;
                const Na3DPoint o = ray.getPoint0(), d = ray.getVector().normalized();
                const Na3DPoint c = sphere->geometry().centre;
                const double r = sphere->geometry().radius;
                // With d of length 1, the crossings lie at t = -b ± sqrt(disc), and the minus sign
                // gives the nearer one. From (0, 0, 20) looking down -Z at a radius of 5 around
                // the origin: b = -20, disc = 400 - 375 = 25, t = 15, so the point is (0, 0, 5)
                // and the normal (0, 0, 1).
                const double b = dotProduct(o - c, d);
                const double disc = b * b - ((o - c).length() * (o - c).length() - r * r);
                // Negative means that the line misses the sphere, and the output arguments stay
                // untouched. Zero is a line that just touches it and counts as a hit.
                if (disc < 0) return false;
                const double t = -b - std::sqrt(disc);
                point = o + d * t;
                normal = (point - c).normalized();
                element = 0;
                return true;
            });
    }

private:
    uint32_t m_colour;
};

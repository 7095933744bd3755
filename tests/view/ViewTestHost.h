/*
 * Gives view tests a recording host and simple drawable figures. The host answers the view's
 * queries from plain fields that a test sets, and stores what the view sends in counters and lists
 * that the test reads afterwards. A figure wraps one piece of geometry and lazily creates one draw
 * object, which reads that geometry back through the figure when drawing. To get figures on
 * screen, a test puts them in the document, then calls loadFigures, which numbers their draw
 * objects and hands them to the view's frame.
 */
#pragma once

// A small view manager for the view tests: records what the views forward, keeps a real
// document and 3D cursor, and applies angle changes to the view as the real manager does.

#include <functional>
#include <string>
#include <vector>

#include "ViewTestObjects.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "view/Na3DViewHost.h"

class TestViewHost : public Na3DViewHost {
public:
    CTalvixDoc* getDocument() override { return &doc; }
    Na3DCursorDObject* get3DCursor() override { return &cursor; }
    bool isWireFrame() override { return wireframe; }
    void forwardLButtonDown(const QPoint& p, Na3DView*) override { log("LDown", p); }
    void forwardLButtonUp(const QPoint& p, Na3DView*) override { log("LUp", p); }
    void forwardLButtonDblClk(const QPoint& p, Na3DView*) override { log("LDbl", p); }
    void forwardRButtonDown(const QPoint& p, Na3DView*) override { log("RDown", p); }
    void forwardRButtonUp(const QPoint& p, Na3DView*) override { log("RUp", p); }
    void forwardRButtonDblClk(const QPoint& p, Na3DView*) override { log("RDbl", p); }
    void forwardMouseMove(const QPoint& p, Na3DView*) override { log("Move", p); }
    void forwardCaptureChanged(Na3DView*) override { events.push_back("Capture"); }
    QCursor forwardSetCursor() override { return QCursor(Qt::ArrowCursor); }
    void forwardDrawOverlay(Na3DView*) override { ++overlays; }
    void setFocusedView(Na3DView* v) override { focused = v; }
    void setViewAngles(double r, double e, double a) override {
        // The test has to set the view pointer itself; until then angle changes are dropped, so
        // the host can exist before its view.
        if (view) view->setViewAngles(r, e, a);
    }
    void getRenderSize(int& w, int& h) override {
        w = renderW;
        h = renderH;
    }
    void refreshChangedPanes() override {
        // Counted before the possible throw, so a failed refresh still shows up in refreshes. The
        // flag is cleared first, which makes only one call fail and lets the following one
        // succeed.
        ++refreshes;
        if (failNextRefresh) {
            failNextRefresh = false;
            throw std::runtime_error("refresh failed");
        }
    }
    void setCoordinateTexts(const std::wstring& x, const std::wstring& y,
                            const std::wstring& z) override {
        // Replaces the previous texts rather than appending, so coords is empty before the first
        // call and holds x, y, z in that order afterwards.
        coords = {x, y, z};
    }
    void showMessage(const std::wstring& text) override { messages.push_back(text); }
    bool askYesNo(const std::wstring& text) override {
        // Questions share the list with plain messages, which keeps their relative order visible
        // to the test. The reply is no unless answerYes was set beforehand.
        messages.push_back(text);
        return answerYes;
    }
    bool openDroppedFile(const std::wstring& p) override {
        // Only the path is recorded and success reported; the document stays untouched.
        opened.push_back(p);
        return true;
    }
    bool insertFile(const std::wstring& p) override {
        inserted.push_back(p);
        return true;
    }

    void log(const char* what, const QPoint& p) {
        // A left press at (3, 4) is stored as "LDown 3,4", so tests compare exact strings. Capture
        // changes carry no position and are stored as the bare word.
        events.push_back(std::string(what) + " " + std::to_string(p.x()) + "," +
                         std::to_string(p.y()));
    }

    CTalvixDoc doc;
    Na3DCursorDObject cursor{Na3DPoint(0, 0, 0), 20, 20, 20, 0};
    Na3DView* view = nullptr;
    Na3DView* focused = nullptr;
    bool wireframe = false;
    bool failNextRefresh = false;
    bool answerYes = false;
    int renderW = 640, renderH = 480;
    int overlays = 0, refreshes = 0;
    std::vector<std::string> events;
    std::vector<std::wstring> messages, opened, inserted;
    std::vector<std::wstring> coords;
};

// A figure whose geometry is a kernel primitive (point, segment, triangle or arc) and whose draw
// object fills or strokes it in a flat colour.
class TestGeomDrawObject : public NaOpenGLFrame_DrawObject {
public:
    TestGeomDrawObject(Na3DViewFigureBase* f, uint32_t c) : figure(f), color(c) {}
    void drawElement(int*, int, bool, bool, bool secondPass, NaOpenGLFrame* frame) override {
        // Everything is drawn in the first pass; returning here leaves the GL state as it was.
        if (secondPass) return;
        // Without lighting the set colour appears unshaded, and without culling a triangle shows
        // from both sides whatever its winding.
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        frame->setColor(color);
        auto v = [](const Na3DPoint& p) { glVertex3d(p.x, p.y, p.z); };
        // Looked up on each draw, so replaced geometry appears at the next one.
        Na3DFigure* g = figure->m_geometry;
        if (auto* t = dynamic_cast<Na3DTriangle*>(g)) {
            glBegin(GL_TRIANGLES);
            v(t->getPoint0()), v(t->getPoint1()), v(t->getPoint2());
            glEnd();
        } else if (auto* s = dynamic_cast<Na3DSegment*>(g)) {
            glLineWidth(3);
            glBegin(GL_LINES);
            v(s->getPoint0()), v(s->getPoint1());
            glEnd();
            // Puts the width back to 1 so the thick stroke doesn't carry over to later lines.
            glLineWidth(1);
        } else if (auto* p = dynamic_cast<Na3DPoint*>(g)) {
            glBegin(GL_POINTS);
            v(*p);
            glEnd();
        }
        // Both states are switched on unconditionally, not restored to saved values, so drawing
        // assumes they were enabled on entry.
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
    }
    void getBoundingBox(double* a, double* b, double* c, double* d, double* e, double* f) override {
        figure->getBoundingBox(*a, *b, *c, *d, *e, *f);
    }
    Na3DViewFigureBase* figure;
    uint32_t color;
};

class TestGeomFigure : public Na3DViewFigureBase {
public:
    // Keeps the given pointer without copying the geometry. The type is independent of the
    // geometry's class, so a test can pair any type number with any shape.
    TestGeomFigure(Na3DFigure* geometry, int type, uint32_t color = 0x000000FF)
        : m_typeId(type), m_color(color) {
        m_geometry = geometry;
    }
    NaFigureType getType() override { return static_cast<NaFigureType>(m_typeId); }
    std::uint64_t getDrawingWork() override { return 1; }
    // Appends to the list without clearing it: three points for a triangle, two for a segment, one
    // for a point, and none for other geometry.
    void getCharacteristicPoints(std::vector<Na3DPoint>& out) override {
        if (auto* t = dynamic_cast<Na3DTriangle*>(m_geometry)) {
            out.push_back(t->getPoint0());
            out.push_back(t->getPoint1());
            out.push_back(t->getPoint2());
        } else if (auto* s = dynamic_cast<Na3DSegment*>(m_geometry)) {
            out.push_back(s->getPoint0());
            out.push_back(s->getPoint1());
        } else if (auto* p = dynamic_cast<Na3DPoint*>(m_geometry)) {
            out.push_back(*p);
        }
    }
    Na3DFigure* cloneGeometry() override { return nullptr; }
    NaOpenGLFrame_DrawObject* getDrawObject() override {
        // Created on first use and then reused. The colour is copied at that moment, so later
        // changes to m_color don't reach the draw object.
        if (!m_drawObject) m_drawObject = new TestGeomDrawObject(this, m_color);
        return m_drawObject;
    }
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool) override {
        // This call also ensures that m_drawObject exists before it is returned.
        getDrawObject()->setMode(mode);
        return m_drawObject;
    }
    // Transforms and control point moves do nothing here, so the geometry stays where the test put
    // it.
    void translate(const Na3DPoint&) override {}
    void untranslate(const Na3DPoint&) override {}
    void rotate(double, double, double, const Na3DPoint&) override {}
    void unrotate(double, double, double, const Na3DPoint&) override {}
    NaCommandBase* makeTransformCommand(const Na3DTMatrix&) override { return nullptr; }
    // Overriding one overload hides the base class's others, so the using declaration is needed to
    // keep them callable on this type.
    void appendVertexDrawObjects(NaVertexMarkerList&, bool) override {}
    using Na3DViewFigureBase::appendVertexDrawObjects;
    void moveControlPoints(const std::vector<Na3DPoint>&, const std::vector<int>&, bool) override {}
    void restoreControlPoints(const std::vector<Na3DPoint>&, const std::vector<int>&) override {}
    void moveControlPointsAll(std::vector<Na3DPoint>&, std::vector<int>&,
                              NaPointTransfer&) override {}
    Na3DViewFigureBase* clone() override { return nullptr; }
    void assign(Na3DViewFigureBase*) override {}
    void turnOver() override {}

    int m_typeId;
    uint32_t m_color;
};

inline Na3DTriangle* makeTriangle(const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c) {
    // Allocated on the heap, so the caller takes over the pointer, for instance to pass it to a
    // TestGeomFigure.
    auto* t = new Na3DTriangle;
    t->setPoint0(a);
    t->setPoint1(b);
    t->setPoint2(c);
    return t;
}

// Puts the document's figures into the view's frame, numbered by their index, as the view
// manager's scene rebuild does.
inline void loadFigures(Na3DView& view, CTalvixDoc& doc) {
    std::vector<NaOpenGLFrame_DrawObject*> objects;
    // Three figures get the numbers 0, 1 and 2. These go stale when m_figures is reordered or
    // shortened, so load again after such a change.
    for (size_t i = 0; i < doc.m_figures.size(); ++i)
        objects.push_back(doc.m_figures[i]->getDrawObjectWithMode(static_cast<int>(i), false));
    // The swap happens under the scene lock, and clearing first keeps a repeated load from adding
    // the same objects twice.
    view.frame->lockScene();
    view.frame->clearFigureObjects();
    view.frame->addFigureObjects(objects);
    view.frame->unlockScene();
}

/*
 * Holds a figure's points in one TestPointSet behind the base's m_geometry, and the editing
 * methods of TestFigure reach that list through pts(). Edits come in pairs that undo one another:
 * translate and untranslate, rotate and unrotate, moveControlPoints and restoreControlPoints.
 * Markers take copies of the points, and the draw object knows nothing of them. The free functions
 * at the end put figures into a document, with or without an undo record, and write and read back
 * the bone weights of a group's record.
 */
#pragma once

// The small figure kind the tests share (document, view manager and application tests): a list
// of control points with a configurable type identifier and one display attribute. It
// implements the whole figure interface the way a real point-based kind would, without drawing
// anything; NaTestQuad.h gives it a drawn shape and NaTestPartFigure.h parts.

#include <algorithm>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaAddCommand.h"
#include "document/NaBoneInfPoint.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "document/NaPointTransfer.h"
#include "document/NaVertexMarker.h"
#include "foundation/Na3DFigure.h"
#include "foundation/Na3DTMatrix.h"

class TestPointSet : public Na3DFigure {
public:
    TestPointSet() = default;
    explicit TestPointSet(std::vector<Na3DPoint> p) : points(std::move(p)) {}
    // The base is default-built rather than copied, so a copy carries the points and no other
    // state.
    TestPointSet(const TestPointSet& o) : Na3DFigure(), points(o.points) {}
    bool transform(const Na3DTMatrix& m) override {
        // Source and target are the same point, so this relies on transformPoint accepting that.
        for (Na3DPoint& p : points) m.transformPoint(p, p);
        return true;
    }
    using Na3DFigure::getBoundingBox;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override {
        // Starting inside out lets the first point set all six values. With no points the box
        // stays inverted, its maxima below its minima.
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

class TestDrawObject : public NaOpenGLFrame_DrawObject {
public:
    explicit TestDrawObject(int mode) { m_mode = mode; }
    void drawElement(int*, int, bool, bool, bool, NaOpenGLFrame*) override {}
    // A fixed box, whatever points the figure has; a test that needs the true extent must ask the
    // geometry.
    void getBoundingBox(double* a, double* b, double* c, double* d, double* e, double* f) override {
        *a = *b = *c = 1;
        *d = *e = *f = -1;
    }
};

class TestFigure;

class TestMarker : public NaVertexMarker {
public:
    // The position is a copy taken now, so a marker does not follow later moves of its point;
    // markers have to be appended afresh after an edit.
    TestMarker(Na3DViewFigureBase* f, int i, Na3DPoint p) : NaVertexMarker(0, f, i), pos(p) {}
    Na3DPoint getPosition() override { return pos; }
    void drawElement(int*, int, bool, bool, bool, NaOpenGLFrame*) override {}
    void getBoundingBox(double* a, double* b, double* c, double* d, double* e, double* f) override {
        *a = *d = pos.x;
        *b = *e = pos.y;
        *c = *f = pos.z;
    }
    Na3DPoint pos;
};

class TestFigure : public Na3DViewFigureBase {
public:
    explicit TestFigure(std::vector<Na3DPoint> points = {Na3DPoint(0, 0, 0)}, int type = 4) {
        m_type = type;
        m_geometry = new TestPointSet(std::move(points));
    }

    // The cast is unchecked: m_geometry must be a TestPointSet whenever this is called. The
    // reference is to the live list, so writing through it edits the figure.
    std::vector<Na3DPoint>& pts() { return static_cast<TestPointSet*>(m_geometry)->points; }

    NaFigureType getType() override { return static_cast<NaFigureType>(m_type); }
    std::uint64_t getDrawingWork() override { return 1; }
    void getCharacteristicPoints(std::vector<Na3DPoint>& out) override {
        // Appends to what the caller already has in the list; nothing is cleared first.
        for (const Na3DPoint& p : pts()) out.push_back(p);
    }
    Na3DFigure* cloneGeometry() override {
        return new TestPointSet(*static_cast<TestPointSet*>(m_geometry));
    }
    NaOpenGLFrame_DrawObject* getDrawObject() override {
        // Made on first use and then kept. Mode 0 counts only at creation; an object already made
        // keeps the mode last set by getDrawObjectWithMode.
        if (!m_drawObject) m_drawObject = new TestDrawObject(0);
        return m_drawObject;
    }
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool) override {
        if (!m_drawObject) m_drawObject = new TestDrawObject(mode);
        m_drawObject->setMode(mode);
        return m_drawObject;
    }
    void translate(const Na3DPoint& d) override {
        for (Na3DPoint& p : pts()) p += d;
    }
    void untranslate(const Na3DPoint& d) override {
        for (Na3DPoint& p : pts()) p -= d;
    }
    void rotate(double ax, double ay, double az, const Na3DPoint& c) override {
        Na3DTMatrix r;
        setRotateXYZMatrix(r, ax, ay, az);
        for (Na3DPoint& p : pts()) {
            // Rotation is about c: the point is taken relative to c, turned, and put back.
            // unrotate does the same with the inverse matrix, so the same angles and centre give
            // the points back up to rounding.
            Na3DPoint q = p - c;
            r.transformPoint(q, q);
            p = q + c;
        }
    }
    void unrotate(double ax, double ay, double az, const Na3DPoint& c) override {
        Na3DTMatrix r;
        setInverseRotateXYZMatrix(r, ax, ay, az);
        for (Na3DPoint& p : pts()) {
            Na3DPoint q = p - c;
            r.transformPoint(q, q);
            p = q + c;
        }
    }
    NaCommandBase* makeTransformCommand(const Na3DTMatrix& m) override {
        // The command must be built before the transform, while the figure still has its old
        // points.
        auto* c = new NaChangeFigureCommand(this);
        transform(m);
        return c;
    }
    void appendVertexDrawObjects(NaVertexMarkerList& list, bool) override {
        for (size_t i = 0; i < pts().size(); ++i)
            list.push_back(new TestMarker(this, static_cast<int>(i), pts()[i]));
    }
    using Na3DViewFigureBase::appendVertexDrawObjects;
    void moveControlPoints(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                           bool) override {
        // offsets[i] belongs to the point indices[i], so offsets must be at least as long as
        // indices and the indices in range; neither is checked. An index listed twice is moved by
        // both offsets.
        for (size_t i = 0; i < indices.size(); ++i) pts()[indices[i]] += offsets[i];
    }
    void restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                              const std::vector<int>& indices) override {
        for (size_t i = 0; i < indices.size(); ++i) pts()[indices[i]] -= offsets[i];
    }
    // Moves the whole figure along with the dragged points: a point's shift is the sum of what
    // transfer passes on to it from each dragged one. On return both lists hold the shifts really
    // applied, ready for restoreControlPoints. For example, dragging point 0 by 1 where transfer
    // gives 1, 0.5 and 0 to three points returns shifts 1 and 0.5 for indices 0 and 1.
    void moveControlPointsAll(std::vector<Na3DPoint>& offsets, std::vector<int>& indices,
                              NaPointTransfer& transfer) override {
        std::vector<Na3DPoint> origins;
        for (int i : indices) origins.push_back(pts()[i]);
        std::vector<Na3DPoint> moved;
        std::vector<int> movedIdx;
        for (size_t k = 0; k < pts().size(); ++k) {
            Na3DPoint sum;
            for (size_t j = 0; j < indices.size(); ++j) {
                Na3DPoint d;
                transfer.transferPoint(d, pts()[k], offsets[j], origins[j]);
                sum += d;
            }
            if (sum != Na3DPoint()) {
                moved.push_back(sum);
                movedIdx.push_back(static_cast<int>(k));
            }
        }
        for (size_t i = 0; i < moved.size(); ++i) pts()[movedIdx[i]] += moved[i];
        // Overwritten only now, as the loop above still reads the dragged offsets and indices.
        offsets = moved;
        indices = movedIdx;
    }
    Na3DViewFigureBase* clone() override {
        // The points are copied, but the textures are shared pointers to the same objects. The two
        // counters are not copied here.
        auto* c = new TestFigure(pts(), m_type);
        copyBaseTo(c);
        c->m_size = m_size;
        c->textures = textures;
        return c;
    }
    void assign(Na3DViewFigureBase* other) override {
        assignBase(other);
        // The other figure must be a TestFigure too, since the cast is unchecked.
        m_size = static_cast<TestFigure*>(other)->m_size;
        textures = static_cast<TestFigure*>(other)->textures;
    }
    void turnOver() override { std::reverse(pts().begin(), pts().end()); }

    // One texture per channel (null: none).
    unsigned getTextureChannelMask(NaOpenGLTexture* t) override {
        unsigned mask = 0;
        // Bit i stands for channel i, and a null t matches whichever texture is there. With
        // textures {A, null, B}, null gives 1 + 4 = 5 and B gives 4.
        for (size_t i = 0; i < textures.size(); ++i)
            if (textures[i] && (!t || textures[i] == t)) mask |= 1u << i;
        return mask;
    }
    void removeTexture(NaOpenGLTexture* t) override {
        for (auto& x : textures)
            if (!t || x == t) x = nullptr;
    }

    void onAdded(CTalvixDoc*) override { ++addedCount; }
    void onErased(CTalvixDoc*) override { ++erasedCount; }

    int m_type;
    double m_size = 1.0;
    std::vector<NaOpenGLTexture*> textures;
    int addedCount = 0;
    int erasedCount = 0;
};

// A joint node that has a joint figure (kind 17) drawn for it.
class TestJointGroup : public Na3DViewFigureGroup {
public:
    explicit TestJointGroup(const std::wstring& name) : Na3DViewFigureGroup(name, 2) {}
    Na3DViewFigureBase* createJointFigure() override {
        return new TestFigure({Na3DPoint(0, 0, 0)}, kFigJoint);
    }
};

// Appends figures the way the add tools do and files one add record.
inline void addFigures(CTalvixDoc& doc, const std::vector<TestFigure*>& figures,
                       bool record = true) {
    auto* add = record ? new NaAddCommand(&doc) : nullptr;
    for (TestFigure* f : figures) {
        doc.m_figures.push_back(f);
        // The figure is filed by its index, so it has to be in the list first: in a document of
        // three figures the first new one is filed as 3.
        if (add) add->addFigure(static_cast<int>(doc.m_figures.size()) - 1);
    }
    if (add) doc.AddCommand(add);
}

// Sets the record's bone points so that each carries one of the weights (one influence, no
// joint): a record the tests can tell apart from another.
inline void setRecordWeights(Na3DViewFigureGroup::OneFigData* d, const std::vector<double>& w) {
    // Comes before the assignment below, which would otherwise overwrite the pointer to an earlier
    // list.
    d->clearBoneData();
    d->m_bonePoints = new std::vector<NaBoneInfPoint*>();
    for (double x : w) {
        auto* p = new NaBoneInfPoint();
        p->resize(1);
        p->setInfluence(nullptr, x, 0);
        d->m_bonePoints->push_back(p);
    }
}

// The weights set by setRecordWeights (empty without bone points).
inline std::vector<double> recordWeights(const Na3DViewFigureGroup::OneFigData* d) {
    std::vector<double> w;
    if (!d || !d->m_bonePoints) return w;
    // A null bone point reads as 0.0, so the result keeps the list's length and order.
    for (const NaBoneInfPoint* p : *d->m_bonePoints) w.push_back(p ? p->weight(0) : 0.0);
    return w;
}

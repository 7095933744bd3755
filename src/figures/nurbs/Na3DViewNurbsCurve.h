#pragma once

#include <functional>
#include <vector>

#include "document/Na3DViewFigureBase.h"
#include "figures/NaTransformMovedFigure.h"
#include "foundation/Na3DPoint.h"
#include "nurbs/Na3DNurbsCurve.h"

class NaCommandComposite;
class NaCommandBase;

// The document figure of a NURBS curve (figure type 12): the curve with a material, display
// flags, a drawing fineness, an optional rendering radius (the renderer draws a tube of that
// radius along the curve) and part selection by break points.
//
// Break points (see nurbs/NaBreakPoints.h): break point i stands for knot K[p + i]; selecting one
// selects every occurrence of its knot value. They stand for the "marker" control points i + p - 2
// (for an open curve break point 0 marks 0 and 1, the last one also n - 2 and n - 1; closed
// curves wrap), which the control-point tools move.
//
// Derived data, rebuilt by every operation that changes the curve: the corner bits, the draw
// points (float samples of every span), and while control points are edited the interpolated
// flags. Every change of the knots or control points clears the break-point selection. Between
// beginChange and endChange only the bounding box waits.
//
// File index: Na3DViewNurbsCurve.cpp (state, slots, break points, draw points, tube pieces),
// Na3DViewNurbsCurveEdit.cpp (control-point moves, creases, deletion, cut).
class Na3DViewNurbsCurve : public NaTransformMovedFigure {
public:
    Na3DViewNurbsCurve();
    // Takes ownership of the curve.
    Na3DViewNurbsCurve(Na3DNurbsCurve* curve, Na3DViewMaterial* material);
    Na3DViewNurbsCurve(Na3DViewNurbsCurve& other);
    ~Na3DViewNurbsCurve() override;

    Na3DNurbsCurve* curve() const { return static_cast<Na3DNurbsCurve*>(m_geometry); }

    // ---- break points ----
    int getBreakPointCount() const;
    bool isBreakPointSelected(int i) const;
    // Refused (false) while the group is selected as a whole or for an index out of range.
    bool setBreakPointSelected(int i, bool select);
    bool isCornerBreakPoint(int i) const;
    void updateCornerFlags();
    void updateInterpolatedPoints();
    const std::vector<bool>& breakPointSelection() const { return m_breakSelection; }
    void clearBreakPointSelection() { m_breakSelection.clear(); }
    // Puts saved selection bits back as they are (undo records).
    void restoreBreakPointSelection(const std::vector<bool>& bits) { m_breakSelection = bits; }
    const std::vector<unsigned char>& interpolatedPoints() const { return m_interpolated; }

    // ---- draw points ----
    void updateDrawPoints();
    int getSpanCount() const;
    // The span's divisions + 1 points, 3 floats each.
    const float* getSpanDrawPoints(int span) const;
    const std::vector<float>& drawPoints() const { return m_drawPoints; }

    // ---- centre (circles made by the add dialog) ----
    bool getCentre(double& x, double& y, double& z) const;
    bool setCentre(double x, double y, double z);
    // The control points as Cartesian points (the vector is emptied first).
    void getControlPoints(std::vector<Na3DPoint>& points) const;

    // ---- tube pieces for the renderer ----
    int getTubeSegmentCount() const;
    // Piece `index` of the polyline of draw points, with the mitre normals that close it against
    // its neighbours; kind is always 3.
    void getTubeSegment(int index, bool& startIsOpen, bool& endIsOpen, Na3DPoint& startNormal,
                        Na3DPoint& endNormal, int& kind, Na3DPoint& start, Na3DPoint& end) const;

    // The centre of the selected parts: the ends of every run of marked control points; false
    // when selected as a whole or nothing is marked.
    bool getSelectedPartsCentre(Na3DPoint& centre);
    // The marker control-point indexes of the selected break points, in break-point order
    // (an index can occur twice).
    std::vector<int> collectMarkerIndices() const;

    // ---- edits (each returns its undo record, already applied, or null) ----
    // Property dialog 302 for the curves; false on Cancel.
    static bool editProperties(NaCommandComposite* composite,
                               const std::vector<Na3DViewNurbsCurve*>& figures,
                               CTalvixDoc* document);
    NaCommandComposite* addCrease();
    NaCommandComposite* removeCrease();
    NaCommandBase* deleteSelectedParts();
    // The cut of slot 32 with the projection given (the view's, or a camera's in tests).
    NaCommandBase* cutProjected(
        const std::vector<Na3DSegment>& stroke,
        const std::function<void(double&, double&, const Na3DPoint&)>& project);

    // ---- display attributes ----
    bool m_drawCurve = true;
    bool m_drawControlPolygon = false;
    int m_divisions = 10;
    bool m_hasCentre = false;
    Na3DPoint m_centre;
    float m_renderRadius = 0.0f;
    bool m_changePending = false;
    bool m_controlPointEditing = false;

    // ---- figure interface ----
    NaFigureType getType() override { return kFigNurbsCurve; }
    void getCharacteristicPoints(std::vector<Na3DPoint>& out) override;
    Na3DFigure* cloneGeometry() override;
    NaOpenGLFrame_DrawObject* getDrawObject() override;
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool option) override;
    Na3DViewFigureBase* clone() override;
    void assign(Na3DViewFigureBase* other) override;
    void setGeometry(Na3DFigure* geometry) override;
    void copyDisplayAttributes(Na3DViewFigureBase* other) override;
    void beginChange() override;
    void endChange() override;
    void transform(const Na3DTMatrix& m) override;
    NaCommandBase* cut(std::vector<int>& newIndices, int index,
                       const std::vector<Na3DSegment>& cutPath, unsigned char option1,
                       unsigned char option2, Na3DView* view, CTalvixDoc* doc) override;
    bool hasPartSelection() override;
    void appendVertexDrawObjectsIfSelected(NaVertexMarkerList& list, bool flag) override;
    void appendVertexDrawObjects(NaVertexMarkerList& list) override;
    bool getSelectedParts(std::vector<int>& parts) override;
    void getPartPoints(int element, std::vector<Na3DPoint>& out) override;
    NaCommandBase* deleteSelectedParts(CTalvixDoc* doc) override;
    NaCommandBase* makeTransformCommand(const Na3DTMatrix& m) override;
    void appendVertexDrawObjects(NaVertexMarkerList& list, bool flag) override;
    void moveControlPoints(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                           bool flag) override;
    void restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                              const std::vector<int>& indices) override;
    void moveControlPointsAll(std::vector<Na3DPoint>& offsets, std::vector<int>& indices,
                              NaPointTransfer& transfer) override;
    void turnOver() override;
    void beginControlPointEdit() override;
    void endControlPointEdit() override;
    void getBoundingBoxUnder(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                             double& minZ, const Na3DTMatrix& m) override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) override;
    bool canSelectPart() override;
    bool canEditVertices() override { return true; }
    // The adjusting form: the lists come back extended by the followers' moves.
    void moveControlPointsAdjusting(std::vector<Na3DPoint>& offsets, std::vector<int>& indices);

    int getPartCount() override { return getBreakPointCount(); }
    // An unlit element a control point, and its spans, each a strip of m_divisions pieces.
    std::uint64_t getDrawingWork() override;
    bool isPartSelected(int element) override { return isBreakPointSelected(element); }
    void setPartSelected(int element, bool state) override {
        setBreakPointSelected(element, state);
    }

protected:
    // A move carries the centre along; `transform` leaves it where it is.
    void moveBy(const Na3DTMatrix& m) override;

private:
    // The crease commands: `edit` on a copy of the geometry with the break-point selection.
    using CreaseEdit = void (*)(Na3DNurbsCurve&, const std::vector<bool>&);
    NaCommandComposite* editCreases(CreaseEdit edit);
    // The move the NURBS kinds share applies the moves and refreshes through these.
    template <class Figure>
    friend void naMoveNurbsControlPoints(Figure&, const std::vector<Na3DPoint>&,
                                         const std::vector<int>&, bool);

    // Applies the moves in order; false at the first invalid index (the rest is not applied).
    bool applyMoves(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                    double sign);
    // After a move: draw points, and the box unless a change is pending.
    void afterMove();
    // After the knots changed: selection cleared, corners, draw points, box.
    void afterKnotChange();
    void transformAll(const Na3DTMatrix& m, bool moveCentre);

    std::vector<bool> m_breakSelection;
    std::vector<bool> m_cornerBits;
    std::vector<float> m_drawPoints;
    std::vector<unsigned char> m_interpolated;
};

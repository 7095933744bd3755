#pragma once

#include <vector>

#include "document/Na3DViewFigureBase.h"
#include "document/NaDrawingWork.h"
#include "foundation/Na3DTMatrix.h"

class CTalvixDoc;
class NaCommandComposite;
class NaJointFigure;

// The figure of type 17 ("関節図形") that shows a joint node in the views and lets the ordinary
// figure tools select, move, turn and edit it. Its geometry is a NaJointFigure mirroring the
// node; every edit goes through the mirror, which writes it into the node at once. Control
// points: 0 the centre, 1 the X tip (centre + xAxisVector), 2 the Z tip (centre + zAxisVector).
//
// Moving a bone joint as a whole carries its bound skin with it. Inside beginChange/endChange
// (a drag) the transforms only move the frame and are collected; the skin follows once at the
// end.
class Na3DViewJointFigure : public Na3DViewFigureBase {
public:
    explicit Na3DViewJointFigure(Na3DViewFigureGroup* node);
    // A clone: the mirror is copied without its node.
    Na3DViewJointFigure(const Na3DViewJointFigure& other);
    // Leaves the node without a figure when it still points at this one.
    ~Na3DViewJointFigure() override;

    NaJointFigure* mirror() const;

    // The attribute entry of figures of type 17 (the group property dialog for one joint, a
    // count of the kinds for several); true when the composite may be filed. Defined by the
    // groups folder, which owns the dialog.
    static bool editProperties(NaCommandComposite* composite,
                               const std::vector<Na3DViewFigureBase*>& figures,
                               CTalvixDoc* document);

    // The X axis keeps its direction and the Z axis becomes the part of it perpendicular to X,
    // both keeping their lengths.
    void orthogonalizeFrame();

    void setSelected(bool flag) override;
    Na3DViewFigureGroup* getGroup() override;
    void setGroup(Na3DViewFigureGroup* group) override;
    bool canHaveMaterial() override { return false; }
    Na3DViewMaterial* setMaterial(Na3DViewMaterial*) override { return nullptr; }
    void beginChange() override;
    void endChange() override;
    void transform(const Na3DTMatrix& m) override;
    void beginControlPointEdit() override { m_controlPointEditing = true; }
    void endControlPointEdit() override { m_controlPointEditing = false; }
    // What every figure kind implements for itself.
    NaFigureType getType() override { return kFigJoint; }
    std::uint64_t getDrawingWork() override { return kNaWorkPerGuideFigure; }
    void getCharacteristicPoints(std::vector<Na3DPoint>& out) override;
    Na3DFigure* cloneGeometry() override;
    NaOpenGLFrame_DrawObject* getDrawObject() override;
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool option) override;
    Na3DViewFigureBase* clone() override;
    void assign(Na3DViewFigureBase* other) override;
    void translate(const Na3DPoint& d) override;
    void untranslate(const Na3DPoint& d) override;
    void rotate(double ax, double ay, double az, const Na3DPoint& centre) override;
    void unrotate(double ax, double ay, double az, const Na3DPoint& centre) override;
    // The undo record of a transform: the node's properties and member records and, for a bone
    // joint, its bound figures (which the transform moves along).
    NaCommandBase* makeTransformCommand(const Na3DTMatrix& m) override;
    using Na3DViewFigureBase::appendVertexDrawObjects;
    // Moving the listed control points keeps the frame orthogonal (the X tip wins when it was
    // moved), a moved centre carries the tips that were not listed. The lists are rewritten to
    // the movements that really happened.
    void appendVertexDrawObjects(NaVertexMarkerList& list, bool flag) override;
    void moveControlPoints(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                           bool flag) override;
    void restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                              const std::vector<int>& indices) override;
    void moveControlPointsAll(std::vector<Na3DPoint>& offsets, std::vector<int>& indices,
                              NaPointTransfer& transfer) override;
    void turnOver() override;

    bool isControlPointEditing() const { return m_controlPointEditing; }

private:
    // After a transform by t: collected while changing, else the bound skin follows at once.
    void accumulateOrMove(const Na3DTMatrix& t);
    // Turns the centre and the axes by the rotation r about `centre` (rotate and unrotate).
    void turnAbout(const Na3DTMatrix& r, const Na3DPoint& centre);

    bool m_controlPointEditing = false;
    bool m_changing = false;
    Na3DTMatrix m_accumulatedTransform;
};

#pragma once

#include "figures/metaball/Na3DViewMetaFigure.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"

class NaCommandBase;

// The seven metaball kinds placed by a centre (all but the line): the centre is their one
// control point; moves and rotations go through the change protocol.
class Na3DViewMetaCentredFigure : public Na3DViewMetaFigure {
public:
    // Only the first offset of a control-point move counts: the centre is the one control
    // point. A transform makes the centre m * centre and the kind maps m onto its sizes (the
    // rule for transform); its undo record holds the kind's property record, then m is applied
    // by the rule for the command.
    void getCharacteristicPoints(std::vector<Na3DPoint>& out) override;
    void appendVertexDrawObjects(NaVertexMarkerList& list, bool flag) override;
    using Na3DViewFigureBase::appendVertexDrawObjects;
    void moveControlPoints(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                           bool flag) override;
    void restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                              const std::vector<int>& indices) override;
    void translate(const Na3DPoint& d) override;
    void untranslate(const Na3DPoint& d) override;
    void rotate(double ax, double ay, double az, const Na3DPoint& centre) override;
    void unrotate(double ax, double ay, double az, const Na3DPoint& centre) override;
    void transform(const Na3DTMatrix& m) override;
    NaCommandBase* makeTransformCommand(const Na3DTMatrix& m) override;

    void moveCenter(const Na3DPoint& v);
    const Na3DPoint& getCenter() const { return m_centre; }

protected:
    // Turns the kind's frame by the rotation r (no-op for the ball).
    virtual void rotateFrame(const Na3DTMatrix& r) { (void)r; }
    // Maps m onto the kind's sizes and frame (the centre is done); `commandRule` selects the
    // rule of makeTransformCommand.
    virtual void applyMatrix(const Na3DTMatrix& m, bool commandRule) = 0;

    Na3DPoint m_centre;
};

// The six kinds with a local frame: three tilt angles in degrees about X, Y and Z, composed as
// Rz * Ry * Rx. A control-point move of them goes through the kind's transform rule.
class Na3DViewMetaTiltedFigure : public Na3DViewMetaCentredFigure {
public:
    NaMoveCPointCommand* makeMoveCPointCommand(NaObjectTransferInterface& transfer) override;

    void getTiltAngles(double& x, double& y, double& z) const {
        x = m_tilt[0];
        y = m_tilt[1];
        z = m_tilt[2];
    }
    // The tilt frame: setRotateXYZMatrix of the tilt in radians.
    Na3DTMatrix frame() const;

protected:
    void rotateFrame(const Na3DTMatrix& r) override;
    // The length of the image of `length` along a local axis (0, 1, 2) under n (no
    // translation).
    static double imageLength(const Na3DTMatrix& n, int axis, double length);
    // Sets the tilt from the images of the local X and Z axes under n; unchanged when they are
    // parallel, zero when they vanish.
    void tiltFrom(const Na3DTMatrix& n);

    double m_tilt[3] = {0, 0, 0};
};

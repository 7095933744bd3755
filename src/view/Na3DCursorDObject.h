#pragma once

#include "foundation/Na3DPoint.h"
#include "view/NaUnpickedDrawObject.h"

// The 3D cursor: an oriented box (centre, full edge lengths, angles) that is at once the cursor's
// state and its draw object. Orientation R = Rz(angleZ) * Ry(angleY) * Rx(angleX); the box's own
// axes are R's columns. The angles are stored in radians in the order Z, X, Y. Never picked.
class Na3DCursorDObject : public NaUnpickedDrawObject {
public:
    Na3DCursorDObject(const Na3DPoint& centre, double sizeX, double sizeY, double sizeZ, int mode);

    void getAnglesDeg(double& x, double& y, double& z) const;
    void setAnglesDeg(double x, double y, double z);
    void getAngles(double& x, double& y, double& z) const;
    void setAngles(double x, double y, double z);

    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    // The unrotated box around the centre.
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

    Na3DPoint m_center;
    double m_sizeX, m_sizeY, m_sizeZ;
    double m_angleZ = 0, m_angleX = 0, m_angleY = 0;
};

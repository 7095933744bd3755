#pragma once

#include "document/NaOpenGLFrame_DrawObject.h"

class Na3DViewHost;
class Na3DViewMaterial;

// The outline of a box given in the current user coordinate system (max x, y, z, min x, y, z in
// that system's axes). The eight world corners are computed when the box is set; corner
// (u, v, w) = origin + u X + v Y + w Z, numbered 0 (min, min, min), 1 (max x), 2 (max y),
// 3 (max x, max y), and 4..7 the same with max z.
class NaFrameDrawObject : public NaOpenGLFrame_DrawObject {
public:
    NaFrameDrawObject(const double box[6], int mode, Na3DViewMaterial* material,
                      Na3DViewHost* viewManager);

    void setBox(const double box[6]);
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) override;
    // The world box around the eight corners.
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

    Na3DViewHost* m_viewManager;
    double m_box[6];
    Na3DViewMaterial* m_material;
    double m_cornerX[8], m_cornerY[8], m_cornerZ[8];
};

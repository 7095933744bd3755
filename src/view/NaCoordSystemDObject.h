#pragma once

#include "foundation/Na3DPoint.h"
#include "view/NaUnpickedDrawObject.h"

class Na3DViewHost;

// The axes of the document's current coordinate system, a quarter of the view's half size long,
// drawn in front of everything in the application's axis colours. Never picked. The view manager
// that creates it gives the way to the document.
class NaCoordSystemDObject : public NaUnpickedDrawObject {
public:
    NaCoordSystemDObject(int mode, Na3DViewHost* viewManager);

    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    // The coordinate system's origin as a box of zero size.
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

    // The origin and unit axes of the document's current user coordinate system, or the world's
    // when there is no host or no document.
    static void userFrame(Na3DViewHost* host, Na3DPoint& o, Na3DPoint& x, Na3DPoint& y,
                          Na3DPoint& z);

private:
    void getFrame(Na3DPoint& o, Na3DPoint& x, Na3DPoint& y, Na3DPoint& z) const;
    Na3DViewHost* m_viewManager;
};

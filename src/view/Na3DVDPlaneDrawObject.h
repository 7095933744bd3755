#pragma once

#include "foundation/Na3DPoint.h"
#include "view/NaUnpickedDrawObject.h"

class Na3DTriangle;

// The drawing plane of a view as a square grid of lines around the part of the plane the view
// looks at, and the grid questions tools ask. The plane triangle (origin p0, p1 on the first axis,
// p2 on the second) belongs to the view. Grid point (i, j) = p0 + U i s + V j s. Never picked and
// never enlarges the scene's box.
class Na3DVDPlaneDrawObject : public NaUnpickedDrawObject {
public:
    Na3DVDPlaneDrawObject(Na3DTriangle* plane, double spacing);

    // false (no change) for a negative spacing; 0 is accepted and disables snapping.
    bool setGridSpacing(double spacing);
    double getGridSpacing() const { return m_gridSpacing; }
    // Indices of the grid point nearest to a point on the plane, as whole numbers in doubles (a
    // fine grid far from the plane's origin has indices beyond an int). False, with nothing
    // written, for a point off the plane (farther from it than a millionth of a grid step, or
    // than rounding at its coordinates where that is more), a spacing of 0 (or one that is not
    // finite), a degenerate plane, or indices beyond what a double counts exactly. Any positive
    // spacing snaps, however fine: it is a setting the user chose. Uses the cached axes.
    bool snapToGrid(double& i, double& j, const Na3DPoint& point);
    // The same as ints: false, with nothing written, also when an index does not fit an int.
    bool snapToGrid(int& i, int& j, const Na3DPoint& point);
    void getGridPoint(Na3DPoint& point, double i, double j);
    void getAxes(Na3DPoint& u, Na3DPoint& v) const;

    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void getBoundingBox(double*, double*, double*, double*, double*, double*) override {}

    double m_gridSpacing;
    unsigned m_gridCount = 40;
    Na3DTriangle* m_plane;
    Na3DPoint m_axisU;
    Na3DPoint m_axisV;

    // The grid indices of the last first-pass draw's lower corner (for tests and overlays).
    long long lastCornerI() const { return m_lastI0; }
    long long lastCornerJ() const { return m_lastJ0; }

private:
    // Recomputes the cached axes; false when the plane is degenerate (axes then X and Y).
    bool updateAxes(bool zeroTest);
    long long m_lastI0 = 0, m_lastJ0 = 0;
};

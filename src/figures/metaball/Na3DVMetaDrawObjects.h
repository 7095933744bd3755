#pragma once

#include "document/NaOpenGLFrame_DrawObject.h"

class Na3DTMatrix;
class Na3DViewFigureBase;
class Na3DViewMetaAxialFigure;
class Na3DViewMetaBall;
class Na3DViewMetaBox;
class Na3DViewMetaCone;
class Na3DViewMetaCylinder;
class Na3DViewMetaLine;
class Na3DViewMetaPyramid;
class Na3DViewMetaTorus;
class Na3DViewSMetaBall;
class NaOpenGLFrame;
class NaPointWarpBase;

// The outline of a metaball figure in the views: a wireframe of its visible surface (where its
// own field reaches half value), carried through the figure's warp chain so that it follows the
// surface, and the figure's local axes. Drawn from the figure's own parameter copies, so the
// outline follows a deferred drag while the polygonised surface waits. One element, drawn in the
// first pass only, in the selection colour or the material's diffuse colour.
//
// The figure owns its draw object; the draw object only reads the figure.
class Na3DVMetaDrawObjectBase : public NaOpenGLFrame_DrawObject {
public:
    bool isSelected() override;
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    // Picking and highlighting draw the outline in the selection colour.
    void drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) override;

    // The colour the outline takes (exposed for tests).
    unsigned outlineColour(bool selected, NaOpenGLFrame* frame);

protected:
    explicit Na3DVMetaDrawObjectBase(Na3DViewFigureBase* figure) : m_figure(figure) {}
    virtual void drawOutline(NaOpenGLFrame* frame) = 0;

    Na3DViewFigureBase* m_figure;
};

class Na3DVMetaBallDrawObject : public Na3DVMetaDrawObjectBase {
public:
    explicit Na3DVMetaBallDrawObject(Na3DViewMetaBall* figure);
    void getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ, double* minX,
                                   double* minY, double* minZ, const Na3DTMatrix& m) override;
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

protected:
    void drawOutline(NaOpenGLFrame* frame) override;
};

class Na3DVSMetaBallDrawObject : public Na3DVMetaDrawObjectBase {
public:
    explicit Na3DVSMetaBallDrawObject(Na3DViewSMetaBall* figure);
    // The box under m is shrunk towards the image of the centre under m.
    void getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ, double* minX,
                                   double* minY, double* minZ, const Na3DTMatrix& m) override;
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

protected:
    void drawOutline(NaOpenGLFrame* frame) override;
};

class Na3DVMetaLineDrawObject : public Na3DVMetaDrawObjectBase {
public:
    explicit Na3DVMetaLineDrawObject(Na3DViewMetaLine* figure);
    // The box under m is shrunk towards the image of the midpoint under m.
    void getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ, double* minX,
                                   double* minY, double* minZ, const Na3DTMatrix& m) override;
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;
    // The half-widths of the two end squares, whose side faces touch the end spheres; the end
    // radii themselves when no such faces exist (a short segment or one sphere inside the other).
    static void squareHalfWidths(double g, double r1, double r2, double& w1, double& w2);

protected:
    void drawOutline(NaOpenGLFrame* frame) override;
};

// The box, pyramid, cylinder and cone outlines share the inset of their boxes by the factor's
// rounding.
class Na3DVMetaRoundedDrawObject : public Na3DVMetaDrawObjectBase {
public:
    void getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ, double* minX,
                                   double* minY, double* minZ, const Na3DTMatrix& m) override;
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

protected:
    using Na3DVMetaDrawObjectBase::Na3DVMetaDrawObjectBase;
    virtual double inset() const = 0;
};

class Na3DVMetaBoxDrawObject : public Na3DVMetaRoundedDrawObject {
public:
    explicit Na3DVMetaBoxDrawObject(Na3DViewMetaBox* figure);

protected:
    double inset() const override;
    void drawOutline(NaOpenGLFrame* frame) override;
};

class Na3DVMetaPyramidDrawObject : public Na3DVMetaBoxDrawObject {
public:
    explicit Na3DVMetaPyramidDrawObject(Na3DViewMetaPyramid* figure);

protected:
    void drawOutline(NaOpenGLFrame* frame) override;
};

// The cone (apex: its side edges meet at the top) or the cylinder (a second circle on top).
class Na3DVMetaAxialDrawObject : public Na3DVMetaRoundedDrawObject {
public:
    Na3DVMetaAxialDrawObject(Na3DViewMetaAxialFigure* figure, bool apex);

protected:
    double inset() const override;
    void drawOutline(NaOpenGLFrame* frame) override;

private:
    bool m_apex;
};

class Na3DVMetaTorusDrawObject : public Na3DVMetaRoundedDrawObject {
public:
    explicit Na3DVMetaTorusDrawObject(Na3DViewMetaTorus* figure);

protected:
    double inset() const override;
    void drawOutline(NaOpenGLFrame* frame) override;
};

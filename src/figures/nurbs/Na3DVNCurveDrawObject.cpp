/*
 * Draws a curve figure piece by piece with immediate-mode OpenGL, so that the frame can draw or
 * pick each piece by its index. One index stands for a polygon edge and the curve span of the same
 * number, and the highest index stands for all break points together; getElementCount and
 * drawElement must agree on this numbering. Shape, flags and sampled points are read from the
 * figure at each call, and nothing is cached here. Lighting is switched off for the drawing and on
 * again before a piece is finished.
 */
#include "figures/nurbs/Na3DVNCurveDrawObject.h"

#include <GL/gl.h>

#include <algorithm>

#include "document/Na3DViewMaterial.h"
#include "figures/NaModelTolerance.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"
#include "view/NaOpenGLFrame.h"

namespace {

constexpr uint32_t kCornerGreen = 0x0000FF00;

void vertex(const Na3DPoint& p) {
    glVertex3d(p.x, p.y, p.z);
}

}  // namespace

Na3DVNCurveDrawObject::Na3DVNCurveDrawObject(int mode, Na3DViewNurbsCurve* figure)
    : m_figure(figure) {
    m_mode = mode;
}

bool Na3DVNCurveDrawObject::isSelected() {
    return m_figure->isSelected();
}

// An open curve with 5 control points has 4 edges and the break-point element, 5 in all; a closed
// one has a fifth edge back to the start and so 6.
int Na3DVNCurveDrawObject::getElementCount() {
    const Na3DNurbsCurve* c = m_figure->curve();
    if (!c) return 0;
    return c->getControlPointCount() + (c->isClosed() ? 1 : 0);
}

void Na3DVNCurveDrawObject::drawElement(int* cost, int index, bool wireframe, bool selected,
                                        bool secondPass, NaOpenGLFrame* frame) {
    (void)cost;
    (void)wireframe;
    if (secondPass) return;
    Na3DViewNurbsCurve* f = m_figure;
    const Na3DNurbsCurve* c = f->curve();
    if (!c) return;
    const int n = c->getControlPointCount();
    const bool closed = c->isClosed();
    const int breakElement = closed ? n : n - 1;
    if (index < 0 || index > breakElement) return;

    const Na3DViewMaterial* material = f->getMaterial();
    const uint32_t materialColor = material ? material->m_diffuseColor : 0x00FFFFFF;
    // While the polygon is shown it carries the selection colour, and the curve and the break
    // points keep their own colours.
    const bool polygonShown =
        f->m_drawControlPolygon || f->m_controlPointEditing || frame->m_drawFigureDirection;
    frame->setColor(materialColor);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);

    if (index == breakElement) {
        GLfloat oldSize = 1.0f;
        glGetFloatv(GL_POINT_SIZE, &oldSize);
        glPointSize(4.0f);
        const std::vector<double>& K = c->getKnots();
        const int p = c->getDegree();
        const int b = f->getBreakPointCount();
        for (int i = 0; i < b; ++i) {
            Na3DPoint q;
            // Break point i lies at knot p + i, since the curve's range starts at knot p: for
            // degree 3 the first one is at K[3]. A point that cannot be evaluated is skipped.
            if (!c->getPoint(q, K[p + i])) continue;
            uint32_t color = materialColor;
            // The first match wins: a break point picked by itself, then a corner, then the
            // selection of the whole figure, then the material.
            if (frame->m_showSelection && f->isBreakPointSelected(i))
                color = frame->m_partSelectionColor;
            else if (f->isCornerBreakPoint(i))
                color = kCornerGreen;
            else if (selected && !polygonShown)
                color = frame->m_selectionColor;
            frame->setColor(color);
            glBegin(GL_POINTS);
            vertex(q);
            glEnd();
        }
        glEnable(GL_LIGHTING);
        glPointSize(oldSize);
        return;
    }

    if (polygonShown) {
        const uint32_t color = selected         ? frame->m_selectionColor
                               : f->m_drawCurve ? frame->m_figureFrameColor
                                                : materialColor;
        frame->setColor(color);
        Na3DPoint a, b;
        c->getControlPoint(a, index);
        // The last edge of a closed curve wraps around: with 5 points, edge 4 runs from point 4 to
        // point 0.
        c->getControlPoint(b, index + 1 < n ? index + 1 : 0);
        glBegin(GL_LINES);
        vertex(a);
        vertex(b);
        glEnd();
        // An arrow along a side whose ends differ by the points' 1e-7 as it stands for a curve
        // of this size.
        double box[6];
        c->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
        const double same = naLengthTolerance(1e-7, naBoxExtent(box));
        if (frame->m_drawFigureDirection && !naSameWithin(a, b, same)) {
            // The arrow is sized from the view and not from the curve, so it keeps its proportion
            // to the window: a half size of 40 gives s = 1.
            const double s = 0.025 * frame->getViewHalfSize();
            const Na3DPoint d = naDirection(b - a, 0.0);
            double ax = 0, ay = 0;
            if (getRotateAnglesZToDirection(ax, ay, d)) {
                Na3DTMatrix R;
                setRotateXYZMatrix(R, ax, ay, 0.0);
                // The four barbs are laid out for an arrow pointing along +Z with its tip at the
                // origin. Each is about s long and leans 30 degrees from the axis (0.5 against
                // 0.866); R then turns them into the edge's direction and b becomes the tip.
                const Na3DPoint tips[4] = {
                    Na3DPoint(0.5 * s, 0, -0.866 * s), Na3DPoint(-0.5 * s, 0, -0.866 * s),
                    Na3DPoint(0, 0.5 * s, -0.866 * s), Na3DPoint(0, -0.5 * s, -0.866 * s)};
                glBegin(GL_LINES);
                for (const Na3DPoint& t : tips) {
                    Na3DPoint o;
                    R.transformPoint(o, t);
                    vertex(b);
                    vertex(b + o);
                }
                glEnd();
            }
        }
    }

    // There can be fewer spans than polygon edges; an index past the last span draws its edge
    // alone.
    if (f->m_drawCurve && index < f->getSpanCount()) {
        frame->setColor(selected && !polygonShown ? frame->m_selectionColor : materialColor);
        const float* pts = f->getSpanDrawPoints(index);
        const int D = std::max(1, f->m_divisions);
        const size_t available = f->drawPoints().size() / 3;
        if (pts) {
            // The span's pointer is turned back into a point index so that the end can be held
            // within the buffer. With D = 10 and a pointer to float 30, first is 10 and last is
            // 21: 11 points for 10 segments, or fewer if the buffer ends sooner.
            const size_t first = static_cast<size_t>(pts - f->drawPoints().data()) / 3;
            const size_t last = std::min(available, first + D + 1);
            glBegin(GL_LINE_STRIP);
            for (size_t k = first; k < last; ++k) glVertex3fv(f->drawPoints().data() + 3 * k);
            glEnd();
        }
    }
    glEnable(GL_LIGHTING);
}

// Picking uses the first pass, as the second draws nothing.
void Na3DVNCurveDrawObject::drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) {
    int cost = 1;
    drawElement(&cost, index, wireframe, true, false, frame);
}

void Na3DVNCurveDrawObject::getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ,
                                                      double* minX, double* minY, double* minZ,
                                                      const Na3DTMatrix& m) {
    m_figure->getBoundingBoxUnder(*maxX, *maxY, *maxZ, *minX, *minY, *minZ, m);
}

void Na3DVNCurveDrawObject::getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX,
                                           double* minY, double* minZ) {
    m_figure->getBoundingBox(*maxX, *maxY, *maxZ, *minX, *minY, *minZ);
}

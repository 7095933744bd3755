/*
 * Draws a surface figure in numbered elements, which are cells of the control net for an untrimmed
 * surface and triangles for a trimmed one. drawElement and drawElementList choose between the two
 * forms, and both take their geometry from the figure's display cache. Shading goes into exactly
 * one of the two passes, the first when opaque and the second when translucent, while break lines,
 * net and outlines are drawn in the first pass only. Each step sets the lighting, texture and
 * depth state it needs and must put it back, because the next element relies on it.
 */
#include "figures/nurbs/Na3DVNSurfaceDrawObject.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "document/Na3DViewMaterial.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "foundation/NaConstants.h"
#include "foundation/NaOpenGLTexture.h"
#include "view/NaOpenGLFrame.h"

namespace {

constexpr uint32_t kCornerGreen = 0x0000FF00;

// The initial values are the look of a figure without a material: grey, without highlight and
// opaque.
struct Shade {
    uint32_t ambient = 0x00333333;
    uint32_t diffuse = 0x00CCCCCC;
    uint32_t specular = 0;
    float shininess = 1.0f;
    float alpha = 1.0f;
};

Shade shadeOf(const Na3DViewMaterial* m) {
    Shade s;
    if (!m) return s;
    s.ambient = m->m_ambientColor;
    s.diffuse = m->m_diffuseColor;
    s.specular = m->m_specularColor;
    s.shininess = m->m_shininess;
    s.alpha = m->m_opacity;
    return s;
}

void vertex(const Na3DPoint& p) {
    glVertex3d(p.x, p.y, p.z);
}

}  // namespace

Na3DVNSurfaceDrawObject::Na3DVNSurfaceDrawObject(int mode, Na3DViewNurbsSurface* figure)
    : m_figure(figure) {
    m_mode = mode;
}

bool Na3DVNSurfaceDrawObject::isSelected() {
    return m_figure->isSelected();
}

// An open net of 5 by 4 control points has 4 * 3 = 12 cells; closed in the first direction it has
// 5 * 3 = 15, the extra column joining the last points to the first.
int Na3DVNSurfaceDrawObject::getElementCount() {
    const Na3DNurbsSurface* s = m_figure->surface();
    if (!s) return 0;
    // A trimmed surface reports at least one element even without triangles, because its outlines
    // are drawn along with element 0.
    if (m_figure->isTrimmed()) return std::max(1, m_figure->getTriangleCount());
    const int cols = s->getControlPointCount(1) - 1 + (s->isClosed(1) ? 1 : 0);
    const int rows = s->getControlPointCount(2) - 1 + (s->isClosed(2) ? 1 : 0);
    return std::max(0, cols) * std::max(0, rows);
}

// Answers true for one of the two passes at most, so a surface is never shaded twice. An opacity
// of 0.5 waits for the second pass; anything above 0.999 counts as opaque and goes into the first.
bool Na3DVNSurfaceDrawObject::shadesInPass(bool wireframe, bool secondPass) const {
    if (wireframe || !m_figure->m_surfaceDisplay) return false;
    const float alpha = m_forceOpaque ? 1.0f : shadeOf(m_figure->getMaterial()).alpha;
    const bool opaque = alpha > 0.999f;
    return opaque ? !secondPass : secondPass;
}

// Returns whether a texture was switched on; the caller then has to supply texture coordinates and
// to switch the texture off and unbind it after drawing.
bool Na3DVNSurfaceDrawObject::setUpShading(bool secondPass, NaOpenGLFrame* frame) {
    const Shade s = shadeOf(m_figure->getMaterial());
    frame->setSpecularColor(s.specular);
    frame->setShininess(s.shininess);
    // The material's opacity counts only in the second pass. A translucent figure forced into the
    // first is therefore drawn fully opaque.
    frame->setAlpha(secondPass ? s.alpha : 1.0f);
    bool textured = false;
    const NaSurfaceTexMapping* mapping =
        m_textured ? m_figure->getCurrentChannelTexture() : nullptr;
    if (mapping && mapping->texture) {
        // White keeps the material's own colour from tinting the texture.
        frame->setAmbientColor(0x00FFFFFF);
        frame->setDiffuseColor(0x00FFFFFF);
        glEnable(GL_TEXTURE_2D);
        // bindTexture answers whether the texture needs the alpha test, not whether it bound.
        frame->bindTexture(mapping->texture);
        textured = true;
    } else {
        frame->setAmbientColor(s.ambient);
        frame->setDiffuseColor(s.diffuse);
        glDisable(GL_TEXTURE_2D);
    }
    glEnable(GL_LIGHTING);
    return textured;
}

void Na3DVNSurfaceDrawObject::drawElement(int* cost, int index, bool wireframe, bool selected,
                                          bool secondPass, NaOpenGLFrame* frame) {
    if (!m_figure->surface()) return;
    // When elements are drawn one at a time, element 0 of a trimmed surface brings the outlines
    // with it, so they appear once per pass over the figure.
    if (m_figure->isTrimmed())
        drawTrimmed(index, wireframe, selected, secondPass, frame, index == 0);
    else
        drawCell(cost, index, wireframe, selected, secondPass, frame);
}

void Na3DVNSurfaceDrawObject::drawCell(int* cost, int index, bool wireframe, bool selected,
                                       bool secondPass, NaOpenGLFrame* frame) {
    Na3DViewNurbsSurface* f = m_figure;
    const Na3DNurbsSurface* s = f->surface();
    const NaSurfaceDisplayCache& cache = f->displayCache();
    const int nu = s->getControlPointCount(1), nv = s->getControlPointCount(2);
    const bool closedU = s->isClosed(1), closedV = s->isClosed(2);
    const int cols = nu - 1 + (closedU ? 1 : 0);
    if (cols <= 0 || index < 0 || index >= getElementCount()) return;
    // Cells are numbered along the first direction first: with 4 columns, index 6 is i = 2, j = 1.
    const int i = index % cols, j = index / cols;
    const int Su = cache.getPatchCountU(), Sv = cache.getPatchCountV();
    // The same i and j name a net cell and a surface patch. There can be fewer patches than cells,
    // and a cell beyond them draws only its part of the net.
    const bool isPatch = i < Su && j < Sv && !cache.isTrimmed();
    const int d = cache.getDivisions();
    const Shade shade = shadeOf(f->getMaterial());

    // 1. The shaded patch.
    if (isPatch && cache.isPatchValid(i, j) && f->m_surfaceDisplay) {
        // The cost grows with the number of quads, d * d, and is at least 1: d = 10 gives 20, d =
        // 2 gives 1. It is set even when this pass does not shade the patch.
        if (cost) *cost = std::max(d * d / 5, 1);
        if (shadesInPass(wireframe, secondPass)) {
            const bool textured = setUpShading(secondPass, frame);
            // A patch has d + 1 points each way with three floats per point, so d = 4 needs 75
            // floats in each array.
            const size_t count = 3 * static_cast<size_t>(d + 1) * (d + 1);
            std::vector<float> pos(count), nor(count);
            cache.getPatchGrid(pos.data(), nor.data(), i, j);
            double sa, sb, ta, tb;
            cache.getPatchParams(sa, sb, ta, tb, i, j);
            const NaSurfaceTexMapping* m = textured ? f->getCurrentChannelTexture() : nullptr;
            auto emit = [&](int a, int b) {
                // Points run along U first: for d = 4, a = 2 and b = 1 the entry starts at float 3
                // * (5 + 2) = 21.
                const size_t at = 3 * (static_cast<size_t>(b) * (d + 1) + a);
                if (m) {
                    // The texture follows the surface parameters and so runs on across patches.
                    // Over a patch from 0.5 to 1 with d = 4, a = 2 gives 0.75, which a scale of 2
                    // and no offset turn into 1.5.
                    const double s0 = sa + (sb - sa) * a / d, t0 = ta + (tb - ta) * b / d;
                    glTexCoord2d(s0 * m->scaleU + m->offsetU, t0 * m->scaleV + m->offsetV);
                }
                glNormal3fv(&nor[at]);
                glVertex3fv(&pos[at]);
            };
            // Each of the d strips runs along V between grid columns c and c + 1 and yields d
            // quads.
            for (int c = 0; c < d; ++c) {
                glBegin(GL_QUAD_STRIP);
                for (int k = 0; k <= d; ++k) {
                    emit(c, k);
                    emit(c + 1, k);
                }
                glEnd();
            }
            if (textured) {
                glDisable(GL_TEXTURE_2D);
                frame->bindTexture(nullptr);
            }
        }
    }
    // Everything below consists of lines, which belong to the first pass; without this return a
    // translucent surface would get them twice.
    if (secondPass) return;

    const bool figureDirection = frame->m_drawFigureDirection;
    const bool netShown = f->m_controlPolygonDisplay || f->m_controlPointEditing || figureDirection;

    // 3. Break lines of the patch.
    if (isPatch && cache.hasIsoLines() &&
        (f->m_wireframeDisplay ||
         (f->m_surfaceDisplay && !f->m_controlPolygonDisplay && f->isSelected()))) {
        // The switched-off lighting and the depth offset last until the end of this block, so a
        // return added in between would carry them into later drawing.
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        frame->setDepthOffset(1);
        // A selected surface without a visible net shows its selection on the break lines
        // themselves, which hides the corner green; otherwise the lines keep their own colours.
        const bool cornersShown =
            !selected || f->m_controlPolygonDisplay || f->m_controlPointEditing || figureDirection;
        auto colorOf = [&](int k, int dir) {
            if (frame->m_showSelection && f->isBreakLineSelectedInDirection(k, dir))
                return frame->m_partSelectionColor;
            if (cornersShown) return f->isCornerLine(k, dir) ? kCornerGreen : shade.diffuse;
            return frame->m_selectionColor;
        };
        // Draws the piece of a break line that belongs to this patch: for i = 2 and d = 4 these
        // are points 8 to 12. A line too short for the piece is skipped whole.
        auto strip = [&](const std::vector<Na3DPoint>& line, int from) {
            if (from < 0 || from + d >= static_cast<int>(line.size())) return;
            glBegin(GL_LINE_STRIP);
            for (int q = from; q <= from + d; ++q) vertex(line[q]);
            glEnd();
        };
        const auto& alongU = cache.isoLinesAlongU();
        const auto& alongV = cache.isoLinesAlongV();
        auto lineAlongU = [&](int vLine) {
            if (vLine >= static_cast<int>(alongU.size())) return;
            // A line along U lies at a fixed V break, so its selection and corner flags are looked
            // up in direction 2; lines along V use direction 1.
            frame->setColor(colorOf(vLine, 2));
            strip(alongU[vLine], i * d);
        };
        auto lineAlongV = [&](int uLine) {
            if (uLine >= static_cast<int>(alongV.size())) return;
            frame->setColor(colorOf(uLine, 1));
            strip(alongV[uLine], j * d);
        };
        lineAlongU(j);
        lineAlongV(i);
        if (!closedV && j == Sv - 1) lineAlongU(j + 1);
        if (!closedU && i == Su - 1) lineAlongV(i + 1);
        frame->restoreDepthRange();
        glEnable(GL_LIGHTING);
    }

    // 4. The control net of the cell.
    if (netShown) {
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        // The neighbour index wraps to 0 in the extra cell of a closed direction; in an open one
        // it stays within the net.
        const int K = i + 1 >= nu ? 0 : i + 1;
        const int H = j + 1 >= nv ? 0 : j + 1;
        Na3DPoint Pij, PKj, PiH, PKH;
        s->getControlPoint(Pij, i, j);
        s->getControlPoint(PKj, K, j);
        s->getControlPoint(PiH, i, H);
        s->getControlPoint(PKH, K, H);
        const std::vector<unsigned char>& flagsU = f->interpolatedRows(1);
        const std::vector<unsigned char>& flagsV = f->interpolatedRows(2);
        const bool degreeOneU = s->getDegree(1) == 1, degreeOneV = s->getDegree(2) == 1;
        // Tells whether net row x is flagged. Index -1 means the last row when the direction is
        // closed and no row when it is open; for degree 1 no row counts as flagged.
        auto fu = [&](int x) {
            if (degreeOneU) return false;
            if (x < 0) {
                if (!closedU) return false;
                x = nu - 1;
            }
            return x < static_cast<int>(flagsU.size()) && flagsU[x] != 0;
        };
        auto fv = [&](int y) {
            if (degreeOneV) return false;
            if (y < 0) {
                if (!closedV) return false;
                y = nv - 1;
            }
            return y < static_cast<int>(flagsV.size()) && flagsV[y] != 0;
        };
        frame->setColor(selected
                            ? frame->m_selectionColor
                            : (f->m_surfaceDisplay ? frame->m_figureFrameColor : shade.diffuse));
        glBegin(GL_LINES);
        // A net line is left out when a row next to it is flagged: a flag on row 3 hides row 2
        // (where K = 3) and row 4 (where i - 1 = 3), while row 3 itself is kept unless one of its
        // own neighbours is flagged.
        const bool first = !fu(i - 1) && !fu(K);
        if (first) {
            vertex(Pij);
            vertex(PiH);
        }
        // Cells draw only their starting sides, so the last cell of an open direction adds the
        // closing one. Its single neighbour is row i, which is why only that flag is tested.
        if (!closedU && K == nu - 1 && !fu(i)) {
            vertex(PKj);
            vertex(PKH);
        }
        const bool third = !fv(j - 1) && !fv(H);
        if (third) {
            vertex(Pij);
            vertex(PKj);
        }
        if (!closedV && H == nv - 1 && !fv(j)) {
            vertex(PiH);
            vertex(PKH);
        }
        glEnd();
        // The slanted mark shows how the two directions run: in a cell with Pij (0,0), PKj (1,0)
        // and PiH (0,1) it goes from (0.5,0) to (0,1). It needs both starting sides of the cell to
        // be drawn.
        if (figureDirection && first && third) {
            glDisable(GL_LINE_STIPPLE);
            glBegin(GL_LINES);
            vertex((Pij + PKj) * 0.5);
            vertex(PiH);
            glEnd();
        }
        glEnable(GL_LIGHTING);
    }
}

// Draws many elements in one call and drops their costs. For a trimmed surface the outlines are
// held back and drawn once at the end, whether or not the list contains element 0.
void Na3DVNSurfaceDrawObject::drawElementList(const std::vector<int>& indices, bool wireframe,
                                              bool selected, bool secondPass,
                                              NaOpenGLFrame* frame) {
    if (!m_figure->surface()) return;
    const bool trimmed = m_figure->isTrimmed();
    for (int index : indices) {
        int cost = 1;
        if (trimmed)
            drawTrimmed(index, wireframe, selected, secondPass, frame, false);
        else
            drawCell(&cost, index, wireframe, selected, secondPass, frame);
    }
    if (trimmed && !secondPass) drawOutlines(wireframe, selected, frame);
}

void Na3DVNSurfaceDrawObject::drawTrimmed(int index, bool wireframe, bool selected, bool secondPass,
                                          NaOpenGLFrame* frame, bool outlines) {
    Na3DViewNurbsSurface* f = m_figure;
    const NaSurfaceDisplayCache& cache = f->displayCache();
    // The index test matters for a trimmed surface without triangles, whose single element 0
    // carries only the outlines.
    if (index < f->getTriangleCount() && cache.isTrimmed() && shadesInPass(wireframe, secondPass)) {
        const bool textured = setUpShading(secondPass, frame);
        const NaSurfaceTexMapping* m = textured ? f->getCurrentChannelTexture() : nullptr;
        Na3DPoint p[3], n[3];
        cache.getTriangle(p, n, index);
        float s[3], t[3];
        if (m) cache.getTriangleTexCoords(s, t, index);
        glBegin(GL_TRIANGLES);
        for (int c = 0; c < 3; ++c) {
            if (m) glTexCoord2d(s[c] * m->scaleU + m->offsetU, t[c] * m->scaleV + m->offsetV);
            glNormal3d(n[c].x, n[c].y, n[c].z);
            vertex(p[c]);
        }
        glEnd();
        if (textured) {
            glDisable(GL_TEXTURE_2D);
            frame->bindTexture(nullptr);
        }
    }
    if (outlines && !secondPass) drawOutlines(wireframe, selected, frame);
}

// Outlines appear in wireframe views, on selected figures and where the figure's own wireframe
// display is on.
void Na3DVNSurfaceDrawObject::drawOutlines(bool wireframe, bool selected, NaOpenGLFrame* frame) {
    Na3DViewNurbsSurface* f = m_figure;
    const NaSurfaceDisplayCache& cache = f->displayCache();
    if (!(wireframe || selected || f->m_wireframeDisplay) || !cache.hasOutlines()) return;
    const std::vector<float>& pts = cache.outlinePoints();
    const std::vector<int>& offsets = cache.outlineOffsets();
    if (pts.empty()) return;
    frame->setDepthOffset(1);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    frame->setColor(selected ? frame->m_selectionColor : shadeOf(f->getMaterial()).diffuse);
    // Consecutive offsets bound one outline, counted in points: offsets 0, 5, 9 give two strips,
    // of points 0 to 4 and 5 to 8.
    for (size_t k = 0; k + 1 < offsets.size(); ++k) {
        glBegin(GL_LINE_STRIP);
        for (int q = offsets[k]; q < offsets[k + 1]; ++q)
            if (3 * static_cast<size_t>(q) + 2 < pts.size()) glVertex3fv(&pts[3 * q]);
        glEnd();
    }
    glEnable(GL_LIGHTING);
    frame->restoreDepthRange();
}

// Passing selected as true also makes a trimmed surface draw its outlines with element 0.
void Na3DVNSurfaceDrawObject::drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) {
    int cost = 1;
    drawElement(&cost, index, wireframe, true, false, frame);
}

// One call does the work of both passes: with m_forceOpaque set, shadesInPass puts even a
// translucent surface into the first. The flag must be cleared again, or later normal drawing
// would lose its translucency.
void Na3DVNSurfaceDrawObject::drawElementBothPasses(int index, bool wireframe,
                                                    NaOpenGLFrame* frame) {
    int cost = 1;
    m_forceOpaque = true;
    drawElement(&cost, index, wireframe, false, false, frame);
    m_forceOpaque = false;
}

void Na3DVNSurfaceDrawObject::getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ,
                                                        double* minX, double* minY, double* minZ,
                                                        const Na3DTMatrix& m) {
    m_figure->getBoundingBoxUnder(*maxX, *maxY, *maxZ, *minX, *minY, *minZ, m);
}

void Na3DVNSurfaceDrawObject::getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX,
                                             double* minY, double* minZ) {
    m_figure->getBoundingBox(*maxX, *maxY, *maxZ, *minX, *minY, *minZ);
}

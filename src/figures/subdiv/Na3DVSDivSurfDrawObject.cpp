/*
 * Draws a subdivision surface element by element, where one index names both a display face and a
 * control face, and either may be lacking. drawElement does the work: it fills the display face in
 * the pass that suits its opacity, then, in the first pass only, adds the face's lines and the
 * control face's outline, normal and selection mark. Picking runs through the same routine.
 * getElementCount may build the display mesh, while drawElement only reads it and draws nothing if
 * it is absent.
 */
#include "figures/subdiv/Na3DVSDivSurfDrawObject.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/Na3DViewMaterial.h"
#include "figures/NaDrawOrigin.h"
#include "figures/NaModelTolerance.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "foundation/NaDirection.h"
#include "foundation/NaOpenGLTexture.h"
#include "subdiv/display/NaSDivSurfDrawFigure.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "view/NaOpenGLFrame.h"

namespace {

// The colours of a figure without a material.
const NaOpenGLMaterial& defaultMaterial() {
    // Built once, on the first call; it lives until the program ends, so callers may hold the
    // reference.
    static const NaOpenGLMaterial m = [] {
        NaOpenGLMaterial d;
        d.m_ambientColor = 0x00333333;
        d.m_diffuseColor = 0x00CCCCCC;
        d.m_specularColor = 0;
        d.m_shininess = 1.0f;
        d.m_opacity = 1.0f;
        return d;
    }();
    return m;
}

// The limit lies just under 1: an opacity of 0.9995 still counts as opaque, 0.999 does not.
bool translucent(const NaOpenGLMaterial& m) {
    return m.m_opacity <= 0.999f;
}

}  // namespace

Na3DVSDivSurfDrawObject::Na3DVSDivSurfDrawObject(int mode, Na3DViewSDivSurf* figure,
                                                 bool showTextures)
    : m_figure(figure), m_showTextures(showTextures) {
    m_mode = mode;
}

bool Na3DVSDivSurfDrawObject::isSelected() {
    return m_figure->isSelected();
}

int Na3DVSDivSurfDrawObject::getElementCount() {
    // Mode 2 counts the figure's own faces and does not bring the display mesh up to date, so
    // drawElement must cope with an index beyond the display faces.
    if (m_figure->displayMode() == 2) return m_figure->getFaceCount();
    m_figure->ensureDisplayMesh();
    const NaSDivSurfDrawFigure* d = m_figure->displayMesh();
    return d ? d->displayFaceCount() : 0;
}

void Na3DVSDivSurfDrawObject::drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) {
    int cost = 1;
    // Passing selected as true draws the control outline even when the figure hides its control
    // polygon, so it can be hit. The cost is of no use here and is dropped.
    drawElement(&cost, index, wireframe, true, false, frame);
}

void Na3DVSDivSurfDrawObject::getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ,
                                                        double* minX, double* minY, double* minZ,
                                                        const Na3DTMatrix& m) {
    m_figure->getBoundingBoxUnder(*maxX, *maxY, *maxZ, *minX, *minY, *minZ, m);
}

void Na3DVSDivSurfDrawObject::getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX,
                                             double* minY, double* minZ) {
    m_figure->getBoundingBox(*maxX, *maxY, *maxZ, *minX, *minY, *minZ);
}

void Na3DVSDivSurfDrawObject::drawElement(int* cost, int index, bool wireframe, bool selected,
                                          bool secondPass, NaOpenGLFrame* frame) {
    Na3DViewSDivSurf* fig = m_figure;
    const NaSDivSurfDrawFigure* display = fig->displayMesh();
    NaSDivSurfFigure* control = fig->controlMesh();
    if (!display || !control) return;
    const Na3DViewMaterial* figureMaterial = fig->getMaterial();
    const NaOpenGLMaterial& base =
        figureMaterial ? static_cast<const NaOpenGLMaterial&>(*figureMaterial) : defaultMaterial();

    const bool controlOn = fig->showsControlPolygon() || selected;
    // A wireframe request suppresses the fill and forces the lines, whatever the figure's own
    // settings are.
    const bool surfaceOn = fig->showsSurface() && !wireframe;
    const bool wireOn = fig->showsWireframe() || wireframe;
    const bool hasDisplayFace = index < display->displayFaceCount();

    // The display face's own material decides its pass.
    const NaOpenGLMaterial* faceMaterial = &base;
    NaSDivSurfDrawFigure::FaceGrids g;
    if (hasDisplayFace) {
        g = display->getFaceGrids(index);
        // Sub-material 0 stands for the figure's material, already set as the default above.
        if (g.subMaterial != 0) faceMaterial = Na3DViewSDivSurf::materialOf(g.subMaterial);
    }
    // Points along each side of the face's grid, stored row by row, so point (i, j) is at i * n +
    // j. With n = 9 there are 8 by 8 cells and the cost below is 64 / 8 = 8; small grids cost at
    // least 1.
    const int n = g.n;

    // Each face is filled in just one of the two passes: at opacity 0.5 it waits for the second,
    // at 1.0 it is drawn in the first.
    if (hasDisplayFace && surfaceOn && secondPass == translucent(*faceMaterial)) {
        NaOpenGLTexture* texture = nullptr;
        const size_t channel = static_cast<size_t>(Na3DViewSDivSurf::displayedChannel());
        const NaSubdivTexArray& tex = *g.texData;
        // A face may have fewer channels than the displayed one, or an empty entry; it is then
        // drawn in plain colours.
        const Na3DSubdivSurface_TexData* td =
            channel < tex.size() && tex[channel] ? tex[channel].get() : nullptr;
        if (m_showTextures && td) texture = Na3DViewSDivSurf::textureOf(td->texture);
        bool alphaTest = false;
        if (texture) {
            alphaTest = frame->bindTexture(texture);
            glEnable(GL_TEXTURE_2D);
            // White keeps the material's colour from tinting the texture; lighting still shades
            // it.
            frame->setDiffuseColor(0xFFFFFF);
            frame->setAmbientColor(0xFFFFFF);
        } else {
            // Clearing td turns texCoord into a no-op, also when the face has coordinates but
            // textures are switched off.
            td = nullptr;
            glDisable(GL_TEXTURE_2D);
            frame->setDiffuseColor(faceMaterial->m_diffuseColor);
            frame->setAmbientColor(faceMaterial->m_ambientColor);
        }
        *cost = std::max(1, (n - 1) * (n - 1) / 8);
        // The grid is relative to g.origin, so this object must stay in scope until the last of
        // its vertices is sent.
        const NaDrawOrigin moved(g.origin);
        glEnable(GL_LIGHTING);
        frame->setSpecularColor(faceMaterial->m_specularColor);
        frame->setShininess(faceMaterial->m_shininess);
        frame->setAlpha(secondPass ? faceMaterial->m_opacity : 1.0f);
        // Blends the four corner values: corner 0 is at (0, 0), 1 at the end of row 0, 2
        // diagonally opposite and 3 at the start of the last row. With n = 5, i = 1, j = 2 and
        // corners (0,0), (1,0), (1,1), (0,1), s is 0.5 and t 0.25, giving (0.5, 0.25). It needs n
        // of at least 2.
        auto texCoord = [&](int i, int j) {
            if (!td) return;
            const float s = static_cast<float>(j) / static_cast<float>(n - 1);
            const float t = static_cast<float>(i) / static_cast<float>(n - 1);
            const float tu = (1 - s) * td->u[0] + s * td->u[1];
            const float bu = (1 - s) * td->u[3] + s * td->u[2];
            const float tv = (1 - s) * td->v[0] + s * td->v[1];
            const float bv = (1 - s) * td->v[3] + s * td->v[2];
            glTexCoord2f((1 - t) * tu + t * bu, (1 - t) * tv + t * bv);
        };
        // Flat drawing gives each cell one normal of its own; at level 0 the grid's normals are
        // used even when smooth drawing is off.
        if (!fig->smoothDrawing() && fig->level() > 0) {
            for (int i = 0; i < n - 1; ++i) {
                glBegin(GL_QUADS);
                for (int j = 0; j < n - 1; ++j) {
                    const int a = i * n + j;
                    const Na3DPoint p(g.x[a], g.y[a], g.z[a]);
                    const Na3DPoint r(g.x[a + 1], g.y[a + 1], g.z[a + 1]);
                    const Na3DPoint d(g.x[a + n], g.y[a + n], g.z[a + n]);
                    const Na3DPoint nn = naTriangleUnitNormal(p, r, d);
                    glNormal3d(nn.x, nn.y, nn.z);
                    // Runs round the cell in the same direction as the strips below, so both ways
                    // of drawing have the same front side.
                    const int corners[4][2] = {{i + 1, j}, {i, j}, {i, j + 1}, {i + 1, j + 1}};
                    for (const auto& c : corners) {
                        const int k = c[0] * n + c[1];
                        texCoord(c[0], c[1]);
                        glVertex3f(g.x[k], g.y[k], g.z[k]);
                    }
                }
                glEnd();
            }
        } else {
            for (int i = 0; i < n - 1; ++i) {
                glBegin(GL_QUAD_STRIP);
                for (int j = 0; j < n; ++j) {
                    const int b = (i + 1) * n + j, a = i * n + j;
                    // Normal and texture coordinate come before their vertex, because glVertex
                    // takes whatever is current.
                    glNormal3f(g.nx[b], g.ny[b], g.nz[b]);
                    texCoord(i + 1, j);
                    glVertex3f(g.x[b], g.y[b], g.z[b]);
                    glNormal3f(g.nx[a], g.ny[a], g.nz[a]);
                    texCoord(i, j);
                    glVertex3f(g.x[a], g.y[a], g.z[a]);
                }
                glEnd();
            }
        }
        glDisable(GL_TEXTURE_2D);
        if (alphaTest) frame->bindTexture(nullptr);
    }
    // Lines and marks belong to the first pass alone, otherwise they would be drawn twice.
    if (secondPass) return;

    if (hasDisplayFace && wireOn) {
        glDisable(GL_TEXTURE_2D);
        // The lines lie on the filled surface itself; the offset keeps the two from competing at
        // equal depth.
        frame->setDepthOffset(1.0);
        frame->setColor(faceMaterial->m_diffuseColor);
        glDisable(GL_LIGHTING);
        {
            const NaDrawOrigin moved(g.origin);
            glBegin(GL_LINE_STRIP);
            // One strip covers the two sides that meet at point 0: up the first column, then along
            // row 0. The first loop stops at 1 because the second starts with the shared corner,
            // so n = 5 gives 4 + 5 = 9 points.
            for (int i = n - 1; i >= 1; --i) glVertex3f(g.x[i * n], g.y[i * n], g.z[i * n]);
            for (int j = 0; j < n; ++j) glVertex3f(g.x[j], g.y[j], g.z[j]);
            glEnd();
        }
        frame->restoreDepthRange();
        glEnable(GL_LIGHTING);
    }

    if (index >= control->tableFaceCount()) return;
    std::vector<Na3DPoint> corners;
    control->getFace(index, corners);
    // Leaves before any drawing state is changed, and keeps the division by the corner count below
    // from meeting zero.
    if (corners.empty()) return;
    frame->setDepthOffset(1.0);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    const bool normals = frame->m_drawFigureDirection;
    const bool partSelected = frame->m_showSelection && fig->isFaceSelected(index);
    const NaOpenGLMaterial* controlMaterial = faceMaterial;
    if (controlOn || normals) {
        // The outline takes the material's colour only when it stands alone; over a fill or lines
        // it needs the frame colour to stand out.
        frame->setColor(selected                ? frame->m_selectionColor
                        : (surfaceOn || wireOn) ? frame->m_figureFrameColor
                                                : controlMaterial->m_diffuseColor);
        glBegin(GL_LINE_LOOP);
        for (const Na3DPoint& p : corners) glVertex3d(p.x, p.y, p.z);
        glEnd();
    }
    Na3DPoint centre;
    if (normals || partSelected) {
        for (const Na3DPoint& p : corners) centre += p;
        centre *= 1.0 / static_cast<double>(corners.size());
    }
    if (normals) {
        const size_t k = corners.size();
        Na3DPoint sum;
        for (size_t i = 0; i < k; ++i) {
            // Adds the cross product of the two sides at each corner, so one straight corner does
            // not spoil the normal. A unit square gives (0,0,1) four times, in all (0,0,4). Adding
            // k before subtracting 1 keeps the unsigned index from wrapping at i = 0.
            const Na3DPoint ePrev = corners[i] - corners[(i + k - 1) % k];
            const Na3DPoint eNext = corners[(i + 1) % k] - corners[i];
            sum += crossProduct(ePrev, eNext);
        }
        // The face's normal, judged against its own sides: a face of a small part has one.
        double longest = 0;
        for (size_t i = 0; i < k; ++i)
            longest = std::max(longest, (corners[(i + 1) % k] - corners[i]).squaredLength());
        // Both the sum and the squared longest side grow with the square of the face's size, so
        // the comparison does not depend on scale.
        const Na3DPoint nrm = naDirection(sum, longest);
        frame->setColor(controlMaterial->m_diffuseColor);
        // The length follows the view, not the face, so it looks the same at any zoom: a half size
        // of 200 gives 5 units.
        const Na3DPoint tip = centre + nrm * (0.025 * frame->getViewHalfSize());
        glBegin(GL_LINES);
        glVertex3d(centre.x, centre.y, centre.z);
        glVertex3d(tip.x, tip.y, tip.z);
        glEnd();
    }
    if (partSelected) {
        frame->setColor(frame->m_partSelectionColor);
        glBegin(GL_LINE_LOOP);
        for (const Na3DPoint& p : corners) {
            // Drawn slightly inside the outline so that both remain visible: a corner 10 units
            // from the centre moves to 9.6.
            const Na3DPoint q = centre + (p - centre) * 0.96;
            glVertex3d(q.x, q.y, q.z);
        }
        glEnd();
    }
    // Undoes the lighting and depth changes made for the control face, so the next element starts
    // from the usual state.
    glEnable(GL_LIGHTING);
    frame->restoreDepthRange();
}

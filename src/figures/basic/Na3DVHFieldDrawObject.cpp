/*
 * Draws a height field with OpenGL, one strip of cells between two neighbouring grid rows per
 * element. Grid points are placed by the field's matrix on the CPU; drawElement collects them in
 * per-thread arrays and draws the strip as wireframe, smooth-shaded or flat-shaded geometry.
 * Element 0 also carries the box outline of a selected or box-only field. A solid strip is drawn
 * in just one of the two passes, chosen by the material's opacity.
 */
#include "figures/basic/Na3DVHFieldDrawObject.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "document/Na3DViewMaterial.h"
#include "figures/basic/Na3DViewHField.h"
#include "foundation/NaOpenGLTexture.h"
#include "view/NaOpenGLFrame.h"

namespace {

// Per-thread scratch arrays of one strip: several views may draw the same figure at once, each
// on its own drawing thread.
struct StripBuffers {
    std::vector<float> vertices, normals, texCoords;
};
// The vectors keep their capacity from strip to strip, so a resize seldom allocates. Old values
// may remain after it, so the caller has to write each float it draws.
StripBuffers& buffers() {
    thread_local StripBuffers b;
    return b;
}

// Grid point (column, row) of the field as three floats.
inline void worldPoint(float* out, const double* m, double x, double y, double h) {
    // m holds three rows of four, with the translation in m[3], m[7] and m[11]. The sum is made in
    // double and narrowed to float only at the end.
    out[0] = static_cast<float>(m[0] * x + m[1] * y + m[2] * h + m[3]);
    out[1] = static_cast<float>(m[4] * x + m[5] * y + m[6] * h + m[7]);
    out[2] = static_cast<float>(m[8] * x + m[9] * y + m[10] * h + m[11]);
}

// Turns a grid normal by the 3x3 matrix n, stored row by row, and scales it to length 1. A result
// no longer than 0.001 (1e-6 squared) becomes (0, 0, 1) instead of being divided by almost
// nothing.
inline void unitNormal(float* out, const double* n, float x, float y, float z) {
    const float rx = static_cast<float>(n[0] * x + n[1] * y + n[2] * z);
    const float ry = static_cast<float>(n[3] * x + n[4] * y + n[5] * z);
    const float rz = static_cast<float>(n[6] * x + n[7] * y + n[8] * z);
    const float sq = rx * rx + ry * ry + rz * rz;
    if (sq <= 1e-6f) {
        out[0] = 0, out[1] = 0, out[2] = 1;
        return;
    }
    const float inv = 1.0f / std::sqrt(sq);
    out[0] = rx * inv, out[1] = ry * inv, out[2] = rz * inv;
}

// (b - a) x (c - a), normalised; (0, 0, 1) when degenerate: when the cross product is nothing
// beside the two sides (the sine of their angle below what a float resolves), whatever size the
// cells are.
inline void cornerNormal(float* out, const float* a, const float* b, const float* c) {
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                        u[0] * v[1] - u[1] * v[0]};
    const float sq = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    const float uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    const float vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // sq / (uu * vv) is the squared sine of the angle, so 1e-12 means a sine of 1e-6. Writing the
    // test negated also sends NaN and zero-length sides (0 > 0) to the fallback.
    if (!(sq > 1e-12f * uu * vv)) {
        out[0] = 0, out[1] = 0, out[2] = 1;
        return;
    }
    const float inv = 1.0f / std::sqrt(sq);
    out[0] = n[0] * inv, out[1] = n[1] * inv, out[2] = n[2] * inv;
}

}  // namespace

// A box-only field counts one element for its outline; otherwise 5 rows give 4 strips. Without
// geometry, or with fewer than two rows, there is nothing to draw.
int Na3DVHFieldDrawObject::getElementCount() {
    if (m_figure->getBoundingBoxOnly()) return 1;
    uint32_t columns = 0, rows = 0;
    if (m_figure->m_geometry) m_figure->field().getGridSize(columns, rows);
    return rows >= 2 ? static_cast<int>(rows) - 1 : 0;
}

// Sends only vertices, so colour and lighting are up to the caller.
void Na3DVHFieldDrawObject::drawOutline() {
    NaHField& h = m_figure->field();
    uint32_t columns, rows;
    h.getGridSize(columns, rows);
    float maxH, minH;
    h.getHeightRange(maxH, minH);
    // Grid coordinates run from 0 to count - 1, so 5 columns span 0 to 4; an empty grid gives 0
    // and not -1.
    const double x1 = columns > 0 ? columns - 1.0 : 0, y1 = rows > 0 ? rows - 1.0 : 0;
    float c[8][3];
    const double* m = h.placement();
    // Bits 0, 1 and 2 of k choose x, y and height: corner 5 is (x1, 0, maxH). Hence the order 0,
    // 1, 3, 2 below, which goes round a face without crossing it, and the pairs k and k + 4, which
    // differ only in height.
    for (int k = 0; k < 8; ++k)
        worldPoint(c[k], m, (k & 1) ? x1 : 0, (k & 2) ? y1 : 0, (k & 4) ? maxH : minH);
    glBegin(GL_LINE_LOOP);
    glVertex3fv(c[0]), glVertex3fv(c[1]), glVertex3fv(c[3]), glVertex3fv(c[2]);
    glEnd();
    glBegin(GL_LINE_LOOP);
    glVertex3fv(c[4]), glVertex3fv(c[5]), glVertex3fv(c[7]), glVertex3fv(c[6]);
    glEnd();
    glBegin(GL_LINES);
    for (int k = 0; k < 4; ++k) glVertex3fv(c[k]), glVertex3fv(c[k + 4]);
    glEnd();
}

// Except when it returns at the opacity test, it leaves lighting on and 2D texturing off,
// whichever branch it takes.
void Na3DVHFieldDrawObject::drawElement(int* cost, int j, bool wireframe, bool selected,
                                        bool secondPass, NaOpenGLFrame* frame) {
    Na3DViewHField* f = m_figure;
    NaHField& h = f->field();
    const Na3DViewMaterial* material = f->getMaterial();
    const float alpha = material ? material->m_opacity : 1.0f;
    const bool opaque = alpha > 0.999f;
    if (opaque && secondPass) return;
    uint32_t columns, rows;
    h.getGridSize(columns, rows);
    *cost = static_cast<int>(columns / 5);
    glDisable(GL_TEXTURE_2D);
    const uint32_t diffuse = naDiffuseOf(material);
    // Tied to element 0 of the first pass, so that the outline is not repeated for each strip.
    if (j == 0 && !secondPass && (f->getBoundingBoxOnly() || selected)) {
        glDisable(GL_LIGHTING);
        frame->setColor(selected ? frame->m_selectionColor : diffuse);
        drawOutline();
        glEnable(GL_LIGHTING);
    }
    if (f->getBoundingBoxOnly()) return;
    // Also keeps the divisions by columns - 1 and rows - 1 below from being by zero. The sign of j
    // is tested before the cast because -1 would wrap round to 0 after the addition and pass.
    if (columns < 2 || rows < 2 || j < 0 || static_cast<uint32_t>(j) + 1 >= rows) return;
    const double* m = h.placement();
    const float* r0 = h.getRow(j);
    const float* r1 = h.getRow(j + 1);
    StripBuffers& b = buffers();
    if (wireframe) {
        glDisable(GL_LIGHTING);
        frame->setColor(diffuse);
        // Six floats per column, the point on row j and then the one on row j + 1, so that one
        // array serves both the row lines and the rungs.
        b.vertices.resize(columns * 6);
        float* v = b.vertices.data();
        for (uint32_t i = 0; i < columns; ++i) {
            worldPoint(v + i * 6, m, i, j, r0[i]);
            worldPoint(v + i * 6 + 3, m, i, j + 1, r1[i]);
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        // Two rows as line strips (stride of two points), then the rungs between them.
        glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), v);
        glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(columns));
        glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), v + 3);
        glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(columns));
        glVertexPointer(3, GL_FLOAT, 0, v);
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(columns * 2));
        glDisableClientState(GL_VERTEX_ARRAY);
        glEnable(GL_LIGHTING);
        return;
    }
    // Opaque strips go on in the first pass, translucent ones in the second: with an opacity of
    // 0.5, opaque is false and the first pass ends here.
    if (opaque == secondPass) return;

    NaHFieldTexMapping* mapping = m_textures ? f->getCurrentChannelTexture() : nullptr;
    // Keeps the result of bindTexture, which decides whether the alpha test is switched off at the
    // end.
    bool alphaTest = false;
    float du = 0, t0 = 0, t1 = 0, s0 = 0;
    if (mapping) {
        frame->setDiffuseColor(0x00FFFFFF);
        frame->setAmbientColor(0x00FFFFFF);
        glEnable(GL_TEXTURE_2D);
        if (mapping->texture) alphaTest = frame->bindTexture(mapping->texture);
        // The scales cover the whole grid, so each cell gets its share: scaleU 1 over 5 columns
        // gives du = 0.25. With scaleV 1, offsetV 0 and 5 rows, strip 2 runs from t0 = 0.5 to t1 =
        // 0.75.
        du = mapping->scaleU / static_cast<float>(columns - 1);
        const float dv = mapping->scaleV / static_cast<float>(rows - 1);
        t0 = mapping->offsetV + j * dv;
        t1 = t0 + dv;
        s0 = mapping->offsetU;
    } else {
        frame->setAmbientColor(material ? material->m_ambientColor : 0);
        frame->setDiffuseColor(diffuse);
        glDisable(GL_TEXTURE_2D);
    }
    const uint32_t specular = material ? material->m_specularColor : 0;
    const float shininess = material ? material->m_shininess : 0.0f;
    const double* n = h.normalMatrix();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    if (mapping) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (f->isSmoothShading()) {
        frame->setSpecularColor(specular);
        frame->setShininess(shininess);
        frame->setAlpha(secondPass ? alpha : 1.0f);
        b.vertices.resize(columns * 6);
        b.normals.resize(columns * 6);
        b.texCoords.resize(columns * 4);
        float* v = b.vertices.data();
        float* nn = b.normals.data();
        float* t = b.texCoords.data();
        float s = s0;
        // Row j + 1 is written before row j in all three arrays. As a quad strip this gives the
        // cells the same winding as a0, a1, b1, b0 in the flat branch; swapping the rows would
        // reverse it.
        for (uint32_t i = 0; i < columns; ++i, s += du) {
            float nx, ny, nz;
            h.getVertexNormal(nx, ny, nz, i, j + 1);
            unitNormal(nn + i * 6, n, nx, ny, nz);
            worldPoint(v + i * 6, m, i, j + 1, r1[i]);
            h.getVertexNormal(nx, ny, nz, i, j);
            unitNormal(nn + i * 6 + 3, n, nx, ny, nz);
            worldPoint(v + i * 6 + 3, m, i, j, r0[i]);
            t[i * 4] = s, t[i * 4 + 1] = t1, t[i * 4 + 2] = s, t[i * 4 + 3] = t0;
        }
        glVertexPointer(3, GL_FLOAT, 0, v);
        glNormalPointer(GL_FLOAT, 0, nn);
        if (mapping) glTexCoordPointer(2, GL_FLOAT, 0, t);
        glDrawArrays(GL_QUAD_STRIP, 0, static_cast<GLsizei>(columns * 2));
    } else {
        // The material colour tints the texture of a flat-shaded field.
        frame->setDiffuseColor(diffuse);
        frame->setAmbientColor(material ? material->m_ambientColor : 0);
        frame->setSpecularColor(specular);
        frame->setShininess(shininess);
        frame->setAlpha(secondPass ? alpha : 1.0f);
        glEnable(GL_LIGHTING);
        const uint32_t cells = columns - 1;
        // Cells share no vertices here, since a grid point's normal differs from cell to cell.
        // Each cell takes four corners of three floats, and two per corner for the texture.
        b.vertices.resize(cells * 12);
        b.normals.resize(cells * 12);
        b.texCoords.resize(cells * 8);
        float* v = b.vertices.data();
        float* nn = b.normals.data();
        float* t = b.texCoords.data();
        float a0[3], a1[3], b1[3], b0[3];
        // Starts with column 0 as the right-hand edge; the loop then moves that edge to the left,
        // so each point is placed only once per strip.
        worldPoint(a1, m, 0, j, r0[0]);
        worldPoint(b1, m, 0, j + 1, r1[0]);
        float s = s0;
        for (uint32_t k = 1; k < columns; ++k, s += du) {
            for (int c = 0; c < 3; ++c) a0[c] = a1[c], b0[c] = b1[c];
            worldPoint(a1, m, k, j, r0[k]);
            worldPoint(b1, m, k, j + 1, r1[k]);
            float* q = v + (k - 1) * 12;
            float* qn = nn + (k - 1) * 12;
            for (int c = 0; c < 3; ++c)
                q[c] = a0[c], q[3 + c] = a1[c], q[6 + c] = b1[c], q[9 + c] = b0[c];
            // Each corner takes the next corner and then the previous one, which keeps the four
            // normals on the same side; a twisted cell gets different ones. With a0 (0, 0, 0), a1
            // (1, 0, 0) and b0 (0, 1, 0) the first is (0, 0, 1).
            cornerNormal(qn, a0, a1, b0);
            cornerNormal(qn + 3, a1, b1, a0);
            cornerNormal(qn + 6, b1, b0, a1);
            cornerNormal(qn + 9, b0, a0, b1);
            float* qt = t + (k - 1) * 8;
            qt[0] = s, qt[1] = t0, qt[2] = s + du, qt[3] = t0;
            qt[4] = s + du, qt[5] = t1, qt[6] = s, qt[7] = t1;
        }
        glVertexPointer(3, GL_FLOAT, 0, v);
        glNormalPointer(GL_FLOAT, 0, nn);
        if (mapping) glTexCoordPointer(2, GL_FLOAT, 0, t);
        glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(cells * 4));
    }
    // The array pointers refer to scratch vectors that a later strip may reallocate, so the arrays
    // must not stay enabled for other draws.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    if (mapping) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    if (mapping) {
        glDisable(GL_TEXTURE_2D);
        if (alphaTest) glDisable(GL_ALPHA_TEST);
    }
}

// Only the outline is drawn for picking, once, at index 0; the surface takes no part.
void Na3DVHFieldDrawObject::drawElementForPick(int index, bool, NaOpenGLFrame* frame) {
    if (index != 0) return;
    glDisable(GL_LIGHTING);
    frame->setColor(frame->m_selectionColor);
    drawOutline();
    glEnable(GL_LIGHTING);
}

// Sets no colour, normal, texture or lighting, so the caller's state applies. The vertex order is
// that of the smooth strip, which keeps the winding the same.
void Na3DVHFieldDrawObject::drawElementBothPasses(int j, bool, NaOpenGLFrame*) {
    if (j == 0) drawOutline();
    if (m_figure->getBoundingBoxOnly()) return;
    NaHField& h = m_figure->field();
    uint32_t columns, rows;
    h.getGridSize(columns, rows);
    // A single row is caught by the last test, as 0 + 1 >= 1.
    if (columns < 2 || j < 0 || static_cast<uint32_t>(j) + 1 >= rows) return;
    const double* m = h.placement();
    const float* r0 = h.getRow(j);
    const float* r1 = h.getRow(j + 1);
    glBegin(GL_QUAD_STRIP);
    float p[3];
    for (uint32_t i = 0; i < columns; ++i) {
        worldPoint(p, m, i, j + 1, r1[i]);
        glVertex3fv(p);
        worldPoint(p, m, i, j, r0[i]);
        glVertex3fv(p);
    }
    glEnd();
}

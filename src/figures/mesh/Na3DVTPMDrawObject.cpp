#include "figures/mesh/Na3DVTPMDrawObject.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "document/Na3DViewMaterial.h"
#include "figures/NaModelTolerance.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/NaDirection.h"
#include "foundation/NaOpenGLTexture.h"
#include "view/NaOpenGLFrame.h"

namespace {

using Tri = NaTSolidBase_TriangleTag_tag<char>;

// What a triangle without any material is drawn with.
const Na3DViewMaterial& fallbackMaterial() {
    static const Na3DViewMaterial m = [] {
        Na3DViewMaterial x(L"");
        x.setBaseColor(0x00C0C0C0);
        x.m_specularColor = 0;
        x.m_shininess = 0;
        return x;
    }();
    return m;
}

const Na3DViewMaterial& materialOf(const Na3DViewTPolyMesh* f, int triangle) {
    const Na3DViewMaterial* m = f->getEffectiveMaterial(triangle);
    return m ? *m : fallbackMaterial();
}

const Na3DViewMaterial& figureMaterial(Na3DViewTPolyMesh* f) {
    const Na3DViewMaterial* m = f->getMaterial();
    return m ? *m : fallbackMaterial();
}

// Opaque unless the alpha, held in single precision, is at most 0.999.
bool transparent(const Na3DViewMaterial& m) {
    return m.m_opacity <= 0.999f;
}

struct Corners {
    Na3DPoint a, b, c;
};

Corners cornersOf(const NaTPolyMesh* s, int i) {
    const Tri* t = s->getTriangleTag(i);
    return {*t->getCorner(0), *t->getCorner(1), *t->getCorner(2)};
}

// The unit normal, or (0, 0, 0) for a triangle without a plane (judged against its own sides, so
// that a part drawn in metres keeps its normals).
Na3DPoint faceNormal(const Corners& k) {
    return naTriangleUnitNormal(k.a, k.b, k.c);
}

struct FloatPoint {
    float x, y, z;
};

// The centroid in single precision, with the single-precision third.
FloatPoint centroid(const Corners& k) {
    const float third = 1.0f / 3.0f;
    return {static_cast<float>(k.a.x + k.b.x + k.c.x) * third,
            static_cast<float>(k.a.y + k.b.y + k.c.y) * third,
            static_cast<float>(k.a.z + k.b.z + k.c.z) * third};
}

// Each corner pulled towards the centroid to 94 percent of its distance.
void partOutlinePoints(const Corners& k, float out[9]) {
    const FloatPoint c = centroid(k);
    const Na3DPoint* p[3] = {&k.a, &k.b, &k.c};
    for (int j = 0; j < 3; ++j) {
        out[3 * j] = c.x + (static_cast<float>(p[j]->x) - c.x) * 0.94f;
        out[3 * j + 1] = c.y + (static_cast<float>(p[j]->y) - c.y) * 0.94f;
        out[3 * j + 2] = c.z + (static_cast<float>(p[j]->z) - c.z) * 0.94f;
    }
}

void drawLoop(const Corners& k) {
    glBegin(GL_LINE_LOOP);
    glVertex3d(k.a.x, k.a.y, k.a.z);
    glVertex3d(k.b.x, k.b.y, k.b.z);
    glVertex3d(k.c.x, k.c.y, k.c.z);
    glEnd();
}

void drawPartOutline(const Corners& k) {
    float p[9];
    partOutlinePoints(k, p);
    glBegin(GL_LINE_LOOP);
    for (int j = 0; j < 3; ++j) glVertex3f(p[3 * j], p[3 * j + 1], p[3 * j + 2]);
    glEnd();
}

void drawNormalLine(const Corners& k, const Na3DPoint& n, double length) {
    const FloatPoint c = centroid(k);
    glBegin(GL_LINES);
    glVertex3f(c.x, c.y, c.z);
    glVertex3d(c.x + n.x * length, c.y + n.y * length, c.z + n.z * length);
    glEnd();
}

void drawBoxFrame(const NaTPolyMesh* s) {
    double X, Y, Z, x, y, z;
    s->getBoundingBox(X, Y, Z, x, y, z);
    const double c[8][3] = {{x, y, z}, {X, y, z}, {X, Y, z}, {x, Y, z},
                            {x, y, Z}, {X, y, Z}, {X, Y, Z}, {x, Y, Z}};
    static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    glBegin(GL_LINES);
    for (const auto& e : edges) {
        glVertex3dv(c[e[0]]);
        glVertex3dv(c[e[1]]);
    }
    glEnd();
}

void lightsAndTexturesOff() {
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
}

// The box-only drawing method: the edges of the solid's box, unlit, in the selection colour or
// `colour`, in the first pass only.
void drawBoxOnly(const NaTPolyMesh* s, bool selected, bool secondPass, uint32_t colour,
                 NaOpenGLFrame* frame) {
    if (secondPass) return;
    frame->setColor(selected ? frame->m_selectionColor : colour);
    lightsAndTexturesOff();
    drawBoxFrame(s);
    glEnable(GL_LIGHTING);
}

// Scratch arrays of one batch of faces or lines; per thread, since several frames may draw one
// mesh at once.
struct Batch {
    std::vector<float> vertices, normals, texcoords;
    void clear() {
        vertices.clear();
        normals.clear();
        texcoords.clear();
    }
    void vertex(const Na3DPoint& p) {
        vertices.push_back(static_cast<float>(p.x));
        vertices.push_back(static_cast<float>(p.y));
        vertices.push_back(static_cast<float>(p.z));
    }
    void vertex(const float* p) { vertices.insert(vertices.end(), p, p + 3); }
    void normal(float x, float y, float z) {
        normals.push_back(x);
        normals.push_back(y);
        normals.push_back(z);
    }
    void drawTriangles(bool textured) {
        if (vertices.empty()) return;
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, vertices.data());
        glNormalPointer(GL_FLOAT, 0, normals.data());
        if (textured) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, texcoords.data());
        }
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / 3));
        if (textured) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        clear();
    }
    void drawLines() {
        if (vertices.empty()) return;
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, vertices.data());
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(vertices.size() / 3));
        glDisableClientState(GL_VERTEX_ARRAY);
        clear();
    }
    // A closed loop as three separate lines.
    void loop(const float* p) {
        for (int j = 0; j < 3; ++j) {
            vertex(p + 3 * j);
            vertex(p + 3 * ((j + 1) % 3));
        }
    }
    void loop(const Corners& k) {
        const float p[9] = {
            static_cast<float>(k.a.x), static_cast<float>(k.a.y), static_cast<float>(k.a.z),
            static_cast<float>(k.b.x), static_cast<float>(k.b.y), static_cast<float>(k.b.z),
            static_cast<float>(k.c.x), static_cast<float>(k.c.y), static_cast<float>(k.c.z)};
        loop(p);
    }
};

Batch& scratch() {
    thread_local Batch batch;
    return batch;
}

// Whether the faces of a locked, closed solid (the caller has checked both) are closed surfaces,
// each enclosing its solid with the fronts (corners counter-clockwise) outward. cornerPoints names
// the point of every corner, pointCount points in all. Every side of a closed solid has its two
// triangles, running it in opposite directions, so the faces are consistently turned; the enclosed
// volume of each connected piece then says which way: positive when the fronts face out. Connected
// means sharing a point, which for a locked solid (one point tag per fan of triangles) is sharing a
// side. An unlocked solid may join pieces that meet only at a point, and an inward piece might hide
// behind the volume of an outward one, so it does not count.
bool boundsSolidsFacingOut(const NaTPolyMesh& s, const std::vector<uint32_t>& cornerPoints,
                           size_t pointCount) {
    const int n = s.getTriangleCount();
    if (n == 0) return false;
    std::vector<uint32_t> parent(pointCount);
    for (size_t i = 0; i < pointCount; ++i) parent[i] = static_cast<uint32_t>(i);
    auto root = [&](uint32_t x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    for (size_t c = 0; c < cornerPoints.size(); c += 3)
        for (size_t k = 1; k < 3; ++k) {
            const uint32_t x = root(cornerPoints[c]), y = root(cornerPoints[c + k]);
            if (x != y) parent[std::max(x, y)] = std::min(x, y);
        }
    // Six times the volume of each piece, summed about the box centre (which keeps the terms
    // small), with the sum of their sizes to tell a sign from rounding.
    double X, Y, Z, x, y, z;
    s.getBoundingBox(X, Y, Z, x, y, z);
    const Na3DPoint centre((X + x) / 2, (Y + y) / 2, (Z + z) / 2);
    std::vector<double> volume(pointCount, 0.0), size(pointCount, 0.0);
    std::vector<bool> piece(pointCount, false);  // the root of a piece's points
    for (int i = 0; i < n; ++i) {
        const Tri* t = s.getTriangleTag(i);
        const Na3DPoint a = *t->getCorner(0) - centre, b = *t->getCorner(1) - centre,
                        c = *t->getCorner(2) - centre;
        const double v = a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) +
                         a.z * (b.x * c.y - b.y * c.x);
        const uint32_t r = root(cornerPoints[static_cast<size_t>(i) * 3]);
        volume[r] += v;
        size[r] += std::fabs(v);
        piece[r] = true;
    }
    for (size_t r = 0; r < pointCount; ++r)
        if (piece[r] && !(volume[r] > 1e-9 * size[r])) return false;
    return true;
}

}  // namespace

Na3DVTPMDrawObject::Na3DVTPMDrawObject(int mode, Na3DViewTPolyMesh* figure, bool showTextures)
    : m_figure(figure), m_showTextures(showTextures) {
    m_mode = mode;
}

bool Na3DVTPMDrawObject::isSelected() {
    return m_figure->isSelected();
}

int Na3DVTPMDrawObject::getElementCount() {
    return m_figure->m_drawingMethod == 2 ? 1 : m_figure->getTriangleCount();
}

void Na3DVTPMDrawObject::recalcNormals() {
    ++m_normalsStamp;
    m_normals.clear();
    const NaTPolyMesh* s = m_figure->getSolid();
    if (s) s->calcNVectors(m_normals, m_figure->m_smoothingAngle);
}

void Na3DVTPMDrawObject::triangleNormals(int i, bool smooth, const Na3DPoint* const p[3],
                                         float out[9]) const {
    const float* cached = nullptr;
    if (smooth && getCornerNormals(i, cached)) {
        for (int j = 0; j < 9; ++j) out[j] = cached[j];
        return;
    }
    const Na3DPoint nn = faceNormal({*p[0], *p[1], *p[2]});
    for (int j = 0; j < 3; ++j) {
        out[3 * j] = static_cast<float>(nn.x);
        out[3 * j + 1] = static_cast<float>(nn.y);
        out[3 * j + 2] = static_cast<float>(nn.z);
    }
}

bool Na3DVTPMDrawObject::getCornerNormals(int triangle, const float*& out) const {
    if (m_normals.empty() || triangle < 0 ||
        static_cast<size_t>(triangle) * 9 + 9 > m_normals.size())
        return false;
    out = &m_normals[static_cast<size_t>(triangle) * 9];
    return true;
}

void Na3DVTPMDrawObject::setNormalCache(std::vector<float> cache) {
    m_normals = std::move(cache);
    ++m_normalsStamp;
}

// The faces exactly as drawElementList's one-material batches give them: corners in single
// precision, with the cached corner normals when drawn smoothly and the face normal otherwise.
const NaDrawArrays* Na3DVTPMDrawObject::getDrawArrays() {
    Na3DViewTPolyMesh* f = m_figure;
    const NaTPolyMesh* s = f->getSolid();
    if (!s || f->m_drawingMethod == 2 || f->m_changeInProgress) return nullptr;
    const int n = s->getTriangleCount();
    std::lock_guard<std::mutex> lock(m_arraysMutex);
    const ArraysKey key{s, s->getChangeStamp(), m_normalsStamp, n, f->m_smoothDrawing};
    if (key == m_arraysKey && m_arrays.version != 0) return &m_arrays;
    // A corner shares the vertex of an earlier corner at the same point with the very same
    // normal (smooth faces mostly do), so the GL transforms and lights it once; the values drawn
    // are the same floats either way. Flat faces are drawn with flat shading, which takes the
    // colour of a triangle's last corner: only that corner needs the face normal, the others
    // take any vertex at their point, and a triangle's corners are turned (keeping their winding)
    // so that the last one is a vertex of its own, or one at a fresh point, or one of a
    // neighbour in the same plane. That makes about one vertex a triangle instead of three.
    NaDrawArrays& a = m_arrays;
    a.vertices.clear();
    a.normals.clear();
    a.indices.resize(static_cast<size_t>(n) * 3);
    a.elementStart.resize(static_cast<size_t>(n) + 1);
    std::unordered_map<const Na3DPoint*, uint32_t> firstAt;  // first vertex at each point
    std::vector<uint32_t> nextAt;                            // next vertex at the same point
    firstAt.reserve(static_cast<size_t>(n));
    auto addVertex = [&](const Na3DPoint* p, const float* nrm) {
        const uint32_t v = static_cast<uint32_t>(nextAt.size());
        nextAt.push_back(UINT32_MAX);
        a.vertices.push_back(static_cast<float>(p->x));
        a.vertices.push_back(static_cast<float>(p->y));
        a.vertices.push_back(static_cast<float>(p->z));
        a.normals.insert(a.normals.end(), nrm, nrm + 3);
        return v;
    };
    // The vertex at p with normal nrm, or UINT32_MAX; `last` is the end of p's chain.
    auto findAt = [&](uint32_t head, const float* nrm, uint32_t& last) {
        uint32_t v = head;
        for (last = v; v != UINT32_MAX; last = v, v = nextAt[v])
            if (std::memcmp(&a.normals[size_t{v} * 3], nrm, 3 * sizeof(float)) == 0) return v;
        return UINT32_MAX;
    };
    // The first vertex at each corner's point names the point, for the closedness check below;
    // only a locked, closed solid is checked at all.
    const bool mayFaceOut = n > 0 && s->isLocked() && s->isClosed();
    std::vector<uint32_t> cornerPoints(mayFaceOut ? static_cast<size_t>(n) * 3 : 0);
    for (int i = 0; i < n; ++i) {
        const Tri* t = s->getTriangleTag(i);
        const Na3DPoint* p[3] = {t->getCorner(0), t->getCorner(1), t->getCorner(2)};
        uint32_t* out = &a.indices[static_cast<size_t>(i) * 3];
        uint32_t* pointOf = mayFaceOut ? &cornerPoints[static_cast<size_t>(i) * 3] : nullptr;
        float tn[9];
        triangleNormals(i, key.smooth, p, tn);
        if (key.smooth) {
            for (int j = 0; j < 3; ++j) {
                const float* nj = tn + 3 * j;
                auto it = firstAt.find(p[j]);
                uint32_t last = UINT32_MAX;
                uint32_t v = it == firstAt.end() ? UINT32_MAX : findAt(it->second, nj, last);
                if (v == UINT32_MAX) {
                    v = addVertex(p[j], nj);
                    if (it == firstAt.end())
                        firstAt.emplace(p[j], v);
                    else
                        nextAt[last] = v;
                }
                out[j] = v;
                if (pointOf) pointOf[j] = it == firstAt.end() ? v : it->second;
            }
        } else {
            // The corner that gives the colour, and its vertex.
            int lit = -1;
            uint32_t litVertex = UINT32_MAX;
            uint32_t head[3];
            for (int j = 0; j < 3; ++j) {
                auto it = firstAt.find(p[j]);
                head[j] = it == firstAt.end() ? UINT32_MAX : it->second;
            }
            for (int j = 0; j < 3 && lit < 0; ++j) {
                uint32_t last;
                const uint32_t v = findAt(head[j], tn, last);
                if (v != UINT32_MAX) lit = j, litVertex = v;
            }
            for (int j = 0; j < 3 && lit < 0; ++j)
                if (head[j] == UINT32_MAX) {
                    lit = j;
                    litVertex = head[j] = addVertex(p[j], tn);
                    firstAt.emplace(p[j], litVertex);
                }
            if (lit < 0) {
                lit = 2;
                uint32_t last;
                findAt(head[2], tn, last);
                litVertex = addVertex(p[2], tn);
                nextAt[last] = litVertex;
            }
            uint32_t v[3];
            for (int j = 0; j < 3; ++j) {
                if (j == lit) {
                    v[j] = litVertex;
                    continue;
                }
                if (head[j] == UINT32_MAX) {
                    head[j] = addVertex(p[j], tn);
                    firstAt.emplace(p[j], head[j]);
                }
                v[j] = head[j];
            }
            // Turned so that the lit corner comes last.
            for (int j = 0; j < 3; ++j) out[j] = v[(lit + 1 + j) % 3];
            if (pointOf)
                for (int j = 0; j < 3; ++j) pointOf[j] = head[j];
        }
        a.elementStart[static_cast<size_t>(i)] = static_cast<uint32_t>(i) * 3;
    }
    a.elementStart[static_cast<size_t>(n)] = static_cast<uint32_t>(n) * 3;
    a.closedOutward = mayFaceOut && boundsSolidsFacingOut(*s, cornerPoints, nextAt.size());
    a.version = NaDrawArrays::newVersion();
    m_arraysKey = key;
    return &m_arrays;
}

// The arrays hold the plain faces only: a pass that draws anything else, or faces of several
// materials or textured, goes element by element. The state set is drawElementList's for the
// one-material batches.
NaArrayPass Na3DVTPMDrawObject::beginArrayPass(bool wireframe, bool selected, bool secondPass,
                                               NaOpenGLFrame* frame) {
    Na3DViewTPolyMesh* f = m_figure;
    const int method = f->m_drawingMethod;
    if (wireframe || method != 0 || selected || frame->m_drawFigureDirection ||
        (frame->m_showSelection && f->hasPartSelection()) || f->hasSubMaterials() ||
        (m_showTextures && f->getTexList(Na3DViewTPolyMesh::displayedChannel())))
        return NaArrayPass::Elements;
    const Na3DViewMaterial& F = figureMaterial(f);
    frame->setShininess(F.m_shininess);
    frame->setSpecularColor(F.m_specularColor);
    frame->setAlpha(secondPass ? F.m_opacity : 1.0f);
    if (secondPass != transparent(F)) return NaArrayPass::Nothing;
    frame->setDiffuseColor(F.m_diffuseColor);
    frame->setAmbientColor(F.m_ambientColor);
    glDisable(GL_TEXTURE_2D);
    // Flat faces: every corner of a triangle is lit alike, and the arrays give the face normal to
    // the last corner only.
    if (!f->m_smoothDrawing) glShadeModel(GL_FLAT);
    return NaArrayPass::Arrays;
}

void Na3DVTPMDrawObject::endArrayPass(NaOpenGLFrame* frame) {
    (void)frame;
    glShadeModel(GL_SMOOTH);
}

void Na3DVTPMDrawObject::getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ,
                                                   double* minX, double* minY, double* minZ,
                                                   const Na3DTMatrix& m) {
    m_figure->getBoundingBoxUnder(*maxX, *maxY, *maxZ, *minX, *minY, *minZ, m);
}

void Na3DVTPMDrawObject::getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX,
                                        double* minY, double* minZ) {
    if (const NaTPolyMesh* s = m_figure->getSolid()) {
        s->getBoundingBox(*maxX, *maxY, *maxZ, *minX, *minY, *minZ);
        return;
    }
    *maxX = *maxY = *maxZ = -NaHugeValue;
    *minX = *minY = *minZ = NaHugeValue;
}

void Na3DVTPMDrawObject::drawElement(int* cost, int index, bool wireframe, bool selected,
                                     bool secondPass, NaOpenGLFrame* frame) {
    (void)cost;
    Na3DViewTPolyMesh* f = m_figure;
    const NaTPolyMesh* s = f->getSolid();
    if (!s) return;
    const int method = f->m_drawingMethod;
    if (method != 2 && (index < 0 || index >= s->getTriangleCount())) return;
    const Na3DViewMaterial& M = method == 2 ? figureMaterial(f) : materialOf(f, index);
    uint32_t d = M.m_diffuseColor;
    if (!transparent(M) && secondPass) return;

    if (method == 2) {
        drawBoxOnly(s, selected, secondPass, d, frame);
        return;
    }

    const Corners k = cornersOf(s, index);
    const bool showNormals = frame->m_drawFigureDirection;
    const bool outline = frame->m_showSelection && f->isPartSelected(index);
    const bool lines = wireframe || method == 1;
    const Na3DPoint n = faceNormal(k);

    if (lines) {
        if (secondPass) return;
        d = selected ? frame->m_selectionColor : d;
        frame->setColor(d);
        lightsAndTexturesOff();
        drawLoop(k);
        if (outline) {
            frame->setColor(frame->m_partSelectionColor);
            drawPartOutline(k);
            frame->setColor(d);
        }
        glEnable(GL_LIGHTING);
    } else {
        if (secondPass == transparent(M)) {
            const float* smooth = nullptr;
            if (f->m_smoothDrawing) getCornerNormals(index, smooth);
            frame->setShininess(M.m_shininess);
            const NaTriangleTexCoords* T =
                m_showTextures ? f->getDisplayedTexCoords(index) : nullptr;
            bool bound = false;
            if (T) {
                frame->setDiffuseColor(0x00FFFFFF);
                frame->setAmbientColor(0x00FFFFFF);
                glEnable(GL_TEXTURE_2D);
                frame->bindTexture(T->texture);
                bound = true;
            } else {
                frame->setDiffuseColor(d);
                frame->setAmbientColor(M.m_ambientColor);
                glDisable(GL_TEXTURE_2D);
            }
            frame->setSpecularColor(M.m_specularColor);
            frame->setAlpha(secondPass ? M.m_opacity : 1.0f);
            const Na3DPoint* p[3] = {&k.a, &k.b, &k.c};
            glBegin(GL_TRIANGLES);
            for (int j = 0; j < 3; ++j) {
                if (smooth)
                    glNormal3f(smooth[3 * j], smooth[3 * j + 1], smooth[3 * j + 2]);
                else if (j == 0)
                    glNormal3d(n.x, n.y, n.z);
                if (T) glTexCoord2f(T->u[j], T->v[j]);
                glVertex3d(p[j]->x, p[j]->y, p[j]->z);
            }
            glEnd();
            glDisable(GL_TEXTURE_2D);
            if (bound) frame->bindTexture(nullptr);
        }
        if (secondPass) return;
        if (outline) {
            glDisable(GL_LIGHTING);
            frame->setColor(frame->m_partSelectionColor);
            frame->setDepthOffset(1);
            drawPartOutline(k);
            frame->restoreDepthRange();
            glEnable(GL_LIGHTING);
        }
        if (selected || method == 3) {
            glDisable(GL_LIGHTING);
            frame->setColor(selected ? frame->m_selectionColor : frame->m_figureFrameColor);
            frame->setDepthOffset(1);
            drawLoop(k);
            glEnable(GL_LIGHTING);
            frame->restoreDepthRange();
        }
    }
    if (showNormals) {
        lightsAndTexturesOff();
        frame->setColor(d);
        drawNormalLine(k, n, frame->getViewHalfSize() * 0.025);
        glEnable(GL_LIGHTING);
    }
}

void Na3DVTPMDrawObject::drawElementList(const std::vector<int>& indices, bool wireframe,
                                         bool selected, bool secondPass, NaOpenGLFrame* frame) {
    Na3DViewTPolyMesh* f = m_figure;
    const NaTPolyMesh* s = f->getSolid();
    if (!s) return;
    const Na3DViewMaterial& F = figureMaterial(f);
    uint32_t d = F.m_diffuseColor;
    const int method = f->m_drawingMethod;
    if (method == 2) {
        drawBoxOnly(s, selected, secondPass, d, frame);
        return;
    }
    frame->setShininess(F.m_shininess);
    frame->setSpecularColor(F.m_specularColor);
    frame->setAlpha(secondPass ? F.m_opacity : 1.0f);
    const bool lines = wireframe || method == 1;
    const bool smooth = f->m_smoothDrawing && !lines;
    const bool showNormals = frame->m_drawFigureDirection;
    const int n = s->getTriangleCount();
    Batch& batch = scratch();
    batch.clear();

    // ---- Faces, in runs of one material and one texture. The pass of the whole batch follows
    // the figure material.
    const bool uniform = !f->hasSubMaterials() &&
                         (!m_showTextures || !f->getTexList(Na3DViewTPolyMesh::displayedChannel()));
    if (!lines && secondPass == transparent(F) && uniform) {
        // One material and no texture: the whole list in fixed-size batches.
        frame->setDiffuseColor(F.m_diffuseColor);
        frame->setAmbientColor(F.m_ambientColor);
        glDisable(GL_TEXTURE_2D);
        constexpr size_t kBatch = 4096;
        batch.vertices.resize(kBatch * 9);
        batch.normals.resize(kBatch * 9);
        float* v = batch.vertices.data();
        float* nrm = batch.normals.data();
        size_t count = 0;
        auto draw = [&] {
            if (count == 0) return;
            glEnableClientState(GL_VERTEX_ARRAY);
            glEnableClientState(GL_NORMAL_ARRAY);
            glVertexPointer(3, GL_FLOAT, 0, batch.vertices.data());
            glNormalPointer(GL_FLOAT, 0, batch.normals.data());
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count * 3));
            glDisableClientState(GL_NORMAL_ARRAY);
            glDisableClientState(GL_VERTEX_ARRAY);
            count = 0;
        };
        for (int i : indices) {
            if (i < 0 || i >= n) continue;
            const Tri* t = s->getTriangleTag(i);
            const Na3DPoint* p[3] = {t->getCorner(0), t->getCorner(1), t->getCorner(2)};
            float* tv = v + count * 9;
            for (int j = 0; j < 3; ++j) {
                tv[3 * j] = static_cast<float>(p[j]->x);
                tv[3 * j + 1] = static_cast<float>(p[j]->y);
                tv[3 * j + 2] = static_cast<float>(p[j]->z);
            }
            float* tn = nrm + count * 9;
            triangleNormals(i, smooth, p, tn);
            if (++count == kBatch) draw();
        }
        draw();
        batch.clear();
    } else if (!lines && secondPass == transparent(F)) {
        const Na3DViewMaterial* inEffect = &F;
        NaOpenGLTexture* runTexture = nullptr;
        bool runTextured = false;
        bool runOpen = false;
        auto flush = [&] {
            if (!runOpen) return;
            if (runTextured) {
                frame->setDiffuseColor(0x00FFFFFF);
                frame->setAmbientColor(0x00FFFFFF);
                glEnable(GL_TEXTURE_2D);
                frame->bindTexture(runTexture);
            } else {
                frame->setDiffuseColor(inEffect->m_diffuseColor);
                frame->setAmbientColor(inEffect->m_ambientColor);
                glDisable(GL_TEXTURE_2D);
            }
            batch.drawTriangles(runTextured);
            glDisable(GL_TEXTURE_2D);
            if (runTextured) frame->bindTexture(nullptr);
            runOpen = false;
        };
        for (int i : indices) {
            if (i < 0 || i >= n) continue;
            const Na3DViewMaterial& M = materialOf(f, i);
            const NaTriangleTexCoords* T = m_showTextures ? f->getDisplayedTexCoords(i) : nullptr;
            if (&M != inEffect) {
                flush();
                inEffect = &M;
                d = M.m_diffuseColor;
                frame->setShininess(M.m_shininess);
                frame->setSpecularColor(M.m_specularColor);
                frame->setAlpha(secondPass ? M.m_opacity : 1.0f);
            }
            if (runOpen && (runTextured != (T != nullptr) || (T && T->texture != runTexture)))
                flush();
            runOpen = true;
            runTextured = T != nullptr;
            runTexture = T ? T->texture : nullptr;
            const Corners k = cornersOf(s, i);
            batch.vertex(k.a);
            batch.vertex(k.b);
            batch.vertex(k.c);
            const float* cached = nullptr;
            if (smooth && getCornerNormals(i, cached)) {
                batch.normals.insert(batch.normals.end(), cached, cached + 9);
            } else {
                const Na3DPoint nn = faceNormal(k);
                for (int j = 0; j < 3; ++j)
                    batch.normal(static_cast<float>(nn.x), static_cast<float>(nn.y),
                                 static_cast<float>(nn.z));
            }
            if (T)
                for (int j = 0; j < 3; ++j) {
                    batch.texcoords.push_back(T->u[j]);
                    batch.texcoords.push_back(T->v[j]);
                }
            // Keep the batch to a size the driver takes in one go.
            if (batch.vertices.size() >= 3 * 3 * 4096) flush();
        }
        flush();
    }
    if (secondPass) return;

    // ---- Outlines, edges and normal lines.
    const bool all = selected || showNormals || lines || method == 3;
    const bool outlines = frame->m_showSelection && f->hasPartSelection();
    if (!all && !outlines) return;
    lightsAndTexturesOff();
    frame->setDepthOffset(1);
    const double L = frame->getViewHalfSize() * 0.025;
    Batch& partLines = batch;
    partLines.clear();
    std::vector<float> edgeLines, normalLines;
    const bool edges = lines || selected || method == 3;
    for (int i : indices) {
        if (i < 0 || i >= n) continue;
        const bool outline = outlines && f->isPartSelected(i);
        if (!all && !outline) continue;
        const Corners k = cornersOf(s, i);
        if (outline) {
            float p[9];
            partOutlinePoints(k, p);
            partLines.loop(p);
        }
        if (edges) {
            const float q[9] = {
                static_cast<float>(k.a.x), static_cast<float>(k.a.y), static_cast<float>(k.a.z),
                static_cast<float>(k.b.x), static_cast<float>(k.b.y), static_cast<float>(k.b.z),
                static_cast<float>(k.c.x), static_cast<float>(k.c.y), static_cast<float>(k.c.z)};
            for (int j = 0; j < 3; ++j) {
                edgeLines.insert(edgeLines.end(), q + 3 * j, q + 3 * j + 3);
                edgeLines.insert(edgeLines.end(), q + 3 * ((j + 1) % 3), q + 3 * ((j + 1) % 3) + 3);
            }
        }
        if (showNormals) {
            const Na3DPoint nn = faceNormal(k);
            const FloatPoint c = centroid(k);
            normalLines.insert(
                normalLines.end(),
                {c.x, c.y, c.z, static_cast<float>(c.x + nn.x * L),
                 static_cast<float>(c.y + nn.y * L), static_cast<float>(c.z + nn.z * L)});
        }
    }
    auto drawFloats = [](const std::vector<float>& v) {
        if (v.empty()) return;
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, v.data());
        glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(v.size() / 3));
        glDisableClientState(GL_VERTEX_ARRAY);
    };
    if (lines) {
        // Edges first, then the part outlines over them.
        frame->setColor(selected ? frame->m_selectionColor : d);
        drawFloats(edgeLines);
        frame->setColor(frame->m_partSelectionColor);
        partLines.drawLines();
    } else {
        frame->setColor(frame->m_partSelectionColor);
        partLines.drawLines();
        if (selected || method == 3) {
            frame->setColor(selected ? frame->m_selectionColor : frame->m_figureFrameColor);
            drawFloats(edgeLines);
        }
    }
    if (showNormals) {
        frame->setColor(lines && selected ? frame->m_selectionColor : d);
        drawFloats(normalLines);
    }
    glEnable(GL_LIGHTING);
    frame->restoreDepthRange();
}

void Na3DVTPMDrawObject::drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) {
    Na3DViewTPolyMesh* f = m_figure;
    const NaTPolyMesh* s = f->getSolid();
    if (!s) return;
    const int method = f->m_drawingMethod;
    if (method == 2) {
        int cost = 1;
        drawElement(&cost, index, true, true, false, frame);
        return;
    }
    if (index < 0 || index >= s->getTriangleCount()) return;
    lightsAndTexturesOff();
    frame->setColor(frame->m_selectionColor);
    const Corners k = cornersOf(s, index);
    if (wireframe || method == 1) {
        drawLoop(k);
    } else {
        frame->setDepthOffset(1);
        drawLoop(k);
        frame->restoreDepthRange();
    }
    glEnable(GL_LIGHTING);
}

void Na3DVTPMDrawObject::drawElementBothPasses(int index, bool wireframe, NaOpenGLFrame* frame) {
    (void)frame;
    Na3DViewTPolyMesh* f = m_figure;
    const NaTPolyMesh* s = f->getSolid();
    if (!s) return;
    if (f->m_drawingMethod == 2) {
        drawBoxFrame(s);
        return;
    }
    if (index < 0 || index >= s->getTriangleCount()) return;
    const Corners k = cornersOf(s, index);
    if (!wireframe && f->m_drawingMethod != 1) {
        glBegin(GL_TRIANGLES);
        glVertex3d(k.a.x, k.a.y, k.a.z);
        glVertex3d(k.b.x, k.b.y, k.b.z);
        glVertex3d(k.c.x, k.c.y, k.c.z);
        glEnd();
    }
    drawLoop(k);
}

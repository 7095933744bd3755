// The array path of the OpenGL frame: objects that keep their triangles in arrays are drawn a
// run of elements at a time (glVertexPointer, glDrawElements) instead of element by element.
// Indexed arrays let the GL transform a vertex shared by several triangles once. (A display list
// compiled from them measured no faster on Mesa, which expands the indices when it compiles.)
// The arrays go into buffer objects once per arrays version: client arrays are copied to the GL
// on every draw call, which on a software GL cost as much as drawing a large mesh.
// Larger meshes also get their triangles sorted into blocks of like-facing neighbours
// (NaFaceBlocks): a pass that draws the whole object with back faces culled leaves out the
// blocks facing away, which the GL would otherwise transform and light only to cull every
// triangle.
#include <GL/gl.h>

#include <algorithm>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include "document/NaOpenGLFrame_DrawObject.h"
#include "view/NaFaceBlocks.h"
#include "view/NaOpenGLFrame.h"

namespace {

// Whether the arrays are consistent, so that no index reaches outside them. Checked once for
// each arrays version.
bool consistent(const NaDrawArrays& a) {
    if (a.elementStart.empty() || a.vertices.size() % 3 != 0) return false;
    if (!a.normals.empty() && a.normals.size() != a.vertices.size()) return false;
    if (a.elementStart.front() != 0 || a.elementStart.back() != a.indices.size()) return false;
    for (size_t e = 1; e < a.elementStart.size(); ++e)
        if (a.elementStart[e] < a.elementStart[e - 1]) return false;
    const size_t vertexCount = a.vertices.size() / 3;
    for (uint32_t i : a.indices)
        if (i >= vertexCount) return false;
    return true;
}

QOpenGLFunctions* bufferFunctions() {
    QOpenGLContext* c = QOpenGLContext::currentContext();
    if (!c) return nullptr;
    QOpenGLFunctions* f = c->functions();
    return f->hasOpenGLFeature(QOpenGLFunctions::Buffers) ? f : nullptr;
}

template <class T>
unsigned upload(QOpenGLFunctions* f, GLenum target, const std::vector<T>& data) {
    if (data.empty()) return 0;
    GLuint name = 0;
    f->glGenBuffers(1, &name);
    f->glBindBuffer(target, name);
    f->glBufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(T)),
                    data.data(), GL_STATIC_DRAW);
    f->glBindBuffer(target, 0);
    return name;
}

// Sets the pointers to the client arrays, or to the buffers where they were uploaded; returns
// the start of the indices for glDrawElements (an offset into the bound index buffer).
const uint32_t* setPointers(const NaDrawArrays& a, QOpenGLFunctions* f, unsigned vertexBuffer,
                            unsigned normalBuffer, unsigned indexBuffer) {
    glEnableClientState(GL_VERTEX_ARRAY);
    if (vertexBuffer) {
        f->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
    } else {
        glVertexPointer(3, GL_FLOAT, 0, a.vertices.data());
    }
    if (!a.normals.empty()) {
        glEnableClientState(GL_NORMAL_ARRAY);
        if (normalBuffer) {
            f->glBindBuffer(GL_ARRAY_BUFFER, normalBuffer);
            glNormalPointer(GL_FLOAT, 0, nullptr);
        } else {
            glNormalPointer(GL_FLOAT, 0, a.normals.data());
        }
    }
    if (vertexBuffer) f->glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (indexBuffer) {
        f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        return nullptr;
    }
    return a.indices.data();
}

void clearPointers(QOpenGLFunctions* f, unsigned indexBuffer) {
    if (indexBuffer) f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Draws elements [first, first + count) of the arrays; `indices` as setPointers returned.
void drawRange(const NaDrawArrays& a, const uint32_t* indices, int first, int count) {
    const uint32_t begin = a.elementStart[static_cast<size_t>(first)];
    const uint32_t end = a.elementStart[static_cast<size_t>(first + count)];
    if (end > begin)
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(end - begin), GL_UNSIGNED_INT,
                       indices + begin);
}

// Whether the pass's pixels are the nearest fragments whatever order the faces come in (but
// for faces at exactly the same depth): filled opaque faces with depth test and depth writes.
bool depthDecidesPixels() {
    GLint polygonMode[2] = {0, 0}, depthFunc = 0;
    GLboolean depthWrites = GL_FALSE;
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    return polygonMode[0] == GL_FILL && polygonMode[1] == GL_FILL && depthWrites &&
           glIsEnabled(GL_DEPTH_TEST) && (depthFunc == GL_LESS || depthFunc == GL_LEQUAL) &&
           !glIsEnabled(GL_BLEND) && !glIsEnabled(GL_COLOR_LOGIC_OP);
}

// Meshes from this many triangles on are drawn in blocks.
constexpr size_t kBlocksFromTriangles = 512;

// About how many of the last vertices the GL transformed it finds again without transforming
// them anew.
constexpr uint32_t kRecentVertices = 64;

// The arrays with the vertices numbered in the order `sorted` (the triangles in blocks) first
// names them; vertices no triangle names come last, in their own order.
struct Renumbered {
    std::vector<float> vertices, normals;
    std::vector<uint32_t> indices, sortedIndices;
};

Renumbered renumbered(const NaDrawArrays& a, std::vector<uint32_t> sorted) {
    const size_t vertexCount = a.vertices.size() / 3;
    std::vector<uint32_t> newOf(vertexCount, UINT32_MAX);
    uint32_t next = 0;
    for (uint32_t& i : sorted) {
        if (newOf[i] == UINT32_MAX) newOf[i] = next++;
        i = newOf[i];
    }
    for (uint32_t& n : newOf)
        if (n == UINT32_MAX) n = next++;
    Renumbered r;
    r.sortedIndices = std::move(sorted);
    r.indices.resize(a.indices.size());
    for (size_t i = 0; i < a.indices.size(); ++i) r.indices[i] = newOf[a.indices[i]];
    auto permuted = [&](const std::vector<float>& in, std::vector<float>& out) {
        if (in.empty()) return;
        out.resize(in.size());
        for (size_t v = 0; v < vertexCount; ++v)
            for (size_t k = 0; k < 3; ++k) out[size_t{newOf[v]} * 3 + k] = in[v * 3 + k];
    };
    permuted(a.vertices, r.vertices);
    permuted(a.normals, r.normals);
    return r;
}

using MultiDrawElementsFn = void(QOPENGLF_APIENTRYP)(GLenum, const GLsizei*, GLenum,
                                                     const void* const*, GLsizei);
using GenQueriesFn = void(QOPENGLF_APIENTRYP)(GLsizei, GLuint*);
using BeginQueryFn = void(QOPENGLF_APIENTRYP)(GLenum, GLuint);
using EndQueryFn = void(QOPENGLF_APIENTRYP)(GLenum);
using GetQueryObjectuivFn = void(QOPENGLF_APIENTRYP)(GLuint, GLenum, GLuint*);
using DeleteQueriesFn = void(QOPENGLF_APIENTRYP)(GLsizei, const GLuint*);

#ifndef GL_SAMPLES_PASSED
#define GL_SAMPLES_PASSED 0x8914
#endif
#ifndef GL_QUERY_RESULT
#define GL_QUERY_RESULT 0x8866
#endif

// A software GL (Mesa's llvmpipe) sets up and sorts the triangles into screen tiles on the
// calling thread, and its raster threads start on them only when they are flushed: a frame
// flushed only at its end fills them in after all the setup, from memory long out of cache.
// Flushing every this many triangles lets them rasterise one group while the next is set up
// (a million-triangle torus: about 41 -> 36 ms a frame, and less processor time).
constexpr uint32_t kTrianglesPerFlush = 20000;

// From this many blocks on view, the nearest are drawn first and the others only where an
// occlusion query finds part of them may show: fewer blocks do not pay for the queries.
constexpr size_t kHiddenBlocksFrom = 64;
// A block found on view by the last query is asked about again only every this many passes.
constexpr uint32_t kShownAskEvery = 4;
// The share of the triangles on view drawn first, nearest blocks first.
constexpr double kNearShare = 1.0 / 3;
// How far (window depth, 0 .. 1) a block's rectangle lies in front of its nearest corner: more
// than the GL's rounding of a fragment's depth and of the depth buffer's steps.
constexpr double kHiddenDepthMargin = 1.0 / (1 << 16);

}  // namespace

void NaOpenGLFrame::drawFrontBlocks(const NaFaceBlocks& blocks, QOpenGLFunctions* f,
                                    unsigned blockIndexBuffer, bool leaveOutFacingAway,
                                    std::vector<uint8_t>& shown) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    GLdouble mv[16], pr[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    NaFaceBlocks::Facing facing;
    // Without a facing test no block faces away.
    if (leaveOutFacingAway) facing.setFromMatrices(mv, pr);
    // Blocks beyond a side of the view give no pixel (a view zoomed in on part of a large mesh).
    NaFaceBlocks::Sides sides;
    sides.setFromMatrices(mv, pr);
    f->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, blockIndexBuffer);
    size_t outsideCount = 0;
    m_frontBlocks.clear();
    const size_t drawn = blocks.frontBlocks(facing, sides, m_frontBlocks, outsideCount);
    m_skippedOutsideView += static_cast<long long>(outsideCount);
    m_skippedBackFacing +=
        static_cast<long long>(blocks.triangleOrder().size() - drawn - outsideCount);
    if (m_frontBlocks.size() >= kHiddenBlocksFrom &&
        drawFrontBlocksNearFirst(blocks, m_frontBlocks, mv, pr, shown))
        return;
    m_runFirsts.clear();
    m_runCounts.clear();
    for (uint32_t k : m_frontBlocks)
        NaFaceBlocks::appendRun(blocks.blocks()[k], m_runFirsts, m_runCounts);
    drawBlockRuns(context);
}

void NaOpenGLFrame::drawBlockRuns(QOpenGLContext* context) {
    auto multiDraw =
        reinterpret_cast<MultiDrawElementsFn>(context->getProcAddress("glMultiDrawElements"));
    // The runs cut into groups of kTrianglesPerFlush, each drawn and flushed in turn; the same
    // triangles in the same order.
    m_drawCounts.clear();
    m_drawOffsets.clear();
    size_t groupStart = 0;
    uint32_t inGroup = 0;
    auto drawGroup = [&] {
        const size_t n = m_drawCounts.size() - groupStart;
        if (n == 0) return;
        if (multiDraw) {
            multiDraw(GL_TRIANGLES, &m_drawCounts[groupStart], GL_UNSIGNED_INT,
                      &m_drawOffsets[groupStart], static_cast<GLsizei>(n));
        } else {
            for (size_t r = groupStart; r < m_drawCounts.size(); ++r)
                glDrawElements(GL_TRIANGLES, m_drawCounts[r], GL_UNSIGNED_INT, m_drawOffsets[r]);
        }
        groupStart = m_drawCounts.size();
    };
    for (size_t r = 0; r < m_runFirsts.size(); ++r) {
        uint32_t first = m_runFirsts[r], left = m_runCounts[r];
        while (left > 0) {
            const uint32_t take = std::min(left, kTrianglesPerFlush - inGroup);
            m_drawCounts.push_back(static_cast<GLsizei>(take * 3));
            m_drawOffsets.push_back(
                reinterpret_cast<const void*>(size_t{first} * 3 * sizeof(uint32_t)));
            first += take;
            left -= take;
            inGroup += take;
            if (inGroup == kTrianglesPerFlush) {
                drawGroup();
                glFlush();
                inGroup = 0;
            }
        }
    }
    drawGroup();
}

bool NaOpenGLFrame::drawFrontBlocksNearFirst(const NaFaceBlocks& blocks,
                                             const std::vector<uint32_t>& front,
                                             const double mv[16], const double pr[16],
                                             std::vector<uint8_t>& shown) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    const auto genQueries =
        reinterpret_cast<GenQueriesFn>(context->getProcAddress("glGenQueries"));
    const auto beginQuery =
        reinterpret_cast<BeginQueryFn>(context->getProcAddress("glBeginQuery"));
    const auto endQuery = reinterpret_cast<EndQueryFn>(context->getProcAddress("glEndQuery"));
    const auto queryResult =
        reinterpret_cast<GetQueryObjectuivFn>(context->getProcAddress("glGetQueryObjectuiv"));
    if (!genQueries || !beginQuery || !endQuery || !queryResult) return false;
    // A box's samples stand for the block's fragments only where nothing but the depth test
    // decides which fragments are kept: no test that discards some of them, no clip plane, no
    // offset of the faces' depth.
    if (glIsEnabled(GL_ALPHA_TEST) || glIsEnabled(GL_STENCIL_TEST) ||
        glIsEnabled(GL_POLYGON_STIPPLE) || glIsEnabled(GL_POLYGON_OFFSET_FILL))
        return false;
    for (GLenum plane = GL_CLIP_PLANE0; plane <= GL_CLIP_PLANE5; ++plane)
        if (glIsEnabled(plane)) return false;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLdouble depthRange[2] = {0, 1};
    glGetDoublev(GL_DEPTH_RANGE, depthRange);
    if (viewport[2] <= 0 || viewport[3] <= 0 || !(depthRange[1] > depthRange[0])) return false;

    const std::vector<NaFaceBlocks::Block>& all = blocks.blocks();
    if (shown.size() != all.size()) shown.assign(all.size(), 0);
    const uint32_t round = m_blockQueryRound++;
    // Nearest first, by the distance along the view of the nearest point of each block's sphere.
    m_blockDistances.clear();
    size_t frontTriangles = 0;
    for (uint32_t k : front) {
        const NaFaceBlocks::Block& b = all[k];
        const double z =
            mv[2] * b.centre[0] + mv[6] * b.centre[1] + mv[10] * b.centre[2] + mv[14];
        m_blockDistances.emplace_back(-z - b.radius, k);
        frontTriangles += b.count;
    }
    std::sort(m_blockDistances.begin(), m_blockDistances.end());
    size_t nearCount = 0, nearTriangles = 0;
    while (nearCount < m_blockDistances.size() &&
           static_cast<double>(nearTriangles) < kNearShare * static_cast<double>(frontTriangles))
        nearTriangles += all[m_blockDistances[nearCount++].second].count;
    // The near part in block order, which joins neighbouring blocks into runs. (`front` may be
    // m_frontBlocks itself: it is not read again from here on.)
    m_frontBlocks.clear();
    for (size_t i = 0; i < nearCount; ++i) {
        m_frontBlocks.push_back(m_blockDistances[i].second);
        shown[m_blockDistances[i].second] = 1;
    }
    std::sort(m_frontBlocks.begin(), m_frontBlocks.end());
    m_runFirsts.clear();
    m_runCounts.clear();
    for (uint32_t k : m_frontBlocks) NaFaceBlocks::appendRun(all[k], m_runFirsts, m_runCounts);
    drawBlockRuns(context);

    // The rest: each block gets a rectangle on the window round the corners of its box, widened
    // by two pixels for the GL's snapping, at a depth in front of the box's nearest corner by a
    // margin for the GL's rounding. Where no sample of the rectangle passes the depth test, the
    // depth already drawn is at least the rectangle's everywhere the block could reach, and
    // every fragment of the block, deeper by the margin, would fail. A box reaching the near
    // plane (or the eye) or past the far plane has no such rectangle: its block is drawn.
    const double pixelX = 2.0 / viewport[2], pixelY = 2.0 / viewport[3];
    const double n = depthRange[0], f = depthRange[1];
    struct Rect {
        float x0, y0, x1, y1, z;
    };
    std::vector<Rect> rects;
    rects.reserve(m_blockDistances.size() - nearCount);
    m_queriedBlocks.clear();
    m_frontBlocks.clear();  // blocks drawn without a query
    for (size_t i = nearCount; i < m_blockDistances.size(); ++i) {
        const uint32_t k = m_blockDistances[i].second;
        const NaFaceBlocks::Block& b = all[k];
        if (shown[k] && (k + round) % kShownAskEvery != 0) {
            m_frontBlocks.push_back(k);
            continue;
        }
        // The corners of the block's box, widened a little for the rounding of the GL's
        // transforms, each projected.
        double pad = 0;
        for (int k = 0; k < 3; ++k)
            pad = std::max({pad, b.hi[k] - b.lo[k], std::abs(b.lo[k]), std::abs(b.hi[k])});
        pad *= 1e-5;
        double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
        bool ok = true;
        for (int corner = 0; corner < 8 && ok; ++corner) {
            const double p[3] = {(corner & 1) ? b.hi[0] + pad : b.lo[0] - pad,
                                 (corner & 2) ? b.hi[1] + pad : b.lo[1] - pad,
                                 (corner & 4) ? b.hi[2] + pad : b.lo[2] - pad};
            double eye[4], clip[4];
            for (int row = 0; row < 4; ++row)
                eye[row] = mv[row] * p[0] + mv[4 + row] * p[1] + mv[8 + row] * p[2] + mv[12 + row];
            for (int row = 0; row < 4; ++row)
                clip[row] = pr[row] * eye[0] + pr[4 + row] * eye[1] + pr[8 + row] * eye[2] +
                            pr[12 + row] * eye[3];
            if (!(clip[3] > 0) || !(clip[2] > -clip[3] * (1 - 1e-6))) {
                ok = false;
                break;
            }
            for (int a = 0; a < 3; ++a) {
                const double v = clip[a] / clip[3];
                lo[a] = std::min(lo[a], v);
                hi[a] = std::max(hi[a], v);
            }
        }
        // The window depth of the nearest corner, less the margin, back to the GL's -1 .. 1.
        const double depth = n + (f - n) * (lo[2] + 1) / 2 - kHiddenDepthMargin;
        if (!ok || !(depth > n + kHiddenDepthMargin) || !(hi[2] < 1)) {
            m_frontBlocks.push_back(k);
            continue;
        }
        const double z = 2 * (depth - n) / (f - n) - 1;
        m_queriedBlocks.push_back(k);
        rects.push_back({static_cast<float>(std::max(-1.0, lo[0] - 2 * pixelX)),
                         static_cast<float>(std::max(-1.0, lo[1] - 2 * pixelY)),
                         static_cast<float>(std::min(1.0, hi[0] + 2 * pixelX)),
                         static_cast<float>(std::min(1.0, hi[1] + 2 * pixelY)),
                         static_cast<float>(z)});
    }
    if (!rects.empty()) {
        if (m_blockQueries.size() < rects.size()) {
            const size_t had = m_blockQueries.size();
            m_blockQueries.resize(rects.size());
            genQueries(static_cast<GLsizei>(rects.size() - had), &m_blockQueries[had]);
        }
        // The rectangles write nothing; they are given in the GL's -1 .. 1 cube directly.
        GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
        GLint matrixMode = GL_MODELVIEW;
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        const bool culling = glIsEnabled(GL_CULL_FACE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        if (culling) glDisable(GL_CULL_FACE);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();
        for (size_t i = 0; i < rects.size(); ++i) {
            const Rect& q = rects[i];
            beginQuery(GL_SAMPLES_PASSED, m_blockQueries[i]);
            glBegin(GL_QUADS);
            glVertex3f(q.x0, q.y0, q.z);
            glVertex3f(q.x1, q.y0, q.z);
            glVertex3f(q.x1, q.y1, q.z);
            glVertex3f(q.x0, q.y1, q.z);
            glEnd();
            endQuery(GL_SAMPLES_PASSED);
        }
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(static_cast<GLenum>(matrixMode));
        if (culling) glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
        size_t hidden = 0;
        for (size_t i = 0; i < rects.size(); ++i) {
            GLuint samples = 1;
            queryResult(m_blockQueries[i], GL_QUERY_RESULT, &samples);
            shown[m_queriedBlocks[i]] = samples ? 1 : 0;
            if (samples)
                m_frontBlocks.push_back(m_queriedBlocks[i]);
            else
                hidden += all[m_queriedBlocks[i]].count;
        }
        m_skippedHidden += static_cast<long long>(hidden);
    }
    std::sort(m_frontBlocks.begin(), m_frontBlocks.end());
    m_runFirsts.clear();
    m_runCounts.clear();
    for (uint32_t k : m_frontBlocks) NaFaceBlocks::appendRun(all[k], m_runFirsts, m_runCounts);
    drawBlockRuns(context);
    return true;
}

bool NaOpenGLFrame::drawRunFromArrays(NaOpenGLFrame_DrawObject* o, const FigureEntry* entries,
                                      size_t count, bool wire, bool selected, bool second) {
    if (count == 0) return false;
    // The object says first whether the pass takes the arrays at all: a pass drawn element by
    // element (selected, wireframe, with edges) must not have them built, as building them copies
    // the whole mesh and the copy is thrown away after every edit.
    const NaArrayPass how = o->beginArrayPass(wire, selected, second, this);
    if (how == NaArrayPass::Elements) return false;
    if (how == NaArrayPass::Nothing) {
        o->endArrayPass(this);
        return true;
    }
    const NaDrawArrays* a = o->getDrawArrays();
    const int n = o->getElementCount();
    if (!a || a->elementCount() != n) {
        o->endArrayPass(this);
        return false;
    }
    // Each arrays version is checked once; a version no pass used any more is forgotten.
    auto entry = m_checkedArrays.find(a->version);
    QOpenGLFunctions* f = bufferFunctions();
    if (entry == m_checkedArrays.end()) {
        CheckedArrays c;
        c.valid = consistent(*a);
        if (c.valid && a->closedOutward) {
            for (int k = 0; k < 3; ++k) {
                c.box[k] = a->vertices[static_cast<size_t>(k)];
                c.box[k + 3] = c.box[k];
            }
            for (size_t i = 0; i < a->vertices.size(); i += 3)
                for (int k = 0; k < 3; ++k) {
                    c.box[k] = std::min(c.box[k], a->vertices[i + static_cast<size_t>(k)]);
                    c.box[k + 3] = std::max(c.box[k + 3], a->vertices[i + static_cast<size_t>(k)]);
                }
        }
        if (c.valid && f) {
            const size_t triangles = a->indices.size() / 3;
            if (triangles >= kBlocksFromTriangles && a->indices.size() % 3 == 0 &&
                triangles < UINT32_MAX && a->vertices.size() / 3 < UINT32_MAX) {
                auto blocks = std::make_shared<NaFaceBlocks>();
                blocks->build(a->vertices, a->indices,
                              static_cast<uint32_t>(std::clamp<size_t>(triangles / 256, 64, 2048)));
                blocks->orderForVertexReuse(a->indices, kRecentVertices);
                c.blocks = std::move(blocks);
            }
            if (c.blocks) {
                // The vertices renumbered in the order the sorted triangles first name them, so
                // that the vertices of neighbouring triangles have nearby numbers: the GL
                // finds the recent vertices again by their numbers. The same floats are drawn.
                const Renumbered r = renumbered(*a, c.blocks->sortedIndices(a->indices));
                c.blockIndexBuffer = upload(f, GL_ELEMENT_ARRAY_BUFFER, r.sortedIndices);
                c.vertexBuffer = upload(f, GL_ARRAY_BUFFER, r.vertices);
                c.normalBuffer = upload(f, GL_ARRAY_BUFFER, r.normals);
                c.indexBuffer = upload(f, GL_ELEMENT_ARRAY_BUFFER, r.indices);
            } else {
                c.vertexBuffer = upload(f, GL_ARRAY_BUFFER, a->vertices);
                c.normalBuffer = upload(f, GL_ARRAY_BUFFER, a->normals);
                c.indexBuffer = upload(f, GL_ELEMENT_ARRAY_BUFFER, a->indices);
            }
        }
        entry = m_checkedArrays.emplace(a->version, c).first;
    }
    entry->second.used = true;
    if (!entry->second.valid) {
        o->endArrayPass(this);
        return false;
    }
    CheckedArrays& c = entry->second;
    // Buffers are used only when all of them are there (and the context is the one that made
    // them: the frame's own). Without them the client arrays are drawn, in the object's own
    // numbering.
    const bool buffered =
        f && c.vertexBuffer && c.indexBuffer && (a->normals.empty() || c.normalBuffer);
    // Back faces are drawn, but those of a closed surface seen from outside are all hidden
    // behind its front faces: culling them changes no pixel, and the GL sets up half the
    // triangles.
    const bool cullHidden = !second && a->closedOutward && !glIsEnabled(GL_CULL_FACE) &&
                            mayCullClosedSurface(entries[0].first, *a, c.box);
    GLint savedCullMode = GL_BACK;
    if (cullHidden) {
        ++m_hiddenBackFaceCulls;
        glGetIntegerv(GL_CULL_FACE_MODE, &savedCullMode);
        glCullFace(GL_BACK);
        glEnable(GL_CULL_FACE);
    }
    // While back faces are culled, every face drawn is lit from the front, so two-sided lighting
    // changes no pixel; but Mesa's software renderer sends every triangle of a two-sided pass
    // through its slow per-triangle pipeline, so it is off for the draw.
    GLint cullMode = GL_BACK;
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    GLint twoSide = GL_FALSE;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
    const bool oneSided = twoSide && glIsEnabled(GL_CULL_FACE) && cullMode == GL_BACK;
    if (oneSided) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    // Runs of consecutive element numbers go in one call each.
    const uint32_t* indices =
        buffered ? setPointers(*a, f, c.vertexBuffer, c.normalBuffer, c.indexBuffer)
                 : setPointers(*a, f, 0, 0, 0);
    // A pass over the whole object draws it in blocks, in their own order, which the depth test
    // makes no matter: the triangles of a block come in the order that reuses their vertices
    // best. With back faces culled the blocks facing away are left out.
    GLint frontFace = GL_CCW;
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    bool drawnInBlocks = false;
    if (buffered && c.blocks && c.blockIndexBuffer && count == static_cast<size_t>(n) &&
        depthDecidesPixels() &&
        entriesCoverObject(entries[0].first)) {
        drawFrontBlocks(*c.blocks, f, c.blockIndexBuffer,
                        glIsEnabled(GL_CULL_FACE) && cullMode == GL_BACK && frontFace == GL_CCW,
                        c.blockShown);
        drawnInBlocks = true;
    }
    size_t i = drawnInBlocks ? count : 0;
    while (i < count) {
        size_t j = i + 1;
        while (j < count && entries[j].second == entries[j - 1].second + 1) ++j;
        const int first = entries[i].second;
        if (first >= 0 && first + static_cast<int>(j - i) <= n)
            drawRange(*a, indices, first, static_cast<int>(j - i));
        i = j;
    }
    clearPointers(f, buffered ? c.indexBuffer : 0);
    if (oneSided) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    if (cullHidden) {
        glDisable(GL_CULL_FACE);
        glCullFace(static_cast<GLenum>(savedCullMode));
    }
    o->endArrayPass(this);
    return true;
}

bool NaOpenGLFrame::entriesCoverObject(int object) {
    if (!m_entriesCoverKnown) {
        // All objects in one sweep over the entries: element e of object k is bit
        // first[k] + e.
        const size_t m = m_figureObjects.size();
        std::vector<size_t> first(m + 1, 0);
        for (size_t k = 0; k < m; ++k)
            first[k + 1] = first[k] + static_cast<size_t>(std::max(0, m_figureObjects[k]->getElementCount()));
        std::vector<bool> seen(first[m], false);
        std::vector<size_t> found(m, 0);
        std::vector<bool> twice(m, false);
        for (const FigureEntry& e : m_figureEntries) {
            if (e.first < 0 || static_cast<size_t>(e.first) >= m) continue;
            const size_t k = static_cast<size_t>(e.first);
            const size_t bit = first[k] + static_cast<size_t>(e.second);
            if (e.second < 0 || bit >= first[k + 1] || seen[bit]) {
                twice[k] = true;
                continue;
            }
            seen[bit] = true;
            ++found[k];
        }
        m_entriesCover.assign(m, -1);
        for (size_t k = 0; k < m; ++k)
            if (!twice[k] && found[k] == first[k + 1] - first[k])
                m_entriesCover[k] = static_cast<int>(found[k]);
        m_entriesCoverKnown = true;
    }
    if (object < 0 || static_cast<size_t>(object) >= m_entriesCover.size()) return false;
    // An object whose element count changed since is not known to be covered.
    return m_entriesCover[static_cast<size_t>(object)] ==
           m_figureObjects[static_cast<size_t>(object)]->getElementCount();
}

bool NaOpenGLFrame::mayCullClosedSurface(int object, const NaDrawArrays& a, const float box[6]) {
    if (a.elementCount() <= 0 || !entriesCoverObject(object)) return false;
    // Opaque filled faces that hide what lies behind them, and no cut that opens the surface.
    GLint polygonMode[2] = {0, 0}, depthFunc = 0, frontFace = 0;
    GLboolean depthWrites = GL_FALSE;
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    if (polygonMode[0] != GL_FILL || polygonMode[1] != GL_FILL || frontFace != GL_CCW ||
        !depthWrites || !glIsEnabled(GL_DEPTH_TEST) ||
        (depthFunc != GL_LESS && depthFunc != GL_LEQUAL) || glIsEnabled(GL_BLEND) ||
        glIsEnabled(GL_ALPHA_TEST) || glIsEnabled(GL_STENCIL_TEST) ||
        glIsEnabled(GL_POLYGON_STIPPLE))
        return false;
    for (GLenum plane = GL_CLIP_PLANE0; plane <= GL_CLIP_PLANE5; ++plane)
        if (glIsEnabled(plane)) return false;
    // The fronts on screen are the counter-clockwise sides: no mirroring in the model-view
    // matrix, and a projection that scales x and y alike in sign without turning them.
    GLdouble mv[16], pr[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    const double det = mv[0] * (mv[5] * mv[10] - mv[6] * mv[9]) -
                       mv[4] * (mv[1] * mv[10] - mv[2] * mv[9]) +
                       mv[8] * (mv[1] * mv[6] - mv[2] * mv[5]);
    if (!(det > 0) || !(pr[0] * pr[5] > 0) || pr[1] != 0 || pr[4] != 0 || pr[3] != 0 ||
        pr[7] != 0)
        return false;
    // Every corner of the box in front of the near plane (and so of the eye), with a margin for
    // the GL's single precision.
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {box[(corner & 1) ? 3 : 0], box[(corner & 2) ? 4 : 1],
                             box[(corner & 4) ? 5 : 2]};
        double eye[4];
        for (int r = 0; r < 4; ++r)
            eye[r] = mv[r] * p[0] + mv[4 + r] * p[1] + mv[8 + r] * p[2] + mv[12 + r];
        double clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] =
                pr[r] * eye[0] + pr[4 + r] * eye[1] + pr[8 + r] * eye[2] + pr[12 + r] * eye[3];
        if (!(clip[3] > 0) || !(clip[2] + clip[3] > 1e-4 * clip[3])) return false;
    }
    return true;
}

namespace {

void deleteBuffers(unsigned vertexBuffer, unsigned normalBuffer, unsigned indexBuffer,
                   unsigned blockIndexBuffer) {
    QOpenGLFunctions* f = bufferFunctions();
    if (!f) return;
    for (GLuint name : {vertexBuffer, normalBuffer, indexBuffer, blockIndexBuffer})
        if (name) f->glDeleteBuffers(1, &name);
}

}  // namespace

void NaOpenGLFrame::deleteArrayBuffers() {
    if (!m_blockQueries.empty()) {
        if (QOpenGLContext* c = QOpenGLContext::currentContext()) {
            if (auto del = reinterpret_cast<DeleteQueriesFn>(c->getProcAddress("glDeleteQueries")))
                del(static_cast<GLsizei>(m_blockQueries.size()), m_blockQueries.data());
        }
        m_blockQueries.clear();
    }
    for (const auto& e : m_checkedArrays)
        deleteBuffers(e.second.vertexBuffer, e.second.normalBuffer, e.second.indexBuffer,
                      e.second.blockIndexBuffer);
    m_checkedArrays.clear();
}

void NaOpenGLFrame::forgetUnusedArrays() {
    for (auto it = m_checkedArrays.begin(); it != m_checkedArrays.end();) {
        if (!it->second.used) {
            deleteBuffers(it->second.vertexBuffer, it->second.normalBuffer, it->second.indexBuffer,
                          it->second.blockIndexBuffer);
            it = m_checkedArrays.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

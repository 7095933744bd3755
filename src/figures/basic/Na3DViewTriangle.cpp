/*
 * Keeps one triangle with an optional texture mapping, draws it and divides it along a cut path.
 * The figure owns its geometry and mapping and creates its draw object on first request; that
 * object reads both through the figure at each drawing, so edits need no copying. Drawing runs in
 * two passes: opaque fills belong to the first, translucent ones to the second, with outlines and
 * highlights in the first. Cutting leaves the triangle as it is and builds new figures that are to
 * replace it.
 */
#include "figures/basic/Na3DViewTriangle.h"

#include <GL/gl.h>

#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaAddCommand.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/NaModelTolerance.h"
#include "figures/basic/Na3DVTDrawObject.h"
#include "figures/basic/Na3DVTriangleCPropCommand.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaIntersection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaOpenGLTexture.h"
#include "mesh/Na3DSVForSCutting.h"
#include "view/Na3DVVertexDrawObject.h"
#include "view/NaOpenGLFrame.h"

Na3DViewTriangle::Na3DViewTriangle(const Na3DTriangle& triangle, Na3DViewMaterial* material) {
    // The figure works on its own copy; the caller's triangle may go away.
    m_geometry = new Na3DTriangle(triangle);
    m_material = material;
}

Na3DViewTriangle::Na3DViewTriangle(Na3DViewFigureBase* other) {
    // A source of another kind is ignored by assign, and the new figure then takes nothing from
    // it.
    assign(other);
}

Na3DViewTriangle::~Na3DViewTriangle() {
    delete m_mapping;
}

Na3DPoint& Na3DViewTriangle::corner(int k) {
    Na3DTriangle& t = triangle();
    // Any index other than 0 or 1 gives the third corner.
    return k == 0 ? t.getPoint0() : k == 1 ? t.getPoint1() : t.getPoint2();
}

NaTriangleTexCoords* Na3DViewTriangle::getTextureMapping() {
    return m_mapping && naMainTextureKind() == 0 ? m_mapping : nullptr;
}

void Na3DViewTriangle::setMapping(NaTriangleTexCoords* mapping) {
    // Passing the present mapping again must not delete it, as it would then be kept as a dangling
    // pointer.
    if (mapping == m_mapping) return;
    delete m_mapping;
    m_mapping = mapping;
}

NaOpenGLTexture* Na3DViewTriangle::getDisplayedTexture(int) {
    NaTriangleTexCoords* m = getTextureMapping();
    return m ? m->texture : nullptr;
}

void Na3DViewTriangle::removeTexture(NaOpenGLTexture* texture) {
    // A null texture stands for any texture. The whole mapping goes, coordinates included, not
    // just its texture pointer.
    if (m_mapping && (!texture || m_mapping->texture == texture)) setMapping(nullptr);
}

unsigned Na3DViewTriangle::getTextureChannelMask(NaOpenGLTexture* texture) {
    // Bit 0 stands for channel 0, the one channel a triangle can use; as in removeTexture, null
    // asks about any texture.
    return m_mapping && (!texture || m_mapping->texture == texture) ? 1u : 0u;
}

void Na3DViewTriangle::setGeometry(Na3DFigure* geometry) {
    Na3DViewFigureBase::setGeometry(geometry);
    // Ensures that a draw object exists once geometry is set; an existing one is kept.
    getDrawObject();
}

NaCommandBase* Na3DViewTriangle::cut(std::vector<int>& newIndices, int index,
                                     const std::vector<Na3DSegment>& cutPath, unsigned char,
                                     unsigned char, Na3DView*, CTalvixDoc* doc) {
    Na3DTriangle& tri = triangle();
    const Na3DPoint normal = tri.getNormal();
    // Without a normal there is no plane in which to divide the triangle.
    if (normal == Na3DPoint() || !doc) return nullptr;
    // The three edges come first and cut lines are added to them, so a count of three at the end
    // means that the path missed the triangle.
    std::vector<Na3DSegment> lines = {Na3DSegment(tri.getPoint0(), tri.getPoint1()),
                                      Na3DSegment(tri.getPoint1(), tri.getPoint2()),
                                      Na3DSegment(tri.getPoint2(), tri.getPoint0())};
    // Each neighbouring pair of path segments bounds one strip of the cut surface. Writing k + 1 <
    // size() keeps an empty path from wrapping the unsigned size.
    for (size_t k = 0; k + 1 < cutPath.size(); ++k) {
        const Na3DSegment& p = cutPath[k];
        const Na3DSegment& q = cutPath[k + 1];
        // The strip between p and q is split along the diagonal from p's second point to q's
        // first. The cutting plane is that of t1 alone; t2 serves only to tell whether an end lies
        // on the strip.
        const Na3DTriangle t1(p.getPoint0(), p.getPoint1(), q.getPoint0());
        const Na3DTriangle t2(p.getPoint1(), q.getPoint0(), q.getPoint1());
        const Na3DSegment g(p.getPoint0(), q.getPoint0());
        const Na3DPoint b = q.getPoint0() - p.getPoint0();
        Na3DSegment c;
        if (!cutTriangleByPlane(c, tri, t1)) continue;
        // The line is made to run from p towards q, so that end 0 belongs to p and end 1 to q when
        // the ends are clipped below.
        if (dotProduct(b, c.getPoint1() - c.getPoint0()) < 0)
            c = Na3DSegment(c.getPoint1(), c.getPoint0());
        // Each end either lies on the cut surface or is clipped back to its path segment.
        bool inside[2], clipped[2], dropped = false;
        const Na3DSegment* side[2] = {&p, &q};
        for (int e = 0; e < 2; ++e) {
            const Na3DPoint end = e == 0 ? c.getPoint0() : c.getPoint1();
            inside[e] = isPointInTriangle(end, t1) || isPointInTriangle(end, t2);
            clipped[e] = false;
            if (inside[e]) continue;
            Na3DPoint x;
            // An end outside the strip has to be brought back to the path segment on its side. If
            // the line does not cross that segment, this strip adds nothing.
            if (!intersectSegments(x, c, *side[e])) {
                dropped = true;
                break;
            }
            if (e == 0)
                c.setPoint0(x);
            else
                c.setPoint1(x);
            clipped[e] = true;
        }
        if (dropped) continue;
        Na3DPoint x;
        if (!(inside[0] && inside[1]) && !(clipped[0] && clipped[1]) && intersectSegments(x, c, g))
            c.setPoint1(x);
        addSegmentSplitting(lines, c);
    }
    if (lines.size() == 3) return nullptr;
    const bool selected = isSelected();
    Na3DSVForSCutting graph;
    // Edges and cut lines together form the graph whose areas are divided into triangles; the
    // normal of the uncut triangle is passed along for them.
    for (const Na3DSegment& s : lines) graph.addSegment(s, 0);
    std::vector<Na3DTriangle> pieces;
    std::vector<int> v1, v2, v3;
    graph.divideIntoTriangles(pieces, v1, v2, v3, normal);
    if (pieces.empty()) return nullptr;
    std::vector<Na3DViewFigureBase*> triangles;
    for (const Na3DTriangle& t : pieces) {
        // The pieces share the material pointer and take over the selection state, so a selected
        // triangle stays selected as its parts.
        auto* piece = new Na3DViewTriangle(t, m_material);
        piece->setSelected(selected);
        triangles.push_back(piece);
    }
    return naReplaceByPieces(doc, index, getGroup(), triangles, newIndices);
}

void Na3DViewTriangle::getCharacteristicPoints(std::vector<Na3DPoint>& out) {
    for (int k = 0; k < 3; ++k) out.push_back(corner(k));
}

Na3DFigure* Na3DViewTriangle::cloneGeometry() {
    return m_geometry ? new Na3DTriangle(triangle()) : nullptr;
}

NaOpenGLFrame_DrawObject* Na3DViewTriangle::getDrawObject() {
    if (!m_drawObject) m_drawObject = new Na3DVTDrawObject(this, 0, false);
    return m_drawObject;
}

NaOpenGLFrame_DrawObject* Na3DViewTriangle::getDrawObjectWithMode(int mode, bool textured) {
    if (!m_drawObject) {
        m_drawObject = new Na3DVTDrawObject(this, mode, textured);
    } else {
        // The existing object is retuned rather than replaced. The cast below holds because both
        // getters create a Na3DVTDrawObject.
        m_drawObject->setMode(mode);
        static_cast<Na3DVTDrawObject*>(m_drawObject)->m_textured = textured;
    }
    return m_drawObject;
}

void Na3DViewTriangle::moveControlPointsAll(std::vector<Na3DPoint>& offsets,
                                            std::vector<int>& indices, NaPointTransfer& rule) {
    naMoveByRule(controlPoints(), offsets, indices, rule);
}

std::vector<Na3DPoint*> Na3DViewTriangle::controlPoints() {
    // These point into the present geometry and go stale once assign deletes it.
    return {&corner(0), &corner(1), &corner(2)};
}

Na3DViewFigureBase* Na3DViewTriangle::clone() {
    return new Na3DViewTriangle(this);
}

void Na3DViewTriangle::assign(Na3DViewFigureBase* other) {
    auto* o = dynamic_cast<Na3DViewTriangle*>(other);
    if (!o || o == this) return;
    // The copy is made before the old geometry is deleted. The mapping below is copied too,
    // because each figure deletes its own.
    Na3DFigure* copy = o->cloneGeometry();
    delete m_geometry;
    m_geometry = copy;
    o->copyBaseTo(this);
    if (o->m_mapping)
        setMapping(new NaTriangleTexCoords(*o->m_mapping));
    else
        setMapping(nullptr);
}

void Na3DViewTriangle::turnOver() {
    Na3DTriangle& t = triangle();
    const Na3DPoint a = t.getPoint0();
    // Exchanging two corners reverses the winding and with it the normal, while the shape stays.
    // The texture coordinates are exchanged alike, so each point keeps its place in the texture.
    t.setPoint0(t.getPoint1());
    t.setPoint1(a);
    if (m_mapping) {
        std::swap(m_mapping->u[0], m_mapping->u[1]);
        std::swap(m_mapping->v[0], m_mapping->v[1]);
    }
}

// ---- drawing ----

namespace {
void vertex(const Na3DPoint& p) {
    glVertex3d(p.x, p.y, p.z);
}
}  // namespace

void Na3DVTDrawObject::drawElement(int*, int, bool wireframe, bool selected, bool secondPass,
                                   NaOpenGLFrame* frame) {
    Na3DViewTriangle* f = m_figure;
    Na3DTriangle& t = f->triangle();
    const Na3DViewMaterial* material = f->getMaterial();
    const float alpha = material ? material->m_opacity : 1.0f;
    const bool transparent = alpha <= 0.999f;
    if (!transparent && secondPass) return;
    // In wireframe the highlight takes the place of the normal outline.
    if (!secondPass && selected && wireframe) {
        drawElementForPick(0, wireframe, frame);
        return;
    }
    const uint32_t diffuse = naDiffuseOf(material);
    // A translucent triangle shows just its outline in the first pass and is filled in the second.
    // With opacity 0.5 that means lines first, then a fill at alpha 0.5; opacity 1 fills at once
    // and skips the second pass.
    if (wireframe || (transparent && !secondPass)) {
        if (secondPass) return;
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        frame->setColor(diffuse);
        glBegin(GL_LINE_LOOP);
        vertex(t.getPoint0());
        vertex(t.getPoint1());
        vertex(t.getPoint2());
        glEnd();
        glEnable(GL_LIGHTING);
    } else {
        NaTriangleTexCoords* mapping = m_textured ? f->ownMapping() : nullptr;
        frame->setShininess(material ? material->m_shininess : 0.0f);
        // White under a texture lets the lighting shade the texture's own colours without tinting
        // them.
        frame->setDiffuseColor(mapping ? 0x00FFFFFF : diffuse);
        frame->setAmbientColor(mapping ? 0x00FFFFFF : (material ? material->m_ambientColor : 0));
        frame->setSpecularColor(material ? material->m_specularColor : 0);
        frame->setAlpha(secondPass ? alpha : 1.0f);
        bool bound = false;
        if (mapping) {
            glEnable(GL_TEXTURE_2D);
            if (mapping->texture) {
                frame->bindTexture(mapping->texture);
                bound = true;
            }
        } else {
            glDisable(GL_TEXTURE_2D);
        }
        const Na3DPoint n = naTriangleUnitNormal(t);
        glBegin(GL_TRIANGLES);
        // One normal set before the vertices holds for all three, which gives flat shading.
        glNormal3d(n.x, n.y, n.z);
        const Na3DPoint* c[3] = {&t.getPoint0(), &t.getPoint1(), &t.getPoint2()};
        for (int k = 0; k < 3; ++k) {
            if (mapping) glTexCoord2f(mapping->u[k], mapping->v[k]);
            vertex(*c[k]);
        }
        glEnd();
        glDisable(GL_TEXTURE_2D);
        if (bound) frame->bindTexture(nullptr);
        // The direction line and the highlight were already drawn in the first pass.
        if (secondPass) return;
    }
    if (frame->m_drawFigureDirection) {
        const Na3DPoint centre = (t.getPoint0() + t.getPoint1() + t.getPoint2()) * 0.33333333;
        // The length follows the view, not the triangle: a view half size of 200 gives a line of 5
        // units.
        const Na3DPoint tip = centre + naTriangleUnitNormal(t) * (0.025 * frame->getViewHalfSize());
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        frame->setColor(diffuse);
        glBegin(GL_LINES);
        vertex(centre);
        vertex(tip);
        glEnd();
        glEnable(GL_LIGHTING);
    }
    if (selected) drawElementForPick(0, wireframe, frame);
}

// Also serves drawElement as the selection highlight.
void Na3DVTDrawObject::drawElementForPick(int, bool, NaOpenGLFrame* frame) {
    Na3DTriangle& t = m_figure->triangle();
    // The outline lifts off a triangle that has a plane, however small it is.
    const Na3DPoint n = naTriangleUnitNormal(t);
    // A triangle without a normal has no side to lift the outline to, so nothing is drawn for it.
    if (n == Na3DPoint()) return;
    const Na3DPoint o = n * (0.001 * std::sqrt(t.getArea()));
    const Na3DPoint &p0 = t.getPoint0(), &p1 = t.getPoint1(), &p2 = t.getPoint2();
    // The weights sum to 1, so each point stays in the plane, slightly inside its corner. Corners
    // (0,0,0), (100,0,0), (0,100,0) give (2,2,0), (96,2,0), (2,96,0), lifted by 0.001 *
    // sqrt(5000), about 0.07. This keeps the lines clear of the fill and of a neighbour's outline.
    const Na3DPoint a = p0 * 0.96 + p1 * 0.02 + p2 * 0.02;
    const Na3DPoint b = p0 * 0.02 + p1 * 0.96 + p2 * 0.02;
    const Na3DPoint c = p0 * 0.02 + p1 * 0.02 + p2 * 0.96;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    frame->setColor(frame->m_selectionColor);
    glBegin(GL_LINE_LOOP);
    vertex(a + o);
    vertex(b + o);
    vertex(c + o);
    glEnd();
    // The lifted loop lies in front of one face only; a second one on the other side serves views
    // from behind.
    if (frame->m_drawBackFaces) {
        glBegin(GL_LINE_LOOP);
        vertex(a - o);
        vertex(b - o);
        vertex(c - o);
        glEnd();
    }
    glEnable(GL_LIGHTING);
}

void Na3DVTDrawObject::drawElementBothPasses(int, bool linesOnly, NaOpenGLFrame*) {
    Na3DTriangle& t = m_figure->triangle();
    // No colour, lighting or texture state is set here, so whatever the caller has set applies.
    if (!linesOnly) {
        glBegin(GL_TRIANGLES);
        vertex(t.getPoint0());
        vertex(t.getPoint1());
        vertex(t.getPoint2());
        glEnd();
    }
    glBegin(GL_LINE_LOOP);
    vertex(t.getPoint0());
    vertex(t.getPoint1());
    vertex(t.getPoint2());
    glEnd();
}

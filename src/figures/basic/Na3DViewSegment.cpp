/*
 * A straight segment with a radius is turned here into boxes, cut pieces, copies, a drawing cost
 * and OpenGL lines. The end points live in the geometry object and the radius in the figure, so
 * boxes, copies and drawing combine the two. The draw object keeps no coordinates between calls:
 * it reads ends, radius and material from its figure each time it draws. The direction from point
 * 0 to point 1 matters, since it orders the cut pieces and points the arrowhead.
 */
#include "figures/basic/Na3DViewSegment.h"
#include "figures/NaOwnDrawObject.h"

#include <GL/gl.h>

#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaDrawingWork.h"
#include "figures/basic/Na3DVSDrawObject.h"
#include "figures/basic/Na3DVSegmentCPropCommand.h"
#include "foundation/NaAngleTables.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "view/Na3DVVertexDrawObject.h"
#include "view/NaOpenGLFrame.h"

Na3DViewSegment::Na3DViewSegment(const Na3DSegment& segment, Na3DViewMaterial* material) {
    m_geometry = new Na3DSegment(segment);
    m_material = material;
}

Na3DViewSegment::Na3DViewSegment(Na3DViewFigureBase* other) {
    assign(other);
}

void Na3DViewSegment::setGeometry(Na3DFigure* geometry) {
    Na3DViewFigureBase::setGeometry(geometry);
    getDrawObject();
}

// A figure of another kind leaves the radius as it is.
void Na3DViewSegment::copyDisplayAttributes(Na3DViewFigureBase* other) {
    if (auto* s = dynamic_cast<Na3DViewSegment*>(other)) m_radius = s->m_radius;
}

// The radius is added after the transform and is not scaled by it. It widens every side, also
// along the segment: ends at x = 0 and 10 with radius 1 give -1 to 11.
void Na3DViewSegment::getBoundingBoxUnder(double& maxX, double& maxY, double& maxZ, double& minX,
                                          double& minY, double& minZ, const Na3DTMatrix& m) {
    m_geometry->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ, m);
    maxX += m_radius, maxY += m_radius, maxZ += m_radius;
    minX -= m_radius, minY -= m_radius, minZ -= m_radius;
}

void Na3DViewSegment::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                     double& minY, double& minZ) {
    m_geometry->getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
    maxX += m_radius, maxY += m_radius, maxZ += m_radius;
    minX -= m_radius, minY -= m_radius, minZ -= m_radius;
}

NaCommandBase* Na3DViewSegment::cut(std::vector<int>& newIndices, int index,
                                    const std::vector<Na3DSegment>& cutPath, unsigned char,
                                    unsigned char, Na3DView*, CTalvixDoc* doc) {
    // Without a crossing or a document the result is null and nothing is created.
    const std::vector<Na3DPoint> crossings = naCutCrossings(segment(), cutPath);
    if (crossings.empty() || !doc) return nullptr;
    std::vector<Na3DPoint> ends;
    ends.push_back(segment().getPoint0());
    ends.insert(ends.end(), crossings.begin(), crossings.end());
    ends.push_back(segment().getPoint1());
    std::vector<Na3DViewFigureBase*> pieces;
    const double size = (segment().getPoint1() - segment().getPoint0()).length();
    // Each neighbouring pair becomes a piece, so the crossings have to run from point 0 to point
    // 1. A crossing at 4 on a segment from 0 to 10 gives 0-4 and 4-10; one that falls on an end
    // gives a pair without length, which is skipped, judged against the whole segment's length.
    for (size_t j = 0; j + 1 < ends.size(); ++j) {
        if (!naDiffers(ends[j], ends[j + 1], size)) continue;
        auto* piece = new Na3DViewSegment(Na3DSegment(ends[j], ends[j + 1]), m_material);
        piece->copyDisplayAttributes(this);
        piece->setSelected(true);
        pieces.push_back(piece);
    }
    return naReplaceByPieces(doc, index, getGroup(), pieces, newIndices);
}

void Na3DViewSegment::getCharacteristicPoints(std::vector<Na3DPoint>& out) {
    out.push_back(segment().getPoint0());
    out.push_back(segment().getPoint1());
}

Na3DFigure* Na3DViewSegment::cloneGeometry() {
    return m_geometry ? new Na3DSegment(segment()) : nullptr;
}

NaOpenGLFrame_DrawObject* Na3DViewSegment::getDrawObject() {
    return naOwnDrawObject<Na3DVSDrawObject>(this, 0, false);
}

NaOpenGLFrame_DrawObject* Na3DViewSegment::getDrawObjectWithMode(int mode, bool) {
    return naOwnDrawObject<Na3DVSDrawObject>(this, mode, true);
}

void Na3DViewSegment::moveControlPointsAll(std::vector<Na3DPoint>& offsets,
                                           std::vector<int>& indices, NaPointTransfer& rule) {
    naMoveByRule(controlPoints(), offsets, indices, rule);
}

// The pointers lead into the figure's own geometry, so writing through them moves the ends; they
// hold only as long as that geometry does. Index 0 is point 0.
std::vector<Na3DPoint*> Na3DViewSegment::controlPoints() {
    return {&segment().getPoint0(), &segment().getPoint1()};
}

// The segment is copied while the material pointer is shared.
Na3DViewFigureBase* Na3DViewSegment::clone() {
    auto* c = new Na3DViewSegment(segment(), m_material);
    c->m_radius = m_radius;
    copyBaseTo(c);
    return c;
}

void Na3DViewSegment::assign(Na3DViewFigureBase* other) {
    assignBaseKeepingDrawObject(other);
    if (auto* s = dynamic_cast<Na3DViewSegment*>(other)) m_radius = s->m_radius;
}

void Na3DViewSegment::turnOver() {
    // Point 0 is saved by value because the next line overwrites it.
    const Na3DPoint a = segment().getPoint0();
    segment().setPoint0(segment().getPoint1());
    segment().setPoint1(a);
}

std::uint64_t Na3DViewSegment::getDrawingWork() {
    // The tube: two rings of 24 pieces and four lines along it, drawn whenever the radius shows.
    const double lines = m_radius > 0 ? 1 + 2 * 24 + 4 : 1;
    // A positive radius counts 53 lines, even in a view where the tube is too thin to be drawn.
    return naDrawingWork(kNaWorkPerUnlitFigure + lines * kNaWorkPerLine, 1.0);
}

// ---- drawing ----

void Na3DVSDrawObject::drawElement(int*, int, bool, bool selected, bool secondPass,
                                   NaOpenGLFrame* frame) {
    // Leaving before any state changes keeps lighting as the caller set it.
    if (secondPass) return;
    Na3DSegment& s = m_figure->segment();
    const Na3DPoint& a = s.getPoint0();
    const Na3DPoint& b = s.getPoint1();
    const uint32_t colour =
        selected ? frame->m_selectionColor : naDiffuseOf(m_figure->getMaterial());
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    frame->setColor(colour);
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
    const double h = frame->getViewHalfSize();
    if (frame->m_drawFigureDirection) {
        frame->setColor(colour);
        // The size follows the view's half size, so the arrowhead keeps its proportion to the view
        // when zooming.
        naDrawArrowhead(b, b - a, 0.025 * h);
    }
    const double r = m_figure->getRadius();
    const Na3DPoint d = b - a;
    // The tube shows for a radius above NaEpsilon as it stands for a segment of this length and
    // above a hundredth of the view; its rings lie across the segment's own direction.
    const double length = d.length();
    if (r > naLengthTolerance(NaEpsilon, length) && r > 0.01 * h && naDiffers(a, b, length)) {
        Na3DPoint u = crossProduct(d, Na3DPoint(0, 0, 1));
        // A segment along z has no cross product with z, so x is used instead: d = (0, 0, 5) gives
        // u = (0, 5, 0).
        if (naDirection(u, length) == Na3DPoint()) u = crossProduct(d, Na3DPoint(1, 0, 0));
        Na3DPoint v = crossProduct(d, u);
        // v is scaled before u, because its reference size needs the length u had in the cross
        // product.
        v = naWithLength(v, r, length * u.length());
        u = naWithLength(u, r, length);
        float ring[2][24][3];
        for (int k = 0; k < 24; ++k) {
            // Steps of 15 degrees close the circle after 24. Both rings share the offset, so equal
            // k lie opposite each other.
            const Na3DPoint o = u * cosDeg(k * 15) + v * sinDeg(k * 15);
            for (int e = 0; e < 2; ++e) {
                const Na3DPoint q = (e == 0 ? a : b) + o;
                ring[e][k][0] = static_cast<float>(q.x);
                ring[e][k][1] = static_cast<float>(q.y);
                ring[e][k][2] = static_cast<float>(q.z);
            }
        }
        for (int e = 0; e < 2; ++e) {
            glBegin(GL_LINE_LOOP);
            for (int k = 0; k < 24; ++k) glVertex3fv(ring[e][k]);
            glEnd();
        }
        glBegin(GL_LINES);
        // Every sixth point gives the lines at 0, 90, 180 and 270 degrees.
        for (int k = 0; k < 24; k += 6) {
            glVertex3fv(ring[0][k]);
            glVertex3fv(ring[1][k]);
        }
        glEnd();
    }
    // Texturing stays off: the textured kinds switch it on themselves.
    glEnable(GL_LIGHTING);
}

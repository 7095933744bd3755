/*
 * Works out an arc handle's position on each call from the arc's centre, start vector, angle and
 * normal, so nothing here needs updating when the arc changes.
 */
#include "view/NaArcVDrawObject.h"

#include "document/Na3DViewFigureBase.h"
#include "foundation/Na3DArc.h"
#include "foundation/Na3DTMatrix.h"

Na3DPoint NaArcVDrawObject::getPosition() {
    auto* arc = m_figure ? dynamic_cast<Na3DArc*>(m_figure->m_geometry) : nullptr;
    if (!arc || (m_index != 0 && m_index != 1)) return Na3DPoint(0, 0, 0);
    const Na3DPoint& c = arc->getCenter();
    const Na3DPoint& s = arc->getStartVector();
    if (m_index == 0) return c + s;
    Na3DTMatrix r;
    if (!setRotateAxisMatrix(r, arc->getAngle(), arc->getNormal())) return c + s;
    // The start vector is relative to the centre, so it is turned first and the centre added last.
    Na3DHVector in, out;
    in.set(s);
    r.transformVector(out, in);
    return c + Na3DPoint(out.x, out.y, out.z);
}

/*
 * Keeps a part reference as a thin shell around the NaBlockRef in m_geometry: moves and turns
 * change only that placement, not the part's figures. Moves add to the position values, turns go
 * through a matrix about a pivot, and dragging the marker ends in translate. The figure's own
 * methods do nothing, or return null, where they need geometry and have none. The property record
 * at the end stores the state before an edit and swaps it with the figure's on undo and redo.
 */
#include "figures/parts/Na3DViewBlockRef.h"
#include "figures/NaOwnDrawObject.h"

#include "document/Na3DViewFigureBlock.h"
#include "document/NaChangeFigureCommand.h"
#include "figures/parts/Na3DVBlockRefDrawObject.h"
#include "figures/parts/Na3DViewBlockRefCPropCommand.h"
#include "foundation/Na3DTMatrix.h"

namespace {

// The product acts from right to left: the pivot goes to the origin, the rotation is applied, and
// the pivot goes back, so the pivot itself stays put. With pivot (1,0,0) and a quarter turn taking
// x to y, (2,0,0) becomes (1,0,0), then (0,1,0), then (1,1,0).
Na3DTMatrix aboutPivot(const Na3DTMatrix& rotation, const Na3DPoint& pivot) {
    Na3DTMatrix to, back;
    setTranslateMatrix(to, pivot.x, pivot.y, pivot.z);
    setTranslateMatrix(back, -pivot.x, -pivot.y, -pivot.z);
    return to * rotation * back;
}

}  // namespace

void Na3DViewBlockRef::setBlock(Na3DViewFigureBlock* part) {
    if (m_geometry) blockRef()->setBlock(part);
}

void Na3DViewBlockRef::updateBoundingBox() {
    if (m_geometry) blockRef()->updateBoundingBox();
}

// A figure of another kind fails the cast and leaves the mode as it was.
void Na3DViewBlockRef::copyDisplayAttributes(Na3DViewFigureBase* other) {
    if (auto* r = dynamic_cast<Na3DViewBlockRef*>(other)) m_displayMode = r->m_displayMode;
}

void Na3DViewBlockRef::getCharacteristicPoints(std::vector<Na3DPoint>& out) {
    if (!m_geometry) return;
    Na3DPoint p;
    blockRef()->getMatrix().transformPoint(p, Na3DPoint());
    out.push_back(p);
}

// The caller owns the copy, which still refers to the same part.
Na3DFigure* Na3DViewBlockRef::cloneGeometry() {
    return m_geometry ? new NaBlockRef(*blockRef()) : nullptr;
}

NaOpenGLFrame_DrawObject* Na3DViewBlockRef::getDrawObject() {
    return naOwnDrawObject<Na3DVBlockRefDrawObject>(this, 0, false);
}

NaOpenGLFrame_DrawObject* Na3DViewBlockRef::getDrawObjectWithMode(int mode, bool) {
    return naOwnDrawObject<Na3DVBlockRefDrawObject>(this, mode, true);
}

void Na3DViewBlockRef::translate(const Na3DPoint& d) {
    if (!m_geometry) return;
    NaBlockRef& r = *blockRef();
    // Angles and scales are passed back as read, so a move changes the position alone.
    r.setTransformParams(r.m_position[0] + d.x, r.m_position[1] + d.y, r.m_position[2] + d.z,
                         r.m_angles[0], r.m_angles[1], r.m_angles[2], r.m_scales[0], r.m_scales[1],
                         r.m_scales[2]);
}

void Na3DViewBlockRef::rotate(double ax, double ay, double az, const Na3DPoint& centre) {
    if (!m_geometry) return;
    Na3DTMatrix r;
    setRotateXYZMatrix(r, ax, ay, az);
    blockRef()->transform(aboutPivot(r, centre));
}

void Na3DViewBlockRef::unrotate(double ax, double ay, double az, const Na3DPoint& centre) {
    if (!m_geometry) return;
    Na3DTMatrix r;
    // Turns about three axes depend on their order, so negating the angles would not undo rotate;
    // the inverse matrix about the same centre does.
    setInverseRotateXYZMatrix(r, ax, ay, az);
    blockRef()->transform(aboutPivot(r, centre));
}

NaCommandBase* Na3DViewBlockRef::makeTransformCommand(const Na3DTMatrix& m) {
    // The command has to be made before the transform, while the figure still has its old
    // placement.
    auto* command = new NaChangeFigureCommand(this);
    transform(m);
    return command;
}

void Na3DViewBlockRef::appendVertexDrawObjects(NaVertexMarkerList& list, bool) {
    list.push_back(new Na3DVBlockRefVDrawObject(0, this));
}

void Na3DViewBlockRef::moveControlPoints(const std::vector<Na3DPoint>& offsets,
                                         const std::vector<int>&, bool) {
    if (!offsets.empty()) translate(offsets[0]);
}

void Na3DViewBlockRef::restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                                            const std::vector<int>&) {
    // The offset is added with the sign it comes with, unlike untranslate, which negates.
    if (!offsets.empty()) translate(Na3DPoint(offsets[0]));
}

void Na3DViewBlockRef::moveControlPointsAll(std::vector<Na3DPoint>& offsets,
                                            std::vector<int>& indices, NaPointTransfer&) {
    moveControlPoints(offsets, indices, false);
}

Na3DViewFigureBase* Na3DViewBlockRef::clone() {
    auto* c = new Na3DViewBlockRef;
    c->m_geometry = cloneGeometry();
    c->m_displayMode = m_displayMode;
    return c;
}

void Na3DViewBlockRef::assign(Na3DViewFigureBase* other) {
    auto* o = dynamic_cast<Na3DViewBlockRef*>(other);
    if (!o || o == this) return;
    // The copy is made before the old geometry is deleted, so a failed allocation leaves this
    // figure intact. Pointers got earlier from blockRef() are invalid afterwards.
    Na3DFigure* copy = o->cloneGeometry();
    delete m_geometry;
    m_geometry = copy;
    m_displayMode = o->m_displayMode;
}

// ---- property record ----

Na3DViewBlockRefCPropCommand::Na3DViewBlockRefCPropCommand(Na3DViewBlockRef* figure)
    : m_figure(figure),
      m_selected(figure->isSelected()),
      m_part(figure->getBlock()),
      m_displayMode(figure->getDisplayMode()) {
    // The figure must have geometry here, and the record must be made before the properties
    // change.
    figure->blockRef()->getTransformParams(m_params);
}

// Exchanges the stored state with the figure's, so the same call serves as redo. If x went from 0
// to 5, the record holds 0: undo writes 0 and keeps 5, redo writes 5 and keeps 0. The current
// values are read first because the setters overwrite them.
bool Na3DViewBlockRefCPropCommand::doUndo() {
    Na3DViewBlockRef* f = m_figure;
    NaBlockRef& r = *f->blockRef();
    const bool selected = f->isSelected();
    Na3DViewFigureBlock* part = f->getBlock();
    const int mode = f->getDisplayMode();
    double params[9];
    r.getTransformParams(params);

    f->setBlock(m_part);
    f->setSelected(m_selected);
    f->setDisplayMode(m_displayMode);
    r.setTransformParams(m_params[0], m_params[1], m_params[2], m_params[3], m_params[4],
                         m_params[5], m_params[6], m_params[7], m_params[8]);

    m_selected = selected;
    m_part = part;
    m_displayMode = mode;
    for (int k = 0; k < 9; ++k) m_params[k] = params[k];
    return true;
}

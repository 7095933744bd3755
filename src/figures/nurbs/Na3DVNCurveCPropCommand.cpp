/*
 * Swaps a curve figure's stored state with its present one, so that one routine serves both undo
 * and redo: after each call the record holds what the figure had just before it. The figure is
 * held by plain pointer and must still exist whenever the record is applied.
 */
#include "figures/nurbs/Na3DVNCurveCPropCommand.h"

#include <utility>

#include "figures/nurbs/Na3DViewNurbsCurve.h"

Na3DVNCurveCPropCommand::Na3DVNCurveCPropCommand(Na3DViewNurbsCurve* figure)
    : m_selected(figure->isSelected()),
      m_breakSelection(figure->breakPointSelection()),
      m_drawCurve(figure->m_drawCurve),
      m_drawControlPolygon(figure->m_drawControlPolygon),
      m_renderRadius(figure->m_renderRadius),
      m_divisions(figure->m_divisions),
      m_curve(figure->curve() ? *figure->curve() : Na3DNurbsCurve()),
      m_material(figure->getMaterial()),
      m_figure(figure) {}

bool Na3DVNCurveCPropCommand::doUndo() {
    Na3DViewNurbsCurve* f = m_figure;
    if (Na3DNurbsCurve* c = f->curve()) {
        Na3DNurbsCurve present = *c;
        *c = m_curve;
        m_curve = std::move(present);
    }
    m_material = f->setMaterial(m_material);
    const bool selected = f->isSelected();
    f->setSelected(m_selected);
    m_selected = selected;
    std::swap(f->m_renderRadius, m_renderRadius);
    std::vector<bool> present = f->breakPointSelection();
    f->restoreBreakPointSelection(m_breakSelection);
    m_breakSelection.swap(present);
    std::swap(f->m_divisions, m_divisions);
    std::swap(f->m_drawCurve, m_drawCurve);
    std::swap(f->m_drawControlPolygon, m_drawControlPolygon);
    // The derived data comes last because it has to follow the exchanged curve and divisions;
    // rebuilt earlier, it would describe the state being left.
    f->updateDrawPoints();
    f->updateCornerFlags();
    if (f->curve()) f->curve()->recalcBoundingBox();
    return true;
}

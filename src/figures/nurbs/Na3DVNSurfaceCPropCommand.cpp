/*
 * Exchanges a surface figure's whole state with a saved one, for undo and redo alike. Most values
 * are simply swapped, but the trim curves are held by pointer, so their ownership moves: the saved
 * curves go to the figure, and fresh copies of the figure's own curves take their place in the
 * record. The derived corner and display data is rebuilt after everything has been exchanged.
 */
#include "figures/nurbs/Na3DVNSurfaceCPropCommand.h"

#include <utility>

#include "figures/nurbs/Na3DViewNurbsSurface.h"

namespace {

// Fills both lists with new curves that the caller must delete. A missing curve stays as a null
// entry, so that index k still names the same trim in both lists.
void copyTrims(std::vector<Na3DNurbsCurve*>& model, std::vector<Na2DNurbsCurve*>& parameter,
               const Na3DViewNurbsSurface* figure) {
    std::vector<Na3DNurbsCurve*> m;
    std::vector<Na2DNurbsCurve*> p;
    figure->getTrimCurves(m, p);
    model.clear();
    parameter.clear();
    for (size_t k = 0; k < m.size(); ++k) {
        model.push_back(m[k] ? new Na3DNurbsCurve(*m[k]) : nullptr);
        parameter.push_back(k < p.size() && p[k] ? new Na2DNurbsCurve(*p[k]) : nullptr);
    }
}

}  // namespace

Na3DVNSurfaceCPropCommand::Na3DVNSurfaceCPropCommand(Na3DViewNurbsSurface* figure)
    : m_selected(figure->isSelected()),
      m_breakSelection(figure->breakLineSelection()),
      m_wireframe(figure->m_wireframeDisplay),
      m_surfaceDisplay(figure->m_surfaceDisplay),
      m_controlPolygon(figure->m_controlPolygonDisplay),
      m_divisions(figure->m_divisions),
      m_surface(figure->surface() ? *figure->surface() : Na3DNurbsSurface()),
      m_material(figure->getMaterial()),
      m_figure(figure) {
    copyTrims(m_trims3D, m_trims2D, figure);
}

Na3DVNSurfaceCPropCommand::~Na3DVNSurfaceCPropCommand() {
    deleteTrims();
}

void Na3DVNSurfaceCPropCommand::deleteTrims() {
    for (Na3DNurbsCurve* c : m_trims3D) delete c;
    for (Na2DNurbsCurve* c : m_trims2D) delete c;
    m_trims3D.clear();
    m_trims2D.clear();
}

bool Na3DVNSurfaceCPropCommand::doUndo() {
    Na3DViewNurbsSurface* f = m_figure;
    if (Na3DNurbsSurface* s = f->surface()) {
        Na3DNurbsSurface present = *s;
        *s = m_surface;
        m_surface = std::move(present);
    }
    m_material = f->setMaterial(m_material);
    const bool selected = f->isSelected();
    f->setSelected(m_selected);
    m_selected = selected;
    std::vector<bool> bits = f->breakLineSelection();
    f->restoreBreakLineSelection(m_breakSelection);
    m_breakSelection.swap(bits);
    std::swap(f->m_divisions, m_divisions);
    std::swap(f->m_wireframeDisplay, m_wireframe);
    std::swap(f->m_surfaceDisplay, m_surfaceDisplay);
    std::swap(f->m_controlPolygonDisplay, m_controlPolygon);
    // Trims: the figure takes the saved ones, the record keeps copies of the figure's.
    std::vector<Na3DNurbsCurve*> model;
    std::vector<Na2DNurbsCurve*> parameter;
    // The copies must be taken before clearTrimCurves, after which the figure no longer has these
    // curves.
    copyTrims(model, parameter, f);
    f->clearTrimCurves();
    for (size_t k = 0; k < m_trims3D.size(); ++k)
        f->addTrimCurve(m_trims3D[k], k < m_trims2D.size() ? m_trims2D[k] : nullptr);
    // The figure now owns the curves that were added, so the record must let go of them. After the
    // swap the local vectors hold those pointers and end without deleting them, and the destructor
    // frees only the copies.
    m_trims3D.swap(model);
    m_trims2D.swap(parameter);
    f->updateCornerFlags();
    f->updateDisplayData();
    if (f->surface()) f->surface()->recalcBoundingBox();
    return true;
}

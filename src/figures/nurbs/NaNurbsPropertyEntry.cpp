// The property entries of the curve and surface figures: the dialog over all figures of the kind,
// then the result applied with one property record per figure.
#include <QApplication>

#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/nurbs/ui/NaNurbsCurvePropertyDlg.h"
#include "figures/nurbs/ui/NaNurbsSurfacePropertyDlg.h"

// The values are gathered before the dialog opens, and the figures change only in the apply step
// after OK. A cancelled dialog returns false before that step, so no property record enters the
// composite.
bool Na3DViewNurbsCurve::editProperties(NaCommandComposite* composite,
                                        const std::vector<Na3DViewNurbsCurve*>& figures,
                                        CTalvixDoc* document) {
    if (figures.empty() || !composite) return false;
    // The active window becomes the parent, which keeps the modal dialog in front of it.
    NaNurbsCurvePropertyDlg dialog(NaNurbsCurvePropertyRules::gather(figures), document,
                                   QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return false;
    NaNurbsCurvePropertyRules::apply(composite, figures, dialog.values(), document);
    return true;
}

// Takes the same path as the curve entry with the surface rules. An empty list or a null composite
// is refused first, because the apply step adds its records without testing the composite.
bool Na3DViewNurbsSurface::editProperties(NaCommandComposite* composite,
                                          const std::vector<Na3DViewNurbsSurface*>& figures,
                                          CTalvixDoc* document) {
    if (figures.empty() || !composite) return false;
    NaNurbsSurfacePropertyDlg dialog(NaNurbsSurfacePropertyRules::gather(figures), document,
                                     QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return false;
    NaNurbsSurfacePropertyRules::apply(composite, figures, dialog.values(), document);
    return true;
}

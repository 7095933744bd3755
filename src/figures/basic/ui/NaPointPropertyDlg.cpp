/*
 * Lets the user edit the selected points through one local set of values. That set is gathered
 * from the figures, changed in place by the dialog's widgets, and applied to the figures once the
 * dialog is accepted.
 */
#include "figures/basic/ui/NaPointPropertyDlg.h"

#include "app/NaInputEdit.h"

NaPointPropertyDlg::NaPointPropertyDlg(NaPointProperties& values, CTalvixDoc* document,
                                       QWidget* parent)
    : NaPropertyDialog(QStringLiteral("点の属性"), document, parent) {
    addColourRow(values.material);
    for (Na3DViewInputEdit* e : coordinateGroup(QString(), values.x, values.y, values.z))
        e->setEnabled(!values.coordinatesLocked);
    labelledNumber(QStringLiteral("レンダリング時の半径："), values.radius, 4);
    // The check sees the numbers accept() has just read, because it holds a reference; `values`
    // must therefore outlive the dialog.
    check = [&values] { return naCheckPointProperties(values); };
}

#include <QApplication>

#include "figures/basic/Na3DViewPoint.h"

bool Na3DViewPoint::editProperties(NaCommandComposite* composite,
                                   const std::vector<Na3DViewFigureBase*>& figures,
                                   CTalvixDoc* document) {
    if (figures.empty()) return false;
    NaPointProperties values = naGatherPointProperties(figures, document);
    NaPointPropertyDlg dlg(values, document, QApplication::activeWindow());
    // Cancel leaves before the apply step, so the composite receives nothing from here.
    if (dlg.exec() != QDialog::Accepted) return false;
    naApplyPointProperties(values, figures, document, composite);
    return true;
}

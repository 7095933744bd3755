/*
 * Edits the triangles among the given figures through one shared record of values. The record is
 * gathered from the figures, handed to the dialog by reference, and applied to the figures and the
 * composite only after the dialog is accepted.
 */
#include "figures/basic/ui/NaTrianglePropertyDlg.h"

#include <QApplication>

#include "app/NaInputEdit.h"
#include "figures/basic/Na3DViewTriangle.h"

NaTrianglePropertyDlg::NaTrianglePropertyDlg(NaTriangleProperties& values, CTalvixDoc* document,
                                             QWidget* parent)
    : NaPropertyDialog(QStringLiteral("三角形の属性"), document, parent) {
    addColourRow(values.material);
    const QString titles[3] = {QStringLiteral("第１点"), QStringLiteral("第２点"),
                               QStringLiteral("第３点")};
    for (int k = 0; k < 3; ++k) {
        NaPropertyNumber* v = values.corners[k];
        // A locked record still gets its coordinate fields, but they are disabled, so the corners
        // can be read and not typed over.
        for (Na3DViewInputEdit* e : coordinateGroup(titles[k], v[0], v[1], v[2]))
            e->setEnabled(!values.coordinatesLocked);
    }
    statisticsBox(values.statistics);
}

bool Na3DViewTriangle::editProperties(NaCommandComposite* composite,
                                      const std::vector<Na3DViewFigureBase*>& figures,
                                      CTalvixDoc* document) {
    if (figures.empty()) return false;
    NaTriangleProperties values = naGatherTriangleProperties(figures, document);
    NaTrianglePropertyDlg dlg(values, document, QApplication::activeWindow());
    // Cancel leaves before the apply step, so neither the figures nor the composite are touched.
    if (dlg.exec() != QDialog::Accepted) return false;
    naApplyTriangleProperties(values, figures, document, composite);
    return true;
}

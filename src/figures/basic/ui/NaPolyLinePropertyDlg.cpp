/*
 * Lets the user edit the selected polylines as one set of values: gathered first, bound by
 * reference to the dialog's widgets, then applied after OK. No check is installed, so OK closes
 * the dialog once the typed radius has been read.
 */
#include "figures/basic/ui/NaPolyLinePropertyDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QVBoxLayout>

#include "figures/basic/Na3DViewPolyLine.h"

NaPolyLinePropertyDlg::NaPolyLinePropertyDlg(NaPolyLineProperties& values, CTalvixDoc* document,
                                             QWidget* parent)
    : NaPropertyDialog(QStringLiteral("ポリラインの属性"), document, parent) {
    addColourRow(values.material);
    body()->addWidget(
        checkBox(QStringLiteral("頂点を描画"), values.drawVertices, values.drawVerticesMixed));
    labelledNumber(QStringLiteral("レンダリング時の半径："), values.radius, 4);
    statisticsBox(values.statistics);
}

bool Na3DViewPolyLine::editProperties(NaCommandComposite* composite,
                                      const std::vector<Na3DViewFigureBase*>& figures,
                                      CTalvixDoc* document) {
    if (figures.empty()) return false;
    NaPolyLineProperties values = naGatherPolyLineProperties(figures);
    // The dialog keeps references into `values`, so the struct is declared first and destroyed
    // last.
    NaPolyLinePropertyDlg dlg(values, document, QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted) return false;
    naApplyPolyLineProperties(values, figures, document, composite);
    return true;
}

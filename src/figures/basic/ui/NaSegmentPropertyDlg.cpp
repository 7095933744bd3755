/*
 * Lets the user edit the selected segments through one set of values, gathered from the figures
 * and applied back after OK. The dialog binds its widgets directly to that set, which must outlive
 * it. Its number fields are registered as start 0 to 2, end 3 to 5 and radius 6.
 */
#include "figures/basic/ui/NaSegmentPropertyDlg.h"

#include <QApplication>

#include "app/NaInputEdit.h"
#include "figures/basic/Na3DViewSegment.h"

NaSegmentPropertyDlg::NaSegmentPropertyDlg(NaSegmentProperties& values, CTalvixDoc* document,
                                           QWidget* parent)
    : NaPropertyDialog(QStringLiteral("線分の属性"), document, parent) {
    addColourRow(values.material);
    // `v` points at the caller's own three numbers, not at copies, so typed coordinates land in
    // `values`; comparing addresses picks the title.
    for (auto* v : {values.start, values.end}) {
        const QString title = v == values.start ? QStringLiteral("始点") : QStringLiteral("終点");
        for (Na3DViewInputEdit* e : coordinateGroup(title, v[0], v[1], v[2]))
            e->setEnabled(!values.coordinatesLocked);
    }
    labelledNumber(QStringLiteral("レンダリング時の半径："), values.radius, 4);
    statisticsBox(values.statistics);
}

bool Na3DViewSegment::editProperties(NaCommandComposite* composite,
                                     const std::vector<Na3DViewFigureBase*>& figures,
                                     CTalvixDoc* document) {
    if (figures.empty()) return false;
    NaSegmentProperties values = naGatherSegmentProperties(figures, document);
    NaSegmentPropertyDlg dlg(values, document, QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted) return false;
    naApplySegmentProperties(values, figures, document, composite);
    return true;
}

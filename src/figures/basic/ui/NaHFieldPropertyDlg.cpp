/*
 * Builds the property dialog for height fields and runs it for a selection. The widgets are bound
 * to one set of gathered values, which is applied to the figures after OK; an empty selection or
 * Cancel returns false and changes nothing. Unlike the arc dialog it has no fields that recompute
 * others, but it installs a check of the values.
 */
#include "figures/basic/ui/NaHFieldPropertyDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "figures/basic/Na3DViewHField.h"

NaHFieldPropertyDlg::NaHFieldPropertyDlg(NaHFieldProperties& values, CTalvixDoc* document,
                                         QWidget* parent)
    : NaPropertyDialog(QStringLiteral("高さマップの属性"), document, parent) {
    addColourRow(values.material);
    body()->addWidget(
        checkBox(QStringLiteral("編集画面で面を描画"), values.face, values.faceMixed));
    body()->addWidget(checkBox(QStringLiteral("滑らかに描画"), values.smooth, values.smoothMixed));
    coordinateGroup(QStringLiteral("原点"), values.origin[0], values.origin[1], values.origin[2]);
    coordinateGroup(QStringLiteral("大きさ"), values.width, values.depth, values.height, 4);
    coordinateGroup(QStringLiteral("傾き（回転角度）"), values.angles[0], values.angles[1],
                    values.angles[2], 3,
                    {QStringLiteral("Ｘ軸："), QStringLiteral("Ｙ軸："), QStringLiteral("Ｚ軸：")});
    statisticsBox(values.statistics);
    // The lambda holds a reference to the caller's values, not a copy, so it tests their state at
    // the moment it is called and they must outlive the dialog.
    check = [&values] { return naCheckHFieldProperties(values); };
}

bool Na3DViewHField::editProperties(NaCommandComposite* composite,
                                    const std::vector<Na3DViewFigureBase*>& figures,
                                    CTalvixDoc* document) {
    if (figures.empty()) return false;
    NaHFieldProperties values = naGatherHFieldProperties(figures, document);
    NaHFieldPropertyDlg dlg(values, document, QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted) return false;
    naApplyHFieldProperties(values, figures, document, composite);
    return true;
}

/*
 * Builds the property dialog for arcs and runs it for a selection. The fields edit one shared set
 * of values, and leaving a start-direction, normal or radius field runs a recalculation on that
 * set and refreshes the display if something changed. The selected arcs are touched after OK, when
 * the values are applied to them.
 */
#include "figures/basic/ui/NaArcPropertyDlg.h"

#include <QApplication>

#include "app/NaInputEdit.h"
#include "figures/basic/Na3DViewArc.h"

NaArcPropertyDlg::NaArcPropertyDlg(NaArcProperties& values, CTalvixDoc* document, QWidget* parent)
    : NaPropertyDialog(QStringLiteral("円弧の属性"), document, parent), m_values(values) {
    addColourRow(values.material);
    for (Na3DViewInputEdit* e : coordinateGroup(QStringLiteral("中心"), values.centre[0],
                                                values.centre[1], values.centre[2]))
        e->setEnabled(!values.centreLocked);
    const auto start = coordinateGroup(QStringLiteral("開始方向"), values.start[0], values.start[1],
                                       values.start[2]);
    const auto normal = coordinateGroup(QStringLiteral("法線"), values.normal[0], values.normal[1],
                                        values.normal[2]);
    Na3DViewInputEdit* radius = labelledNumber(QStringLiteral("半径："), values.radius, 4);
    labelledNumber(QStringLiteral("角度："), values.angle, 3);
    labelledNumber(QStringLiteral("レンダリング時の半径："), values.renderRadius, 4);
    // Reads the fields first so that the update works on what was just typed. The update is
    // captured by value because the parameter is gone when the signal arrives.
    auto live = [this](Na3DViewInputEdit* edit, std::function<bool()> update) {
        connect(edit, &QLineEdit::editingFinished, this, [this, update] {
            readFields();
            if (update()) showFields();
        });
    };
    for (int a = 0; a < 3; ++a) {
        // The axis index tells the update which component was edited.
        live(start[a], [this, a] { return naArcStartEdited(m_values, a); });
        live(normal[a], [this, a] { return naArcNormalEdited(m_values, a); });
    }
    live(radius, [this] { return naArcRadiusEdited(m_values); });
}

bool Na3DViewArc::editProperties(NaCommandComposite* composite,
                                 const std::vector<Na3DViewFigureBase*>& figures,
                                 CTalvixDoc* document) {
    if (figures.empty()) return false;
    NaArcProperties values = naGatherArcProperties(figures, document);
    // The dialog keeps a reference to values, so values is declared first and outlives it.
    NaArcPropertyDlg dlg(values, document, QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted) return false;
    naApplyArcProperties(values, figures, document, composite);
    return true;
}

#pragma once

#include <QDialog>

#include "commands/NaCurveCommands.h"

class QCheckBox;

// Dialog 373 "等間隔にする": the surface directions to respace. Every opening starts with both
// ticked; nothing is remembered.
class NaCurveAndSurfaceUniformDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaCurveAndSurfaceUniformDlg(QWidget* parent = nullptr);

    NaCurveCommands::NaUniformOptions options() const;
    QCheckBox* uBox() const { return m_u; }
    QCheckBox* vBox() const { return m_v; }

private:
    QCheckBox* m_u;
    QCheckBox* m_v;
};

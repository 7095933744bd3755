#pragma once

#include <QDialog>
#include <QString>

#include "fileio/exchange/NaArcImportChoice.h"

class QLabel;
class QRadioButton;
class Na3DViewInputEdit;

// The maximum angle of the arc dialog as typed: its value in degrees, or the message that keeps
// the dialog open ("数字を入力してください。", or the range 0.001 to 180).
QString naCheckArcImportAngle(const QString& text, double& angle);

// Dialog 517 "ポリラインの円弧": how the curved segments of polylines in an imported file are
// read, either divided into straight lines of at most a maximum angle, or as arc figures. It
// starts from the choice remembered in this run; OK checks the angle and remembers the choice
// (the angle in whole degrees). There is no Cancel: closing it without OK keeps what the last
// click of a radio button read, and remembers nothing.
class NaReadArcSetupDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaReadArcSetupDlg(QWidget* parent = nullptr);

    // The choice the read uses.
    NaArcImportChoice choice() const { return m_choice; }

    QRadioButton* m_lines;  // 1768 "直線で分割して近似"
    QRadioButton* m_arcs;   // 1767 "円弧図形を作成"
    Na3DViewInputEdit* m_angle;  // 1309
    QLabel* m_angleLabel;        // 1930

    void accept() override;

private:
    // Reads the controls into the choice; false (choice unchanged) when the angle is refused.
    bool readControls(QString* message);
    void onModeClicked();

    NaArcImportChoice m_choice;
};

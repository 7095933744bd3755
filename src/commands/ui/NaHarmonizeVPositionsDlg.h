#pragma once

#include <QDialog>

#include "commands/NaCommandOptions.h"

class QLineEdit;

// Dialog 471 "頂点の位置を合わせる": the largest distance over which a vertex snaps onto an
// earlier one. A plain edit read as a number; the distance is kept for the next opening while
// the program runs.
class NaHarmonizeVPositionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaHarmonizeVPositionsDlg(QWidget* parent = nullptr);

    NaHarmonizeOptions options() const { return m_options; }
    static NaHarmonizeOptions& remembered();

    QLineEdit* distanceEdit() const { return m_distance; }

public slots:
    void accept() override;

private:
    NaHarmonizeOptions m_options;
    QLineEdit* m_distance;
};

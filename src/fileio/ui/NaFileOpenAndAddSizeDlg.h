#pragma once

#include <QDialog>

#include "fileio/NaImportPlacement.h"

class QRadioButton;

// Dialog 230 "読み込む場所を指定": keep the file's position, or set the figures into the 3D
// cursor by one of three size modes. It starts from the choice of the last import and stores its
// choice back when it closes. OK only.
class NaFileOpenAndAddSizeDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaFileOpenAndAddSizeDlg(QWidget* parent = nullptr);
    ~NaFileOpenAndAddSizeDlg() override;

    NaImportPlacementChoice choice() const;

    QRadioButton* m_atCursor;
    QRadioButton* m_keepPosition;
    QRadioButton* m_sizes[3];

private:
    void updateSizeButtons();
};

#pragma once

#include <QDialog>

class QRadioButton;

// "読み込む場所を指定": where imported figures go. Placement 0 at the 3D cursor, 1 where the file
// puts them; sizing 0 fitted to the cursor's size, 1 position only, 2 keeping the proportions.
// The choices live for the rest of the run (placement 1 and sizing 0 at program start); with
// placement 1 the sizing buttons are disabled.
class NaFileOpenAndAddSizeDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaFileOpenAndAddSizeDlg(QWidget* parent = nullptr);
    ~NaFileOpenAndAddSizeDlg() override;

    int placement() const;
    int sizing() const;
    bool sizingEnabled() const;
    static int lastPlacement();
    static int lastSizing();

private:
    void updateSizingButtons();

    QRadioButton* placements_[2];
    QRadioButton* sizings_[3];
};

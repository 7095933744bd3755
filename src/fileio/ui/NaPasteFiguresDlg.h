#pragma once

#include <QDialog>

class QRadioButton;

// "図形の貼り付け": before a paste, whether the figures are fitted into the 3D cursor's box (0) or
// keep their coordinates (1), and how they are fitted (0 to the cursor's size, 1 position only,
// 2 keeping the proportions). The choices at every close (OK or Cancel) are offered again for the
// rest of the run; both are 0 at program start. With placement 1 the fit buttons are disabled.
class NaPasteFiguresDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaPasteFiguresDlg(QWidget* parent = nullptr);
    ~NaPasteFiguresDlg() override;

    int placement() const;
    int fit() const;
    bool fitButtonsEnabled() const;
    static int lastPlacement();
    static int lastFit();

private:
    void updateFitButtons();

    QRadioButton* placements_[2];
    QRadioButton* fits_[3];
};

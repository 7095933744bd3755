#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;

// The modeless dialog of the edge flip tool ("辺の交換"): whether a flip that would change the
// texture is refused (on at the first use, remembered for the rest of the run). Enter and
// Escape end the tool.
class NaEdgeFlipDlg : public QDialog {
    Q_OBJECT
public:
    NaEdgeFlipDlg();
    ~NaEdgeFlipDlg() override;

    bool keepsTextures() const;

    std::function<void()> close;
    QCheckBox* keepTexturesCheck;

public slots:
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
};

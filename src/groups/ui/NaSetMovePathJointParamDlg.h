#pragma once

#include <QDialog>
#include <functional>

class QPushButton;

// "曲線の選択", the modeless dialog of the path joint placement tool: a NURBS curve picked in a
// view becomes the joint's path. OK is enabled only while a curve is picked; Cancel takes the
// new joint back.
class NaSetMovePathJointParamDlg : public QDialog {
    Q_OBJECT
public:
    NaSetMovePathJointParamDlg();

    void setPicked(bool picked);
    bool picked() const { return m_picked; }

    std::function<void()> finish;
    QPushButton* okButton;

public slots:
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_picked = false;
};

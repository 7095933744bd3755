#pragma once

#include <QDialog>
#include <functional>

#include "foundation/Na3DPoint.h"

class Na3DViewInputEdit;

// "関節の位置", the modeless dialog of the joint placement tool: the joint's position and its
// direction (in the current user coordinate system), which two clicks in a view fill in or the
// user types. OK and "ｷｬﾝｾﾙ" end the tool; the OK flag says which.
class NaSetJointParamDlg : public QDialog {
    Q_OBJECT
public:
    NaSetJointParamDlg();

    void showValues(const Na3DPoint& position, const Na3DPoint& direction);
    // False after a field's message (the tool then stays).
    bool readValues(Na3DPoint& position, Na3DPoint& direction);

    bool okFlag = false;
    std::function<void()> finish;
    Na3DViewInputEdit* edits[6];

public slots:
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
};

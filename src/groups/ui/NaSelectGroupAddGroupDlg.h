#pragma once

#include <QDialog>
#include <string>

#include "groups/NaJointSettings.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "グループ/関節の追加": the name and type of a new group or joint ("グループ" or "関節" with a
// kind: "移動", "回転", "拡大", "自由回転", "移動経路") and, behind "詳細...", the joint's settings.
// The kind, the choice, the bone flag, the follow-path flag and the weights of the last OK are
// the next dialog's start; names, ranges and the limits flag are not remembered.
class NaSelectGroupAddGroupDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaSelectGroupAddGroupDlg(QWidget* parent = nullptr);

    void setName(const std::wstring& name);
    std::wstring name() const;
    bool isJoint() const;
    int kindIndex() const;
    const NaJointSettings& settings() const { return m_settings; }
    QWidget* control(int id) const;

public slots:
    void accept() override;
    // "詳細...": the kind's detail dialog (modal).
    void openDetails();

private:
    void updateEnabling();

    NaJointSettings m_settings;
    QLineEdit* m_name;
    QRadioButton* m_group;
    QRadioButton* m_joint;
    QComboBox* m_kind;
    QPushButton* m_details;
};

#pragma once

#include <QDialog>
#include <string>

#include "groups/NaJointSettings.h"

class QCheckBox;
class QLabel;
class Na3DViewInputEdit;

// The detail dialog of one joint kind ("移動関節の詳細", "回転関節の詳細", "拡大関節の詳細",
// "自由回転関節の詳細" or "移動経路関節の詳細"), opened by "詳細..." of the new-group dialog and of the
// group property dialog: the movable range ("可動範囲を指定" and its limits, angles shown in
// degrees), the bone flag ("ボーン") with its origin and tip weights, and for a path joint only
// "経路に沿って向きを変える". When the bone state may not change, checking "ボーン" shows the
// caller's message and the check returns.
//
// Control ids are the widgets' object names ("1792", "1793" ...). The settings are read back
// after OK (ranges in radians for the angle kinds, each range in order).
class NaSelectGroupAddGroupDetailDlg : public QDialog {
    Q_OBJECT
public:
    // kindIndex: 0 translation, 1 rotation, 2 scale, 3 free rotation, 4 move along a path.
    NaSelectGroupAddGroupDetailDlg(int kindIndex, const NaJointSettings& settings,
                                   bool boneMayChange, const std::wstring& boneMessage,
                                   QWidget* parent = nullptr);

    const NaJointSettings& settings() const { return m_settings; }
    QWidget* control(int id) const;

public slots:
    void accept() override;

private:
    void updateEnabling();

    int m_kind;
    NaJointSettings m_settings;
    bool m_boneMayChange;
    std::wstring m_boneMessage;
    QCheckBox* m_limits = nullptr;
    QCheckBox* m_bone = nullptr;
    QCheckBox* m_follow = nullptr;
    Na3DViewInputEdit* m_min1 = nullptr;
    Na3DViewInputEdit* m_max1 = nullptr;
    Na3DViewInputEdit* m_min2 = nullptr;
    Na3DViewInputEdit* m_max2 = nullptr;
    Na3DViewInputEdit* m_origin = nullptr;
    Na3DViewInputEdit* m_tip = nullptr;
    QLabel* m_weightLabels[3] = {nullptr, nullptr, nullptr};
};

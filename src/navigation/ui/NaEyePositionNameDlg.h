#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QLineEdit;

// The name and the "ファイルを開いた時の視点位置" flag of a saved eye position, asked modally. Two
// dialogs share it: registering the current viewpoint and the properties of a saved one.
class NaEyePositionNameDlg : public QDialog {
    Q_OBJECT
public:
    NaEyePositionNameDlg(const QString& title, const QString& resource, QWidget* parent);

    // Fields in, then out after OK.
    void setValues(const std::wstring& name, bool applyOnOpen);
    std::wstring name() const;
    bool applyOnOpen() const;

    QLineEdit* nameEdit() const { return m_name; }
    QCheckBox* applyOnOpenCheck() const { return m_check; }

private:
    QLineEdit* m_name;
    QCheckBox* m_check;
};

// Dialog 674 "現在の視点位置の登録": starts with an empty name and the flag off; the caller fills
// in the proposed name.
class NaRegisterCurrentEyePositionDlg : public NaEyePositionNameDlg {
    Q_OBJECT
public:
    explicit NaRegisterCurrentEyePositionDlg(QWidget* parent = nullptr)
        : NaEyePositionNameDlg(QStringLiteral("現在の視点位置の登録"), QStringLiteral("674"),
                               parent) {}
};

// Dialog 448 "視点位置の属性".
class NaEyePositionPropertyDlg : public NaEyePositionNameDlg {
    Q_OBJECT
public:
    explicit NaEyePositionPropertyDlg(QWidget* parent = nullptr)
        : NaEyePositionNameDlg(QStringLiteral("視点位置の属性"), QStringLiteral("448"), parent) {}
};

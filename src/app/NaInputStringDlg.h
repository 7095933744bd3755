#pragma once

#include <QDialog>

class Na3DViewInputEdit;
class QLineEdit;

// Asks for one line of text (group, pose and part names). The caller may preset `value`; after
// OK it holds the text typed, after Cancel it keeps the preset.
class NaInputStringDlg : public QDialog {
    Q_OBJECT
public:
    NaInputStringDlg(const QString& title, const QString& prompt, QWidget* parent = nullptr);

    QString value;
    int exec() override;

    Na3DViewInputEdit* edit() const { return edit_; }

    void accept() override;

private:
    Na3DViewInputEdit* edit_;
    QLineEdit* prompt_;
};

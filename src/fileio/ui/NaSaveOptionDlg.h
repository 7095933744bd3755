#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QTextEdit;

// "保存の設定": whether a preview picture is saved in the document, and the document's memo.
class NaSaveOptionDlg : public QDialog {
    Q_OBJECT
public:
    NaSaveOptionDlg(bool savePreview, const std::wstring& memo, QWidget* parent = nullptr);

    bool savePreview() const;
    std::wstring memo() const;

private:
    QCheckBox* preview_;
    QTextEdit* memo_;
};

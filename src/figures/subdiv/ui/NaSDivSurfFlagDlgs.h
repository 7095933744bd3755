#pragma once

#include <QDialog>
#include <functional>

class QPushButton;

// The small modeless dialogs of the crease tool (670 "折り目の設定") and the cusp tool (405
// "尖点の設定"): one button sets the flag on the selection, one clears it, and "閉じる" (or
// Enter, Escape) ends the tool. The tool owns the dialog and keeps the buttons' enabled state.
class NaSDivSurfFlagDlg : public QDialog {
    Q_OBJECT
public:
    NaSDivSurfFlagDlg(const QString& title, const QString& setText, const QString& clearText);

    std::function<void(bool)> apply;  // true: set the flag, false: clear it
    std::function<void()> close;      // ends the tool

    QPushButton* setButton;
    QPushButton* clearButton;

public slots:
    void accept() override;
    void reject() override;
};

class NaSetupSDivSurfCreaseDlg : public NaSDivSurfFlagDlg {
    Q_OBJECT
public:
    NaSetupSDivSurfCreaseDlg()
        : NaSDivSurfFlagDlg(QStringLiteral("折り目の設定"), QStringLiteral("折り目をつける"),
                            QStringLiteral("折り目解除")) {}
};

class NaSetupSDivSurfCuspDlg : public NaSDivSurfFlagDlg {
    Q_OBJECT
public:
    NaSetupSDivSurfCuspDlg()
        : NaSDivSurfFlagDlg(QStringLiteral("尖点の設定"), QStringLiteral("尖らせる"),
                            QStringLiteral("尖点解除")) {}
};

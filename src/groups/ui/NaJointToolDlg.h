#pragma once

#include <QDialog>
#include <functional>

// What the modeless dialogs of the joint moving tools share: the tool owns the dialog, and
// "閉じる", Enter, Escape and the close box all call `close` (the tool's end destroys the
// window) instead of closing it.
class NaJointToolDlg : public QDialog {
    Q_OBJECT
public:
    std::function<void()> close;

public slots:
    void accept() override;
    void reject() override;

protected:
    NaJointToolDlg(const QString& title, const QString& objectName);
    void closeEvent(QCloseEvent* event) override;
};

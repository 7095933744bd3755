#pragma once

#include <QDialog>
#include <functional>

class NaDlgExpandButton;
class QPushButton;

// What the modeless dialogs of the generating tools share: a tool window of the main window
// (its tool shows it with NaToolWindow) that opens without taking the focus, owned by its tool.
// Enter, Escape, Cancel and the close box call `close` instead of closing the window (the
// tool's end destroys it); a dialog whose OK does more overrides `accept`. The OK and Cancel
// buttons, where the dialog has them, are made by `makeOkCancel` and placed by the dialog.
class NaGenerateToolDlg : public QDialog {
    Q_OBJECT
public:
    std::function<void()> close;

    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public slots:
    void accept() override;
    void reject() override;

protected:
    explicit NaGenerateToolDlg(const QString& title);

    // OK (the default button, with `okText`) and "ｷｬﾝｾﾙ", wired to accept and reject.
    void makeOkCancel(const QString& okText = QStringLiteral("OK"));
    // Hides (`collapsed`) or shows the lower part of an expanding dialog, turns its expand
    // button to ">>" or "<<" and fits the window to what is shown.
    void showLowerPart(QWidget* lower, NaDlgExpandButton* button, bool collapsed);
    void closeEvent(QCloseEvent* event) override;
};

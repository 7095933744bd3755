#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QRadioButton;

// The small modeless option dialog of the figure selection tool ("図形の選択"): the selection
// mode and the same-group option. It has no buttons; Enter and Esc end the tool.
class NaSelectionDlg : public QDialog {
    Q_OBJECT

public:
    NaSelectionDlg();

    int selectionMode() const;
    bool sameGroup() const;
    void setSelectionMode(int mode);
    void setSameGroup(bool on);
    // Writes the options into the process-wide store.
    void storeOptions() const;

    std::function<void()> onModeChanged;
    std::function<void()> onFinish;

    QRadioButton* rectangleRadio;  // 1304
    QRadioButton* polygonRadio;    // 1306
    QCheckBox* sameGroupCheck;     // 1666

public slots:
    void accept() override;
    void reject() override;
};

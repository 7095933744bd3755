#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The two modeless dialogs of the selection before a command. The figure dialog offers the
// selection mode and the same-group option; the part dialog the two part options. Both show the
// message, a switch to the other mode, OK and Cancel. They never close themselves.
class NaSelectionBeforeCommandDlg : public QDialog {
    Q_OBJECT

public:
    explicit NaSelectionBeforeCommandDlg(bool partDialog);

    bool isPartDialog() const { return m_part; }
    void setMessage(const std::wstring& text);
    std::wstring message() const;
    int selectionMode() const;
    bool sameGroup() const;
    bool onlySelectedFigures() const;
    bool frontOnly() const;
    void storeOptions() const;

    std::function<void()> onModeChanged;
    std::function<void()> onSwitch;
    std::function<void(int)> onFinish;  // 0 OK, 1 Cancel

    QPlainTextEdit* messageEdit;             // 1003
    QRadioButton* rectangleRadio = nullptr;  // 1304
    QRadioButton* polygonRadio = nullptr;    // 1306
    QCheckBox* sameGroupCheck = nullptr;     // 1666
    QCheckBox* onlySelectedCheck = nullptr;  // 1667
    QCheckBox* frontOnlyCheck = nullptr;     // 1708
    QPushButton* switchButton;               // 2097 / 2100
    QPushButton* okButton;                   // 1
    QPushButton* cancelButton;               // 2

public slots:
    void accept() override;
    void reject() override;

private:
    bool m_part;
    std::wstring m_message;  // as given, with its CR LF line breaks
};

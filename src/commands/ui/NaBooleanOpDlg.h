#pragma once

#include <QDialog>
#include <string>

#include "commands/NaCommandOptions.h"

class QPlainTextEdit;
class QRadioButton;

// Dialog 358 "三角形メッシュのブーリアン演算": the choice between "交差計算", "和演算" and
// "積演算". It starts from the choice last confirmed while the program runs. Restricted (an open
// mesh was selected), only "交差計算" can be chosen and a note below the choices says why;
// otherwise the note is hidden and the dialog shrinks to the choices and buttons.
class NaBooleanOpDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaBooleanOpDlg(QWidget* parent = nullptr);

    // Chooses "交差計算", disables the other two and shows the note. Call before exec().
    void allowIntersectionOnly();

    NaBooleanOptions options() const { return m_options; }
    bool restricted() const { return m_restricted; }
    const std::wstring& note() const { return m_note; }

    // The choice confirmed last (0 until the first OK).
    static int rememberedChoice();
    static void setRememberedChoice(int choice);

    QRadioButton* choiceButton(int choice) const { return m_buttons[choice]; }
    QPlainTextEdit* noteEdit() const { return m_noteEdit; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    NaBooleanOptions m_options;
    bool m_restricted = false;
    std::wstring m_note;
    QRadioButton* m_buttons[3];
    QPlainTextEdit* m_noteEdit;
};

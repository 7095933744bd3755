#pragma once

#include <QDialog>
#include <string>

class QPlainTextEdit;
class QPushButton;

// Dialog 143 "各種情報": the scene-information text in a read-only, scrolling field and the
// button 閉じる, which closes it.
class CWorldInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CWorldInfoDlg(QWidget* parent = nullptr);

    // Puts the text into the field (set before the dialog is shown).
    void setText(const std::wstring& text);
    const std::wstring& text() const { return m_text; }

    QPlainTextEdit* field() const { return m_field; }
    QPushButton* closeButton() const { return m_close; }

private:
    std::wstring m_text;
    QPlainTextEdit* m_field;
    QPushButton* m_close;
};

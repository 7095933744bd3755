#pragma once

#include <QDialog>

class QPlainTextEdit;

// Shows a long text in a read-only box with the button "閉じる".
class NaMessageDlg : public QDialog {
    Q_OBJECT
public:
    NaMessageDlg(const QString& title, QWidget* parent = nullptr);

    QString message;
    int exec() override;
    QString shownText() const;

private:
    QPlainTextEdit* box_;
};

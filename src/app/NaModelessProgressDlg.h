#pragma once

#include <QDialog>

class QLineEdit;
class QProgressBar;

// The modeless "計算中..." window of long computations on the user-interface thread, a tool
// window of the main window that holds `parent`. The caller creates, shows, updates and destroys
// it; every update repaints at once, so the window stays current while the caller computes
// without a message loop.
class NaModelessProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaModelessProgressDlg(QWidget* parent = nullptr);

    // A fraction 0..1: shown as a whole percentage; above 1 shows 100, below 0 shows 0.
    void setProgress(double fraction);
    void setText(const QString& text);
    void setDetailText(const QString& text);

    int position() const;
    QString text() const;
    QString detailText() const;

    // The percentage a fraction shows as.
    static int percentOf(double fraction);

private:
    void refresh();

    QProgressBar* bar_;
    QLineEdit* text_;
    QLineEdit* detail_;
};

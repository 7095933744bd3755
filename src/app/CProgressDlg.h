#pragma once

#include <QDialog>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class QLabel;
class QProgressBar;

// The modal "ファイルの読み込み" dialog in front of a file-loading worker thread. The
// user-interface thread runs the dialog; the worker waits until it is on screen, reports progress
// through the setters and closes it when done. Cancel ends the dialog at once; the worker sees
// isCancelled() and stops, and runLoader() joins it before the dialog or the document is used
// again.
class CProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CProgressDlg(QWidget* parent = nullptr);
    ~CProgressDlg() override;

    // Worker side (also callable before the dialog runs). Ignored after Cancel; a position above
    // 100 is ignored. Values given before the first paint are shown when the window opens.
    void SetText(const QString& text);
    void SetSubText(const QString& text);
    void SetPos(int pos);

    // Worker side: returns once the dialog has painted (true), or false when it was cancelled or
    // did not show within the time limit.
    bool WaitUntilShown(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // Worker side: waits for the first paint, then closes the dialog with OK unless cancelled.
    void WaitAndClose(std::chrono::milliseconds limit = std::chrono::seconds(30));

    bool isCancelled() const { return cancelled_.load(); }
    // The flag itself, for workers that poll it at every step.
    const std::atomic<bool>& cancelFlag() const { return cancelled_; }
    bool isShown() const { return shown_.load(); }

    // What the controls show (user-interface thread).
    QString text() const;
    QString subText() const;
    int position() const;

    // Runs `work` on a worker thread behind this dialog and joins it before returning. True when
    // the dialog was closed by the work (not cancelled). Throws std::system_error, before the
    // dialog shows and without running `work`, where the system refuses the thread.
    bool runLoader(const std::function<void(CProgressDlg&)>& work);

    // Cancel: the dialog ends with Rejected and later progress calls are ignored.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyPending();

    QLabel* textLabel_;
    QLabel* subTextLabel_;
    QProgressBar* bar_;
    std::atomic<bool> shown_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> closeRequested_{false};
    mutable std::mutex mutex_;
    std::condition_variable shownCv_;
    QString pendingText_, pendingSubText_;
    int pendingPos_ = 0;
};

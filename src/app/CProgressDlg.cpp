/*
 * Runs a loading function on a worker thread while a modal dialog shows its progress. The setters
 * store values under a mutex and queue applyPending, which copies them to the widgets on the
 * dialog's own thread. The flags for shown and cancelled, with a condition variable, make the
 * worker wait for the first paint before it asks the dialog to close.
 */
#include "app/CProgressDlg.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <thread>

CProgressDlg::CProgressDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("ファイルの読み込み"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    textLabel_ = new QLabel(this);
    textLabel_->setMinimumHeight(2 * fontMetrics().height());
    textLabel_->setWordWrap(true);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    auto* bottom = new QHBoxLayout;
    subTextLabel_ = new QLabel(this);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    connect(cancel, &QPushButton::clicked, this, &CProgressDlg::reject);
    bottom->addWidget(subTextLabel_, 1);
    bottom->addWidget(cancel);
    layout->addWidget(textLabel_);
    layout->addWidget(bar_);
    layout->addLayout(bottom);
    resize(360, 130);
}

CProgressDlg::~CProgressDlg() = default;

// Must run on the dialog's thread. The lock is released before the widgets change, so the worker
// never waits for them. Each call shows the latest values, so of several queued calls the later
// ones may change nothing.
void CProgressDlg::applyPending() {
    QString text, sub;
    int pos;
    {
        std::lock_guard lock(mutex_);
        text = pendingText_;
        sub = pendingSubText_;
        pos = pendingPos_;
    }
    textLabel_->setText(text);
    subTextLabel_->setText(sub);
    bar_->setValue(pos);
}

void CProgressDlg::SetText(const QString& text) {
    if (cancelled_) return;
    {
        std::lock_guard lock(mutex_);
        pendingText_ = text;
    }
    QMetaObject::invokeMethod(
        this, [this] { applyPending(); }, Qt::QueuedConnection);
}

void CProgressDlg::SetSubText(const QString& text) {
    if (cancelled_) return;
    {
        std::lock_guard lock(mutex_);
        pendingSubText_ = text;
    }
    QMetaObject::invokeMethod(
        this, [this] { applyPending(); }, Qt::QueuedConnection);
}

void CProgressDlg::SetPos(int pos) {
    // A position outside 0 to 100 is dropped, not clamped: 101 leaves the bar where it was.
    if (cancelled_ || pos > 100 || pos < 0) return;
    {
        std::lock_guard lock(mutex_);
        pendingPos_ = pos;
    }
    QMetaObject::invokeMethod(
        this, [this] { applyPending(); }, Qt::QueuedConnection);
}

QString CProgressDlg::text() const {
    return textLabel_->text();
}
QString CProgressDlg::subText() const {
    return subTextLabel_->text();
}
int CProgressDlg::position() const {
    return bar_->value();
}

void CProgressDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (!shown_) {
        {
            // Setting the flag under the mutex keeps a waiter from missing the wake-up between its
            // test and its sleep.
            std::lock_guard lock(mutex_);
            shown_ = true;
        }
        shownCv_.notify_all();
    }
}

// Cancelling does not stop the worker; it wakes a waiting one and turns its later setter calls
// into no-ops.
void CProgressDlg::reject() {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        shown_ = false;
    }
    shownCv_.notify_all();
    QDialog::reject();
}

// False on a timeout as well as on a cancel.
bool CProgressDlg::WaitUntilShown(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return shownCv_.wait_for(lock, limit, [this] { return shown_.load() || cancelled_.load(); }) &&
           !cancelled_;
}

void CProgressDlg::WaitAndClose(std::chrono::milliseconds limit) {
    if (!WaitUntilShown(limit)) return;
    // The first caller to get here posts the close; later ones find true and leave.
    if (closeRequested_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The user may cancel after this call was queued, and the dialog must then stay
            // rejected.
            if (!cancelled_) accept();
        },
        Qt::QueuedConnection);
}

bool CProgressDlg::runLoader(const std::function<void(CProgressDlg&)>& work) {
    cancelled_ = false;
    shown_ = false;
    closeRequested_ = false;
    applyPending();
    // Where the system refuses the thread, std::system_error leaves here before the dialog runs.
    std::thread worker([this, &work] {
        work(*this);
        // A loader that returns without closing (an error it reported itself) still ends the
        // dialog; a second close request does nothing.
        WaitAndClose();
    });
    const int result = exec();
    // The worker may still be finishing after a cancel: it must be done before anyone touches
    // the dialog or the document it was filling.
    worker.join();
    // With the worker joined it can post nothing more, so this drops its leftover updates before
    // they reach the dialog after the return.
    QCoreApplication::removePostedEvents(this);
    return result == QDialog::Accepted && !cancelled_;
}

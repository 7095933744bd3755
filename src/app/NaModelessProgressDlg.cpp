/*
 * Shows the progress of work that blocks the event loop: each setter stores its value in a child
 * widget and then has refresh() paint the window before returning. The getters read the same
 * widgets, so no separate copy of the state exists.
 */
#include "app/NaModelessProgressDlg.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <cmath>

#include "viewmanager/NaToolWindow.h"

NaModelessProgressDlg::NaModelessProgressDlg(QWidget* parent) {
    setWindowTitle(QStringLiteral("計算中..."));
    NaToolWindow::adopt(this, parent, NaToolWindow::Focus::MovesToWindow);
    auto* layout = new QGridLayout(this);
    text_ = new QLineEdit(this);
    text_->setReadOnly(true);
    detail_ = new QLineEdit(this);
    detail_->setReadOnly(true);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    layout->addWidget(text_, 0, 0);
    layout->addWidget(detail_, 0, 1);
    layout->addWidget(bar_, 1, 0, 1, 2);
    resize(360, 80);
}

int NaModelessProgressDlg::percentOf(double fraction) {
    if (!(fraction > 0)) return 0;  // negative and NaN
    // Truncated, not rounded, so 0.999 shows 99 and 100 appears only once the work is complete.
    // The limit is tested while still a double, because converting a huge value to int would be
    // undefined.
    const double p = std::trunc(fraction * 100.0);
    return p > 100 ? 100 : static_cast<int>(p);
}

void NaModelessProgressDlg::refresh() {
    // repaint() paints synchronously, whereas update() would wait for the event loop.
    if (isVisible()) repaint();
}

void NaModelessProgressDlg::setProgress(double fraction) {
    bar_->setValue(percentOf(fraction));
    refresh();
}

void NaModelessProgressDlg::setText(const QString& text) {
    text_->setText(text);
    refresh();
}

void NaModelessProgressDlg::setDetailText(const QString& text) {
    detail_->setText(text);
    refresh();
}

int NaModelessProgressDlg::position() const {
    return bar_->value();
}
QString NaModelessProgressDlg::text() const {
    return text_->text();
}
QString NaModelessProgressDlg::detailText() const {
    return detail_->text();
}

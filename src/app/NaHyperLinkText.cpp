/*
 * Shows a clickable link as a label and hands a left click to the installed opener, or to the
 * desktop's URL handler when there is none. The pointer events set hovering_ and setLink sets
 * link_; refresh carries both into the palette, tooltip and size, so it has to run after either
 * changes.
 */
#include "app/NaHyperLinkText.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace {
// One opener serves every label; while it is an empty function, clicks go to the desktop service.
std::function<void(const QString&)>& opener() {
    static std::function<void(const QString&)> o;
    return o;
}
}  // namespace

NaHyperLinkText::NaHyperLinkText(const QString& text, QWidget* parent) : QLabel(text, parent) {
    hoverColor_ = palette().color(QPalette::Highlight);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
    if (!text.isEmpty()) link_ = text;
    refresh();
}

void NaHyperLinkText::setOpener(std::function<void(const QString&)> o) {
    opener() = std::move(o);
}

void NaHyperLinkText::setLink(const QString& link) {
    link_ = link;
    if (text().isEmpty()) setText(link_);
    refresh();
}

QColor NaHyperLinkText::currentColor() const {
    return hovering_ ? hoverColor_ : normalColor_;
}

void NaHyperLinkText::refresh() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, currentColor());
    setPalette(p);
    setToolTip(link_);
    adjustSize();
}

void NaHyperLinkText::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    refresh();
    QLabel::enterEvent(event);
}

void NaHyperLinkText::leaveEvent(QEvent* event) {
    hovering_ = false;
    refresh();
    QLabel::leaveEvent(event);
}

void NaHyperLinkText::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // The release must land inside the label, so dragging off it before letting go cancels the
    // click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    const QString target = link_.isEmpty() ? text() : link_;
    if (opener())
        opener()(target);
    else
        QDesktopServices::openUrl(QUrl(target));
}

/*
 * Paints either a borrowed image or a plain colour inside a sunken border, and reports left
 * presses. The last setter called decides which of the two is shown, and both only schedule a
 * repaint.
 */
#include "materials/ui/NaBmpFrame.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "foundation/NaBmp.h"
#include "foundation/NaImageFile.h"

QImage naImageFromBmp(const NaBmp& bmp) {
    return bmpToQImage(bmp);
}

NaBmpFrame::NaBmpFrame(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void NaBmpFrame::setImage(const NaBmp* image) {
    m_image = image;
    m_showColor = false;
    update();
}

void NaBmpFrame::setColor(uint32_t color) {
    m_color = color;
    m_showColor = true;
    update();
}

QSize NaBmpFrame::imageSize() const {
    const QRect inside = contentsRect();
    // With the 1-pixel border, a 104 x 54 widget has a 102 x 52 inside and takes a 100 x 50 image.
    return QSize(std::max(0, inside.width() - 2), std::max(0, inside.height() - 2));
}

QImage NaBmpFrame::grabImage() {
    return grab().toImage();
}

void NaBmpFrame::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    const QRect inside = contentsRect();
    if (m_showColor) {
        // Red is the low byte: 0x00FF8000 paints red 0, green 128, blue 255.
        p.fillRect(inside.adjusted(1, 1, -1, -1),
                   QColor(m_color & 0xFF, (m_color >> 8) & 0xFF, (m_color >> 16) & 0xFF));
        return;
    }
    if (!m_image || !m_image->pixels) return;
    // An image larger than imageSize() is cut off here instead of covering the border.
    p.setClipRect(inside);
    p.drawImage(inside.topLeft() + QPoint(1, 1), naImageFromBmp(*m_image));
}

void NaBmpFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit clicked();
    QFrame::mousePressEvent(event);
}

#include "materials/ui/NaBmpFrame.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "foundation/NaBmp.h"

QImage naImageFromBmp(const NaBmp& bmp) {
    QImage image(static_cast<int>(bmp.width), static_cast<int>(bmp.height), QImage::Format_RGB32);
    for (uint32_t y = 0; y < bmp.height; ++y) {
        const uint8_t* row = bmp.pixels + static_cast<size_t>(y) * bmp.rowBytes;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(bmp.height - 1 - y)));
        for (uint32_t x = 0; x < bmp.width; ++x)
            out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    return image;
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
        p.fillRect(inside.adjusted(1, 1, -1, -1),
                   QColor(m_color & 0xFF, (m_color >> 8) & 0xFF, (m_color >> 16) & 0xFF));
        return;
    }
    if (!m_image || !m_image->pixels) return;
    p.setClipRect(inside);
    p.drawImage(inside.topLeft() + QPoint(1, 1), naImageFromBmp(*m_image));
}

void NaBmpFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit clicked();
    QFrame::mousePressEvent(event);
}

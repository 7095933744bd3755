#include "materials/ui/NaTexturePreviewFrame.h"

#include <QPainter>

#include "foundation/NaBmp.h"
#include "materials/ui/NaBmpFrame.h"

NaTexturePreviewFrame::NaTexturePreviewFrame(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void NaTexturePreviewFrame::setImage(const NaBmp* image) {
    m_image = image;
    update();
}

void NaTexturePreviewFrame::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!m_image || m_image->width == 0 || m_image->height == 0) return;
    const QRect inside = contentsRect();
    const double s = std::min(double(inside.width()) / m_image->width,
                              double(inside.height()) / m_image->height);
    const QSize size(int(m_image->width * s), int(m_image->height * s));
    const QPoint at(inside.left() + (inside.width() - size.width()) / 2,
                    inside.top() + (inside.height() - size.height()) / 2);
    QPainter p(this);
    p.setClipRect(inside);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(at, size), naImageFromBmp(*m_image));
}

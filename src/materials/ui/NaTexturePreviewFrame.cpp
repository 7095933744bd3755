/*
 * Paints a borrowed image inside a sunken border; the pointer is read again at every paint, so the
 * image must stay alive until setImage replaces it.
 */
#include "materials/ui/NaTexturePreviewFrame.h"

#include <QPainter>

#include "app/NaDrawBmp.h"
#include "foundation/NaBmp.h"

NaTexturePreviewFrame::NaTexturePreviewFrame(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void NaTexturePreviewFrame::setImage(const NaBmp* image) {
    m_image = image;
    update();
}

void NaTexturePreviewFrame::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!m_image) return;
    // The fitted rectangle is computed from the size alone, so it is moved to the corner inside
    // the border.
    const QRect inside = contentsRect();
    QPainter p(this);
    p.setClipRect(inside);
    drawBmp(p, *m_image,
            naLetterboxRect(inside.width(), inside.height(), int(m_image->width),
                            int(m_image->height))
                .translated(inside.topLeft()));
}

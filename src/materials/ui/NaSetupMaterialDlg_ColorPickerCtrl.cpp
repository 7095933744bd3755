/*
 * Draws a hue and saturation field or a lightness bar and turns mouse positions into colours. Both
 * types share m_color, kept as RGB and split into HSL whenever a part is needed. The setters only
 * repaint, while pickAt, reached from a press or a drag, also emits colorPicked.
 */
#include "materials/ui/NaSetupMaterialDlg_ColorPickerCtrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

NaSetupMaterialDlg_ColorPickerCtrl::NaSetupMaterialDlg_ColorPickerCtrl(Type type, QWidget* parent)
    : QWidget(parent), m_type(type) {
    setMinimumSize(type == Picker ? QSize(120, 60) : QSize(20, 60));
}

void NaSetupMaterialDlg_ColorPickerCtrl::setColor(const QColor& color) {
    m_color = color.toRgb();
    update();
}

void NaSetupMaterialDlg_ColorPickerCtrl::setLuminance(int lightness) {
    int h, s, l;
    m_color.getHsl(&h, &s, &l);
    // getHsl reports hue -1 for a grey, so the hue is raised to 0 before a colour is built from
    // it.
    m_color = QColor::fromHsl(std::max(h, 0), s, std::clamp(lightness, 0, 255)).toRgb();
    update();
}

void NaSetupMaterialDlg_ColorPickerCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int w = std::max(1, width()), h = std::max(1, height());
    int hue, sat, light;
    m_color.getHsl(&hue, &sat, &light);
    hue = std::max(hue, 0);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = 255 - y * 255 / std::max(1, h - 1);
            // The field is painted at lightness 128 whatever the current colour has, so its hues
            // stay visible even when that colour is black; pickAt keeps the current lightness.
            const QColor c = m_type == Picker
                                 ? QColor::fromHsl(x * 359 / std::max(1, w - 1), v, 128)
                                 : QColor::fromHsl(hue, sat, v);
            image.setPixel(x, y, c.rgb());
        }
    p.drawImage(0, 0, image);
    p.setPen(Qt::black);
    if (m_type == Picker) {
        const int x = hue * (w - 1) / 359, y = (255 - sat) * (h - 1) / 255;
        p.drawEllipse(QPoint(x, y), 3, 3);
    } else {
        const int y = (255 - light) * (h - 1) / 255;
        p.drawLine(0, y, w, y);
    }
}

void NaSetupMaterialDlg_ColorPickerCtrl::pickAt(const QPoint& pos) {
    // A size of at least 2 keeps the divisors w - 1 and h - 1 above zero. The clamp holds a drag
    // that leaves the control at its edge. With h = 61, y = 30 gives 255 - 127 = 128.
    const int w = std::max(2, width()), h = std::max(2, height());
    const int x = std::clamp(pos.x(), 0, w - 1), y = std::clamp(pos.y(), 0, h - 1);
    int hue, sat, light;
    m_color.getHsl(&hue, &sat, &light);
    const int v = 255 - y * 255 / (h - 1);
    if (m_type == Picker)
        m_color = QColor::fromHsl(x * 359 / (w - 1), v, light).toRgb();
    else
        m_color = QColor::fromHsl(std::max(hue, 0), sat, v).toRgb();
    update();
    emit colorPicked();
}

void NaSetupMaterialDlg_ColorPickerCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Set before pickAt, so that a slot of colorPicked already sees dragging() as true.
    m_dragging = true;
    pickAt(event->position().toPoint());
}

void NaSetupMaterialDlg_ColorPickerCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) pickAt(event->position().toPoint());
}

void NaSetupMaterialDlg_ColorPickerCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_dragging) return;
    m_dragging = false;
    emit released();
}

/*
 * Draws push buttons by hand from the palette and converts between packed colours and QColor.
 * paintEvent() asks the virtual getFaceColor() and getTextColor() on each paint, so a subclass
 * changes the look by overriding these alone, as the axis button does with its caption.
 */
#include "app/NaColorButton.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

#include "app/CTalvixApp.h"

// The lowest byte is red: 0x00FF8000 gives red 0, green 128 and blue 255. The top byte is ignored.
QColor naColorFromRef(std::uint32_t ref) {
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                  static_cast<int>((ref >> 16) & 0xFF));
}

// Alpha is not carried over, so a translucent colour comes back opaque.
std::uint32_t naColorToRef(const QColor& c) {
    return naRGB(c.red(), c.green(), c.blue());
}

QColor NaColorButton::getFaceColor() const {
    return palette().color(QPalette::Button);
}

QColor NaColorButton::getTextColor() const {
    return palette().color(QPalette::ButtonText);
}

void NaColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const QPalette& pal = palette();
    const QColor face = getFaceColor();
    // A button held down without the keyboard focus keeps the raised look.
    const bool pressedLook = hasFocus() && isDown();
    p.fillRect(r, face);
    // The second colour is drawn last and so takes the bottom-left and top-right corner pixels.
    auto frame = [&](const QRect& rc, const QColor& tl, const QColor& br) {
        p.setPen(tl);
        p.drawLine(rc.topLeft(), rc.topRight());
        p.drawLine(rc.topLeft(), rc.bottomLeft());
        p.setPen(br);
        p.drawLine(rc.bottomLeft(), rc.bottomRight());
        p.drawLine(rc.topRight(), rc.bottomRight());
    };
    // One pixel in on each side: an 80 by 20 button gets an inner frame of 78 by 18.
    const QRect inner = r.adjusted(1, 1, -1, -1);
    if (pressedLook) {
        frame(r, pal.color(QPalette::Shadow), pal.color(QPalette::Shadow));
        frame(inner, pal.color(QPalette::Dark), pal.color(QPalette::Dark));
    } else {
        frame(r, pal.color(QPalette::Light), pal.color(QPalette::Shadow));
        frame(inner, pal.color(QPalette::Midlight), pal.color(QPalette::Dark));
    }
    p.setPen(getTextColor());
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        QStyleOptionFocusRect opt;
        opt.initFrom(this);
        opt.rect = r.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
    }
}

QColor naAxisColour(int axis) {
    const CTalvixApp* app = CTalvixApp::instance();
    if (!app) return QColor(axis == 0 ? Qt::darkRed : axis == 1 ? Qt::darkGreen : Qt::darkBlue);
    return naColorFromRef(axis == 0   ? app->GetAxisColorX()
                          : axis == 1 ? app->GetAxisColorY()
                                      : app->GetAxisColorZ());
}

// Without an application the caption falls back to the palette's colour, not to the dark axis
// colours of naAxisColour().
QColor NaCoordButton::getTextColor() const {
    const CTalvixApp* app = CTalvixApp::instance();
    if (!app) return NaColorButton::getTextColor();
    const std::uint32_t c = axis == 0   ? app->GetAxisColorX()
                            : axis == 1 ? app->GetAxisColorY()
                                        : app->GetAxisColorZ();
    return naColorFromRef(c);
}

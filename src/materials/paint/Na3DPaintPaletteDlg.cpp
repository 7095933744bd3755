/*
 * Shows the two paint colours as swatches beside a grid of 28 colours, and lets the mouse change
 * both. swatchRect() and cellRect() define the layout for painting and hit testing alike, so the
 * two cannot drift apart. hitTest() turns a point into a number that the mouse handlers map to a
 * swatch or a cell. Closing or rejecting the window goes through the console, which decides
 * whether the palette is shown.
 */
#include "materials/paint/Na3DPaintPaletteDlg.h"

#include <QCloseEvent>
#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>

#include "materials/paint/Na3DPaintConsoleDlg.h"
#include "viewmanager/NaToolWindow.h"

namespace {

// Red goes into the lowest byte: rgb(255, 128, 0) is 0x0080FF. The paint kernels read their
// colours in the same order.
constexpr uint32_t rgb(int r, int g, int b) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

// Neighbouring entries share a column, since cellRect() fills the grid column by column: white
// stands above the light grey. The count 28 is repeated in hitTest() and paintEvent().
constexpr std::array<uint32_t, 28> kDefaults = {
    rgb(255, 255, 255), rgb(170, 170, 170), rgb(85, 85, 85),    rgb(0, 0, 0),
    rgb(255, 0, 0),     rgb(128, 0, 0),     rgb(255, 128, 0),   rgb(128, 128, 0),
    rgb(255, 255, 0),   rgb(128, 255, 0),   rgb(255, 255, 128), rgb(128, 255, 128),
    rgb(0, 255, 0),     rgb(0, 128, 0),     rgb(0, 255, 128),   rgb(0, 128, 128),
    rgb(0, 255, 255),   rgb(0, 128, 255),   rgb(128, 255, 255), rgb(128, 128, 255),
    rgb(0, 0, 255),     rgb(0, 0, 128),     rgb(128, 0, 255),   rgb(128, 0, 128),
    rgb(255, 0, 255),   rgb(255, 0, 128),   rgb(255, 128, 255), rgb(255, 128, 128)};

QColor toQColor(uint32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Layout: the two swatches on the left, the grid of 14 columns and 2 rows beside them.
constexpr int kCell = 18, kStep = 20, kGridLeft = 70, kTop = 8;

// QRect::right() is left + width - 1, hence the + 1. A cell at x = 70 with width 18 is hit from x
// = 71 to 87.
bool strictlyInside(const QRect& r, const QPoint& p) {
    return p.x() > r.left() && p.x() < r.right() + 1 && p.y() > r.top() && p.y() < r.bottom() + 1;
}

}  // namespace

Na3DPaintPaletteDlg::Na3DPaintPaletteDlg(Na3DPaintConsoleDlg* console)
    : m_console(console), m_cells(kDefaults) {
    setObjectName(QStringLiteral("Na3DPaintPaletteDlg"));
    setWindowTitle(QStringLiteral("パレット"));
    NaToolWindow::adopt(this, console ? console->manager() : nullptr,
                        NaToolWindow::Focus::MovesToWindow);
    setFixedSize(kGridLeft + 14 * kStep + 8, kTop + 2 * kStep + 8);
}

Na3DPaintPaletteDlg::ColorChooser& Na3DPaintPaletteDlg::colorChooser() {
    // One chooser is shared by all palettes, and since it is returned by reference, assigning to
    // it replaces it for them all. A cancelled dialog yields an invalid colour and leaves the
    // caller's value alone.
    static ColorChooser chooser = [](uint32_t& color, QWidget* parent) {
        const QColor c = QColorDialog::getColor(toQColor(color), parent);
        if (!c.isValid()) return false;
        color = rgb(c.red(), c.green(), c.blue());
        return true;
    };
    return chooser;
}

QRect Na3DPaintPaletteDlg::swatchRect(int which) const {
    return QRect(8 + which * 28, kTop, 26, 2 * kStep - 2);
}

QRect Na3DPaintPaletteDlg::cellRect(int index) const {
    // Index 5 gives column 2 and row 1, so its cell starts at (110, 28).
    const int c = index / 2, r = index % 2;
    return QRect(kGridLeft + c * kStep, kTop + r * kStep, kCell, kCell);
}

int Na3DPaintPaletteDlg::hitTest(const QPoint& p) const {
    if (strictlyInside(swatchRect(0), p)) return 0;
    if (strictlyInside(swatchRect(1), p)) return 1;
    for (int i = 0; i < 28; ++i)
        if (strictlyInside(cellRect(i), p)) return 2 + i;
    return -1;
}

void Na3DPaintPaletteDlg::setColor(uint32_t color, int button) {
    (button ? m_left : m_right) = color & 0xFFFFFF;
    // The numbering turns round here: swatch 0 shows the left colour, which is button 1.
    update(swatchRect(button ? 0 : 1));
}

void Na3DPaintPaletteDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::black);
    p.setBrush(toQColor(m_left));
    // With a pen, drawRect() covers one pixel more than the given size, so the rectangle is shrunk
    // to stay within its cell.
    p.drawRect(swatchRect(0).adjusted(0, 0, -1, -1));
    p.setBrush(toQColor(m_right));
    p.drawRect(swatchRect(1).adjusted(0, 0, -1, -1));
    for (int i = 0; i < 28; ++i) {
        p.setBrush(toQColor(m_cells[size_t(i)]));
        p.drawRect(cellRect(i).adjusted(0, 0, -1, -1));
    }
}

void Na3DPaintPaletteDlg::mousePressEvent(QMouseEvent* event) {
    const int hit = hitTest(event->position().toPoint());
    // Leaves out both the swatches (0 and 1) and a miss (-1), so the index below cannot be
    // negative.
    if (hit < 2) return;
    const uint32_t c = m_cells[size_t(hit - 2)];
    if (event->button() == Qt::LeftButton) setColor(c, 1);
    if (event->button() == Qt::RightButton) setColor(c, 0);
}

void Na3DPaintPaletteDlg::mouseDoubleClickEvent(QMouseEvent* event) {
    const int hit = hitTest(event->position().toPoint());
    if (hit < 0) return;
    uint32_t& target = hit == 0 ? m_left : hit == 1 ? m_right : m_cells[size_t(hit - 2)];
    // The chooser works on a copy, so a refused choice leaves the target as it was. Qt delivers a
    // press before the double click, so a swatch that took the cell's old colour keeps it when the
    // cell changes.
    uint32_t c = target;
    if (!colorChooser() || !colorChooser()(c, this)) return;
    target = c & 0xFFFFFF;
    update();
}

void Na3DPaintPaletteDlg::closeEvent(QCloseEvent* event) {
    // Refusing the event keeps the window alive, and the console hides it instead.
    event->ignore();
    if (m_console) m_console->setPaletteShown(false);
}

bool Na3DPaintPaletteDlg::event(QEvent* event) {
    // The relay sees the event before QDialog does; an event it takes does not reach the dialog's
    // own handling.
    if (naRelayToMainShortcuts(event)) return true;
    return QDialog::event(event);
}

void Na3DPaintPaletteDlg::reject() {
    // Escape hides the palette as its close box does.
    if (m_console) m_console->setPaletteShown(false);
}

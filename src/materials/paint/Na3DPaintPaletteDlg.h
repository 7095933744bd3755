#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>

class Na3DPaintConsoleDlg;

// "パレット": the two paint colours (left and right mouse button) and a grid of 28 colours to
// choose them from: a click on a cell takes its colour for that button, a double click on a cell
// or a swatch changes it in the colour dialog. The colours start from fixed defaults each time.
class Na3DPaintPaletteDlg : public QDialog {
    Q_OBJECT
public:
    explicit Na3DPaintPaletteDlg(Na3DPaintConsoleDlg* console);

    // Button 1 left, 0 right; colours packed 0x00BBGGRR.
    uint32_t getColor(int button) const { return button ? m_left : m_right; }
    void setColor(uint32_t color, int button);
    uint32_t cellColor(int index) const { return m_cells[size_t(index)]; }

    // What a point of the window lies on: 0 the left swatch, 1 the right swatch, 2 + n grid
    // cell n; -1 nothing (borders included).
    int hitTest(const QPoint& point) const;
    QRect cellRect(int index) const;
    QRect swatchRect(int which) const;

    // The colour dialog of a double click; tests replace it.
    using ColorChooser = std::function<bool(uint32_t& color, QWidget* parent)>;
    static ColorChooser& colorChooser();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void reject() override;

private:
    Na3DPaintConsoleDlg* m_console;
    std::array<uint32_t, 28> m_cells;
    uint32_t m_left = 0x000000;
    uint32_t m_right = 0xFFFFFF;
};

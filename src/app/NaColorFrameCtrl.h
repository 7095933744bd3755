#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <functional>

// A colour swatch: it shows its colour, and a click opens the colour picker. A new colour is
// reported with colorChanged(); cancelling the picker reports nothing.
class NaColorFrameCtrl : public QWidget {
    Q_OBJECT
public:
    explicit NaColorFrameCtrl(QWidget* parent = nullptr);

    std::uint32_t color() const { return color_; }  // 0x00BBGGRR
    void setColor(std::uint32_t c);

    // The picker; tests replace it. Returns an invalid colour on Cancel.
    using Picker = std::function<QColor(const QColor& initial)>;
    static void setPicker(Picker picker);
    // Runs the picker (the colour dialog unless a test replaced it) the way a click does.
    static QColor pickColor(const QColor& initial);

signals:
    void colorChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::uint32_t color_ = 0;
};

#pragma once

#include <QFrame>
#include <cstdint>
#include <functional>

class NaBmp;

// A sunken frame that shows a 24-bit image copied 1:1, its corner one pixel right of and below
// the frame's inner corner (the previews of the material dialogs), or a plain colour (the colour
// swatches). The image is not owned; it is read at every paint.
class NaBmpFrame : public QFrame {
    Q_OBJECT
public:
    explicit NaBmpFrame(QWidget* parent = nullptr);

    // The image to show (null: nothing but the background).
    void setImage(const NaBmp* image);
    const NaBmp* image() const { return m_image; }
    // Shows a colour (0x00BBGGRR) instead of an image.
    void setColor(uint32_t color);
    // The size an image must have to fill the frame: the inside less 2 pixels each way.
    QSize imageSize() const;
    // What the frame shows, read from the widget (tests).
    QImage grabImage();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const NaBmp* m_image = nullptr;
    bool m_showColor = false;
    uint32_t m_color = 0;
};

// A 24-bit image as a Qt image of the same pixels (rows top-down).
QImage naImageFromBmp(const NaBmp& image);

#pragma once

#include <QColor>
#include <QWidget>

// The material editor's colour picker in two types: the picker (hue across, saturation up, at
// the present lightness) and the luminance bar (lightness up, at the present hue and
// saturation). A press or a drag chooses a colour and reports it with colorPicked(); `dragging`
// is true from the press of the left button in the control to its release, at which released()
// tells the editor to commit the colour once.
class NaSetupMaterialDlg_ColorPickerCtrl : public QWidget {
    Q_OBJECT
public:
    enum Type { Picker, Luminance };
    explicit NaSetupMaterialDlg_ColorPickerCtrl(Type type, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // Sets the colour without reporting it.
    void setColor(const QColor& color);
    // The lightness (0..255) the picker shows its hues at.
    void setLuminance(int lightness);
    bool dragging() const { return m_dragging; }

signals:
    void colorPicked();
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void pickAt(const QPoint& p);

    Type m_type;
    QColor m_color{0, 255, 0};
    bool m_dragging = false;
};

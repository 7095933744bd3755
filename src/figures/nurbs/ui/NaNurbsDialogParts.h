#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

class QCheckBox;
class QColor;
class QToolButton;

// Small controls shared by the curve and surface property dialogs.

// The colour swatch: filled with its colour, or showing "?" on a transparent background while
// the figures' colours differ.
class NaColorSwatch : public QWidget {
    Q_OBJECT
public:
    explicit NaColorSwatch(QWidget* parent = nullptr);
    void setColor(uint32_t color);  // 0x00BBGGRR
    void setMixed(bool mixed);
    uint32_t color() const { return m_color; }
    bool isMixed() const { return m_mixed; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t m_color = 0x00FFFFFF;
    bool m_mixed = false;
};

// The up/down buttons beside a numeric field; stepped(+1) or stepped(-1) on a click.
class NaSpinButtons : public QWidget {
    Q_OBJECT
public:
    explicit NaSpinButtons(QWidget* parent = nullptr);
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    void stepped(int step);

private:
    QToolButton* m_up;
    QToolButton* m_down;
};

namespace NaNurbsDialogParts {

// Grey text (0x808080) on a check box while its value is mixed, the normal text otherwise.
void setCheckMixed(QCheckBox* box, bool mixed);

// The colour dialog of "変更...", opened on the current colour; false on Cancel. Tests replace
// it with setColorPicker (an empty function restores the dialog).
using ColorPicker = std::function<bool(uint32_t& color, QWidget* parent)>;
bool pickColor(uint32_t& color, QWidget* parent);
void setColorPicker(ColorPicker picker);

}  // namespace NaNurbsDialogParts

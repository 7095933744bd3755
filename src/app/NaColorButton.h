#pragma once

#include <QPushButton>
#include <cstdint>

// A push button drawn in the classic raised look with a face and a caption colour of its own.
class NaColorButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    virtual QColor getFaceColor() const;
    virtual QColor getTextColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A button whose caption is drawn in the colour of one coordinate axis (0 X, 1 Y, other Z).
class NaCoordButton : public NaColorButton {
    Q_OBJECT
public:
    using NaColorButton::NaColorButton;
    int axis = 0;
    QColor getTextColor() const override;
};

// Converts a colour packed as 0x00BBGGRR.
QColor naColorFromRef(std::uint32_t ref);
std::uint32_t naColorToRef(const QColor& c);
// The colour the views draw axis 0 (X), 1 (Y) or 2 (Z) in; dark red, green and blue when no
// application runs.
QColor naAxisColour(int axis);

#pragma once

#include <QPushButton>

// A push button that shows one of the program's icons, chosen by its resource number (the
// dialogs name their icon buttons' pictures by these numbers). An unknown number leaves the
// button without a picture, showing its text.
class NaIconButton : public QPushButton {
    Q_OBJECT
public:
    explicit NaIconButton(QWidget* parent = nullptr);

    using QPushButton::setIcon;
    void setIcon(int resource);
    int iconResource() const { return m_resource; }

    // The icon of a resource number, null for an unknown one.
    static QIcon iconOf(int resource);

private:
    int m_resource = 0;
};

#pragma once

// Filling the groups' dialogs as a user does: controls found by their ids (object names), text
// typed with the keys, check boxes and buttons clicked with the mouse.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWidget>

template <class W>
W* child(QWidget* dialog, int id) {
    return dialog->findChild<W*>(QString::number(id));
}

// Types into the edit `id` over its text; a disabled edit takes nothing, as for a user.
inline void typeInto(QWidget* dialog, int id, const QString& text) {
    auto* e = child<QLineEdit>(dialog, id);
    ASSERT_NE(e, nullptr) << id;
    if (!e->isEnabled()) return;
    QTest::mouseClick(e, Qt::LeftButton);
    e->selectAll();
    QTest::keyClicks(e, text);
}

// A click near the left end of a widget: the box of a check box or radio button.
inline void clickOn(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
}

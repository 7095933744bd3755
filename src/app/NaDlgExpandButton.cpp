/*
 * Keeps the button's expanded flag and its arrow in step, starting expanded and without keyboard
 * focus.
 */
#include "app/NaDlgExpandButton.h"

NaDlgExpandButton::NaDlgExpandButton(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setExpanded(true);
}

void NaDlgExpandButton::setExpanded(bool expanded) {
    expanded_ = expanded;
    setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
}

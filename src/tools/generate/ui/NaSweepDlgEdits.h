#pragma once

// The coordinate edits of the sweep and revolution dialogs, and how they show a value.

#include <QString>

#include "app/NaInputEdit.h"

class QWidget;

// A 64-pixel edit that takes any real in [-1e8, 1e8].
inline Na3DViewInputEdit* naSweepCoordEdit(QWidget* parent) {
    auto* e = new Na3DViewInputEdit(parent);
    e->setValueKind(NaInputEditLogic::SignedReal);
    e->setRealRange(-1e8, true, 1e8, true);
    e->setFixedWidth(64);
    return e;
}

// A value as those edits show it: up to seven significant digits.
inline QString naSweepNumber(double v) {
    return QString::number(v, 'g', 7);
}

#pragma once

// The coordinate edits of the sweep and revolution dialogs, and how they show a value.

#include <QString>

#include "app/NaInputEdit.h"

class QGroupBox;
class QWidget;

// A 64-pixel edit that takes any real in [-1e8, 1e8].
inline Na3DViewInputEdit* naSweepCoordEdit(QWidget* parent) {
    auto* e = new Na3DViewInputEdit(parent);
    e->setValueKind(NaInputEditLogic::SignedReal);
    e->setRealRange(-1e8, true, 1e8, true);
    e->setFixedWidth(64);
    return e;
}

// A group box titled `title` with three such edits behind the axis-coloured "Ｘ：", "Ｙ：", "Ｚ："
// labels, in a grid (rows 0 to 2) that the caller may extend.
QGroupBox* naSweepXyzGroup(const QString& title, Na3DViewInputEdit* edits[3], QWidget* parent);

// A value as those edits show it: up to seven significant digits.
inline QString naSweepNumber(double v) {
    return QString::number(v, 'g', 7);
}

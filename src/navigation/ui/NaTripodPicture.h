#pragma once

#include <QPoint>

class QPainter;
class QFont;

// The axis tripod of the angle pictures: X red, Y green, Z blue from `centre`, each dotted when
// it points away from the viewer, labelled "X", "Y", "Z" beyond its end in the given font
// scaled by 0.8.
void naDrawTripod(QPainter& painter, const QPoint& centre, double length, const double angles[3],
                  const QFont& font);

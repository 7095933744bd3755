#pragma once

#include <QCursor>

// The mouse cursors of the navigation tools by their resource numbers: 138 magnifier,
// 145 thin cross, 147 four-way arrows, 156 four-way arrows with a turning arrow, 154 and 155
// the open and the gripping hand of the cursor and plane drags, 165 the resize arrows, 460 the
// perspective tool, 461 the picking cross. Any other number gives the arrow.
QCursor naNavigationCursor(int resource);

#pragma once

// How the curved segments of polylines in an imported file are read: mode 0 divides each into
// straight pieces of at most `maxAngle` degrees, any other mode makes an arc figure of it.
struct NaArcImportChoice {
    int mode = 1;
    double maxAngle = 15.0;
};

// The choice the next arc dialog offers: the last one confirmed with OK in this run (mode 1 and
// 15 degrees at first). The angle is kept in whole degrees (truncated). Not saved with the
// settings. Safe from any thread.
NaArcImportChoice naDefaultArcImportChoice();
void naSetDefaultArcImportChoice(const NaArcImportChoice& choice);

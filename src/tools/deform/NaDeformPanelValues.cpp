#include "tools/deform/NaDeformPanelValues.h"

#include <cmath>

#include "foundation/NaReadableNumber.h"

void NaDeformPanelValues::clampRange() {
    if (!(rangeField >= 0.0f)) rangeField = 0.0f;
    if (rangeField > 1.0f) rangeField = 1.0f;
}

void NaDeformPanelValues::apply() {
    clampRange();
    // The field shows the total; anything typed over it counts, however close (an amount is
    // never "the same" as another by a fixed difference).
    if (!naSameAsShownInSingle(amountField, lastTotal)) {
        lastTotal = amountField;
        step = amountField;
    } else {
        lastTotal += step;
    }
    amountField = static_cast<float>(lastTotal);
}

void NaDeformPanelValues::zero() {
    clampRange();
    amountField = 0;
    lastTotal = 0;
    step = 0;
}

void NaDeformPanelValues::setAmount(double value) {
    amountField = static_cast<float>(value);
    lastTotal = value;
    step = value;
}

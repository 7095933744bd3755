#include "tools/deform/NaDeformPanelValues.h"

#include <cmath>

#include "foundation/NaConstants.h"

void NaDeformPanelValues::clampRange() {
    if (!(rangeField >= 0.0f)) rangeField = 0.0f;
    if (rangeField > 1.0f) rangeField = 1.0f;
}

void NaDeformPanelValues::apply() {
    clampRange();
    if (std::abs(lastTotal - amountField) > NaEpsilon) {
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

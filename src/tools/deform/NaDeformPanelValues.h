#pragma once

// The values of a deformation tool's panel and the rules of its buttons, without widgets.
//
// "適用" repeats: pressed again without an edit it adds the last step once more (typing 30 and
// pressing twice gives 60); a typed value different from the last total starts again from it. A
// left drag sets the total and the step to the dragged amount, so "適用" after a drag to 45
// applies 90. The fields are single precision, as the panel shows them.
struct NaDeformPanelValues {
    float amountField = 0;
    float rangeField = 1;
    int profile = 0;
    double lastTotal = 0;
    double step = 0;

    // The range clamped to 0..1.
    void clampRange();
    // "適用" after the fields were read: the amount to apply is amountField afterwards.
    void apply();
    // "0": the amount, the total and the step become 0.
    void zero();
    // A left drag reached `value`.
    void setAmount(double value);
};

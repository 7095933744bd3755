#pragma once

#include <cstddef>

class NaDlgExpandButton;
class Na3DViewInputEdit;
class QCheckBox;
class QDialog;
class QPushButton;
class QString;
class QWidget;

// Reads the numbers of `count` edits into `out`. On the first edit without a number it shows
// "数値を入力して下さい。", gives that edit the focus and returns false (`out` is then partly
// written).
bool naReadNumbers(Na3DViewInputEdit* const* edits, std::size_t count, double* out);

// The widgets the two scale panels share: the factors X, Y, Z ("倍") with "同じ拡大率", "1",
// "適用", "閉じる" and ">>", and below them the collapsible "拡大中心" with its three edits
// (read-only until "指定" is on) and a button that sets the centre.
struct NaScaleFields {
    Na3DViewInputEdit* edits[6] = {};     // factors 1020, 1022, 1024; centre 1234, 1235, 1236
    QCheckBox* same = nullptr;            // 1538
    QCheckBox* given = nullptr;           // 1110
    QPushButton* one = nullptr;           // 1621
    QPushButton* apply = nullptr;         // 1078
    QPushButton* close = nullptr;         // 2
    QPushButton* centre = nullptr;        // `centreId`, disabled until "指定" is on
    QWidget* centrePart = nullptr;        // 1065
    NaDlgExpandButton* expand = nullptr;  // 1061

    // Builds the widgets into `dialog`, which gets its layout from here.
    void build(QDialog* dialog, const QString& centreText, int centreId);
};

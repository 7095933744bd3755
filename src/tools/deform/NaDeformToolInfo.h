#pragma once

// The seven global deformation tools in one table: what differs between them in their start,
// their panel, their mouse handling and their history entry.
enum class NaDeformKind { Twist, Bend, Taper, Wring, Shear, Crush, Pinch };

// Which frame a tool builds: along one direction, or from a centre axis and a reference
// direction, shifted to the control points (centred) or not (rotated).
enum class NaDeformFrameKind { Axis, Centred, Rotated };

// How the range edit of the panel is limited.
enum class NaDeformRangeLimits { ZeroToOne, MinimumZero, None };

struct NaDeformToolInfo {
    NaDeformKind kind;
    int mode;
    unsigned command;
    int animatedMode;  // the animated form, which also writes the moves into move paths
    unsigned animatedCommand;
    NaDeformFrameKind frame;
    const wchar_t* name;  // panel and axis-dialog title, and the history entry
    const wchar_t* prompt;
    double dragFactor;       // the amount a left drag across the smaller side of a view adds
    double rangeMinimum;     // the lowest range a right drag reaches
    bool readsPanelAtPress;  // a button press reads the panel's fields first
    int panelId;
    int amountEditId;
    const wchar_t* amountLabel;
    const wchar_t* rangeLabel;
    const wchar_t* profileLabel;  // null: no profile (bend)
    int profileCount;  // 3: "直線", "2次関数", "スプライン"; 4: with the convex/concave pair
    NaDeformRangeLimits rangeLimits;
};

const NaDeformToolInfo& naDeformToolInfo(NaDeformKind kind);
// The row of a tool mode (34 to 40, or the animated 76 to 82), or null.
const NaDeformToolInfo* naDeformToolInfoForMode(int mode);
// The history name of a use: the twist alone names its animated form apart.
const wchar_t* naDeformHistoryName(const NaDeformToolInfo& info, bool animated);

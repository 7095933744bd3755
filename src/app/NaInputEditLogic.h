#pragma once

#include <QString>

// The rules of the numeric edit without the widget: what typed characters may enter, stepping,
// the one-key multiplication and division, and the normalised text of each value kind.
class NaInputEditLogic {
public:
    enum Kind { Text = 0, SignedInt = 1, UnsignedInt = 2, SignedReal = 3, UnsignedReal = 4 };

    // Modifier set for stepping.
    enum Step { Plain, Ctrl, Shift, ShiftCtrl };

    int valueKind = Text;

    bool setIntRange(int min, bool hasMin, int max, bool hasMax);
    bool setRealRange(double min, bool hasMin, double max, bool hasMax);
    bool hasMin() const { return hasMin_; }
    bool hasMax() const { return hasMax_; }

    // Whether a typed character may be inserted into `text` whose selection runs from selStart to
    // selEnd. Only for kinds 1 to 4 and characters other than '*' and '/'. Integers take digits
    // and a leading minus, at most 10 characters. Reals take as well one point and the exponent
    // form they are shown in (an e or E after a digit, then a sign and digits: "1e-07"), at most
    // 20 characters, so that every value they keep can be typed out in plain decimals.
    bool acceptsChar(const QString& text, int selStart, int selEnd, QChar ch) const;

    // The text after `notches` steps (positive up) with the given modifiers.
    QString stepped(const QString& text, double notches, Step modifiers, bool fromWheel) const;

    // Quick arithmetic: op is '*' or '/', digit 0..9. Returns false for division by 0 (the text
    // stays). The result is normalised.
    bool arithmetic(const QString& text, QChar op, int digit, QString& result) const;

    // The settled text of a value (focus loss, paste, after arithmetic). Kind 0 unchanged.
    QString normalized(const QString& text) const;

    // Tooltip: the kind's label followed by the range text.
    QString tooltipText(const QString labels[3], const QString patterns[3]) const;

    // The C runtime's conversions: leading blanks, sign, digits; 0 when there is no number.
    static int parseInt(const QString& text);
    static double parseReal(const QString& text);

private:
    double clampReal(double v) const;
    long long clampInt(long long v) const;

    bool hasMin_ = false, hasMax_ = false;
    int intMin_ = 0, intMax_ = 0;
    double realMin_ = 0, realMax_ = 0;
};

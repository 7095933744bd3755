#include "app/NaInputEditLogic.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <cmath>
#include <string>

namespace {

constexpr double kLimit = 100000000.0;

// The longest texts the edit takes as typed. An integer holds "-100000000". A real holds any value
// it keeps written out in plain decimals with its sign and nine significant digits, the ninth being
// the one that decides how the eight it settles to round: at the smallest it keeps, that is
// "-0.00000000123456789". A character past the limit is refused, so a longer text would be cut
// while it is typed and hold another value than the one meant.
constexpr int kIntTextLength = 10;
constexpr int kRealTextLength = 20;

bool isExponentLetter(QChar c) {
    return c == QLatin1Char('e') || c == QLatin1Char('E');
}

bool isSign(QChar c) {
    return c == QLatin1Char('-') || c == QLatin1Char('+');
}

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

qsizetype exponentIndex(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isExponentLetter(text[i])) return i;
    return -1;
}

std::string leadingNumber(const QString& text, bool& negative) {
    const QByteArray a = text.left(2048).toLatin1();
    int i = 0;
    while (i < a.size() && (a[i] == ' ' || a[i] == '\t')) ++i;
    negative = false;
    if (i < a.size() && (a[i] == '-' || a[i] == '+')) {
        negative = a[i] == '-';
        ++i;
    }
    return std::string(a.constData() + i, static_cast<std::size_t>(a.size() - i));
}

// "%-.9lg" / "%-.8lg" / "%.8lg"; "-0" shows as "0".
QString fmtReal(double v, int digits) {
    QString s = QString::asprintf("%-.*g", digits, v);
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

// What a real is moved away from zero by before it is settled to eight digits, so that a text
// typed with a 5 in the ninth place rounds up as written although its binary value may lie a
// hair below. The nudge is 5e-14 of the value's size, and never more than 5e-14: from 1 up it is
// the 5e-14 it always was, and below 1 it stays as far under the eighth digit as it is at 1, so
// that 0.0000001 settles as 1e-07 and not as 1.0000005e-07.
double settlingNudge(double v) {
    return std::copysign(5e-14 * std::min(1.0, std::fabs(v)), v);
}

}  // namespace

int NaInputEditLogic::parseInt(const QString& text) {
    bool neg = false;
    const std::string s = leadingNumber(text, neg);
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        v = std::min<long long>(v * 10 + (c - '0'), 4294967296LL);
    }
    v = neg ? -v : v;
    return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

double NaInputEditLogic::parseReal(const QString& text) {
    bool neg = false;
    const std::string s = leadingNumber(text, neg);
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.')) return 0;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // Like the C runtime: an overflow gives a huge value (clamped by the callers), an underflow 0.
    double v = strtod_l(s.c_str(), nullptr, cLocale);
    if (std::isnan(v)) return 0;
    return neg ? -v : v;
}

bool NaInputEditLogic::setIntRange(int min, bool hasMin, int max, bool hasMax) {
    if (valueKind != SignedInt && valueKind != UnsignedInt) return false;
    if (hasMin && hasMax && max < min) return false;
    hasMin_ = hasMin;
    if (hasMin) intMin_ = min;
    hasMax_ = hasMax;
    if (hasMax) intMax_ = max;
    return true;
}

bool NaInputEditLogic::setRealRange(double min, bool hasMin, double max, bool hasMax) {
    if (valueKind != SignedReal && valueKind != UnsignedReal) return false;
    if (hasMin && hasMax && min > max) return false;
    hasMin_ = hasMin;
    if (hasMin) realMin_ = min;
    hasMax_ = hasMax;
    if (hasMax) realMax_ = max;
    return true;
}

double NaInputEditLogic::clampReal(double v) const {
    if (hasMin_ && v < realMin_) return realMin_;
    if (hasMax_ && v > realMax_) return realMax_;
    return v;
}

long long NaInputEditLogic::clampInt(long long v) const {
    if (hasMin_ && v < intMin_) return intMin_;
    if (hasMax_ && v > intMax_) return intMax_;
    return v;
}

bool NaInputEditLogic::acceptsChar(const QString& text, int s, int e, QChar ch) const {
    const int n = static_cast<int>(text.size());
    // A selection beyond the text is taken as the nearest one it has.
    s = std::clamp(s, 0, n);
    e = std::clamp(e, s, n);
    const int remaining = n - (e - s);
    const bool minusRules = valueKind == SignedInt || valueKind == SignedReal;
    // Nothing may go in front of a leading minus sign.
    if (minusRules && n > 0 && s == 0 && e == 0 && text.startsWith(QLatin1Char('-'))) return false;
    const bool real = valueKind == SignedReal || valueKind == UnsignedReal;
    const int maxLen = real ? kRealTextLength : kIntTextLength;
    // What stays of the text on either side of the typed character.
    const QString before = text.left(s), after = text.mid(e);
    const bool afterExponentLetter = !before.isEmpty() && isExponentLetter(before.back());
    // Reals take the exponent form they are shown in ("1e-07", "1e+08"): nothing may go between
    // the exponent letter and its sign.
    if (real && afterExponentLetter && !after.isEmpty() && isSign(after.front())) return false;
    if (isSign(ch)) {
        const bool leadingMinus = ch == QLatin1Char('-') && minusRules && s == 0;
        const bool exponentSign =
            real && afterExponentLetter && (after.isEmpty() || !isSign(after.front()));
        if (!leadingMinus && !exponentSign) return false;
    } else if (ch == QLatin1Char('.')) {
        // No fraction in the exponent.
        if (!real || text.contains(QLatin1Char('.')) || exponentIndex(before) >= 0) return false;
    } else if (isExponentLetter(ch)) {
        // One exponent, after a digit of the number, followed by no more than its sign and
        // digits.
        if (!real || exponentIndex(before) >= 0 || exponentIndex(after) >= 0) return false;
        if (std::none_of(before.begin(), before.end(), isDigit)) return false;
        for (qsizetype i = 0; i < after.size(); ++i)
            if (!isDigit(after[i]) && !(i == 0 && isSign(after[i]))) return false;
    } else if (!isDigit(ch)) {
        return false;
    }
    return remaining < maxLen;
}

QString NaInputEditLogic::stepped(const QString& text, double notches, Step m,
                                  bool fromWheel) const {
    const bool real = valueKind == SignedReal || valueKind == UnsignedReal;
    double step = 1;
    switch (m) {
        case Plain:
            step = 1;
            break;
        case Ctrl:
            step = real ? 0.1 : 1;
            break;
        case Shift:
            step = 10;
            break;
        case ShiftCtrl:
            step = 100;
            break;
    }
    if (real) {
        double v = clampReal(parseReal(text) + notches * step);
        v = std::isnan(v) ? 0.0 : std::clamp(v, -kLimit, kLimit);
        if (valueKind == UnsignedReal && v < 0) v = 0;
        QString s = QString::asprintf("%-.9g", v);
        if (fromWheel && s == QLatin1String("-0")) s = QStringLiteral("0");
        return s;
    }
    const double delta = std::clamp(notches * step, -2 * kLimit, 2 * kLimit);
    long long v = clampInt(static_cast<long long>(parseInt(text)) +
                           static_cast<long long>(std::isnan(delta) ? 0.0 : delta));
    v = std::clamp<long long>(v, -100000000LL, 100000000LL);
    if (valueKind == UnsignedInt && v < 0) v = 0;
    return QString::number(v);
}

bool NaInputEditLogic::arithmetic(const QString& text, QChar op, int digit, QString& result) const {
    double v = parseReal(text);
    if (op == QLatin1Char('*')) {
        v *= digit;
    } else {
        if (digit == 0) return false;
        v /= digit;
    }
    // The text may hold any number (pasted, or set by a dialog): bring it into the edit's range
    // before any conversion to an integer, which is undefined outside the integer's range. Not a
    // number (infinity times 0) reads as 0.
    v = std::isnan(v) ? 0.0 : std::clamp(v, -kLimit, kLimit);
    switch (valueKind) {
        case SignedInt: {
            long long i = clampInt(static_cast<long long>(std::ceil(v)));
            result = QString::number(std::clamp<long long>(i, -100000000LL, 100000000LL));
            break;
        }
        case UnsignedInt: {
            long long i = clampInt(static_cast<long long>(std::ceil(v)));
            result = QString::number(std::clamp<long long>(i, 0, 100000000LL));
            break;
        }
        case SignedReal:
            result = QString::asprintf("%-.9g", v);
            break;
        case UnsignedReal:
            result = QString::asprintf("%-.9g", v < 0 ? 0.0 : v);
            break;
        default:
            result = text;
            return true;
    }
    result = normalized(result);
    return true;
}

QString NaInputEditLogic::normalized(const QString& input) const {
    if (valueKind == Text) return input;
    const QString text = input.left(2048);
    switch (valueKind) {
        case SignedInt:
            return QString::number(
                std::clamp<long long>(clampInt(parseInt(text)), -100000000LL, 100000000LL));
        case UnsignedInt:
            return QString::number(std::clamp<long long>(clampInt(parseInt(text)), 0, 100000000LL));
        case SignedReal: {
            double v = clampReal(parseReal(text));
            if (std::fabs(v) < 1e-9)
                v = 0;
            else if (std::fabs(v) > 1e8)
                v = v > 0 ? 1e8 : -1e8;
            else
                v += settlingNudge(v);
            return fmtReal(v, 8);
        }
        case UnsignedReal: {
            double v = clampReal(parseReal(text));
            if (v < 1e-9)
                v = 0;
            else if (v > 1e8)
                v = 1e8;
            else
                v += settlingNudge(v);
            return QString::asprintf("%.8g", v);
        }
        default:
            return text;
    }
}

QString NaInputEditLogic::tooltipText(const QString labels[3], const QString patterns[3]) const {
    if (valueKind == Text) return labels[0];
    const bool real = valueKind == SignedReal || valueKind == UnsignedReal;
    QString tip = real ? labels[2] : labels[1];
    const double mn = real ? realMin_ : intMin_;
    const double mx = real ? realMax_ : intMax_;
    const QByteArray minOnly = patterns[0].toUtf8(), maxOnly = patterns[1].toUtf8(),
                     both = patterns[2].toUtf8();
    if (hasMin_ && hasMax_) {
        if (!both.isEmpty()) tip += QString::asprintf(both.constData(), mn, mx);
    } else if (hasMin_) {
        if (!minOnly.isEmpty()) tip += QString::asprintf(minOnly.constData(), mn);
    } else if (hasMax_) {
        if (!maxOnly.isEmpty()) tip += QString::asprintf(maxOnly.constData(), mx);
    }
    return tip;
}

// Feeds arbitrary texts, ranges and keys to the numeric edit's rules: typed characters, steps,
// the one-key arithmetic and the settled text. No conversion may leave its type's range, and every
// result is a finite number within the edit's limits.
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/NaInputEditLogic.h"

namespace {

template <class T>
T take(const uint8_t*& data, size_t& size) {
    T v{};
    if (size >= sizeof(T)) {
        std::memcpy(&v, data, sizeof(T));
        data += sizeof(T);
        size -= sizeof(T);
    }
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t control = take<uint8_t>(data, size);
    const double a = take<double>(data, size);
    const double b = take<double>(data, size);
    const int ia = take<int32_t>(data, size);
    const int ib = take<int32_t>(data, size);
    const double notches = take<double>(data, size);
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));

    NaInputEditLogic edit;
    edit.valueKind = control % 5;
    if (control & 0x08) edit.setRealRange(a, control & 0x10, b, control & 0x20);
    if (control & 0x40) edit.setIntRange(ia, control & 0x10, ib, control & 0x20);

    // Every text the edit settles on is a finite number within the edit's limits.
    auto settledWell = [&](const QString& t) {
        if (edit.valueKind == NaInputEditLogic::Text) return true;
        const double v = NaInputEditLogic::parseReal(t);
        return std::isfinite(v) && std::fabs(v) <= 1e8;
    };
    QString out;
    const QChar op = (control & 0x80) ? QLatin1Char('*') : QLatin1Char('/');
    if (edit.arithmetic(text, op, (ia & 0xFF) % 10, out) && !settledWell(out)) __builtin_trap();
    if (!settledWell(edit.normalized(text))) __builtin_trap();
    if (!settledWell(edit.stepped(text, notches, NaInputEditLogic::Step(control % 4), control & 1)))
        __builtin_trap();
    if (!text.isEmpty()) edit.acceptsChar(text, 0, int(text.size() / 2), text.back());
    NaInputEditLogic::parseInt(text);
    NaInputEditLogic::parseReal(text);
    return 0;
}

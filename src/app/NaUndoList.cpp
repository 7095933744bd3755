#include "app/NaUndoList.h"

#include <algorithm>

NaUndoList::NaUndoList() {
    names_.append(endMarker());
}

QString NaUndoList::endMarker() {
    return QStringLiteral("・・・");
}

void NaUndoList::addHistoryEntry(const QString& name) {
    if (names_.isEmpty()) {
        names_.append(name);
        selection_ = 0;
        return;
    }
    names_.insert(names_.size() - 1, name);
    selection_ = static_cast<int>(names_.size()) - 1;
}

void NaUndoList::truncateHistoryEntries(int keep) {
    if (keep < 0 || names_.size() < keep + 2) return;
    names_.erase(names_.begin() + keep, names_.end() - 1);
    selection_ = static_cast<int>(names_.size()) - 1;
}

void NaUndoList::dropOldestHistoryEntries(int n) {
    if (n < 0 || names_.size() <= n) return;
    // The entries stand for positions: dropping n commands removes n names, and the position
    // before the first remaining one goes with them.
    const int drop = std::min<int>(n + 1, static_cast<int>(names_.size()) - 1);
    names_.erase(names_.begin(), names_.begin() + drop);
    selection_ = std::max(0, selection_ - (n + 1));
}

QString NaUndoList::undoText() const {
    if (selection_ <= 0 || selection_ - 1 >= names_.size()) return {};
    return QStringLiteral("元に戻す「") + names_[selection_ - 1] + QStringLiteral("」");
}

QString NaUndoList::redoText() const {
    // The last entry is the end marker, not a command.
    if (selection_ < 0 || selection_ >= names_.size() - 1) return {};
    return QStringLiteral("やり直す「") + names_[selection_] + QStringLiteral("」");
}

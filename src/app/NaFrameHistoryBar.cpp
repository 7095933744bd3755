#include "app/NaFrameHistoryBar.h"

void NaFrameHistoryBar::appendEntry(const std::wstring& name) {
    if (frame_) frame_->addHistoryEntry(QString::fromStdWString(name));
}

void NaFrameHistoryBar::selectPosition(int position) {
    if (frame_) frame_->setHistorySelection(position);
}

void NaFrameHistoryBar::removeEntriesAfter(int position) {
    if (frame_) frame_->truncateHistoryEntries(position);
}

void NaFrameHistoryBar::removeOldestEntries(int count) {
    // The frame's list takes one less than the number of commands dropped: the entry of the
    // position before the first remaining command goes with them.
    if (frame_ && count > 0) frame_->dropOldestHistoryEntries(count - 1);
}

void NaFrameHistoryBar::enableUndoRedo(bool enabled) {
    if (frame_) frame_->enableHistoryList(enabled);
}

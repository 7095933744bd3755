#pragma once

#include <QString>
#include <QStringList>

// The entries of the undo list on the main toolbar. Entry i holds the name of the command that
// history position i would redo; the last entry "・・・" stands for the position after the newest
// command. The selection is the current position.
class NaUndoList {
public:
    NaUndoList();

    static QString endMarker();

    // A new command after the current position.
    void addHistoryEntry(const QString& name);
    // Keeps the first `keep` names (redo entries cut off).
    void truncateHistoryEntries(int keep);
    // The history trimmed its `n` oldest commands.
    void dropOldestHistoryEntries(int n);
    void setSelection(int index) { selection_ = index; }

    const QStringList& names() const { return names_; }
    int selection() const { return selection_; }

    // "元に戻す「name」" / "やり直す「name」" for the undo and redo items, or an empty string when
    // there is nothing to undo or redo.
    QString undoText() const;
    QString redoText() const;

private:
    QStringList names_;
    int selection_ = 0;
};

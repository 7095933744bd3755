#pragma once

#include <QStringList>

// The recent-file list: at most six paths, the most recent first, kept in the registry
// ("Recent File List", entries "File1" to "File6").
class NaRecentFiles {
public:
    static constexpr int MaxEntries = 6;

    void load();
    void save() const;
    // Puts the path first (moving it there when present) and drops the oldest beyond six.
    void add(const QString& path);
    void remove(int index);
    const QStringList& paths() const { return paths_; }

private:
    QStringList paths_;
};

/*
 * Keeps the recent-file list in memory and copies it to and from the registry; add and remove
 * change only the copy in memory until save runs.
 */
#include "app/NaRecentFiles.h"

#include <QSettings>

#include "app/NaRegistry.h"

void NaRecentFiles::load() {
    QSettings reg = registry();
    paths_.clear();
    for (int i = 1; i <= MaxEntries; ++i) {
        // A gap or a repeated path is skipped, so the later entries close up.
        const QString p = reg.value(QStringLiteral("Recent File List/File%1").arg(i)).toString();
        if (!p.isEmpty() && !paths_.contains(p)) paths_.append(p);
    }
}

void NaRecentFiles::save() const {
    QSettings reg = registry();
    // Clears the group first, so a list that became shorter leaves no old entries behind.
    reg.remove(QStringLiteral("Recent File List"));
    for (int i = 0; i < paths_.size(); ++i)
        reg.setValue(QStringLiteral("Recent File List/File%1").arg(i + 1), paths_[i]);
}

void NaRecentFiles::add(const QString& path) {
    if (path.isEmpty()) return;
    paths_.removeAll(path);
    paths_.prepend(path);
    while (paths_.size() > MaxEntries) paths_.removeLast();
}

void NaRecentFiles::remove(int index) {
    if (index >= 0 && index < paths_.size()) paths_.removeAt(index);
}

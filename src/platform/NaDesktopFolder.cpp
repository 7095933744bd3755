/*
 * Checks on disk the desktop path Qt reports, because Qt can name a folder that does not exist.
 */
#include "platform/NaDesktopFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString naDesktopOrHomeFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir()) return desktop;
    const QString home = QDir::homePath();
    return QFileInfo(home).isDir() ? home : QString();
}

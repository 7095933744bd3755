/*
 * Sets up a file dialog for opening or saving entirely in its constructor, and keeps the starting
 * folder and name so that callers can still read them after the user has moved elsewhere.
 */
#include "app/Na3DViewFileDialog.h"

#include <QFileInfo>

Na3DViewFileDialog::Na3DViewFileDialog(bool open, const QString& defaultSuffix,
                                       const QString& initialPath, const QString& filter,
                                       QWidget* parent)
    : QFileDialog(parent, QString(), QString(), filter) {
    // The toolkit's own dialog, so that the initial folder and name behave the same everywhere.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Saving keeps Qt's default mode, which also accepts a name that does not exist yet.
    if (open) setFileMode(QFileDialog::ExistingFile);
    setDefaultSuffix(defaultSuffix);
    if (initialPath.isEmpty()) return;
    if (initialPath.endsWith(QLatin1Char('/'))) {
        initialFolder_ = initialPath;
        setDirectory(initialPath);
    } else {
        const QFileInfo info(initialPath);
        // Unlike the branch above, this folder normally has no trailing slash: "/a/b.x" gives "/a"
        // and "b.x".
        initialFolder_ = info.absolutePath();
        initialName_ = info.fileName();
        setDirectory(initialFolder_);
        selectFile(initialName_);
    }
}

/*
 * Configures a Qt file dialog for opening or saving and returns the first selected path, or an
 * empty string when there is none.
 */
#include "fileio/ui/NaPreviewFileDlg.h"

NaPreviewFileDlg::NaPreviewFileDlg(bool open, const QString& defaultExtension,
                                   const QString& fileName, const QString& filter, QWidget* parent)
    : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Opening accepts only a file that exists, while saving also takes a new name.
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setNameFilter(filter);
    setDefaultSuffix(defaultExtension);
    setLabelText(QFileDialog::Accept, open ? QStringLiteral("開く") : QStringLiteral("保存"));
    setLabelText(QFileDialog::Reject, QStringLiteral("キャンセル"));
    if (!fileName.isEmpty()) {
        // The trailing slash alone decides: "work/" sets the folder, while "work" goes into the
        // name field.
        if (fileName.endsWith(QLatin1Char('/')))
            setDirectory(fileName);
        else
            selectFile(fileName.left(259));
    }
}

QString NaPreviewFileDlg::path() const {
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.front();
}

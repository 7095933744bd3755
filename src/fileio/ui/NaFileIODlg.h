#pragma once

#include <memory>

#include "fileio/ui/NaPreviewFileDlg.h"

class QLabel;
class QTextEdit;

// The document file dialog: the file dialog of the platform (Qt's own, so it can be extended)
// with a panel below it that shows the preview picture and the memo stored in the selected native
// document. Used for every native open and save.
class NaFileIODlg : public NaPreviewFileDlg {
    Q_OBJECT
public:
    // `fileName`: a folder (ending with "/") becomes the folder the dialog opens in; anything
    // else is put in the file name field. `filter` in the form "Velmoraファイル (*.vlm)".
    NaFileIODlg(bool open, const QString& defaultExtension, const QString& fileName,
                const QString& filter, QWidget* parent = nullptr);
    ~NaFileIODlg() override;

    // What the panel shows besides the preview.
    QString memoText() const;

    // The selection changed: reads the preview and memo of a native document (any other file, a
    // folder or nothing clears both).
    void OnFileNameChange(const QString& path);

    // The dialog's settings for the native document commands: save or open, default extension
    // "vlm", the working folder, the filter "Velmoraファイル (*.vlm)".
    static QString runForDocument(bool open, const QString& folder, QWidget* parent);

private:
    class PreviewArea;
    PreviewArea* area_ = nullptr;
    QTextEdit* memo_ = nullptr;
};

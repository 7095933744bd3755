#pragma once

#include <QFileDialog>

#include "foundation/NaBmp.h"

// What the document and image file dialogs share: Qt's own file dialog (so that a preview panel
// can be added to it) with the Japanese button texts, opening in the folder or at the file name
// given, and the preview picture its panel shows.
class NaPreviewFileDlg : public QFileDialog {
    Q_OBJECT
public:
    // The chosen path after OK.
    QString path() const;
    bool isPreviewShown() const { return previewShown_; }
    const NaBmp& preview() const { return preview_; }

protected:
    // `fileName`: a folder (ending with "/") becomes the folder the dialog opens in; anything
    // else is put in the file name field (at most 259 characters). `filter` in the form
    // "Velmoraファイル (*.vlm)".
    NaPreviewFileDlg(bool open, const QString& defaultExtension, const QString& fileName,
                     const QString& filter, QWidget* parent);

    NaBmp preview_;
    bool previewShown_ = false;
};

#pragma once

#include "fileio/ui/NaPreviewFileDlg.h"

class QCheckBox;
class QLabel;

// The image file dialog: the file dialog with a panel below it that previews the selected image
// file and shows its size. Used wherever images are loaded or saved (textures, render output,
// backgrounds). Whether the preview is on is remembered for the rest of the run.
class NaBmpFileIODlg : public NaPreviewFileDlg {
    Q_OBJECT
public:
    NaBmpFileIODlg(bool open, const QString& defaultExtension, const QString& fileName,
                   const QString& filter, QWidget* parent = nullptr);
    ~NaBmpFileIODlg() override;

    bool isPreviewEnabled() const { return previewEnabled_; }
    // The size text ("%d×%d"), empty without a preview.
    QString sizeText() const;
    // The picture's place in the preview area: never enlarged, shrunk to fit, centred.
    static QRect placeImage(const QRect& area, int width, int height);

    void OnFileNameChange(const QString& path);
    void setPreviewEnabled(bool on);

    // The process-wide state of the preview check box (off at program start).
    static bool previewSetting();

protected:
    void done(int result) override;

private:
    class PreviewArea;
    void loadPreview(const QString& path);
    void hidePreview();

    PreviewArea* area_ = nullptr;
    QCheckBox* check_ = nullptr;
    QLabel* size_ = nullptr;
    bool previewEnabled_ = false;
    QString current_;
};

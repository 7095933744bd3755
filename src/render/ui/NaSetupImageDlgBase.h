#pragma once

#include <QDialog>
#include <QFrame>
#include <memory>
#include <string>

#include "foundation/NaBmp.h"

class QPushButton;
class QVBoxLayout;

// Reads a picture for the background dialogs. On success `image` takes it; on failure `message`
// holds the reader's words and `image` is left as it was, so a file that cannot be read never
// costs the picture the dialog already shows.
bool naReadDialogImage(const std::wstring& path, std::unique_ptr<NaBmp>& image,
                       std::wstring& message);

// The sunken frame of the background dialogs: the picture as large as fits, keeping its shape,
// centred across the spare direction.
class NaImagePreviewFrame : public QFrame {
    Q_OBJECT
public:
    explicit NaImagePreviewFrame(QWidget* parent = nullptr);
    void setImage(const NaBmp* image);
    const NaBmp* image() const { return m_image; }
    // Draws the picture at its own size, centred, instead of fitting it (the previews that are
    // rendered to the frame's size).
    void setUnscaled(bool on) { m_unscaled = on; }
    // Where the picture is drawn inside the frame's client area (empty without one).
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const NaBmp* m_image = nullptr;
    bool m_unscaled = false;
};

// What the background-image and sky-sphere dialogs share: a private copy of the picture shown in
// frame 1611, "読み込み..." through the image file dialog and "削除". The picture goes to the
// document only when the caller takes it after OK.
class NaSetupImageDlgBase : public QDialog {
    Q_OBJECT
public:
    NaSetupImageDlgBase(const QString& title, const QString& label, const NaBmp* image,
                        QWidget* parent);
    ~NaSetupImageDlgBase() override;

    const NaBmp* image() const { return m_image.get(); }
    // Hands the picture over (none when it was deleted).
    std::unique_ptr<NaBmp> takeImage() { return std::move(m_image); }

    // Reads `path` as the new picture; a file that cannot be read is reported with the reader's
    // message and the current picture stays.
    void loadImage(const QString& path);
    void OnLoad();
    void OnDelete();

    NaImagePreviewFrame* frame() const { return m_frame; }
    QPushButton* deleteButton() const { return m_delete; }

protected:
    // Where the subclasses put their own controls, between the picture and the buttons.
    QVBoxLayout* controlsLayout() const { return m_controls; }

private:
    void showImage();

    std::unique_ptr<NaBmp> m_image;
    NaImagePreviewFrame* m_frame = nullptr;
    QPushButton* m_delete = nullptr;
    QVBoxLayout* m_controls = nullptr;
};

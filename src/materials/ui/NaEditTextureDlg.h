#pragma once

#include <QDialog>
#include <memory>

#include "materials/texture/NaTextureListOperations.h"
#include "materials/ui/NaClipboardImage.h"

class CTalvixDoc;
class NaBmp;
class NaColorFrameCtrl;
class NaOpenGLTexture;
class NaTexturePreviewFrame;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QScrollBar;

// "テクスチャの属性": a texture's name, interpolation, colour keys and strength, and its image
// through the clipboard. It works on a copy of the texture: nothing reaches the document before
// the caller applies the result after OK.
class NaEditTextureDlg : public QDialog {
    Q_OBJECT
public:
    NaEditTextureDlg(const NaOpenGLTexture& texture, QWidget* parent = nullptr);
    ~NaEditTextureDlg() override;

    // The attributes as the controls hold them, and the working copy (with a pasted image).
    NaTextureAttributes attributes() const;
    const NaOpenGLTexture& workTexture() const { return *m_work; }

    void OnCopy();
    // False when the clipboard holds no bitmap that can be read.
    bool OnPaste();

    QLineEdit* strengthEdit() const { return m_strength; }
    QScrollBar* strengthBar() const { return m_bar; }
    QLineEdit* sizeField() const { return m_size; }

    void accept() override;

private:
    void showSize();
    std::unique_ptr<NaOpenGLTexture> m_work;
    QLineEdit* m_name;
    QLineEdit* m_size;
    QCheckBox* m_interpolate;
    QCheckBox* m_useTransparent;
    NaColorFrameCtrl* m_transparent;
    QCheckBox* m_useClipping;
    NaColorFrameCtrl* m_clipping;
    NaTexturePreviewFrame* m_preview;
    QPushButton* m_paste;
    QLineEdit* m_strength;
    QScrollBar* m_bar;
};

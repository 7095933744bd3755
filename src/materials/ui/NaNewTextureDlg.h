#pragma once

#include <QDialog>

#include "materials/texture/NaTextureListOperations.h"

class NaColorFrameCtrl;
class QLineEdit;
class QSpinBox;

// "新しいテクスチャ": name, colour and the two sizes of a new plain texture. The arrows of the
// sizes step in powers of two; OK refuses an empty name and sizes outside 1..4096 with a message
// and stays open. The last confirmed sizes and colour are the next dialog's start.
class NaNewTextureDlg : public QDialog {
    Q_OBJECT
public:
    explicit NaNewTextureDlg(QWidget* parent = nullptr);

    // The caller sets the name before exec(); after Accepted the values hold the choice.
    void setName(const std::wstring& name);
    NaNewTextureValues values() const;

    static int lastWidth;
    static int lastHeight;
    static uint32_t lastColor;

    QLineEdit* nameEdit() const { return m_name; }
    QSpinBox* widthBox() const { return m_width; }
    QSpinBox* heightBox() const { return m_height; }
    NaColorFrameCtrl* colorFrame() const { return m_color; }

    void accept() override;

private:
    QLineEdit* m_name;
    NaColorFrameCtrl* m_color;
    QSpinBox* m_width;
    QSpinBox* m_height;
};

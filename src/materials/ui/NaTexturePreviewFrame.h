#pragma once

#include <QFrame>

class NaBmp;

// A sunken frame showing an image scaled to fit (the larger scale that keeps it inside),
// centred along the axis with room to spare. The image is not owned; null shows nothing.
class NaTexturePreviewFrame : public QFrame {
    Q_OBJECT
public:
    explicit NaTexturePreviewFrame(QWidget* parent = nullptr);
    void setImage(const NaBmp* image);
    const NaBmp* image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const NaBmp* m_image = nullptr;
};

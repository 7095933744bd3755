#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;

// What the image-size dialog gathers, and the size of the edit screen the aspect option
// follows.
struct NaImageSizeRequest {
    int width = 320;
    int height = 240;
    bool matchViewAspect = false;
    int screenWidth = 0;
    int screenHeight = 0;
};

// OK of the image-size dialog: both sizes must lie in 1..8000 (otherwise the message to show);
// with the aspect option the height follows the edit screen's proportions. An empty result
// means accepted (the request then holds the size to use). With an edit screen of no width the
// option cannot be applied: "-" is returned and the dialog stays without a message.
QString acceptImageSize(NaImageSizeRequest& request);
// The height that keeps the edit screen's proportions for a width (at least 1).
int heightForViewAspect(int width, int screenWidth, int screenHeight);

// "画像の大きさ": width, height and "編集画面の縦横比に合わせる".
class NaRenderWndBmpSizeDlg : public QDialog {
    Q_OBJECT
public:
    NaRenderWndBmpSizeDlg(const NaImageSizeRequest& request, QWidget* parent = nullptr);
    const NaImageSizeRequest& request() const { return m_request; }

    QLineEdit* widthEdit;
    QLineEdit* heightEdit;
    QCheckBox* aspectCheck;

    void accept() override;

private:
    void onAspectToggled();
    NaImageSizeRequest m_request;
};

/*
 * Puts a panel with a check box, a picture and a size label into a file dialog and keeps it in
 * step with the selected file. A selection change is stored in current_ and, while the preview is
 * on, read into preview_, which the nested widget paints; previewShown_ tells that widget whether
 * preview_ may be drawn. The check box setting outlives the dialog in a process-wide variable,
 * copied when a dialog is built and written back when it closes or is destroyed.
 */
#include "fileio/ui/NaBmpFileIODlg.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "foundation/NaException.h"
#include "foundation/NaImageFile.h"

namespace {
bool g_previewEnabled = false;
}

class NaBmpFileIODlg::PreviewArea : public QWidget {
public:
    explicit PreviewArea(NaBmpFileIODlg* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
        setObjectName(QStringLiteral("previewArea"));
        setMinimumSize(160, 120);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().mid().color());
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        if (!owner_->previewShown_) return;
        const NaBmp& bmp = owner_->preview_;
        const QRect target = placeImage(rect().adjusted(0, 0, -2, -2), static_cast<int>(bmp.width),
                                        static_cast<int>(bmp.height));
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, bmpToQImage(bmp));
    }

private:
    NaBmpFileIODlg* owner_;
};

NaBmpFileIODlg::NaBmpFileIODlg(bool open, const QString& defaultExtension, const QString& fileName,
                               const QString& filter, QWidget* parent)
    : NaPreviewFileDlg(open, defaultExtension, fileName, filter, parent),
      previewEnabled_(g_previewEnabled) {
    setObjectName(QStringLiteral("NaBmpFileIODlg"));
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("imagePreviewPanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    check_ = new QCheckBox(QStringLiteral("プレビュー"), panel);
    check_->setChecked(previewEnabled_);
    area_ = new PreviewArea(this, panel);
    size_ = new QLabel(panel);
    size_->setObjectName(QStringLiteral("imageSize"));
    column->addWidget(check_);
    column->addWidget(area_, 1);
    column->addWidget(size_);
    // The panel becomes a new column after the existing ones and spans all their rows.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
    connect(this, &QFileDialog::currentChanged, this, &NaBmpFileIODlg::OnFileNameChange);
    // Connected after setChecked above, so setting the initial state does not start a load.
    connect(check_, &QCheckBox::toggled, this, &NaBmpFileIODlg::setPreviewEnabled);
}

NaBmpFileIODlg::~NaBmpFileIODlg() {
    g_previewEnabled = previewEnabled_;
}

bool NaBmpFileIODlg::previewSetting() {
    return g_previewEnabled;
}

void NaBmpFileIODlg::done(int result) {
    // Saved here as well as in the destructor, so a dialog built while this closed one still
    // exists already gets the new setting.
    g_previewEnabled = previewEnabled_;
    QFileDialog::done(result);
}

QString NaBmpFileIODlg::sizeText() const {
    return size_->text();
}

QRect NaBmpFileIODlg::placeImage(const QRect& area, int width, int height) {
    // An empty picture or area gives a null rectangle, which also keeps the divisions below away
    // from zero.
    if (width <= 0 || height <= 0 || area.width() <= 0 || area.height() <= 0) return {};
    // The factor is at least 1, so a small picture keeps its size. A 400×200 picture in a 100×100
    // area gives factor 4 and 100×50, placed 1 from the left and 26 from the top. The extra 1
    // steps over the frame line, for which the caller made the area 2 smaller.
    const double factor =
        std::max({1.0, double(height) / area.height(), double(width) / area.width()});
    const int w = static_cast<int>(width / factor), h = static_cast<int>(height / factor);
    return QRect(area.left() + (area.width() - w) / 2 + 1, area.top() + (area.height() - h) / 2 + 1,
                 w, h);
}

void NaBmpFileIODlg::hidePreview() {
    previewShown_ = false;
    size_->clear();
    area_->repaint();
}

void NaBmpFileIODlg::loadPreview(const QString& path) {
    previewShown_ = false;
    size_->clear();
    if (QFileInfo(path).isFile()) {
        try {
            // Read into a local first: if reading throws, preview_ is untouched and previewShown_
            // is still false.
            NaBmp image;
            readImageFile(image, path.toStdWString());
            preview_ = image;
            previewShown_ = preview_.width > 0 && preview_.height > 0;
            if (previewShown_)
                size_->setText(QString::asprintf("%d×%d", static_cast<int>(preview_.width),
                                                 static_cast<int>(preview_.height)));
        } catch (const NaException<int>&) {
            // A file that cannot be read shows no preview and no size; nothing is said.
        }
    }
    area_->repaint();
}

void NaBmpFileIODlg::OnFileNameChange(const QString& path) {
    // Kept even while the preview is off, so that switching it on can load the file already
    // selected.
    current_ = path;
    if (previewEnabled_)
        loadPreview(path);
    else
        hidePreview();
}

void NaBmpFileIODlg::setPreviewEnabled(bool on) {
    previewEnabled_ = on;
    // Needed when the call does not come from the check box. setChecked emits toggled and enters
    // this method again, but the states then agree and it goes no deeper.
    if (check_->isChecked() != on) check_->setChecked(on);
    if (on)
        loadPreview(current_);
    else
        hidePreview();
}

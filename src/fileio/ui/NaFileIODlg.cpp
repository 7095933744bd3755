/*
 * Extends a file dialog with a panel that shows the picture and the memo stored in the selected
 * vlm document. A change of selection empties both, reads them from the file if it is such a
 * document, and repaints. The painting depends on previewShown_, which is set only once a picture
 * of positive size is in preview_. For callers that just need a path, one static function builds
 * the dialog, runs it and returns the choice.
 */
#include "fileio/ui/NaFileIODlg.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTextEdit>
#include <QVBoxLayout>

#include "fileio/native/NaBqtFileIO.h"
#include "foundation/NaImageFile.h"

// The preview picture, scaled to the area keeping its proportions (the smaller of the two scale
// factors; it may be enlarged) and centred.
class NaFileIODlg::PreviewArea : public QWidget {
public:
    explicit PreviewArea(NaFileIODlg* owner) : QWidget(owner), owner_(owner) {
        setObjectName(QStringLiteral("previewArea"));
        setMinimumSize(160, 120);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = rect().adjusted(1, 1, -1, -1);
        p.setPen(palette().mid().color());
        p.drawRect(r.adjusted(0, 0, -1, -1));
        // Also guards the divisions below: the flag is never set for a picture of zero width or
        // height.
        if (!owner_->previewShown_) return;
        const NaBmp& bmp = owner_->preview_;
        const QRect area = r.adjusted(1, 1, -1, -1);
        const double sx = double(area.width()) / bmp.width, sy = double(area.height()) / bmp.height;
        // The smaller factor makes both sides fit. In a 200×100 area a 400×400 picture has factors
        // 0.5 and 0.25, so it is drawn 100×100 with 50 free on the left and right.
        const double s = std::min(sx, sy);
        const int w = static_cast<int>(bmp.width * s), h = static_cast<int>(bmp.height * s);
        const QRect target(area.left() + (area.width() - w) / 2,
                           area.top() + (area.height() - h) / 2, w, h);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, bmpToQImage(bmp));
    }

private:
    NaFileIODlg* owner_;
};

NaFileIODlg::NaFileIODlg(bool open, const QString& defaultExtension, const QString& fileName,
                         const QString& filter, QWidget* parent)
    : NaPreviewFileDlg(open, defaultExtension, fileName, filter, parent) {
    setObjectName(QStringLiteral("NaFileIODlg"));
    setWindowTitle(open ? QStringLiteral("開く") : QStringLiteral("名前を付けて保存"));
    setLabelText(QFileDialog::FileName, QStringLiteral("ファイル名:"));
    setLabelText(QFileDialog::FileType, QStringLiteral("ファイルの種類:"));
    setLabelText(QFileDialog::LookIn, QStringLiteral("ファイルの場所:"));

    // The panel below the dialog: the preview and the memo.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("documentPreviewPanel"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("プレビュー："), panel));
    // The area's constructor takes the dialog as owner and parent in one, so the widget is moved
    // into the panel afterwards; owner_ still points to the dialog.
    area_ = new PreviewArea(this);
    area_->setParent(panel);
    left->addWidget(area_, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("メモ："), panel));
    memo_ = new QTextEdit(panel);
    memo_->setObjectName(QStringLiteral("memo"));
    memo_->setReadOnly(true);
    memo_->setAcceptRichText(false);
    right->addWidget(memo_, 1);
    row->addLayout(left, 1);
    row->addLayout(right, 1);
    // rowCount() is the index just past the last row, so the panel gets a new row under the whole
    // dialog. Any other kind of layout takes it at its end.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
    else if (layout())
        layout()->addWidget(panel);

    connect(this, &QFileDialog::currentChanged, this, &NaFileIODlg::OnFileNameChange);
}

NaFileIODlg::~NaFileIODlg() = default;

QString NaFileIODlg::memoText() const {
    return memo_->toPlainText();
}

void NaFileIODlg::OnFileNameChange(const QString& path) {
    // Cleared before anything is checked, so no path through this method can leave the previous
    // file's picture or memo standing.
    previewShown_ = false;
    memo_->clear();
    const QFileInfo info(path);
    // Folders are reported by the signal too, hence isFile(). Only the last suffix counts, in any
    // case: "a.VLM" is read, "a.vlm.bak" is not.
    if (!path.isEmpty() && info.isFile() &&
        info.suffix().compare(QLatin1String("vlm"), Qt::CaseInsensitive) == 0) {
        // Both start as null and belong to this method once readPreview has filled them in. Either
        // may stay null, so each is tested on its own.
        NaBmp* image = nullptr;
        std::wstring* memo = nullptr;
        // A file that cannot be read, of another kind or broken shows nothing; nothing is said.
        if (NaBqtFileIO::readPreview(path.toStdWString(), image, memo)) {
            if (image && image->width > 0 && image->height > 0) {
                preview_ = *image;
                previewShown_ = true;
            }
            // Set as plain text, so that a memo containing markup appears exactly as it was typed.
            if (memo) memo_->setPlainText(QString::fromStdWString(*memo));
        }
        // Outside the success branch, so anything handed over by a failed read is released too;
        // deleting null does nothing.
        delete image;
        delete memo;
    }
    area_->repaint();
}

QString NaFileIODlg::runForDocument(bool open, const QString& folder, QWidget* parent) {
    QString start = folder;
    // "work" becomes "work/" and is opened as a folder instead of landing in the name field. An
    // empty folder stays empty.
    if (!start.isEmpty() && !start.endsWith(QLatin1Char('/'))) start += QLatin1Char('/');
    NaFileIODlg dlg(open, QStringLiteral("vlm"), start, QStringLiteral("Velmoraファイル (*.vlm)"),
                    parent);
    // An empty string stands for cancel, so callers must test for it before using the path.
    if (dlg.exec() != QDialog::Accepted) return QString();
    return dlg.path();
}

/*
 * Provides the shared dialog for choosing a background picture and the frame that previews it. The
 * dialog owns its bitmap, while the frame only borrows a pointer to it, so every change of the
 * bitmap must be followed by showImage(). Loading goes from OnLoad() through loadImage() to
 * naReadDialogImage(), which replaces the bitmap only after a complete read. The picture leaves
 * the dialog when the caller uses takeImage().
 */
#include "render/ui/NaSetupImageDlgBase.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/CTalvixApp.h"
#include "app/NaDrawBmp.h"
#include "app/NaMessageBox.h"
#include "fileio/ui/NaBmpFileIODlg.h"
#include "foundation/NaBmp.h"
#include "foundation/NaException.h"
#include "foundation/NaImageFile.h"

namespace {

const char* const kImageFilter =
    "読み込める画像ファイル (*.bmp *.jpg *.jpeg *.png *.gif);;bmpファイル (*.bmp);;"
    "jpegファイル (*.jpg *.jpeg);;pngファイル (*.png);;gifファイル (*.gif)";

}  // namespace

bool naReadDialogImage(const std::wstring& path, std::unique_ptr<NaBmp>& image,
                       std::wstring& message) {
    // Reading into a fresh bitmap keeps a half-read file away from the caller's picture. Only
    // NaException<int> becomes a message; other exceptions pass through to the caller.
    auto read = std::make_unique<NaBmp>();
    try {
        readImageFile(*read, path);
    } catch (const NaException<int>& e) {
        e.getMessage(message);
        return false;
    }
    image = std::move(read);
    return true;
}

// ---- NaImagePreviewFrame ----------------------------------------------------------------------

NaImagePreviewFrame::NaImagePreviewFrame(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setObjectName(QStringLiteral("frame1611"));
}

// Stores the bare pointer, which paintEvent() uses later. The bitmap must outlive its use here,
// and null shows an empty frame.
void NaImagePreviewFrame::setImage(const NaBmp* image) {
    m_image = image;
    update();
}

QRect NaImagePreviewFrame::pictureRect() const {
    if (!m_image) return {};
    const QRect inside = contentsRect();
    if (m_unscaled) {
        // A picture 160 wide in an area 200 wide starts 20 in from the left; one 260 wide starts
        // at -30, and the clip in paintEvent() cuts off both sides.
        const int w = int(m_image->width), h = int(m_image->height);
        return QRect(inside.left() + (inside.width() - w) / 2,
                     inside.top() + (inside.height() - h) / 2, w, h);
    }
    return naLetterboxRect(inside.width(), inside.height(), int(m_image->width),
                           int(m_image->height))
        .translated(inside.topLeft());
}

void NaImagePreviewFrame::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!m_image) return;
    QPainter p(this);
    p.setClipRect(contentsRect());
    drawBmp(p, *m_image, pictureRect());
}

// ---- NaSetupImageDlgBase ------------------------------------------------------------------------

NaSetupImageDlgBase::NaSetupImageDlgBase(const QString& title, const QString& label,
                                         const NaBmp* image, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    // Copied so that loading or deleting here leaves the caller's bitmap alone.
    if (image) m_image = std::make_unique<NaBmp>(*image);
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(label, this));
    auto* row = new QHBoxLayout;
    m_frame = new NaImagePreviewFrame(this);
    m_frame->setMinimumSize(160, 120);
    row->addWidget(m_frame, 1);
    auto* buttons = new QVBoxLayout;
    auto* load = new QPushButton(QStringLiteral("読み込み..."), this);
    m_delete = new QPushButton(QStringLiteral("削除"), this);
    buttons->addWidget(load);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    row->addLayout(buttons);
    column->addLayout(row, 1);
    m_controls = new QVBoxLayout;
    column->addLayout(m_controls);
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(box);
    connect(load, &QPushButton::clicked, this, &NaSetupImageDlgBase::OnLoad);
    connect(m_delete, &QPushButton::clicked, this, &NaSetupImageDlgBase::OnDelete);
    showImage();
}

NaSetupImageDlgBase::~NaSetupImageDlgBase() = default;

// Gives the frame the current pointer; the previous bitmap may already have been destroyed.
void NaSetupImageDlgBase::showImage() {
    m_frame->setImage(m_image.get());
    m_delete->setEnabled(m_image != nullptr);
}

void NaSetupImageDlgBase::OnLoad() {
    CTalvixApp* app = CTalvixApp::instance();
    QString folder = app ? QString::fromStdWString(app->workFolder) : QString();
    // An empty folder stays empty, because adding a slash would turn it into the root directory.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    NaBmpFileIODlg dlg(true, QStringLiteral("bmp"), folder, QString::fromUtf8(kImageFilter), this);
    if (dlg.exec() != QDialog::Accepted || dlg.path().isEmpty()) return;
    // Remembered before the file is read, so the folder is kept even if reading fails.
    if (app) app->SetWorkFolder(QFileInfo(dlg.path()).absolutePath().toStdWString());
    loadImage(dlg.path());
}

void NaSetupImageDlgBase::loadImage(const QString& path) {
    std::wstring message;
    // On failure m_image is unchanged, and the refresh below simply sets the same pointer again.
    if (!naReadDialogImage(path.toStdWString(), m_image, message))
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
    showImage();
}

// Leaves a null picture, which takeImage() then returns to mean that there is none.
void NaSetupImageDlgBase::OnDelete() {
    m_image.reset();
    showImage();
}

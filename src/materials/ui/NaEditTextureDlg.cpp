/*
 * Edits one texture in a dialog that holds its own copy of it. The constructor fills the controls
 * from the attributes of the texture passed in; from then on the controls hold the attributes and
 * the working copy holds the image. Copy and paste move the image between that copy and the
 * clipboard, and a paste refreshes the preview and the size field. OK goes through accept(), which
 * checks the strength before the dialog closes, and the caller can then read attributes() and
 * workTexture().
 */
#include "materials/ui/NaEditTextureDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/NaColorFrameCtrl.h"
#include "app/NaMessageBox.h"
#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "materials/ui/NaBmpFrame.h"
#include "materials/ui/NaTexturePreviewFrame.h"

namespace {

// Maps a strength of 0 to 2 onto the bar's 0 to 100: 0.5 gives 25, 1 gives 50, and 3 is held at
// 100. The negated test also catches NaN, and the upper limit is applied before the conversion
// because an int cannot hold very large strengths.
int barPosition(float strength) {
    const double p = double(strength) * 50.0;
    if (!(p > 0)) return 0;
    return p >= 100 ? 100 : int(p);
}

}  // namespace

NaEditTextureDlg::NaEditTextureDlg(const NaOpenGLTexture& texture, QWidget* parent)
    : QDialog(parent), m_work(std::make_unique<NaOpenGLTexture>(texture)) {
    setObjectName(QStringLiteral("NaEditTextureDlg"));
    setWindowTitle(QStringLiteral("テクスチャの属性"));
    const NaTextureAttributes a = naTextureAttributesOf(texture);
    auto* top = new QHBoxLayout(this);
    auto* form = new QFormLayout;
    m_name = new QLineEdit(QString::fromStdWString(a.name), this);
    form->addRow(QStringLiteral("テクスチャの名前："), m_name);
    m_size = new QLineEdit(this);
    m_size->setReadOnly(true);
    form->addRow(QStringLiteral("大きさ："), m_size);
    m_interpolate = new QCheckBox(QStringLiteral("テクスチャを補間する。"), this);
    m_interpolate->setChecked(a.interpolate);
    form->addRow(m_interpolate);
    m_useTransparent = new QCheckBox(QStringLiteral("透明色を設定"), this);
    m_useTransparent->setChecked(a.useTransparentColor);
    form->addRow(m_useTransparent);
    m_transparent = new NaColorFrameCtrl(this);
    m_transparent->setColor(a.transparentColor);
    m_transparent->setFixedSize(40, 20);
    form->addRow(QStringLiteral("透明色："), m_transparent);
    m_useClipping = new QCheckBox(QStringLiteral("クリッピング色を設定"), this);
    m_useClipping->setChecked(a.useClippingColor);
    form->addRow(m_useClipping);
    m_clipping = new NaColorFrameCtrl(this);
    m_clipping->setColor(a.clippingColor);
    m_clipping->setFixedSize(40, 20);
    form->addRow(QStringLiteral("クリッピング色："), m_clipping);
    // QString::number() writes a dot as the decimal sign in any system locale, so the validator
    // and both parses use the C locale to match it.
    m_strength = new QLineEdit(QString::number(double(a.strength)), this);
    // The validator lets unfinished text such as an empty field stand while typing, which is why
    // accept() parses the text again.
    auto* validator = new QDoubleValidator(0.0, 1e30, 6, m_strength);
    validator->setLocale(QLocale::c());
    m_strength->setValidator(validator);
    form->addRow(QStringLiteral("テクスチャの強さ："), m_strength);
    m_bar = new QScrollBar(Qt::Horizontal, this);
    m_bar->setRange(0, 100);
    m_bar->setPageStep(10);
    // Set before the connection below exists. A strength of 3 puts the bar at 100, and the
    // connected lambda would then rewrite the text as 2.
    m_bar->setValue(barPosition(a.strength));
    form->addRow(m_bar);
    // Moving the bar sets the strength; typing does not move the bar.
    connect(m_bar, &QScrollBar::valueChanged, this,
            [this](int position) { m_strength->setText(QString::number(position / 50.0)); });
    top->addLayout(form);

    auto* right = new QVBoxLayout;
    m_preview = new NaTexturePreviewFrame(this);
    m_preview->setObjectName(QStringLiteral("texturePreview"));
    m_preview->setFixedSize(230, 235);
    m_preview->setImage(m_work->image());
    right->addWidget(m_preview);
    auto* clip = new QHBoxLayout;
    auto* copy = new QPushButton(QStringLiteral("コピー"), this);
    m_paste = new QPushButton(QStringLiteral("張り付け"), this);
    clip->addWidget(copy);
    clip->addWidget(m_paste);
    right->addLayout(clip);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    right->addWidget(buttons);
    top->addLayout(right);
    connect(copy, &QPushButton::clicked, this, &NaEditTextureDlg::OnCopy);
    connect(m_paste, &QPushButton::clicked, this, [this] { OnPaste(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &NaEditTextureDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &NaEditTextureDlg::reject);
    // The paste button follows the clipboard. The direct call further down sets its first state,
    // because dataChanged reports only later changes.
    auto updatePaste = [this] { m_paste->setEnabled(naClipboardHasImage()); };
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, updatePaste);
    updatePaste();
    showSize();
}

// Defined here because the unique_ptr needs the complete NaOpenGLTexture to delete it, and the
// header only declares that class.
NaEditTextureDlg::~NaEditTextureDlg() = default;

void NaEditTextureDlg::showSize() {
    // A texture without an image is shown as 0X0.
    const NaBmp* image = m_work->image();
    m_size->setText(
        QStringLiteral("%1X%2").arg(image ? image->width : 0).arg(image ? image->height : 0));
}

// Reads the controls at the time of the call. Text that is no number gives a strength of 0, the
// value toFloat() returns on failure.
NaTextureAttributes NaEditTextureDlg::attributes() const {
    NaTextureAttributes a;
    a.name = m_name->text().toStdWString();
    a.interpolate = m_interpolate->isChecked();
    a.useTransparentColor = m_useTransparent->isChecked();
    a.transparentColor = m_transparent->color();
    a.useClippingColor = m_useClipping->isChecked();
    a.clippingColor = m_clipping->color();
    a.strength = QLocale::c().toFloat(m_strength->text());
    return a;
}

void NaEditTextureDlg::accept() {
    bool ok = false;
    const double s = QLocale::c().toDouble(m_strength->text(), &ok);
    // Empty or unfinished text fails the parse and a negative number is refused, while 0 passes.
    // Returning without QDialog::accept() keeps the dialog open for a correction.
    if (!ok || s < 0) {
        naMessage(QStringLiteral("数値を入力してください。"), QMessageBox::Warning, this);
        return;
    }
    QDialog::accept();
}

void NaEditTextureDlg::OnCopy() {
    // An image with a zero width or height is left out, so the clipboard keeps what it had.
    if (const NaBmp* image = m_work->image(); image && image->width && image->height) {
        if (!naWriteClipboardImage(*image))
            naMessage(QStringLiteral("クリップボードへのコピーが失敗しました。"),
                      QMessageBox::Warning, this);
    }
}

bool NaEditTextureDlg::OnPaste() {
    // The read goes into a local bitmap, so a failure leaves the working copy, the preview and the
    // size field as they were.
    NaBmp pasted;
    if (!naReadClipboardImage(pasted)) return false;
    // The working copy takes the image; its name and attributes stay.
    naReplaceTextureImage(*m_work, pasted);
    // The image is fetched from the working copy again after the replacement, so the preview and
    // the size field both show the pasted one.
    m_preview->setImage(m_work->image());
    showSize();
    return true;
}

/*
 * Asks for an image size and hands it back as a checked request. The constructor fills the fields
 * from a copy of the caller's request, and OK reads them into a second copy that must pass
 * acceptImageSize(). The stored request is replaced just before the dialog closes as accepted, so
 * a refused or cancelled entry leaves it as it was.
 */
#include "render/ui/NaRenderWndBmpSizeDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QRegularExpressionValidator>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/NaMessageBox.h"

// The result is cut down, not rounded: a 1920 x 1080 screen and width 100 give 56.25, so 56. Width
// 1 would give 0 and is raised to 1.
int heightForViewAspect(int width, int screenWidth, int screenHeight) {
    if (screenWidth <= 0) return 1;
    const int h = int(double(screenHeight) / double(screenWidth) * double(width));
    return h < 1 ? 1 : h;
}

QString acceptImageSize(NaImageSizeRequest& r) {
    // Both numbers are checked before the aspect option replaces the height, so the height passed
    // in must be in range even when it is about to be overwritten.
    for (int v : {r.width, r.height})
        if (v < 1 || v > 8000) return QStringLiteral("1 から 8000 までの整数を入力してください。");
    if (r.matchViewAspect) {
        if (r.screenWidth <= 0) return QStringLiteral("-");
        r.height = heightForViewAspect(r.width, r.screenWidth, r.screenHeight);
    }
    r.width = std::max(1, r.width);
    r.height = std::max(1, r.height);
    return QString();
}

NaRenderWndBmpSizeDlg::NaRenderWndBmpSizeDlg(const NaImageSizeRequest& request, QWidget* parent)
    : QDialog(parent), m_request(request) {
    setWindowTitle(QStringLiteral("画像の大きさ"));
    widthEdit = new QLineEdit(QString::number(request.width), this);
    heightEdit = new QLineEdit(QString::number(request.height), this);
    // Digits only: the range is checked on OK with a message.
    for (QLineEdit* e : {widthEdit, heightEdit})
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), e));
    aspectCheck = new QCheckBox(QStringLiteral("編集画面の縦横比に合わせる"), this);
    aspectCheck->setChecked(request.matchViewAspect);
    heightEdit->setEnabled(!request.matchViewAspect);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("幅："), widthEdit);
    form->addRow(QStringLiteral("高さ："), heightEdit);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &NaRenderWndBmpSizeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(aspectCheck, &QCheckBox::toggled, this, &NaRenderWndBmpSizeDlg::onAspectToggled);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(aspectCheck);
    layout->addWidget(buttons);
}

void NaRenderWndBmpSizeDlg::onAspectToggled() {
    const bool on = aspectCheck->isChecked();
    if (on && m_request.screenWidth > 0) {
        int w = widthEdit->text().toInt();
        // An empty width field reads as 0; 1 is put in its place so that both fields show usable
        // numbers.
        if (w == 0) w = 1;
        widthEdit->setText(QString::number(w));
        heightEdit->setText(
            QString::number(heightForViewAspect(w, m_request.screenWidth, m_request.screenHeight)));
    }
    heightEdit->setEnabled(!on);
}

void NaRenderWndBmpSizeDlg::accept() {
    NaImageSizeRequest r = m_request;
    bool okW = false, okH = false;
    r.width = widthEdit->text().toInt(&okW);
    r.height = heightEdit->text().toInt(&okH);
    // An empty field fails to convert, and -1 makes the range check refuse it with the usual
    // message.
    if (!okW) r.width = -1;
    if (!okH) r.height = -1;
    r.matchViewAspect = aspectCheck->isChecked();
    const QString error = acceptImageSize(r);
    // This test must come before the next one, or the bare "-" would be shown as a message.
    if (error == QStringLiteral("-")) return;
    if (!error.isEmpty()) {
        naMessage(error);
        return;
    }
    widthEdit->setText(QString::number(r.width));
    heightEdit->setText(QString::number(r.height));
    m_request = r;
    QDialog::accept();
}

/*
 * Moves images between NaBmp and the system clipboard. Reading prefers the "image/bmp" bytes and
 * otherwise takes Qt's generic image; writing offers both forms at once, so a receiver can use
 * either.
 */
#include "materials/ui/NaClipboardImage.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include "foundation/NaBmp.h"
#include "foundation/NaClipboardDib.h"
#include "foundation/NaImageFile.h"
#include "materials/ui/NaBmpFrame.h"

namespace {

// The bitmap's clipboard form: the 24-bit device-independent bitmap, as other programs put it
// ("image/bmp" is a whole file; its 14-byte file header is skipped).
const QString kDibFormat = QStringLiteral("image/bmp");

}  // namespace

// Looks only at the formats on offer, so naReadClipboardImage can still fail after a true result.
bool naClipboardHasImage() {
    const QMimeData* d = QApplication::clipboard()->mimeData();
    return d && (d->hasFormat(kDibFormat) || d->hasImage());
}

bool naReadClipboardImage(NaBmp& image) {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data) return false;
    if (data->hasFormat(kDibFormat)) {
        const QByteArray file = data->data(kDibFormat);
        // Data with the "BM" mark is settled by the decoder alone: if that fails, the generic
        // image is not tried. Shorter or unmarked data falls through to it. A 70-byte file hands
        // over 56 bytes.
        if (file.size() > 14 && file.startsWith("BM"))
            return naDecodeClipboardDib(reinterpret_cast<const uint8_t*>(file.constData()) + 14,
                                        static_cast<size_t>(file.size()) - 14, image);
    }
    if (!data->hasImage()) return false;
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return false;
    image = bmpFromQImage(picture);
    return true;
}

bool naWriteClipboardImage(const NaBmp& image) {
    const std::vector<uint8_t> bmp = naEncodeClipboardBmpFile(image);
    const QByteArray file(reinterpret_cast<const char*>(bmp.data()), qsizetype(bmp.size()));
    auto* data = new QMimeData;
    data->setData(kDibFormat, file);
    data->setImageData(naImageFromBmp(image));
    // The clipboard takes ownership of the QMimeData, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
    return QApplication::clipboard()->mimeData() != nullptr;
}

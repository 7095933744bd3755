#include "foundation/NaImageFile.h"

#include <gif_lib.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>
#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "foundation/NaBmp.h"
#include "foundation/NaColorQuantizer.h"
#include "foundation/NaException.h"
#include "foundation/NaWriteFailureMessage.h"
#include "platform/NaSafeFileWriter.h"

namespace {

const wchar_t* const kCannotOpen = L"ファイルが開けません。";
const wchar_t* const kWrongFormat = L"ファイルの形式が違います。";
const wchar_t* const kCannotRead = L"この形式のファイルは読み込めません。";
const wchar_t* const kCannotWrite = L"この形式では書き出せません。";
const wchar_t* const kDiskFull = L"ディスク容量が足りません。";

[[noreturn]] void fail(const std::wstring& message) {
    throw NaException<int>(message, 0);
}

// The extension: from the last "." of the whole path to its end, A-Z folded to a-z; the whole
// path when it holds no ".".
std::wstring extensionOf(const std::wstring& path) {
    const size_t dot = path.rfind(L'.');
    std::wstring ext = dot == std::wstring::npos ? path : path.substr(dot);
    for (wchar_t& c : ext)
        if (c >= L'A' && c <= L'Z') c = c - L'A' + L'a';
    return ext;
}

bool isCodecExtension(const std::wstring& ext) {
    return ext == L".jpg" || ext == L".jpeg" || ext == L".png" || ext == L".gif" ||
           ext == L".tif" || ext == L".tiff";
}

QString toQString(const std::wstring& s) {
    return QString::fromStdWString(s);
}

// Writes bytes through a temporary file that replaces the target only when complete. On failure
// `failure` (when given) receives what to tell the user.
bool saveBytes(const std::wstring& path, const char* data, size_t size, std::wstring* failure) {
    NaSafeFileWriter file(toQString(path));
    const bool ok = file.open(QIODevice::WriteOnly) &&
                    file.write(data, qint64(size)) == qint64(size) && file.commit();
    if (!ok && failure) *failure = naWriteFailureMessage(file);
    return ok;
}

// ---- BMP ----------------------------------------------------------------------------------

inline uint16_t u16(const unsigned char* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t u32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void put16(std::string& s, uint16_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}
inline void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// The largest picture a file may give us, in pixels (768 MB as a 24-bit buffer).
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;

// One channel of a bit-field pixel: mask position and width, and the scaling to 0..255.
struct MaskChannel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit MaskChannel(uint32_t m) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        bits = 32 - shift - std::countl_zero(m);
    }
    uint8_t operator()(uint32_t pixel) const {
        if (bits == 0) return 0;
        const uint32_t v = (pixel & mask) >> shift;
        if (bits == 5) return uint8_t(float(v) * 8.258000373840332f);
        if (bits >= 8) return uint8_t(v >> (bits - 8));
        return uint8_t(v * 255u / ((1u << bits) - 1u));
    }
};

}  // namespace

std::string encodeBmp(const NaBmp& source, bool grey) {
    const uint32_t w = source.width, h = source.height;
    const uint32_t row = grey ? ((w + 3u) & ~3u) : NaBmp::rowBytesFor(w);
    const uint32_t offset = grey ? 1078u : 54u;
    std::string s;
    s.reserve(size_t(offset) + size_t(row) * h);
    s += "BM";
    put32(s, uint32_t(offset + uint64_t(row) * h));
    put16(s, 0);
    put16(s, 0);
    put32(s, offset);
    put32(s, 40);
    put32(s, w);
    put32(s, h);
    put16(s, 1);
    put16(s, grey ? 8 : 24);
    for (int i = 0; i < 6; ++i) put32(s, 0);
    if (grey)
        for (int i = 0; i < 256; ++i) {
            s.push_back(char(i));
            s.push_back(char(i));
            s.push_back(char(i));
            s.push_back(0);
        }
    if (!source.pixels || w == 0 || h == 0) return s;
    std::string line(row, '\0');
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* p = source.pixels + size_t(y) * source.rowBytes;
        if (grey) {
            for (uint32_t x = 0; x < w; ++x) line[x] = char(p[3 * x + 2]);
        } else {
            std::memcpy(line.data(), p, 3u * w);
        }
        s += line;
    }
    return s;
}

QImage bmpToQImage(const NaBmp& source) {
    if (!source.pixels) return QImage();
    QImage image(int(source.width), int(source.height), QImage::Format_RGB888);
    if (image.isNull()) return image;
    for (uint32_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.pixels + size_t(y) * source.rowBytes;
        uchar* out = image.scanLine(int(source.height - 1 - y));
        for (uint32_t x = 0; x < source.width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return image;
}

NaBmp bmpFromQImage(const QImage& source) {
    if (source.isNull() || source.width() <= 0 || source.height() <= 0) return NaBmp();
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    NaBmp out(uint32_t(rgb.width()), uint32_t(rgb.height()));
    for (uint32_t y = 0; y < out.height; ++y) {
        const uchar* in = rgb.constScanLine(int(out.height - 1 - y));
        uint8_t* row = out.pixels + size_t(y) * out.rowBytes;
        for (uint32_t x = 0; x < out.width; ++x) {
            row[3 * x] = in[3 * x + 2];
            row[3 * x + 1] = in[3 * x + 1];
            row[3 * x + 2] = in[3 * x];
        }
    }
    return out;
}

void decodeBmp(NaBmp& target, const unsigned char* data, size_t size) {
    if (size < 54 || data[0] != 'B' || data[1] != 'M') fail(kWrongFormat);
    const uint32_t bits = u16(data + 28);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        fail(kWrongFormat);

    // Header fields, each checked before use.
    const uint32_t headerSize = u32(data + 14);
    const int32_t width = int32_t(u32(data + 18));
    const int32_t heightField = int32_t(u32(data + 22));
    const uint32_t compression = u32(data + 30);
    const uint32_t colorsUsed = u32(data + 46);
    if (headerSize < 40 || headerSize > size - 14) fail(kWrongFormat);
    if (width <= 0 || heightField == 0 || heightField == INT32_MIN) fail(kWrongFormat);
    const bool topDown = heightField < 0;
    const uint32_t height = uint32_t(topDown ? -heightField : heightField);
    if (uint64_t(width) * height > kMaxPixels) fail(kWrongFormat);
    const bool bitFields = compression == 3;
    if (compression != 0 && !(bitFields && (bits == 16 || bits == 32))) fail(kWrongFormat);

    const uint64_t infoEnd = 14 + uint64_t(headerSize);
    // With the short info header the three bit masks follow it; longer headers hold them.
    const uint64_t masksAfter = (bitFields && headerSize < 52) ? 12 : 0;
    if (bitFields && 66 > size) fail(kWrongFormat);

    // Palette of the indexed formats; indices beyond the file's entries read as black.
    uint8_t palette[256][3] = {};
    uint64_t entries = 0, paletteRead = 0;
    if (bits <= 8) {
        entries = colorsUsed ? colorsUsed : (1u << bits);
        paletteRead = std::min<uint64_t>(entries, 1u << bits);
        if (infoEnd + paletteRead * 4 > size) fail(kWrongFormat);
        for (uint64_t i = 0; i < paletteRead; ++i) {
            const unsigned char* e = data + infoEnd + 4 * i;
            palette[i][0] = e[0];
            palette[i][1] = e[1];
            palette[i][2] = e[2];
        }
    }

    // Where the rows begin: the header's own offset when it is plausible, otherwise the rows
    // follow the palette (or the masks of a 16-bit file) directly.
    const uint64_t rowSize = (uint64_t(width) * bits + 31) / 32 * 4;
    const uint64_t dataBytes = rowSize * height;
    const uint64_t minOffset = infoEnd + masksAfter + paletteRead * 4;
    uint64_t computed = infoEnd;
    if (bits <= 8)
        computed += entries * 4;
    else if (bits == 16 && headerSize == 40)
        computed += 12;
    else
        computed += masksAfter;
    const uint64_t declared = u32(data + 10);
    uint64_t offset;
    if (declared >= minOffset && declared <= size && dataBytes <= size - declared)
        offset = declared;
    else if (computed <= size && dataBytes <= size - computed)
        offset = computed;
    else
        fail(kWrongFormat);

    const MaskChannel red(bitFields ? u32(data + 54) : (bits == 16 ? 0x7C00u : 0xFF0000u));
    const MaskChannel green(bitFields ? u32(data + 58) : (bits == 16 ? 0x03E0u : 0x00FF00u));
    const MaskChannel blue(bitFields ? u32(data + 62) : (bits == 16 ? 0x001Fu : 0x0000FFu));

    const uint32_t w = uint32_t(width);
    const uint32_t outRow = NaBmp::rowBytesFor(w);
    std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(outRow) * height]);
    for (uint32_t i = 0; i < height; ++i) {
        const unsigned char* src = data + offset + rowSize * i;
        uint8_t* out = block.get() + size_t(topDown ? height - 1 - i : i) * outRow;
        std::memset(out + 3u * w, 0, outRow - 3u * w);
        for (uint32_t x = 0; x < w; ++x, out += 3) {
            switch (bits) {
                case 1:
                case 4:
                case 8: {
                    const uint32_t bit = x * bits;
                    const uint32_t idx =
                        (src[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1u);
                    out[0] = palette[idx][0];
                    out[1] = palette[idx][1];
                    out[2] = palette[idx][2];
                    break;
                }
                case 16: {
                    const uint32_t v = u16(src + 2 * x);
                    out[0] = blue(v);
                    out[1] = green(v);
                    out[2] = red(v);
                    break;
                }
                case 24:
                    out[0] = src[3 * x];
                    out[1] = src[3 * x + 1];
                    out[2] = src[3 * x + 2];
                    break;
                case 32: {
                    const uint32_t v = u32(src + 4 * x);
                    out[0] = blue(v);
                    out[1] = green(v);
                    out[2] = red(v);
                    break;
                }
            }
        }
    }
    target.attach(w, height, block.release(), true);
}

void readBmpFile(NaBmp& target, const std::wstring& path) {
    QFile file(toQString(path));
    if (!file.open(QIODevice::ReadOnly)) fail(kCannotOpen);
    const qint64 size = file.size();
    if (size < 0) fail(kCannotOpen);
    QByteArray bytes;
    try {
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        fail(kCannotOpen);
    }
    if (size > 0 && file.read(bytes.data(), size) != size) fail(kCannotOpen);
    decodeBmp(target, reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(size));
}

namespace {

// writeBmpFile, with what to tell the user about a failed file in `failure`.
bool writeBmp(const NaBmp& source, const std::wstring& path, bool grey, std::wstring* failure) {
    if (!source.pixels && source.width && source.height) return false;
    // The header's 32-bit size and signed dimensions limit what a BMP file can hold.
    const uint64_t row = grey ? ((uint64_t(source.width) + 3) & ~3ull) : source.rowBytes;
    if (row * source.height + 1078 > 0xFFFFFFFFull || source.width > 0x7FFFFFFFu ||
        source.height > 0x7FFFFFFFu)
        return false;
    const std::string bytes = encodeBmp(source, grey);
    return saveBytes(path, bytes.data(), bytes.size(), failure);
}

}  // namespace

bool writeBmpFile(const NaBmp& source, const std::wstring& path, bool grey) {
    return writeBmp(source, path, grey, nullptr);
}

// ---- codecs -------------------------------------------------------------------------------

namespace {

// Qt's own allocation limit (128 MB by default) would refuse pictures well inside our cap, such
// as 7000 x 7000. The limit is the decoder's image in its own format, up to 8 bytes a pixel
// (16-bit channels); the pixel count itself is checked against the cap separately.
void allowPicturesUpToTheCap() {
    static const bool done = [] {
        QImageReader::setAllocationLimit(int(kMaxPixels * 8 / (1024 * 1024)));
        return true;
    }();
    (void)done;
}

// How many pixels one byte of a file can describe at most, by format: a small file that claims a
// huge picture would only make the decoder allocate it and then make up (or look for) data that
// is not there. JPEG needs at least a bit for each 8 x 8 block (512 pixels a byte); deflate
// compresses at most 1032:1, so a 1-bit PNG gives at most 8256; LZW gives a few thousand; TIFF also
// has fax compressions, so it gets the most room. Any file may hold a picture of a megapixel.
uint64_t pixelsPerByte(const QByteArray& format) {
    if (format == "jpeg") return 1024;
    if (format == "png") return 16384;
    if (format == "gif") return 8192;
    return 65536;
}
constexpr uint64_t kPixelsForAnyFile = 1u << 20;

// A PNG file is a signature and a chain of chunks (length, type, data, CRC) ending with IEND.
// Every length is checked against what remains of the file.
bool pngChunksFit(const QByteArray& bytes) {
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
    const uint64_t n = uint64_t(bytes.size());
    uint64_t pos = 8;
    while (pos + 12 <= n) {
        const uint64_t length = (uint64_t(d[pos]) << 24) | (uint64_t(d[pos + 1]) << 16) |
                                (uint64_t(d[pos + 2]) << 8) | uint64_t(d[pos + 3]);
        if (length > 0x7FFFFFFFu || length > n - pos - 12) return false;
        if (std::memcmp(d + pos + 4, "IEND", 4) == 0) return true;
        pos += 12 + length;
    }
    return false;
}

// The JPEG decoder fills a picture whose data ends early with grey and reports success. Such a
// file lacks the end-of-image marker after its scan data (FF D9 cannot occur inside the scan,
// where every FF byte is followed by 00 or a restart marker).
bool jpegIsComplete(const QByteArray& bytes) {
    const qsizetype sos = bytes.indexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype eoi = bytes.lastIndexOf(QByteArray("\xFF\xD9", 2));
    return sos >= 0 && eoi > sos;
}

// The GIF decoder likewise returns what it decoded of a file that ends early. Walk the block
// structure up to the trailer; every length is checked against the data. `canvasPixels` receives
// the largest picture the decoder may make of the file's first image: the logical screen, or the
// frame's extent (its offset plus its size) when that is larger.
bool gifIsComplete(const QByteArray& bytes, uint64_t& canvasPixels) {
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
    const size_t n = size_t(bytes.size());
    size_t pos = 13;  // signature and logical screen descriptor
    if (n < pos) return false;
    auto u16le = [&](size_t at) { return uint64_t(d[at] | (d[at + 1] << 8)); };
    uint64_t width = u16le(6), height = u16le(8);
    bool framed = false;
    auto tableBytes = [](unsigned char flags) -> size_t {
        return (flags & 0x80) ? 3u * (2u << (flags & 7)) : 0u;
    };
    pos += tableBytes(d[10]);
    auto skipSubBlocks = [&]() {
        while (pos < n) {
            const size_t len = d[pos++];
            if (len == 0) return true;
            pos += len;
        }
        return false;
    };
    while (pos < n) {
        const unsigned char kind = d[pos++];
        if (kind == 0x3B) {  // trailer
            canvasPixels = width * height;
            return true;
        }
        if (kind == 0x21) {  // extension: label, sub-blocks
            if (++pos > n || !skipSubBlocks()) return false;
        } else if (kind == 0x2C) {  // image: descriptor, local table, code size, sub-blocks
            if (pos + 9 > n) return false;
            if (!framed) {
                width = std::max(width, u16le(pos) + u16le(pos + 4));
                height = std::max(height, u16le(pos + 2) + u16le(pos + 6));
                framed = true;
            }
            const unsigned char flags = d[pos + 8];
            pos += 9 + tableBytes(flags) + 1;
            if (pos > n || !skipSubBlocks()) return false;
        } else {
            return false;
        }
    }
    return false;
}

}  // namespace

void readImageByCodec(NaBmp& target, const std::wstring& path) {
    allowPicturesUpToTheCap();
    try {
        QFile file(toQString(path));
        if (!file.open(QIODevice::ReadOnly)) fail(kCannotOpen);
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) fail(kCannotOpen);
        file.close();
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QByteArray format = reader.format();
        // A BMP file under another name is still read by our own decoder, which checks every
        // size of the header against the file.
        if (format == "bmp") {
            try {
                decodeBmp(target, reinterpret_cast<const unsigned char*>(bytes.constData()),
                          size_t(bytes.size()));
            } catch (const NaException<int>&) {
                fail(kCannotOpen);
            }
            return;
        }
        // The content decides which of our formats a file is (a PNG named ".jpg" reads), but the
        // platform's other decoders (animations, icons, camera formats) never see a file.
        if (format != "png" && format != "jpeg" && format != "gif" && format != "tiff")
            fail(kCannotOpen);
        // Before the decoder sees a size from the file: a chunk that claims more than the file
        // holds would make it allocate (and wait for) data that never comes.
        if (format == "png" && !pngChunksFit(bytes)) fail(kCannotOpen);
        // The picture's size, before anything is allocated for it: within the cap, and no more
        // than its file can describe.
        const QSize size = reader.size();
        if (!size.isValid()) fail(kCannotOpen);
        uint64_t pixels = uint64_t(size.width()) * uint64_t(size.height());
        // The GIF decoder's picture can be larger than the size it reports (a frame placed far
        // off the screen); and a GIF that ends early is refused before it is decoded.
        if (format == "gif") {
            uint64_t canvas = 0;
            if (!gifIsComplete(bytes, canvas)) fail(kCannotOpen);
            pixels = std::max(pixels, canvas);
        }
        if (pixels > kMaxPixels ||
            pixels > std::max<uint64_t>(kPixelsForAnyFile,
                                        uint64_t(bytes.size()) * pixelsPerByte(format)))
            fail(kCannotOpen);
        QImage image;
        if (!reader.read(&image) || image.isNull()) fail(kCannotOpen);
        if (uint64_t(image.width()) * uint64_t(image.height()) > kMaxPixels) fail(kCannotOpen);
        if (format == "jpeg" && !jpegIsComplete(bytes)) fail(kCannotOpen);
        // Non-premultiplied colours, so that a transparent pixel keeps its stored colour. The
        // usual decoded formats are read as they are, without a second copy of the picture.
        if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
            image = image.convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) fail(kCannotOpen);
        const uint32_t w = uint32_t(image.width()), h = uint32_t(image.height());
        const uint32_t row = NaBmp::rowBytesFor(w);
        std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(row) * h]);
        for (uint32_t y = 0; y < h; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(int(y)));
            uint8_t* out = block.get() + size_t(h - 1 - y) * row;
            std::memset(out + 3u * w, 0, row - 3u * w);
            for (uint32_t x = 0; x < w; ++x, out += 3) {
                out[0] = uint8_t(qBlue(in[x]));
                out[1] = uint8_t(qGreen(in[x]));
                out[2] = uint8_t(qRed(in[x]));
            }
        }
        target.attach(w, h, block.release(), true);
    } catch (const std::bad_alloc&) {
        fail(kCannotOpen);
    }
}

namespace {

int gifOutput(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::string*>(gif->UserData);
    out->append(reinterpret_cast<const char*>(bytes), size_t(count));
    return count;
}

bool encodeGif(const NaBmp& source, std::string& out) {
    if (source.width == 0 || source.height == 0 || !source.pixels) return false;
    if (source.width > 65535 || source.height > 65535) return false;  // the format's limit
    std::vector<NaColorQuantizer::Color> palette;
    std::vector<uint8_t> indices;
    NaColorQuantizer::quantize(source, palette, indices);

    int colorBits = 1;
    while ((1u << colorBits) < palette.size()) ++colorBits;
    const int colorCount = 1 << colorBits;
    std::vector<GifColorType> colors(size_t(colorCount), GifColorType{0, 0, 0});
    for (size_t i = 0; i < palette.size(); ++i)
        colors[i] = GifColorType{palette[i].r, palette[i].g, palette[i].b};

    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifOutput, &error);
    if (!gif) return false;
    ColorMapObject* map = GifMakeMapObject(colorCount, colors.data());
    bool ok = map != nullptr;
    ok = ok &&
         EGifPutScreenDesc(gif, int(source.width), int(source.height), colorBits, 0, map) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, 0, 0, int(source.width), int(source.height), false, nullptr) ==
                   GIF_OK;
    for (uint32_t y = 0; ok && y < source.height; ++y)
        ok = EGifPutLine(gif, indices.data() + size_t(y) * source.width, int(source.width)) ==
             GIF_OK;
    if (map) GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    return ok;
}

// writeImageByCodec, with what to tell the user about a failed file in `failure`.
bool writeByCodec(const NaBmp& source, const std::wstring& path, std::wstring* failure) {
    const std::wstring ext = extensionOf(path);
    if (ext == L".gif") {
        std::string bytes;
        if (!encodeGif(source, bytes)) return false;
        return saveBytes(path, bytes.data(), bytes.size(), failure);
    }
    const char* format = nullptr;
    if (ext == L".png")
        format = "png";
    else if (ext == L".jpg" || ext == L".jpeg")
        format = "jpeg";
    else if (ext == L".tif" || ext == L".tiff")
        format = "tiff";
    else
        return false;
    if (source.width == 0 || source.height == 0 || !source.pixels) return false;

    const QImage image = bmpToQImage(source);
    if (image.isNull()) return false;
    // Encoded in memory first, as BMP and GIF are: the codecs handle failing writes poorly
    // (libtiff ignores an error at close, libpng's error path loses memory), so every failure of
    // the file itself is left to the one writer that replaces it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (std::strcmp(format, "jpeg") == 0) writer.setQuality(90);
    if (!writer.write(image)) return false;
    buffer.close();
    return saveBytes(path, bytes.constData(), size_t(bytes.size()), failure);
}

}  // namespace

bool writeImageByCodec(const NaBmp& source, const std::wstring& path) {
    return writeByCodec(source, path, nullptr);
}

void readImageFile(NaBmp& target, const std::wstring& path) {
    const std::wstring ext = extensionOf(path);
    if (ext == L".bmp")
        readBmpFile(target, path);
    else if (isCodecExtension(ext))
        readImageByCodec(target, path);
    else
        fail(kCannotRead);
}

void writeImageFile(const NaBmp& source, const std::wstring& path, bool grey) {
    const std::wstring ext = extensionOf(path);
    // A picture the encoder refuses keeps the message of a failed write.
    std::wstring failure = kDiskFull;
    bool ok;
    if (ext == L".bmp")
        ok = writeBmp(source, path, grey, &failure);
    else if (isCodecExtension(ext))
        ok = writeByCodec(source, path, &failure);
    else
        fail(kCannotWrite);
    if (!ok) fail(failure);
}

/*
 * Settles where recorded frames go and puts single pictures into the needed size and file format.
 * The typed path is split in one place, pieces(), and both the choice between AVI and images and
 * the numbering of image files are answered from that split, so the two agree on what the
 * extension is. naFitFrame brings a capture to the output size, while naWriteAnimationImage
 * encodes TGA itself and leaves the other formats to writeImageFile. Nothing is kept between
 * calls.
 */
#include "fileio/animation/NaAnimationImages.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/NaBmp.h"
#include "foundation/NaException.h"
#include "foundation/NaImageFile.h"
#include "foundation/NaWriteFailureMessage.h"
#include "platform/NaDesktopFolder.h"
#include "platform/NaSafeFileWriter.h"

namespace {

// The file-name part of a path: after its last "/" (or "\", as paths typed for the other
// platform may hold).
size_t nameStart(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? 0 : slash + 1;
}

// The name's non-empty pieces between dots, with the position of the last piece.
std::vector<std::wstring> pieces(const std::wstring& path, size_t& lastStart) {
    std::vector<std::wstring> out;
    const size_t begin = nameStart(path);
    size_t at = begin;
    lastStart = std::wstring::npos;
    // The bound includes path.size(), so a path that ends in a dot runs out normally and its empty
    // last piece is skipped. "walk.png" gives "walk" and "png" with lastStart 5; "walk." gives
    // "walk" alone and so counts as having no extension.
    while (at <= path.size()) {
        size_t dot = path.find(L'.', at);
        if (dot == std::wstring::npos) dot = path.size();
        if (dot > at) {
            out.push_back(path.substr(at, dot - at));
            lastStart = at;
        }
        at = dot + 1;
    }
    return out;
}

// Changes A to Z only, so the result does not depend on the locale.
std::wstring lower(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z') c = c - L'A' + L'a';
    return s;
}

void putLe16(std::string& s, uint32_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}

}  // namespace

std::wstring naDefaultAnimationPath(const std::wstring& name) {
    const QString folder = naDesktopOrHomeFolder();
    if (folder.isEmpty()) return name;
    return (folder + QLatin1Char('/')).toStdWString() + name;
}

bool naIsAviOutputPath(const std::wstring& path) {
    size_t last = 0;
    const std::vector<std::wstring> p = pieces(path, last);
    return p.size() < 2 || lower(p.back()) == L"avi";
}

std::wstring naAnimationImagePath(const std::wstring& path, int n) {
    size_t last = 0;
    const std::vector<std::wstring> p = pieces(path, last);
    if (p.size() < 2 || last == std::wstring::npos || last == 0) return path + std::to_wstring(n);
    const std::wstring ext = p.back();
    // `last` is where the extension's first letter stands, so last - 1 drops the dot too. In
    // "walk.v2.png" last is 8 and the base "walk.v2", and frame 3 goes to "walk.v23.png".
    const std::wstring base = path.substr(0, last - 1);
    const std::wstring e = lower(ext);
    const bool known = e == L"bmp" || e == L"png" || e == L"jpg" || e == L"tga";
    return base + std::to_wstring(n) + L"." + (known ? ext : std::wstring(L"bmp"));
}

// The header takes 18 bytes and holds each size in 16 bits, so the sizes must not pass 65535;
// naWriteAnimationImage checks this before it calls. Each row is copied without its padding, in
// the order the picture stores it.
std::string naEncodeTga(const NaBmp& picture) {
    std::string out;
    const uint32_t w = picture.width, h = picture.height;
    out.reserve(18 + size_t(w) * h * 3);
    out.push_back(0);  // no image id
    out.push_back(0);  // no colour map
    out.push_back(2);  // uncompressed true colour
    out.append(5, '\0');
    putLe16(out, 0);  // x origin
    putLe16(out, 0);  // y origin
    putLe16(out, w);
    putLe16(out, h);
    out.push_back(24);
    out.push_back(0);  // rows bottom-up, no alpha
    for (uint32_t y = 0; y < h; ++y)
        out.append(reinterpret_cast<const char*>(picture.pixels + size_t(y) * picture.rowBytes),
                   size_t(w) * 3);
    return out;
}

void naWriteAnimationImage(const NaBmp& picture, const std::wstring& path) {
    const std::wstring full = lower(path);
    if (full.size() >= 4 && full.compare(full.size() - 4, 4, L".tga") == 0) {
        if (!picture.pixels || picture.width > 0xFFFF || picture.height > 0xFFFF)
            throw NaException<int>(L"この形式では書き出せません。", 0);
        const std::string bytes = naEncodeTga(picture);
        NaSafeFileWriter file(QString::fromStdWString(path));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) ||
            !file.commit())
            throw NaException<int>(naWriteFailureMessage(file), 0);
        return;
    }
    writeImageFile(picture, path, false);
}

bool naFitFrame(NaBmp& out, const NaBmp& capture, int w, int h) {
    if (w <= 0 || h <= 0 || !capture.pixels || capture.width == 0 || capture.height == 0)
        return false;
    if (capture.width == uint32_t(w) && capture.height == uint32_t(h)) {
        out = capture;
        return true;
    }
    // The smaller ratio makes the scaled picture cover the output on both axes. A 1000 x 600
    // capture for 320 x 240 has ratios 3.125 and 2.5, becomes 400 x 240, and loses 40 columns on
    // each side. The max with w and h keeps a truncated division from falling one pixel short of
    // the copy below.
    const double s = std::min(double(capture.width) / w, double(capture.height) / h);
    const uint32_t P = std::max<uint32_t>(uint32_t(w), uint32_t(capture.width / s));
    const uint32_t Q = std::max<uint32_t>(uint32_t(h), uint32_t(capture.height / s));
    NaBmp scaled;
    if (!resampleBmp(scaled, capture, P, Q)) return false;
    const uint32_t x0 = (P - uint32_t(w)) / 2, y0 = (Q - uint32_t(h)) / 2;
    NaBmp fitted{static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
    for (uint32_t y = 0; y < uint32_t(h); ++y)
        std::memcpy(fitted.pixels + size_t(y) * fitted.rowBytes,
                    scaled.pixels + size_t(y + y0) * scaled.rowBytes + 3 * size_t(x0),
                    size_t(w) * 3);
    out = fitted;
    return true;
}

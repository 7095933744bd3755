/*
 * Turns a text and a font record into a rectangle in space. The font record becomes a QFont, the
 * text is split into lines, and the lines' pixel sizes times scale give width and height. Position
 * and angles are combined into placement, through which corners, line rectangles and bounding
 * boxes are worked out. Code that writes text, font or scale directly must call a size operation
 * afterwards, and code that writes position or angles must call updateMatrix, or the corners keep
 * showing the old state.
 */
#include "figures/basic/NaTextFigure.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>

#include "figures/NaModelTolerance.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"

// ---- font record ----

std::wstring NaLogFont::faceName() const {
    std::wstring name;
    for (char16_t c : lfFaceName) {
        if (c == 0) break;
        name.push_back(static_cast<wchar_t>(c));
    }
    return name;
}

void NaLogFont::setFaceName(const std::wstring& name) {
    // Clearing first leaves no tail of a longer earlier name, and the zeros behind the copied
    // characters are where faceName() stops. At most 31 UTF-16 units are kept.
    std::memset(lfFaceName, 0, sizeof lfFaceName);
    const std::u16string u = QString::fromStdWString(name).toStdU16String();
    for (size_t i = 0; i < u.size() && i < 31; ++i) lfFaceName[i] = u[i];
}

namespace {
int defaultPixelSize() {
    const QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const int px = QFontInfo(f).pixelSize();
    return px > 0 ? px : 16;
}
}  // namespace

QFont naFontFromLogFont(const NaLogFont& lf, bool antialias) {
    QFont f(QString::fromStdWString(lf.faceName()));
    // Height 0 takes the system font's size, and the sign is ignored: -24 and 24 both give 24
    // pixels. Weight 0 counts as 400, and the clamp keeps other weights in the range 1 to 1000.
    const int px = lf.lfHeight == 0 ? defaultPixelSize() : std::abs(lf.lfHeight);
    f.setPixelSize(std::max(1, px));
    f.setWeight(
        static_cast<QFont::Weight>(std::clamp(lf.lfWeight == 0 ? 400 : lf.lfWeight, 1, 1000)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    // Without kerning an advance does not depend on the neighbouring character, which
    // makeOutlinePolyLines needs when it adds up advances one character at a time.
    f.setKerning(false);
    if (!antialias) f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

NaLogFont naDefaultTextFont() {
    NaLogFont lf;
    const QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    lf.setFaceName(f.family().toStdWString());
    lf.lfHeight = defaultPixelSize() * 3;
    return lf;
}

void naMeasureTextLine(double& width, double& height, const std::wstring& line, const QFont& font) {
    const QFontMetricsF fm(font);
    // An empty line still takes one line's height.
    const QString s = line.empty() ? QStringLiteral("l") : QString::fromStdWString(line);
    width = fm.horizontalAdvance(s) + std::fabs(fm.rightBearing(s.back()));
    height = fm.height();
}

// ---- text figure ----

NaTextFigure::NaTextFigure() : font(naDefaultTextFont()) {
    updateMatrix();
}

std::vector<std::wstring> NaTextFigure::splitLines(const std::wstring& t) {
    std::vector<std::wstring> lines;
    size_t s = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != L'\n') continue;
        // Signed, because an LF at the very start gives -1. In "ab", CR, LF, "cd" the LF is at 3,
        // so n = 2 yields "ab" and the next line starts at 4.
        const long n = static_cast<long>(i) - static_cast<long>(s) - 1;
        lines.push_back(n > 0 ? t.substr(s, static_cast<size_t>(n)) : std::wstring());
        s = i + 1;
    }
    // The rest is a line even when empty, so the result has at least one entry, and a text ending
    // in LF has an empty last line.
    lines.push_back(t.substr(s));
    return lines;
}

void NaTextFigure::measureText(int& w, int& h, const NaLogFont* lf) const {
    const QFont f = naFontFromLogFont(lf ? *lf : font);
    double widest = 0;
    int total = 0;
    for (const std::wstring& line : splitLines(text)) {
        double cx = 0, cy = 0;
        naMeasureTextLine(cx, cy, line, f);
        widest = std::max(widest, cx);
        // Each height is rounded up before it is added, as in getLineRectangles and
        // forEachLinePath, so that all three stack the lines alike.
        total += static_cast<int>(std::ceil(cy));
    }
    w = static_cast<int>(std::ceil(widest));
    h = total;
}

void NaTextFigure::updateSize() {
    int mw = 0, mh = 0;
    measureText(mw, mh);
    width = mw * scale;
    height = mh * scale;
}

void NaTextFigure::setWidth(double w) {
    int mw = 0, mh = 0;
    measureText(mw, mh);
    // Avoids a division by zero. A text measuring 200 by 50 pixels, set to width 10, gets scale
    // 0.05 and height 2.5.
    const double d = mw <= 1 ? 1 : mw;
    scale = w / d;
    width = w;
    height = mh * scale;
}

void NaTextFigure::setHeight(double h) {
    int mw = 0, mh = 0;
    measureText(mw, mh);
    const double d = mh <= 1 ? 1 : mh;
    scale = h / d;
    height = h;
    width = mw * scale;
}

void NaTextFigure::setPosition(const Na3DPoint& p) {
    position = p;
    updateMatrix();
}

void NaTextFigure::setRotation(double ax, double ay, double az) {
    angleX = ax;
    angleY = ay;
    angleZ = az;
    updateMatrix();
}

void NaTextFigure::updateMatrix() {
    Na3DTMatrix t, r;
    setTranslateMatrix(t, position.x, position.y, position.z);
    setRotateXYZMatrix(r, angleX, angleY, angleZ);
    // The rotation acts first and the translation second, so the text turns about its anchor. The
    // translation ends up in elements 3, 7 and 11.
    const Na3DTMatrix p = t * r;
    for (int i = 0; i < 12; ++i) placement[i] = p.values()[i];
}

void NaTextFigure::clampAlignment() {
    horizontalAlignment = static_cast<signed char>(std::clamp<int>(horizontalAlignment, 0, 2));
    verticalAlignment = static_cast<signed char>(std::clamp<int>(verticalAlignment, 0, 2));
}

void NaTextFigure::localRectangle(double& xmin, double& xmax, double& ymin, double& ymax) const {
    const int h = std::clamp<int>(horizontalAlignment, 0, 2);
    const int v = std::clamp<int>(verticalAlignment, 0, 2);
    xmin = h == 0 ? 0 : h == 1 ? -width / 2 : -width;
    xmax = xmin + width;
    ymin = v == 0 ? 0 : v == 1 ? -height / 2 : -height;
    ymax = ymin + height;
}

Na3DPoint NaTextFigure::toWorld(double x, double y) const {
    const double* m = placement;
    // The local z is 0, so elements 2, 6 and 10 drop out. x and y are in world units: pixels must
    // be multiplied by scale first.
    return Na3DPoint(m[0] * x + m[1] * y + m[3], m[4] * x + m[5] * y + m[7],
                     m[8] * x + m[9] * y + m[11]);
}

Na3DPoint NaTextFigure::corner(int k) const {
    double x0, x1, y0, y1;
    localRectangle(x0, x1, y0, y1);
    return toWorld((k & 1) ? x1 : x0, (k & 2) ? y1 : y0);
}

void NaTextFigure::getCorners(double xs[4], double ys[4], double zs[4]) const {
    for (int k = 0; k < 4; ++k) {
        const Na3DPoint c = corner(k);
        xs[k] = c.x;
        ys[k] = c.y;
        zs[k] = c.z;
    }
}

void NaTextFigure::getLineRectangles(std::vector<std::wstring>& texts,
                                     std::vector<Na3DPoint>& corners) const {
    const QFont f = naFontFromLogFont(font);
    const std::vector<std::wstring> lines = splitLines(text);
    const int h = std::clamp<int>(horizontalAlignment, 0, 2);
    const int v = std::clamp<int>(verticalAlignment, 0, 2);
    // The offsets come from the whole text's size, so a centred or right-aligned text shifts as a
    // block and its lines keep a common left edge.
    const double hoff = h == 0 ? 0 : h == 1 ? width / 2 : width;
    const double voff = v == 0 ? 0 : v == 1 ? height / 2 : height;
    double top = height, sum = 0;
    for (const std::wstring& line : lines) {
        double cx = 0, cy = 0;
        naMeasureTextLine(cx, cy, line, f);
        sum += std::ceil(cy);
        const double right = std::ceil(cx) * scale;
        // With two lines of 20 pixels, scale 0.5 and height 20, the bottoms lie at 10 and 0.
        const double bottom = height - sum * scale;
        texts.push_back(line);
        corners.push_back(toWorld(-hoff, bottom - voff));
        corners.push_back(toWorld(right - hoff, bottom - voff));
        corners.push_back(toWorld(-hoff, top - voff));
        corners.push_back(toWorld(right - hoff, top - voff));
        top = bottom;
    }
}

bool NaTextFigure::transform(const Na3DTMatrix& m) {
    const double* p = placement;
    // The anchor and the tips of the unit x and z axes, read before placement is rebuilt. They are
    // mapped as points; subtracting o afterwards removes the translation.
    Na3DPoint o(p[3], p[7], p[11]);
    Na3DPoint x(p[0] + p[3], p[4] + p[7], p[8] + p[11]);
    Na3DPoint z(p[2] + p[3], p[6] + p[7], p[10] + p[11]);
    m.transformPoint(position, position);
    m.transformPoint(o, o);
    m.transformPoint(x, x);
    m.transformPoint(z, z);
    // Worked out in copies, so that on failure the figure keeps its angles while its position
    // still moves. Scale, width and height stay unchanged either way.
    double ax = angleX, ay = angleY, az = angleZ;
    // The axes' directions, whatever the matrix's scale.
    if (getRotateAnglesFromAxes(ax, ay, az, naDirection(x - o, 0.0), naDirection(z - o, 0.0))) {
        angleX = ax;
        angleY = ay;
        angleZ = az;
    }
    updateMatrix();
    return true;
}

void NaTextFigure::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                  double& minY, double& minZ, const Na3DTMatrix& m) const {
    // Starting from reversed infinities lets the first corner set all six limits.
    maxX = maxY = maxZ = -std::numeric_limits<double>::infinity();
    minX = minY = minZ = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 4; ++k) {
        Na3DPoint c = corner(k);
        m.transformPoint(c, c);
        maxX = std::max(maxX, c.x), maxY = std::max(maxY, c.y), maxZ = std::max(maxZ, c.z);
        minX = std::min(minX, c.x), minY = std::min(minY, c.y), minZ = std::min(minZ, c.z);
    }
}

void NaTextFigure::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                  double& minY, double& minZ) const {
    maxX = maxY = maxZ = -std::numeric_limits<double>::infinity();
    minX = minY = minZ = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 4; ++k) {
        const Na3DPoint c = corner(k);
        maxX = std::max(maxX, c.x), maxY = std::max(maxY, c.y), maxZ = std::max(maxZ, c.z);
        minX = std::min(minX, c.x), minY = std::min(minY, c.y), minZ = std::min(minZ, c.z);
    }
}

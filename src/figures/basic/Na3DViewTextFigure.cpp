/*
 * Shows a text as a flat rectangle carrying an alpha image of its glyphs, and keeps that image in
 * step with the geometry. setGeometry compares old and new text and font and calls makeTextImage
 * when they differ; this rasterises the text, pads it to power-of-two sides and stores the
 * fraction of the texture in use. Drawing and the ray test both read the image through those
 * fractions. Moves, transforms and half turns change only the placement, so they leave the image
 * alone. The undo record swaps whole geometry copies through setGeometry.
 */
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/NaOwnDrawObject.h"

#include <GL/gl.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaChangeFigureCommand.h"
#include "figures/NaModelTolerance.h"
#include "figures/basic/NaTextRectangle.h"
#include "figures/basic/Na3DViewTextFigureCPropCommand.h"
#include "figures/basic/Na3DViewTextFigureDrawObject.h"
#include "foundation/NaDirection.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaRotationAngles.h"
#include "view/Na3DVVertexDrawObject.h"
#include "view/NaOpenGLFrame.h"

// ---- text image ----

void naTextImageLayout(int w, int h, int& texWidth, int& texHeight, float& uExtent,
                       float& vExtent) {
    // Doubling from 1 gives the smallest power of two that holds each side; a side of 1 or less
    // stays at 1. A raster of 300 x 40 gets a 512 x 64 texture, with extents 300/512 = 0.586 and
    // 40/64 = 0.625.
    texWidth = 1;
    texHeight = 1;
    while (texWidth < w) texWidth *= 2;
    while (texHeight < h) texHeight *= 2;
    uExtent = static_cast<float>(w) / texWidth;
    vExtent = static_cast<float>(h) / texHeight;
}

NaTextImage naRenderTextImage(const NaTextFigure& text) {
    constexpr int kMax = Na3DViewTextFigure::kMaxImageSide;
    NaLogFont lf = text.font;
    // Halving a height of 0 would lead nowhere, so the size the font really gets is put in first.
    // Only the local copy changes, not the figure's font.
    if (lf.lfHeight == 0) lf.lfHeight = naFontFromLogFont(lf).pixelSize();
    int w = 0, h = 0;
    text.measureText(w, h, &lf);
    // Halve the font while the text is too large, down to one pixel; what still does not fit
    // (a very long line) is clipped.
    while (std::max(w, h) > kMax && std::abs(lf.lfHeight) > 1) {
        // Height and width shrink together to keep the glyph proportions. A height of -40 goes to
        // -20, then -10, measured again after each step until the larger side is at most 2048 or
        // the height reaches one pixel.
        lf.lfHeight /= 2;
        lf.lfWidth /= 2;
        if (lf.lfHeight == 0) lf.lfHeight = text.font.lfHeight < 0 ? -1 : 1;
        text.measureText(w, h, &lf);
    }
    NaTextImage out;
    // The lower bound of 1 keeps an empty text from asking for an image without pixels; the upper
    // bound does the clipping.
    out.width = std::clamp(w, 1, kMax);
    out.height = std::clamp(h, 1, kMax);
    float ue = 1, ve = 1;
    naTextImageLayout(out.width, out.height, out.texWidth, out.texHeight, ue, ve);
    // The zero fill matters beyond the raster: the padding texels are not written again and must
    // count as uncovered.
    out.texels.assign(static_cast<size_t>(out.texWidth) * out.texHeight, 0);

    QImage raster(out.width, out.height, QImage::Format_Grayscale8);
    raster.fill(0);
    {
        const QFont font = naFontFromLogFont(lf, false);
        const QFontMetricsF fm(font);
        QPainter painter(&raster);
        painter.setFont(font);
        painter.setPen(Qt::white);
        double top = 0;
        for (const std::wstring& line : NaTextFigure::splitLines(text.text)) {
            // drawText places the baseline, not the top of the line, hence the added ascent.
            painter.drawText(QPointF(0, top + fm.ascent()), QString::fromStdWString(line));
            top += std::ceil(fm.height());
        }
    }
    for (int y = 0; y < out.height; ++y) {
        const uchar* row = raster.constScanLine(y);
        // QImage stores its top row first while OpenGL expects the bottom row first, so the rows
        // are flipped: in an image 40 high, row 0 goes to texture row 39. The step between texture
        // rows is texWidth, not the raster's width.
        unsigned char* texRow = &out.texels[static_cast<size_t>(out.height - 1 - y) * out.texWidth];
        // Any grey left by the painter counts as full cover, so the texels hold just 0 or 0xFF.
        for (int x = 0; x < out.width; ++x) texRow[x] = row[x] != 0 ? 0xFF : 0;
    }
    return out;
}

// ---- figure ----

Na3DViewTextFigure::~Na3DViewTextFigure() {
    delete m_image;
}

void Na3DViewTextFigure::makeTextImage() {
    if (!m_geometry) return;
    NaTextImage image = naRenderTextImage(text());
    auto* data = new uint8_t[image.texels.size()];
    std::copy(image.texels.begin(), image.texels.end(), data);
    // The old texture goes only after the new texels are ready. The extents below belong to this
    // image and must be replaced with it, or drawing and ray tests would read the wrong part of
    // the texture.
    delete m_image;
    m_image = new NaOpenGLAlphaTexture(static_cast<uint32_t>(image.texWidth),
                                       static_cast<uint32_t>(image.texHeight), data);
    m_image->m_interpolation = true;
    m_uExtent = static_cast<float>(image.width) / image.texWidth;
    m_vExtent = static_cast<float>(image.height) / image.texHeight;
}

void Na3DViewTextFigure::setGeometry(Na3DFigure* geometry) {
    auto* next = dynamic_cast<NaTextFigure*>(geometry);
    bool remake = true;
    // The comparison must come before the base call, which replaces the geometry that text()
    // refers to. With no old geometry, or a new one that is not a text, remake stays true.
    if (m_geometry && next) {
        const NaTextFigure& old = text();
        remake = old.font != next->font || old.text != next->text;
    }
    Na3DViewFigureBase::setGeometry(geometry);
    // The test for a missing image covers a figure whose text and font are unchanged but which has
    // not been given a texture yet.
    if (m_geometry && (remake || !m_image)) makeTextImage();
}

void Na3DViewTextFigure::transform(const Na3DTMatrix& m) {
    if (m_geometry) text().transform(m);
}

void Na3DViewTextFigure::getCharacteristicPoints(std::vector<Na3DPoint>& out) {
    out.push_back(text().position);
}

Na3DFigure* Na3DViewTextFigure::cloneGeometry() {
    return m_geometry ? new NaTextFigure(text()) : nullptr;
}

NaOpenGLFrame_DrawObject* Na3DViewTextFigure::getDrawObject() {
    return naOwnDrawObject<Na3DViewTextFigureDrawObject>(this, 0, false);
}

NaOpenGLFrame_DrawObject* Na3DViewTextFigure::getDrawObjectWithMode(int mode, bool) {
    return naOwnDrawObject<Na3DViewTextFigureDrawObject>(this, mode, true);
}

NaCommandBase* Na3DViewTextFigure::makeTransformCommand(const Na3DTMatrix& m) {
    // Made before the text is touched. The figure itself is changed below, so it already has its
    // new placement when the command is returned.
    auto* command = new NaChangeFigureCommand(this);
    NaTextFigure& t = text();
    Na3DPoint c[4];
    for (int k = 0; k < 4; ++k) {
        c[k] = t.corner(k);
        m.transformPoint(c[k], c[k]);
    }
    Na3DPoint g[9];
    // The corners span a 3 x 3 grid of possible anchors: index 3 * v + h, with h running along the
    // width and v along the height. Corners 0 to 3 take places 0, 2, 6 and 8, and midpoints fill
    // the rest. Alignment h = 2, v = 1 picks g[5], the middle of the side between corners 1 and 3.
    g[0] = c[0], g[2] = c[1], g[6] = c[2], g[8] = c[3];
    g[1] = (g[0] + g[2]) * 0.5;
    g[3] = (g[0] + g[6]) * 0.5;
    g[5] = (g[2] + g[8]) * 0.5;
    g[7] = (g[6] + g[8]) * 0.5;
    g[4] = (g[3] + g[5]) * 0.5;
    const int h = std::clamp<int>(t.horizontalAlignment, 0, 2);
    const int v = std::clamp<int>(t.verticalAlignment, 0, 2);
    const Na3DPoint anchor = g[3 * v + h];
    // The sides are measured through the anchor's own row and column of the grid.
    Na3DPoint x = g[3 * v + 2] - g[3 * v];
    const Na3DPoint y = g[6 + h] - g[h];
    // The text's frame from its own sides, however small the text.
    const double width = x.length();
    const Na3DPoint n = naDirection(crossProduct(x, y), width * y.length());
    x = naDirection(x, 0.0);
    t.setPosition(anchor);
    t.setWidth(width);
    double ax = t.angleX, ay = t.angleY, az = t.angleZ;
    getRotateAnglesFromAxes(ax, ay, az, x, n);
    t.setRotation(ax, ay, az);
    return command;
}

void Na3DViewTextFigure::moveControlPoints(const std::vector<Na3DPoint>& offsets,
                                           const std::vector<int>&, bool) {
    // There is one control point, so only the first offset counts and the indices are not needed.
    if (!offsets.empty()) text().setPosition(text().position + offsets[0]);
}

std::vector<Na3DPoint*> Na3DViewTextFigure::controlPoints() {
    return {&text().position};
}

Na3DViewFigureBase* Na3DViewTextFigure::clone() {
    auto* c = new Na3DViewTextFigure;
    copyBaseTo(c);
    // The new figure has no image, so setGeometry renders one for it. Sharing the texture is not
    // possible, as each figure deletes its own.
    c->setGeometry(cloneGeometry());
    return c;
}

void Na3DViewTextFigure::assign(Na3DViewFigureBase* other) {
    auto* o = dynamic_cast<Na3DViewTextFigure*>(other);
    if (!o || o == this) return;
    o->copyBaseTo(this);
    setGeometry(o->cloneGeometry());
}

void Na3DViewTextFigure::turnOver() {
    NaTextFigure& t = text();
    Na3DPoint c[4];
    for (int k = 0; k < 4; ++k) c[k] = t.corner(k);
    const int code = 3 * std::clamp<int>(t.verticalAlignment, 0, 2) +
                     std::clamp<int>(t.horizontalAlignment, 0, 2);
    // Each anchor maps to its mirror image through the centre, so that the rectangle stays in
    // place: corner 0 goes to corner 3, the middle of one side to the middle of the opposite one,
    // and the centre to itself.
    const Na3DPoint opposite[9] = {c[3],
                                   (c[2] + c[3]) * 0.5,
                                   c[2],
                                   (c[1] + c[3]) * 0.5,
                                   (c[0] + c[1] + c[2] + c[3]) * 0.25,
                                   (c[0] + c[2]) * 0.5,
                                   c[1],
                                   (c[0] + c[1]) * 0.5,
                                   c[0]};
    t.setPosition(opposite[code]);
    // Both sides are taken reversed. Negating two factors leaves their cross product as it was, so
    // the normal stays and the text turns within its plane.
    const Na3DPoint x = c[0] - c[1], y = c[0] - c[2];
    const Na3DPoint n = naDirection(crossProduct(x, y), x.length() * y.length());
    double ax = t.angleX, ay = t.angleY, az = t.angleZ;
    getRotateAnglesFromAxes(ax, ay, az, naDirection(x, 0.0), n);
    t.setRotation(ax, ay, az);
}

// ---- drawing ----

void Na3DViewTextFigureDrawObject::drawElement(int*, int, bool, bool selected, bool secondPass,
                                               NaOpenGLFrame* frame) {
    Na3DViewTextFigure* f = m_figure;
    const Na3DViewMaterial* material = f->getMaterial();
    // Opaque text, or text without a material, is finished in the first pass.
    if ((!material || material->m_opacity > 0.999f) && secondPass) return;
    NaTextFigure& t = f->text();
    Na3DPoint c[4];
    for (int k = 0; k < 4; ++k) c[k] = t.corner(k);
    glDisable(GL_LIGHTING);
    if (selected && !secondPass) {
        frame->setColor(frame->m_selectionColor);
        glBegin(GL_LINE_LOOP);
        // Corners 2 and 3 are swapped to walk round the rectangle; in plain order the loop would
        // cross itself.
        for (int k : {0, 1, 3, 2}) glVertex3d(c[k].x, c[k].y, c[k].z);
        glEnd();
    }
    if (f->textImage()) {
        glEnable(GL_TEXTURE_2D);
        frame->setColor(naDiffuseOf(material));
        frame->bindTexture(f->textImage());
        // Texture coordinates stop at the extents, which keeps the padding off the rectangle.
        const float u = f->getUExtent(), v = f->getVExtent();
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex3d(c[0].x, c[0].y, c[0].z);
        glTexCoord2f(u, 0);
        glVertex3d(c[1].x, c[1].y, c[1].z);
        glTexCoord2f(u, v);
        glVertex3d(c[3].x, c[3].y, c[3].z);
        glTexCoord2f(0, v);
        glVertex3d(c[2].x, c[2].y, c[2].z);
        glEnd();
        frame->bindTexture(nullptr);
        glDisable(GL_TEXTURE_2D);
    }
    glEnable(GL_LIGHTING);
}

void Na3DViewTextFigureDrawObject::drawElementForPick(int index, bool, NaOpenGLFrame* frame) {
    if (index != 0) return;
    NaTextFigure& t = m_figure->text();
    glDisable(GL_LIGHTING);
    frame->setColor(frame->m_selectionColor);
    glBegin(GL_LINE_LOOP);
    for (int k : {0, 1, 3, 2}) {
        const Na3DPoint c = t.corner(k);
        glVertex3f(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z));
    }
    glEnd();
    glEnable(GL_LIGHTING);
}

// ---- what rays see ----

NaTextRectangle::NaTextRectangle(Na3DViewTextFigure* source) : m_source(source) {
    const NaTextFigure& t = source->text();
    // The origin and sides are fixed here, while isTextAt and getBoundingBox ask the figure
    // afresh. After the text moves, a new rectangle is needed. The sides keep their full length,
    // so positions along them come out as fractions.
    m_origin = t.corner(0);
    m_u = t.corner(1) - m_origin;
    m_v = t.corner(2) - m_origin;
}

bool NaTextRectangle::intersectRectangle(double& t, double& s, double& r, const Na3DPoint& origin,
                                         const Na3DPoint& direction) const {
    const Na3DPoint minusD = -direction;
    // Solves origin + t * direction = m_origin + s * m_u + r * m_v by Cramer's rule. With sides
    // (2,0,0) and (0,1,0) at the origin, a ray from (1,0.5,5) along (0,0,-1) has det 2 and gives t
    // = 5, s = 0.5, r = 0.5.
    const double det = dotProduct(m_u, crossProduct(m_v, minusD));
    // A ray almost parallel to the plane, or sides spanning almost no area, is turned away before
    // the divisions.
    if (std::fabs(det) < 5e-7) return false;
    const Na3DPoint w = origin - m_origin;
    t = dotProduct(crossProduct(m_u, m_v), w) / det;
    if (t < 0) return false;
    s = dotProduct(w, crossProduct(m_v, minusD)) / det;
    r = dotProduct(m_u, crossProduct(w, minusD)) / det;
    // True means that the plane is met at t >= 0. Inside the rectangle s and r lie in 0..1, which
    // is not tested here.
    return true;
}

bool NaTextRectangle::isTextAt(double s, double r) const {
    NaOpenGLAlphaTexture* image = m_source->textImage();
    // The fractions of the rectangle are scaled to the used part of the texture: s = 1 on a 300
    // texel text in a 512 texture reads at 0.586. Without an image nothing is hit.
    return image && image->isOpaqueAt(s * m_source->getUExtent(), r * m_source->getVExtent());
}

void NaTextRectangle::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                     double& minY, double& minZ) const {
    m_source->text().getBoundingBox(maxX, maxY, maxZ, minX, minY, minZ);
}

// ---- property record ----

Na3DViewTextFigureCPropCommand::Na3DViewTextFigureCPropCommand(Na3DViewTextFigure* figure,
                                                               CTalvixDoc* document)
    : m_document(document),
      m_figure(figure),
      m_selected(figure->isSelected()),
      m_material(figure->getMaterial()),
      m_shown(figure->m_shown),
      m_geometry(static_cast<NaTextFigure*>(figure->cloneGeometry())) {}

Na3DViewTextFigureCPropCommand::~Na3DViewTextFigureCPropCommand() {
    delete m_geometry;
}

bool Na3DViewTextFigureCPropCommand::doUndo() {
    const bool selected = m_figure->isSelected();
    m_figure->setSelected(m_selected);
    m_selected = selected;
    m_material = m_figure->setMaterial(m_material);
    // A hidden figure must not stay selected, whatever the record held.
    if (!m_figure->m_shown) m_figure->m_selected = false;
    m_shown = m_figure->m_shown;
    // The present geometry is copied before setGeometry replaces it. The figure then owns the
    // recorded one and the record owns the copy, so each is deleted once and the next call swaps
    // them back.
    auto* current = static_cast<NaTextFigure*>(m_figure->cloneGeometry());
    m_figure->setGeometry(m_geometry);
    m_geometry = current;
    if (m_document) m_document->SetTextureListChanged();
    return true;
}

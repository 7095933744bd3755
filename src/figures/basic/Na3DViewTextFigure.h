#pragma once

#include <vector>

#include "document/NaDrawingWork.h"
#include "figures/basic/NaBasicFigureBase.h"
#include "figures/basic/NaTextFigure.h"

class CTalvixDoc;
class NaCommandComposite;
class NaOpenGLAlphaTexture;

// The text figure (type 22) over an NaTextFigure: shown as its flat rectangle textured with an
// alpha image of the text (made again only when text or font change), in its material's diffuse
// colour. The image also decides where a ray hits the text. Its one control point is the anchor.
class Na3DViewTextFigure : public NaBasicFigureBase {
public:
    // The largest side of the text image, in texels.
    static constexpr int kMaxImageSide = 2048;

    Na3DViewTextFigure() = default;
    ~Na3DViewTextFigure() override;

    NaTextFigure& text() { return *static_cast<NaTextFigure*>(m_geometry); }
    // The parts of the image's width and height that the text covers.
    float getUExtent() const { return m_uExtent; }
    float getVExtent() const { return m_vExtent; }
    NaOpenGLAlphaTexture* textImage() const { return m_image; }
    // Renders the text image again from the geometry's text and font.
    void makeTextImage();

    NaOpenGLAlphaTexture* getAlphaTexture() override { return m_image; }
    // Takes the geometry; a new image only when there was none or text or font differ.
    void setGeometry(Na3DFigure* geometry) override;
    void transform(const Na3DTMatrix& m) override;
    // What every basic figure kind implements for itself.
    NaFigureType getType() override { return kFigText; }
    void getCharacteristicPoints(std::vector<Na3DPoint>& out) override;
    Na3DFigure* cloneGeometry() override;
    NaOpenGLFrame_DrawObject* getDrawObject() override;
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool option) override;
    Na3DViewFigureBase* clone() override;
    void assign(Na3DViewFigureBase* other) override;
    std::vector<Na3DPoint*> controlPoints() override;
    static bool editProperties(NaCommandComposite* composite,
                               const std::vector<Na3DViewFigureBase*>& figures,
                               CTalvixDoc* document);
    NaCommandBase* makeTransformCommand(const Na3DTMatrix& m) override;
    void moveControlPoints(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                           bool flag) override;
    // Half a turn about the rectangle's normal through its centre: the same rectangle, upside
    // down.
    void turnOver() override;
    // Drawn unlit.
    std::uint64_t getDrawingWork() override { return naDrawingWork(1, kNaWorkPerUnlitFigure); }

private:
    float m_uExtent = 1.0f;
    float m_vExtent = 1.0f;
    NaOpenGLAlphaTexture* m_image = nullptr;
};

// The coverage raster of a text: w x h pixels (at most kMaxImageSide a side; a font that still
// gives a larger extent at 1 pixel is clipped), padded to powers of two, one byte per texel,
// 0xFF where a glyph covers it, row 0 at the bottom.
struct NaTextImage {
    int width = 0, height = 0;  // the text's extent in pixels
    int texWidth = 1, texHeight = 1;
    std::vector<unsigned char> texels;  // texWidth x texHeight
};
NaTextImage naRenderTextImage(const NaTextFigure& text);
// The power-of-two texture sides (counted up from 1) for a raster of w x h pixels, and the parts
// of them the raster covers.
void naTextImageLayout(int w, int h, int& texWidth, int& texHeight, float& uExtent, float& vExtent);

#pragma once

#include <vector>

#include "figures/basic/NaBasicFigureBase.h"
#include "figures/basic/NaHField.h"
#include "figures/basic/NaHFieldTexMapping.h"

class CTalvixDoc;
class NaCommandComposite;

// The height-field figure (type 16, "高さマップ") over an NaHField, with smooth or flat shading,
// an outline-only display and one texture placement per texture channel (0 standard, 1 bump,
// 2 transparency, 3 gloss, 4 reflectivity, 5 clipping, 6 emission; the figure owns them). Its
// one control point is its position.
class Na3DViewHField : public NaBasicFigureBase {
public:
    static constexpr int kChannels = 7;

    Na3DViewHField() = default;
    ~Na3DViewHField() override;

    NaHField& field() { return *static_cast<NaHField*>(m_geometry); }
    // No bounds check on the channel.
    NaHFieldTexMapping* getTexture(int channel) const { return m_textures[channel]; }
    // Stores the mapping (owned from now on); the previous one is not freed (its caller, usually
    // an undo record, keeps it).
    int setTexture(NaHFieldTexMapping* mapping, int channel) {
        m_textures[channel] = mapping;
        return channel;
    }
    bool hasTexture() const;
    // The mapping of the channel the main view displays.
    NaHFieldTexMapping* getCurrentChannelTexture() const;
    bool isSmoothShading() const { return m_smoothShading; }
    void setSmoothShading(bool on) { m_smoothShading = on; }
    int getBoundingBoxOnly() const { return m_boundingBoxOnly; }
    void setBoundingBoxOnly(int on) { m_boundingBoxOnly = on ? 1 : 0; }

    NaOpenGLTexture* getDisplayedTexture(int element) override;
    void removeTexture(NaOpenGLTexture* texture) override;
    unsigned getTextureChannelMask(NaOpenGLTexture* texture) override;
    void copyDisplayAttributes(Na3DViewFigureBase* other) override;
    // What every basic figure kind implements for itself.
    NaFigureType getType() override { return kFigHeightField; }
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
    void turnOver() override { field().negateHeights(); }
    // Two triangles a cell of its grid.
    std::uint64_t getDrawingWork() override;

private:
    void freeTextures();

    bool m_smoothShading = false;
    int m_boundingBoxOnly = 0;
    NaHFieldTexMapping* m_textures[kChannels] = {};
};

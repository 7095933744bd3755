#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/NaCommandBase.h"

class CTalvixDoc;
class Na3DViewHField;
class Na3DViewManager;
class Na3DViewNurbsSurface;
class Na3DViewTriangle;
class NaOpenGLTexture;
struct NaHFieldTexMapping;
struct NaSurfaceTexMapping;
struct NaTriangleTexCoords;

// The undo records of texture changes: image pixels, whole textures, the placements of height
// fields, NURBS surfaces and triangles, and the document's texture list. Each is made before (or
// while) its change happens and filed in the done state; undo and redo exchange the saved state
// with the present one.

// Old pixels of rectangles of texture images (pen strokes). Regions may overlap and repeat a
// texture: undo restores them last to first, so the oldest pixels win.
class NaChangeTextureCommand : public NaCommandBase {
public:
    explicit NaChangeTextureCommand(Na3DViewManager* manager) : m_manager(manager) {}
    // The rectangle x0..x1, y0..y1 (inclusive, inside the image) with its present red, green and
    // blue values, row by row from y0, each row from x0.
    void addRegion(NaOpenGLTexture* texture, std::vector<uint8_t> red, std::vector<uint8_t> green,
                   std::vector<uint8_t> blue, int x0, int y0, int x1, int y1);
    // Reads the rectangle, clipped to the image, from the texture itself; false (nothing added)
    // when nothing of it lies inside.
    bool recordRegion(NaOpenGLTexture* texture, int x0, int y0, int x1, int y1);
    bool empty() const { return m_regions.empty(); }
    void getName(std::wstring& name) const override { name = L"テクスチャの変更"; }

protected:
    bool doUndo() override;
    bool doRedo() override;

private:
    struct Region {
        NaOpenGLTexture* texture;
        std::vector<uint8_t> red, green, blue;
        int x0, y0, x1, y1;
    };
    void exchange(Region& region);
    Na3DViewManager* m_manager;
    std::vector<Region> m_regions;
};

// Whole copies of textures: image, name, flags, colour keys and strength.
class NaChangeTextureAllCommand : public NaCommandBase {
public:
    explicit NaChangeTextureAllCommand(Na3DViewManager* manager, CTalvixDoc* document = nullptr);
    ~NaChangeTextureAllCommand() override;
    // Saves the texture's present state; call before changing it.
    void addTexture(NaOpenGLTexture* texture);
    void getName(std::wstring& name) const override { name = L"テクスチャの変更"; }

protected:
    bool doUndo() override;
    bool doRedo() override;

private:
    void exchange(size_t i);
    void finish();
    Na3DViewManager* m_manager;
    CTalvixDoc* m_document;
    std::vector<NaOpenGLTexture*> m_textures;
    std::vector<std::unique_ptr<NaOpenGLTexture>> m_saved;
};

// The seven channel placements of a height field.
class NaChangeHFieldTextureCommand : public NaCommandBase {
public:
    explicit NaChangeHFieldTextureCommand(Na3DViewHField* figure);
    ~NaChangeHFieldTextureCommand() override;
    void getName(std::wstring& name) const override { name = L"高さマップのテクスチャの変更"; }

protected:
    bool doUndo() override { return exchange(); }
    bool doRedo() override { return exchange(); }

private:
    bool exchange();
    Na3DViewHField* m_figure;
    std::array<NaHFieldTexMapping*, 7> m_saved{};
};

// The seven channel placements of a NURBS surface.
class NaChangeNSurfTextureCommand : public NaCommandBase {
public:
    explicit NaChangeNSurfTextureCommand(Na3DViewNurbsSurface* figure);
    ~NaChangeNSurfTextureCommand() override;
    void getName(std::wstring& name) const override { name = L"曲面のテクスチャの変更"; }

protected:
    bool doUndo() override { return exchange(); }
    bool doRedo() override { return exchange(); }

private:
    bool exchange();
    Na3DViewNurbsSurface* m_figure;
    std::array<NaSurfaceTexMapping*, 7> m_saved{};
};

// The texture-coordinate records of triangle figures; shown only through its composite.
class NaTChangeTextureCommand : public NaCommandBase {
public:
    NaTChangeTextureCommand() = default;
    ~NaTChangeTextureCommand() override;
    // Saves the triangle's present record (none when it has none); call before changing it.
    void addTriangle(Na3DViewTriangle* triangle);
    bool empty() const { return m_triangles.empty(); }
    void getName(std::wstring& name) const override { name.clear(); }

protected:
    bool doUndo() override { return exchange(); }
    bool doRedo() override { return exchange(); }

private:
    bool exchange();
    std::vector<NaTriangleTexCoords*> m_saved;
    std::vector<Na3DViewTriangle*> m_triangles;
};

// One texture taken out of (kind 1, delete) or appended to (any other kind, load) the document's
// texture list. The record owns the texture while the list does not hold it.
class NaTextureRDCommand : public NaCommandBase {
public:
    static constexpr int kDelete = 1;
    static constexpr int kLoad = 0;
    // Delete: the texture at `index` becomes the held one (the caller then removes it from the
    // list). Load: the caller has appended the texture to the list.
    NaTextureRDCommand(CTalvixDoc* document, int kind, unsigned index = 0);
    ~NaTextureRDCommand() override;
    void setName(const std::wstring& name) { m_name = name; }
    void getName(std::wstring& name) const override { name = m_name; }
    const NaOpenGLTexture* heldTexture() const { return m_held; }

protected:
    bool doUndo() override;
    bool doRedo() override;

private:
    void take(size_t index);
    CTalvixDoc* m_document;
    NaOpenGLTexture* m_held = nullptr;
    std::wstring m_name;
    int m_kind;
    unsigned m_index;
};

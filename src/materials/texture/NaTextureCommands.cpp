/*
 * Keeps the other state of a texture change and swaps it with the present one, so that the same
 * exchange step serves undo and redo. Pixel and whole-texture records swap contents inside the
 * existing texture objects, placement records swap mapping records on figures, and the list record
 * moves a texture between the document and itself. Undo runs backwards over entries that may
 * repeat a texture, redo forwards. Ownership follows the swap: what a placement or list record
 * holds at its end, it deletes.
 */
#include "materials/texture/NaTextureCommands.h"

#include <algorithm>
#include <utility>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBlock.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaTriangleTexCoords.h"
#include "materials/paint/Na3DPaintHandler.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Every figure of the document and of its part definitions drops its references to the texture
// (null: to every texture), so that none keeps pointing at a texture the list no longer holds.
void dropReferences(CTalvixDoc& doc, NaOpenGLTexture* texture) {
    // The figures inside part definitions are in lists of their own, so the document's list alone
    // would miss them.
    for (Na3DViewFigureBase* f : doc.m_figures) f->removeTexture(texture);
    for (Na3DViewFigureBlock* part : doc.m_parts)
        for (Na3DViewFigureBase* f : part->m_figures) f->removeTexture(texture);
}

// While the 3D paint tool runs, its paint window shows what an undo or redo restored.
void refreshPaintFrame(Na3DViewManager* manager) {
    if (!manager || manager->getMode() != 62) return;
    // The cast gives null when the current handler is of another type, and nothing is refreshed
    // then.
    if (auto* paint = dynamic_cast<Na3DPaintHandler*>(manager->currentHandler()))
        paint->refreshPaintFrame();
}

}  // namespace

// ---- pixels ----------------------------------------------------------------------------------

void NaChangeTextureCommand::addRegion(NaOpenGLTexture* texture, std::vector<uint8_t> red,
                                       std::vector<uint8_t> green, std::vector<uint8_t> blue,
                                       int x0, int y0, int x1, int y1) {
    // Nothing is clipped or measured here. Each array must hold (x1 − x0 + 1) · (y1 − y0 + 1)
    // values, because exchange indexes them without a check.
    m_regions.push_back(
        {texture, std::move(red), std::move(green), std::move(blue), x0, y0, x1, y1});
}

bool NaChangeTextureCommand::recordRegion(NaOpenGLTexture* texture, int x0, int y0, int x1,
                                          int y1) {
    const NaBmp* image = texture ? texture->image() : nullptr;
    if (!image || image->width == 0 || image->height == 0) return false;
    // Limits are inclusive: in an image 100 pixels wide, −5..120 becomes 0..99. A rectangle wholly
    // outside ends up with its start beyond its end and is refused.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, static_cast<int>(image->width) - 1);
    y1 = std::min(y1, static_cast<int>(image->height) - 1);
    if (x0 > x1 || y0 > y1) return false;
    const size_t n = static_cast<size_t>(x1 - x0 + 1) * static_cast<size_t>(y1 - y0 + 1);
    std::vector<uint8_t> r(n), g(n), b(n);
    size_t k = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x, ++k)
            image->getPixel(r[k], g[k], b[k], static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    addRegion(texture, std::move(r), std::move(g), std::move(b), x0, y0, x1, y1);
    return true;
}

void NaChangeTextureCommand::exchange(Region& region) {
    NaBmp* image = region.texture->image();
    const int w = region.x1 - region.x0 + 1;
    for (int y = region.y0; y <= region.y1; ++y)
        for (int x = region.x0; x <= region.x1; ++x) {
            // Row-major index inside the region: with x0 = 10 and x1 = 13 the width is 4, and the
            // pixel two right and two down from the corner is 2 · 4 + 2 = 10.
            const size_t k = static_cast<size_t>((y - region.y0) * w + (x - region.x0));
            uint8_t r = 0, g = 0, b = 0;
            image->getPixel(r, g, b, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            std::swap(r, region.red[k]);
            std::swap(g, region.green[k]);
            std::swap(b, region.blue[k]);
            image->setPixel(r, g, b, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        }
    // The loop has only written pixels, so the manager and the texture are told afterwards that
    // the image changed.
    if (m_manager) m_manager->invalidateTexture(region.texture);
    region.texture->dropPowerOfTwoImage();
}

bool NaChangeTextureCommand::doUndo() {
    // Say a pixel went 10, 20, 30 in two overlapping strokes, which saved 10 and 20. Going
    // backwards puts back 20, then 10, and leaves 20 and 30 in the regions, ready for a forward
    // redo.
    for (auto it = m_regions.rbegin(); it != m_regions.rend(); ++it) exchange(*it);
    refreshPaintFrame(m_manager);
    return true;
}

bool NaChangeTextureCommand::doRedo() {
    for (Region& r : m_regions) exchange(r);
    refreshPaintFrame(m_manager);
    return true;
}

// ---- whole textures --------------------------------------------------------------------------

NaChangeTextureAllCommand::NaChangeTextureAllCommand(Na3DViewManager* manager, CTalvixDoc* document)
    : m_manager(manager), m_document(document) {}

// Defined here, where NaOpenGLTexture is a complete type, as the unique_ptr members need for
// deletion; the header only declares the class.
NaChangeTextureAllCommand::~NaChangeTextureAllCommand() = default;

// Both lists grow together, so index i pairs a texture with its copy. The texture itself is not
// owned and must outlive this record.
void NaChangeTextureAllCommand::addTexture(NaOpenGLTexture* texture) {
    m_textures.push_back(texture);
    m_saved.push_back(std::make_unique<NaOpenGLTexture>(*texture));
}

// Swaps contents rather than pointers: the texture object keeps its address, so figures that refer
// to it need no update.
void NaChangeTextureAllCommand::exchange(size_t i) {
    NaOpenGLTexture present(*m_textures[i]);
    *m_textures[i] = *m_saved[i];
    *m_saved[i] = present;
    if (m_manager) m_manager->invalidateTexture(m_textures[i]);
}

// The document may be given directly or reached through the manager; either may be null, and the
// steps that need it are then skipped.
void NaChangeTextureAllCommand::finish() {
    refreshPaintFrame(m_manager);
    CTalvixDoc* doc = m_document ? m_document : (m_manager ? m_manager->document() : nullptr);
    if (doc) doc->SetTextureListChanged();
    if (m_manager) m_manager->redrawViews(0);
}

bool NaChangeTextureAllCommand::doUndo() {
    // The test comes before the decrement, so the unsigned index ends at 0 without wrapping round.
    for (size_t i = m_textures.size(); i-- > 0;) exchange(i);
    finish();
    return true;
}

bool NaChangeTextureAllCommand::doRedo() {
    for (size_t i = 0; i < m_textures.size(); ++i) exchange(i);
    finish();
    return true;
}

// ---- placements ------------------------------------------------------------------------------

NaChangeHFieldTextureCommand::NaChangeHFieldTextureCommand(Na3DViewHField* figure)
    : m_figure(figure) {
    // Copies the mappings, since the coming change may edit the figure's own ones in place. A
    // channel without a mapping stays null, and undo then hands that null back to the figure.
    for (int i = 0; i < 7; ++i)
        if (const NaHFieldTexMapping* m = figure->getTexture(i))
            m_saved[static_cast<size_t>(i)] = new NaHFieldTexMapping(*m);
}

NaChangeHFieldTextureCommand::~NaChangeHFieldTextureCommand() {
    for (NaHFieldTexMapping* m : m_saved) delete m;
}

bool NaChangeHFieldTextureCommand::exchange() {
    // The figure stores what it is given and leaves the replaced mapping to us.
    for (int i = 0; i < 7; ++i) {
        NaHFieldTexMapping* present = m_figure->getTexture(i);
        m_figure->setTexture(m_saved[static_cast<size_t>(i)], i);
        m_saved[static_cast<size_t>(i)] = present;
    }
    return true;
}

NaChangeNSurfTextureCommand::NaChangeNSurfTextureCommand(Na3DViewNurbsSurface* figure)
    : m_figure(figure) {
    for (int i = 0; i < 7; ++i)
        if (const NaSurfaceTexMapping* m = figure->getTexture(i))
            m_saved[static_cast<size_t>(i)] = new NaSurfaceTexMapping(*m);
}

NaChangeNSurfTextureCommand::~NaChangeNSurfTextureCommand() {
    for (NaSurfaceTexMapping* m : m_saved) delete m;
}

bool NaChangeNSurfTextureCommand::exchange() {
    for (int i = 0; i < 7; ++i) {
        // The pointers change hands, so the surface and this record each hold one state. A second
        // call swaps them back.
        NaSurfaceTexMapping* present = m_figure->getTexture(i);
        m_figure->setTexture(m_saved[static_cast<size_t>(i)], i);
        m_saved[static_cast<size_t>(i)] = present;
    }
    return true;
}

NaTChangeTextureCommand::~NaTChangeTextureCommand() {
    for (NaTriangleTexCoords* m : m_saved) delete m;
}

// A null entry marks a triangle that had no record of its own; pushing it anyway keeps the two
// lists in step.
void NaTChangeTextureCommand::addTriangle(Na3DViewTriangle* triangle) {
    const NaTriangleTexCoords* m = triangle->ownMapping();
    m_saved.push_back(m ? new NaTriangleTexCoords(*m) : nullptr);
    m_triangles.push_back(triangle);
}

bool NaTChangeTextureCommand::exchange() {
    for (size_t i = 0; i < m_triangles.size(); ++i) {
        // The triangle deletes the record it replaces: hand over a copy of the present one.
        const NaTriangleTexCoords* present = m_triangles[i]->ownMapping();
        NaTriangleTexCoords* keep = present ? new NaTriangleTexCoords(*present) : nullptr;
        m_triangles[i]->setMapping(m_saved[i]);
        // The old saved pointer now belongs to the triangle. Left in this slot, it would be
        // deleted by the destructor while in use.
        m_saved[i] = keep;
    }
    return true;
}

// ---- the texture list ------------------------------------------------------------------------

NaTextureRDCommand::NaTextureRDCommand(CTalvixDoc* document, int kind, unsigned index)
    : m_document(document),
      m_name(kind == kDelete ? L"テクスチャの削除" : L"テクスチャの読み込み"),
      m_kind(kind),
      m_index(index) {
    // at() throws for an index outside the list. From here until the caller removes the texture,
    // both the list and this record point at it.
    if (kind == kDelete) m_held = document->m_textures.at(index);
}

NaTextureRDCommand::~NaTextureRDCommand() {
    delete m_held;
}

// An index past the end changes nothing. Otherwise the texture leaves the list first and then
// every figure lets go of it, while this record keeps it alive.
void NaTextureRDCommand::take(size_t index) {
    auto& list = m_document->m_textures;
    if (index >= list.size()) return;
    m_held = list[index];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    dropReferences(*m_document, m_held);
}

bool NaTextureRDCommand::doUndo() {
    auto& list = m_document->m_textures;
    if (m_kind == kDelete) {
        if (m_held) {
            // Clamped, so that a list that has become shorter takes the texture at its end: index
            // 5 in a list of 3 inserts at 3.
            const size_t at = std::min<size_t>(m_index, list.size());
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), m_held);
            m_held = nullptr;
        }
    } else if (!list.empty()) {
        // A load appends, so the loaded texture is the last one, provided that later list changes
        // were undone before.
        take(list.size() - 1);
    }
    m_document->SetTextureListChanged();
    return true;
}

bool NaTextureRDCommand::doRedo() {
    if (m_kind == kDelete) {
        take(m_index);
    } else if (m_held) {
        m_document->m_textures.push_back(m_held);
        // Ownership is back with the list; a pointer kept here would make the destructor delete a
        // listed texture.
        m_held = nullptr;
    }
    m_document->SetTextureListChanged();
    return true;
}

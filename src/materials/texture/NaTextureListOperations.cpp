/*
 * Adds, removes and edits the entries of a document's texture list and hands the document one
 * command for each change. Creating and loading both finish their image first and meet in append,
 * so input that is refused or unreadable returns before the document is touched. Deleting and
 * changing attributes build their commands while the list and the figures still hold the old
 * state, and make the change afterwards. Textures are known by pointer, which is why an edited
 * texture is assigned in place and keeps its address.
 */
#include "materials/texture/NaTextureListOperations.h"

#include <algorithm>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/mesh/NaTPMChangeTextureCommand.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "figures/subdiv/NaSDivSurfUndoRecords.h"
#include "foundation/NaBmp.h"
#include "foundation/NaException.h"
#include "foundation/NaImageFile.h"
#include "foundation/NaOpenGLTexture.h"
#include "materials/texture/NaTextureCommands.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// The views stop drawing and hold their scenes while the list and the figures change.
struct ViewUpdate {
    NaDocumentViewHooks* hooks;
    explicit ViewUpdate(CTalvixDoc& doc) : hooks(doc.getViewHooks()) {
        if (hooks) {
            hooks->abortDrawing();
            hooks->beginUpdate();
        }
    }
    ~ViewUpdate() {
        if (hooks) {
            hooks->endUpdate();
            hooks->redrawViews(0);
        }
    }
};

int append(CTalvixDoc& doc, NaOpenGLTexture* texture, const std::wstring& name,
           const wchar_t* stepName) {
    ViewUpdate update(doc);
    texture->m_name = name;
    doc.m_textures.push_back(texture);
    auto* record = new NaTextureRDCommand(&doc, NaTextureRDCommand::kLoad);
    if (stepName) record->setName(stepName);
    doc.AddCommand(record);
    doc.SetTextureListChanged();
    doc.m_sceneChanged = true;
    doc.m_modified = true;
    // The push put the texture at the end: with three entries before, the result is 3.
    return static_cast<int>(doc.m_textures.size()) - 1;
}

}  // namespace

std::wstring naCheckNewTexture(const NaNewTextureValues& v) {
    if (v.name.empty()) return L"テクスチャの名前を指定して下さい。";
    if (v.width < 1 || v.width > kMaxNewTextureSide || v.height < 1 ||
        v.height > kMaxNewTextureSide)
        return L"テクスチャの大きさは、1から4096ピクセルの範囲で指定して下さい。";
    return {};
}

int naNewTextureSizeStep(int value, bool up) {
    // Testing against half the limit before doubling keeps the result within it: 1024 gives 2048,
    // while 2048 and 3000 both give 4096.
    if (up) return value >= kMaxNewTextureSide / 2 ? kMaxNewTextureSide : value * 2;
    const int half = value / 2;
    return half <= 1 ? 1 : half;
}

int naCreateTexture(CTalvixDoc& doc, const NaNewTextureValues& v) {
    if (!naCheckNewTexture(v).empty()) return -1;
    // The check above has put both sides within 1..4096, so the casts cannot turn a negative size
    // into a huge one.
    NaBmp image(static_cast<uint32_t>(v.width), static_cast<uint32_t>(v.height));
    // Red is the lowest byte: 0x00336699 gives r = 0x99, g = 0x66 and b = 0x33.
    const int r = static_cast<int>(v.color & 0xFF), g = static_cast<int>((v.color >> 8) & 0xFF),
              b = static_cast<int>((v.color >> 16) & 0xFF);
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) image.setPixel(r, g, b, x, y);
    return append(doc, new NaOpenGLTexture(image), v.name, L"新規テクスチャ");
}

std::wstring naTextureNameFromPath(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    const std::wstring leaf = path.substr(slash + 1);
    // Without a dot, find returns npos and substr keeps the whole leaf.
    return leaf.substr(0, leaf.find(L'.'));
}

int naLoadTexture(CTalvixDoc& doc, const std::wstring& path, std::wstring& error) {
    NaBmp image;
    try {
        readImageFile(image, path);
    } catch (const NaException<int>& e) {
        e.getMessage(error);
        return -1;
    }
    if (image.width == 0 || image.height == 0) {
        error = L"ファイルの形式が違います。";
        return -1;
    }
    return append(doc, new NaOpenGLTexture(image), naTextureNameFromPath(path), nullptr);
}

// Joins the masks of the figures: one using the texture in channel 0 and another in channel 2 give
// 1 | 4 = 5. Figures in part definitions are not asked, whereas naDeleteTexture searches them too.
unsigned naTextureChannelMask(CTalvixDoc& doc, NaOpenGLTexture* texture) {
    unsigned mask = 0;
    for (Na3DViewFigureBase* f : doc.m_figures) mask |= f->getTextureChannelMask(texture);
    return mask;
}

bool naDeleteTexture(CTalvixDoc& doc, int index) {
    if (index < 0 || index >= static_cast<int>(doc.m_textures.size())) return false;
    NaOpenGLTexture* texture = doc.m_textures[static_cast<size_t>(index)];
    // Built before the erase, while `index` still names this texture; afterwards it would name the
    // next entry or lie past the end.
    auto* removal =
        new NaTextureRDCommand(&doc, NaTextureRDCommand::kDelete, static_cast<unsigned>(index));
    ViewUpdate update(doc);
    // Takes out just the pointer; the object must live on, since the searches and removals below
    // still use it.
    doc.m_textures.erase(doc.m_textures.begin() + index);
    auto* composite = new NaCommandComposite(L"テクスチャの削除");
    auto* triangles = new NaTChangeTextureCommand();
    std::vector<Na3DViewFigureBase*> users;
    for (Na3DViewFigureBase* f : doc.m_figures)
        if (f->getTextureChannelMask(texture)) users.push_back(f);
    for (Na3DViewFigureBlock* part : doc.m_parts)
        for (Na3DViewFigureBase* f : part->m_figures)
            if (f->getTextureChannelMask(texture)) users.push_back(f);
    for (Na3DViewFigureBase* f : users) {
        // The command is built before removeTexture runs on its figure, while the figure still
        // uses the texture.
        switch (f->getType()) {
            case kFigTriangle:
                triangles->addTriangle(static_cast<Na3DViewTriangle*>(f));
                break;
            case kFigTriangleMesh:
                composite->add(new NaTPMChangeTextureCommand(static_cast<Na3DViewTPolyMesh*>(f)));
                break;
            case kFigNurbsSurface:
                composite->add(
                    new NaChangeNSurfTextureCommand(static_cast<Na3DViewNurbsSurface*>(f)));
                break;
            case kFigSubdivisionSurface:
                composite->add(
                    new NaSDivSurfChangeTextureCommand(static_cast<Na3DViewSDivSurf*>(f)));
                break;
            case kFigHeightField:
                composite->add(new NaChangeHFieldTextureCommand(static_cast<Na3DViewHField*>(f)));
                break;
            NA_FIG_CASES_NOT_SURFACE:
                break;
        }
        f->removeTexture(texture);
    }
    if (triangles->empty())
        delete triangles;
    else
        composite->add(triangles);
    composite->add(removal);
    doc.AddCommand(composite);
    doc.m_modified = true;
    doc.m_sceneChanged = true;
    doc.SetTextureListChanged();
    return true;
}

namespace {
uint32_t pack(const uint8_t c[3]) {
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16;
}
// The reverse of pack: 0x00302010 gives {0x10, 0x20, 0x30}, and the top byte is dropped.
void unpack(uint32_t v, uint8_t c[3]) {
    c[0] = uint8_t(v);
    c[1] = uint8_t(v >> 8);
    c[2] = uint8_t(v >> 16);
}
}  // namespace

NaTextureAttributes naTextureAttributesOf(const NaOpenGLTexture& t) {
    NaTextureAttributes a;
    a.name = t.m_name;
    a.interpolate = t.m_interpolation;
    a.useTransparentColor = t.m_useTransparentColor;
    a.transparentColor = pack(t.m_transparentColor);
    a.useClippingColor = t.m_useClippingColor;
    a.clippingColor = pack(t.m_clippingColor);
    a.strength = static_cast<float>(t.m_strength);
    return a;
}

bool naApplyTextureAttributes(CTalvixDoc& doc, int index, const NaOpenGLTexture& work,
                              const NaTextureAttributes& a) {
    if (index < 0 || index >= static_cast<int>(doc.m_textures.size())) return false;
    NaOpenGLTexture* t = doc.m_textures[static_cast<size_t>(index)];
    auto* hooks = doc.getViewHooks();
    auto* record = new NaChangeTextureAllCommand(dynamic_cast<Na3DViewManager*>(hooks), &doc);
    // The record has to receive the texture before the assignment below overwrites it.
    record->addTexture(t);
    doc.AddCommand(record);
    *t = work;
    // The assignment has copied the settings of `work` as well, so the edited values must be
    // written after it.
    t->m_name = a.name;
    t->m_interpolation = a.interpolate;
    t->m_useTransparentColor = a.useTransparentColor;
    unpack(a.transparentColor, t->m_transparentColor);
    t->m_useClippingColor = a.useClippingColor;
    unpack(a.clippingColor, t->m_clippingColor);
    t->m_strength = a.strength;
    doc.m_modified = true;
    doc.m_sceneChanged = true;
    doc.SetTextureListChanged();
    // The hooks may be null or another implementation; the cast then gives null and this is
    // skipped, while hooks of either kind still get the redraw.
    if (auto* manager = dynamic_cast<Na3DViewManager*>(hooks)) manager->invalidateTexture(t);
    if (hooks) hooks->redrawViews(0);
    return true;
}

// Builds a full texture from the image, carries the settings across and assigns the result, so the
// object stays at its address and pointers to it remain valid. No command is recorded here; a
// caller that wants an undoable step must add one before the call.
void naReplaceTextureImage(NaOpenGLTexture& texture, const NaBmp& image) {
    NaOpenGLTexture replaced(image);
    replaced.m_name = texture.m_name;
    replaced.m_interpolation = texture.m_interpolation;
    replaced.m_useTransparentColor = texture.m_useTransparentColor;
    replaced.m_useClippingColor = texture.m_useClippingColor;
    std::copy(texture.m_transparentColor, texture.m_transparentColor + 3,
              replaced.m_transparentColor);
    std::copy(texture.m_clippingColor, texture.m_clippingColor + 3, replaced.m_clippingColor);
    replaced.m_strength = texture.m_strength;
    texture = replaced;
}

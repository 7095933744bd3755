// The top level of native documents: which chunks a document holds, the numbering through which
// records refer to one another, the closure of what copied figures need, and the preview.
#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <new>
#include <unordered_set>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaPartNesting.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaFigureRecords.h"
#include "fileio/native/NaNativeHooks.h"
#include "fileio/native/NaNativeReadTarget.h"
#include "foundation/NaBmp.h"
#include "foundation/NaException.h"
#include "foundation/NaImageFile.h"
#include "foundation/NaOpenGLTexture.h"

namespace {

bool hasNonJointFigure(const std::vector<Na3DViewFigureBase*>& figures) {
    return std::any_of(figures.begin(), figures.end(),
                       [](Na3DViewFigureBase* f) { return f->getType() != kFigJoint; });
}

// The picture as a JPEG file's bytes; empty when it cannot be encoded.
QByteArray encodeJpeg(const NaBmp& bmp) {
    const QImage image = bmpToQImage(bmp);
    if (image.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG")) return {};
    return bytes;
}

// A picture file's bytes decoded into a bottom-up buffer; an empty image when they do not
// decode.
void decodePicture(NaBmp& bmp, const uint8_t* data, size_t size) {
    QImage image;
    if (size > 0 && size <= static_cast<size_t>(std::numeric_limits<int>::max()))
        image.loadFromData(data, static_cast<int>(size));
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        bmp.attach(0, 0, nullptr, false);
        return;
    }
    bmp = bmpFromQImage(image);
}

}  // namespace

// ---- numbering ------------------------------------------------------------------------------

uint32_t NaBqtFileIO::materialNumber(const Na3DViewMaterial* material) const {
    if (!material) return 0;
    if (material == m_lastMaterial) return m_lastMaterialNumber;
    const auto it = m_materialNumbers.find(material);
    m_lastMaterial = material;
    m_lastMaterialNumber = it == m_materialNumbers.end() ? 0 : it->second;
    return m_lastMaterialNumber;
}

uint32_t NaBqtFileIO::textureNumber(const NaOpenGLTexture* texture) const {
    const auto it = m_textureNumbers.find(texture);
    return it == m_textureNumbers.end() ? 0 : it->second;
}

uint32_t NaBqtFileIO::partNumber(const Na3DViewFigureBlock* part) const {
    const auto it = m_partNumbers.find(part);
    return it == m_partNumbers.end() ? 0 : it->second;
}

uint32_t NaBqtFileIO::groupNumber(const Na3DViewFigureGroup* group) const {
    const auto it = m_groupNumbers.find(group);
    return it == m_groupNumbers.end() ? 0 : it->second;
}

Na3DViewMaterial* NaBqtFileIO::materialByNumber(uint32_t n) const {
    // 0 stands for "no material"; a figure of a kind that has one then takes the default.
    if (n == 0) {
        if (m_target && m_target->defaultMaterial) return m_target->defaultMaterial;
        if (m_target && !m_target->existingMaterials.empty())
            return m_target->existingMaterials.front();
        return m_materialMap.empty() ? nullptr : m_materialMap.front();
    }
    if (n > m_materialMap.size()) throwBroken();
    return m_materialMap[n - 1];
}

NaOpenGLTexture* NaBqtFileIO::textureByNumber(uint32_t n) const {
    if (n == 0 || n > m_textureMap.size()) throwBroken();
    return m_textureMap[n - 1];
}

Na3DViewFigureBlock* NaBqtFileIO::partByNumber(uint32_t n) const {
    if (!m_target || n == 0) return nullptr;
    const size_t i = m_target->existingParts.size() + n - 1;
    if (i < m_target->existingParts.size()) return nullptr;
    const size_t k = i - m_target->existingParts.size();
    return k < m_target->parts.size() ? m_target->parts[k] : nullptr;
}

Na3DViewFigureGroup* NaBqtFileIO::groupByNumber(uint32_t n) const {
    // Group numbers name the groups of this file only: a number outside them would make a figure
    // join a group that was there before the read.
    if (!m_target || n == 0 || n > m_target->groups.size()) throwBroken();
    return m_target->groups[n - 1];
}

// ---- writing ------------------------------------------------------------------------------

void NaBqtFileIO::writeHeaderChunks() {
    putStringChunk(NaTag::ProductName, L"Velmora");
    beginChunk(NaTag::FormatNumbers);
    putInt(1);
    putInt(2);
    endChunk();
}

void NaBqtFileIO::write(const std::wstring& path, CTalvixDoc& doc, const NaNativeSettings& settings,
                        NaPreviewSource* preview) {
    openChunkFile(path);
    writeHeaderChunks();
    if (settings.savePreview) putPreview(preview);
    if (!settings.memo.empty()) putStringChunk(NaTag::Memo, settings.memo);
    writeSettings(doc, settings);
    if (doc.m_backgroundImage) writeBackgroundImage(*doc.m_backgroundImage);
    writeAnimationSettings(settings);

    beginChunk(NaTag::Materials);
    for (size_t i = 0; i < doc.m_materials.size(); ++i) {
        m_materialNumbers[doc.m_materials[i]] = static_cast<uint32_t>(i + 1);
        writeMaterial(*doc.m_materials[i]);
    }
    endChunk();
    if (!doc.m_textures.empty()) {
        beginChunk(NaTag::Textures);
        for (size_t i = 0; i < doc.m_textures.size(); ++i) {
            m_textureNumbers[doc.m_textures[i]] = static_cast<uint32_t>(i + 1);
            writeTexture(*doc.m_textures[i]);
        }
        endChunk();
    }
    for (size_t i = 0; i < doc.m_groups.size(); ++i)
        m_groupNumbers[doc.m_groups[i]] = static_cast<uint32_t>(i + 1);
    numberFigures(doc.m_figures);
    if (!doc.m_groups.empty()) {
        beginChunk(NaTag::Groups);
        for (Na3DViewFigureGroup* g : doc.m_groups) writeGroup(*g);
        endChunk();
    }
    for (size_t i = 0; i < doc.m_parts.size(); ++i)
        m_partNumbers[doc.m_parts[i]] = static_cast<uint32_t>(i + 1);
    if (!doc.m_parts.empty()) writeParts(doc.m_parts);
    if (doc.m_userCoordSystems.size() > 1) writeUserCoordSystems(doc.m_userCoordSystems);
    if (hasNonJointFigure(doc.m_figures)) writeFigureSection(doc.m_figures);
    if (!doc.m_eyePositions.empty()) writeEyePositions(doc.m_eyePositions);
    finishStream(path);
}

void NaBqtFileIO::writeFigures(const std::wstring& path,
                               const std::vector<Na3DViewFigureBase*>& figures, CTalvixDoc& doc) {
    openChunkFile(path);
    // Parts reached: those the figures refer to, and through a stack every part referred to from
    // inside a part already reached, each followed once.
    std::unordered_set<const Na3DViewFigureBlock*> partUsed;
    std::vector<Na3DViewFigureBlock*> stack;
    auto reach = [&](Na3DViewFigureBase* f) {
        if (Na3DViewFigureBlock* p = NaFigureRecords::referencedPart(f))
            if (partUsed.insert(p).second) stack.push_back(p);
    };
    for (Na3DViewFigureBase* f : figures) reach(f);
    std::vector<Na3DViewFigureBase*> considered(figures.begin(), figures.end());
    while (!stack.empty()) {
        Na3DViewFigureBlock* p = stack.back();
        stack.pop_back();
        for (Na3DViewFigureBase* f : p->m_figures) {
            considered.push_back(f);
            reach(f);
        }
    }
    // Materials (sub-materials included), groups and textures of every figure considered.
    std::unordered_set<const Na3DViewMaterial*> materialUsed;
    std::unordered_set<const Na3DViewFigureGroup*> groupUsed;
    std::unordered_set<const NaOpenGLTexture*> textureUsed;
    for (Na3DViewFigureBase* f : considered) {
        if (f->getMaterial()) materialUsed.insert(f->getMaterial());
        if (f->getGroup()) groupUsed.insert(f->getGroup());
        NaFigureRecords::collectReferences(f, materialUsed, textureUsed);
    }
    // The joints a used group's skin is bound to are used too.
    for (Na3DViewFigureGroup* g : doc.m_groups) {
        if (!groupUsed.count(g)) continue;
        std::vector<Na3DViewFigureBase*> members;
        g->getFigures(members);
        for (Na3DViewFigureBase* f : members)
            if (const Na3DViewFigureGroup::OneFigData* d = g->figureData(f))
                for (const auto& e : d->m_bindMatrices) groupUsed.insert(e.first);
    }
    // A group's parent is written with it, so the parents of a used group are used too.
    for (Na3DViewFigureGroup* g : doc.m_groups) {
        if (!groupUsed.count(g)) continue;
        for (Na3DViewFigureGroup* p = g->m_parent; p && groupUsed.insert(p).second; p = p->m_parent) {
        }
    }

    writeHeaderChunks();
    std::vector<Na3DViewMaterial*> materials;
    for (Na3DViewMaterial* m : doc.m_materials)
        if (materialUsed.count(m)) materials.push_back(m);
    if (!materials.empty()) {
        beginChunk(NaTag::Materials);
        for (size_t i = 0; i < materials.size(); ++i) {
            m_materialNumbers[materials[i]] = static_cast<uint32_t>(i + 1);
            writeMaterial(*materials[i]);
        }
        endChunk();
    }
    std::vector<NaOpenGLTexture*> textures;
    for (NaOpenGLTexture* t : doc.m_textures)
        if (textureUsed.count(t)) textures.push_back(t);
    if (!textures.empty()) {
        beginChunk(NaTag::Textures);
        for (size_t i = 0; i < textures.size(); ++i) {
            m_textureNumbers[textures[i]] = static_cast<uint32_t>(i + 1);
            writeTexture(*textures[i]);
        }
        endChunk();
    }
    std::vector<Na3DViewFigureGroup*> groups;
    for (Na3DViewFigureGroup* g : doc.m_groups)
        if (groupUsed.count(g)) groups.push_back(g);
    for (size_t i = 0; i < groups.size(); ++i)
        m_groupNumbers[groups[i]] = static_cast<uint32_t>(i + 1);
    numberFigures(figures);
    if (!groups.empty()) {
        beginChunk(NaTag::Groups);
        for (Na3DViewFigureGroup* g : groups) writeGroup(*g);
        endChunk();
    }
    std::vector<Na3DViewFigureBlock*> parts;
    for (Na3DViewFigureBlock* p : doc.m_parts)
        if (partUsed.count(p)) parts.push_back(p);
    for (size_t i = 0; i < parts.size(); ++i) m_partNumbers[parts[i]] = static_cast<uint32_t>(i + 1);
    if (!parts.empty()) writeParts(parts);
    if (hasNonJointFigure(figures)) writeFigureSection(figures);
    finishStream(path);
}

void NaBqtFileIO::putPreview(NaPreviewSource* preview) {
    if (!preview) return;
    NaBmp shot;
    if (!preview->renderPreview(shot) || shot.width == 0 || shot.height == 0) return;
    NaBmp scaled;
    const uint32_t w = shot.width, h = shot.height;
    const uint32_t sw = w > h ? 256 : std::max<uint32_t>(1, uint32_t(double(w) / h * 256));
    const uint32_t sh = w > h ? std::max<uint32_t>(1, uint32_t(double(h) / w * 256)) : 256;
    if (!resampleBmp(scaled, shot, sw, sh)) return;
    const QByteArray jpeg = encodeJpeg(scaled);
    // A preview that cannot be made leaves the document without one; the save goes on.
    if (jpeg.isEmpty()) return;
    beginChunk(NaTag::Preview);
    putBytes("jpg", 3);
    putBytes(jpeg.constData(), static_cast<size_t>(jpeg.size()));
    endChunk();
}

// ---- reading ------------------------------------------------------------------------------

void NaBqtFileIO::read(const std::wstring& path, NaNativeReadTarget& target,
                       NaReadProgress* progress, const std::atomic<bool>* cancel) {
    m_target = &target;
    m_progress = progress;
    m_cancel = cancel;
    openForReading(path);
    // Inflating takes about as long as reading what it yields: the next blocks inflate meanwhile.
    startInflatingAhead(std::min(compressionThreads(), 3));
    m_materialNames.clear();
    if (target.inserting) {
        for (Na3DViewMaterial* m : target.existingMaterials) m_materialNames.emplace(m->m_name, m);
    } else if (target.defaultMaterial) {
        m_materialNames.emplace(target.defaultMaterial->m_name, target.defaultMaterial);
    }
    try {
        readTopLevel();
        attachSkinning();
    } catch (const NaException<int>&) {
        releaseBlockBuffer();
        if (cancel && cancel->load()) throw NaException<int>(L"", 5);
        throwBroken();
    } catch (const std::exception&) {
        releaseBlockBuffer();
        throwBroken();
    }
    releaseBlockBuffer();
    ::close(m_fd);
    m_fd = -1;
    // Parts that place each other (no writer of this format makes them) would nest without end:
    // the reference that closes such a cycle is left without its part, as one whose number names
    // no part is. Then the boxes are made inside out, and parts that expand to more drawing than
    // the views do in seconds, or nest deeper than the program can follow, refuse the file.
    naUnbindPartCycles(target.parts);
    naRefreshPartBoxes(target.parts, target.figures);
    if (const std::wstring refusal = naPartNestingRefusal(target.parts, target.figures);
        !refusal.empty())
        throw NaException<int>(refusal, 1);
    // An eye position names its coordinate system by its place in the file; the file's systems
    // come after the document's, and a number that names none means "World".
    const int fileSystems = static_cast<int>(target.userCoordSystems.size());
    for (Na3DViewEyePosition* e : target.eyePositions) {
        const int i = e->coordSystemIndex;
        e->coordSystemIndex =
            i >= 1 && i <= fileSystems ? target.existingUserCoordSystems + i - 1 : 0;
    }
}

void NaBqtFileIO::readTopLevel() {
    NaNativeReadTarget& t = *m_target;
    const bool settings = t.takeSettings;
    uint16_t tag;
    while (nextTopLevel(tag)) {
        switch (tag) {
            case NaTag::ProductName:
                enterChunk();
                string();
                leaveChunk();
                break;
            case NaTag::FormatNumbers:
                enterChunk();
                u32();
                u32();
                leaveChunk();
                break;
            case NaTag::Preview:
                if (settings) {
                    t.previewPresent = true;
                    t.settings.savePreview = true;
                }
                skipChunk();
                break;
            case NaTag::Memo:
                if (!settings) {
                    skipChunk();
                    break;
                }
                enterChunk();
                t.settings.memo = string();
                t.memoPresent = true;
                leaveChunk();
                break;
            case NaTag::Settings:
                if (settings)
                    readSettings();
                else
                    skipChunk();
                break;
            case NaTag::BackgroundImage:
                if (settings)
                    readBackgroundImage();
                else
                    skipChunk();
                break;
            case NaTag::Animation:
                if (settings)
                    readAnimationSettings();
                else
                    skipChunk();
                break;
            case NaTag::Materials:
                readMaterials();
                break;
            case NaTag::Textures:
                readTextures();
                break;
            case NaTag::Groups:
                readGroups();
                break;
            case NaTag::Parts:
                readParts();
                break;
            case NaTag::UserCoordSystems:
                readUserCoordSystems();
                break;
            case NaTag::Figures:
                readFigures(t.figures, nullptr);
                break;
            case NaTag::EyePositions:
                readEyePositions();
                break;
            default:
                skipChunk();
                break;
        }
    }
}

bool NaBqtFileIO::readPreview(const std::wstring& path, NaBmp*& preview, std::wstring*& memo) {
    preview = nullptr;
    memo = nullptr;
    NaBqtFileIO io;
    try {
        io.openForReading(path);
        uint16_t tag;
        while (io.nextTopLevel(tag)) {
            if (tag == NaTag::Settings) break;  // what this reader needs comes before it
            if (tag == NaTag::Memo) {
                io.enterChunk();
                std::wstring text = io.string();
                io.leaveChunk();
                delete memo;
                memo = new std::wstring(std::move(text));
            } else if (tag == NaTag::Preview) {
                io.enterChunk();
                const uint64_t size = io.left();
                // "jpg" and at least the smallest picture file.
                if (size < 7) throwBroken();
                char ext[3];
                if (!io.readBytes(ext, 3)) throwBroken();
                std::vector<uint8_t> data(static_cast<size_t>(size - 3));
                if (!io.readBytes(data.data(), data.size())) throwBroken();
                io.leaveChunk();
                // Decoded from memory: nothing of the file ever names a file of ours.
                auto* image = new NaBmp;
                decodePicture(*image, data.data(), data.size());
                delete preview;
                preview = image;
            } else {
                io.skipChunk();
            }
        }
    } catch (...) {
        delete preview;
        delete memo;
        preview = nullptr;
        memo = nullptr;
        return false;
    }
    return true;
}

#include "fileio/native/NaNativeDocumentIO.h"

#include <algorithm>
#include <functional>
#include <new>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaChangeAnimationTimeCommand.h"
#include "document/NaDocumentViewHooks.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaNativeReadTarget.h"
#include "foundation/NaBmp.h"
#include "foundation/NaException.h"

void naTakeDocumentSettings(const CTalvixDoc& doc, NaNativeSettings& s) {
    s.voxelSize = doc.m_voxelSize;
    s.backgroundFit = doc.m_backgroundFitAspect;
    s.backgroundInterpolate = doc.m_backgroundInterpolate;
    s.skyShow = doc.m_skyShow;
    s.skyInterpolate = doc.m_skyInterpolate;
    s.skyStart = doc.m_skyStart;
    s.skyCount = doc.m_skyCount;
    s.animationTime = doc.m_animationTime;
    s.savePreview = doc.m_savePreview;
    s.memo = doc.m_memo;
}

void naPrepareOpen(CTalvixDoc& doc, NaNativeReadTarget& t, const NaNativeSettings& present) {
    t.discard();
    t.inserting = false;
    t.takeSettings = true;
    t.existingMaterials.clear();
    t.existingTextures.clear();
    t.existingParts.clear();
    t.existingGroups = 0;
    t.existingUserCoordSystems = 1;
    t.settings = present;
    t.settings.voxelSizePresent = false;
    t.settings.skyImage.reset();
    // The default material in the making: a fresh one of the default's name and colour, which the
    // file's material of that name fills.
    auto* def = new Na3DViewMaterial(doc.m_materials.front()->m_name);
    def->setBaseColor(0xFFFFFF);
    t.materials.push_back(def);
    t.defaultMaterial = def;
}

void naPrepareInsert(CTalvixDoc& doc, NaNativeReadTarget& t) {
    t.discard();
    t.inserting = true;
    t.takeSettings = false;
    t.existingMaterials = doc.m_materials;
    t.existingTextures = doc.m_textures;
    t.existingParts = doc.m_parts;
    t.existingGroups = static_cast<int>(doc.m_groups.size());
    t.existingUserCoordSystems = static_cast<int>(doc.m_userCoordSystems.size());
    t.defaultMaterial = nullptr;
    naTakeDocumentSettings(doc, t.settings);
}

NaNativeReadResult naReadNativeFile(const std::wstring& path, NaNativeReadTarget& target,
                                    NaReadProgress* progress, const std::atomic<bool>* cancel) {
    NaNativeReadResult result;
    try {
        NaBqtFileIO io;
        io.read(path, target, progress, cancel);
        return result;
    } catch (const NaException<int>& e) {
        e.getCode(result.code);
        e.getMessage(result.message);
    } catch (const std::exception&) {
        // Memory that could not be had for what the file claims: the file is broken.
        result.code = 1;
        result.message = L"ファイルが壊れています。";
    }
    // Nothing of a failed read reaches the document.
    target.discard();
    target.defaultMaterial = nullptr;
    return result;
}

namespace {

void attachSystems(CTalvixDoc& doc, NaNativeReadTarget& t) {
    Na3DViewCameraSource* source = doc.m_userCoordSystems.front()->viewManager;
    for (Na3DViewUserCoordSystemData* u : t.userCoordSystems) {
        u->viewManager = source;
        doc.m_userCoordSystems.push_back(u);
    }
    t.userCoordSystems.clear();
}

void rebuildNameMap(CTalvixDoc& doc) {
    doc.m_materialNames.clear();
    for (Na3DViewMaterial* m : doc.m_materials) doc.m_materialNames.emplace(m->m_name, m);
}

template <typename T>
void moveAll(std::vector<T*>& from, std::vector<T*>& to) {
    to.insert(to.end(), from.begin(), from.end());
    from.clear();
}

}  // namespace

namespace {

std::function<void(size_t)>& figureAddProbe() {
    static std::function<void(size_t)> probe;
    return probe;
}

}  // namespace

void naSetFigureAddProbe(std::function<void(size_t)> probe) {
    figureAddProbe() = std::move(probe);
}

bool naAddFiguresToDocument(CTalvixDoc& doc, const std::vector<Na3DViewFigureBase*>& figures) {
    size_t added = 0;
    try {
        doc.m_figures.reserve(doc.m_figures.size() + figures.size());
        for (Na3DViewFigureBase* f : figures) {
            if (figureAddProbe()) figureAddProbe()(added);
            doc.m_figures.push_back(f);
            ++added;
            f->onAdded(&doc);
        }
        return true;
    } catch (const std::exception&) {
    }
    // Out again, the last first: the polygoniser forgets their factors.
    for (; added > 0; --added) {
        Na3DViewFigureBase* f = doc.m_figures.back();
        doc.m_figures.pop_back();
        try {
            f->onErased(&doc);
        } catch (const std::exception&) {
        }
    }
    // The failed update left the surface empty: rebuild it from the figures that stay.
    try {
        doc.SetImplicitVoxelSize(doc.m_voxelSize);
    } catch (const std::exception&) {
    }
    doc.m_sceneChanged = true;
    return false;
}

namespace {

// The document-level settings an open sets, back as `s` holds them.
void restoreDocumentSettings(CTalvixDoc& doc, const NaNativeSettings& s) {
    doc.m_voxelSize = s.voxelSize;
    doc.m_backgroundFitAspect = s.backgroundFit;
    doc.m_backgroundInterpolate = s.backgroundInterpolate;
    doc.m_skyShow = s.skyShow;
    doc.m_skyInterpolate = s.skyInterpolate;
    doc.m_skyStart = s.skyStart;
    doc.m_skyCount = s.skyCount;
    doc.m_savePreview = s.savePreview;
}

// Everything of the open after the document's own contents went aside; false when the figures
// could not be added.
bool takeIn(CTalvixDoc& doc, NaNativeReadTarget& t, Na3DViewMaterial*& heldDefault) {
    NaNativeSettings& s = t.settings;

    // The file's default material (or a fresh one) becomes material 0; the present one is held
    // with the rest of the contents.
    Na3DViewMaterial* def = t.defaultMaterial;
    t.materials.erase(std::remove(t.materials.begin(), t.materials.end(), def), t.materials.end());
    if (def) {
        heldDefault = doc.m_materials.front();
        doc.m_materials.front() = def;
        t.defaultMaterial = nullptr;
    }
    moveAll(t.materials, doc.m_materials);
    rebuildNameMap(doc);
    moveAll(t.textures, doc.m_textures);
    moveAll(t.groups, doc.m_groups);
    moveAll(t.parts, doc.m_parts);
    attachSystems(doc, t);
    moveAll(t.eyePositions, doc.m_eyePositions);
    if (!naAddFiguresToDocument(doc, t.figures)) return false;
    t.figures.clear();

    delete doc.m_backgroundImage;
    doc.m_backgroundImage = t.backgroundImage.release();
    if (s.voxelSizePresent) doc.m_voxelSize = s.voxelSize;
    doc.m_backgroundFitAspect = s.backgroundFit;
    doc.m_backgroundInterpolate = s.backgroundInterpolate;
    if (s.skyImage) {
        delete doc.m_skyImage;
        doc.m_skyImage = new NaBmp(*s.skyImage);
        s.skyImage.reset();
    }
    doc.m_skyShow = s.skyShow;
    doc.m_skyInterpolate = s.skyInterpolate;
    doc.m_skyStart = s.skyStart;
    doc.m_skyCount = s.skyCount;
    doc.m_memo = t.memoPresent ? s.memo : std::wstring();
    if (t.previewPresent) doc.m_savePreview = true;
    if (NaDocumentViewHooks* hooks = doc.getViewHooks()) {
        hooks->updateBackgroundImages();
        hooks->updateSkyImages();
    }
    // The pose the file was saved in; the change is not one the user can undo.
    if (t.animationTimePresent && s.animationTime != doc.m_animationTime)
        delete doc.SetAnimationTime(s.animationTime);
    return true;
}

}  // namespace

bool naCommitOpen(CTalvixDoc& doc, NaNativeReadTarget& t) {
    NaNativeSettings before;
    naTakeDocumentSettings(doc, before);
    // The present contents wait aside until the file's are in: memory running out while the
    // figures join (a large metaball surface) must not cost the user the open document.
    CTalvixDoc::HeldContents aside;
    doc.TakeContents(aside);
    Na3DViewMaterial* heldDefault = nullptr;
    bool done = false;
    try {
        done = takeIn(doc, t, heldDefault);
    } catch (const std::exception&) {
        done = false;
    }
    if (!done) {
        // The file's figures first: they refer to its groups and materials in the document.
        t.discard();
        t.defaultMaterial = nullptr;
        if (heldDefault) {
            delete doc.m_materials.front();
            doc.m_materials.front() = heldDefault;
        }
        doc.RestoreContents(aside);
        restoreDocumentSettings(doc, before);
        return false;
    }
    doc.DropContents(aside);
    delete heldDefault;
    doc.RaiseRefreshFlags();
    return true;
}

bool naCommitInsert(CTalvixDoc& doc, NaNativeReadTarget& t,
                    std::vector<Na3DViewFigureBase*>* figures) {
    for (Na3DViewMaterial* m : t.materials) {
        doc.m_materials.push_back(m);
        doc.m_materialNames.emplace(m->m_name, m);
    }
    t.materials.clear();
    moveAll(t.textures, doc.m_textures);
    moveAll(t.groups, doc.m_groups);
    moveAll(t.parts, doc.m_parts);
    attachSystems(doc, t);
    moveAll(t.eyePositions, doc.m_eyePositions);
    if (figures) {
        moveAll(t.figures, *figures);
    } else {
        if (!naAddFiguresToDocument(doc, t.figures)) return false;
        t.figures.clear();
    }
    if (t.backgroundImage) {
        delete doc.m_backgroundImage;
        doc.m_backgroundImage = t.backgroundImage.release();
        if (NaDocumentViewHooks* hooks = doc.getViewHooks()) hooks->updateBackgroundImages();
    }
    // A merged file never makes the implicit surface finer than the document's.
    if (t.settings.voxelSizePresent)
        doc.m_voxelSize = std::max(doc.m_voxelSize, t.settings.voxelSize);
    doc.RaiseRefreshFlags();
    return true;
}

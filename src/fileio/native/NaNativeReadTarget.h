#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fileio/native/NaNativeSettings.h"

class NaBmp;
class Na3DViewEyePosition;
class Na3DViewFigureBase;
class Na3DViewFigureBlock;
class Na3DViewFigureGroup;
class Na3DViewMaterial;
class Na3DViewUserCoordSystemData;
class NaOpenGLTexture;

// What a read of a native document brings, held apart from the document until the whole file has
// been read: a broken or cancelled read is dropped without the document ever seeing it, and the
// reading thread never changes lists that the views are drawing.
//
// The caller fills the first block (what the document holds now, read only while the read runs)
// and the settings snapshot; the reader fills the second block. `commit...` (NaNativeDocumentIO.h)
// moves it into the document on the user-interface thread; `discard` deletes it.
struct NaNativeReadTarget {
    NaNativeReadTarget() = default;
    NaNativeReadTarget(const NaNativeReadTarget&) = delete;
    NaNativeReadTarget& operator=(const NaNativeReadTarget&) = delete;
    ~NaNativeReadTarget() { discard(); }

    // ---- in -------------------------------------------------------------------------------
    // Merging into the open document (add, paste, import) rather than opening it.
    bool inserting = false;
    // The file's memo, settings, background and animation chunks are taken.
    bool takeSettings = true;
    // The document's materials (merging: a file material of an existing name is that material),
    // textures (merging: likewise by name) and parts (a part reference may name one of them).
    std::vector<Na3DViewMaterial*> existingMaterials;
    std::vector<NaOpenGLTexture*> existingTextures;
    std::vector<Na3DViewFigureBlock*> existingParts;
    // Counts before the read: groups, user coordinate systems (World included).
    int existingGroups = 0;
    int existingUserCoordSystems = 1;
    // Opening: the material the file's first material of the same name becomes (the document's
    // material 0 in the making); it is one of `materials`.
    Na3DViewMaterial* defaultMaterial = nullptr;
    // In: the values in force; out: with what the file held (only when takeSettings).
    NaNativeSettings settings;

    // ---- out ------------------------------------------------------------------------------
    // Owned until committed or discarded. `textures` holds only the new textures (those merged
    // by name are not among them).
    std::vector<Na3DViewFigureBase*> figures;
    std::vector<Na3DViewFigureGroup*> groups;
    std::vector<Na3DViewFigureBlock*> parts;
    std::vector<Na3DViewUserCoordSystemData*> userCoordSystems;
    std::vector<Na3DViewMaterial*> materials;
    std::vector<NaOpenGLTexture*> textures;
    std::vector<Na3DViewEyePosition*> eyePositions;
    std::unique_ptr<NaBmp> backgroundImage;
    // The file carried a preview / a memo (taken only with the settings).
    bool previewPresent = false;
    bool memoPresent = false;
    bool animationTimePresent = false;
    // Messages for the user, shown once the read is over (keys without a plug-in).
    std::vector<std::wstring> messages;

    // Deletes everything read (figures first: they refer to the rest).
    void discard();
};

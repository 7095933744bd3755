#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/NaFigureType.h"
#include "foundation/Na3DPoint.h"
#include "platform/NaFileStamp.h"
#include "platform/NaNameClaim.h"

class Na3DTMatrix;
class Na3DViewEyePosition;
class Na3DViewFigureBase;
class Na3DViewFigureBlock;
class Na3DViewFigureGroup;
class Na3DViewMaterial;
class Na3DViewUserCoordSystemData;
class NaBmp;
class NaCommandBase;
class NaChangeAnimationTimeCommand;
class NaCommandComposite;
class NaDocumentFileReader;
class NaDocumentViewHooks;
class NaHistoryBar;
class NaImplicitSurfaceHost;
class NaOpenGLFrame_DrawObject;
class NaOpenGLTexture;
template <class T>
class NaImplicitFactor;
struct Na3DViewImplicitColorParam;

// The one document: every piece of scene data, the undo history and the change flags through
// which the views learn what to refresh at their next paint.
//
// Used on the user-interface thread only (the file loader writes into it behind its mutex while
// the progress dialog runs). The view manager registers itself through `setViewHooks`; the shell
// through `setHistoryBar`. Both may be null: the document then works on its data alone.
class CTalvixDoc {
public:
    CTalvixDoc();
    CTalvixDoc(const CTalvixDoc&) = delete;
    CTalvixDoc& operator=(const CTalvixDoc&) = delete;
    virtual ~CTalvixDoc();

    void setViewHooks(NaDocumentViewHooks* hooks) { m_viewHooks = hooks; }
    NaDocumentViewHooks* getViewHooks() const { return m_viewHooks; }
    void setHistoryBar(NaHistoryBar* bar) { m_historyBar = bar; }

    // Deletes a texture of the document, through the deleter when one is set (tests set one to
    // count deletions of stand-in textures).
    using TextureDeleter = void (*)(NaOpenGLTexture*);
    static void setTextureDeleter(TextureDeleter deleter) { s_textureDeleter = deleter; }
    static void deleteTexture(NaOpenGLTexture* texture);

    // ---- document -------------------------------------------------------------------------
    // The material list pane's current material when the pane is shown and its index lies in
    // 1..count-1; otherwise the default material.
    Na3DViewMaterial* GetCurrentMaterial();
    void SetTextureListChanged() { m_textureListChanged = true; }
    void SetCommandEnabled(unsigned commandId, bool value);
    void RedrawViews();
    void RecountFigureTypes();
    // Counts one figure just appended to the figure list as RecountFigureTypes counts it,
    // without a pass over the list: for a step that adds one figure among many.
    void CountAddedFigure(Na3DViewFigureBase* figure);
    // After the contents changed wholesale (a file read or merged, contents taken out or put
    // back): the scene and the texture, group, material and coordinate-system panes refresh at
    // the next paint, and no material waits to be selected in its pane.
    void RaiseRefreshFlags();
    int GetShownFigureCount() const { return m_shownTotal; }
    int GetHiddenFigureCount() const;
    int GetHiddenPartFigureCount() const;
    // Compared with the group names only; appends "(n)" until unique. True when renamed.
    bool MakeUniqueName(std::wstring& name) const;
    // The same against `taken`, the group names (GroupNames): for many names at once, where a
    // pass over the groups for each name would cost their product.
    static bool MakeUniqueName(std::wstring& name, const std::unordered_set<std::wstring>& taken);
    std::unordered_set<std::wstring> GroupNames() const;
    // Empties the document down to material 0 and "World".
    void ClearContents();
    // The contents ClearContents drops, held aside: an open takes the document's contents out
    // before the file's go in, and puts them back when the file's cannot be taken in (memory
    // running out while its figures join). Whatever the holder still holds when it goes is
    // deleted, in the order ClearContents deletes it.
    struct HeldContents {
        HeldContents() = default;
        HeldContents(const HeldContents&) = delete;
        HeldContents& operator=(const HeldContents&) = delete;
        ~HeldContents();

        std::vector<NaCommandBase*> history;
        int historyIndex = -1;
        std::vector<Na3DViewFigureBlock*> parts;
        std::vector<Na3DViewFigureBase*> figures;
        std::vector<Na3DViewFigureGroup*> groups;
        Na3DViewFigureGroup* targetGroup = nullptr;
        NaImplicitSurfaceHost* implicitHost = nullptr;  // with the figures' surface as it was
        std::vector<Na3DViewMaterial*> materials;       // all but material 0, which stays
        std::vector<NaOpenGLTexture*> textures;
        NaBmp* backgroundImage = nullptr;
        NaBmp* skyImage = nullptr;
        std::vector<Na3DViewEyePosition*> eyePositions;
        std::vector<Na3DViewUserCoordSystemData*> userCoordSystems;  // all but "World"
        int currentUserCoordSystem = 0;
        std::wstring memo;
        float animationTime = 0.0f;
        bool modified = false;
    };
    // Leaves the document as ClearContents does, with what it dropped in `aside` (empty before).
    void TakeContents(HeldContents& aside);
    // Clears what the document holds now and puts `aside` back in; the modified flag, the
    // current coordinate system and the undo history are as they were before TakeContents.
    void RestoreContents(HeldContents& aside);
    // Deletes what `aside` holds; the history bar forgets the entries of its history.
    void DropContents(HeldContents& aside);
    // Opens `path` into this document through `reader`, which replaces the contents only once
    // the whole file has been read. Returns false when the user refuses to discard the figures
    // or when the read fails; the document is unchanged in both cases. `askToDiscard` false: the
    // caller has already asked (a file dropped on a view).
    bool OnOpenDocument(const std::wstring& path, NaDocumentFileReader& reader,
                        bool askToDiscard = true);

    // ---- animation time -------------------------------------------------------------------
    // Sets the animation time and poses every group for it. The executed change, owned by the
    // caller (who files it or takes it back); null, nothing changed, for a time outside 0..1.
    NaChangeAnimationTimeCommand* SetAnimationTime(float t);

    // ---- auto-save copies -----------------------------------------------------------------
    // The folder of the numbered copies: the user's own folder (platform/NaUserFolder.h),
    // "Velmora-<user id>" in the temporary folder.
    static std::wstring AutoSaveFolder();
    // The base of the copies' names: the title without folder and last extension.
    static std::wstring AutoSaveBaseName(const std::wstring& title);
    // Why no path for a copy was given.
    enum class AutoSaveRefusal {
        NoFolder,    // the user's own folder cannot be had (or holds no name at all)
        NoFreeName,  // every name the search may try is held by other documents
    };
    // Creates the folder, makes room among the `m_autoSaveFileCount` numbered copies of the
    // document (the oldest goes when all exist) and gives the path of the next copy. Writes
    // nothing. False, with an empty path and nothing touched, when the user's own folder cannot
    // be had or no name is free; `refusal` (when given) then says which.
    //
    // The copies are named base~1.vlm, base~2.vlm, ...: base is the title's base name, held by
    // this document alone (NaNameClaim) for as long as it writes copies under it. When another
    // document (of this or another running instance) holds that name, or copies of it are there
    // already (a crashed instance's, kept for the user to recover), the document takes
    // "base(2)", "base(3)" ... instead: it never renames, replaces or removes a copy it did not
    // write. Where a copy's name would be longer than the folder's file system takes (its
    // NAME_MAX, 255 bytes where it does not say), the title part of base is cut at the end of a
    // whole character so that every "base~<n>.vlm" up to the number of copies fits.
    bool PrepareAutoSavePath(std::wstring& path, AutoSaveRefusal* refusal = nullptr);
    // Removes the copies this document wrote (every base~n.vlm of the name it holds) and gives the
    // name up; a document that wrote none removes nothing.
    void DeleteAutoSaveFiles();

    // ---- metaball surface --------------------------------------------------------------------
    // The metaball family supplies the polygoniser through a host it registers at start-up;
    // without one the document keeps no surface.
    using ImplicitHostFactory = std::function<NaImplicitSurfaceHost*(CTalvixDoc&)>;
    static void SetImplicitSurfaceHostFactory(ImplicitHostFactory factory);
    NaImplicitSurfaceHost* GetImplicitSurfaceHost() const { return m_implicitHost; }
    // Registers (add) or unregisters a metaball factor; the polygoniser is made with the first
    // factor. The surface is updated at once unless updates are deferred.
    void AddImplicitFactor(NaImplicitFactor<Na3DViewImplicitColorParam>* factor, bool add);
    // Before and after an interactive change or a history step: with the setting to update
    // figures after moving on, factor changes in between only collect and the flush applies them
    // in one update. One flush ends any number of defers.
    void DeferImplicitSurfaceUpdate();
    void FlushImplicitSurfaceUpdate();
    // Sets the cell edge of the polygoniser and rebuilds the surface. A size that is no positive
    // finite number is refused: false, and the document and the polygoniser keep the old size.
    // (How fine a cell the metaballs at hand take is the dialog's to judge.)
    bool SetImplicitVoxelSize(float size);
    int GetImplicitPolygonCount() const;
    // The surface's draw object numbered `mode`; null without a polygoniser.
    NaOpenGLFrame_DrawObject* GetImplicitSurfaceDrawObject(int mode);

    // ---- undo history ---------------------------------------------------------------------
    // Takes ownership of an executed command and records it.
    void AddCommand(NaCommandBase* command);
    void OnUndo();
    void OnRedo();
    // Undoes or redoes step by step until `position` commands are in effect.
    void MoveHistoryTo(int position);
    int GetHistoryPosition() const { return m_historyIndex + 1; }
    void SetHistoryEnabled(bool enabled);
    void SetHistoryLock(bool locked);
    void SetHistoryLimit(bool unlimited, unsigned maximum);
    void GetHistoryLimit(bool& unlimited, unsigned& maximum) const;
    void ClearHistory();
    void OnClearHistory();
    bool CanUndo() const;
    bool CanRedo() const;
    bool CanClearHistory() const { return !m_history.empty(); }

    // ---- user coordinate systems ----------------------------------------------------------
    Na3DViewUserCoordSystemData* GetUserCoordSystem(int index) const;
    const Na3DTMatrix& GetCurrentUCSMatrix() const;
    const Na3DTMatrix& GetCurrentUCSInverseMatrix() const;
    void GetCurrentUCSFrame(Na3DPoint& origin, Na3DPoint& xAxis, Na3DPoint& yAxis,
                            Na3DPoint& zAxis) const;
    void GetCurrentUCSAngles(double& ax, double& ay, double& az) const;
    void PointWorldToUCS(Na3DPoint& p) const;
    void PointUCSToWorld(Na3DPoint& p) const;
    void VectorWorldToUCS(Na3DPoint& v) const;
    void VectorUCSToWorld(Na3DPoint& v) const;
    void AnglesWorldToUCS(double& ax, double& ay, double& az) const;
    void AnglesUCSToWorld(double& ax, double& ay, double& az) const;
    void RotationUCSToWorld(double& ax, double& ay, double& az) const;
    bool SetCurrentUserCoordSystem(int index, bool applyEyePosition);
    bool AddUserCoordSystem(Na3DViewUserCoordSystemData* ucs);
    void OnSwitchToWorldCoordSystem();

    // ---- figures, colours, deletion -------------------------------------------------------
    // Removes the figures at `indices` (any order, duplicates allowed) and returns the undo
    // records of the removal, not yet in the history.
    NaCommandComposite* EraseFigures(const std::vector<int>& indices);
    // Finds (add) or creates the material named after the colour (赤R緑G青B).
    Na3DViewMaterial* GetMaterialByColor(const uint32_t& color, bool add, bool record);
    static std::wstring ColorMaterialName(uint32_t color);
    // Point (32782), line (32778) and face (32780) colouring of every figure of those kinds.
    void OnSetPointColor();
    void OnSetLineColor();
    void OnSetFaceColor();
    // The work of the three commands once the colour is chosen; `kinds` 0 points, 1 lines, 2
    // faces.
    void SetColorOfKinds(int kinds, uint32_t color);
    void OnChangeFigureColor();
    void ChangeFigureColor(const std::vector<int>& indices, uint32_t color);
    void OnDeleteSelectedFigures();

    // Property dialogs of the figure kinds: each kind registers its entry, which shows its dialog
    // for the figures of that kind and, on OK, adds its records to the composite and applies the
    // values; on Cancel it adds nothing.
    using PropertyEditor =
        std::function<void(NaCommandComposite* composite,
                           const std::vector<Na3DViewFigureBase*>& figures, CTalvixDoc* document)>;
    static void SetPropertyEditor(int type, PropertyEditor editor);
    static bool HasPropertyEditor(int type);
    // Runs the kinds' dialogs in the fixed kind order and files one "図形の属性変更" record when
    // any dialog changed something.
    void editFigureAttributes(const std::vector<Na3DViewFigureBase*>& figures);
    void OnFigureAttributes();

    // The centre of the figures' box, in the current user coordinate system.
    Na3DPoint SelectionCentreUCS(const std::vector<int>& indices) const;
    // Copies of the figures at `indices` as a part keeps them: relative to the base point (given
    // in the current user coordinate system), out of their groups, without part selection.
    std::vector<Na3DViewFigureBase*> CopyFiguresForPart(const std::vector<int>& indices,
                                                        Na3DPoint basePointUCS);
    // What making a part of the figures at `indices` tells the user when the document with it
    // would nest too deep or expand to too much (naNewPartRefusal); empty when it would not.
    std::wstring NewPartRefusal(const std::vector<int>& indices) const;
    // Parts: copies of the figures at `indices`, placed relative to `basePointUCS` (given in the
    // current user coordinate system), become a new part named `name`; one undoable step. Null,
    // with nothing changed, when NewPartRefusal refuses it.
    Na3DViewFigureBlock* MakePart(const std::vector<int>& indices, const std::wstring& name,
                                  Na3DPoint basePointUCS);
    void OnMakePart();

    // ---- groups, materials, textures, settings ---------------------------------------------
    void OnGroup();
    void OnAddToGroup();
    void OnRemoveFromGroup();
    // The work of the three commands on the collected indices; `GroupFigures` returns the new
    // group, `AddFiguresToGroup` takes a group index or -1 for none.
    Na3DViewFigureGroup* GroupFigures(const std::vector<int>& indices, const std::wstring& name);
    void AddFiguresToGroup(const std::vector<int>& indices, int groupIndex);
    void RemoveFiguresFromGroups(const std::vector<int>& indices);
    void OnChangeMaterial();
    void ChangeMaterial(const std::vector<int>& indices, int materialIndex);

    // The background-image dialog's OK: takes `image` (owned; may be null) in place of the
    // present one and hands it to the views. Not an undoable change.
    void ApplyBackgroundImage(NaBmp* image, bool fitAspect, bool interpolate);
    // The sky-image dialog's OK, likewise.
    void ApplySkyImage(NaBmp* image, bool show, bool interpolate, float start, float count);
    // Takes every texture off every figure and empties the texture list, as one undoable step
    // (after asking).
    void OnDeleteAllTextures();
    void DeleteAllTextures();
    // The save-options dialog's OK: marks the document modified only when something changed.
    void ApplySaveOptions(bool savePreview, const std::wstring& memo);

    // Menu availability of the document's commands (command id -> enabled); false for an id
    // the document does not rule on.
    bool IsCommandEnabled(unsigned commandId, bool clipboardHasData = false) const;
    bool RulesOnCommand(unsigned commandId) const;

    // ---- data -----------------------------------------------------------------------------
    // Change flags, consumed by the views' paint in this order.
    bool m_textureListChanged = false;
    bool m_groupsChanged = false;
    bool m_materialsChanged = true;
    Na3DViewMaterial* m_materialToSelect = nullptr;
    bool m_ucsListChanged = true;
    bool m_sceneChanged = true;

    std::vector<Na3DViewFigureBase*> m_figures;
    int m_shownPerType[NaFigureTypeCount] = {};
    int m_shownTotal = 0;
    int m_hiddenPerType[NaFigureTypeCount] = {};
    int m_partShownPerType[NaFigureTypeCount] = {};
    int m_partShownTotal = 0;
    int m_partHiddenPerType[NaFigureTypeCount] = {};

    std::vector<Na3DViewFigureGroup*> m_groups;
    std::vector<Na3DViewFigureBlock*> m_parts;
    // False while metaball surface updates are deferred.
    bool m_implicitSurfaceUpToDate = true;
    bool m_updateFiguresAfterMove = true;
    float m_voxelSize = 3.0f;

    std::vector<NaOpenGLTexture*> m_textures;
    NaBmp* m_backgroundImage = nullptr;
    bool m_backgroundInterpolate = true;
    bool m_backgroundFitAspect = false;
    NaBmp* m_skyImage = nullptr;
    bool m_skyShow = true;
    bool m_skyInterpolate = true;
    float m_skyStart = 0.0f;
    float m_skyCount = 1.0f;

    std::vector<Na3DViewMaterial*> m_materials;
    std::multimap<std::wstring, Na3DViewMaterial*> m_materialNames;

    std::vector<Na3DViewEyePosition*> m_eyePositions;

    std::vector<Na3DViewUserCoordSystemData*> m_userCoordSystems;
    int m_currentUCS = 0;
    Na3DPoint m_ucsXAxis{1, 0, 0};
    Na3DPoint m_ucsYAxis{0, 1, 0};
    Na3DPoint m_ucsZAxis{0, 0, 1};
    Na3DPoint m_ucsOrigin{0, 0, 0};

    std::vector<NaCommandBase*> m_history;
    int m_historyIndex = -1;
    bool m_historyUnlimited = true;
    unsigned m_historyMax = 20;
    bool m_modified = false;
    bool m_historyEnabled = true;
    bool m_historyLocked = false;
    int m_historyBarrier = -1;

    std::wstring m_loadPath;
    std::mutex m_loaderMutex;
    bool m_loading = false;
    bool m_takeFileSettings = true;

    Na3DViewFigureGroup* m_targetGroup = nullptr;
    bool m_textureListEnabled = true;
    bool m_smoothMetaballs = false;
    bool m_glossyMetaballs = true;
    bool m_savePreview = true;
    std::wstring m_memo;
    float m_animationTime = 0.0f;
    // Set once a material was saved from the material editor: its file dialogs then start in the
    // work folder.
    bool m_materialFileSaved = false;
    // The title the shell shows ("無題" until the document has a path); names the auto-save
    // copies.
    std::wstring m_title = L"無題";
    // The document's file as the document last read it or wrote it: its absolute path and the
    // state it had then (unknown when there was none). A save over that file first looks whether
    // something else (another running instance, another program) has replaced or changed it
    // since.
    std::wstring m_stampedPath;
    NaFileStamp m_fileStamp;
    // How many numbered auto-save copies are kept (the settings' "FileNumber").
    int m_autoSaveFileCount = 5;
    // Set once this document has prepared an auto-save copy: its destruction then removes the
    // copies it wrote. Cleared to keep them for the user to recover.
    bool m_autoSaveUsed = false;

    // Removes exactly this material's entry from the name map (not merely the first entry of
    // its name: names repeat).
    void eraseMaterialName(Na3DViewMaterial* material);

private:
    // The valid figure indices of `indices` in list order, each once: a record must see every
    // figure once, or its swaps would undo each other.
    std::vector<int> figureIndices(const std::vector<int>& indices) const;
    void updateHistoryControls();
    void deleteTextures();

    NaDocumentViewHooks* m_viewHooks = nullptr;
    NaHistoryBar* m_historyBar = nullptr;
    NaImplicitSurfaceHost* m_implicitHost = nullptr;
    static TextureDeleter s_textureDeleter;
    // The base name of this document's auto-save copies, while it holds one, and the title's base
    // name that it was chosen for.
    NaNameClaim m_autoSaveName;
    std::wstring m_autoSaveNameFor;
};

// Sets the value to 0 when its magnitude is below 1e-6 (the fine form: 1e-8).
void SnapToZero(double& v);
void SnapToZero(float& v);
void SnapToZeroFine(double& v);
bool IsNearlyZero(double v);
// Slab test of a ray against a box (max x, max y, max z, min x, min y, min z).
bool RayBoxEntry(double& tNear, const Na3DPoint& origin, const Na3DPoint& direction, double maxX,
                 double maxY, double maxZ, double minX, double minY, double minZ);

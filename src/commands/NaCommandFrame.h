#pragma once

// The frame every modelling command of the figure-editing and curve/surface menus follows, from
// the selection it needs to the one undo step it files:
//
//   1. `select`        the fitting figures: the present selection, or the selection the user
//                      makes in the selection-before-command tool (titled with the command's
//                      menu text); then the running transient tool ends. False: return at once.
//   2. `dropBoneBound` figures bound to a bone are dropped; when none is left the command's bone
//                      message is shown and the command returns.
//   3. the option dialog (a plain options struct filled by an `ask` function the command gets;
//      tests pass their own) and the command's own checks, each with its message box.
//   4. `beginUpdate`   the views are locked (and the wait cursor shown when asked).
//   5. the change, made and recorded together: changed figures are snapshotted before they
//      change; new figures are appended at the end of the list and recorded with `append`;
//      removed figures go last through `erase`. One NaCommandComposite named after the command
//      holds the change records, then the NaAddCommand, then the erase composite, so that undo
//      brings the erased figures back to their old indices before it takes the new ones out.
//   6. `record`        the history takes the step; the figures-changed and unsaved-changes
//                      flags are set.
//   7. `endUpdate`     the views are unlocked and redrawn. The destructor ends a bracket the
//                      command left open (a command that found nothing to record).
//
// Everything runs on the user-interface thread. The frame reaches the views only through the
// document's view hooks (the view manager, or a fake in tests); without hooks it works on the
// document alone and takes the selection as it stands. Messages go through naMessageBox, which
// tests replace.

#include <string>
#include <vector>

class CTalvixDoc;
class Na3DViewFigureBase;
class Na3DViewFigureGroup;
class NaAddCommand;
class NaCommandBase;
class NaCommandComposite;
class NaDocumentViewHooks;

// The figures a command works on. The same kinds count for whole and for part selections.
struct NaCommandSelection {
    std::vector<int> types;  // accepted figure kinds (ignored with anyType)
    bool anyType = false;
    bool whole = true;  // a figure selected as a whole counts
    bool part = false;  // a figure with a part selection counts
};

// The figure type identifiers 0..22, ascending, without the given ones.
std::vector<int> allFigureTypesExcept(const std::vector<int>& excluded);

// The usual bone messages: most commands refuse to edit the vertices of bone-bound figures,
// some refuse to move them.
inline constexpr const wchar_t* kNaBoneVertexMessage =
    L"ボーンに属している図形の頂点は編集できません。";
inline constexpr const wchar_t* kNaBoneMoveMessage = L"ボーンに属している図形は動かせません。";

class NaCommandFrame {
public:
    NaCommandFrame(CTalvixDoc& document, unsigned commandId);
    ~NaCommandFrame();
    NaCommandFrame(const NaCommandFrame&) = delete;
    NaCommandFrame& operator=(const NaCommandFrame&) = delete;

    CTalvixDoc& document() const { return m_document; }
    unsigned commandId() const { return m_commandId; }
    // The figure at a list index (the index must be valid).
    Na3DViewFigureBase* figure(int index) const;
    int figureCount() const;

    // Step 1. True with the fitting shown figures' indices in list order, each once; false
    // (indices empty) when the user cancelled the wait or nothing fits.
    bool select(const NaCommandSelection& request, std::vector<int>& indices);
    // Step 1 for a command on part selections alone: the figures of `types` with one.
    bool selectParts(const std::vector<int>& types, std::vector<int>& indices);

    // Step 2. Keeps the figures without a bone group; false after showing `message` when none
    // is left.
    bool dropBoneBound(std::vector<int>& indices, const wchar_t* message = kNaBoneVertexMessage);
    static bool isBoneBound(Na3DViewFigureBase* figure);

    // Step 4.
    void beginUpdate(bool waitCursor = false);
    bool updating() const { return m_updating; }

    // Step 5: appends `figure` to the end of the list, joins it to `group` (with bone data when
    // the group is a bone) and records its index in `add`.
    void append(NaAddCommand* add, Na3DViewFigureBase* figure, Na3DViewFigureGroup* group);
    // The undo record of removing the figures at `indices`, which are removed now.
    NaCommandComposite* erase(const std::vector<int>& indices);

    // Step 6: the history takes `step`; the unsaved-changes flag and, when asked, the
    // figures-changed flag are set.
    void record(NaCommandBase* step, bool figuresChanged = true);
    bool recorded() const { return m_recorded; }
    // Steps 6 and 7 for a step that may have taken nothing: an empty one is deleted and the
    // command left open (nothing recorded, the views unlocked without a redraw as the frame goes).
    void recordUnlessEmpty(NaCommandComposite* step);

    // Step 7. Without `redraw` the views are unlocked but not asked to redraw.
    void endUpdate(bool redraw = true);

    // The wait cursor alone (commands that show it for part of their work).
    void setWaitCursor(bool on);
    // Every view redraws (a command that shows a message between unlocking and redrawing).
    void redraw();
    // Stops the drawing passes that are running (before a long change).
    void abortDrawing();

    // A message box with one OK button; informative texts get the information icon.
    static void message(const std::wstring& text);
    static void inform(const std::wstring& text);
    // An OK/Cancel question; true for OK.
    static bool askOkCancel(const std::wstring& text);

    // Joins a figure to a group as a member with bone data (rebuilt when the group is a bone).
    static void joinGroup(Na3DViewFigureGroup* group, Na3DViewFigureBase* figure);

private:
    CTalvixDoc& m_document;
    NaDocumentViewHooks* m_views;
    unsigned m_commandId;
    bool m_updating = false;
    bool m_waitCursor = false;
    bool m_recorded = false;
};

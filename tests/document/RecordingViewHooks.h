/*
 * Supplies test doubles for the document's two outward interfaces, the view hooks and the history
 * bar. A test sets the answer fields, runs a document command, then reads what the calls left
 * behind: the ordered log, counters, the last arguments and the pane state. Dialog methods note
 * what the document proposed before they look at their ok flag, so a cancelled dialog can still be
 * examined. Some calls do nothing and leave no trace, so their absence from the log proves
 * nothing.
 */
#pragma once

// Stands in for the view manager, the current tool and the dialogs: it logs what the document
// asks of them and answers with preset values.

#include <algorithm>
#include <string>
#include <vector>

#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaDocumentViewHooks.h"
#include "document/NaHistoryBar.h"
#include "foundation/Na3DPoint.h"

// Fields serve as both inputs and outputs: a test may change mainViewScale or groupPaneVisible
// between calls, and the document's own calls change them too.
class RecordingViewHooks : public NaDocumentViewHooks {
public:
    void beginUpdate() override {
        log.push_back("beginUpdate");
        // The depth rises and falls with the paired calls, so a balanced command brings it back to
        // 0, and an end without a begin makes it negative.
        ++updateDepth;
    }
    void endUpdate() override {
        log.push_back("endUpdate");
        --updateDepth;
    }
    void redrawViews(int) override { log.push_back("redraw"); }
    void abortDrawing() override { log.push_back("abortDrawing"); }
    void clearViewDrawLists() override { log.push_back("clearDrawLists"); }
    void freezeViews() override {
        log.push_back("freeze");
        // Counted as well as logged, so a test can check that freezes and unfreezes cancel out
        // without reading the log.
        ++frozen;
    }
    void unfreezeViews() override {
        log.push_back("unfreeze");
        --frozen;
    }
    void endTool() override { log.push_back("endTool"); }
    void endTransientTool() override { log.push_back("endTransientTool"); }
    void setDefaultTool() override { log.push_back("defaultTool"); }
    void beforeUndo() override { log.push_back("beforeUndo"); }
    void afterUndo() override { log.push_back("afterUndo"); }
    void beforeRedo() override { log.push_back("beforeRedo"); }
    void afterRedo() override { log.push_back("afterRedo"); }
    bool toolEnablesHistoryOnCommand() override { return enablesHistory; }
    void setWaitCursor(bool) override {}
    bool waitForSelection(std::vector<int>& indices, const NaSelectionRequest& r) override {
        // The request is kept even when the selection is then refused, and in that case the
        // caller's indices stay untouched.
        lastRequest = r;
        if (!selectionOk) return false;
        indices = selection;
        return true;
    }
    int materialListPaneIndex() override { return paneMaterialIndex; }
    void selectUCSInPane(int index) override { paneUcs = index; }
    void updateBackgroundImages() override {}
    void updateSkyImages() override {}
    bool isGroupPaneVisible() override { return groupPaneVisible; }
    void setGroupPaneVisible(bool v) override {
        groupPaneVisible = v;
        // Logged on each call, also when the pane already has the requested state.
        log.push_back(v ? "showGroupPane" : "hideGroupPane");
    }
    std::vector<int> markedGroupsInPane() override { return {}; }
    void refreshGroupPane() override {}
    void dropMissingCameraPath(const std::vector<Na3DViewFigureBase*>& figures) override {
        // Compares addresses only, so the camera path is never dereferenced and may already be
        // gone from the document's list.
        if (cameraPath && std::find(figures.begin(), figures.end(), cameraPath) == figures.end())
            cameraPath = nullptr;
    }
    void storeMainViewInto(Na3DViewUserCoordSystemData& ucs) override {
        Na3DViewEyePosition e(L"");
        // Of the main view only the scale is modelled. It is stored here and read back in
        // applyEyePositionToViews, which is enough to tell whether a system got its own view back.
        e.scale = mainViewScale;
        ucs.setEyePosition(e);
    }
    void setViewsUserMatrix(const Na3DTMatrix&) override {}
    void applyEyePositionToViews(const Na3DViewUserCoordSystemData& ucs) override {
        mainViewScale = ucs.eyePosition.scale;
    }
    void getInitial3DCursor(Na3DPoint& centre, double sizes[3]) override {
        // Fixed values, so a test can work out where the cursor must land once the document has
        // placed it.
        centre = Na3DPoint(0, 0, 0);
        sizes[0] = sizes[1] = sizes[2] = 20;
    }
    void set3DCursor(const Na3DPoint& centre, const double[3], const double[3]) override {
        // Keeps the centre and counts the call; both size arrays are ignored.
        cursorCentre = centre;
        ++cursorResets;
    }
    void applyOpeningEyePosition(const Na3DViewEyePosition&, bool) override {}
    void resetViewCameras(bool) override {}
    NaAnswer ask(const std::wstring& text, NaQuestion) override {
        questions.push_back(text);
        return answer;
    }
    bool inputString(const std::wstring&, const std::wstring&, std::wstring& text) override {
        proposedName = text;
        if (!inputOk) return false;
        // An empty enteredName means the user accepts the proposed text, so the call succeeds and
        // leaves text as it came in.
        if (!enteredName.empty()) text = enteredName;
        return true;
    }
    bool chooseColor(uint32_t& color) override {
        if (!colorOk) return false;
        color = chosenColor;
        return true;
    }
    bool selectMaterial(int& index) override {
        initialMaterial = index;
        if (!materialOk) return false;
        index = chosenMaterial;
        return true;
    }
    bool createPartDialog(std::wstring& name, Na3DPoint& basePoint) override {
        proposedName = name;
        proposedBase = basePoint;
        if (!partOk) return false;
        if (!enteredName.empty()) name = enteredName;
        // Unlike the name, the base point is replaced on every accepted call, so a test that wants
        // the proposed point kept must put it in enteredBase.
        basePoint = enteredBase;
        return true;
    }
    bool chooseGroup(const std::vector<int>&, int& index) override {
        // Sampled at the moment of the call, because the document may change the pane's visibility
        // again once the dialog has closed.
        groupPaneWasHiddenDuringDialog = !groupPaneVisible;
        if (!groupOk) return false;
        index = chosenGroup;
        return true;
    }

    Na3DViewFigureBase* cameraPath = nullptr;
    std::vector<std::string> log;
    int updateDepth = 0;
    int frozen = 0;
    bool enablesHistory = false;
    bool selectionOk = true;
    std::vector<int> selection;
    NaSelectionRequest lastRequest;
    int paneMaterialIndex = -1;
    // Starts at -1 so that a selection of index 0, which is World, can be told from no selection
    // at all.
    int paneUcs = -1;
    bool groupPaneVisible = false;
    bool groupPaneWasHiddenDuringDialog = false;
    double mainViewScale = 1.0;
    Na3DPoint cursorCentre;
    int cursorResets = 0;
    NaAnswer answer = NaAnswer::kYes;
    std::vector<std::wstring> questions;
    bool inputOk = true;
    std::wstring proposedName, enteredName;
    bool colorOk = true;
    uint32_t chosenColor = 0;
    bool materialOk = true;
    int chosenMaterial = 0, initialMaterial = -1;
    bool groupOk = true;
    bool partOk = true;
    Na3DPoint proposedBase, enteredBase;
    int chosenGroup = -1;
};

class RecordingHistoryBar : public NaHistoryBar {
public:
    void appendEntry(const std::wstring& name) override {
        entries.push_back(name);
        // Positions count the entries before them: after the third append the selected position is
        // 3, and 0 stands before the first entry.
        selected = static_cast<int>(entries.size());
    }
    void selectPosition(int p) override { selected = p; }
    void removeEntriesAfter(int p) override {
        // The size check matters because resize would otherwise pad the list with empty names.
        // With 5 entries and p = 2 the first two remain; with p = 5 nothing changes.
        if (static_cast<int>(entries.size()) > p) entries.resize(p);
    }
    void removeOldestEntries(int n) override {
        // Requires n to be no larger than the number of entries, since erasing past the end is
        // undefined.
        entries.erase(entries.begin(), entries.begin() + n);
    }
    void enableUndoRedo(bool e) override { enabled = e; }
    std::vector<std::wstring> entries;
    int selected = 0;
    bool enabled = true;
};

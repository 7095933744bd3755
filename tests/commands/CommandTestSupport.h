#pragma once
// What the command tests share: a document with a fake view manager that records what the
// commands ask of the views, a sink that reads the message boxes, and figure builders.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaCommandBase.h"
#include "document/NaDocumentViewHooks.h"
#include "figures/mesh/MeshTestUtil.h"

namespace cmd_test {

// The view manager as the commands see it. The selection wait answers from the document's
// selection (as the real wait does when something fits), or cancels, or plays a user who picks
// `pickOnWait` and confirms.
class FakeViews : public NaDocumentViewHooks {
public:
    enum class Wait { Collect, Cancel, Pick };

    explicit FakeViews(CTalvixDoc& doc) : doc_(doc) { doc_.setViewHooks(this); }
    ~FakeViews() override { doc_.setViewHooks(nullptr); }

    Wait wait = Wait::Collect;
    std::vector<int> pickOnWait;
    NaSelectionRequest lastRequest;
    int waits = 0, transientEnds = 0, begins = 0, ends = 0, redraws = 0, waitCursorOn = 0;
    bool waitCursor = false;

    int depth() const { return begins - ends; }

    bool waitForSelection(std::vector<int>& indices, const NaSelectionRequest& r) override {
        ++waits;
        lastRequest = r;
        if (wait == Wait::Cancel) return false;
        if (wait == Wait::Pick) {
            for (Na3DViewFigureBase* f : doc_.m_figures) f->setSelected(false);
            for (int i : pickOnWait) doc_.m_figures[static_cast<size_t>(i)]->setSelected(true);
        }
        indices.clear();
        auto has = [](const std::vector<int>& v, int t) {
            return std::find(v.begin(), v.end(), t) != v.end();
        };
        const bool any = r.flag3 || (r.wholeTypes.empty() && r.partTypes.empty());
        for (int i = 0; i < static_cast<int>(doc_.m_figures.size()); ++i) {
            Na3DViewFigureBase* f = doc_.m_figures[static_cast<size_t>(i)];
            if (!f->isShown()) continue;
            if (r.acceptWhole && f->isSelected() && (any || has(r.wholeTypes, f->getType())))
                indices.push_back(i);
            else if (r.acceptPart && f->hasPartSelection() &&
                     (any || has(r.partTypes, f->getType())))
                indices.push_back(i);
        }
        return !indices.empty();
    }
    void endTransientTool() override { ++transientEnds; }
    void beginUpdate() override { ++begins; }
    void endUpdate() override { ++ends; }
    void redrawViews(int) override { ++redraws; }
    void setWaitCursor(bool on) override {
        waitCursor = on;
        if (on) ++waitCursorOn;
    }

    void abortDrawing() override {}
    void clearViewDrawLists() override {}
    void freezeViews() override {}
    void unfreezeViews() override {}
    void endTool() override {}
    void setDefaultTool() override {}
    void beforeUndo() override {}
    void afterUndo() override {}
    void beforeRedo() override {}
    void afterRedo() override {}
    bool toolEnablesHistoryOnCommand() override { return true; }
    int materialListPaneIndex() override { return -1; }
    void selectUCSInPane(int) override {}
    void updateBackgroundImages() override {}
    void updateSkyImages() override {}
    bool isGroupPaneVisible() override { return false; }
    void setGroupPaneVisible(bool) override {}
    std::vector<int> markedGroupsInPane() override { return {}; }
    void refreshGroupPane() override {}
    void dropMissingCameraPath(const std::vector<Na3DViewFigureBase*>&) override {}
    void storeMainViewInto(Na3DViewUserCoordSystemData&) override {}
    void setViewsUserMatrix(const Na3DTMatrix&) override {}
    void applyEyePositionToViews(const Na3DViewUserCoordSystemData&) override {}
    void getInitial3DCursor(Na3DPoint&, double sizes[3]) override {
        sizes[0] = sizes[1] = sizes[2] = 1;
    }
    void set3DCursor(const Na3DPoint&, const double*, const double*) override {}
    void applyOpeningEyePosition(const Na3DViewEyePosition&, bool) override {}
    void resetViewCameras(bool) override {}
    NaAnswer ask(const std::wstring&, NaQuestion) override { return NaAnswer::kOk; }
    bool inputString(const std::wstring&, const std::wstring&, std::wstring&) override {
        return false;
    }
    bool chooseColor(uint32_t&) override { return false; }
    bool selectMaterial(int&) override { return false; }
    bool createPartDialog(std::wstring&, Na3DPoint&) override { return false; }
    bool chooseGroup(const std::vector<int>&, int&) override { return false; }

private:
    CTalvixDoc& doc_;
};

// Reads every message box while it lives; each is answered with `answer`.
class MessageSink {
public:
    MessageSink() {
        old_ = naSetMessageBoxHook([this](const NaMessageRequest& r) {
            texts.append(r.text);
            return answer;
        });
    }
    ~MessageSink() { naSetMessageBoxHook(old_); }
    QStringList texts;
    QMessageBox::StandardButton answer = QMessageBox::Ok;

private:
    NaMessageBoxHook old_;
};

inline QString q(const wchar_t* s) {
    return QString::fromWCharArray(s);
}

// A document with fake views and a message sink; figures are appended through add().
struct CommandFixture : public ::testing::Test {
    CTalvixDoc doc;
    FakeViews views{doc};
    MessageSink messages;

    template <class F>
    F* add(F* figure, bool selected = true) {
        if (!figure->getMaterial()) figure->setMaterial(doc.m_materials.front());
        doc.m_figures.push_back(figure);
        figure->setSelected(selected);
        return figure;
    }
    Na3DViewFigureBase* at(size_t i) const { return doc.m_figures[i]; }
    size_t count() const { return doc.m_figures.size(); }
    std::wstring lastStepName() const {
        std::wstring name;
        if (doc.m_historyIndex >= 0)
            doc.m_history[static_cast<size_t>(doc.m_historyIndex)]->getName(name);
        return name;
    }
    int steps() const { return doc.m_historyIndex + 1; }
    Na3DViewFigureGroup* boneGroup() {
        auto* g = new Na3DViewFigureGroup(L"bone", 2);
        g->m_boneJoint = true;
        doc.m_groups.push_back(g);
        return g;
    }
};

}  // namespace cmd_test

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
#include "foundation/Na3DHPoint.h"
#include "mesh/NaPolyLine.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "nurbs/NaCurveSurfaceOps.h"

namespace cmd_test {

// The control point (x, y, z) with weight w, in homogeneous form.
inline Na3DHPoint H(double x, double y, double z, double w = 1.0) {
    return Na3DHPoint(x * w, y * w, z * w, w);
}

// `count` flags with those at the listed indices set.
inline std::vector<bool> bits(int count, std::initializer_list<int> on) {
    std::vector<bool> b(static_cast<size_t>(count), false);
    for (int i : on) b[static_cast<size_t>(i)] = true;
    return b;
}

// Segments from point to point, closed back to the first if asked.
inline NaPolyLine chain(const std::vector<Na3DPoint>& points, bool closed = false) {
    NaPolyLine p;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        p.addSegment(Na3DSegment(points[i], points[i + 1]), 0);
    if (closed) p.addSegment(Na3DSegment(points.back(), points.front()), 0);
    return p;
}

// An open cubic zigzag with the interior knots 1, 2, 3 (break points 0 .. 4).
inline Na3DNurbsCurve wave() {
    std::vector<Na3DHPoint> p;
    for (int i = 0; i < 7; ++i) p.emplace_back(i, (i % 2) ? 1.0 : -1.0, 0, 1);
    return Na3DNurbsCurve({0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}, p, 3, false);
}

// A flat bilinear patch over [0, 2] x [0, 3] in the plane z = 0.
inline Na3DNurbsSurface* flatPatch() {
    std::vector<Na3DHPoint> net = {{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 3, 0, 1}, {2, 3, 0, 1}};
    return new Na3DNurbsSurface({0, 0, 1, 1}, {0, 0, 1, 1}, 2, 2, net, 1, 1, false, false);
}

// The largest distance between the two curves at the same parameter, over a's range.
inline double maxDeviation(const Na3DNurbsCurve& a, const Na3DNurbsCurve& b) {
    double t0 = 0, t1 = 0, worst = 0;
    a.getParamRange(t0, t1);
    for (int k = 0; k <= 1000; ++k) {
        Na3DPoint p, q;
        const double t = t0 + (t1 - t0) * k / 1000;
        a.getPoint(p, t);
        b.getPoint(q, t);
        worst = std::max(worst, (p - q).length());
    }
    return worst;
}

// The largest distance from `whole` of samples + 1 evenly spaced points of `part`.
inline double offCurve(const Na3DNurbsCurve& part, const Na3DNurbsCurve& whole, int samples) {
    double t0 = 0, t1 = 0, worst = 0;
    part.getParamRange(t0, t1);
    for (int k = 0; k <= samples; ++k) {
        Na3DPoint p, q;
        part.getPoint(p, t0 + (t1 - t0) * k / samples);
        double t = 0;
        NaCurveSurfaceOps::getNearestCurveParam(t, p, whole);
        whole.getPoint(q, t);
        worst = std::max(worst, (p - q).length());
    }
    return worst;
}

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

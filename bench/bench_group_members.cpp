// Group membership at growing sizes: n figures added to one group in one command, that
// command undone (n removals from the group) and redone (n additions again), and the figures
// removed from their group. Each of these finds every figure among the group's members, so a
// group that scanned its list per figure would grow as the square of n. Each size prints the
// processor time of every step and its growth over the size before.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "BenchGrowth.h"
#include "BenchSupport.h"
#include "animation/ui/NaFullAnimationDlg.h"
#include "app/NaMultiSelTreeCtrl.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandComposite.h"
#include "document/NaMEGroupCommand.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/joint/NaJointFigures.h"
#include "groups/NaGroupProperties.h"
#include "groups/NaGroupTreeActions.h"
#include "groups/ui/NaSelectGroupDlg.h"
#include "tools/copy/NaCopyOperations.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolPaneHost.h"

namespace {

// The steps' processor times at size n: printed with their growth over the size before (kept in
// `previous`), set as counters "<step>_ms", and their sum reported as the family's growth.
void groupStepsReport(benchmark::State& state, const std::string& family,
                      const std::vector<std::string>& steps, const std::vector<double>& seconds,
                      int n, std::vector<std::pair<int, std::vector<double>>>& previous) {
    double total = 0;
    for (size_t s = 0; s < steps.size(); ++s) {
        char growth[64] = "-";
        if (!previous.empty())
            std::snprintf(growth, sizeof growth, "x%.2f for x%.2f",
                          seconds[s] / previous.back().second[s],
                          static_cast<double>(n) / previous.back().first);
        std::printf("%s %-15s n=%-7d %10.3f ms  growth %s\n", family.c_str(), steps[s].c_str(), n,
                    1000 * seconds[s], growth);
        std::string key = steps[s];
        for (char& c : key)
            if (c == ' ') c = '_';
        state.counters[key + "_ms"] = 1000 * seconds[s];
        total += seconds[s];
    }
    std::fflush(stdout);
    previous.emplace_back(n, seconds);
    benchReportGrowth(state, family, n, total);
}

void BM_GroupMembersGrowth(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const char* steps[] = {"add", "undo", "redo", "remove"};
    double seconds[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        CTalvixDoc doc;
        doc.SetHistoryLimit(true, 0);
        std::vector<int> all;
        for (int i = 0; i < n; ++i) {
            doc.m_figures.push_back(
                new Na3DViewPoint(Na3DPoint(i, 0, 0), doc.m_materials.front()));
            all.push_back(i);
        }
        Na3DViewFigureGroup* group = doc.GroupFigures({}, L"g");
        double start = benchProcessSeconds();
        doc.AddFiguresToGroup(all, 0);
        seconds[0] = benchProcessSeconds() - start;
        const bool added = group->memberCount() == static_cast<size_t>(n);
        start = benchProcessSeconds();
        doc.OnUndo();
        seconds[1] = benchProcessSeconds() - start;
        const bool undone = group->memberCount() == 0;
        start = benchProcessSeconds();
        doc.OnRedo();
        seconds[2] = benchProcessSeconds() - start;
        const bool redone = group->memberCount() == static_cast<size_t>(n);
        start = benchProcessSeconds();
        doc.RemoveFiguresFromGroups(all);
        seconds[3] = benchProcessSeconds() - start;
        if (!added || !undone || !redone || group->memberCount() != 0)
            state.SkipWithError("the group did not hold the figures expected");
    }
    static std::vector<std::pair<int, std::vector<double>>> previous;
    groupStepsReport(state, "group members", std::vector<std::string>(steps, steps + 4),
                     std::vector<double>(seconds, seconds + 4), n, previous);
}
BENCHMARK(BM_GroupMembersGrowth)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

// The group pane and the group actions with many groups: n groups of 10 points each, a tenth of
// them at the top level and nine children under each (the way layers of a drawing come in), shown
// in the real pane ("グループ/関節一覧") of a view manager. The steps, in the order a user meets
// them: every group locked at once and the lock undone and redone; a rectangle over every figure
// marking each group's item in the pane (what the selection tool asks of the panes, one group at
// a time); the pane's lock button over that selection; the tree expanded all at once; a group
// renamed (the pane rebuilds its tree); every other group dragged onto the first one's item, and
// that undone; the pane's delete button over every group, undone and redone. Each size prints the
// processor time of every step and its growth over the size before.

namespace {

// The main frame's part for one pane: it is shown, refreshed and marks groups.
class PaneBenchHost : public NaToolPaneHost {
public:
    PaneBenchHost(int index, NaToolPaneContent* pane) : m_index(index), m_pane(pane) {}
    bool isToolPaneVisible(int index) override { return index == m_index; }
    void setToolPaneVisible(int, bool) override {}
    void refreshToolPane(int index) override {
        if (index == m_index) m_pane->refreshPane();
    }
    void stopAnimationPlayback() override {}
    void selectGroup(Na3DViewFigureGroup* group, bool selected) override {
        m_pane->selectGroup(group, selected);
    }
    void clearGroupSelection() override { m_pane->clearGroupSelection(); }

private:
    int m_index;
    NaToolPaneContent* m_pane;
};

// The pane shown in a window beside a view manager of the document, hosted as pane `index`.
template <class Pane>
struct PaneInAWindow {
    PaneInAWindow(CTalvixDoc& doc, int index)
        : manager(managerOf(window, doc)), pane(new Pane(&window)), host(index, pane) {
        manager->setToolPaneHost(&host);
        pane->setViewManager(manager);
        window.show();
        QCoreApplication::processEvents();
    }
    ~PaneInAWindow() {
        manager->setToolPaneHost(nullptr);
        delete pane;
        delete manager;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static Na3DViewManager* managerOf(QWidget& window, CTalvixDoc& doc) {
        auto* manager = new Na3DViewManager(&window);
        manager->setDocument(&doc);
        return manager;
    }
    QWidget window;
    Na3DViewManager* manager;
    Pane* pane;
    PaneBenchHost host;
};

// n groups of the kind, a tenth of them at the top level and nine children under each, each
// with `points` points of its own.
std::vector<Na3DViewFigureGroup*> groupForest(CTalvixDoc& doc, int n, const std::wstring& name,
                                              int kind, int points) {
    std::vector<Na3DViewFigureGroup*> groups;
    for (int g = 0; g < n; ++g) {
        auto* group = new Na3DViewFigureGroup(name + std::to_wstring(g), kind);
        for (int k = 0; k < points; ++k) {
            auto* point = new Na3DViewPoint(Na3DPoint(g, k, 0), doc.m_materials.front());
            doc.m_figures.push_back(point);
            group->addFigure(point, nullptr);
        }
        if (g % 10 != 0) {
            group->m_parent = groups[static_cast<size_t>(g - g % 10)];
            group->m_parent->addChild(group);
        }
        doc.m_groups.push_back(group);
        groups.push_back(group);
    }
    return groups;
}

void BM_GroupPaneGrowth(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    benchEnsureApplication();
    const char* steps[] = {"lock all",    "undo lock",     "redo lock",   "select in pane",
                           "lock button", "expand all",    "rename",      "drop on one",
                           "undo drop",   "delete button", "undo delete", "redo delete"};
    constexpr int kSteps = sizeof steps / sizeof steps[0];
    double seconds[kSteps] = {};
    for (auto _ : state) {
        CTalvixDoc doc;
        doc.SetHistoryLimit(true, 0);
        const std::vector<Na3DViewFigureGroup*> groups = groupForest(doc, n, L"layer_", 0, 10);
        PaneInAWindow<NaSelectGroupDlg> shown(doc, 3);
        Na3DViewManager* manager = shown.manager;
        NaSelectGroupDlg* pane = shown.pane;
        auto refresh = [&] {
            manager->refreshChangedPanes();
            QCoreApplication::processEvents();
        };
        int step = 0;
        auto timed = [&](auto&& work) {
            const double start = benchProcessSeconds();
            work();
            seconds[step++] = benchProcessSeconds() - start;
        };
        timed([&] {
            NaGroupTreeActions::lockGroups(doc, groups, true);
            refresh();
        });
        timed([&] {
            doc.OnUndo();
            refresh();
        });
        timed([&] {
            doc.OnRedo();
            refresh();
        });
        doc.OnUndo();
        refresh();
        timed([&] {
            for (Na3DViewFigureGroup* g : groups) manager->selectGroupInPanes(g, true);
            QCoreApplication::processEvents();
        });
        timed([&] {
            pane->button(1561)->click();
            refresh();
        });
        timed([&] {
            NaMultiSelTreeCtrl* tree = pane->tree();
            tree->setCurrentItem(tree->topLevelItem(0));
            QKeyEvent star(QEvent::KeyPress, Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
            QApplication::sendEvent(tree, &star);
            QCoreApplication::processEvents();
        });
        timed([&] {
            // What the property dialog's OK does.
            Na3DViewFigureGroup& g = *groups[static_cast<size_t>(n / 2)];
            NaGroupPropValues values = naGroupPropValues(g);
            values.name = L"renamed";
            auto* composite = new NaCommandComposite(L"グループの属性変更");
            naApplyGroupProperties(doc, g, values, composite);
            doc.AddCommand(composite);
            refresh();
        });
        // Every group but the first dragged onto the first one's item.
        timed([&] {
            std::vector<QTreeWidgetItem*> dragged;
            for (size_t g = 1; g < groups.size(); ++g) dragged.push_back(pane->itemOf(groups[g]));
            pane->dropOn(dragged, pane->itemOf(groups[0]));
            refresh();
        });
        timed([&] {
            doc.OnUndo();
            refresh();
        });
        // Every group's item is marked again (the key that expanded all cleared the marks).
        for (Na3DViewFigureGroup* g : groups) pane->selectGroup(g, true);
        timed([&] {
            pane->button(1221)->click();
            refresh();
        });
        const bool deleted = doc.m_groups.empty();
        timed([&] {
            doc.OnUndo();
            refresh();
        });
        const bool restored = doc.m_groups.size() == static_cast<size_t>(n);
        timed([&] {
            doc.OnRedo();
            refresh();
        });
        if (!deleted || !restored || !doc.m_groups.empty())
            state.SkipWithError("the groups were not deleted and restored as expected");
    }
    static std::vector<std::pair<int, std::vector<double>>> previous;
    groupStepsReport(state, "group pane", std::vector<std::string>(steps, steps + kSteps),
                     std::vector<double>(seconds, seconds + kSteps), n, previous);
}
BENCHMARK(BM_GroupPaneGrowth)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

// The key-frame window with many joints, shown beside the views: a rectangle over every figure
// marks each joint (with its descendants) in the window one call at a time, and the window's
// fields follow once control returns; then the marks are cleared and every joint unmarked. n
// rotation joints, a tenth of them at the top level and nine children under each.

namespace {

void BM_AnimationPaneMarksGrowth(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    benchEnsureApplication();
    const char* steps[] = {"mark all", "clear", "mark again", "unmark all"};
    constexpr int kSteps = sizeof steps / sizeof steps[0];
    double seconds[kSteps] = {};
    for (auto _ : state) {
        CTalvixDoc doc;
        const std::vector<Na3DViewFigureGroup*> joints = groupForest(doc, n, L"joint_", 2, 0);
        PaneInAWindow<NaFullAnimationDlg> shown(doc, 7);
        Na3DViewManager* manager = shown.manager;
        NaFullAnimationDlg* pane = shown.pane;
        int step = 0;
        auto timed = [&](auto&& work) {
            const double start = benchProcessSeconds();
            work();
            QCoreApplication::processEvents();
            seconds[step++] = benchProcessSeconds() - start;
        };
        timed([&] {
            for (Na3DViewFigureGroup* g : joints) manager->selectGroupInPanes(g, true);
        });
        const bool marked = pane->selectedJoints().size() == static_cast<size_t>(n);
        timed([&] { manager->clearGroupSelectionInPanes(); });
        const bool cleared = pane->selectedJoints().empty();
        timed([&] {
            for (Na3DViewFigureGroup* g : joints) manager->selectGroupInPanes(g, true);
        });
        timed([&] {
            for (Na3DViewFigureGroup* g : joints) manager->selectGroupInPanes(g, false);
        });
        if (!marked || !cleared || !pane->selectedJoints().empty())
            state.SkipWithError("the window did not mark the joints as expected");
    }
    static std::vector<std::pair<int, std::vector<double>>> previous;
    groupStepsReport(state, "animation pane", std::vector<std::string>(steps, steps + kSteps),
                     std::vector<double>(seconds, seconds + kSteps), n, previous);
}
BENCHMARK(BM_AnimationPaneMarksGrowth)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

// Joints among many figures: n joints made one by one (as the group pane's new-joint button
// and the placement tool file them) amid 10 n points, half drawn before and half after; the joints copied at once by
// the repeated copy, and that copy undone; the joints deleted by the group pane's delete button,
// undone and redone; their joint figures erased as figures, undone and redone. Every step that
// looked for each joint's figure among all figures, or moved the figure list once a joint,
// grew as n times the figures. Each size prints the processor time of every step and its
// growth over the size before.

namespace {

void BM_JointsAmongFiguresGrowth(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    registerJointFigures();
    const char* steps[] = {"make",   "copy",   "undo copy",  "delete",     "undo delete",
                           "redo delete", "erase", "undo erase", "redo erase"};
    constexpr int kSteps = sizeof steps / sizeof steps[0];
    double seconds[kSteps] = {};
    for (auto _ : state) {
        CTalvixDoc doc;
        doc.SetHistoryLimit(true, 0);
        auto addPoints = [&doc](int count) {
            for (int i = 0; i < count; ++i)
                doc.m_figures.push_back(
                    new Na3DViewPoint(Na3DPoint(i, 0, 0), doc.m_materials.front()));
            doc.RecountFigureTypes();
        };
        addPoints(5 * n);
        int step = 0;
        auto timed = [&](auto&& work) {
            const double start = benchProcessSeconds();
            work();
            seconds[step++] = benchProcessSeconds() - start;
        };
        std::vector<Na3DViewFigureGroup*> joints;
        timed([&] {
            for (int j = 0; j < n; ++j) {
                NaGroupTreeActions::NewGroupValues v;
                v.name = L"joint_" + std::to_wstring(j);
                v.joint = true;
                v.kindIndex = 1;
                Na3DViewFigureGroup* made = nullptr;
                NaMEGroupCommand* record =
                    NaGroupTreeActions::makeGroup(doc, v, Na3DPoint(j, 1, 0), made);
                auto* composite = new NaCommandComposite(L"新規グループ/関節");
                composite->add(record);
                doc.AddCommand(composite);
                joints.push_back(made);
            }
        });
        // Drawn on after the joints: their figures lie amid the others.
        addPoints(5 * n);
        const size_t figures = doc.m_figures.size();
        bool ok = figures == static_cast<size_t>(11 * n) && doc.m_shownTotal == 11 * n;
        std::vector<Na3DViewFigureBase*> jointFigures;
        std::vector<int> jointAt;
        for (size_t i = 0; i < doc.m_figures.size(); ++i)
            if (doc.m_figures[i]->getType() == kFigJoint) {
                jointFigures.push_back(doc.m_figures[i]);
                jointAt.push_back(static_cast<int>(i));
            }
        NaCopyMath::ReproduceValues copyMove;
        copyMove.move = Na3DPoint(0, 5, 0);
        timed([&] {
            ok = NaCopyOperations::reproduce(doc, jointFigures, 1, copyMove, Na3DPoint()) && ok;
        });
        ok = ok && doc.m_groups.size() == static_cast<size_t>(2 * n);
        timed([&] { doc.OnUndo(); });
        ok = ok && doc.m_groups == joints && doc.m_figures.size() == figures;
        const std::vector<Na3DViewFigureBase*> before = doc.m_figures;
        timed([&] { NaGroupTreeActions::deleteGroups(doc, joints); });
        ok = ok && doc.m_groups.empty() && doc.m_figures.size() == static_cast<size_t>(10 * n);
        timed([&] { doc.OnUndo(); });
        ok = ok && doc.m_groups == joints && doc.m_figures == before;
        timed([&] { doc.OnRedo(); });
        ok = ok && doc.m_groups.empty() && doc.m_figures.size() == static_cast<size_t>(10 * n);
        doc.OnUndo();
        timed([&] { doc.AddCommand(doc.EraseFigures(jointAt)); });
        ok = ok && doc.m_groups.empty() && doc.m_figures.size() == static_cast<size_t>(10 * n);
        timed([&] { doc.OnUndo(); });
        ok = ok && doc.m_groups == joints && doc.m_figures == before;
        timed([&] { doc.OnRedo(); });
        ok = ok && doc.m_groups.empty() && doc.m_figures.size() == static_cast<size_t>(10 * n);
        if (!ok) state.SkipWithError("the joints and figures were not as expected");
    }
    static std::vector<std::pair<int, std::vector<double>>> previous;
    groupStepsReport(state, "joints", std::vector<std::string>(steps, steps + kSteps),
                     std::vector<double>(seconds, seconds + kSteps), n, previous);
}
BENCHMARK(BM_JointsAmongFiguresGrowth)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

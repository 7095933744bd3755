// Random sequences of commands with undo, redo and jumps at random points: undoing to the start
// gives back the exact initial document and redoing to the end the final one.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>

#include "common/NaTestFigure.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaChangeFigureAllCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaFigureShowHideCommand.h"
#include "document/NaMEGroupCommand.h"
#include "document/NaSelectCommand.h"

namespace {

// Gives out joint figures that are TestFigure objects, which the cast in snapshot() depends on.
// The figure's group pointer is set directly and not through addFigure, so nothing here enters it
// in the group's members or gives it a weight record.
class PropertyJointGroup : public Na3DViewFigureGroup {
public:
    explicit PropertyJointGroup(const std::wstring& name) : Na3DViewFigureGroup(name, 2) {}
    Na3DViewFigureBase* createJointFigure() override {
        auto* f = new TestFigure({Na3DPoint(0, 0, 1)}, kFigJoint);
        f->m_group = this;  // the joint figure draws and picks this node
        return f;
    }
};

// Everything about one figure that undo has to bring back. The pointers are compared by identity,
// so a command that restored an equal copy of a figure, material or group would fail the
// comparison.
struct FigureState {
    Na3DViewFigureBase* figure;
    int type;
    std::vector<Na3DPoint> points;
    double size;
    bool shown, selected;
    Na3DViewMaterial* material;
    Na3DViewFigureGroup* group;
    // Stays empty both for a figure without a group and for one whose group holds no data for it.
    std::vector<double> influences;
    bool operator==(const FigureState& o) const {
        return figure == o.figure && type == o.type && points == o.points && size == o.size &&
               shown == o.shown && selected == o.selected && material == o.material &&
               group == o.group && influences == o.influences;
    }
};

// Only the number of members is kept here; which figure belongs to which group is covered by
// FigureState::group. The children are compared in order.
struct GroupState {
    Na3DViewFigureGroup* group;
    std::wstring name;
    Na3DViewFigureGroup* parent;
    std::vector<Na3DViewFigureGroup*> children;
    size_t members;
    bool operator==(const GroupState& o) const {
        return group == o.group && name == o.name && parent == o.parent && children == o.children &&
               members == o.members;
    }
};

// The vectors compare element by element, so a figure, group or material that comes back at
// another index counts as a difference.
struct DocState {
    std::vector<FigureState> figures;
    std::vector<GroupState> groups;
    std::vector<Na3DViewMaterial*> materials;
    std::vector<std::pair<std::wstring, Na3DViewMaterial*>> names;
    bool operator==(const DocState& o) const {
        return figures == o.figures && groups == o.groups && materials == o.materials &&
               names == o.names;
    }
};

// Reads the document without changing it. Every figure must be a TestFigure, because the
// static_cast is unchecked; new kinds of steps have to keep to that.
DocState snapshot(CTalvixDoc& doc) {
    DocState s;
    for (Na3DViewFigureBase* f : doc.m_figures) {
        auto* t = static_cast<TestFigure*>(f);
        FigureState fs{f,          t->m_type,     t->pts(),         t->m_size,
                       t->m_shown, t->m_selected, t->getMaterial(), t->getGroup(),
                       {}};
        if (Na3DViewFigureGroup* g = f->getGroup()) {
            if (const auto* d = g->figureData(f)) fs.influences = recordWeights(d);
        }
        s.figures.push_back(fs);
    }
    for (Na3DViewFigureGroup* g : doc.m_groups) {
        // A null child list and an empty one are recorded alike, so a list created by addChild and
        // emptied again by undo still equals the initial state.
        s.groups.push_back({g, g->m_name, g->m_parent,
                            g->m_children ? *g->m_children : std::vector<Na3DViewFigureGroup*>{},
                            g->memberCount()});
    }
    s.materials = doc.m_materials;
    for (auto& [name, m] : doc.m_materialNames) s.names.emplace_back(name, m);
    // Sorting by name and then by pointer takes the map's own order out of the comparison: two
    // materials sharing a name may be re-entered in either order after an undo.
    std::sort(s.names.begin(), s.names.end());
    return s;
}

class Runner {
public:
    // The seed fixes the whole sequence of choices, so the seed printed by a failing assertion is
    // enough to replay that run with the same build.
    explicit Runner(unsigned seed) : rng(seed) {}

    // Returns 0 to n - 1. n must be at least 1, which is why the callers check for an empty
    // document or list first.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // Takes each figure with a chance of one in three, in ascending order. The result may be
    // empty, and its indices hold only until the figure list changes.
    std::vector<int> someIndices(bool skipJoints) {
        std::vector<int> out;
        for (size_t i = 0; i < doc.m_figures.size(); ++i) {
            if (skipJoints && doc.m_figures[i]->getType() == kFigJoint) continue;
            if (pick(3) == 0) out.push_back(static_cast<int>(i));
        }
        return out;
    }

    // Fills the lists directly, without commands, so the history stays empty and this content is
    // position 0.
    void seedDocument() {
        auto* m = new Na3DViewMaterial(L"stone");
        doc.m_materials.push_back(m);
        doc.m_materialNames.emplace(m->m_name, m);
        auto* g = new Na3DViewFigureGroup(L"base", 0);
        doc.m_groups.push_back(g);
        for (int i = 0; i < 8; ++i) {
            auto* f = new TestFigure({Na3DPoint(i, 0, 0), Na3DPoint(i, 1, 0)}, i % 5);
            // Index 1 is the material just added, so the document must already hold one of its own
            // at index 0. Even figures take that one, odd figures take "stone".
            f->setMaterial(doc.m_materials[i % 2]);
            f->setSelected(i % 3 == 0);
            doc.m_figures.push_back(f);
            if (i % 2) {
                auto* d = new Na3DViewFigureGroup::OneFigData();
                setRecordWeights(d, {double(i), 0.5});
                g->addFigure(f, d);
            }
        }
    }

    // Values 0 to 12 edit the document and 13 moves through the history. An edit may file no
    // command, one, or several: colouring can file a material creation and then the material
    // change.
    void step() {
        moved = false;
        const int n = static_cast<int>(doc.m_figures.size());
        switch (pick(14)) {
            case 0: {  // add
                std::vector<TestFigure*> add;
                // Counts down to 0 inclusive, so one to three figures are added: a pick of 2 runs
                // for k = 2, 1 and 0.
                for (int k = pick(3); k >= 0; --k)
                    add.push_back(new TestFigure({Na3DPoint(pick(9), pick(9), 0)}, pick(5)));
                addFigures(doc, add);
                break;
            }
            case 1: {  // erase, joints included
                std::vector<int> idx;
                if (n > 0) idx.push_back(pick(n));
                // The two picks are independent, so the list can be unsorted or name one figure
                // twice, such as {5, 2} or {4, 4}.
                if (n > 1 && pick(2)) idx.push_back(pick(n));
                if (!idx.empty()) doc.AddCommand(doc.EraseFigures(idx));
                break;
            }
            case 2: {  // geometry change
                if (n == 0) break;
                Na3DTMatrix m;
                setTranslateMatrix(m, pick(5), -pick(5), pick(2));
                doc.AddCommand(doc.m_figures[pick(n)]->makeTransformCommand(m));
                break;
            }
            case 3: {  // whole-figure change
                if (n == 0) break;
                auto* f = static_cast<TestFigure*>(doc.m_figures[pick(n)]);
                // Built before the figure is altered: the command is given nothing but the figure,
                // so this is its chance to see the old size and points.
                auto* c = new NaChangeFigureAllCommand(f);
                f->m_size += 1;
                f->pts().push_back(Na3DPoint(7, 7, 7));
                doc.AddCommand(c);
                break;
            }
            case 4: {  // selection
                auto* c = new NaSelectCommand(&doc);
                c->m_name = L"select";
                const bool any = pick(2) ? c->selectAll(pick(2))
                                         : c->selectByIndices(pick(2), someIndices(false));
                // The command belongs to this step until it is filed. When the selection call
                // reports false it is not filed and has to be deleted here.
                if (any)
                    doc.AddCommand(c);
                else
                    delete c;
                break;
            }
            case 5:
                doc.ChangeMaterial(someIndices(false),
                                   pick(static_cast<int>(doc.m_materials.size())));
                break;
            case 6:
                doc.SetColorOfKinds(pick(3), pick(2) ? 0x0000FF : 0x00FF00);
                break;
            case 7: {
                std::vector<int> idx = someIndices(true);
                if (!idx.empty()) doc.ChangeFigureColor(idx, pick(2) ? 0xFF0000 : 0x0000FF);
                break;
            }
            case 8: {
                std::vector<int> idx = someIndices(true);
                if (!idx.empty()) doc.GroupFigures(idx, L"g" + std::to_wstring(pick(100)));
                break;
            }
            case 9: {
                std::vector<int> idx = someIndices(true);
                const int groups = static_cast<int>(doc.m_groups.size());
                // Yields -1 up to the last group index: with three groups pick(4) - 1 lies between
                // -1 and 2. Without groups only -1 is left.
                if (!idx.empty()) doc.AddFiguresToGroup(idx, groups ? pick(groups + 1) - 1 : -1);
                break;
            }
            case 10: {
                std::vector<int> idx;
                for (int i : someIndices(true))
                    if (doc.m_figures[i]->getGroup()) idx.push_back(i);
                if (!idx.empty()) doc.RemoveFiguresFromGroups(idx);
                break;
            }
            case 11: {  // a joint node with its figure
                auto* g = new PropertyJointGroup(L"joint");
                if (!doc.m_groups.empty() && pick(2)) {
                    g->m_parent = doc.m_groups[pick(static_cast<int>(doc.m_groups.size()))];
                    g->m_parent->addChild(g);
                }
                // The node is put into the tree and the list by hand before the command is made;
                // the index passed to setGroup is right only after this push_back.
                doc.m_groups.push_back(g);
                auto* c = new NaMEGroupCommand(&doc, true);
                c->setGroup(g, static_cast<int>(doc.m_groups.size()) - 1);
                doc.AddCommand(c);
                break;
            }
            case 12: {  // hide or show
                if (n == 0) break;
                auto* c = new NaFigureShowHideCommand(&doc);
                for (int i : someIndices(false)) {
                    // Each figure is handed over before its flags change. Hiding also clears the
                    // selection, so undo has two flags to restore, and snapshot() compares both.
                    c->addFigure(i);
                    Na3DViewFigureBase* f = doc.m_figures[i];
                    f->m_shown = !f->m_shown;
                    if (!f->m_shown) f->m_selected = false;
                }
                doc.AddCommand(c);
                break;
            }
            default: {  // undo, redo or a jump
                moved = true;
                const int r = pick(3);
                if (r == 0)
                    doc.OnUndo();
                else if (r == 1)
                    doc.OnRedo();
                else
                    doc.MoveHistoryTo(pick(static_cast<int>(doc.m_history.size()) + 1));
                break;
            }
        }
    }

    // Runs one step and checks the history against the states seen at each position: after
    // a new command the state of its position is recorded (positions filed in between by the
    // same action stay unknown); after an undo, redo or jump the document must equal the state
    // recorded for the position it reached.
    void checkedStep() {
        const int before = doc.GetHistoryPosition();
        const size_t sizeBefore = doc.m_history.size();
        step();
        const int pos = doc.GetHistoryPosition();
        // The size alone is not enough: at position 9 of 10, a new command replaces the single
        // redo entry and the size stays 10. The position then rises from 9 to 10, but a redo does
        // that too, hence the check of moved.
        const bool filed = doc.m_history.size() != sizeBefore || (pos > before && !moved);
        if (filed) {
            // A new command drops the redo tail, so states above the old position no longer apply.
            // If two commands are filed at position 4, entries from 5 up go, 6 is recorded below
            // and 5 stays unknown.
            states.erase(states.upper_bound(before), states.end());
            states[pos] = snapshot(doc);
        } else if (states.count(pos)) {
            // Also reached when an edit filed nothing, which must then have left the document
            // unchanged.
            ASSERT_TRUE(snapshot(doc) == states[pos]) << "position " << pos;
        }
    }

    std::mt19937 rng;
    CTalvixDoc doc;
    // Keyed by history position, with gaps. The keys stay valid only while no command is trimmed
    // from the front of the history, since trimming shifts the positions.
    std::map<int, DocState> states;
    bool moved = false;
};

}  // namespace

TEST(HistoryProperty, UndoToTheStartAndRedoToTheEndRestoreTheDocumentExactly) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        Runner run(seed);
        run.seedDocument();
        const DocState initial = snapshot(run.doc);
        run.states[0] = initial;
        // A fatal assertion inside checkedStep() only leaves that method, so the loop has to ask
        // for the failure itself.
        for (int i = 0; i < 120 && !::testing::Test::HasFatalFailure(); ++i) run.checkedStep();
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "seed " << seed;

        // The random run may stop with commands still undone; going to the end first makes this
        // the state with every command applied.
        run.doc.MoveHistoryTo(static_cast<int>(run.doc.m_history.size()));
        const DocState final = snapshot(run.doc);

        while (run.doc.GetHistoryPosition() > 0) {
            run.doc.OnUndo();
            const int pos = run.doc.GetHistoryPosition();
            // count() keeps operator[] from inserting an empty state for a position that was never
            // recorded.
            if (run.states.count(pos)) {
                ASSERT_TRUE(snapshot(run.doc) == run.states[pos])
                    << "seed " << seed << " at " << pos;
            }
        }
        ASSERT_TRUE(snapshot(run.doc) == initial) << "seed " << seed;

        while (run.doc.CanRedo()) run.doc.OnRedo();
        ASSERT_TRUE(snapshot(run.doc) == final) << "seed " << seed;

        // The same by jumps.
        run.doc.MoveHistoryTo(0);
        ASSERT_TRUE(snapshot(run.doc) == initial) << "seed " << seed;
        run.doc.MoveHistoryTo(static_cast<int>(run.doc.m_history.size()));
        ASSERT_TRUE(snapshot(run.doc) == final) << "seed " << seed;
    }
}

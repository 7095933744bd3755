/*
 * Exercises document commands that depend on answers from outside the document: attribute editors
 * registered by figure kind, and view hooks that supply the selection, the part dialog's input and
 * the material pane's index. Each test sets those answers first, runs the document command, then
 * checks the figures, the parts and the history. The image and material settings are covered too,
 * where no undo record is expected or the index may be out of range. A figure whose points act as
 * its parts serves the tests of part selection and deletion.
 */
#include <gtest/gtest.h>

#include "RecordingViewHooks.h"
#include "common/NaTestFigure.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewMaterial.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "document/NaChangeFigureAllCommand.h"
#include "document/NaCommandComposite.h"
#include "foundation/NaBmp.h"

namespace {
// Registers editors for points (cancelled) and meshes (accepted: sizes become 5) and removes
// them again at the end of the test.
struct EditorScope {
    // The editors are registered for the whole class, not for one document, so they would stay for
    // later tests if the destructor did not take them out. Both keep the `order` pointer, so the
    // vector must outlive this object. The point editor adds nothing to the composite, which is
    // how a cancelled dialog looks to the document.
    EditorScope(std::vector<int>* order) {
        CTalvixDoc::SetPropertyEditor(
            kFigPoint, [order](NaCommandComposite*, const std::vector<Na3DViewFigureBase*>&,
                               CTalvixDoc*) { order->push_back(0); });
        CTalvixDoc::SetPropertyEditor(
            kFigTriangleMesh,
            [order](NaCommandComposite* c, const std::vector<Na3DViewFigureBase*>& figures,
                    CTalvixDoc*) {
                order->push_back(3);
                for (Na3DViewFigureBase* f : figures) {
                    // The record is made before the size changes, so that undo can bring back the
                    // old size of 1.
                    c->add(new NaChangeFigureAllCommand(f));
                    static_cast<TestFigure*>(f)->m_size = 5;
                }
            });
    }
    ~EditorScope() {
        CTalvixDoc::SetPropertyEditor(kFigPoint, nullptr);
        CTalvixDoc::SetPropertyEditor(kFigTriangleMesh, nullptr);
    }
};
}  // namespace

TEST(Attributes, DialogsRunInKindOrderAndOnlyAcceptedOnesAreFiled) {
    std::vector<int> order;
    EditorScope scope(&order);
    CTalvixDoc doc;
    auto* mesh = new TestFigure({Na3DPoint()}, kFigTriangleMesh);
    auto* p1 = new TestFigure({Na3DPoint()}, kFigPoint);
    auto* p2 = new TestFigure({Na3DPoint()}, kFigPoint);
    // Passing false leaves the history empty, so the single record counted below is the one from
    // the attribute edit.
    addFigures(doc, {mesh, p1, p2}, false);
    doc.m_sceneChanged = false;
    doc.editFigureAttributes({mesh, p1, p2});
    // Two points were given but 0 appears once: an editor runs once for its kind, with the figures
    // of that kind together.
    EXPECT_EQ(order, (std::vector<int>{0, 3})) << "points before meshes";
    ASSERT_EQ(doc.m_history.size(), 1u);
    std::wstring name;
    doc.m_history[0]->getName(name);
    EXPECT_EQ(name, L"図形の属性変更");
    // The one child is the mesh's record; the cancelled point dialog left nothing in the
    // composite.
    EXPECT_EQ(static_cast<NaCommandComposite*>(doc.m_history[0])->childCount(), 1u);
    doc.OnUndo();
    EXPECT_EQ(mesh->m_size, 1);

    // Only cancelled dialogs: nothing filed, the scene is still refreshed.
    doc.m_sceneChanged = false;
    doc.editFigureAttributes({p1});
    EXPECT_EQ(doc.m_history.size(), 1u);
    EXPECT_TRUE(doc.m_sceneChanged);
}

TEST(Parts, MakingAPartProposesTheBoxCentreAndPlacesCopiesRelativeToTheBasePoint) {
    RecordingViewHooks hooks;
    CTalvixDoc doc;
    doc.setViewHooks(&hooks);
    auto* a = new TestFigure({Na3DPoint(0, 0, 0), Na3DPoint(2, 2, 0)}, kFigPolyline);
    auto* b = new TestFigure({Na3DPoint(1, 1, 0), Na3DPoint(4, 2, 2)}, kFigPolyline);
    // Not in the selection below, so its far point (9, 9, 9) must not stretch the box from which
    // the base point is proposed.
    auto* light = new TestFigure({Na3DPoint(9, 9, 9)}, kFigLight);
    addFigures(doc, {a, b, light}, false);
    auto* g = new Na3DViewFigureGroup(L"g", 0);
    doc.m_groups.push_back(g);
    g->addFigure(a, nullptr);

    // A system whose origin is at (100, 0, 0): the base point is typed in its coordinates.
    Na3DTMatrix t;
    setTranslateMatrix(t, 100, 0, 0);
    doc.m_userCoordSystems.push_back(new Na3DViewUserCoordSystemData(L"u", t, nullptr));
    doc.SetCurrentUserCoordSystem(1, false);

    hooks.selection = {0, 1};
    hooks.enteredBase = Na3DPoint(-99, 0, 0);  // world (1, 0, 0)
    doc.OnMakePart();
    EXPECT_EQ(hooks.proposedName, L"パーツ1");
    // The box of a and b runs from (0, 0, 0) to (4, 2, 2), with its centre at (2, 1, 1). In the
    // system with its origin at x = 100 that is (-98, 1, 1).
    EXPECT_EQ(hooks.proposedBase, Na3DPoint(2 - 100, 1, 1));
    ASSERT_EQ(doc.m_parts.size(), 1u);
    Na3DViewFigureBlock* part = doc.m_parts[0];
    EXPECT_EQ(part->m_name, L"パーツ1");
    ASSERT_EQ(part->m_figures.size(), 2u);
    auto* copy = static_cast<TestFigure*>(part->m_figures[0]);
    EXPECT_NE(copy, a);
    // The original point (2, 2, 0) less the world base point (1, 0, 0) gives (1, 2, 0).
    EXPECT_EQ(copy->pts()[1], Na3DPoint(1, 2, 0));
    EXPECT_EQ(copy->getGroup(), nullptr);
    EXPECT_EQ(a->pts()[1], Na3DPoint(2, 2, 0)) << "the selected figures stay unchanged";
    EXPECT_EQ(a->getGroup(), g);

    doc.OnUndo();
    EXPECT_TRUE(doc.m_parts.empty());
    doc.OnRedo();
    EXPECT_EQ(doc.m_parts[0], part);

    // The dialog now reports a cancel, so the part count must stay at one.
    hooks.partOk = false;
    doc.OnMakePart();
    EXPECT_EQ(doc.m_parts.size(), 1u);
}

TEST(DocumentSettings, ImageDialogsReplaceTheImageWithoutUndo) {
    CTalvixDoc doc;
    // Cleared first, so that the check at the end shows that none of the image calls set it.
    doc.m_modified = false;
    auto* first = new NaBmp(2, 2);
    doc.ApplyBackgroundImage(first, true, false);
    EXPECT_EQ(doc.m_backgroundImage, first);
    EXPECT_TRUE(doc.m_backgroundFitAspect);
    EXPECT_FALSE(doc.m_backgroundInterpolate);
    doc.ApplyBackgroundImage(nullptr, false, true);  // the old image is deleted
    EXPECT_EQ(doc.m_backgroundImage, nullptr);
    doc.ApplySkyImage(new NaBmp(1, 1), false, false, 0.5f, 3.0f);
    EXPECT_FALSE(doc.m_skyShow);
    EXPECT_EQ(doc.m_skyCount, 3.0f);
    EXPECT_FALSE(doc.m_modified);
    EXPECT_TRUE(doc.m_history.empty());
}

TEST(DocumentSettings, CurrentMaterialFollowsTheMaterialPane) {
    RecordingViewHooks hooks;
    CTalvixDoc doc;
    doc.setViewHooks(&hooks);
    doc.m_materials.push_back(new Na3DViewMaterial(L"m"));
    // Pairs of pane index and expected material. The document already has a material at index 0,
    // so the one added is at 1. No choice (-1) and an index just past the end (2) both fall back
    // to 0.
    for (auto [pane, expected] : {std::pair{-1, 0}, {0, 0}, {1, 1}, {2, 0}}) {
        hooks.paneMaterialIndex = pane;
        EXPECT_EQ(doc.GetCurrentMaterial(), doc.m_materials[expected]) << pane;
    }
}

namespace {

// A figure whose points are its parts; deleting selected parts removes those points and the
// record puts them back.
class PartPointsFigure : public TestFigure {
public:
    // Starts with one cleared flag for each point; the base class must have its points before the
    // flags can be sized.
    explicit PartPointsFigure(std::vector<Na3DPoint> p) : TestFigure(std::move(p), 4) {
        selected.assign(pts().size(), false);
    }
    int getPartCount() override { return static_cast<int>(pts().size()); }
    bool isPartSelected(int e) override { return selected.at(e); }
    void setPartSelected(int e, bool s) override { selected.at(e) = s; }
    bool hasPartSelection() override {
        return std::find(selected.begin(), selected.end(), true) != selected.end();
    }
    // Removes the selected points at once and returns a record that is already in effect, for the
    // caller to file. With points at x = 0, 1, 2 and the middle one selected, 0 and 2 are kept.
    // The record holds both complete point lists and a plain pointer to the figure, so the figure
    // must still exist when it is undone or redone.
    NaCommandBase* deleteSelectedParts(CTalvixDoc*) override {
        struct Record : NaCommandBase {
            PartPointsFigure* f;
            std::vector<Na3DPoint> before, after;
            // The comma expression assigns the points and then returns true, which reports
            // success.
            bool doUndo() override { return f->pts() = before, true; }
            bool doRedo() override { return f->pts() = after, true; }
        };
        auto* r = new Record;
        r->f = this;
        r->before = pts();
        std::vector<Na3DPoint> kept;
        for (size_t i = 0; i < pts().size(); ++i)
            if (!selected[i]) kept.push_back(pts()[i]);
        pts() = kept;
        // The remaining points have new indices, so the old flags would mark the wrong ones; all
        // start unselected.
        selected.assign(kept.size(), false);
        r->after = kept;
        return r;
    }
    Na3DViewFigureBase* clone() override {
        auto* c = new PartPointsFigure(pts());
        copyBaseTo(c);
        // The constructor cleared the flags, so they are copied here. A clone therefore carries
        // the part selection, and the part test below passes only if making a part clears it.
        c->selected = selected;
        return c;
    }
    std::vector<bool> selected;
};

}  // namespace

// A part is a clean copy: the part selection of a figure it is made from stays with the figure,
// the copy in the part has none (a part reference would otherwise show and act on it).
TEST(Parts, CopiesInAPartKeepNoPartSelection) {
    RecordingViewHooks hooks;
    CTalvixDoc doc;
    doc.setViewHooks(&hooks);
    auto* line = new PartPointsFigure({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    doc.m_figures = {line};
    line->setSelected(true);
    line->setPartSelected(1, true);
    hooks.selection = {0};
    doc.OnMakePart();
    ASSERT_EQ(doc.m_parts.size(), 1u);
    ASSERT_EQ(doc.m_parts[0]->m_figures.size(), 1u);
    auto* copy = static_cast<PartPointsFigure*>(doc.m_parts[0]->m_figures[0]);
    EXPECT_FALSE(copy->hasPartSelection());
    EXPECT_EQ(copy->selected, std::vector<bool>(3, false));
    EXPECT_TRUE(line->isPartSelected(1));
}

// Delete: a figure with some parts selected loses those parts; one with all parts selected goes
// whole although it is not selected as a figure; one undo step restores both.
TEST(Deletion, PartlySelectedFiguresLoseTheirPartsFullySelectedOnesGoWhole) {
    CTalvixDoc doc;
    RecordingViewHooks hooks;
    doc.setViewHooks(&hooks);
    auto* partly = new PartPointsFigure({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    auto* fully = new PartPointsFigure({{5, 0, 0}, {6, 0, 0}});
    auto* untouched = new PartPointsFigure({{9, 0, 0}});
    doc.m_figures = {partly, fully, untouched};
    partly->setPartSelected(1, true);
    fully->setPartSelected(0, true);
    fully->setPartSelected(1, true);
    // Both figures are reported as the selection, though neither has its own selected flag set;
    // only their part flags tell the two cases apart.
    hooks.selection = {0, 1};
    doc.OnDeleteSelectedFigures();
    ASSERT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(doc.m_figures[0], partly);
    EXPECT_EQ(doc.m_figures[1], untouched);
    ASSERT_EQ(partly->pts().size(), 2u);
    // The point at x = 1 was removed, so the one at x = 2 moved up to index 1.
    EXPECT_EQ(partly->pts()[1].x, 2);
    doc.OnUndo();
    ASSERT_EQ(doc.m_figures.size(), 3u);
    EXPECT_EQ(doc.m_figures[1], fully);
    EXPECT_EQ(partly->pts().size(), 3u);
    doc.OnRedo();
    EXPECT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(partly->pts().size(), 2u);
    // The hooks were declared after the document and are destroyed first, so the document must let
    // go of them before the test ends.
    doc.setViewHooks(nullptr);
}

/*
 * Tests the commands that create, assign, edit and delete materials, along with the record of a
 * file read into the document. Materials are reachable in two ways, by row in m_materials and by
 * name in m_materialNames, where several may share a name, so the tests check that undo and redo
 * keep both in step and match entries by pointer. They also follow ownership: a material taken out
 * of the document by undo or deletion is kept by its command and comes back as the same object. A
 * new document already has one material at row 0, which is why the expected counts start from one.
 */
#include <gtest/gtest.h>

#include "RecordingViewHooks.h"
#include "common/NaTestFigure.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaAddFileCommand.h"
#include "document/NaEditMaterialCommand.h"
#include "document/NaMaterialRDCommand.h"
#include "foundation/NaBmp.h"

namespace {
// getName() fills a string passed in by reference; this wrapper lets the tests compare the name in
// one expression.
std::wstring nameOf(NaCommandBase* c) {
    std::wstring n;
    c->getName(n);
    return n;
}
}  // namespace

TEST(ColourMaterials, NamesFollowTheColourBytes) {
    EXPECT_EQ(CTalvixDoc::ColorMaterialName(0x0000FF), L"赤255緑0青0");
    // Red is the lowest byte: 0x00C80A splits into 0x0A = 10 red, 0xC8 = 200 green and 0 blue. The
    // numbers are written in decimal without padding.
    EXPECT_EQ(CTalvixDoc::ColorMaterialName(0x00C80A), L"赤10緑200青0");
    EXPECT_EQ(CTalvixDoc::ColorMaterialName(0x010203), L"赤3緑2青1");
}

TEST(ColourMaterials, FindOrCreateAndRecord) {
    CTalvixDoc doc;
    Na3DViewMaterial* red = doc.GetMaterialByColor(0x0000FF, true, true);
    EXPECT_EQ(red->m_diffuseColor, 0x0000FFu);
    EXPECT_EQ(red->m_specularColor, 0xFFFFFFu);
    EXPECT_EQ(red->m_shininess, 40.0f);
    ASSERT_EQ(doc.m_history.size(), 1u);
    EXPECT_EQ(nameOf(doc.m_history[0]), L"材質の作成");
    // The second request finds the listed material, so it returns the same pointer and files no
    // further record.
    EXPECT_EQ(doc.GetMaterialByColor(0x0000FF, true, true), red);
    EXPECT_EQ(doc.m_history.size(), 1u);

    Na3DViewMaterial* loose = doc.GetMaterialByColor(0x0000FF, false, false);
    EXPECT_NE(loose, red) << "without add the caller gets a new, unlisted material";
    EXPECT_EQ(doc.m_materials.size(), 2u);
    // An unlisted material is in neither the list nor the name map, so it stays the caller's to
    // delete.
    delete loose;

    doc.OnUndo();
    EXPECT_EQ(doc.m_materials.size(), 1u);
    EXPECT_EQ(doc.m_materialNames.count(L"赤255緑0青0"), 0u);
    doc.OnRedo();
    // Redo puts back the very object that undo took out, so pointers held by later commands remain
    // valid.
    EXPECT_EQ(doc.m_materials.back(), red);
    EXPECT_EQ(doc.m_materialNames.find(L"赤255緑0青0")->second, red);
}

TEST(ColourCommands, ColouringAllFacesFilesTheMaterialFirstAndUndoesInTwoSteps) {
    RecordingViewHooks hooks;
    CTalvixDoc doc;
    doc.setViewHooks(&hooks);
    auto* tri = new TestFigure({Na3DPoint()}, kFigTriangle);
    auto* line = new TestFigure({Na3DPoint()}, kFigSegment);
    // With false the figures are added without a history entry, so the sizes checked below count
    // only the commands under test.
    addFigures(doc, {tri, line}, false);
    Na3DViewMaterial* def = doc.m_materials[0];
    tri->setMaterial(def);
    line->setMaterial(def);

    hooks.chosenColor = 0x00FF00;
    doc.OnSetFaceColor();
    EXPECT_EQ(hooks.frozen, 0);
    // One colour choice files two records, the creation below the assignment. Undo therefore
    // releases the figures from the new material before that material leaves the list.
    ASSERT_EQ(doc.m_history.size(), 2u);
    EXPECT_EQ(nameOf(doc.m_history[0]), L"材質の作成");
    EXPECT_EQ(nameOf(doc.m_history[1]), L"図形の材質の変更");
    EXPECT_EQ(tri->getMaterial()->m_name, L"赤0緑255青0");
    EXPECT_EQ(line->getMaterial(), def);

    doc.OnUndo();
    EXPECT_EQ(tri->getMaterial(), def);
    EXPECT_EQ(doc.m_materials.size(), 2u);
    doc.OnUndo();
    EXPECT_EQ(doc.m_materials.size(), 1u);

    // The colour used before is reused: no second creation record.
    doc.OnRedo();
    doc.OnRedo();
    doc.OnSetFaceColor();
    // Two records from the first colouring and one assignment from the second make three; the list
    // still holds the default and the green material.
    EXPECT_EQ(doc.m_history.size(), 3u);
    EXPECT_EQ(doc.m_materials.size(), 2u);

    // Cancelling the colour dialog files nothing and ends the frozen display.
    hooks.colorOk = false;
    doc.OnSetLineColor();
    EXPECT_EQ(doc.m_history.size(), 3u);
    EXPECT_EQ(hooks.frozen, 0);
}

TEST(ColourCommands, ColouringLinesInADocumentWithoutLinesFilesAnEmptyRecord) {
    CTalvixDoc doc;
    // Kind 1 stands for lines here, and there are none. The assignment is still filed, but no
    // material is created for a colour that nothing uses.
    doc.SetColorOfKinds(1, 0x123456);
    ASSERT_EQ(doc.m_history.size(), 1u);
    EXPECT_EQ(nameOf(doc.m_history[0]), L"図形の材質の変更");
    EXPECT_EQ(doc.m_materials.size(), 1u);
    doc.OnUndo();
    doc.OnRedo();
}

TEST(ColourCommands, ChangingTheColourOfSelectedFiguresCanBeUndoneToTheirOwnMaterials) {
    CTalvixDoc doc;
    Na3DViewMaterial* existing = doc.GetMaterialByColor(0x0000FF, true, false);
    auto* own = new Na3DViewMaterial(L"own");
    doc.m_materials.push_back(own);
    doc.m_materialNames.emplace(own->m_name, own);
    auto* a = new TestFigure();
    auto* b = new TestFigure();
    addFigures(doc, {a, b}, false);
    a->setMaterial(own);
    b->setMaterial(own);

    // The colour exists already: the change must still be undoable.
    doc.ChangeFigureColor({0, 1}, 0x0000FF);
    EXPECT_EQ(a->getMaterial(), existing);
    // One change takes the figure out of the view's data and puts it back exactly once, although
    // the command covers two figures.
    EXPECT_EQ(a->erasedCount, 1);
    EXPECT_EQ(a->addedCount, 1);
    doc.OnUndo();
    EXPECT_EQ(a->getMaterial(), own);
    EXPECT_EQ(b->getMaterial(), own);

    // A new colour: first undo gives back the figures' own material, not the default.
    doc.ChangeFigureColor({0}, 0x00FFFF);
    // A single undo is enough because the assignment is filed last, above any record of the new
    // material's creation.
    doc.OnUndo();
    EXPECT_EQ(a->getMaterial(), own);
}

TEST(FileRecord, UndoRemovesExactlyTheReadMaterialsFromTheNameMap) {
    CTalvixDoc doc;
    Na3DViewMaterial* mine = doc.GetMaterialByColor(0x0000FF, true, false);
    // Created before the read items are put in: it gets only the document, so what it finds now is
    // what lets it tell the old content from the new.
    auto* record = new NaAddFileCommand(&doc);
    // The read brings a material of the same name, a figure and a group.
    auto* pasted = new Na3DViewMaterial(L"赤255緑0青0");
    doc.m_materials.push_back(pasted);
    doc.m_materialNames.emplace(pasted->m_name, pasted);
    auto* f = new TestFigure();
    doc.m_figures.push_back(f);
    f->onAdded(&doc);
    doc.m_groups.push_back(new Na3DViewFigureGroup(L"g", 0));
    doc.AddCommand(record);

    doc.OnUndo();
    EXPECT_TRUE(doc.m_figures.empty());
    EXPECT_TRUE(doc.m_groups.empty());
    ASSERT_EQ(doc.m_materialNames.count(L"赤255緑0青0"), 1u);
    // Both materials have the same name, so erasing by name could remove the wrong entry. Undo has
    // to pick the one whose pointer is the read material.
    EXPECT_EQ(doc.m_materialNames.find(L"赤255緑0青0")->second, mine)
        << "the name map must not keep the material the record now owns";
    EXPECT_EQ(doc.GetMaterialByColor(0x0000FF, true, false), mine);
    EXPECT_TRUE(doc.m_ucsListChanged);

    doc.OnRedo();
    EXPECT_EQ(doc.m_materialNames.count(L"赤255緑0青0"), 2u);
    EXPECT_EQ(doc.m_figures.size(), 1u);
    doc.OnUndo();
    doc.ClearHistory();  // deletes the undone record and what it holds
    EXPECT_EQ(doc.m_materialNames.count(L"赤255緑0青0"), 1u);
}

TEST(FileRecord, BackgroundImageSwapsBothWays) {
    CTalvixDoc doc;
    auto* record = new NaAddFileCommand(&doc);
    auto* read = new NaBmp(2, 2);
    // The record is given the previous image, here null, before the new one is installed. Undo and
    // redo then exchange the two pointers.
    record->keepBackgroundImage(doc.m_backgroundImage);  // there was none
    doc.m_backgroundImage = read;
    doc.AddCommand(record);
    doc.OnUndo();
    EXPECT_EQ(doc.m_backgroundImage, nullptr);
    doc.OnRedo();
    EXPECT_EQ(doc.m_backgroundImage, read);
}

TEST(MaterialCommand, ChangeMaterialOfChosenFiguresOpensOnTheirCommonMaterial) {
    RecordingViewHooks hooks;
    CTalvixDoc doc;
    doc.setViewHooks(&hooks);
    auto* m1 = new Na3DViewMaterial(L"m1");
    auto* m2 = new Na3DViewMaterial(L"m2");
    doc.m_materials.push_back(m1);
    doc.m_materials.push_back(m2);
    auto* a = new TestFigure();
    auto* b = new TestFigure();
    auto* ref = new TestFigure({Na3DPoint()}, kFigPartReference);
    addFigures(doc, {a, b, ref}, false);
    a->setMaterial(m2);
    b->setMaterial(m2);
    // Rows 1 and 2 are m1 and m2. The selection includes the part reference, which has no
    // material; it neither spoils the common material nor receives the chosen one.
    hooks.selection = {1, 0, 2};
    hooks.chosenMaterial = 1;
    doc.OnChangeMaterial();
    EXPECT_EQ(hooks.initialMaterial, 2) << "all chosen figures use m2";
    EXPECT_EQ(a->getMaterial(), m1);
    EXPECT_EQ(ref->getMaterial(), nullptr);
    ASSERT_EQ(doc.m_history.size(), 1u);
    EXPECT_EQ(nameOf(doc.m_history[0]), L"図形の材質の変更");
    doc.OnUndo();
    EXPECT_EQ(a->getMaterial(), m2);

    hooks.materialOk = false;
    doc.OnChangeMaterial();
    EXPECT_EQ(doc.m_history.size(), 1u);
}

TEST(MaterialRecords, DeletingAndCreatingUndoAndRedoInOrderWithoutFreeingMaterials) {
    CTalvixDoc doc;
    auto* a = new Na3DViewMaterial(L"A");
    doc.m_materials.push_back(a);
    doc.m_materialNames.emplace(a->m_name, a);
    auto* fig = new TestFigure({Na3DPoint()}, kFigTriangle);
    addFigures(doc, {fig}, false);
    fig->setMaterial(a);

    // Create B (appended), then delete A at index 1: its user takes the first material.
    auto* b = new Na3DViewMaterial(L"B");
    doc.m_materials.push_back(b);
    doc.m_materialNames.emplace(b->m_name, b);
    // The creation record is made after B has been appended, whereas the deletion record below is
    // made while A is still at row 1 so that it can take hold of it.
    doc.AddCommand(new NaMaterialRDCommand(&doc, NaMaterialRDCommand::kCreate));
    auto* del = new NaMaterialRDCommand(&doc, NaMaterialRDCommand::kDelete, 1);
    EXPECT_EQ(nameOf(del), L"材質の削除");
    EXPECT_EQ(del->m_heldMaterial, a);
    doc.eraseMaterialName(a);
    // The rows go from default, A, B to default, B. The name entry is erased first and the figure
    // is moved off A before the deletion is filed.
    doc.m_materials.erase(doc.m_materials.begin() + 1);
    fig->replaceMaterial(a, doc.m_materials[0]);
    doc.AddCommand(del);

    doc.OnUndo();
    doc.OnUndo();
    ASSERT_EQ(doc.m_materials.size(), 2u);
    EXPECT_EQ(doc.m_materials[1], a) << "the deleted material returns to its row";
    EXPECT_EQ(doc.m_materialNames.find(L"A")->second, a);
    EXPECT_EQ(doc.m_materialNames.count(L"B"), 0u);
    // Once A is back in the list the record must let go of it, or the document and the record
    // would both hold it.
    EXPECT_EQ(del->m_heldMaterial, nullptr);

    doc.OnRedo();
    doc.OnRedo();
    ASSERT_EQ(doc.m_materials.size(), 2u);
    EXPECT_EQ(doc.m_materials[1], b);
    EXPECT_EQ(del->m_heldMaterial, a) << "the record holds the deleted material again";
    EXPECT_EQ(doc.m_materialNames.count(L"A"), 0u);
    EXPECT_EQ(fig->getMaterial(), doc.m_materials[0]);
}

TEST(MaterialRecords, EditExchangesEveryPropertyAndFollowsTheName) {
    CTalvixDoc doc;
    auto* m = new Na3DViewMaterial(L"old");
    auto* twin = new Na3DViewMaterial(L"old");
    for (Na3DViewMaterial* x : {m, twin}) {
        doc.m_materials.push_back(x);
        doc.m_materialNames.emplace(x->m_name, x);
    }
    m->m_diffuseColor = 0x102030;
    auto* edit = new NaEditMaterialCommand(&doc);
    // The target is set while the material still has its old values; the edits that follow are
    // made directly on the material.
    edit->setTarget(m);
    m->m_name = L"new";
    m->m_diffuseColor = 0x0000FF;
    m->m_roughness = 0.25;
    // By now m is called "new" while its entry is still filed under "old", a name its twin shares.
    // Only the pointer tells which entry to remove.
    doc.eraseMaterialName(m);
    doc.m_materialNames.emplace(m->m_name, m);
    doc.AddCommand(edit);
    EXPECT_EQ(nameOf(edit), L"材質を編集");

    doc.OnUndo();
    EXPECT_EQ(m->m_name, L"old");
    EXPECT_EQ(m->m_diffuseColor, 0x102030u);
    // Roughness was never set before the edit, so 0.0 is the value a new material starts with, and
    // undo brings that back as well.
    EXPECT_EQ(m->m_roughness, 0.0);
    EXPECT_EQ(doc.m_materialNames.count(L"new"), 0u);
    EXPECT_EQ(doc.m_materialNames.count(L"old"), 2u) << "the twin keeps its own entry";
    doc.OnRedo();
    EXPECT_EQ(m->m_name, L"new");
    EXPECT_EQ(m->m_diffuseColor, 0x0000FFu);
    EXPECT_EQ(doc.m_materialNames.find(L"new")->second, m);
    EXPECT_EQ(doc.m_materialNames.find(L"old")->second, twin);
}

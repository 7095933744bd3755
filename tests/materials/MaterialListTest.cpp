/*
 * Checks the operations behind the material list on a document alone, without any window:
 * creating, duplicating, deleting, loading, editing and selecting by material. The fixture
 * supplies a small document, each operation gets a list index or a material, and the tests then
 * look at the list, the name map, the figures and the history. A change that takes effect must
 * leave one named step that undo can take back, while a refused or empty one must leave none. The
 * last test stands apart and checks how slider positions and values convert into each other.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/NaTestFigure.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "materials/material/NaMaterialFileIO.h"
#include "materials/material/NaMaterialListOperations.h"
#include "materials/material/NaMaterialWorkingValues.h"

namespace {

// Gives the name of the step that undo would take back next, or an empty string when the history
// index is negative.
std::wstring lastStep(CTalvixDoc& doc) {
    std::wstring n;
    if (doc.m_historyIndex >= 0) doc.m_history[static_cast<size_t>(doc.m_historyIndex)]->getName(n);
    return n;
}

std::vector<std::wstring> names(const CTalvixDoc& doc) {
    std::vector<std::wstring> out;
    for (const Na3DViewMaterial* m : doc.m_materials) out.push_back(m->m_name);
    return out;
}

// A document with materials "デフォルト", "A" and "B".
struct ThreeMaterials : ::testing::Test {
    CTalvixDoc doc;
    void SetUp() override {
        // Each material goes into both the list and the name map, since the tests look at both and
        // expect them to agree.
        for (const wchar_t* n : {L"A", L"B"}) {
            auto* m = new Na3DViewMaterial(n);
            doc.m_materials.push_back(m);
            doc.m_materialNames.emplace(n, m);
        }
    }
    // Looks up the current list position, so the same index can mean another material after a
    // deletion. Tests that follow one material across steps keep its pointer instead.
    Na3DViewMaterial* at(int i) { return doc.m_materials[static_cast<size_t>(i)]; }
};

}  // namespace

TEST_F(ThreeMaterials, CreateAndDuplicateNameAsTheListDoes) {
    // The result is the index of the new material. Its number equals the count before the call:
    // with three materials present, the new one gets index 3 and the name "材質3".
    EXPECT_EQ(naCreateMaterial(doc), 3);
    EXPECT_EQ(naCreateMaterial(doc), 4);
    EXPECT_EQ(at(3)->m_name, L"材質3");
    EXPECT_EQ(at(4)->m_name, L"材質4");
    EXPECT_EQ(lastStep(doc), L"材質の作成");
    EXPECT_EQ(at(4)->m_diffuseColor, at(0)->m_diffuseColor) << "a new material copies the first";

    // An existing "材質5" does not stop the next creation from using that name again.
    at(4)->m_name = L"材質5";
    EXPECT_EQ(naCreateMaterial(doc), 5);
    EXPECT_EQ(at(5)->m_name, L"材質5");
    // The rename above set only the field and left the map alone, so this entry comes from the
    // creation.
    EXPECT_EQ(doc.m_materialNames.count(L"材質5"), 1u) << "only the new one entered the map";

    // The first copy takes the plain prefix; once that name is in use a number is added, starting
    // at 2.
    for (int k = 0; k < 3; ++k) naDuplicateMaterial(doc, 1);
    EXPECT_EQ(names(doc).back(), L"コピーA3");
    EXPECT_EQ(names(doc)[names(doc).size() - 2], L"コピーA2");
    EXPECT_EQ(names(doc)[names(doc).size() - 3], L"コピーA");
    EXPECT_EQ(lastStep(doc), L"材質の複製");
    EXPECT_EQ(naDuplicateMaterial(doc, 99), -1);

    // This undo removes the third copy, which shows that the refused index 99 before it recorded
    // no step.
    doc.OnUndo();
    EXPECT_EQ(names(doc).back(), L"コピーA2");
    EXPECT_EQ(doc.m_materialNames.count(L"コピーA3"), 0u);
}

TEST_F(ThreeMaterials, DeletingHandsUsersTheFirstOrSecondMaterialAndUndoes) {
    auto* usesDefault = new TestFigure();
    auto* usesB = new TestFigure();
    addFigures(doc, {usesDefault, usesB}, false);
    usesDefault->setMaterial(at(0));
    usesB->setMaterial(at(2));
    // The pointers are kept because the deletions shift the list, and because undo is checked for
    // bringing back these very objects.
    Na3DViewMaterial* defaultMaterial = at(0);
    Na3DViewMaterial* b = at(2);

    bool changed = false;
    ASSERT_TRUE(naDeleteMaterial(doc, 2, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(usesB->getMaterial(), defaultMaterial) << "users of a later material take the first";
    EXPECT_EQ(lastStep(doc), L"材質の削除");
    EXPECT_EQ(doc.m_materialNames.count(L"B"), 0u);

    // With the first material gone, "A" moves from index 1 to 0, so at(0) now means the material
    // that was second.
    ASSERT_TRUE(naDeleteMaterial(doc, 0, changed));
    EXPECT_EQ(usesDefault->getMaterial(), at(0));
    EXPECT_EQ(at(0)->m_name, L"A") << "users of the first material take the second";
    EXPECT_FALSE(naDeleteMaterial(doc, 0, changed)) << "the last material stays";
    EXPECT_FALSE(naDeleteMaterial(doc, 5, changed));

    // Two undos are enough for the two deletions, as the two refused ones left no step. They run
    // backwards: the default material returns first, then "B".
    doc.OnUndo();
    doc.OnUndo();
    EXPECT_EQ(names(doc), (std::vector<std::wstring>{L"デフォルト", L"A", L"B"}));
    // Figures and history refer to materials by pointer, so a deleted material has to stay alive
    // for as long as undo can restore it.
    EXPECT_EQ(at(2), b) << "undo brings back the same material, not a copy";
    EXPECT_EQ(usesDefault->getMaterial(), defaultMaterial);
    EXPECT_EQ(usesB->getMaterial(), b);
    doc.OnRedo();
    doc.OnRedo();
    EXPECT_EQ(names(doc), (std::vector<std::wstring>{L"A"}));
}

TEST_F(ThreeMaterials, SelectingFiguresOfAMaterialIsOneStepOnlyWhenSomethingChanges) {
    auto* f = new TestFigure();
    auto* g = new TestFigure();
    addFigures(doc, {f, g}, false);
    f->setMaterial(at(1));
    g->setMaterial(at(0));
    const size_t steps = doc.m_history.size();
    EXPECT_FALSE(naSelectFiguresOfMaterial(doc, 2)) << "B has no users";
    ASSERT_TRUE(naSelectFiguresOfMaterial(doc, 1));
    EXPECT_TRUE(f->isSelected());
    EXPECT_FALSE(g->isSelected());
    EXPECT_EQ(lastStep(doc), L"材質から図形選択");
    EXPECT_FALSE(naSelectFiguresOfMaterial(doc, 1)) << "already selected: nothing to record";
    // Three calls were made, but only the one that changed the selection was recorded.
    EXPECT_EQ(doc.m_history.size(), steps + 1);
}

TEST_F(ThreeMaterials, LoadingAFileAppendsOrOverwritesAndRefusesBrokenFiles) {
    QTemporaryDir dir;
    const std::wstring path = (dir.path() + QStringLiteral("/m.kvm")).toStdWString();
    Na3DViewMaterial saved(L"A");
    saved.m_diffuseColor = 0x000080;
    ASSERT_TRUE(NaMaterialFileIO().write(path, saved));

    // Same name, answered No: document and history unchanged.
    const size_t steps = doc.m_history.size();
    // The callback answers whether to overwrite a material of the same name. A refusal gives -1,
    // an unreadable file gives -2, and success gives the index of the material that took the file.
    EXPECT_EQ(naLoadMaterialFile(doc, path, [] { return false; }), -1);
    EXPECT_EQ(doc.m_history.size(), steps);
    EXPECT_NE(at(1)->m_diffuseColor, 0x000080u);

    // Answered Yes: the existing material takes the file, one "材質を編集" step.
    EXPECT_EQ(naLoadMaterialFile(doc, path, [] { return true; }), 1);
    EXPECT_EQ(at(1)->m_diffuseColor, 0x000080u);
    EXPECT_EQ(lastStep(doc), L"材質を編集");
    doc.OnUndo();
    EXPECT_NE(at(1)->m_diffuseColor, 0x000080u);

    // A new name is appended.
    saved.m_name = L"読み込み";
    ASSERT_TRUE(NaMaterialFileIO().write(path, saved));
    // No material has this name, so there is nothing to ask and the callback may be null. The
    // material lands at index 3, behind the three existing ones.
    EXPECT_EQ(naLoadMaterialFile(doc, path, nullptr), 3);
    EXPECT_EQ(lastStep(doc), L"材質の読み込み");

    // Broken and missing files change nothing.
    QFile broken(dir.path() + QStringLiteral("/broken.kvm"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Correct magic and tag 1, then a chunk size of 0x7FFFFFFF with nothing behind it. The length
    // 9 is passed explicitly because the zero byte inside would otherwise end the string early.
    broken.write("MT\x1a\x01\x00\xff\xff\xff\x7f", 9);
    broken.close();
    const auto before = names(doc);
    EXPECT_EQ(naLoadMaterialFile(doc, broken.fileName().toStdWString(), [] { return true; }), -2);
    EXPECT_EQ(naLoadMaterialFile(doc, L"/nonexistent/x.kvm", [] { return true; }), -2);
    EXPECT_EQ(names(doc), before);
}

TEST_F(ThreeMaterials, EditsRecordOnlyRealChangesAndUndoTheName) {
    NaMaterialWorkingValues v;
    v.readFrom(*at(1));
    // Transparency round-trips through the float alpha: an untouched material is no change.
    at(1)->m_opacity = 0.7f;
    // Reads the values again because the opacity changed after the first reading; with the old
    // values the call below would see a real edit.
    v.readFrom(*at(1));
    const size_t steps = doc.m_history.size();
    EXPECT_FALSE(naApplyMaterialEdit(doc, at(1), v));
    EXPECT_EQ(doc.m_history.size(), steps);

    v.name = L"改名";
    v.diffuseColor = 0x123456;
    // Name and colour are changed together and applied in one call, and the single undo below
    // brings the old name back.
    ASSERT_TRUE(naApplyMaterialEdit(doc, at(1), v));
    EXPECT_EQ(lastStep(doc), L"材質を編集");
    EXPECT_EQ(at(1)->m_name, L"改名");
    // Renaming moves the map entry to the new name, and undo must move it back, or a lookup by
    // name would miss the material.
    EXPECT_EQ(doc.m_materialNames.find(L"改名")->second, at(1));
    doc.OnUndo();
    EXPECT_EQ(at(1)->m_name, L"A");
    EXPECT_EQ(doc.m_materialNames.count(L"改名"), 0u);
    EXPECT_EQ(doc.m_materialNames.find(L"A")->second, at(1));
}

TEST(MaterialSliders, PositionsAndValuesAtTheEnds) {
    struct Case {
        NaMaterialSlider slider;
        float value;
        int position;
    };
    // Refractive index 1.5 sits at 25; 5 is beyond the slider's end and pins it at 100.
    const Case cases[] = {{kSliderRefractiveIndex, 1.5f, 25},
                          {kSliderRefractiveIndex, 5.0f, 100},
                          {kSliderRefractiveIndex, 1.0f, 0},
                          {kSliderTransparency, 0.5f, 50},
                          {kSliderTransparency, -1.0f, 0}};
    // The refractive index cases fit a straight scale from 1 to 3: 1.5 gives (1.5 - 1) / 2 * 100 =
    // 25, while 5 would give 200 and is held at 100.
    for (const Case& c : cases)
        EXPECT_EQ(naMaterialSliderPosition(c.slider, c.value), c.position)
            << c.slider << " " << c.value;
    // The slider's end stands for 3, so a value of 5 pinned there could not be recovered from the
    // position alone.
    EXPECT_FLOAT_EQ(naMaterialSliderValue(kSliderRefractiveIndex, 100), 3.0f);
}

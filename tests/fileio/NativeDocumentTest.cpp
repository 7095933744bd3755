// Whole documents: what a document holds at the top level, round trips of every landed kind and
// section, merging with its renumbering, the closure of copied figures, settings and the preview.
#include <QImage>

#include "NativeTestSupport.h"
#include "fileio/native/NaNativeHooks.h"

using namespace nt;

namespace {

std::vector<uint16_t> topLevelTags(const std::wstring& path) {
    const Bytes stream = streamOf(readAll(path));
    return tagsOf(chunksIn(stream, 0, stream.size()));
}

}  // namespace

TEST(NativeDocument, AnEmptyDocumentHoldsTheHeaderSettingsAndItsMaterials) {
    Folder folder;
    CTalvixDoc doc;
    save(doc, folder.file("e.vlm"));
    EXPECT_EQ(topLevelTags(folder.file("e.vlm")),
              (std::vector<uint16_t>{0x0900, 0x0901, 0x1000, 0x1500, 0x2000}));
    doc.m_memo = L"覚え書き";
    doc.m_backgroundImage = new NaBmp(3, 2);
    save(doc, folder.file("m.vlm"));
    EXPECT_EQ(topLevelTags(folder.file("m.vlm")),
              (std::vector<uint16_t>{0x0900, 0x0901, 0x0920, 0x1000, 0x1300, 0x1500, 0x2000}));
}

TEST(NativeDocument, AMetaballCellOfAPartInMetresComesBackAsSaved) {
    // The cell dialog takes sizes down to a millionth of the metaballs' size, so a part drawn in
    // metres saves cells far below a hundred-thousandth of a unit; a cell of no size (another
    // writer's file) still opens as the finest cell earlier files knew.
    const struct {
        float saved, opened;
    } cases[] = {{4e-6f, 4e-6f}, {3e-9f, 3e-9f}, {0.0f, 1e-5f}, {-2.0f, 1e-5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.saved);
        Folder folder;
        CTalvixDoc doc;
        doc.m_voxelSize = c.saved;
        save(doc, folder.file("cell.vlm"));
        CTalvixDoc back;
        ASSERT_TRUE(openInto(back, folder.file("cell.vlm")));
        EXPECT_EQ(back.m_voxelSize, c.opened);
    }
}

TEST(NativeDocument, EveryLandedKindAndSectionComesBackAsSaved) {
    Folder folder;
    CTalvixDoc doc;
    buildRichDocument(doc);
    save(doc, folder.file("rich.vlm"));
    EXPECT_EQ(topLevelTags(folder.file("rich.vlm")),
              (std::vector<uint16_t>{0x0900, 0x0901, 0x0920, 0x1000, 0x1500, 0x2000, 0x3000,
                                     0x4000, 0x4500, 0x4700, 0x5000, 0xA000}));
    CTalvixDoc back;
    back.m_figures.push_back(new Na3DViewPoint(Na3DPoint(), back.m_materials[0]));
    ASSERT_TRUE(openInto(back, folder.file("rich.vlm")));
    expectSameDocument(back, doc);
    EXPECT_EQ(back.m_voxelSize, 0.75f);
    // The default material keeps the values the user gave it, and the two materials of one name
    // stay two: a figure of the second is not moved to the first.
    EXPECT_EQ(back.m_materials[0]->m_diffuseColor, 0x336699u);
    EXPECT_EQ(back.m_materials[2]->m_name, back.m_materials[3]->m_name);
    EXPECT_EQ(back.m_figures[3]->getMaterial(), back.m_materials[3]);

    // Saved again, the document gives the same bytes (the random word aside): nothing is lost or
    // altered by a second round, an effect without a plug-in included.
    save(back, folder.file("again.vlm"));
    EXPECT_EQ(streamOf(readAll(folder.file("again.vlm"))),
              streamOf(readAll(folder.file("rich.vlm"))));
}

TEST(NativeDocument, MergingNumbersTheFilesItemsAfterTheDocuments) {
    Folder folder;
    CTalvixDoc file;
    buildRichDocument(file);
    save(file, folder.file("rich.vlm"));

    CTalvixDoc doc;
    doc.m_groups = {new Na3DViewFigureGroup(L"a", 0), new Na3DViewFigureGroup(L"b", 0)};
    auto* ownRed = new Na3DViewMaterial(L"赤");
    doc.m_materials.push_back(ownRed);
    doc.m_materialNames.emplace(L"赤", ownRed);
    NaOpenGLTexture* ownStone = texture(L"stone", 2, 2, 99);
    doc.m_textures = {texture(L"x", 1, 1, 1), ownStone};
    doc.m_userCoordSystems.push_back(
        new Na3DViewUserCoordSystemData(L"u", Na3DTMatrix(), nullptr));
    const size_t figuresBefore = doc.m_figures.size();
    doc.m_memo = L"mine";

    ASSERT_TRUE(insertInto(doc, folder.file("rich.vlm")));
    // Groups: the file's three after the document's two, their parent link among themselves.
    ASSERT_EQ(doc.m_groups.size(), 5u);
    EXPECT_EQ(doc.m_groups[3]->m_parent, doc.m_groups[2]);
    Na3DViewFigureBase* point = doc.m_figures[figuresBefore];
    EXPECT_EQ(point->getGroup(), doc.m_groups[3]);
    EXPECT_TRUE(doc.m_groups[3]->hasMember(point));
    EXPECT_EQ(doc.m_groups[0]->memberCount() + doc.m_groups[1]->memberCount(), 0u);
    // Materials and textures of existing names are the document's.
    EXPECT_EQ(point->getMaterial(), ownRed);
    auto* triangle = static_cast<Na3DViewTriangle*>(doc.m_figures[figuresBefore + 2]);
    EXPECT_EQ(triangle->ownMapping()->texture, ownStone);
    EXPECT_EQ(doc.m_textures.size(), 4u) << "wood and sky are new, stone is the document's";
    // The eye position's coordinate system: the file's second system, now after the document's.
    EXPECT_EQ(doc.m_userCoordSystems.size(), 4u);
    EXPECT_EQ(doc.m_eyePositions[0]->coordSystemIndex, 3);
    EXPECT_EQ(doc.m_userCoordSystems[3]->name, L"移動");
    // Settings chunks are not taken when merging.
    EXPECT_EQ(doc.m_memo, L"mine");
    EXPECT_EQ(doc.m_parts.size(), 2u);
    EXPECT_TRUE(doc.m_modified);

    // The merge is one step, and undoing it leaves the document's own items alone.
    ASSERT_EQ(doc.GetHistoryPosition(), 1);
    doc.MoveHistoryTo(0);
    EXPECT_EQ(doc.m_figures.size(), figuresBefore);
    EXPECT_EQ(doc.m_groups.size(), 2u);
    EXPECT_TRUE(doc.m_parts.empty());
    EXPECT_EQ(doc.m_textures.size(), 2u);
    EXPECT_EQ(doc.m_userCoordSystems.size(), 2u);
}

TEST(NativeDocument, CopiedFiguresTakeExactlyWhatTheyNeed) {
    Folder folder;
    CTalvixDoc doc;
    buildRichDocument(doc);
    // The height field (material 0, texture "sky" in channel 2) and the mesh (group 1, material
    // "赤", texture "wood", sub-material the first "金属").
    Na3DViewFigureBase* hfield = doc.m_figures[7];
    Na3DViewFigureBase* mesh = doc.m_figures[8];
    ASSERT_EQ(hfield->getType(), kFigHeightField);
    ASSERT_EQ(mesh->getType(), kFigTriangleMesh);
    NaBqtFileIO().writeFigures(folder.file("copy.vlm"), {mesh, hfield}, doc);
    EXPECT_EQ(topLevelTags(folder.file("copy.vlm")),
              (std::vector<uint16_t>{0x0900, 0x0901, 0x2000, 0x3000, 0x4000, 0x5000}));

    CTalvixDoc back;
    ASSERT_TRUE(openInto(back, folder.file("copy.vlm")));
    ASSERT_EQ(back.m_figures.size(), 2u);
    std::vector<std::wstring> materials, textures;
    for (auto* m : back.m_materials) materials.push_back(m->m_name);
    for (auto* t : back.m_textures) textures.push_back(t->m_name);
    EXPECT_EQ(materials, (std::vector<std::wstring>{L"デフォルト", L"赤", L"金属"}));
    EXPECT_EQ(textures, (std::vector<std::wstring>{L"wood", L"sky"}));
    ASSERT_EQ(back.m_groups.size(), 1u);
    EXPECT_EQ(back.m_groups[0]->m_name, L"腕");
    EXPECT_TRUE(back.m_parts.empty());
    expectSameFigure(back, back.m_figures[0], doc, mesh);
}

TEST(NativeDocument, SettingsComeBackAndFilesValuesAreBroughtIntoRange) {
    Folder folder;
    CTalvixDoc doc;
    NaNativeSettings s;
    naTakeDocumentSettings(doc, s);
    s.savePreview = false;
    s.editLightRotateY = 12.5f;
    s.editLightRotation = true;
    s.render.fog = true;
    s.render.ambientColor[1] = 7;
    s.render.irradianceThreshold = 7;
    s.render.imageWidth = 640;
    s.render.cameraChoice = 2;
    s.render.cameraEyePosition = L"正面";
    s.render.backgrounds.push_back({L"kv.sky", {1, 2, 3}});
    s.animationTime = 0.75f;
    s.animationFrames = 1;  // a file of another writer may say so
    s.animationImageWidth = 0;
    s.animationCameraPath = 2;
    s.render.causticsPrecision = 25;
    s.voxelSize = 0;
    doc.m_skyImage = new NaBmp(4, 4);
    doc.m_skyImage->setPixel(1, 2, 3, 1, 1);
    NaBqtFileIO().write(folder.file("s.vlm"), doc, s, nullptr);

    NaNativeReadTarget target;
    CTalvixDoc reader;
    NaNativeSettings present;
    present.render.backgrounds.push_back({L"kv.old", {}});
    naPrepareOpen(reader, target, present);
    ASSERT_TRUE(naReadNativeFile(folder.file("s.vlm"), target).ok());
    const NaNativeSettings& r = target.settings;
    EXPECT_EQ(r.editLightRotateY, 12.5f);
    EXPECT_TRUE(r.editLightRotation);
    EXPECT_TRUE(r.render.fog);
    EXPECT_EQ(r.render.ambientColor[1], 7);
    EXPECT_EQ(r.render.irradianceThreshold, 7u);
    EXPECT_EQ(r.render.imageWidth, 640u);
    EXPECT_EQ(r.render.cameraChoice, 2u);
    EXPECT_EQ(r.render.cameraEyePosition, L"正面");
    ASSERT_EQ(r.render.backgrounds.size(), 1u) << "the file's backgrounds replace the present ones";
    EXPECT_EQ(r.render.backgrounds[0], (NaNativeBackgroundEffect{L"kv.sky", {1, 2, 3}}));
    EXPECT_EQ(r.animationTime, 0.75f);
    EXPECT_EQ(r.animationFrames, 2u);
    EXPECT_EQ(r.animationImageWidth, 1u);
    EXPECT_EQ(r.animationCameraPath, 2u);
    EXPECT_EQ(r.render.causticsPrecision, 10u);
    EXPECT_EQ(r.voxelSize, 1e-5f);
    ASSERT_TRUE(r.skyImage);
    expectSameImage(*r.skyImage, *doc.m_skyImage);

    naCommitOpen(reader, target);
    EXPECT_EQ(reader.m_animationTime, 0.75f);
    ASSERT_NE(reader.m_skyImage, nullptr);
    EXPECT_EQ(reader.m_voxelSize, 1e-5f);
}

namespace {

struct FixedPreview : NaPreviewSource {
    bool renderPreview(NaBmp& image) override {
        image = NaBmp(400, 100);
        image.fillRect(255, 0, 0, 0, 199, 0, 99);
        image.fillRect(0, 0, 255, 200, 399, 0, 99);
        return true;
    }
};

}  // namespace

TEST(NativeDocument, ThePreviewAndTheMemoAreReadWithoutTheRest) {
    Folder folder;
    CTalvixDoc doc;
    doc.m_memo = L"見本";
    buildRichDocument(doc);
    NaNativeSettings s;
    naTakeDocumentSettings(doc, s);
    s.savePreview = true;
    FixedPreview preview;
    NaBqtFileIO().write(folder.file("p.vlm"), doc, s, &preview);
    const Bytes stream = streamOf(readAll(folder.file("p.vlm")));
    const std::vector<Chunk> top = chunksIn(stream, 0, stream.size());
    const Chunk* chunk = find(top, 0x0910);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(std::string(stream.begin() + chunk->at, stream.begin() + chunk->at + 3), "jpg");

    NaBmp* image = nullptr;
    std::wstring* memo = nullptr;
    ASSERT_TRUE(NaBqtFileIO::readPreview(folder.file("p.vlm"), image, memo));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(*memo, L"メモ");
    // Scaled to 256 across, the left half red and the right half blue (a JPEG's colours).
    EXPECT_EQ(image->width, 256u);
    EXPECT_EQ(image->height, 64u);
    uint8_t r, g, b;
    image->getPixel(r, g, b, 40, 30);
    EXPECT_GT(r, 200);
    EXPECT_LT(b, 60);
    image->getPixel(r, g, b, 220, 30);
    EXPECT_LT(r, 60);
    EXPECT_GT(b, 200);
    delete image;
    delete memo;

    // A document without a preview and memo: true, neither.
    CTalvixDoc plain;
    save(plain, folder.file("plain.vlm"));
    ASSERT_TRUE(NaBqtFileIO::readPreview(folder.file("plain.vlm"), image, memo));
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(memo, nullptr);
    // Something else: false.
    writeAll(folder.file("other.vlm"), Bytes{'P', 'K', 3, 4});
    EXPECT_FALSE(NaBqtFileIO::readPreview(folder.file("other.vlm"), image, memo));
    EXPECT_FALSE(NaBqtFileIO::readPreview(folder.file("missing.vlm"), image, memo));
}

namespace {

// A plug-in registry that knows one material effect and no background.
struct OneKnownEffect : NaPluginKeyBinder {
    bool bindMaterialEffect(NaBqmManager& e) override { return e.key() == L"kv.known"; }
    bool bindBackground(NaNativeBackgroundEffect&) override { return false; }
};

}  // namespace

TEST(NativeDocument, EffectsWithoutAPlugInKeepTheirKeyAndSettings) {
    Folder folder;
    CTalvixDoc doc;
    auto* m = new Na3DViewMaterial(L"m");
    for (const wchar_t* key : {L"kv.known", L"kv.varyTrans", L"kv.gone"}) {
        m->addFunctionalMaterial(
            unboundEffect(key, {1, 2, static_cast<unsigned char>(std::wstring(key).size())}));
    }
    m->addFunctionalMaterial(new NaBqmManager());  // no key, no settings bytes
    doc.m_materials.push_back(m);
    save(doc, folder.file("fx.vlm"));

    OneKnownEffect binder;
    NaPluginKeyBinder* installed = NaPluginKeyBinder::installed();
    NaPluginKeyBinder::install(&binder);
    NaNativeReadTarget target;
    CTalvixDoc back;
    naPrepareOpen(back, target, NaNativeSettings());
    const bool ok = naReadNativeFile(folder.file("fx.vlm"), target).ok();
    NaPluginKeyBinder::install(installed);
    ASSERT_TRUE(ok);
    EXPECT_EQ(target.messages, (std::vector<std::wstring>(3, L"Unknown materials name.")));
    naCommitOpen(back, target);
    ASSERT_EQ(back.m_materials.size(), 2u);
    const Na3DViewMaterial& read = *back.m_materials[1];
    ASSERT_EQ(read.getFunctionalMaterialCount(), 4);
    EXPECT_EQ(read.getFunctionalMaterial(0)->key(), L"kv.known");
    EXPECT_EQ(read.getFunctionalMaterial(1)->key(), L"kv.changeByAngle") << "the old key's new name";
    EXPECT_EQ(read.getFunctionalMaterial(2)->key(), L"kv.gone");
    EXPECT_EQ(settingsBytes(read.getFunctionalMaterial(2)), (std::vector<unsigned char>{1, 2, 7}));
    EXPECT_EQ(read.getFunctionalMaterial(3)->settingsSize(), 0);
}

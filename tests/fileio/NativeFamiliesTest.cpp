// The metaball and subdivision-surface records: every kind comes back as saved, the warp block's
// exact bytes, what the readers make of records another writer wrote, and which figures write
// nothing.
#include <algorithm>

#include "NativeTestSupport.h"

using namespace nt;

namespace {

constexpr double kH = 0.4542020189;

// The figure section's records of a saved document.
Bytes figureSection(CTalvixDoc& doc, const Folder& folder) {
    save(doc, folder.file("d.vlm"));
    const Bytes stream = streamOf(readAll(folder.file("d.vlm")));
    const auto top = chunksIn(stream, 0, stream.size());
    const Chunk* figures = find(top, 0x5000);
    if (!figures) return {};
    return Bytes(stream.begin() + figures->at, stream.begin() + figures->at + figures->size);
}

// A document of the default material whose figure section is `records`.
Bytes documentWithFigures(const Bytes& records) {
    return fileOfStream(
        cat({headerChunks(), chunk(0x2000, chunk(0x2100, chunk(0x2110, stringb(u"デフォルト")))),
             chunk(0x5000, records)}));
}

Bytes pointChunk(uint16_t tag, float x, float y, float z) {
    return chunk(tag, pointb(x, y, z));
}

Bytes floats(uint16_t tag, std::initializer_list<float> values) {
    Bytes b;
    for (float v : values) b = cat({b, f32b(v)});
    return chunk(tag, b);
}

// A warp block with the given translation and everything else neutral.
Bytes warpBlock(float tx) {
    return chunk(0x0600, cat({floats(0x0610, {tx, 0, 0}), floats(0x0620, {0, 0, 0}),
                              floats(0x0630, {1, 1, 1}), floats(0x0640, {0, 0, 0}),
                              floats(0x0650, {0, 0, 0}), floats(0x0660, {0, 0, 0}),
                              floats(0x0670, {0, 0, 0}), floats(0x0680, {0, 0, 0})}));
}

std::unique_ptr<CTalvixDoc> openBytes(const Folder& folder, const Bytes& file) {
    writeAll(folder.file("o.vlm"), file);
    auto doc = std::make_unique<CTalvixDoc>();
    std::wstring message;
    EXPECT_TRUE(openInto(*doc, folder.file("o.vlm"), &message))
        << QString::fromStdWString(message).toStdString();
    return doc;
}

}  // namespace

TEST(NativeFamilies, EveryMetaballKindComesBackAsSaved) {
    Folder folder;
    CTalvixDoc doc;
    auto* red = new Na3DViewMaterial(L"赤");
    red->setBaseColor(0x0000FF);
    doc.m_materials.push_back(red);
    doc.m_materialNames.emplace(red->m_name, red);
    auto* group = new Na3DViewFigureGroup(L"g", 0);
    doc.m_groups.push_back(group);
    const auto balls = allMetaballs(red);
    for (Na3DViewMetaFigure* f : balls) doc.m_figures.push_back(f);
    // A hidden one in a group with the default material.
    balls[3]->setMaterial(doc.m_materials[0]);
    balls[3]->m_shown = false;
    group->addFigure(balls[5], nullptr);
    save(doc, folder.file("m.vlm"));

    CTalvixDoc back;
    ASSERT_TRUE(openInto(back, folder.file("m.vlm")));
    ASSERT_EQ(back.m_figures.size(), 8u);
    expectSameDocument(back, doc);
    // The colour is not stored: it is the diffuse colour of the metaball's material.
    const auto* f0 = static_cast<Na3DViewMetaFigure*>(back.m_figures[0])->factor();
    EXPECT_EQ(f0->m_colour.r, 255.0f);
    EXPECT_EQ(f0->m_colour.g, 0.0f);
    const auto* f3 = static_cast<Na3DViewMetaFigure*>(back.m_figures[3])->factor();
    EXPECT_EQ(f3->m_colour.r, static_cast<float>(back.m_materials[0]->m_diffuseColor & 0xFF));
    // The warp chain took the extent of the ball it belongs to (2 h r on every axis).
    const Na3DVImplicitWarp* warp = static_cast<Na3DViewMetaFigure*>(back.m_figures[0])->getWarp();
    ASSERT_NE(warp, nullptr);
    float ex, ey, ez;
    warp->getExtent(ex, ey, ez);
    EXPECT_FLOAT_EQ(ex, static_cast<float>(2 * kH * f32(2.3)));
    EXPECT_EQ(ex, ey);
    EXPECT_EQ(ex, ez);
}

TEST(NativeFamilies, TheWarpBlockIsAlwaysEightTriplesAndANeutralOneReadsAsNone) {
    Folder folder;
    CTalvixDoc doc;
    auto* ball = new Na3DViewMetaBall;
    ball->setGeometry(new NaMetaBallFigure(1, 2, 1, Na3DPoint(), 0, 0, 0, ball));
    ball->setMaterial(doc.m_materials[0]);
    // A chain whose parameters change nothing, as a figure can hold it after an edit.
    ball->setWarp(new Na3DVImplicitWarp);
    doc.m_figures.push_back(ball);
    auto* plain = new Na3DViewMetaBall;
    plain->setGeometry(new NaMetaBallFigure(1, 2, 1, Na3DPoint(), 0, 0, 0, plain));
    plain->setMaterial(doc.m_materials[0]);
    doc.m_figures.push_back(plain);

    const Bytes section = figureSection(doc, folder);
    const auto records = chunksIn(section, 0, section.size());
    ASSERT_EQ(records.size(), 2u);
    const auto fields = children(section, records[0]);
    EXPECT_EQ(tagsOf(fields),
              (std::vector<uint16_t>{0x5010, 0x5500, 0x5508, 0x5510, 0x5518, 0x0600}));
    const Chunk* warp = find(fields, 0x0600);
    ASSERT_NE(warp, nullptr);
    EXPECT_EQ(warp->size, 144u) << "150 bytes with its tag and size";
    const auto triples = children(section, *warp);
    EXPECT_EQ(tagsOf(triples), (std::vector<uint16_t>{0x0610, 0x0620, 0x0630, 0x0640, 0x0650,
                                                      0x0660, 0x0670, 0x0680}));
    for (const Chunk& t : triples) EXPECT_EQ(t.size, 12u);
    const Chunk& scale = triples[2];
    EXPECT_EQ(get32(section.data() + scale.at), 0x3F800000u) << "scale 1";
    const std::vector<Chunk> plainFields = children(section, records[1]);
    EXPECT_EQ(find(plainFields, 0x0600), nullptr) << "no chain, no block";

    CTalvixDoc back;
    ASSERT_TRUE(openInto(back, folder.file("d.vlm")));
    ASSERT_EQ(back.m_figures.size(), 2u);
    EXPECT_EQ(static_cast<Na3DViewMetaFigure*>(back.m_figures[0])->getWarp(), nullptr);
}

TEST(NativeFamilies, MetaballReadersTakeTheFieldsOfTheirOwnRecord) {
    Folder folder;
    // A torus with outer 3 and inner 1 and a warp; a box whose rounding exceeds half its
    // smallest edge; a cone, whose last tags are the line's and the box's; a ball of softness 1.5;
    // a cylinder with only its top closed.
    const Bytes records = cat({
        chunk(0x5170, cat({chunk(0x5010, u32b(1)), pointChunk(0x55A0, 1, 2, 3), floats(0x55A8, {1}),
                           floats(0x55B0, {3, 1}), floats(0x55B8, {1}), floats(0x55C0, {0, 0, 0}),
                           warpBlock(0.5f)})),
        chunk(0x5168, cat({chunk(0x5010, u32b(1)), pointChunk(0x5570, 0, 0, 0), floats(0x5578, {1}),
                           floats(0x5580, {2, 4, 6}), floats(0x5588, {1}),
                           floats(0x5590, {0, 0, 0}), floats(0x5598, {3}), warpBlock(1)})),
        chunk(0x517C, cat({chunk(0x5010, u32b(1)), pointChunk(0x5640, 0, 0, 0), floats(0x5648, {1}),
                           floats(0x5650, {2}), floats(0x5658, {1}), floats(0x5560, {10, 20, 30}),
                           floats(0x5568, {0.25f}), floats(0x5570, {5})})),
        chunk(0x5150, cat({chunk(0x5010, u32b(1)), pointChunk(0x5500, 0, 0, 0), floats(0x5508, {2}),
                           floats(0x5510, {1}), floats(0x5518, {1.5f})})),
        chunk(0x5178, cat({chunk(0x5010, u32b(1)), pointChunk(0x55D0, 0, 0, 0), floats(0x55D8, {1}),
                           floats(0x55E0, {1}), floats(0x55E8, {1}), floats(0x55F0, {0, 0, 0}),
                           floats(0x55F8, {0}), floats(0x5600, {2}), chunk(0x5608, {1, 0})})),
    });
    auto doc = openBytes(folder, documentWithFigures(records));
    ASSERT_EQ(doc->m_figures.size(), 5u);

    auto* torus = static_cast<Na3DViewMetaTorus*>(doc->m_figures[0]);
    ASSERT_NE(torus->getWarp(), nullptr);
    float ex, ey, ez;
    torus->getWarp()->getExtent(ex, ey, ez);
    EXPECT_FLOAT_EQ(ex, static_cast<float>(4 + 2 * kH));
    EXPECT_FLOAT_EQ(ey, static_cast<float>(4 + 2 * kH));
    EXPECT_FLOAT_EQ(ez, static_cast<float>(4 * kH));

    auto* box = static_cast<Na3DViewMetaBox*>(doc->m_figures[1]);
    EXPECT_EQ(box->boxFactor()->getRoundness(), 1.0) << "limited to half the smallest edge";
    ASSERT_NE(box->getWarp(), nullptr);
    box->getWarp()->getExtent(ex, ey, ez);
    EXPECT_FLOAT_EQ(ex, static_cast<float>(2 - 2 * (1 - kH) * 3)) << "from the value as read";

    auto* cone = static_cast<Na3DViewMetaCone*>(doc->m_figures[2]);
    double ax, ay, az;
    cone->coneFactor()->getAngles(ax, ay, az);
    EXPECT_EQ(ax, 10.0);
    EXPECT_EQ(az, 30.0);
    EXPECT_EQ(cone->coneFactor()->getRoundness(), 0.25);
    EXPECT_EQ(cone->coneFactor()->getHeight(), 5.0);

    auto* ball = static_cast<Na3DViewMetaBall*>(doc->m_figures[3]);
    EXPECT_EQ(ball->factor()->m_softness, 1.0);
    EXPECT_EQ(ball->factor()->m_weight, 2.0);

    auto* cylinder = static_cast<Na3DViewMetaCylinder*>(doc->m_figures[4]);
    EXPECT_TRUE(cylinder->cylinderFactor()->m_topClosed);
    EXPECT_FALSE(cylinder->cylinderFactor()->m_bottomClosed);
    // And it writes them back as the bytes 1 and 0.
    const Bytes section = figureSection(*doc, folder);
    const auto written = chunksIn(section, 0, section.size());
    ASSERT_EQ(written.size(), 5u);
    const std::vector<Chunk> cylinderRecord = children(section, written[4]);
    const Chunk* caps = find(cylinderRecord, 0x5608);
    ASSERT_NE(caps, nullptr);
    EXPECT_EQ(Bytes(section.begin() + caps->at, section.begin() + caps->at + 2), (Bytes{1, 0}));
}

TEST(NativeFamilies, SubdivisionFacesKeepTheirOwnCreasesTexturesAndSubMaterials) {
    Folder folder;
    CTalvixDoc doc;
    auto* red = new Na3DViewMaterial(L"赤");
    doc.m_materials.push_back(red);
    doc.m_materialNames.emplace(red->m_name, red);
    doc.m_textures = {texture(L"t", 2, 2, 5)};
    doc.m_figures.push_back(subdivCube(doc.m_materials[0], 0, doc.m_textures[0], red));
    // A surface without faces writes nothing.
    auto* empty = new Na3DViewSDivSurf;
    empty->setGeometry(new NaSDivSurfFigure(7));
    doc.m_figures.push_back(empty);

    const Bytes section = figureSection(doc, folder);
    const auto records = chunksIn(section, 0, section.size());
    ASSERT_EQ(records.size(), 1u);
    const auto fields = children(section, records[0]);
    EXPECT_EQ(tagsOf(fields),
              (std::vector<uint16_t>{0x5010, 0x6100, 0x6108, 0x6110, 0x6200, 0x6300}));
    const Chunk* faces = find(fields, 0x6300);
    const auto entries = children(section, *faces, 4);
    ASSERT_EQ(entries.size(), 6u);
    // Face 0 (the bottom) shares no edge with face 1 (the top): n and its corners only. Face 1
    // writes its four crease flags; the side faces share one creased edge each with it and write
    // their flags too, face 2 then its channels 0 and 4, face 3 its sub-material (material 2).
    EXPECT_EQ(entries[0].size, 20u);
    EXPECT_EQ(tagsOf(children(section, entries[1], 20)), (std::vector<uint16_t>{0x6318}));
    EXPECT_EQ(tagsOf(children(section, entries[2], 20)),
              (std::vector<uint16_t>{0x6318, 0x6410, 0x6450}));
    const auto sub = children(section, entries[3], 20);
    ASSERT_EQ(tagsOf(sub), (std::vector<uint16_t>{0x6318, 0x6478}));
    const Bytes flags(section.begin() + sub[0].at, section.begin() + sub[0].at + sub[0].size);
    EXPECT_EQ(std::count(flags.begin(), flags.end(), 1), 1) << "one edge of four";
    EXPECT_EQ(get32(section.data() + sub[1].at), 2u);
    // The cusp sits inside its vertex entry.
    const auto vertices = children(section, *find(fields, 0x6200), 4);
    ASSERT_EQ(vertices.size(), 8u);
    EXPECT_EQ(vertices[6].size, 14u + 7u);
    EXPECT_EQ(vertices[5].size, 14u);

    CTalvixDoc back;
    ASSERT_TRUE(openInto(back, folder.file("d.vlm")));
    ASSERT_EQ(back.m_figures.size(), 1u) << "the surface without faces is gone";
    delete doc.m_figures.back();
    doc.m_figures.pop_back();
    expectSameDocument(back, doc);
}

TEST(NativeFamilies, ASubdivisionRecordOfAnotherWriterGetsTheDefaults) {
    Folder folder;
    // No display settings, a face of only its corners, and a second face with a sub-material.
    Bytes vertices = u32b(4);
    for (float x : {0.f, 1.f, 2.f, 3.f})
        vertices = cat({vertices, chunk(0x6210, pointb(x, x * x, 0))});
    const Bytes record = chunk(
        0x51A8,
        cat({chunk(0x5010, u32b(1)), chunk(0x6200, vertices),
             chunk(0x6300, cat({u32b(2), chunk(0x6310, cat({u32b(3), u32b(0), u32b(1), u32b(2)})),
                                chunk(0x6310, cat({u32b(3), u32b(0), u32b(2), u32b(3),
                                                   chunk(0x6478, u32b(1))}))}))}));
    auto doc = openBytes(folder, documentWithFigures(record));
    ASSERT_EQ(doc->m_figures.size(), 1u);
    auto* s = static_cast<Na3DViewSDivSurf*>(doc->m_figures[0]);
    EXPECT_FALSE(s->smoothDrawing());
    EXPECT_EQ(s->level(), 1);
    EXPECT_EQ(s->displayMode(), 0);
    const NaSDivSurfFigure& mesh = *s->controlMesh();
    ASSERT_EQ(mesh.faceCount(), 2);
    EXPECT_EQ(mesh.getFaceSubMaterial(0), 0);
    EXPECT_EQ(Na3DViewSDivSurf::materialOf(mesh.getFaceSubMaterial(1)), doc->m_materials[0]);
    EXPECT_FALSE(naTexArrayHasData(mesh.getFaceTexData(0)));
    std::vector<bool> cusps;
    mesh.getCuspFlags(cusps);
    EXPECT_EQ(cusps, std::vector<bool>(4, false));
    EXPECT_GT(s->getTriangleCount(), 0);
}

TEST(NativeFamilies, PartReferencesNameTheirPartsByNumberAlsoWhenMerged) {
    Folder folder;
    CTalvixDoc doc;
    auto part = [&doc](const wchar_t* name, double x) {
        auto* p = new Na3DViewFigureBlock();
        p->m_name = name;
        p->setFigures({new Na3DViewPoint(Na3DPoint(x, 0, 0), doc.m_materials[0])}, false);
        doc.m_parts.push_back(p);
        return p;
    };
    Na3DViewFigureBlock* a = part(L"A", 1);
    Na3DViewFigureBlock* b = part(L"B", 2);
    auto reference = [](Na3DViewFigureBlock* p, int mode) {
        auto* r = new Na3DViewBlockRef;
        r->setGeometry(new NaBlockRef(p));
        r->setDisplayMode(mode);
        r->blockRef()->setTransformParams(1.1, 2.2, 3.3, 0.1, 0.2, 0.3, 1.5, 2, 0.5);
        return r;
    };
    doc.m_figures.push_back(reference(b, Na3DViewBlockRef::kDrawBoxOnly));
    doc.m_figures.push_back(reference(a, Na3DViewBlockRef::kDrawFigures));
    // Part A holds a reference to part B, which comes after it in the file.
    a->m_figures.push_back(reference(b, Na3DViewBlockRef::kDrawFigures));
    save(doc, folder.file("p.vlm"));

    CTalvixDoc back;
    ASSERT_TRUE(openInto(back, folder.file("p.vlm")));
    expectSameDocument(back, doc);
    ASSERT_EQ(back.m_parts.size(), 2u);
    ASSERT_EQ(back.m_parts[0]->m_figures.size(), 2u);
    EXPECT_EQ(static_cast<Na3DViewBlockRef*>(back.m_parts[0]->m_figures[1])->getBlock(),
              back.m_parts[1]);

    // Merged into a document that has parts of its own: the numbers name the file's parts.
    CTalvixDoc host;
    for (int i = 0; i < 3; ++i) host.m_parts.push_back(new Na3DViewFigureBlock());
    ASSERT_TRUE(insertInto(host, folder.file("p.vlm")));
    ASSERT_EQ(host.m_parts.size(), 5u);
    ASSERT_EQ(host.m_figures.size(), 2u);
    EXPECT_EQ(static_cast<Na3DViewBlockRef*>(host.m_figures[0])->getBlock(), host.m_parts[4]);
    EXPECT_EQ(static_cast<Na3DViewBlockRef*>(host.m_figures[1])->getBlock(), host.m_parts[3]);

    // A number that names no part gives a reference without a part.
    const Bytes record = chunk(0x51B8, cat({chunk(0x6600, u32b(3)), floats(0x6612, {2, 2, 2})}));
    auto other = openBytes(folder, documentWithFigures(record));
    ASSERT_EQ(other->m_figures.size(), 1u);
    EXPECT_EQ(static_cast<Na3DViewBlockRef*>(other->m_figures[0])->getBlock(), nullptr);
}

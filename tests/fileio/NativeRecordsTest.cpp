// Figure records: exact bytes where the format fixes them, what each kind's reader makes of
// records written by another writer, and the records that yield no figure.
#include "NativeTestSupport.h"
#include "figures/camera/Na3DViewCameraPath.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace native_records_test_file {

using namespace nt;

namespace {

// The payload of the figure section of a saved document.
Bytes figureSection(CTalvixDoc& doc, const Folder& folder) {
    save(doc, folder.file("d.vlm"));
    const Bytes stream = streamOf(readAll(folder.file("d.vlm")));
    const auto top = chunksIn(stream, 0, stream.size());
    const Chunk* figures = find(top, 0x5000);
    // The result is empty both when the stream has no 0x5000 section and when that section has no
    // payload, so a caller that gets no bytes cannot tell the two apart.
    if (!figures) return {};
    return Bytes(stream.begin() + figures->at, stream.begin() + figures->at + figures->size);
}

// A document file holding one materials section of `materials` default materials and `records`
// as its figure section.
Bytes documentWithFigures(const Bytes& records, int materials = 1) {
    // Figure records name their material by its position in this section, counted from 1, so a
    // record that says 2 needs `materials` to be at least 2. The first one is named デフォルト and any
    // further ones are named m.
    Bytes mats;
    for (int i = 0; i < materials; ++i)
        mats = cat({mats, chunk(0x2100, chunk(0x2110, stringb(i ? u"m" : u"デフォルト")))});
    return fileOfStream(
        cat({headerChunks(), chunk(0x2000, mats), chunk(0x5000, records)}));
}

}  // namespace

// A chunk is a two-byte tag and a four-byte payload size, low byte first, and the size leaves out
// those six bytes. Here the payload is 34 (0x22): 10 for the material chunk, 14 for the bare point
// (a two-byte type and three floats) and 10 for the radius chunk. With the record's own header
// that makes 40.
TEST(NativeRecords, APointRecordIsFortyBytes) {
    Folder folder;
    CTalvixDoc doc;
    auto* p = new Na3DViewPoint(Na3DPoint(1, 2, 3), doc.m_materials[0]);
    p->setRadius(0.5f);
    doc.m_figures.push_back(p);
    const Bytes want = {0x10, 0x51, 0x22, 0x00, 0x00, 0x00,                                //
                        0x10, 0x50, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,          //
                        0x20, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00,
                        0x40, 0x40,                                                            //
                        0x12, 0x51, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F};
    EXPECT_EQ(figureSection(doc, folder), want);
}

TEST(NativeRecords, CommonFieldsAreWrittenOnlyWhenTheyTellSomething) {
    Folder folder;
    CTalvixDoc doc;
    // Three groups are made so that the hidden point can sit in the last one. A number counted
    // from 0, or one that merely said "has a group", would then differ from the expected 3.
    for (int i = 0; i < 3; ++i) doc.m_groups.push_back(new Na3DViewFigureGroup(L"g", 0));
    auto* shown = new Na3DViewPoint(Na3DPoint(), doc.m_materials[0]);
    auto* hidden = new Na3DViewPoint(Na3DPoint(), doc.m_materials[0]);
    hidden->m_shown = false;
    doc.m_groups[2]->addFigure(hidden, nullptr);
    auto* light = new Na3DViewLight();
    auto* hiddenLight = new Na3DViewLight();
    hiddenLight->m_shown = false;
    // Records come out in the order of this list, so records[0] to records[3] below are the shown
    // point, the hidden point, the shown light and the hidden light.
    doc.m_figures = {shown, hidden, light, hiddenLight};
    const Bytes section = figureSection(doc, folder);
    const auto records = chunksIn(section, 0, section.size());
    ASSERT_EQ(records.size(), 4u);
    // The range stops after 10 bytes, a six-byte header and the four-byte material number. The
    // bare point that follows has no size field, so walking further would read its coordinates as
    // a chunk header.
    EXPECT_EQ(tagsOf(chunksIn(section, records[0].at, records[0].at + 10)),
              (std::vector<uint16_t>{0x5010}))
        << "a shown point without group: its material only (the bare point is no chunk)";
    // The three windows are the material chunk (6 + 4), the group chunk (6 + 4) and the shown flag
    // (6 + 1). They end just before the bare point, as above.
    const auto h = chunksIn(section, records[1].at, records[1].at + 10 + 10 + 7);
    ASSERT_EQ(tagsOf(h), (std::vector<uint16_t>{0x5010, 0x5020, 0x5028}));
    EXPECT_EQ(get32(section.data() + h[1].at), 3u) << "the third group of the list";
    EXPECT_EQ(section[h[2].at], 0);
    // Lights carry no material; a hidden light's shown flag sits inside its kind chunk.
    const auto l = children(section, records[2]);
    EXPECT_EQ(find(l, 0x5010), nullptr);
    EXPECT_EQ(find(l, 0x5800)->size, 4u);
    const auto hl = children(section, records[3]);
    EXPECT_EQ(find(hl, 0x5028), nullptr);
    // The light's kind takes 4 bytes, and the nested shown flag adds a six-byte header and one
    // byte, which gives 11. The shown light above has just the 4.
    EXPECT_EQ(find(hl, 0x5800)->size, 11u);
    EXPECT_EQ(find(hl, 0x5858)->size, 1u);

    CTalvixDoc back;
    ASSERT_TRUE(openInto(back, folder.file("d.vlm")));
    expectSameDocument(back, doc);
    // The hidden point is checked for selection separately after loading, on top of the comparison
    // of the two documents.
    EXPECT_FALSE(back.m_figures[1]->isSelected());
}

TEST(NativeRecords, FiguresThatHoldNothingWriteNoRecord) {
    Folder folder;
    CTalvixDoc doc;
    doc.m_figures.push_back(new Na3DViewPolyLine(NaPolyLine(), doc.m_materials[0]));
    auto* emptyMesh = new Na3DViewTPolyMesh;
    emptyMesh->setGeometry(new NaTPolyMesh);
    doc.m_figures.push_back(emptyMesh);
    // A section is still written (there are figures), but it is empty.
    EXPECT_TRUE(figureSection(doc, folder).empty());
    // The empty section must also load: the file opens and simply gives a document without
    // figures.
    CTalvixDoc back;
    ASSERT_TRUE(openInto(back, folder.file("d.vlm")));
    EXPECT_TRUE(back.m_figures.empty());

    // A polyline record of another writer with no segments, then an unknown record, then a
    // point: the first two yield no figure and the point is read.
    const Bytes records =
        cat({chunk(0x5128, cat({chunk(0x5010, u32b(1)), chunk(0x5410, u32b(0))})),
             chunk(0x51C0, Bytes(9, 0xAB)),
             chunk(0x5110, cat({chunk(0x5010, u32b(1)), chunk(0x7777, {1, 2}), pointb(4, 5, 6)}))});
    writeAll(folder.file("other.vlm"), documentWithFigures(records));
    CTalvixDoc other;
    ASSERT_TRUE(openInto(other, folder.file("other.vlm")));
    // The point also carries an unknown field, 0x7777, ahead of its coordinates. The reader has to
    // step over it by its size to reach the bare point; stopping there would lose the position (4,
    // 5, 6).
    ASSERT_EQ(other.m_figures.size(), 1u);
    expectPoint(static_cast<Na3DViewPoint*>(other.m_figures[0])->position(), Na3DPoint(4, 5, 6));
}

TEST(NativeRecords, ReadersGiveAbsentFieldsTheirDefaults) {
    Folder folder;
    const Bytes records = cat({
        // An arc without its angle: a full circle.
        chunk(0x5138, cat({chunk(0x5010, u32b(1)), chunk(0x6652, pointb(2, 0, 0))})),
        // A light without 0x5858 casts shadows.
        chunk(0x5190, chunk(0x5800, u32b(2))),
        // A segment without its radius.
        chunk(0x5118, cat({chunk(0x5010, u32b(1)), chunk(0x5311, pointb(1, 1, 1)),
                           chunk(0x5312, pointb(2, 2, 2))})),
        // A height field 0 wide and a text whose face name is 40 characters long.
        chunk(0x51B0, cat({chunk(0x5010, u32b(1)),
                           chunk(0x6500, cat({u32b(1), u32b(1), f32b(5)})),
                           chunk(0x6510, cat({f32b(0), f32b(3)}))})),
        chunk(0x513B, cat({chunk(0x5010, u32b(1)),
                           chunk(0x6661, chunk(0x666F, stringb(std::u16string(40, u'x'))))})),
        // A mesh without 0x5340 and 0x5348.
        chunk(0x5130, cat({chunk(0x5010, u32b(1)),
                           chunk(0x5350, cat({u32b(3), chunk(0x5351, pointb(0, 0, 0)),
                                              chunk(0x5351, pointb(1, 0, 0)),
                                              chunk(0x5351, pointb(0, 1, 0))})),
                           chunk(0x5360, cat({u32b(1), chunk(0x5361, cat({u32b(0), u32b(1),
                                                                          u32b(2)}))}))})),
    });
    writeAll(folder.file("d.vlm"), documentWithFigures(records));
    CTalvixDoc doc;
    ASSERT_TRUE(openInto(doc, folder.file("d.vlm")));
    // Each of the six records gives a figure although fields are absent or refused, and the
    // indexes below follow the order of the records.
    ASSERT_EQ(doc.m_figures.size(), 6u);
    EXPECT_DOUBLE_EQ(static_cast<Na3DViewArc*>(doc.m_figures[0])->arc().getAngle(),
                     6.283185307179586);
    EXPECT_TRUE(static_cast<Na3DViewLight*>(doc.m_figures[1])->light().m_castsShadows);
    EXPECT_EQ(static_cast<Na3DViewLight*>(doc.m_figures[1])->light().m_kind, 2);
    // A segment whose record has no radius gets 0, not some visible thickness.
    EXPECT_EQ(static_cast<Na3DViewSegment*>(doc.m_figures[2])->getRadius(), 0.0f);
    float w, d;
    // The record asks for 0 by 3. The zero width makes the whole size invalid, so the valid depth
    // of 3 is dropped too and both sides stay at 1.
    static_cast<Na3DViewHField*>(doc.m_figures[3])->field().getSize(w, d);
    EXPECT_EQ(w, 1.0f);
    EXPECT_EQ(d, 1.0f) << "a refused size keeps both sides";
    // The name of 40 characters is cut to its first 31; the record is neither refused nor read
    // past the limit.
    EXPECT_EQ(static_cast<Na3DViewTextFigure*>(doc.m_figures[4])->text().font.faceName(),
              std::wstring(31, L'x'));
    auto* mesh = static_cast<Na3DViewTPolyMesh*>(doc.m_figures[5]);
    EXPECT_FALSE(mesh->m_smoothDrawing);
    EXPECT_EQ(mesh->m_smoothingAngle, 90.0);
    EXPECT_EQ(mesh->m_drawingMethod, 0);
    EXPECT_FALSE(mesh->hasSubMaterials());
}

TEST(NativeRecords, CurveKnotsAreKeptApartButSurfaceKnotsAreNot) {
    Folder folder;
    CTalvixDoc doc;
    // Five knots fit three control points of degree 1 (3 + 1 + 1). The same list serves the curve
    // and one direction of the surface, so a difference after loading comes from how each kind
    // treats its knots.
    const std::vector<double> knots = {0, 0, 0.05, 0.1, 0.1};
    doc.m_figures.push_back(new Na3DViewNurbsCurve(
        new Na3DNurbsCurve(knots, {H(0, 0, 0), H(1, 0, 0), H(2, 1, 0)}, 1, false),
        doc.m_materials[0]));
    // The net is laid out with u running fastest: three points for v = 0, then three for v = 1.
    // This matches the counts 3 and 2 and the knot lists of five and four values passed below.
    std::vector<Na3DHPoint> net;
    for (int v = 0; v < 2; ++v)
        for (int u = 0; u < 3; ++u) net.push_back(H(u, v, 0));
    doc.m_figures.push_back(new Na3DViewNurbsSurface(
        new Na3DNurbsSurface(knots, {0, 0, 1, 1}, 3, 2, net, 1, 1, false, false),
        doc.m_materials[0]));
    save(doc, folder.file("k.vlm"));
    CTalvixDoc back;
    ASSERT_TRUE(openInto(back, folder.file("k.vlm")));
    const auto& ck = static_cast<Na3DViewNurbsCurve*>(back.m_figures[0])->curve()->getKnots();
    ASSERT_EQ(ck.size(), 5u);
    // The spans of 0.05 between distinct knots come back 0.1 wide, so 0.05 becomes 0.1 and the
    // last knot, 0.1, becomes 0.2. The tolerance allows for rounding.
    EXPECT_NEAR(ck[2], 0.1, 1e-6);
    EXPECT_NEAR(ck[4], 0.2, 1e-6);
    const auto& sk = static_cast<Na3DViewNurbsSurface*>(back.m_figures[1])->surface()->getKnots(1);
    ASSERT_EQ(sk.size(), 5u);
    // The surface keeps its span of 0.05. Exact equality holds only against the value rounded to
    // 32 bits, as 0.05 has no exact binary form and loses digits when it is stored.
    EXPECT_EQ(sk[2], f32(0.05));
}

TEST(NativeRecords, AMeshTriangleTheRebuildRefusesTakesItsDataWithIt) {
    Folder folder;
    // Four triangles; the second repeats a corner and the rebuild refuses it. Triangle 3 names
    // texture 1 in channel 0 and triangles 0 and 3 have sub-materials.
    auto entry = [](uint32_t a, uint32_t b, uint32_t c, const Bytes& extra) {
        // A triangle entry is three corner numbers counted from 0, followed by optional nested
        // chunks for texture coordinates (0x5370) and the sub-material (0x53A8).
        return chunk(0x5361, cat({u32b(a), u32b(b), u32b(c), extra}));
    };
    const Bytes pair = {0x50, 0x00};
    auto uv = [&pair](float u, float v) { return cat({pair, f32b(u), f32b(v)}); };
    const Bytes tex = chunk(0x5370, cat({u32b(1), uv(3, 0), uv(3.1f, 1), uv(3.2f, 2)}));
    // The points lie on a parabola, (p, p², p/2), so no three of them are in line. The repeated
    // corner is therefore the one degenerate triangle, and the other three have a real area.
    Bytes points = u32b(5);
    for (float p : {0.f, 1.f, 2.f, 3.f, 4.f})
        points = cat({points, chunk(0x5351, pointb(p, p * p, 0.5f * p))});
    const Bytes record = chunk(
        0x5130,
        cat({chunk(0x5010, u32b(1)), chunk(0x5350, points),
             chunk(0x5360, cat({u32b(4), entry(0, 1, 2, chunk(0x53A8, u32b(2))),
                                entry(1, 1, 3, chunk(0x53A8, u32b(2))), entry(0, 2, 3, {}),
                                entry(0, 3, 4, cat({tex, chunk(0x53A8, u32b(1))}))}))}));
    const Bytes textures =
        chunk(0x3000, chunk(0x3100, cat({chunk(0x3110, stringb(u"t")),
                                         chunk(0x3120, cat({u32b(1), u32b(1),
                                                            u32b(static_cast<uint32_t>(
                                                                deflate({1, 2, 3}).size())),
                                                            deflate({1, 2, 3})}))})));
    // Two materials are needed because sub-material numbers 1 and 2 both occur in the record and
    // have to resolve to different objects.
    Bytes mats;
    for (auto name : {u"デフォルト", u"m"})
        mats = cat({mats, chunk(0x2100, chunk(0x2110, stringb(name)))});
    writeAll(folder.file("m.vlm"),
             fileOfStream(cat({headerChunks(), chunk(0x2000, mats), textures,
                               chunk(0x5000, record)})));
    CTalvixDoc doc;
    ASSERT_TRUE(openInto(doc, folder.file("m.vlm")));
    ASSERT_EQ(doc.m_figures.size(), 1u);
    auto* mesh = static_cast<Na3DViewTPolyMesh*>(doc.m_figures[0]);
    // Triangles 0, 2 and 3 of the file become 0, 1 and 2 of the mesh, and their data must move
    // along with them. If the data were matched by file position, mesh triangle 1 would take the
    // second material from the refused entry, and mesh triangle 2 would have no texture
    // coordinates.
    ASSERT_EQ(mesh->getTriangleCount(), 3);
    EXPECT_EQ(mesh->getSubMaterial(0), doc.m_materials[1]);
    EXPECT_EQ(mesh->getSubMaterial(1), nullptr);
    EXPECT_EQ(mesh->getSubMaterial(2), doc.m_materials[0]);
    EXPECT_EQ(mesh->getTexCoords(1, 0), nullptr);
    ASSERT_NE(mesh->getTexCoords(2, 0), nullptr);
    // The middle corner's u is 3.1, which shows that the corners keep their order and that values
    // above 1 are not wrapped into the range 0 to 1.
    EXPECT_EQ(mesh->getTexCoords(2, 0)->u[1], 3.1f);
    EXPECT_EQ(mesh->getTexCoords(2, 0)->texture, doc.m_textures[0]);
}

TEST(NativeRecords, CameraPathKeysTravelAsEyeAndEyeRelativeVectors) {
    Folder folder;
    CTalvixDoc doc;
    doc.m_groups.push_back(new Na3DViewFigureGroup(L"g", 0));
    // The three lists hold, key by key, the eye, the look-at point and a third point, all as
    // absolute positions. In the file the last two become differences from the eye: the second
    // key's (2, 5, 0) and (2, 0, 3) turn into (0, 5, 0) and (0, 0, 3).
    auto* path = new Na3DViewCameraPath(NaCameraPathFigure(
        {Na3DPoint(1, 0, 0), Na3DPoint(2, 0, 0)}, {Na3DPoint(10, 0, 0), Na3DPoint(2, 5, 0)},
        {Na3DPoint(1, 0, 1), Na3DPoint(2, 0, 3)}));
    path->setName(L"経路A");
    path->m_shown = false;
    doc.m_groups[0]->addFigure(path, nullptr);
    // A path without keys writes nothing.
    doc.m_figures = {path, new Na3DViewCameraPath()};
    const Bytes section = figureSection(doc, folder);
    const auto records = chunksIn(section, 0, section.size());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].tag, 0x51A0);
    const auto fields = children(section, records[0]);
    EXPECT_EQ(tagsOf(fields), (std::vector<uint16_t>{0x5020, 0x5028, 0x5950, 0x5900}))
        << "no material; group, shown flag, name, keys";
    const Chunk* keys = find(fields, 0x5900);
    // The payload is a four-byte count and two keys of 66 bytes. Each key is a six-byte header and
    // 60 bytes: three chunks of 6 + 14, where 14 is a two-byte type and three floats.
    ASSERT_EQ(keys->size, 4u + 2 * 66);
    EXPECT_EQ(get32(section.data() + keys->at), 2u);
    // The first key: key chunk of 60 bytes, the eye as a typed point, the look-at point as the
    // typed direction (9, 0, 0) from the eye.
    const uint8_t* key = section.data() + keys->at + 4;
    const Bytes want = cat({Bytes{0x10, 0x59, 60, 0, 0, 0},
                            Bytes{0x20, 0x59, 14, 0, 0, 0}, pointb(1, 0, 0),
                            Bytes{0x30, 0x59, 14, 0, 0, 0}, Bytes{0x30, 0x00}, f32b(9), f32b(0),
                            f32b(0), Bytes{0x40, 0x59, 14, 0, 0, 0}, Bytes{0x30, 0x00}, f32b(0),
                            f32b(0), f32b(1)});
    EXPECT_EQ(Bytes(key, key + 66), want);

    CTalvixDoc back;
    ASSERT_TRUE(openInto(back, folder.file("d.vlm")));
    ASSERT_EQ(back.m_figures.size(), 1u);
    auto* read = dynamic_cast<Na3DViewCameraPath*>(back.m_figures[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getName(), L"経路A");
    EXPECT_FALSE(read->isShown());
    // The group has to be the loaded document's own object, found again by its number, and not the
    // one in `doc`.
    EXPECT_EQ(read->getGroup(), back.m_groups[0]);
    ASSERT_EQ(read->path().getKeyCount(), 2);
    // Two keys with three points each give six control points. Comparing them as absolute
    // positions shows that the reader adds the eye back to the stored directions.
    for (int c = 0; c < 6; ++c) {
        Na3DPoint got, wanted;
        read->path().getControlPoint(got, c);
        path->path().getControlPoint(wanted, c);
        expectPoint(got, wanted);
    }

    // Another writer's records: one without a name and with no keys, one with an empty name.
    const Bytes records2 = cat({chunk(0x51A0, chunk(0x5900, u32b(0))),
                                chunk(0x51A0, chunk(0x5950, stringb(u"")))});
    writeAll(folder.file("other.vlm"), documentWithFigures(records2));
    CTalvixDoc other;
    ASSERT_TRUE(openInto(other, folder.file("other.vlm")));
    ASSERT_EQ(other.m_figures.size(), 2u);
    for (Na3DViewFigureBase* f : other.m_figures) {
        auto* p = dynamic_cast<Na3DViewCameraPath*>(f);
        ASSERT_NE(p, nullptr);
        // A missing name and an empty one both end as the default name.
        EXPECT_EQ(p->getName(), L"カメラ経路");
        // A key count of 0 and a missing key chunk both load as a path without keys. Reading is
        // more lenient than saving here, since saving leaves such a path out.
        EXPECT_EQ(p->path().getKeyCount(), 0);
    }
}

}  // namespace native_records_test_file

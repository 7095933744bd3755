// Lying files: every way a file can misstate itself gets its message and leaves the open document
// and the read target as they were; cancelling and progress.
#include "NativeTestSupport.h"
#include "fileio/native/NaNativeHooks.h"

using namespace nt;

namespace {

const std::wstring kBroken = L"ファイルが壊れています。";
const std::wstring kVersion = L"このバージョンのファイルは読み込めません。";
const std::wstring kCannotOpen = L"ファイルが開けません。";

// A file whose chunk stream is `stream` with the given block size.
Bytes fileWith(const Bytes& stream, uint32_t blockSize = 0x8FFFF) {
    return fileOfStream(stream, blockSize);
}

Bytes material(const std::u16string& name) {
    return chunk(0x2100, chunk(0x2110, stringb(name)));
}

// A valid document: one material, one group, one texture and a point in the group.
Bytes validStream() {
    const Bytes image = deflate({1, 2, 3});
    return cat(
        {headerChunks(), chunk(0x2000, material(u"デフォルト")),
         chunk(0x3000,
               chunk(0x3100, cat({chunk(0x3110, stringb(u"t")),
                                  chunk(0x3120, cat({u32b(1), u32b(1), u32b(uint32_t(image.size())),
                                                     image}))}))),
         chunk(0x4000, chunk(0x4100, chunk(0x4110, stringb(u"g")))),
         chunk(0x5000, chunk(0x5110, cat({chunk(0x5010, u32b(1)), chunk(0x5020, u32b(1)),
                                          pointb(1, 2, 3)})))});
}

Bytes withFigures(const Bytes& records) {
    const Bytes image = deflate({1, 2, 3});
    return cat(
        {headerChunks(), chunk(0x2000, material(u"デフォルト")),
         chunk(0x3000,
               chunk(0x3100, cat({chunk(0x3110, stringb(u"t")),
                                  chunk(0x3120, cat({u32b(1), u32b(1), u32b(uint32_t(image.size())),
                                                     image}))}))),
         chunk(0x4000, chunk(0x4100, chunk(0x4110, stringb(u"g")))), chunk(0x5000, records)});
}

// A document of one joint group whose chunk holds `fields` after its name, and one point figure
// in it.
Bytes withJoint(const Bytes& fields) {
    return cat({headerChunks(), chunk(0x2000, material(u"デフォルト")),
                chunk(0x4000, chunk(0x4100, cat({chunk(0x4110, stringb(u"j")), fields}))),
                chunk(0x5000, chunk(0x5110, cat({chunk(0x5020, u32b(1)), pointb(1, 2, 3)})))});
}

Bytes floats(int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) b = cat({b, f32b(i == 0 || i == 5 || i == 10 ? 1.f : 0.f)});
    return b;
}

// A rotation bone whose one member record holds `record` after the figure number.
Bytes skin(const Bytes& record) {
    return withJoint(cat({chunk(0x4140, u32b(2)),
                          chunk(0x4200, chunk(0x4220, chunk(0x4230, cat({u32b(1), record}))))}));
}

Bytes corrupted(Bytes file, size_t at, uint8_t value) {
    file[at] = value;
    return file;
}

Bytes cut(Bytes file, size_t size) {
    file.resize(size);
    return file;
}

// Two blocks of a 1000-byte block size whose first inflates to `firstSize` bytes.
Bytes twoBlocks(size_t firstSize) {
    Bytes stream = validStream();
    stream.resize(2000, 0);
    return container({deflate(Bytes(stream.begin(), stream.begin() + firstSize)),
                      deflate(Bytes(stream.begin() + firstSize, stream.end()))},
                     1000);
}

}  // namespace

TEST(NativeBrokenFiles, EveryLyingFileGetsItsMessageAndChangesNothing) {
    Folder folder;
    const Bytes valid = fileWith(validStream());
    const Bytes bigStream = [] {
        // A stream of three 1000-byte blocks and a bit.
        Bytes s = validStream();
        Bytes pad = chunk(0x7777, Bytes(3000, 0x5A));
        return cat({s, pad});
    }();
    const Bytes threeBlocks = fileWith(bigStream, 1000);
    std::vector<size_t> blockStarts;
    for (size_t at = 12; at + 4 <= threeBlocks.size(); at += 4 + get32(threeBlocks.data() + at))
        blockStarts.push_back(at);
    ASSERT_GE(blockStarts.size(), 4u);
    const Bytes noisyBlock = [&valid] {
        Bytes f = valid;
        f.push_back(0);  // a byte after the zlib stream inside the block
        f[12] += 1;
        return f;
    }();

    // A subdivision record of three vertices and the one face entry given.
    auto triangleSubdiv = [](const Bytes& faceEntry) {
        Bytes vertices = u32b(3);
        for (float x : {0.f, 1.f, 2.f})
            vertices = cat({vertices, chunk(0x6210, pointb(x, x * x, 0))});
        return fileWith(withFigures(
            chunk(0x51A8, cat({chunk(0x6200, vertices),
                               chunk(0x6300, cat({u32b(1), chunk(0x6310, faceEntry)}))}))));
    };

    struct Case {
        const char* what;
        Bytes file;
        std::wstring message;
    };
    const std::vector<Case> cases = {
        {"empty", {}, kBroken},
        {"another magic", corrupted(valid, 2, 'x'), kBroken},
        {"version 2", corrupted(valid, 3, 2), kVersion},
        {"header only", cut(valid, 12), kBroken},
        {"header cut", cut(valid, 9), kBroken},
        {"block size 0", container({deflate(validStream())}, 0), kBroken},
        {"block size huge", container({deflate(validStream())}, 0xFFFFFFFF), kBroken},
        {"length past the end", cut(valid, valid.size() - 1), kBroken},
        {"length cut", cat({valid, Bytes{1, 0}}), kBroken},
        {"cut after block 1", cut(threeBlocks, blockStarts[1]), kBroken},
        {"cut after block 2", cut(threeBlocks, blockStarts[2]), kBroken},
        {"cut after block 3", cut(threeBlocks, blockStarts[3]), kBroken},
        {"cut inside a chunk", fileWith(cut(validStream(), validStream().size() - 5)), kBroken},
        {"middle block inflates short", twoBlocks(999), kBroken},
        {"middle block inflates long", twoBlocks(1001), kBroken},
        {"bytes after a block's stream", noisyBlock, kBroken},
        {"corrupt zlib", corrupted(valid, valid.size() - 3, 0xFF), kBroken},
        {"chunk larger than its parent",
         fileWith(cat({headerChunks(), chunk(0x2000, cat({u32b(0)}))})), kBroken},
        {"string longer than its chunk",
         fileWith(cat({headerChunks(),
                       chunk(0x2000, chunk(0x2100, chunk(0x2110, cat({Bytes{0x10, 0x05},
                                                                      u32b(0xFFFFFFFF)}))))})),
         kBroken},
        {"image larger than its data",
         fileWith(cat({headerChunks(),
                       chunk(0x3000, chunk(0x3100, chunk(0x3120, cat({u32b(65535), u32b(65535),
                                                                      u32b(8), deflate({0})}))))})),
         kBroken},
        {"grid larger than its chunk",
         fileWith(withFigures(
             chunk(0x51B0, chunk(0x6500, cat({u32b(0x10000), u32b(0x10000), f32b(1)}))))),
         kBroken},
        {"grid of no columns",
         fileWith(withFigures(chunk(0x51B0, chunk(0x6500, cat({u32b(0), u32b(3)}))))), kBroken},
        {"negative field width",
         fileWith(withFigures(chunk(0x51B0, chunk(0x6510, cat({f32b(-1), f32b(1)}))))), kBroken},
        {"point count larger than its chunk",
         fileWith(withFigures(chunk(0x5130, chunk(0x5350, u32b(0x7FFFFFFF))))), kBroken},
        {"segment count larger than its chunk",
         fileWith(withFigures(chunk(0x5128, chunk(0x5410, u32b(1000))))), kBroken},
        {"group number out of range",
         fileWith(withFigures(chunk(0x5110, cat({chunk(0x5020, u32b(2)), pointb(0, 0, 0)})))),
         kBroken},
        {"group number 0",
         fileWith(withFigures(chunk(0x5110, cat({chunk(0x5020, u32b(0)), pointb(0, 0, 0)})))),
         kBroken},
        {"material number out of range",
         fileWith(withFigures(chunk(0x5110, cat({chunk(0x5010, u32b(2)), pointb(0, 0, 0)})))),
         kBroken},
        // The text figure is made before its material is looked up (found by fuzzing: it was
        // lost, with its text image, when the lookup failed).
        {"text figure with a material number out of range",
         fileWith(withFigures(chunk(0x513B, chunk(0x5010, u32b(2))))), kBroken},
        {"texture number out of range",
         fileWith(withFigures(chunk(0x5120, chunk(0x5330, cat({u32b(2), Bytes(30, 0)}))))),
         kBroken},
        {"a point that is not a number",
         fileWith(withFigures(chunk(0x5110, pointb(1, std::nanf(""), 0)))), kBroken},
        {"a typed value of another type",
         fileWith(
             withFigures(chunk(0x5118, chunk(0x5311, cat({Bytes{0x30, 0x00}, Bytes(12, 0)}))))),
         kBroken},
        {"an unknown light kind", fileWith(withFigures(chunk(0x5190, chunk(0x5800, u32b(9))))),
         kBroken},
        {"a warp triple cut short",
         fileWith(
             withFigures(chunk(0x5150, chunk(0x0600, chunk(0x0610, cat({f32b(1), f32b(2)})))))),
         kBroken},
        {"a metaball centre of another type",
         fileWith(
             withFigures(chunk(0x5150, chunk(0x5500, cat({Bytes{0x30, 0x00}, Bytes(12, 0)}))))),
         kBroken},
        {"a metaball cut inside its record",
         fileWith(
             cut(withFigures(chunk(0x5168, cat({chunk(0x5570, pointb(1, 2, 3)),
                                                chunk(0x5580, cat({f32b(1), f32b(2), f32b(3)}))}))),
                 withFigures({}).size() + 6 + 20 + 10)),
         kBroken},
        {"camera-path key count larger than its chunk",
         fileWith(withFigures(chunk(0x51A0, chunk(0x5900, cat({u32b(0x10000000), Bytes(66, 0)}))))),
         kBroken},
        {"a camera-path key cut short",
         fileWith(withFigures(chunk(0x51A0, chunk(0x5900, cat({u32b(1), Bytes(40, 0)}))))),
         kBroken},
        {"a camera-path eye of another type",
         fileWith(withFigures(chunk(
             0x51A0, chunk(0x5900, cat({u32b(1), Bytes(12, 0), Bytes{0x30, 0x00}, Bytes(12, 0),
                                        Bytes(6, 0), pointb(0, 0, 1), Bytes(6, 0),
                                        pointb(0, 0, 1)}))))),
         kBroken},
        {"subdivision vertex count larger than its chunk",
         fileWith(withFigures(chunk(0x51A8, chunk(0x6200, u32b(1000))))), kBroken},
        {"subdivision corner count larger than its chunk",
         fileWith(withFigures(
             chunk(0x51A8, chunk(0x6300, cat({u32b(1), chunk(0x6310, u32b(0x40000000))}))))),
         kBroken},
        {"subdivision corner naming no vertex",
         triangleSubdiv(cat({u32b(3), u32b(0), u32b(1), u32b(7)})), kBroken},
        {"an unknown joint kind", fileWith(withJoint(chunk(0x4140, u32b(9)))), kBroken},
        {"a joint centre cut short",
         fileWith(withJoint(cat({chunk(0x4140, u32b(2)), chunk(0x4150, floats(2))}))), kBroken},
        {"bone influences larger than their chunk",
         fileWith(skin(cat({chunk(0x4238, u32b(0)), chunk(0x4241, u32b(0x40000000))}))), kBroken},
        {"bind matrices larger than their chunk", fileWith(skin(chunk(0x4238, u32b(1000)))),
         kBroken},
        {"a bind matrix naming no group",
         fileWith(skin(cat({chunk(0x4238, cat({u32b(1), u32b(5), floats(12)})),
                            chunk(0x4241, cat({u32b(1), u32b(1)}))}))),
         kBroken},
        {"an influence naming group 0",
         fileWith(skin(cat({chunk(0x4238, cat({u32b(1), u32b(1), floats(12)})),
                            chunk(0x4241, cat({u32b(1), u32b(0)}))}))),
         kBroken},
        {"an animation curve of absurd degree",
         fileWith(withJoint(cat({chunk(0x4140, u32b(2)),
                                 chunk(0x4300, chunk(0x4301, chunk(0x5430, u32b(1u << 20))))}))),
         kBroken},
        {"a path knot count larger than its chunk",
         fileWith(withJoint(cat({chunk(0x4140, u32b(5)), chunk(0x4178, chunk(0x5450, u32b(1000)))}))),
         kBroken},
        {"a move path point count larger than its chunk",
         fileWith(withJoint(cat(
             {chunk(0x4140, u32b(1)),
              chunk(0x4400, chunk(0x4410, cat({u32b(1), chunk(0x4430, cat({u32b(1),
                                                chunk(0x4440, chunk(0x5440, u32b(9)))}))})))}))),
         kBroken},
        {"subdivision texture number out of range",
         triangleSubdiv(cat(
             {u32b(3), u32b(0), u32b(1), u32b(2), chunk(0x6410, cat({u32b(2), Bytes(30, 0)}))})),
         kBroken},
    };
    const std::wstring path = folder.file("lie.vlm");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(path, c.file);
        NaNativeReadTarget target;
        CTalvixDoc doc;
        naPrepareInsert(doc, target);
        const NaNativeReadResult r = naReadNativeFile(path, target);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.message, c.message);
        EXPECT_TRUE(target.figures.empty() && target.groups.empty() && target.materials.empty() &&
                    target.textures.empty());

        // Opened as the document: the open document stays as it was.
        CTalvixDoc open;
        open.m_figures.push_back(new Na3DViewPoint(Na3DPoint(9, 9, 9), open.m_materials[0]));
        open.m_memo = L"keep";
        EXPECT_FALSE(openInto(open, path));
        EXPECT_EQ(open.m_figures.size(), 1u);
        EXPECT_EQ(open.m_memo, L"keep");
    }
    // The valid file itself reads.
    writeAll(path, valid);
    CTalvixDoc doc;
    ASSERT_TRUE(openInto(doc, path));
    ASSERT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(doc.m_figures[0]->getGroup(), doc.m_groups[0]);
    std::wstring message;
    EXPECT_FALSE(openInto(doc, folder.file("missing.vlm"), &message));
    EXPECT_EQ(message, kCannotOpen);
}

namespace {

struct Recorder : NaReadProgress {
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    std::atomic<bool>* cancelAt = nullptr;
    size_t cancelAfter = 0;
    void report(uint64_t shown, uint64_t total) override {
        calls.emplace_back(shown, total);
        if (cancelAt && calls.size() == cancelAfter) *cancelAt = true;
    }
};

}  // namespace

TEST(NativeBrokenFiles, ProgressStaysWithinTheTotalAndCancellingStopsTheRead) {
    Folder folder;
    const std::wstring path = folder.file("big.vlm");
    Bytes stream = validStream();
    for (int i = 0; i < 7000; ++i) stream = cat({stream, chunk(0x7777, Bytes(94, 1))});
    writeAll(path, fileWith(stream));
    {
        NaNativeReadTarget target;
        CTalvixDoc doc;
        naPrepareInsert(doc, target);
        Recorder progress;
        ASSERT_TRUE(naReadNativeFile(path, target, &progress).ok());
        ASSERT_GE(progress.calls.size(), 10u) << "about one report per 50000 bytes";
        const uint64_t total = progress.calls.front().second;
        EXPECT_EQ(total, 2u * 0x8FFFF) << "two blocks";
        for (auto [shown, t] : progress.calls) {
            EXPECT_LE(shown, t);
            EXPECT_EQ(t, total);
        }
        EXPECT_LT(progress.calls.back().first, total) << "a short last block never shows 100";
    }
    NaNativeReadTarget target;
    CTalvixDoc doc;
    naPrepareInsert(doc, target);
    std::atomic<bool> cancel{false};
    Recorder progress;
    progress.cancelAt = &cancel;
    progress.cancelAfter = 3;
    const NaNativeReadResult r = naReadNativeFile(path, target, &progress, &cancel);
    EXPECT_EQ(r.code, 5);
    EXPECT_TRUE(r.message.empty());
    EXPECT_EQ(progress.calls.size(), 3u) << "the read stops at the next read after the cancel";
    EXPECT_TRUE(target.figures.empty());
}

namespace {

// A document of one metaball of `kind` (0 ball, 1 line, 2 box) whose warp chain holds `set`'s
// values, saved as it is (the writer stores whatever the chain holds).
std::wstring savedWarp(const Folder& folder, const char* name, int kind,
                       void (*set)(Na3DVImplicitWarp&)) {
    CTalvixDoc doc;
    Na3DViewMetaFigure* f = nullptr;
    if (kind == 0) {
        auto* ball = new Na3DViewMetaBall;
        ball->setGeometry(new NaMetaBallFigure(1, 2, 0.5, Na3DPoint(1, 2, 3), 0, 0, 0, ball));
        f = ball;
    } else if (kind == 1) {
        auto* line = new Na3DViewMetaLine;
        line->setGeometry(new NaMetaLineFigure(
            1, 1, 2, 0.5, Na3DSegment(Na3DPoint(0, 0, 0), Na3DPoint(3, 0, 0)), 0, 0, 0, line));
        f = line;
    } else {
        auto* box = new Na3DViewMetaBox;
        box->setGeometry(
            new NaMetaBoxFigure(1, 2, 3, 4, 0.5, 0, 0, 0, 0.2, Na3DPoint(0, 0, 0), 0, 0, 0, box));
        f = box;
    }
    f->setMaterial(doc.m_materials.front());
    auto* warp = new Na3DVImplicitWarp;
    warp->setExtent(2, 2, 2);
    set(*warp);
    f->setWarp(warp);
    doc.m_figures.push_back(f);
    const std::wstring path = folder.file(name);
    save(doc, path);
    return path;
}

}  // namespace

// A warp value no sound document holds (a flipped byte's 1e30, a wring of a million) would have
// the polygoniser throw or run for minutes once the figure joins the document: the reader refuses
// the file as broken, and neither an open nor a merge changes the open document.
TEST(NativeBrokenFiles, AbsurdWarpValuesAreABrokenFile) {
    Folder folder;
    const struct {
        const char* name;
        int kind;
        void (*set)(Na3DVImplicitWarp&);
    } refused[] = {
        {"scale.vlm", 0, [](Na3DVImplicitWarp& w) { w.setScale(1e30f, 1, 1); }},
        {"shear.vlm", 0, [](Na3DVImplicitWarp& w) { w.setShear(1e30f, 0, 0); }},
        {"wring.vlm", 0, [](Na3DVImplicitWarp& w) { w.setWring(1e6f, 1e6f, 1e6f); }},
        {"byte.vlm", 1, [](Na3DVImplicitWarp& w) { w.setWring(0, 0, 2.5e30f); }},
        {"move.vlm", 2, [](Na3DVImplicitWarp& w) { w.setTranslation(0, -1e30f, 0); }},
        {"twist.vlm", 2, [](Na3DVImplicitWarp& w) { w.setTwist(0, 0, 1e30f); }},
        {"bend.vlm", 1, [](Na3DVImplicitWarp& w) { w.setBend(1e30f, 0, 0); }},
    };
    for (const auto& c : refused) {
        const std::wstring path = savedWarp(folder, c.name, c.kind, c.set);
        CTalvixDoc doc;
        doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(9, 9, 9), doc.m_materials.front()));
        doc.m_modified = true;
        std::wstring message;
        EXPECT_FALSE(openInto(doc, path, &message)) << c.name;
        EXPECT_EQ(message, kBroken) << c.name;
        EXPECT_FALSE(insertInto(doc, path, &message)) << c.name;
        EXPECT_EQ(message, kBroken) << c.name;
        ASSERT_EQ(doc.m_figures.size(), 1u) << c.name;
        EXPECT_EQ(doc.m_figures[0]->getType(), kFigPoint);
        EXPECT_TRUE(doc.m_modified);
        EXPECT_EQ(doc.m_materials.size(), 1u);
    }
    // A chain at the dialog's far ends still reads, with its values.
    const std::wstring path = savedWarp(folder, "far.vlm", 0, [](Na3DVImplicitWarp& w) {
        w.setScale(5, 0.1f, 5);
        w.setShear(100, -100, 0);
        w.setBend(360, 0, 0);
        w.setWring(0.8f, 0, 0);
    });
    CTalvixDoc doc;
    ASSERT_TRUE(openInto(doc, path));
    ASSERT_EQ(doc.m_figures.size(), 1u);
    const Na3DVImplicitWarp* w = static_cast<Na3DViewMetaFigure*>(doc.m_figures[0])->getWarp();
    ASSERT_NE(w, nullptr);
    float x, y, z;
    w->getScale(x, y, z);
    EXPECT_FLOAT_EQ(y, 0.1f);
    w->getShear(x, y, z);
    EXPECT_FLOAT_EQ(y, -100);
}

namespace {

// A point whose addition to a document fails the way a metaball surface fails for want of
// memory, and one that records what it was told.
struct TellingPoint : Na3DViewPoint {
    TellingPoint(bool fail, Na3DViewMaterial* m) : Na3DViewPoint(Na3DPoint(1, 1, 1), m), fail(fail) {}
    void onAdded(CTalvixDoc* doc) override {
        ++added;
        if (fail) throw std::bad_alloc();
        Na3DViewPoint::onAdded(doc);
    }
    void onErased(CTalvixDoc* doc) override {
        ++erased;
        Na3DViewPoint::onErased(doc);
    }
    bool fail;
    int added = 0, erased = 0;
};

}  // namespace

TEST(NativeBrokenFiles, FiguresThatCannotBeAddedLeaveTheDocumentAsItWas) {
    CTalvixDoc doc;
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(9, 9, 9), doc.m_materials.front()));
    TellingPoint first(false, doc.m_materials.front()), second(false, doc.m_materials.front()),
        failing(true, doc.m_materials.front());
    const std::vector<Na3DViewFigureBase*> figures = {&first, &second, &failing};
    EXPECT_FALSE(naAddFiguresToDocument(doc, figures));
    ASSERT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(doc.m_figures[0]->getType(), kFigPoint);
    // Every figure that was told it joined was told it left, the failing one included.
    EXPECT_EQ(first.erased, 1);
    EXPECT_EQ(second.erased, 1);
    EXPECT_EQ(failing.erased, 1);

    failing.fail = false;
    EXPECT_TRUE(naAddFiguresToDocument(doc, figures));
    EXPECT_EQ(doc.m_figures.size(), 4u);
    doc.m_figures.resize(1);
}

// The seed of fuzz_vlm_chunks: the inflated chunk stream of a document with every figure kind
// and every metaball holding a warp chain with every parameter set. Written only when asked:
// VELMORA_FUZZ_SEED=fuzz/corpus/vlm_chunks/rich.chunks test_fileio
//   --gtest_also_run_disabled_tests --gtest_filter='*WriteChunkStreamSeed'
TEST(NativeBrokenFiles, DISABLED_WriteChunkStreamSeed) {
    const char* out = std::getenv("VELMORA_FUZZ_SEED");
    ASSERT_NE(out, nullptr);
    CTalvixDoc doc;
    buildRichDocument(doc, false);
    for (Na3DViewMetaFigure* m : allMetaballs(doc.m_materials.front())) {
        if (!m->getWarp()) m->setWarp(fullWarp());
        doc.m_figures.push_back(m);
    }
    Folder folder;
    const std::wstring path = folder.file("rich.vlm");
    save(doc, path);
    writeAll(QString::fromUtf8(out).toStdWString(), streamOf(readAll(path)));
}

namespace {

Bytes quadb(float x, float y, float z, float w) {
    Bytes b = {0x40, 0x00};
    for (float v : {x, y, z, w}) b = cat({b, f32b(v)});
    return b;
}

Bytes knotsb(std::initializer_list<float> knots) {
    Bytes b = u32b(static_cast<uint32_t>(knots.size()));
    for (float k : knots) b = cat({b, f32b(k)});
    return b;
}

// A straight NURBS curve record of degree `degree` with `extra` chunks after its own.
Bytes curveRecord(uint32_t degree, const Bytes& extra = {}) {
    return chunk(0x5140, cat({chunk(0x5010, u32b(1)), chunk(0x5430, u32b(degree)),
                              chunk(0x5440, cat({u32b(2), chunk(0x5441, quadb(0, 0, 0, 1)),
                                                 chunk(0x5441, quadb(1, 0, 0, 1))})),
                              chunk(0x5450, knotsb({0, 0, 1, 1})), extra}));
}

// A flat bilinear NURBS surface record of degrees (u, v) with `extra` chunks after its own.
Bytes surfaceRecord(uint32_t u, uint32_t v, const Bytes& extra = {}) {
    Bytes net = cat({u32b(2), u32b(2)});
    for (float y : {0.f, 1.f})
        for (float x : {0.f, 1.f}) net = cat({net, chunk(0x5481, quadb(x, y, 0, 1))});
    return chunk(0x5148, cat({chunk(0x5010, u32b(1)), chunk(0x5470, cat({u32b(u), u32b(v)})),
                              chunk(0x5480, net),
                              chunk(0x5490, cat({knotsb({0, 0, 1, 1}), knotsb({0, 0, 1, 1})})),
                              chunk(0x5498, Bytes{0, 0}), extra}));
}

// A surface trim holding `curves` (a model-space curve 0x54B2, a parameter-space one 0x54B8).
Bytes trim(const Bytes& curves) {
    return chunk(0x54B0, chunk(0x54B1, cat({u32b(1), curves})));
}

}  // namespace

// A degree far beyond any control net, in a NURBS curve, either direction of a surface or
// either kind of trim, makes the file broken rather than a figure that evaluation would choke
// on; a broken point list in a parameter-space trim still breaks the file. A chunk that belongs
// to another record is skipped by its size, whatever it holds.
TEST(NativeBrokenFiles, NurbsDegreesBeyondAnyNetAreABrokenFile) {
    Folder folder;
    const Bytes absurdDegree = chunk(0x5430, u32b(1u << 20));
    const struct {
        const char* what;
        Bytes record;
        int type;  // the figure read, or -1 for a broken file
    } cases[] = {
        {"sound curve", curveRecord(1), kFigNurbsCurve},
        {"curve of degree 1025", curveRecord(1025), -1},
        {"curve of degree 2^32-1", curveRecord(0xFFFFFFFFu), -1},
        {"sound surface", surfaceRecord(1, 1), kFigNurbsSurface},
        {"surface of absurd u degree", surfaceRecord(1u << 20, 1), -1},
        {"surface of absurd v degree", surfaceRecord(1, 5000), -1},
        {"model-space trim of absurd degree",
         surfaceRecord(1, 1, trim(chunk(0x54B2, absurdDegree))), -1},
        {"parameter-space trim of absurd degree",
         surfaceRecord(1, 1, trim(chunk(0x54B8, absurdDegree))), -1},
        {"parameter-space trim with a point list longer than its chunk",
         surfaceRecord(1, 1, trim(chunk(0x54B8, chunk(0x5440, u32b(9))))), -1},
        {"curve holding a surface's degrees",
         curveRecord(1, chunk(0x5470, cat({u32b(1u << 20), u32b(1u << 20)}))), kFigNurbsCurve},
        {"curve holding trim points", curveRecord(1, chunk(0x54B9, u32b(0xFFFFFFFFu))),
         kFigNurbsCurve},
        {"surface holding a curve's degree", surfaceRecord(1, 1, absurdDegree),
         kFigNurbsSurface},
    };
    const std::wstring path = folder.file("degree.vlm");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(path, fileWith(withFigures(c.record)));
        CTalvixDoc doc;
        std::wstring message;
        const bool read = openInto(doc, path, &message);
        if (c.type < 0) {
            EXPECT_FALSE(read);
            EXPECT_EQ(message, kBroken);
            continue;
        }
        ASSERT_TRUE(read);
        ASSERT_EQ(doc.m_figures.size(), 1u);
        EXPECT_EQ(doc.m_figures[0]->getType(), c.type);
    }
}

// Files whose parts nest as trees and chains, read by the DXF and the native readers: a tree
// within the bounds opens as one reference with its exact box; one whose drawing would take too
// long (10^10 lines, or 10^7 figures that are meshes) and a chain 10^4 deep are refused with their
// messages and nothing read is kept; parts that place each other are cut where the cycle closes;
// the part command nests no deeper than a file may.
#include <gtest/gtest.h>

#include <cmath>

#include "NativeTestSupport.h"
#include "PartTreeFiles.h"
#include "document/NaPartNesting.h"

using namespace nt;

namespace {

struct TreeCase {
    const char* name;
    int depth, fan, leaves;
    std::wstring refusal;
    // Leaves that are meshes of a thousand triangles (native files only) instead of lines.
    bool meshes = false;
};

const std::vector<TreeCase>& treeCases() {
    static const std::vector<TreeCase> cases = {
        {"tree", 6, 4, 3, L""},
        // Lines are drawn unlit: 9,711,111 units of drawing, and one more line a part takes
        // 11,311,111.
        {"widest tree", 5, 10, 6, L""},
        {"tree drawing too long", 5, 10, 7, naTooManyNestedFiguresMessage()},
        {"tree of 10^10 figures", 10, 10, 1, naTooManyNestedFiguresMessage()},
        {"tree of 2^40 figures", 40, 2, 1, naTooManyNestedFiguresMessage()},
        {"deepest chain", kNaMostNestingLevels - 1, 1, 1, L""},
        {"chain 10^4 deep", 10000, 1, 1, naPartsNestTooDeepMessage()},
        // 111 references to meshes: few figures, 10^5 triangles.
        {"tree of meshes", 2, 10, 1, L"", true},
        // 9,111,110 figures, 8 x 10^9 triangles.
        {"widest tree of meshes", 6, 10, 8, naTooManyNestedFiguresMessage(), true},
    };
    return cases;
}

void expectTreeBox(const TreeCase& c, Na3DViewFigureBase* top) {
    double got[6], want[6];
    top->getBoundingBox(got[0], got[1], got[2], got[3], got[4], got[5]);
    part_tree::expectedBox(c.depth, c.fan, c.leaves, want);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], 1e-6) << c.name << " " << k;
}

}  // namespace

TEST(PartTreeFiles, DxfTreesOpenWithTheirBoxOrAreRefusedWithNothingKept) {
    for (const TreeCase& c : treeCases()) {
        if (c.meshes) continue;
        const QByteArray bytes = part_tree::dxf(c.depth, c.fan, c.leaves);
        ASSERT_LT(bytes.size(), 1 << 20) << c.name;
        CTalvixDoc doc;
        NaDxfReadResult r = readDxfBytes(bytes, doc);
        EXPECT_EQ(r.message, c.refusal) << c.name;
        if (!c.refusal.empty()) {
            EXPECT_TRUE(r.figures.empty()) << c.name;
            EXPECT_TRUE(r.items.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(r.figures.size(), 1u) << c.name;
        EXPECT_EQ(r.items.parts().size(), static_cast<size_t>(c.depth + 1)) << c.name;
        expectTreeBox(c, r.figures[0]);
    }
}

TEST(PartTreeFiles, NativeTreesOpenWithTheirBoxOrAreRefusedWithNothingKept) {
    Folder folder;
    for (const TreeCase& c : treeCases()) {
        CTalvixDoc file;
        part_tree::build(file, c.depth, c.fan, c.leaves,
                         c.meshes ? part_tree::meshLeaf(500) : part_tree::segmentLeaf);
        const std::wstring path = folder.file("tree.vlm");
        save(file, path);
        ASSERT_LT(readAll(path).size(), 1u << 20) << c.name;
        for (const bool merging : {false, true}) {
            CTalvixDoc doc;
            NaNativeReadTarget target;
            if (merging) {
                naPrepareInsert(doc, target);
            } else {
                NaNativeSettings present;
                naTakeDocumentSettings(doc, present);
                naPrepareOpen(doc, target, present);
            }
            const NaNativeReadResult r = naReadNativeFile(path, target);
            EXPECT_EQ(r.message, c.refusal) << c.name << " " << merging;
            if (!c.refusal.empty()) {
                EXPECT_EQ(r.code, 1) << c.name;
                EXPECT_TRUE(target.figures.empty() && target.parts.empty()) << c.name;
                continue;
            }
            ASSERT_TRUE(r.ok()) << c.name;
            ASSERT_EQ(target.figures.size(), 1u) << c.name;
            EXPECT_EQ(target.parts.size(), static_cast<size_t>(c.depth + 1)) << c.name;
            if (!c.meshes) expectTreeBox(c, target.figures[0]);
        }
    }
}

TEST(PartTreeFiles, NativePartsThatPlaceEachOtherAreCutWhereTheCycleCloses) {
    // No writer of the format makes them, but a file can hold them: the first part places the
    // second, which places the first back and itself.
    Folder folder;
    CTalvixDoc file;
    part_tree::build(file, 1, 1);
    Na3DViewFigureBlock* first = file.m_parts[0];
    Na3DViewFigureBlock* second = file.m_parts[1];
    auto place = [](Na3DViewFigureBlock* into, Na3DViewFigureBlock* part) {
        auto* r = new Na3DViewBlockRef;
        r->setGeometry(new NaBlockRef(part));
        r->blockRef()->setTransformParams(4, 0, 0, 0, 0, 0, 1, 1, 1);
        std::vector<Na3DViewFigureBase*> figures = into->m_figures;
        figures.push_back(r);
        into->setFigures(figures, false);
    };
    place(first, second);
    place(second, second);
    static_cast<Na3DViewBlockRef*>(file.m_figures[0])->setBlock(first);
    save(file, folder.file("cycle.vlm"));

    CTalvixDoc doc;
    ASSERT_TRUE(openInto(doc, folder.file("cycle.vlm")));
    ASSERT_EQ(doc.m_parts.size(), 2u);
    Na3DViewFigureBlock* a = doc.m_parts[0];
    Na3DViewFigureBlock* b = doc.m_parts[1];
    ASSERT_EQ(a->m_figures.size(), 2u);
    ASSERT_EQ(b->m_figures.size(), 2u);
    // The first part keeps its reference; the second's references back are left without a part.
    EXPECT_EQ(static_cast<Na3DViewBlockRef*>(a->m_figures[1])->getBlock(), b);
    EXPECT_EQ(static_cast<Na3DViewBlockRef*>(b->m_figures[0])->getBlock(), nullptr);
    EXPECT_EQ(static_cast<Na3DViewBlockRef*>(b->m_figures[1])->getBlock(), nullptr);
    // The document's reference places the first part: its segment, and the second part, which
    // places nothing now.
    double box[6];
    doc.m_figures[0]->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
    EXPECT_NEAR(box[0], 1, 1e-6);
}

// Each part made by the part command from a reference to the part before it: the chain stops
// where the reader would refuse its file, and the deepest one the command makes opens again.
TEST(PartTreeFiles, AChainMadeByThePartCommandStopsWhereTheReaderWouldAndOpensAgain) {
    Folder folder;
    CTalvixDoc doc;
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(1, 2, 3), doc.m_materials.front()));
    Na3DViewFigureBlock* part = doc.MakePart({0}, L"P1", Na3DPoint());
    ASSERT_NE(part, nullptr);
    for (int k = 2; k <= kNaMostNestingLevels; ++k) {
        part_tree::place(doc, part);
        const std::vector<int> last = {static_cast<int>(doc.m_figures.size()) - 1};
        part = doc.MakePart(last, L"P" + std::to_wstring(k), Na3DPoint());
        ASSERT_NE(part, nullptr) << k;
    }
    part_tree::place(doc, part);
    const std::vector<int> last = {static_cast<int>(doc.m_figures.size()) - 1};
    EXPECT_EQ(doc.NewPartRefusal(last), naEditNestsTooDeepMessage());
    const int history = doc.GetHistoryPosition();
    EXPECT_EQ(doc.MakePart(last, L"P", Na3DPoint()), nullptr);
    EXPECT_EQ(doc.m_parts.size(), static_cast<size_t>(kNaMostNestingLevels));
    EXPECT_EQ(doc.GetHistoryPosition(), history);

    save(doc, folder.file("chain.vlm"));
    CTalvixDoc back;
    std::wstring message;
    ASSERT_TRUE(openInto(back, folder.file("chain.vlm"), &message)) << message;
    EXPECT_EQ(back.m_parts.size(), static_cast<size_t>(kNaMostNestingLevels));
}

// What a figure counts toward the bounds on parts is what its file keeps, so that a document
// saved at a bound opens again: every kind counts the same once saved and read back, an arc a
// hair short of a whole degree too, though single precision rounds its angle up to the degree.
TEST(PartTreeFiles, EveryFigureCountsTheSameDrawingOnceSavedAndReadBack) {
    Folder folder;
    CTalvixDoc doc;
    buildRichDocument(doc);
    doc.m_figures.push_back(new Na3DViewArc(
        Na3DArc(Na3DPoint(), Na3DPoint(0, 0, 1), Na3DPoint(1, 0, 0), 0.15707963167948968),
        doc.m_materials.front()));
    naRefreshPartBoxes(doc);
    save(doc, folder.file("rich.vlm"));
    CTalvixDoc back;
    ASSERT_TRUE(openInto(back, folder.file("rich.vlm")));
    ASSERT_EQ(back.m_figures.size(), doc.m_figures.size());
    for (size_t i = 0; i < doc.m_figures.size(); ++i)
        EXPECT_EQ(back.m_figures[i]->getDrawingWork(), doc.m_figures[i]->getDrawingWork())
            << "figure " << i << " of kind " << doc.m_figures[i]->getType();
    EXPECT_EQ(naDocumentNesting(back).work, naDocumentNesting(doc).work);
}

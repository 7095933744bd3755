// Posture files: the exact bytes, reading back, every lying file refused, and matching.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QTemporaryDir>
#include <memory>

#include "document/NaCommandComposite.h"
#include "groups/JointTestSupport.h"
#include "groups/NaGroupCommands.h"
#include "groups/NaPoseFileIO.h"
#include "support/NaDiskFailures.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, whatever the byte order of the machine; put32 does the same, so 0x0110 goes out
// as 10 01.
void put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// A chunk is a 16-bit tag, a 32-bit size and the payload. The size leaves out the six header
// bytes, and since a payload can itself be a run of chunks, a group is built by nesting calls.
Bytes chunk(uint16_t tag, const Bytes& payload) {
    Bytes b;
    put16(b, tag);
    put32(b, static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}
Bytes u32b(uint32_t v) {
    Bytes b;
    put32(b, v);
    return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// The payload is a 16-bit 1, the length of the text in bytes rather than characters, then the
// UTF-16 units with no terminator. "ab" gives 2 + 4 + 4 = 10 bytes.
Bytes nameRecord(const std::u16string& s, int lengthAdjust = 0) {
    Bytes payload;
    put16(payload, 1);
    put32(payload, static_cast<uint32_t>(s.size() * 2 + lengthAdjust));
    for (char16_t c : s) put16(payload, c);
    return chunk(0x0110, payload);
}
// Parents are numbered from 1 in file order, which leaves 0 free to mean a root; a root gets no
// 0x0120 chunk at all.
Bytes group(const std::u16string& name, uint32_t kind, int parent = 0) {
    Bytes body = nameRecord(name);
    if (parent) body = cat({body, chunk(0x0120, u32b(parent))});
    return chunk(0x0100, cat({body, chunk(0x0130, u32b(kind))}));
}
const Bytes kMagic = {0x50, 0x4F, 0x53, 0x45, 0x1A};

// NaPoseFileIO::decode hands over raw pointers that the caller must delete. Wrapping them here
// frees them even when an ASSERT leaves the test early, while m_parent links between the groups
// stay valid as long as out lives.
int decode(const Bytes& b, std::vector<std::unique_ptr<Na3DViewFigureGroup>>& out) {
    std::vector<Na3DViewFigureGroup*> raw;
    const int r = NaPoseFileIO::decode(b.data(), b.size(), raw);
    out.clear();
    for (Na3DViewFigureGroup* g : raw) out.emplace_back(g);
    return r;
}

TEST(PostureFile, OnePlainGroupIsFiftySevenBytes) {
    Na3DViewFigureGroup g(L"ab", 0);
    // 5 bytes of magic, two chunks of 10, then a group header of 6 with a payload of 26: 16 for
    // the name chunk and 10 for the kind chunk. A root of kind 0 carries neither a parent chunk
    // nor a values chunk (0x0140).
    const Bytes expected = {0x50, 0x4F, 0x53, 0x45, 0x1A, 0x10, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01,
                            0x00, 0x00, 0x00, 0x11, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                            0x00, 0x00, 0x01, 0x1A, 0x00, 0x00, 0x00, 0x10, 0x01, 0x0A, 0x00, 0x00,
                            0x00, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x61, 0x00, 0x62, 0x00, 0x30,
                            0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(NaPoseFileIO::encode(&g), expected);
}

TEST(PostureFile, JointsComeBackWithTheirShape) {
    CTalvixDoc doc;
    auto* arm = makeJoint(doc, L"腕", {2});
    auto* hand = makeJoint(doc, L"hand", {4}, arm);
    auto* plain = makeJoint(doc, L"g", {0}, arm);
    // These values have exact binary forms even in single precision, so the checks below can ask
    // for equality after the trip through the file.
    arm->setValues(0.25, 0);
    hand->setValues(1.5, -0.75);
    const Bytes file = NaPoseFileIO::encode(arm);
    std::vector<std::unique_ptr<Na3DViewFigureGroup>> read;
    ASSERT_EQ(decode(file, read), 0);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0]->m_name, L"腕");
    EXPECT_EQ(read[0]->m_parent, nullptr);
    EXPECT_EQ(read[0]->m_value1, 0.25);
    // Descendants in collectDescendants order: the last child first.
    EXPECT_EQ(read[1]->m_name, L"g");
    EXPECT_EQ(read[1]->getKind(), 0);
    EXPECT_EQ(read[1]->m_value1, 0);
    EXPECT_EQ(read[2]->m_name, L"hand");
    EXPECT_EQ(read[2]->m_parent, read[0].get());
    EXPECT_EQ(read[2]->m_value2, -0.75f);
    (void)plain;
}

TEST(PostureFile, LyingFilesAreRefusedWhole) {
    // The accepted case with a single group uses this head too, so the 2 under 0x0011 does not
    // have to equal the number of groups that follow.
    const Bytes head = cat({kMagic, chunk(0x0010, u32b(1)), chunk(0x0011, u32b(2))});
    struct Case {
        const char* what;
        Bytes file;
        int result;
    };
    Bytes truncated = cat({head, group(u"a", 2)});
    // This takes three of the four bytes of the kind, so the sizes of both the group and its last
    // sub-chunk run past the end of the file.
    truncated.resize(truncated.size() - 3);
    Bytes selfParent = cat({head, group(u"a", 2, 1)});
    // Result 2 is a refusal and 0 a success. The odd name length of 3 matches the bytes present,
    // so overrun is not what is wrong there. 0x7FFFFFFE is even and gets past a parity check, so
    // only a comparison with the bytes left can catch it. The sub-chunk of 100 bytes has just 4
    // after its header.
    const std::vector<Case> cases = {
        {"another magic", cat({Bytes{0x50, 0x4F, 0x53, 0x46, 0x1A}, group(u"a", 2)}), 2},
        {"magic cut", Bytes{0x50, 0x4F, 0x53}, 2},
        {"a chunk cut", truncated, 2},
        {"odd name length", cat({head, chunk(0x0100, chunk(0x0110, cat({Bytes{1, 0}, u32b(3),
                                                                           Bytes{0x61, 0, 0}})))}),
         2},
        {"huge name length",
         cat({head, chunk(0x0100, chunk(0x0110, cat({Bytes{1, 0}, u32b(0x7FFFFFFE)})))}), 2},
        {"name record of another tag",
         cat({head, chunk(0x0100, chunk(0x0110, cat({Bytes{2, 0}, u32b(0)})))}), 2},
        {"kind of the wrong size", cat({head, chunk(0x0100, chunk(0x0130, Bytes{2, 0}))}), 2},
        {"values of the wrong size", cat({head, chunk(0x0100, chunk(0x0140, u32b(0)))}), 2},
        {"sub-chunk larger than its group",
         cat({head, chunk(0x0100, cat({Bytes{0x30, 0x01}, u32b(100), u32b(2)}))}), 2},
        {"an unknown kind", cat({head, group(u"a", 9)}), 2},
        {"the group its own parent", selfParent, 2},
        {"a parent after the child", cat({head, group(u"a", 2, 2), group(u"b", 2)}), 2},
        {"unknown chunks are skipped",
         cat({head, chunk(0x7777, Bytes(10, 1)),
              chunk(0x0100, cat({nameRecord(u"a"), chunk(0x0555, Bytes{1}), chunk(0x0130, u32b(2))}))}),
         0},
        {"only the magic", kMagic, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<Na3DViewFigureGroup>> out;
        EXPECT_EQ(decode(c.file, out), c.result) << c.what;
        if (c.result != 0) {
            // Groups decoded before the fault was met must not reach the caller either.
            EXPECT_TRUE(out.empty()) << c.what;
        }
    }
}

// Loading matches file children to document children of the same kind by the longest common
// prefix of their names; a file root of another kind changes nothing.
TEST(PostureFile, LoadingMatchesByKindAndLongestPrefix) {
    CTalvixDoc doc;
    auto* root = makeJoint(doc, L"root", {2});
    auto* left = makeJoint(doc, L"arm_L", {2}, root);
    auto* right = makeJoint(doc, L"arm_R", {2}, root);
    auto* slide = makeJoint(doc, L"slide", {1}, root);

    Na3DViewFigureGroup fileRoot(L"x", 2), fr(L"arm_R", 2), leg(L"leg", 2), other(L"arm_R2", 1);
    for (Na3DViewFigureGroup* c : {&fr, &leg, &other}) {
        c->m_parent = &fileRoot;
        fileRoot.addChild(c);
    }
    // The root pair comes first, then the pairs in the order of the file's children. arm_R shares
    // five characters with arm_R and four with arm_L, so it takes the right arm, and a document
    // joint once taken is not offered again.
    const auto matched = naMatchPosture(root, &fileRoot);
    ASSERT_EQ(matched.size(), 4u);
    EXPECT_EQ(matched[1].first, right);  // arm_R takes arm_R
    EXPECT_EQ(matched[2].first, left);   // leg takes what is left, with no common prefix
    EXPECT_EQ(matched[3].first, slide);  // arm_R2 is a translation: only the slide fits

    QTemporaryDir dir;
    const std::wstring path = (dir.path() + QStringLiteral("/p.vps")).toStdWString();
    fileRoot.setValues(0.5, 0);
    fr.setValues(0.25, 0);
    ASSERT_TRUE(NaPoseFileIO().write(path, &fileRoot));
    std::wstring message;
    ASSERT_TRUE(NaGroupCommands::loadPosture(doc, nullptr, root, path, message));
    EXPECT_FLOAT_EQ(static_cast<float>(root->m_value1), 0.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(right->m_value1), 0.25f);
    // The whole load is one step, so a single undo takes back the root and its children together.
    ASSERT_EQ(doc.m_history.size(), 1u);
    std::wstring name;
    doc.m_history[0]->getName(name);
    EXPECT_EQ(name, L"姿勢の読み込み");
    doc.OnUndo();
    EXPECT_EQ(root->m_value1, 0);
    EXPECT_EQ(right->m_value1, 0);

    // Another kind at the root: nothing, no message, no step.
    EXPECT_FALSE(NaGroupCommands::loadPosture(doc, nullptr, slide, path, message));
    EXPECT_TRUE(message.empty());
    // Not a posture file.
    EXPECT_FALSE(NaGroupCommands::loadPosture(doc, nullptr, root, path + L"x", message));
    // No file was ever written under this name, so one that cannot be opened gets the same message
    // as a damaged one.
    EXPECT_EQ(message, L"ファイルが壊れているか、姿勢ファイルではありません。");
    // The one entry is the load undone above, which stays in the history; the refused loads added
    // nothing.
    EXPECT_EQ(doc.m_history.size(), 1u);
    // The children are declared after fileRoot and so are destroyed before it; it must not still
    // list them when its own turn comes.
    for (auto* c : {&fr, &leg, &other}) fileRoot.removeChild(c);
}

// A posture file that cannot be written leaves the one there as it was, and the user hears why in
// the words of every writer.
TEST(PostureFile, AFailedWriteSaysWhyAndKeepsTheFile) {
    CTalvixDoc doc;
    auto* root = makeJoint(doc, L"root", {2});
    // Each finger takes at least 52 bytes in the file, over 10,000 in all, so the write is certain
    // to pass the 1024-byte limit below.
    for (int i = 0; i < 200; ++i) makeJoint(doc, L"finger" + std::to_wstring(i), {2}, root);
    QTemporaryDir dir;
    const std::wstring kept = (dir.path() + QStringLiteral("/kept.vps")).toStdWString();
    Na3DViewFigureGroup small(L"small", 2);
    ASSERT_TRUE(NaPoseFileIO().write(kept, &small));
    std::vector<Na3DViewFigureGroup*> before;
    ASSERT_EQ(NaPoseFileIO().read(kept, before), 0);
    ASSERT_EQ(before.size(), 1u);
    for (Na3DViewFigureGroup* g : before) delete g;

    const struct {
        const char* what;
        std::wstring path;
        // The full disk is imitated by a limit on file size, hence EFBIG as the system's reason.
        rlim_t limit;
        std::wstring message;  // the words, then the file and the system's reason
    } cases[] = {
        {"disk full", kept, 1024,
         L"ディスク容量が足りません。\n" + kept + L": " + QString::fromLocal8Bit(std::strerror(EFBIG)).toStdWString()},
        {"missing folder", (dir.path() + QStringLiteral("/no/such/p.vps")).toStdWString(),
         RLIM_INFINITY,
         L"ファイルが書き込みモードで開けません。\n" +
             (dir.path() + QStringLiteral("/no/such/p.vps")).toStdWString() + L": " +
             QString::fromLocal8Bit(std::strerror(ENOENT)).toStdWString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring failure;
        {
            // The inner block ends the limit before the checks run, so it covers the write alone.
            NaDiskFailures::FileSizeLimit limit(c.limit);
            EXPECT_FALSE(NaPoseFileIO().write(c.path, root, &failure));
        }
        EXPECT_EQ(failure, c.message);
        std::vector<Na3DViewFigureGroup*> read;
        ASSERT_EQ(NaPoseFileIO().read(kept, read), 0);
        // The small file holds one group, where root and its fingers would read back as 201.
        EXPECT_EQ(read.size(), 1u) << "the file there stays as it was";
        for (Na3DViewFigureGroup* g : read) delete g;
    }
}

TEST(PostureFile, InitialisingResetsEachJointOnceAndUndoes) {
    CTalvixDoc doc;
    auto* a = makeJoint(doc, L"a", {2});
    auto* b = makeJoint(doc, L"b", {3}, a);
    auto* c = makeJoint(doc, L"c", {1}, b);
    a->applyJointValues(0.5, 0);
    b->applyJointValues(2, 0);
    c->applyJointValues(0.3, 0);
    // b is both listed and a descendant of a, and c is reached only through its ancestors.
    NaGroupCommands::initPosture(doc, nullptr, {a, b});
    EXPECT_EQ(a->m_value1, 0);
    // The rest value depends on the kind: 1 for kind 3, 0 for kinds 1 and 2.
    EXPECT_EQ(b->m_value1, 1);
    EXPECT_EQ(c->m_value1, 0);
    doc.OnUndo();
    EXPECT_EQ(a->m_value1, 0.5);
    EXPECT_EQ(b->m_value1, 2);
    // 0.3 has no exact binary form, so equality holds only if undo puts back the stored double
    // instead of working it out again.
    EXPECT_EQ(c->m_value1, 0.3);
}

}  // namespace

// A file whose parts nest too deep or expand to too much drawing, opened, merged ("ファイルの
// 読み込み") and pasted, and files each within the bounds that the document's parts could not
// take beside its own: the user is told why, and the document stays as it was.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include "fileio/NativeTestSupport.h"
#include "fileio/PartTreeFiles.h"
#include "document/NaPartNesting.h"
#include "figures/basic/Na3DViewPoint.h"
#include "fileio/ui/ExchangeSessionSupport.h"
#include "fileio/ui/NaLoadingFrame.h"
#include "fileio/ui/NaNativeFileCommands.h"

using namespace exchange_session;

namespace {

struct RefusedFile {
    const char* name;
    QByteArray bytes;
    std::wstring message;
};

// A document of one reference to a tree of parts, as its file's bytes. A reference that shows only
// its box keeps the views of a session from drawing what the tree expands to.
QByteArray nativeTreeBytes(int depth, int fan, int leaves = 1,
                           const part_tree::Leaf& leaf = part_tree::segmentLeaf,
                           bool boxOnly = false) {
    nt::Folder folder;
    CTalvixDoc doc;
    part_tree::place(doc, part_tree::addParts(doc, depth, fan, leaves, leaf))
        ->setDisplayMode(boxOnly ? Na3DViewBlockRef::kDrawBoxOnly : Na3DViewBlockRef::kDrawFigures);
    nt::save(doc, folder.file("tree.vlm"));
    const nt::Bytes bytes = nt::readAll(folder.file("tree.vlm"));
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

std::vector<RefusedFile> refusedFiles() {
    return {
        {"tree.dxf", part_tree::dxf(10, 10), naTooManyNestedFiguresMessage()},
        {"chain.dxf", part_tree::dxf(10000, 1), naPartsNestTooDeepMessage()},
        {"tree.vlm", nativeTreeBytes(10, 10), naTooManyNestedFiguresMessage()},
        {"chain.vlm", nativeTreeBytes(10000, 1), naPartsNestTooDeepMessage()},
        // Fewer than 10^7 figures, but 8 x 10^6 meshes of a thousand triangles each.
        {"meshes.vlm", nativeTreeBytes(6, 10, 8, part_tree::meshLeaf(500)),
         naTooManyNestedFiguresMessage()},
    };
}

void putOnClipboard(const QByteArray& file) {
    // The clipboard holds the document's own format: its length, then the file.
    QByteArray payload;
    const uint32_t n = static_cast<uint32_t>(file.size());
    for (int i = 0; i < 4; ++i) payload.append(static_cast<char>((n >> (8 * i)) & 0xFF));
    payload.append(file);
    auto* data = new QMimeData;
    data->setData(QLatin1String(NaNativeFileCommands::kClipboardType), payload);
    QGuiApplication::clipboard()->setMimeData(data);
}

bool pasteWithMenu(NaAppSession& s) {
    NaAppSession::onNextDialog(
        [](QDialog* d) { EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK"))); });
    return s.clickMenu({"編集", "貼り付け"});
}

}  // namespace

TEST(PartTreeSession, OpeningOrMergingARefusedTreeTellsWhyAndLeavesTheDocument) {
    QTemporaryDir dir;
    for (const RefusedFile& c : refusedFiles()) {
        CTalvixDoc doc;
        doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(9, 9, 9), doc.m_materials.front()));
        doc.m_modified = true;
        Messages messages;
        const QString path = writeFile(dir, QString::fromLatin1(c.name), c.bytes);
        EXPECT_FALSE(doc.OnOpenDocument(path.toStdWString(), NaLoadingFrame::instance(), false))
            << c.name;
        EXPECT_EQ(messages.texts, QStringList{QString::fromStdWString(c.message)}) << c.name;
        EXPECT_EQ(doc.m_figures.size(), 1u) << c.name;
        EXPECT_TRUE(doc.m_parts.empty()) << c.name;
        EXPECT_TRUE(doc.m_modified) << c.name;
        messages.texts.clear();
        EXPECT_FALSE(naInsertFile(doc, path)) << c.name;
        EXPECT_EQ(messages.texts, QStringList{QString::fromStdWString(c.message)}) << c.name;
        EXPECT_EQ(doc.m_figures.size(), 1u) << c.name;
        EXPECT_TRUE(doc.m_parts.empty()) << c.name;
        EXPECT_TRUE(doc.m_history.empty()) << c.name;
    }
}

TEST(PartTreeSession, PastingARefusedTreeTellsWhyAndLeavesTheDocument) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(1, 2, 3), doc.m_materials[0]));
    doc.m_sceneChanged = true;
    for (const RefusedFile& c : refusedFiles()) {
        if (!QString::fromLatin1(c.name).endsWith(QLatin1String(".vlm"))) continue;
        putOnClipboard(c.bytes);
        const int history = doc.GetHistoryPosition();
        s.messages.clear();
        ASSERT_TRUE(pasteWithMenu(s)) << c.name;
        EXPECT_EQ(s.messages, QStringList{QString::fromStdWString(c.message)}) << c.name;
        EXPECT_EQ(doc.m_figures.size(), 1u) << c.name;
        EXPECT_TRUE(doc.m_parts.empty()) << c.name;
        EXPECT_EQ(doc.GetHistoryPosition(), history) << c.name;
    }
}

// Files each within the bounds, whose parts together with the document's would not be: the
// merge is refused with the edit's message, and the document stays as it was.
TEST(PartTreeSession, MergingWhatTheDocumentsPartsCouldNotTakeTellsWhyAndLeavesTheDocument) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"tree.dxf", part_tree::dxf(4, 10, 8)},
        {"tree.vlm", nativeTreeBytes(4, 10, 8)},
    };
    for (const auto& c : files) {
        // 9,111,111 units of drawing, near the bound; the file alone is about an eighth of it.
        CTalvixDoc doc;
        part_tree::build(doc, 6, 10, 8, part_tree::triangleLeaf);
        const size_t parts = doc.m_parts.size();
        const QString path = writeFile(dir, QString::fromLatin1(c.name), c.bytes);
        {
            CTalvixDoc alone;
            ASSERT_TRUE(naInsertFile(alone, path)) << c.name;
        }
        Messages messages;
        EXPECT_FALSE(naInsertFile(doc, path)) << c.name;
        EXPECT_EQ(messages.texts,
                  QStringList{QString::fromStdWString(naEditExpandsTooMuchMessage())})
            << c.name;
        EXPECT_EQ(doc.m_figures.size(), 1u) << c.name;
        EXPECT_EQ(doc.m_parts.size(), parts) << c.name;
        EXPECT_TRUE(doc.m_history.empty()) << c.name;
        EXPECT_FALSE(doc.m_modified) << c.name;
    }
}

// A paste is taken while the document stays within the bounds, and the document it makes opens
// again; the same paste once more would pass the bound and is refused, leaving the document.
TEST(PartTreeSession, RepeatedPastesStopAtTheBoundAndWhatWasPastedOpensAgain) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    CTalvixDoc& doc = s.document();
    // One reference to 7,111,111 units of drawing.
    putOnClipboard(nativeTreeBytes(6, 10, 6, part_tree::triangleLeaf, true));
    s.messages.clear();
    ASSERT_TRUE(pasteWithMenu(s));
    EXPECT_TRUE(s.messages.isEmpty());
    const size_t figures = doc.m_figures.size(), parts = doc.m_parts.size();
    ASSERT_EQ(parts, 7u);
    const int history = doc.GetHistoryPosition();

    ASSERT_TRUE(pasteWithMenu(s));
    EXPECT_EQ(s.messages, QStringList{QString::fromStdWString(naEditExpandsTooMuchMessage())});
    EXPECT_EQ(doc.m_figures.size(), figures);
    EXPECT_EQ(doc.m_parts.size(), parts);
    EXPECT_EQ(doc.GetHistoryPosition(), history);

    nt::Folder folder;
    nt::save(doc, folder.file("pasted.vlm"));
    CTalvixDoc back;
    std::wstring message;
    EXPECT_TRUE(nt::openInto(back, folder.file("pasted.vlm"), &message)) << message;
    EXPECT_EQ(back.m_parts.size(), parts);
}

// A file whose parts nest too deep or expand to too many figures, opened, merged ("ファイルの
// 読み込み") and pasted: the user is told why, and the document stays as it was.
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

QByteArray nativeTreeBytes(int depth, int fan) {
    nt::Folder folder;
    CTalvixDoc doc;
    part_tree::build(doc, depth, fan);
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
    };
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
        // The clipboard holds the document's own format: its length, then the file.
        QByteArray payload;
        const uint32_t n = static_cast<uint32_t>(c.bytes.size());
        for (int i = 0; i < 4; ++i) payload.append(static_cast<char>((n >> (8 * i)) & 0xFF));
        payload.append(c.bytes);
        auto* data = new QMimeData;
        data->setData(QLatin1String(NaNativeFileCommands::kClipboardType), payload);
        QGuiApplication::clipboard()->setMimeData(data);
        const int history = doc.GetHistoryPosition();
        s.messages.clear();
        NaAppSession::onNextDialog(
            [](QDialog* d) { EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK"))); });
        ASSERT_TRUE(s.clickMenu({"編集", "貼り付け"})) << c.name;
        EXPECT_EQ(s.messages, QStringList{QString::fromStdWString(c.message)}) << c.name;
        EXPECT_EQ(doc.m_figures.size(), 1u) << c.name;
        EXPECT_TRUE(doc.m_parts.empty()) << c.name;
        EXPECT_EQ(doc.GetHistoryPosition(), history) << c.name;
    }
}

/*
 * Feeds small generated STL, CSV, IGES and 3DS files to naLoadFileToList and naImportFile and
 * checks what reaches the caller, the document and the user. A load hands its figures back in a
 * list that the tests delete themselves, while materials and groups end up in the document. The
 * import works on the document and must leave it untouched when no figure was read. A Messages
 * object has to be alive before the load, so that message boxes are collected instead of shown.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewFigureGroup.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/exchange/IgesTestFile.h"
#include "fileio/ui/ExchangeSessionSupport.h"
#include "fileio/ui/NaExchangeCommands.h"

using namespace exchange_session;

namespace {

// A unit square cut along its diagonal: six vertices are listed, but (0,0,0) and (1,1,0) occur
// twice, which leaves four distinct points.
const QByteArray kTwoFacets =
    "solid t\r\n"
    "facet normal 0 0 1\r\nouter loop\r\nvertex 0 0 0\r\nvertex 1 0 0\r\nvertex 1 1 0\r\n"
    "endloop\r\nendfacet\r\n"
    "facet normal 0 0 1\r\nouter loop\r\nvertex 0 0 0\r\nvertex 1 1 0\r\nvertex 0 1 0\r\n"
    "endloop\r\nendfacet\r\nendsolid\r\n";

}  // namespace

TEST(ExchangeLoad, ReadsBehindTheProgressDialogIntoOneMesh) {
    QTemporaryDir dir;
    CTalvixDoc doc;
    Messages messages;
    std::vector<Na3DViewFigureBase*> list;
    const QString path = writeFile(dir, "Square.STL", kTwoFacets);
    ASSERT_EQ(naLoadFileToList(doc, path, list, true, nullptr), NaLoadOutcome::Read);
    ASSERT_EQ(list.size(), 1u);
    auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(list[0]);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getSolid()->getTriangleCount(), 2);
    EXPECT_EQ(mesh->getSolid()->getPointCount(), 4);
    ASSERT_FALSE(doc.m_materials.empty());
    EXPECT_EQ(mesh->getMaterial(), doc.m_materials.front());
    EXPECT_TRUE(messages.texts.isEmpty());
    for (Na3DViewFigureBase* f : list) delete f;
}

// The three cases fail for different reasons: the file cannot be opened, the name has no extension
// to choose a reader by, and the STL text holds no facet. Each must give exactly one message.
TEST(ExchangeLoad, FailuresAreToldAndReadNothing) {
    QTemporaryDir dir;
    const struct {
        QString name;
        QByteArray bytes;
        bool create;
        const char* message;
    } cases[] = {
        {"missing.stl", {}, false, "ファイルが開けません。"},
        {"model", "solid\n", true, "この種類のファイルは読み込めません。"},
        {"broken.stl", "solid x\r\nendsolid\r\n", true,
         "ファイルが壊れているか、フォーマットが違います。"},
    };
    for (const auto& c : cases) {
        CTalvixDoc doc;
        Messages messages;
        const QString path = c.create ? writeFile(dir, c.name, c.bytes) : dir.filePath(c.name);
        std::vector<Na3DViewFigureBase*> list;
        EXPECT_EQ(naLoadFileToList(doc, path, list, true, nullptr), NaLoadOutcome::NothingRead)
            << c.message;
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(c.message)});
    }
}

TEST(ExchangeImport, NothingReadLeavesTheDocumentAndHistoryAsTheyWere) {
    QTemporaryDir dir;
    CTalvixDoc doc;
    Messages messages;
    // A binary STL has an 80-byte header and a 4-byte facet count, then 50 bytes a facet. Here the
    // count is 0, so 84 bytes are expected, and the 85th makes the size wrong.
    const QString path = writeFile(dir, "bad.stl", QByteArray(84, '\0') + "x");
    EXPECT_FALSE(naImportFile(doc, nullptr, path, nullptr));
    EXPECT_TRUE(doc.m_figures.empty());
    EXPECT_TRUE(doc.m_history.empty());
    EXPECT_FALSE(doc.m_modified);
    EXPECT_EQ(messages.texts.size(), 1);
}

TEST(ExchangeLoad, CsvLinesBecomePointSegmentOrTriangleFigures) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray text;
        int type;
        size_t count;
    } cases[] = {
        {"p.csv", "1.5,-2,0.25\r\n1,1,1\r\n", kFigPoint, 2},
        {"s.CSV", "0,0,0,1,1,1\r\n", kFigSegment, 1},
        {"t.csv", "0,0,0,1,0,0,0,1,0\r\n0,0,1,1,0,1,0,1,1\r\n\r\n0,0,0,1,0,0,0,1,0\r\n",
         kFigTriangle, 2},
    };
    for (const auto& c : cases) {
        CTalvixDoc doc;
        Messages messages;
        std::vector<Na3DViewFigureBase*> list;
        const QString path = writeFile(dir, c.name, c.text);
        ASSERT_EQ(naLoadFileToList(doc, path, list, true, nullptr), NaLoadOutcome::Read) << c.name;
        ASSERT_EQ(list.size(), c.count) << c.name;
        for (Na3DViewFigureBase* f : list) {
            EXPECT_EQ(f->getType(), c.type) << c.name;
            EXPECT_EQ(f->getMaterial(), doc.m_materials.front());
        }
        EXPECT_TRUE(messages.texts.isEmpty());
        for (Na3DViewFigureBase* f : list) delete f;
    }
    // A file of four numbers a line reads nothing and says nothing.
    CTalvixDoc doc;
    Messages messages;
    std::vector<Na3DViewFigureBase*> list;
    EXPECT_EQ(naLoadFileToList(doc, writeFile(dir, "four.csv", "1,2,3,4\n"), list, true, nullptr),
              NaLoadOutcome::NothingRead);
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST(ExchangeLoad, IgesAndTdsFilesGoToTheirReadersByExtension) {
    QTemporaryDir dir;
    // Entity 110 is a line and 402 a group; its 2,1,3 means two members at directory entries 1 and
    // 3, odd because an entity takes two directory lines. Colour number 2 is red in IGES, hence
    // the material name checked below.
    const QString iges = writeFile(
        dir, "Lines.IGES",
        QByteArray::fromStdString(igesFile({{110, "0,0,0,1,0,0", 0, 2},
                                            {110, "0,1,0,1,1,0", 0, 2},
                                            {402, "2,1,3", 1, 0, 0, "00000000", "BODY"}})));
    CTalvixDoc doc;
    Messages messages;
    std::vector<Na3DViewFigureBase*> list;
    ASSERT_EQ(naLoadFileToList(doc, iges, list, true, nullptr), NaLoadOutcome::Read);
    EXPECT_EQ(list.size(), 2u);
    // The group and the colour material are the document's once the load has ended.
    ASSERT_EQ(doc.m_groups.size(), 1u);
    EXPECT_EQ(doc.m_groups[0]->m_name, L"BODY");
    EXPECT_EQ(doc.m_materialNames.count(L"赤255緑0青0"), 1u);
    for (Na3DViewFigureBase* f : list) delete f;
    EXPECT_TRUE(messages.texts.isEmpty());

    // A broken file: its message, and nothing of it stays.
    const QString broken = writeFile(dir, "broken.igs",
                                     QByteArray::fromStdString(igesFile({{110, "0,0", 0, 3}})));
    // The figures were just deleted, so the stale pointers must go before the list is used again.
    list.clear();
    EXPECT_EQ(naLoadFileToList(doc, broken, list, true, nullptr), NaLoadOutcome::NothingRead);
    EXPECT_EQ(messages.texts,
              QStringList{QStringLiteral("ファイルが壊れているか、Igesファイルではありません。")});
    // Colour number 3 is green: its material must not remain after the failed read, while the one
    // group is still that of the first file.
    EXPECT_EQ(doc.m_materialNames.count(L"赤0緑255青0"), 0u);
    EXPECT_EQ(doc.m_groups.size(), 1u);
}

TEST(ExchangeImport, AFileOfMaterialsAloneLeavesTheDocumentAsItWas) {
    QTemporaryDir dir;
    // A 3DS file with one material and a camera: no figure.
    auto chunk = [](int id, const QByteArray& body) {
        // A chunk starts with a 2-byte id and a 4-byte length, both low byte first, and the length
        // counts these 6 bytes too. For 0xA000 with "Only" and its zero byte the body is 5 long,
        // so the length is 11.
        QByteArray b(6, 0);
        b[0] = static_cast<char>(id & 0xFF);
        b[1] = static_cast<char>(id >> 8);
        const quint32 n = static_cast<quint32>(6 + body.size());
        for (int i = 0; i < 4; ++i) b[2 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        return b + body;
    };
    QByteArray camera = QByteArray("Cam") + '\0' + chunk(0x4700, QByteArray(32, '\0'));
    const QByteArray bytes = chunk(
        0x4D4D, chunk(0x3D3D, chunk(0xAFFF, chunk(0xA000, QByteArray("Only") + '\0')) +
                                  chunk(0x4000, camera)));
    const QString path = writeFile(dir, "only.3ds", bytes);
    CTalvixDoc doc;
    Messages messages;
    EXPECT_FALSE(naImportFile(doc, nullptr, path, nullptr));
    // The one material is the one a new document starts with; neither "Only" nor an eye position
    // from the camera may stay once the import has found no figure.
    EXPECT_EQ(doc.m_materials.size(), 1u);
    EXPECT_TRUE(doc.m_materialNames.count(L"Only") == 0);
    EXPECT_TRUE(doc.m_eyePositions.empty());
    EXPECT_TRUE(doc.m_history.empty());
}

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/ui/ExchangeSessionSupport.h"
#include "fileio/ui/NaExchangeCommands.h"

using namespace exchange_session;

namespace {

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

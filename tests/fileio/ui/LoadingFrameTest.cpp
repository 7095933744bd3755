// The loading frame with real files: opening a drawing as the document, merging one as a step
// that undoes cleanly, a native document imported among the exchange formats, the arc question
// asked from the loader thread, and the arc dialog's own rules.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandBase.h"
#include "document/NaCommandComposite.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewPoint.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/exchange/IgesTestFile.h"
#include "fileio/ui/ExchangeSessionSupport.h"
#include "fileio/ui/NaExchangeCommands.h"
#include "fileio/ui/NaLoadingFrame.h"
#include "fileio/ui/NaNativeFormat.h"
#include "fileio/ui/NaReadArcSetupDlg.h"
#include "fileio/exchange/Na3dsWriter.h"
#include "fileio/exchange/NaIgesReader.h"
#include "fileio/native/NaNativeDocumentIO.h"
#include "figures/metaball/Na3DViewMetaBall.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "implicit/Na3DVImplicitWarp.h"
#include "implicit/NaMetaBallFigure.h"
#include "mesh/NaTPolyMesh.h"
#include "foundation/Na3DTriangle.h"
#include "document/NaViewCamera.h"
#include "mesh/NaPolyLine.h"

using namespace exchange_session;

namespace {

// Two points on layer L and a line on layer Body.
QByteArray layeredDrawing() {
    DxfText d;
    d.section("ENTITIES");
    d.entity("POINT").pair(8, "L").point(10, 1, 0, 0);
    d.entity("POINT").pair(8, "L").point(10, 2, 0, 0);
    d.entity("LINE").pair(8, "Body").pair(62, "1").point(10, 0, 0, 0).point(11, 1, 1, 1);
    d.endSection().end();
    return d.bytes();
}

Na3DViewFigureGroup* groupNamed(CTalvixDoc& doc, const std::wstring& name) {
    for (Na3DViewFigureGroup* g : doc.m_groups)
        if (g->m_name == name) return g;
    return nullptr;
}

}  // namespace

TEST(LoadingFrame, OpensADrawingAsTheDocumentOnlyOnceItIsRead) {
    QTemporaryDir dir;
    CTalvixDoc doc;
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(9, 9, 9), doc.m_materials.front()));
    Messages messages;
    const struct {
        QString name;
        QByteArray bytes;
        bool create;
        const char* message;
    } refused[] = {
        {"missing.dxf", {}, false, "ファイルが開けません。"},
        {"model.xyz", "0\nSECTION\n", true, "この種類のファイルは読み込めません。"},
        {"broken.dxf", QByteArray("\x89PNG\r\n\x1a\n", 8), true,
         "ファイルが壊れているか、フォーマットが違います。"},
    };
    for (const auto& c : refused) {
        messages.texts.clear();
        const QString path = c.create ? writeFile(dir, c.name, c.bytes) : dir.filePath(c.name);
        EXPECT_FALSE(doc.OnOpenDocument(path.toStdWString(), NaLoadingFrame::instance(), false))
            << c.message;
        EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(c.message)});
        ASSERT_EQ(doc.m_figures.size(), 1u) << c.message;
    }
    doc.m_modified = true;
    const QString path = writeFile(dir, QStringLiteral("Layers.DXF"), layeredDrawing());
    ASSERT_TRUE(doc.OnOpenDocument(path.toStdWString(), NaLoadingFrame::instance(), false));
    ASSERT_EQ(doc.m_figures.size(), 3u);
    EXPECT_EQ(doc.m_groups.size(), 2u);
    EXPECT_NE(groupNamed(doc, L"L"), nullptr);
    EXPECT_EQ(groupNamed(doc, L"L")->memberCount(), 2u);
    EXPECT_EQ(doc.m_figures[2]->getGroup(), groupNamed(doc, L"Body"));
    // The colour's material is in the document, and its name map.
    EXPECT_EQ(doc.m_materials.size(), 2u);
    EXPECT_EQ(doc.m_materialNames.count(L"赤255緑0青0"), 1u);
    EXPECT_FALSE(doc.m_modified);
    EXPECT_TRUE(doc.m_history.empty());
}

TEST(LoadingFrame, AnIgesFileOpensAsTheDocumentWithItsGroup) {
    // The IGES reader finds the document's materials itself: it reads into the emptied document.
    QTemporaryDir dir;
    CTalvixDoc doc;
    doc.GetMaterialByColor(0x0000FF, true, false);
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(9, 9, 9), doc.m_materials.back()));
    Messages messages;
    const QString path = writeFile(
        dir, QStringLiteral("lines.igs"),
        QByteArray::fromStdString(igesFile({{110, "0,0,0,1,0,0", 0, 2},
                                            {110, "0,1,0,1,1,0", 0, 2},
                                            {402, "2,1,3", 1, 0, 0, "00000000", "BODY"}})));
    ASSERT_TRUE(doc.OnOpenDocument(path.toStdWString(), NaLoadingFrame::instance(), false));
    ASSERT_EQ(doc.m_figures.size(), 2u);
    ASSERT_EQ(doc.m_groups.size(), 1u);
    // The red of the file is a material of the new contents, not one of the old.
    ASSERT_EQ(doc.m_materials.size(), 2u);
    EXPECT_EQ(doc.m_figures[0]->getMaterial(), doc.m_materials[1]);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();
}

// Every format reads apart from the document: a file that cannot be read, of any kind, leaves
// the document's figures, materials and modified flag as they were. The IGES and 3DS readers
// used to empty the document before reading, so a missing or broken file lost the user's work.
TEST(LoadingFrame, AFailedOpenOfAnyFormatLeavesTheDocumentAsItWas) {
    QTemporaryDir dir;
    const QString warped = dir.filePath(QStringLiteral("warped.vlm"));
    {
        // A metaball whose warp holds a flipped byte's scale.
        CTalvixDoc source;
        auto* ball = new Na3DViewMetaBall;
        ball->setGeometry(new NaMetaBallFigure(1, 2, 0.5, Na3DPoint(0, 0, 0), 0, 0, 0, ball));
        auto* warp = new Na3DVImplicitWarp;
        warp->setScale(1e30f, 1, 1);
        ball->setWarp(warp);
        ball->setMaterial(source.m_materials.front());
        source.m_figures.push_back(ball);
        QString error;
        ASSERT_TRUE(NaNativeFormat::writeFigures(source, {ball}, warped.toStdWString(), error));
    }
    // The geometry of a solid only as boundary-representation entities (manifold solid, shell,
    // face, loop, edge and vertex lists), which this reader does not take: said so, and what was
    // passed over, by kind.
    const QByteArray brep = QByteArray::fromStdString(igesFile({{502, "1,0,0,0", 1},
                                                                {504, "0", 1},
                                                                {508, "0", 1},
                                                                {510, "0,1,1,7", 1},
                                                                {514, "1,9,1", 1},
                                                                {186, "11,1,0"}}));
    const struct {
        const char* name;
        QByteArray bytes;
        bool create;
        std::wstring message;
    } refused[] = {
        {"missing.igs", {}, false, L"ファイルが開けません。"},
        {"missing.3ds", {}, false, L"ファイルが開けません。"},
        {"broken.igs", "not an IGES file at all", true, naIgesBrokenFileMessage()},
        {"broken.3ds", "not a 3DS file at all", true, L"正しい3dsファイルではありません。"},
        {"solid.igs", brep, true,
         naIgesNothingReadableMessage() +
             L"\n頂点リスト（502）1個は、読み込みませんでした。\nエッジリスト（504）1個は、読み込み"
             L"ませんでした。\nループ（508）1個は、読み込みませんでした。\n面（510）1個は、読み込み"
             L"ま"
             L"せんでした。\nシェル（514）1個は、読み込みませんでした。\nソリッド（186）1個は、読み"
             L"込みませんでした。"},
        {"warped.vlm", {}, false, L"ファイルが壊れています。"},
    };
    for (const auto& c : refused) {
        CTalvixDoc doc;
        doc.GetMaterialByColor(0x0000FF, true, false);
        doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(9, 9, 9), doc.m_materials.back()));
        doc.m_modified = true;
        Messages messages;
        const QString name = QString::fromUtf8(c.name);
        const QString path = c.create ? writeFile(dir, name, c.bytes) : dir.filePath(name);
        EXPECT_FALSE(doc.OnOpenDocument(path.toStdWString(), NaLoadingFrame::instance(), false))
            << c.name;
        EXPECT_EQ(messages.texts, QStringList{QString::fromStdWString(c.message)}) << c.name;
        ASSERT_EQ(doc.m_figures.size(), 1u) << c.name;
        EXPECT_EQ(doc.m_figures[0]->getMaterial(), doc.m_materials[1]) << c.name;
        EXPECT_EQ(doc.m_materials.size(), 2u) << c.name;
        EXPECT_TRUE(doc.m_modified) << c.name;
        // Merging the same file changes nothing either.
        messages.texts.clear();
        EXPECT_FALSE(naInsertFile(doc, path)) << c.name;
        EXPECT_EQ(messages.texts, QStringList{QString::fromStdWString(c.message)}) << c.name;
        EXPECT_EQ(doc.m_figures.size(), 1u) << c.name;
        EXPECT_EQ(doc.m_materials.size(), 2u) << c.name;
        EXPECT_TRUE(doc.m_history.empty()) << c.name;
    }
}

namespace {

// Adding the figure at place `n` of a list to a document fails as a want of memory would.
struct FailingAdd {
    explicit FailingAdd(size_t n) {
        naSetFigureAddProbe([n](size_t i) {
            if (i == n) throw std::bad_alloc();
        });
    }
    ~FailingAdd() { naSetFigureAddProbe({}); }
};

}  // namespace

// A file that was read whole but whose figures cannot all join the document (memory runs out
// while a metaball surface is built): the open used to empty the document before the figures
// went in, so the user was left with nothing. Now the document's own contents wait aside and
// come back: figures, materials, the metaball surface, the history and the modified flag.
TEST(LoadingFrame, AnOpenWhoseFiguresCannotJoinLeavesTheDocumentAsItWas) {
    QTemporaryDir dir;
    const QString native = dir.filePath(QStringLiteral("three.vlm"));
    {
        CTalvixDoc source;
        std::vector<Na3DViewFigureBase*> points;
        for (int i = 0; i < 3; ++i) {
            points.push_back(new Na3DViewPoint(Na3DPoint(i, 0, 0), source.m_materials.front()));
            source.m_figures.push_back(points.back());
        }
        source.GetMaterialByColor(0x00FF00, true, false);
        QString error;
        ASSERT_TRUE(NaNativeFormat::writeFigures(source, points, native.toStdWString(), error));
    }
    const QString drawing = writeFile(dir, QStringLiteral("layers.dxf"), layeredDrawing());
    const struct {
        QString path;
        size_t failingFigure;
    } cases[] = {{native, 0}, {native, 2}, {drawing, 1}};
    for (const auto& c : cases) {
        const std::string name = c.path.toStdString() + " #" + std::to_string(c.failingFigure);
        CTalvixDoc doc;
        doc.m_voxelSize = 0.25f;
        Na3DViewMaterial* blue = doc.GetMaterialByColor(0x0000FF, true, false);
        auto* ball = new Na3DViewMetaBall;
        ball->setGeometry(new NaMetaBallFigure(1, 2, 0.5, Na3DPoint(0, 0, 0), 0, 0, 0, ball));
        ball->setMaterial(doc.m_materials.front());
        ASSERT_TRUE(naAddFiguresToDocument(
            doc, {new Na3DViewPoint(Na3DPoint(9, 9, 9), blue), ball}));
        const int polygons = doc.GetImplicitPolygonCount();
        ASSERT_GT(polygons, 0);
        doc.AddCommand(new NaCommandComposite(L"step"));
        doc.m_memo = L"notes";
        doc.m_modified = true;
        const std::vector<Na3DViewFigureBase*> figures = doc.m_figures;
        const std::vector<Na3DViewMaterial*> materials = doc.m_materials;
        Messages messages;
        {
            FailingAdd failing(c.failingFigure);
            EXPECT_FALSE(doc.OnOpenDocument(c.path.toStdWString(), NaLoadingFrame::instance(), false))
                << name;
            EXPECT_EQ(messages.texts, QStringList{QStringLiteral("ファイルが壊れています。")}) << name;
            EXPECT_EQ(doc.m_figures, figures) << name;
            EXPECT_EQ(doc.m_materials, materials) << name;
            EXPECT_EQ(doc.m_materialNames.size(), materials.size()) << name;
            EXPECT_EQ(doc.GetImplicitPolygonCount(), polygons) << name;
            EXPECT_EQ(doc.m_history.size(), 1u) << name;
            EXPECT_EQ(doc.m_memo, L"notes") << name;
            EXPECT_TRUE(doc.m_modified) << name;
            EXPECT_TRUE(doc.m_groups.empty()) << name;
            // A merge of the same file is taken out again with its record.
            EXPECT_FALSE(naInsertFile(doc, c.path)) << name;
            EXPECT_EQ(doc.m_figures, figures) << name;
            EXPECT_EQ(doc.m_materials, materials) << name;
            EXPECT_EQ(doc.m_history.size(), 1u) << name;
            EXPECT_EQ(doc.GetImplicitPolygonCount(), polygons) << name;
        }
        // Once memory suffices, the same file opens.
        ASSERT_TRUE(doc.OnOpenDocument(c.path.toStdWString(), NaLoadingFrame::instance(), false))
            << name;
        EXPECT_EQ(doc.m_figures.size(), 3u) << name;
        EXPECT_EQ(doc.GetImplicitPolygonCount(), 0) << name;
        EXPECT_TRUE(doc.m_history.empty()) << name;
        EXPECT_FALSE(doc.m_modified) << name;
    }
}

// A 3DS file opened as the document: its materials and groups replace the document's, and a
// material the document has by name is the file's own (the read sees the emptied document).
TEST(LoadingFrame, AThreeDsFileOpensAsTheDocumentOnlyOnceItIsRead) {
    QTemporaryDir dir;
    CTalvixDoc source;
    auto* mesh = new Na3DViewTPolyMesh;
    {
        auto* solid = new NaTPolyMesh;
        solid->addTriangle(Na3DTriangle(Na3DPoint(0, 0, 0), Na3DPoint(1, 0, 0), Na3DPoint(0, 1, 0)),
                           0);
        solid->lock();
        mesh->setGeometry(solid);
    }
    Na3DViewMaterial* red = source.GetMaterialByColor(0x0000FF, true, false);
    mesh->setMaterial(red);
    source.m_figures.push_back(mesh);
    const QString path = dir.filePath(QStringLiteral("tri.3ds"));
    std::wstring message;
    NaViewCamera camera;
    ASSERT_TRUE(naExport3dsFile(path, source, camera, message));

    CTalvixDoc doc;
    Na3DViewMaterial* mine = doc.GetMaterialByColor(0x0000FF, true, false);
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(9, 9, 9), mine));
    Messages messages;
    ASSERT_TRUE(doc.OnOpenDocument(path.toStdWString(), NaLoadingFrame::instance(), false));
    ASSERT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(doc.m_figures[0]->getType(), kFigTriangleMesh);
    // The figure's material is one of the document's now.
    const auto& ms = doc.m_materials;
    EXPECT_NE(std::find(ms.begin(), ms.end(), doc.m_figures[0]->getMaterial()), ms.end());
    EXPECT_FALSE(doc.m_modified);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();
}

TEST(LoadingFrame, AMergedDrawingIsOneStepAndItsUndoLeavesTheDocumentsGroupsAsTheyWere) {
    QTemporaryDir dir;
    CTalvixDoc doc;
    auto* body = new Na3DViewFigureGroup(L"Body", 0);
    doc.m_groups.push_back(body);
    auto* mine = new Na3DViewPoint(Na3DPoint(9, 9, 9), doc.m_materials.front());
    body->addFigure(mine, nullptr);
    doc.m_figures.push_back(mine);
    Messages messages;
    ASSERT_TRUE(naInsertFile(doc, writeFile(dir, QStringLiteral("l.dxf"), layeredDrawing())));
    ASSERT_EQ(doc.m_history.size(), 1u);
    std::wstring name;
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"ファイルの読み込み");
    ASSERT_EQ(doc.m_figures.size(), 4u);
    EXPECT_EQ(doc.m_groups.size(), 2u);  // Body is the document's; L is new
    EXPECT_EQ(body->memberCount(), 2u);
    EXPECT_TRUE(doc.m_modified);

    doc.OnUndo();
    EXPECT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(doc.m_groups.size(), 1u);
    EXPECT_EQ(doc.m_materials.size(), 1u);
    // The document's group no longer lists the figure that left the document.
    EXPECT_EQ(body->memberCount(), 1u);
    EXPECT_TRUE(body->hasMember(mine));
    doc.OnRedo();
    EXPECT_EQ(doc.m_figures.size(), 4u);
    EXPECT_EQ(body->memberCount(), 2u);
    EXPECT_EQ(doc.m_figures[3]->getGroup(), body);
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST(LoadingFrame, ANativeDocumentImportsLikeTheExchangeFormats) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("part.vlm"));
    {
        CTalvixDoc source;
        auto* p = new Na3DViewPoint(Na3DPoint(1, 2, 3), source.m_materials.front());
        source.m_figures.push_back(p);
        QString error;
        ASSERT_TRUE(NaNativeFormat::writeFigures(source, {p}, path.toStdWString(), error));
    }
    CTalvixDoc doc;
    Messages messages;
    // The placement dialog: keep the file's position.
    onDialogTitled(QStringLiteral("読み込む場所を指定"), [](QDialog* place) {
        for (QRadioButton* r : place->findChildren<QRadioButton*>())
            if (r->text() == QStringLiteral("ファイルの位置を変更しない")) r->setChecked(true);
        EXPECT_TRUE(NaAppSession::clickButton(place, QStringLiteral("OK")));
    });
    ASSERT_TRUE(naImportFile(doc, nullptr, path, nullptr));
    ASSERT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(*static_cast<Na3DPoint*>(doc.m_figures[0]->m_geometry), Na3DPoint(1, 2, 3));
    ASSERT_EQ(doc.m_history.size(), 1u);
    doc.OnUndo();
    EXPECT_TRUE(doc.m_figures.empty());
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('\n').toStdString();
}

TEST(LoadingFrame, TheArcQuestionIsAskedOnceFromTheLoader) {
    QTemporaryDir dir;
    DxfText d;
    d.section("ENTITIES");
    for (int k = 0; k < 2; ++k)
        d.entity("LWPOLYLINE").pair(10, 0.0).pair(20, k * 5.0).pair(42, 1.0).pair(10, 2.0).pair(
            20, k * 5.0);
    d.endSection().end();
    const QString path = writeFile(dir, QStringLiteral("arcs.dxf"), d.bytes());
    CTalvixDoc doc;
    int asked = 0;
    onDialogTitled(QStringLiteral("ポリラインの円弧"), [&](QDialog* dlg) {
        ++asked;
        auto* arcs = static_cast<NaReadArcSetupDlg*>(dlg);
        EXPECT_TRUE(arcs->m_arcs->isChecked());
        EXPECT_FALSE(arcs->m_angle->isEnabled());
        QTest::mouseClick(arcs->m_lines, Qt::LeftButton);
        EXPECT_TRUE(arcs->m_angle->isEnabled());
        arcs->m_angle->selectAll();
        QTest::keyClicks(arcs->m_angle, QStringLiteral("30"));
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
    });
    std::vector<Na3DViewFigureBase*> list;
    ASSERT_EQ(naLoadFileToList(doc, path, list, true, nullptr), NaLoadOutcome::Read);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(list.size(), 2u);
    // Half circles in steps of at most 30 degrees: 6 pieces each.
    for (Na3DViewFigureBase* f : list)
        EXPECT_EQ(static_cast<NaPolyLine*>(f->m_geometry)->getSegmentCount(), 6);
    EXPECT_EQ(naDefaultArcImportChoice().mode, 0);
    EXPECT_EQ(naDefaultArcImportChoice().maxAngle, 30);
    for (Na3DViewFigureBase* f : list) delete f;
    naSetDefaultArcImportChoice({1, 15});
}

TEST(ArcDialog, AngleRulesAndTheRememberedChoice) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {{"abc", "数字を入力してください。"},
                 {"", "数字を入力してください。"},
                 {"200", "0.001 から 180 までの数字を入力してください。"},
                 {"0.0001", "0.001 から 180 までの数字を入力してください。"},
                 {"7.5", ""},
                 {"180", ""}};
    for (const auto& c : cases) {
        double angle = -1;
        EXPECT_EQ(naCheckArcImportAngle(QString::fromUtf8(c.text), angle),
                  QString::fromUtf8(c.message))
            << c.text;
    }
    Messages messages;
    {
        // A refused angle keeps the dialog open with the message.
        NaReadArcSetupDlg dlg;
        dlg.m_lines->setChecked(true);
        dlg.m_angle->setText(QStringLiteral("200"));
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(messages.texts.size(), 1);
        // 7.5 is used for this read; the next dialog offers 7.
        dlg.m_angle->setText(QStringLiteral("7.5"));
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.choice().mode, 0);
        EXPECT_EQ(dlg.choice().maxAngle, 7.5);
    }
    {
        NaReadArcSetupDlg dlg;
        EXPECT_TRUE(dlg.m_lines->isChecked());
        EXPECT_EQ(dlg.m_angle->text(), QStringLiteral("7"));
        // Closed without OK: what the last radio click read is used, nothing is remembered.
        QTest::mouseClick(dlg.m_arcs, Qt::LeftButton);
        dlg.reject();
        EXPECT_EQ(dlg.choice().mode, 1);
        EXPECT_EQ(naDefaultArcImportChoice().mode, 0);
    }
    naSetDefaultArcImportChoice({1, 15});
}

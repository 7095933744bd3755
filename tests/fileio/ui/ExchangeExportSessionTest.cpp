// The application driven as a user drives it: VRML and vertex exports through ファイル > 書き出し,
// one texture over all faces through 図形編集, and the enabling of the exchange items.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/NaExtensions.h"
#include "document/NaCommandBase.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/ui/ExchangeSessionSupport.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaTriangleTexCoords.h"
#include "materials/ui/NaSelectTextureDlg.h"
#include "support/NaDiskFailures.h"

using namespace exchange_session;

namespace {

// Returns an empty array when the file cannot be opened, so an export that wrote nothing shows up
// as a failed content check in the caller.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(ExchangeExportSession, VrmlAndVertexExportsWriteTheirFiles) {
    QTemporaryDir dir;
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    const QStringList vrmlItem = {QStringLiteral("ファイル"), QStringLiteral("書き出し"),
                                  QStringLiteral("VRML(v1.0)出力...")};
    // Without a shown mesh the VRML export is not offered.
    EXPECT_FALSE(session.clickMenu(vrmlItem));
    Na3DViewFigureBase* box = addBox(doc);
    ASSERT_NE(box, nullptr);
    // The file dialog opens in the work folder and the names typed below are bare, so this has to
    // be set before the first export for the files to land in dir.
    session.app()->SetWorkFolder(dir.path().toStdWString());

    // Armed before the menu click because the dialog is modal and runs inside that click; a
    // handler set afterwards would come too late to answer it.
    onFileDialog([](QDialog* save) { chooseFile(save, QStringLiteral("model.wrl")); });
    ASSERT_TRUE(session.clickMenu(vrmlItem));
    NaAppSession::settle(100);
    const QByteArray vrml = contents(dir.filePath(QStringLiteral("model.wrl")));
    EXPECT_TRUE(vrml.startsWith("#VRML V1.0 ascii\r\n"));
    EXPECT_EQ(vrml.count("Separator"), 1);

    // The vertices of the selected box: its 8 corners, once each.
    box->setSelected(true);
    onFileDialog([](QDialog* save) { chooseFile(save, QStringLiteral("corners.csv")); });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("ファイル"), QStringLiteral("書き出し"),
                                   QStringLiteral("選択された図形の頂点の書き出し...")}));
    NaAppSession::settle(100);
    const QByteArray csv = contents(dir.filePath(QStringLiteral("corners.csv")));
    // The 12 triangles refer to 36 corners but share 8 points. Lines end in CRLF, the last one
    // too, so 8 line ends stand for one line per point.
    EXPECT_EQ(csv.count("\r\n"), 8);
    EXPECT_TRUE(csv.startsWith("0,0,0\r\n"));
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join('\n').toStdString();

    // The disk fills up while the file is written: the user is told so and nothing is left.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    session.messages.clear();
    {
        // The eight lines take 7 bytes each, 56 in all, so a limit of 16 is passed in the middle
        // of the file. The limit object lives only in this block, so the click and the settling
        // must both happen inside it.
        NaDiskFailures::FileSizeLimit full(16);
        ASSERT_TRUE(full.active());
        onFileDialog([](QDialog* save) { chooseFile(save, QStringLiteral("full.csv")); });
        ASSERT_TRUE(session.clickMenu({QStringLiteral("ファイル"), QStringLiteral("書き出し"),
                                       QStringLiteral("選択された図形の頂点の書き出し...")}));
        NaAppSession::settle(100);
    }
    // The shortage is imitated with a file size limit, so the system error is EFBIG, and its text
    // follows the full path in the one expected message.
    EXPECT_EQ(session.messages, QStringList{QStringLiteral("ディスク容量が足りません。\n") +
                                            dir.filePath(QStringLiteral("full.csv")) +
                                            QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EFBIG))});
    // Hidden files are listed as well, so a temporary file left under a dotted name would show;
    // both listings come sorted by name and can be compared directly.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(doc.m_history.size(), 1u);  // exports record nothing
}

TEST(ExchangeExportSession, TextureOnAllFacesIsOneUndoStep) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    auto* mesh = static_cast<Na3DViewTPolyMesh*>(addBox(doc));
    ASSERT_NE(mesh, nullptr);
    auto* texture = new NaOpenGLTexture(NaBmp(8, 8));
    texture->m_name = L"checker";
    doc.m_textures.push_back(texture);
    doc.SetTextureListChanged();
    // Taken after the box and the texture are in place, so that only the texture command is
    // measured.
    const size_t historyBefore = doc.m_history.size();

    NaAppSession::onNextDialog([](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("テクスチャの選択"));
        auto* select = qobject_cast<NaSelectTextureDlg*>(dlg);
        ASSERT_NE(select, nullptr);
        QTreeWidget* list = select->list();
        ASSERT_EQ(list->topLevelItemCount(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(0)).center());
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("図形編集"), QStringLiteral("テクスチャ（全面に）...")}));
    NaAppSession::settle(100);
    ASSERT_EQ(doc.m_history.size(), historyBefore + 1);
    std::wstring name;
    doc.m_history.back()->getName(name);
    // The undo item clicked below quotes this name, its half-width closing parenthesis included,
    // so the two literals have to stay the same.
    EXPECT_EQ(name, L"テクスチャ設定（全面に)");
    ASSERT_NE(mesh->getTexList(0), nullptr);
    for (int i = 0; i < mesh->getTriangleCount(); ++i) {
        const NaTriangleTexCoords* r = mesh->getTexCoords(i, 0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->texture, texture);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(r->u[k], 0.0f);
            EXPECT_LE(r->u[k], 1.0f);
        }
    }
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join('\n').toStdString();
    EXPECT_TRUE(session.clickMenu(
        {QStringLiteral("編集"), QStringLiteral("元に戻す「テクスチャ設定（全面に)」")}));
    NaAppSession::settle(100);
    // Undo takes the whole list at index 0 away again, not just its entries.
    EXPECT_EQ(mesh->getTexList(0), nullptr);
}

TEST(ExchangeCommands, EnablingFollowsTheShownFigures) {
    CTalvixDoc doc;
    NaExtensionContext context{doc, nullptr};
    // The test alters m_figures and m_shown directly, so the figure types are recounted before
    // each query. The state is fresh per call, and the return value has to be true even when the
    // command is disabled.
    auto enabled = [&](unsigned id) {
        doc.RecountFigureTypes();
        NaCommandState state;
        EXPECT_TRUE(NaExtensions::updateDocumentCommand(id, context, state)) << id;
        return state.enabled;
    };
    const unsigned ids[] = {32975, 33215, 33057, 32796, 32863};
    for (unsigned id : ids) EXPECT_FALSE(enabled(id)) << id;
    // A hidden mesh: only the DXF export, which writes hidden figures too.
    Na3DViewTPolyMesh* mesh = boxMesh(doc.m_materials.front());
    mesh->m_shown = false;
    doc.m_figures.push_back(mesh);
    EXPECT_TRUE(enabled(32975));
    for (unsigned id : {33215u, 33057u, 32796u, 32863u}) EXPECT_FALSE(enabled(id)) << id;
    mesh->m_shown = true;
    for (unsigned id : ids) EXPECT_TRUE(enabled(id)) << id;
    // A shown triangle alone: texture on all faces and the vertices, no mesh exports but 3DS
    // and STL, which write it as a face.
    mesh->m_shown = false;
    // The hidden mesh stays in the list, so whatever differs from the hidden-mesh answers above
    // comes from the triangle.
    doc.m_figures.push_back(new Na3DViewTriangle(Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
                                                 doc.m_materials.front()));
    EXPECT_TRUE(enabled(32796));
    EXPECT_TRUE(enabled(32863));
    EXPECT_FALSE(enabled(33215));
    EXPECT_TRUE(enabled(33057));
    EXPECT_TRUE(enabled(33133));
}

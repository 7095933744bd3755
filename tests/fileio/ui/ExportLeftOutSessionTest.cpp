// The application driven as a user drives it: exports through ファイル > 書き出し that cannot
// hold part of the scene say so. DXF writes what it can and names what it left out; 3DS refuses a
// scene without a mesh it can hold instead of writing a file of materials only.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/ui/ExchangeSessionSupport.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaTPolyMesh.h"

using namespace exchange_session;

TEST(ExportLeftOutSession, DxfNamesWhatItLeftOutAndThreeDsRefusesASceneWithoutMesh) {
    QTemporaryDir dir;
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    session.app()->SetWorkFolder(dir.path().toStdWString());
    addBox(doc);
    doc.m_figures.push_back(new Na3DViewLight(Na3DPoint(0, 0, 5), 0xFFFFFF, 1.0, 2));
    doc.RecountFigureTypes();

    onFileDialog([](QDialog* save) { chooseFile(save, QStringLiteral("scene.dxf")); });
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("ファイル"), QStringLiteral("書き出し"), QStringLiteral("DXF...")}));
    NaAppSession::settle(100);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("scene.dxf"))));
    EXPECT_EQ(session.messages,
              QStringList{QStringLiteral(
                  "次の図形はDXFで表せないため、書き出されていません。\n光源：1個")});
    session.messages.clear();

    // The only shown mesh has more triangles than a 3DS object holds.
    auto* solid = new NaTPolyMesh;
    for (int i = 0; i < 70000; ++i)
        solid->addTriangle(Na3DTriangle({double(i), 0, 0}, {i + 1.0, 0, 0}, {double(i), 1, 0}), 0);
    solid->lock();
    auto* large = new Na3DViewTPolyMesh;
    large->setGeometry(solid);
    large->setMaterial(doc.m_materials.front());
    doc.m_figures.front()->m_shown = false;
    doc.m_figures.push_back(large);
    doc.RecountFigureTypes();
    // A save dialog, should one open, is cancelled rather than left waiting.
    int dialogs = 0;
    QTimer guard;
    guard.setInterval(50);
    QObject::connect(&guard, &QTimer::timeout, [&dialogs] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            ++dialogs;
            d->reject();
        }
    });
    guard.start();
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("ファイル"), QStringLiteral("書き出し"), QStringLiteral("3DS...")}));
    NaAppSession::settle(100);
    guard.stop();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(session.messages,
              QStringList{QStringLiteral(
                  "三角形数が65535を超える三角形メッシュは出力できません。三角形数が65535以下の三角"
                  "形メッシュがないため、出力を中止しました。")});
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.3ds")}, QDir::Files).isEmpty());
}

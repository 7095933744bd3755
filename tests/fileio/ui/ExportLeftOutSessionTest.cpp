// The application driven as a user drives it: exports through ファイル > 書き出し that cannot
// hold part of the scene say so. DXF and 3DS write what they can and name what they left out; 3DS
// refuses a scene without a mesh it can hold instead of writing a file of materials only. A mesh
// the user sees through a part reference is a mesh STL and 3DS write.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "document/Na3DViewFigureBlock.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/ui/ExchangeSessionSupport.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsSurface.h"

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

TEST(ExportLeftOutSession, AMeshInAPartIsWrittenByStlAndThreeDs) {
    QTemporaryDir dir;
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    session.app()->SetWorkFolder(dir.path().toStdWString());
    // The box goes into a part that one reference shows; a point stays beside it.
    Na3DViewFigureBase* box = addBox(doc);
    ASSERT_NE(box, nullptr);
    doc.m_figures.pop_back();
    auto* part = new Na3DViewFigureBlock;
    part->m_name = L"箱";
    part->setFigures({box}, false);
    doc.m_parts.push_back(part);
    auto* reference = new Na3DViewBlockRef;
    reference->setGeometry(new NaBlockRef(part));
    reference->blockRef()->setTransformParams(10, 0, 0, 0, 0, 0, 1, 1, 1);
    doc.m_figures.push_back(reference);
    doc.m_figures.push_back(new Na3DViewPoint(Na3DPoint(0, 0, 0), doc.m_materials.front()));
    doc.RecountFigureTypes();

    NaAppSession::onNextDialog([&](QDialog* format) {
        onFileDialog([](QDialog* save) { chooseFile(save, QStringLiteral("part.stl")); });
        EXPECT_TRUE(NaAppSession::clickButton(format, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("ファイル"), QStringLiteral("書き出し"), QStringLiteral("STL...")}));
    NaAppSession::settle(100);
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join('\n').toStdString();
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("part.stl"))).size(), 84 + 50 * 12);

    onFileDialog([](QDialog* save) { chooseFile(save, QStringLiteral("part.3ds")); });
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("ファイル"), QStringLiteral("書き出し"), QStringLiteral("3DS...")}));
    NaAppSession::settle(100);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("part.3ds"))));
    EXPECT_EQ(session.messages,
              QStringList{
                  QStringLiteral("次の図形は3DSで表せないため、書き出されていません。\n点：1個")});
}

// A box mesh, a triangle (a drawing's 3DFACE) and a NURBS square: the STL export writes the box's
// 12 facets and the triangle, and names the surface it leaves out. With the box hidden the
// triangle alone is still something to export.
TEST(ExportLeftOutSession, StlWritesTrianglesAndNamesTheSurfacesItLeavesOut) {
    QTemporaryDir dir;
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    session.app()->SetWorkFolder(dir.path().toStdWString());
    Na3DViewFigureBase* box = addBox(doc);
    ASSERT_NE(box, nullptr);
    Na3DViewMaterial* m = doc.m_materials.front();
    doc.m_figures.push_back(new Na3DViewTriangle(Na3DTriangle({0, 0, 9}, {1, 0, 9}, {0, 1, 9}), m));
    const std::vector<Na3DHPoint> net = {{0, 0, 5, 1}, {1, 0, 5, 1}, {0, 1, 5, 1}, {1, 1, 5, 1}};
    doc.m_figures.push_back(new Na3DViewNurbsSurface(
        new Na3DNurbsSurface({0, 0, 1, 1}, {0, 0, 1, 1}, 2, 2, net, 1, 1, false, false), m));
    doc.RecountFigureTypes();

    const struct {
        const char* file;
        bool boxShown;
        qint64 facets;
    } exports[] = {{"all.stl", true, 13}, {"triangle.stl", false, 1}};
    for (const auto& e : exports) {
        SCOPED_TRACE(e.file);
        box->m_shown = e.boxShown;
        doc.RecountFigureTypes();
        session.messages.clear();
        NaAppSession::onNextDialog([&](QDialog* format) {
            onFileDialog([&](QDialog* save) { chooseFile(save, QString::fromLatin1(e.file)); });
            EXPECT_TRUE(NaAppSession::clickButton(format, QStringLiteral("OK")));
        });
        ASSERT_TRUE(session.clickMenu(
            {QStringLiteral("ファイル"), QStringLiteral("書き出し"), QStringLiteral("STL...")}));
        NaAppSession::settle(100);
        EXPECT_EQ(QFileInfo(dir.filePath(QString::fromLatin1(e.file))).size(), 84 + 50 * e.facets);
        EXPECT_EQ(
            session.messages,
            QStringList{QStringLiteral("次の図形はSTLで表せないため、書き出されていません。\n") +
                        QString::fromStdWString(figureTypeName(kFigNurbsSurface)) +
                        QStringLiteral("：1個")});
    }
}

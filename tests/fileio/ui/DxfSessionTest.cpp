// The application driven as a user drives it: a drawing of two layers and a block inserted once
// read through ファイル > 読み込み into the 3D cursor and undone with Ctrl+Z; the scene written
// through ファイル > 書き出し > DXF, opened again through ファイル > 開く, and files dropped on a view.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QTemporaryDir>

#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaCommandBase.h"
#include "figures/NaAppSession.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/ui/ExchangeSessionSupport.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"

using namespace exchange_session;

namespace {

// A floor and a wall line on layer Walls, a door block (a quadrilateral face) inserted once on
// layer Doors.
QByteArray houseDrawing() {
    DxfText d;
    d.crlf();
    d.section("TABLES").pair(0, "TABLE").pair(2, "LAYER").pair(70, "2");
    d.entity("LAYER").pair(2, "Walls").pair(70, "0").pair(62, "1");
    d.entity("LAYER").pair(2, "Doors").pair(70, "0").pair(62, "5");
    d.pair(0, "ENDTAB").endSection();
    d.section("BLOCKS");
    d.entity("BLOCK").pair(8, "0").pair(2, "Door").pair(70, "0").point(10, 0, 0, 0);
    d.entity("3DFACE").pair(8, "0").point(10, 0, 0, 0).point(11, 1, 0, 0).point(12, 1, 0, 2).point(
        13, 0, 0, 2);
    d.entity("ENDBLK").pair(8, "0").endSection();
    d.section("ENTITIES");
    d.entity("3DFACE").pair(8, "Walls").point(10, 0, 0, 0).point(11, 4, 0, 0).point(12, 4, 3, 0).point(
        13, 0, 3, 0);
    d.entity("LINE").pair(8, "Walls").point(10, 0, 3, 0).point(11, 4, 3, 0);
    d.entity("INSERT").pair(8, "Doors").pair(2, "Door").point(10, 1, 0, 0);
    d.endSection().end();
    return d.bytes();
}

// Ctrl+Z; when the key is not taken (it happens now and then under Xvfb right after a modal
// dialog), the undo entry of the menu does it.
void pressUndo(NaAppSession& session, size_t figuresBefore) {
    undoWithCtrlZ(session);
    if (session.document().m_figures.size() != figuresBefore) {
        EXPECT_TRUE(session.clickMenu(
            {QStringLiteral("編集"), QStringLiteral("元に戻す「ファイルの読み込み」")}));
    }
}

}  // namespace

TEST(DxfSession, ImportTwoLayersAndABlockAtTheCursorIsOneUndoStep) {
    QTemporaryDir dir;
    writeFile(dir, QStringLiteral("house.dxf"), houseDrawing());
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    addBox(doc);
    session.app()->SetWorkFolder(dir.path().toStdWString());
    const std::vector<Na3DViewFigureBase*> figuresBefore = doc.m_figures;
    const std::vector<Na3DViewFigureGroup*> groupsBefore = doc.m_groups;
    const std::vector<Na3DViewFigureBlock*> partsBefore = doc.m_parts;
    const std::vector<Na3DViewMaterial*> materialsBefore = doc.m_materials;
    const size_t historyBefore = doc.m_history.size();

    Na3DCursorDObject* cursor = session.manager()->get3DCursor();
    cursor->m_center = Na3DPoint(10, 0, 0);
    cursor->m_sizeX = cursor->m_sizeY = cursor->m_sizeZ = 5;
    cursor->setAngles(0, 0, 0);
    NaAppSession::onNextDialog([&](QDialog* open) {
        onDialogTitled(QStringLiteral("読み込む場所を指定"), placeAtCursorKeepingProportions);
        chooseFile(open, QStringLiteral("house.dxf"));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("ファイル"), QStringLiteral("読み込み(R)...")}));
    NaAppSession::settle(200);
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join('\n').toStdString();

    // Two groups, one part, the floor's two triangles, the line and one part reference.
    ASSERT_EQ(doc.m_groups.size(), groupsBefore.size() + 2);
    Na3DViewFigureGroup* walls = doc.m_groups[groupsBefore.size()];
    Na3DViewFigureGroup* doors = doc.m_groups[groupsBefore.size() + 1];
    EXPECT_EQ(walls->m_name, L"Walls");
    EXPECT_EQ(doors->m_name, L"Doors");
    ASSERT_EQ(doc.m_parts.size(), partsBefore.size() + 1);
    EXPECT_EQ(doc.m_parts.back()->m_name, L"Door");
    ASSERT_EQ(doc.m_figures.size(), figuresBefore.size() + 4);
    int references = 0;
    for (size_t i = figuresBefore.size(); i < doc.m_figures.size(); ++i) {
        Na3DViewFigureBase* f = doc.m_figures[i];
        if (f->getType() == kFigPartReference) {
            ++references;
            EXPECT_EQ(static_cast<Na3DViewBlockRef*>(f)->getBlock(), doc.m_parts.back());
            EXPECT_EQ(f->getGroup(), doors);
        } else {
            EXPECT_EQ(f->getGroup(), walls);
            EXPECT_EQ(f->getMaterial()->m_diffuseColor, 0x0000FFu);  // layer Walls is red
        }
    }
    EXPECT_EQ(references, 1);
    EXPECT_EQ(walls->memberCount(), 3u);
    // Into the cursor: the drawing (4 × 3 × 2) scaled by 5/4, centred on x = 10, resting on the
    // cursor's bottom face.
    double max[3] = {-1e9, -1e9, -1e9}, min[3] = {1e9, 1e9, 1e9};
    for (size_t i = figuresBefore.size(); i < doc.m_figures.size(); ++i) {
        double b[6];
        doc.m_figures[i]->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (int k = 0; k < 3; ++k) {
            max[k] = std::max(max[k], b[k]);
            min[k] = std::min(min[k], b[k + 3]);
        }
    }
    EXPECT_NEAR(min[0], 10 - 2.5, 1e-6);
    EXPECT_NEAR(max[0], 10 + 2.5, 1e-6);
    EXPECT_NEAR(min[2], -2.5, 1e-6);
    EXPECT_NEAR(max[2], -2.5 + 2 * 1.25, 1e-6);
    ASSERT_EQ(doc.m_history.size(), historyBefore + 1);
    std::wstring name;
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"ファイルの読み込み");
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()), QStringLiteral("dxf_import.png"));

    // One Ctrl+Z: the document as it was.
    pressUndo(session, figuresBefore.size());
    EXPECT_EQ(doc.m_figures, figuresBefore);
    EXPECT_EQ(doc.m_groups, groupsBefore);
    EXPECT_EQ(doc.m_parts, partsBefore);
    EXPECT_EQ(doc.m_materials, materialsBefore);
    EXPECT_EQ(doc.m_historyIndex + 1, static_cast<int>(historyBefore));
}

TEST(DxfSession, ExportOpenAndDropGoThroughTheLoadingFrame) {
    QTemporaryDir dir;
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    addBox(doc);
    session.app()->SetWorkFolder(dir.path().toStdWString());

    // 書き出し > DXF: the box's 12 faces.
    onFileDialog([](QDialog* save) { chooseFile(save, QStringLiteral("scene.dxf")); });
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("ファイル"), QStringLiteral("書き出し"), QStringLiteral("DXF...")}));
    NaAppSession::settle(100);
    const QString scene = dir.filePath(QStringLiteral("scene.dxf"));
    ASSERT_TRUE(QFileInfo::exists(scene));
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join('\n').toStdString();

    // 開く: the drawing becomes the document (which was saved, so nothing is asked).
    doc.m_modified = false;
    onFileDialog([](QDialog* open) { chooseFile(open, QStringLiteral("scene.dxf")); });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("ファイル"), QStringLiteral("開く..")}));
    NaAppSession::settle(200);
    ASSERT_EQ(doc.m_figures.size(), 12u);
    EXPECT_EQ(doc.m_figures[0]->getType(), kFigTriangle);
    EXPECT_TRUE(doc.m_history.empty());
    EXPECT_FALSE(doc.m_modified);
    EXPECT_EQ(session.app()->document()->pathName(), scene);

    // Two files dropped on a view: the first replaces the document, the second joins it as one
    // step.
    writeFile(dir, QStringLiteral("house.dxf"), houseDrawing());
    Na3DView* view = session.manager()->getView(0);
    ASSERT_NE(view, nullptr);
    view->dropFiles({dir.filePath(QStringLiteral("house.dxf")).toStdWString(), scene.toStdWString()});
    NaAppSession::settle(200);
    EXPECT_EQ(doc.m_figures.size(), 4u + 12u);
    EXPECT_EQ(doc.m_history.size(), 1u);
    EXPECT_EQ(doc.m_parts.size(), 1u);
    EXPECT_EQ(session.app()->document()->pathName(), dir.filePath(QStringLiteral("house.dxf")));
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join('\n').toStdString();
}

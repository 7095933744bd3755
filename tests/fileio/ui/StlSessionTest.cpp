// The application driven as a user drives it: a box exported as STL through ファイル > 書き出し,
// then read back through ファイル > 読み込み into the 3D cursor, and undone.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>

#include "document/NaCommandBase.h"
#include "figures/NaAppSession.h"
#include "fileio/ui/ExchangeSessionSupport.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "tools/add/NaAddFigureCommit.h"
#include "view/Na3DCursorDObject.h"

using namespace exchange_session;

TEST(StlSession, ExportThenImportAtTheCursorIsOneUndoStep) {
    QTemporaryDir dir;
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    addBox(doc);
    doc.RecountFigureTypes();
    ASSERT_EQ(doc.m_figures.size(), 1u);
    const QString path = dir.filePath(QStringLiteral("box.stl"));
    session.app()->SetWorkFolder(dir.path().toStdWString());

    // 書き出し > STL: the format dialog (binary chosen), then the save dialog.
    NaAppSession::onNextDialog([&](QDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("ファイルの形式"));
        const auto radios = dlg->findChildren<QRadioButton*>();
        ASSERT_EQ(radios.size(), 2);
        EXPECT_TRUE(radios[0]->isChecked());
        onFileDialog([&](QDialog* save) { chooseFile(save, QStringLiteral("box.stl")); });
        EXPECT_TRUE(NaAppSession::clickButton(dlg, QStringLiteral("OK")));
    });
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("ファイル"), QStringLiteral("書き出し"), QStringLiteral("STL...")}));
    NaAppSession::settle(100);
    ASSERT_EQ(QFileInfo(path).size(), 84 + 50 * 12);
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join('\n').toStdString();

    // 読み込み: into a cursor of 5 × 5 × 5 at (10, 0, 0), keeping proportions.
    Na3DCursorDObject* cursor = session.manager()->get3DCursor();
    cursor->m_center = Na3DPoint(10, 0, 0);
    cursor->m_sizeX = cursor->m_sizeY = cursor->m_sizeZ = 5;
    cursor->setAngles(0, 0, 0);
    const size_t historyBefore = doc.m_history.size();
    NaAppSession::onNextDialog([&](QDialog* open) {
        onDialogTitled(QStringLiteral("読み込む場所を指定"), placeAtCursorKeepingProportions);
        chooseFile(open, QStringLiteral("box.stl"));
    });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("ファイル"), QStringLiteral("読み込み(R)...")}));
    NaAppSession::settle(200);
    ASSERT_EQ(doc.m_figures.size(), 2u);
    auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[1]);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getSolid()->getTriangleCount(), 12);
    EXPECT_EQ(mesh->getSolid()->getPointCount(), 8);
    double max[3], min[3];
    mesh->getBoundingBox(max[0], max[1], max[2], min[0], min[1], min[2]);
    // Scale min(5/2, 5/3, 5/4) = 1.25, centred on x = 10 and y = 0, on the cursor's bottom.
    EXPECT_NEAR(min[0], 10 - 1.25, 1e-5);
    EXPECT_NEAR(max[0], 10 + 1.25, 1e-5);
    EXPECT_NEAR(max[1] - min[1], 3.75, 1e-5);
    EXPECT_NEAR(min[2], -2.5, 1e-5);
    EXPECT_NEAR(max[2], 2.5, 1e-5);
    ASSERT_EQ(doc.m_history.size(), historyBefore + 1);
    std::wstring name;
    doc.m_history.back()->getName(name);
    EXPECT_EQ(name, L"ファイルの読み込み");
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("stl_import.png"));

    // Ctrl+Z takes the imported mesh away again.
    undoWithCtrlZ(session);
    EXPECT_EQ(doc.m_figures.size(), 1u);
}

// The application driven as a user drives it: a grouped box exported through ファイル >
// 書き出し > 3DS and read back through ファイル > 読み込み; an IGES file of a trimmed surface and
// a circle read through 読み込み. Each read is one undo step that Ctrl+Z takes back.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QTemporaryDir>

#include "document/NaCommandBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "fileio/exchange/IgesTestFile.h"
#include "fileio/ui/ExchangeSessionSupport.h"

using namespace exchange_session;

namespace {

// 読み込み of `name` from the work folder, keeping the file's own position.
void importKeepingPosition(NaAppSession& session, const QString& name) {
    // The handler has to be in place before the menu click below, since that click is what brings
    // the file dialog up. The name is captured by value, so the handler keeps its own copy.
    NaAppSession::onNextDialog([name](QDialog* open) {
        // Registered before the file is chosen, because the dialog asking for the place comes up
        // in answer to that choice.
        onDialogTitled(QStringLiteral("読み込む場所を指定"), [](QDialog* place) {
            // The radio button is found by its label, so the text here must match the dialog's
            // exactly.
            for (QRadioButton* r : place->findChildren<QRadioButton*>())
                if (r->text() == QStringLiteral("ファイルの位置を変更しない"))
                    QTest::mouseClick(r, Qt::LeftButton);
            EXPECT_TRUE(NaAppSession::clickButton(place, QStringLiteral("OK")));
        });
        chooseFile(open, name);
    });
    // A failed ASSERT returns from this helper alone, not from the test, so the callers check the
    // number of figures themselves afterwards.
    ASSERT_TRUE(session.clickMenu({QStringLiteral("ファイル"), QStringLiteral("読み込み(R)...")}));
    NaAppSession::settle(200);
}

// An empty history gives an empty name, so a comparison with the expected step name fails instead
// of back() being called on an empty container.
std::wstring lastStepName(const CTalvixDoc& doc) {
    std::wstring name;
    if (!doc.m_history.empty()) doc.m_history.back()->getName(name);
    return name;
}

}  // namespace

TEST(TdsIgesSession, ThreeDsExportAndImportBackIsOneUndoStep) {
    QTemporaryDir dir;
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    addBox(doc);
    // The group is named "Box" so that its name clashes with that of the group the file brings
    // back.
    auto* group = new Na3DViewFigureGroup(L"Box", 0);
    doc.m_groups.push_back(group);
    group->addFigure(doc.m_figures[0], nullptr);
    doc.RecountFigureTypes();
    session.app()->SetWorkFolder(dir.path().toStdWString());

    onFileDialog([](QDialog* save) { chooseFile(save, QStringLiteral("box.3ds")); });
    ASSERT_TRUE(session.clickMenu(
        {QStringLiteral("ファイル"), QStringLiteral("書き出し"), QStringLiteral("3DS...")}));
    NaAppSession::settle(100);
    const QString path = dir.filePath(QStringLiteral("box.3ds"));
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join('\n').toStdString();

    // Counted after the export and before the import, so the differences below are the work of the
    // import alone.
    const std::size_t groups = doc.m_groups.size();
    const std::size_t materials = doc.m_materials.size();
    const std::size_t history = doc.m_history.size();
    importKeepingPosition(session, QStringLiteral("box.3ds"));
    ASSERT_EQ(doc.m_figures.size(), 2u);
    auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[1]);
    ASSERT_NE(mesh, nullptr);
    // Six faces of two triangles make 12. The 8 points show that corners are shared: 12 triangles
    // with points of their own would have 36.
    EXPECT_EQ(mesh->getSolid()->getTriangleCount(), 12);
    EXPECT_EQ(mesh->getSolid()->getPointCount(), 8);
    double max[3], min[3];
    mesh->getBoundingBox(max[0], max[1], max[2], min[0], min[1], min[2]);
    // With the file's position kept, the import applies no shift and no scale to the box.
    EXPECT_NEAR(max[0], 2, 1e-6);
    EXPECT_NEAR(max[2], 4, 1e-6);
    // The object came in its own group, renamed beside the document's "Box".
    ASSERT_EQ(doc.m_groups.size(), groups + 1);
    EXPECT_EQ(doc.m_groups.back()->m_name, L"Box(1)");
    EXPECT_EQ(mesh->getGroup(), doc.m_groups.back());
    // The import brings a figure and a group, but the number of materials stays the same.
    EXPECT_EQ(doc.m_materials.size(), materials);
    ASSERT_EQ(doc.m_history.size(), history + 1);
    EXPECT_EQ(lastStepName(doc), L"ファイルの読み込み");
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join('\n').toStdString();

    undoWithCtrlZ(session);
    EXPECT_EQ(doc.m_figures.size(), 1u);
    // The group that came with the mesh must go in the same undo step.
    EXPECT_EQ(doc.m_groups.size(), groups);
}

TEST(TdsIgesSession, IgesImportOfATrimmedSurfaceIsOneUndoStep) {
    QTemporaryDir dir;
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    session.app()->SetWorkFolder(dir.path().toStdWString());
    // A 10 × 10 plane trimmed to a square by a composite of four lines in (u, v), and a circle.
    const std::string plane =
        "1,1,1,1,0,0,1,0,0,0,0,1,1,0,0,1,1,1,1,1,1,-5,-5,0,5,-5,0,-5,5,0,5,5,0,0,1,0,1";
    // An entity refers to another by its odd directory number: the n-th entity here is 2n - 1, so
    // the composite's 3, 5, 7, 9 are the four lines, and 11 and 13 are the composite and the curve
    // on the surface. Inserting an entity shifts these numbers. The trim runs from 0.1 to 0.9 of a
    // plane from -5 to 5, that is from -4 to 4. The circle starts and ends at (3, 0), which makes
    // it a full one of radius 3.
    const std::string text = igesFile({
        {128, plane, 0, 0, 0, "00010000"},
        {110, "0.1,0.1,0,0.9,0.1,0", 0, 0, 0, "00010000"},
        {110, "0.9,0.1,0,0.9,0.9,0", 0, 0, 0, "00010000"},
        {110, "0.9,0.9,0,0.1,0.9,0", 0, 0, 0, "00010000"},
        {110, "0.1,0.9,0,0.1,0.1,0", 0, 0, 0, "00010000"},
        {102, "4,3,5,7,9", 0, 0, 0, "00010000"},
        {142, "0,1,11,0,1", 0, 0, 0, "00010000"},
        {144, "1,1,0,13", 0, 4},
        {100, "1,0,0,3,0,3,0", 0, 2},
    });
    QFile f(dir.filePath(QStringLiteral("part.igs")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
    // Closed before the import, so that the buffered text is on disk when the application reads
    // it.
    f.close();

    const std::size_t history = doc.m_history.size();
    importKeepingPosition(session, QStringLiteral("part.igs"));
    EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join('\n').toStdString();
    // Nine entities give two figures: those marked as dependent serve the trimmed surface and do
    // not become figures themselves.
    ASSERT_EQ(doc.m_figures.size(), 2u);
    auto* surface = dynamic_cast<Na3DViewNurbsSurface*>(doc.m_figures[0]);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->getTrimCount(), 4);
    EXPECT_GT(surface->getTriangleCount(), 0);
    // The colour numbers 4 and 2 of the file, blue and red, become materials named after their RGB
    // values.
    EXPECT_EQ(surface->getMaterial()->m_name, L"赤0緑0青255");
    auto* circle = dynamic_cast<Na3DViewArc*>(doc.m_figures[1]);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->getMaterial()->m_name, L"赤255緑0青0");
    ASSERT_EQ(doc.m_history.size(), history + 1);
    EXPECT_EQ(lastStepName(doc), L"ファイルの読み込み");
    session.manager()->fitViewsToBox(5, -5, 5, -5, 1, -1);
    session.manager()->redrawViews(0);
    NaAppSession::saveArtifact(NaAppSession::grab(session.frame()),
                               QStringLiteral("iges_import.png"));

    // Counted while the import still stands, so the 2 subtracted below are the blue and red
    // materials it added.
    const std::size_t materials = doc.m_materials.size();
    undoWithCtrlZ(session);
    EXPECT_TRUE(doc.m_figures.empty());
    EXPECT_EQ(doc.m_materials.size(), materials - 2);
}

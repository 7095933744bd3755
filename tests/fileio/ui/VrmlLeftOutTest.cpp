// The VRML export holds the shown triangle meshes alone and names the other shown figures it
// leaves out, in the note the DXF and 3DS exports give; the user sees it after the export.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "document/CTalvixDoc.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/exchange/NaVrmlWriter.h"
#include "fileio/ui/ExchangeSessionSupport.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaTPolyMesh.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace vrml_left_out_test_file {

namespace {

Na3DViewLight* pointLight(double x) {
    return new Na3DViewLight(Na3DPoint(x, 0, 10), 0xFFFFFF, 1, NaLightFigure::kPoint);
}

}  // namespace

TEST(VrmlLeftOut, ShownFiguresTheFileDoesNotHoldAreNamed) {
    struct Case {
        const char* name;
        std::function<void(CTalvixDoc&)> add;
        const wchar_t* note;
    } cases[] = {
        {"a point light", [](CTalvixDoc& doc) { doc.m_figures.push_back(pointLight(0)); },
         L"次の図形はVRMLで表せないため、書き出されていません。\n光源：1個"},
        {"kinds in type order, hidden ones not asked for",
         [](CTalvixDoc& doc) {
             Na3DViewMaterial* m = doc.m_materials.front();
             doc.m_figures.push_back(pointLight(0));
             doc.m_figures.push_back(new Na3DViewSegment(Na3DSegment({0, 0, 0}, {1, 1, 1}), m));
             auto* hidden = pointLight(5);
             hidden->m_shown = false;
             doc.m_figures.push_back(hidden);
             doc.m_figures.push_back(pointLight(9));
             doc.m_figures.push_back(
                 new Na3DViewTriangle(Na3DTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), m));
         },
         L"次の図形はVRMLで表せないため、書き出されていません。\n線分：1個\n三角形：1個\n光源："
         L"2個"},
        {"meshes alone", [](CTalvixDoc&) {}, L""},
        {"a mesh without triangles has nothing to leave out",
         [](CTalvixDoc& doc) {
             auto* empty = new Na3DViewTPolyMesh();
             empty->setGeometry(new NaTPolyMesh());
             empty->setMaterial(doc.m_materials.front());
             doc.m_figures.push_back(empty);
         },
         L""},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        CTalvixDoc doc;
        doc.m_figures.push_back(boxMesh(doc.m_materials.front()));
        c.add(doc);
        const QString path = dir.filePath(QStringLiteral("lamp.wrl"));
        std::wstring message = L"not set";
        ASSERT_TRUE(naExportVrmlFile(path, doc, message)) << c.name;
        EXPECT_EQ(message, c.note) << c.name;
        // The mesh is written all the same.
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(written.readAll().count("Separator"), 1) << c.name;
    }
}

// Through the menu, as a user exports the lamp: the file is written and the note names the light.
TEST(VrmlLeftOut, TheExportTellsTheUserOfTheLight) {
    using namespace exchange_session;
    QTemporaryDir dir;
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    ASSERT_NE(addBox(doc), nullptr);
    doc.m_figures.push_back(pointLight(0));
    doc.RecountFigureTypes();
    session.app()->SetWorkFolder(dir.path().toStdWString());

    onFileDialog([](QDialog* save) { chooseFile(save, QStringLiteral("lamp.wrl")); });
    ASSERT_TRUE(session.clickMenu({QStringLiteral("ファイル"), QStringLiteral("書き出し"),
                                   QStringLiteral("VRML(v1.0)出力...")}));
    NaAppSession::settle(100);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("lamp.wrl"))));
    EXPECT_EQ(session.messages.join(QLatin1Char('|')).toStdString(),
              "次の図形はVRMLで表せないため、書き出されていません。\n光源：1個");
}

}  // namespace vrml_left_out_test_file
